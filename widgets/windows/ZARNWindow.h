// The kit's window: the one top-level base of the document window, sheets, alerts and panels. It
// paints its background from the kit's tile (washed out while inactive), can be turned into a sheet
// (a frameless window that sits under its parent's title bar while the parent refuses clicks into
// its content), shakes to refuse a wrong password, and remembers one popover that closes when the
// focus moves out of it. Return and Enter press its default button and Escape its cancel button,
// as a dialog's do. The application object (ZARNApplication) begins and ends the sheets.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <functional>

class QAbstractAnimation;
class QPushButton;

class ZARNWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ZARNWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~ZARNWindow() override;

    // The x of `shakeOrigin` while no shake runs.
    static constexpr int noShake = -1000000;
    // The steps of a shake: offsets from the saved x, each reached in 0.05 seconds.
    static constexpr int shakeOffsets[7] = {-20, 18, -16, 14, -12, 10, 0};

    // Background: 0 plain, 1 three-part tile (the default), 2 the tile's upper half.
    int backgroundMode() const { return mode; }
    void setBackgroundMode(int backgroundMode);
    // Paints the background for a window of `size`.
    void updateBackgroundColorForSize(const QSize &size);
    // Replaces the whole background computation when set.
    void setBackgroundImageBlock(std::function<void()> block) { backgroundImageBlock = std::move(block); }
    // The column the window repeats sideways (null when plain).
    QImage backgroundColumn() const { return columnImage; }

    bool worksWhenModal() const { return worksWhenModalFlag; }
    void setWorksWhenModal(bool works) { worksWhenModalFlag = works; }
    bool canBecomeKeyWindow() const { return canBecomeKey; }
    void setCanBecomeKeyWindow(bool can);

    // The frame: the window's outer rectangle, title bar included, in screen coordinates.
    QRect frame() const;
    // Sets the frame, keeping a sheet glued under its parent's title bar and moving an attached
    // sheet along.
    void setFrame(const QRect &frame);
    // Where a sheet with the proposed frame rests on its parent: centred across it, its top on the
    // lower edge of the parent's title bar. Unchanged without a parent or while animating.
    QRect constrainFrameToParentWindowLikeASheet(const QRect &proposed) const;

    // How far under the title bar the window's sheets rest (a window whose content begins with a
    // menu bar of its own hangs them under it); 0 when not set.
    void setSheetOffsetBelowTitleBar(std::function<int()> offset) { sheetOffset = std::move(offset); }
    int sheetOffsetBelowTitleBar() const { return sheetOffset ? sheetOffset() : 0; }

    void shake();
    bool isShaking() const { return shakeOrigin.x() != noShake; }

    // Turns the window into a sheet, for good: frameless, not movable, hidden.
    void prepareForSheetness();
    bool QVisSheet() const { return isSheet; }
    bool animatingToSheetness() const { return animatingToSheet; }
    void setAnimatingToSheetness(bool animating) { animatingToSheet = animating; }
    // Attaches (or, with null, detaches) the sheet shown on this window.
    void QVsetAttachedSheet(ZARNWindow *sheet);
    // Hides the attached sheet as it ends and detaches it. A sheet that had the keyboard gives it
    // back to this window, which keeps the look it had under the sheet.
    void endAttachedSheet();
    ZARNWindow *QVattachedSheet() const { return attachedSheetWindow; }
    ZARNWindow *attachedSheet() const { return attachedSheetWindow; }
    QList<ZARNWindow *> sheets() const;
    QWidget *sheetParent() const;
    // Whether a mouse event at `position` (window coordinates) reaches the content while a sheet is
    // attached: only within 3 points of the left, right or bottom edge, or in a 15 × 15 bottom corner.
    bool sheetAllowsMouseAt(const QPointF &position) const;

    // Whether the window gave the keyboard to its own sheet and was left looking as the key window:
    // its widgets were not told of the change, and draw as in the key window until it comes back.
    bool keepsKeyLookUnderSheet() const { return keyLookHeld; }
    // Whether `widget` draws as in the key window: its window is the active one, or keeps that look
    // under its own sheet.
    static bool drawsAsKey(const QWidget *widget);

    QPoint preAttachedSheetOrigin() const { return preAttachedOrigin; }
    void setPreAttachedSheetOrigin(const QPoint &origin) { preAttachedOrigin = origin; }
    QRect postAttachedSheetFrame() const { return postAttachedFrame; }
    void setPostAttachedSheetFrame(const QRect &frame) { postAttachedFrame = frame; }

    // Shows `popover` (a popup widget) beside `rect` of `view` and remembers it.
    void showPopover(QWidget *popover, const QRect &rect, QWidget *view, Qt::Edge preferredEdge);
    QWidget *popover() const { return popoverWidget; }
    void setPopover(QWidget *popover) { popoverWidget = popover; }
    // Asked before a remembered popover closes; answering false keeps it and the focus.
    void setPopoverShouldClose(std::function<bool()> shouldClose)
    {
        popoverShouldClose = std::move(shouldClose);
    }
    // Gives `responder` the focus, closing the remembered popover when the focus leaves it. False
    // when the popover refused to close.
    bool makeFirstResponder(QWidget *responder);

    // The keys that end a sheet or panel: Return and Enter press the window's default push button,
    // Escape its cancel button, each only while visible and enabled. The focused control uses
    // them first (an open completion list, a cell editor, a text view); the rest come here.
    void setCancelButton(QAbstractButton *button) { cancelKeyButton = button; }
    QAbstractButton *cancelButton() const { return cancelKeyButton; }
    // The default push button shown in this window (not in one of its sheets); null for none.
    QPushButton *defaultButton() const;
    // Whether Escape typed in `widget` presses a cancel button of its kit window now: a field
    // then leaves the key to the window rather than putting its text back.
    static bool escapePressesCancelButton(const QWidget *widget);

Q_SIGNALS:
    // After a sheet was attached (or, with null, detached): what the window's controls look like
    // depends on it.
    void attachedSheetChanged(ZARNWindow *sheet);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void repaintBackground();
    void followAttachedSheet();
    void attachSheet(ZARNWindow *sheet, bool keepLook);
    void repaintBackgroundWhenShown();
    bool lostKeyboardToOwnSheet() const;
    bool holdActivationLook(QEvent *event);
    void releaseKeyLook();

    int mode = 1;
    bool worksWhenModalFlag = false;
    bool canBecomeKey = true;
    QPoint shakeOrigin{noShake, 0};
    std::function<void()> backgroundImageBlock;
    std::function<int()> sheetOffset;
    QImage columnImage;
    // What the shown column was drawn for: the tile, the window's height, the mode, the wash and
    // the pixel ratio.
    struct ColumnKey
    {
        qint64 tile = 0;
        int height = 0;
        int mode = 0;
        bool washed = false;
        double scale = 0;
        bool operator==(const ColumnKey &) const = default;
    };
    ColumnKey columnKey;
    bool isSheet = false;
    // The activation changed while the window was hidden: its background is made again when shown.
    bool backgroundStale = false;
    bool showingAsSheet = false;
    // Gave the keyboard to its own sheet and keeps the key window's look; see keepsKeyLookUnderSheet.
    bool keyLookHeld = false;
    // What was painted while the look was held (window coordinates): drawn as in a background
    // window, it is painted again when the keyboard comes back.
    QRegion paintedWhileHeld;
    // A sheet that gives the keyboard back to its window as it ends: it is hidden right after, so
    // its widgets are not painted in the background look.
    bool givingBackKeyboard = false;
    bool animatingToSheet = false;
    QPointer<ZARNWindow> attachedSheetWindow;
    QPointer<QWidget> popoverWidget;
    QPointer<QAbstractButton> cancelKeyButton;
    std::function<bool()> popoverShouldClose;
    QPoint preAttachedOrigin;
    QRect postAttachedFrame;
    QMetaObject::Connection applicationStateConnection;
};

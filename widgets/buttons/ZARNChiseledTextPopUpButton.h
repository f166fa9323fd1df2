// A pop-up button drawn as an etched title followed by a small down arrow: no background while
// idle, a three-piece background while the mouse is over it or it is pressed. It sizes itself to
// its title. Everything is drawn ahead into three pictures (idle, mouse-over, pressed) at the
// window's pixel ratio; showing a state only switches the picture, so hovering lays out no text.
//
// The button keeps an enabled state of its own (setButtonEnabled) and the widget itself stays
// enabled, so that a click on a disabled button can be handed to the widget behind it. A disabled
// button ignores hovering and keys and cannot take the focus. The focus ring follows the shape of
// the shown picture.
#pragma once

#include "widgets/buttons/ZARNPopUpButton.h"
#include "widgets/windows/ZARNWindowWatch.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>

#include <memory>

class QWindow;
class ZARNChiseledTextField;

enum class ZARNChiseledPopUpColor {
    active,
    shadowActive,
    inactive,
    shadowInactive,
    disabled,
    highlight,
    shadowHighlight
};

class ZARNChiseledTextPopUpButton : public ZARNPopUpButton
{
    Q_OBJECT
public:
    explicit ZARNChiseledTextPopUpButton(QWidget *parent = nullptr);
    ~ZARNChiseledTextPopUpButton() override;

    enum class State { idle, mouseOver, mouseDown };

    // The class's colours: the etched label's five, white as the highlight and a near-black
    // highlight shadow. A colour-scheme subclass overrides classColor and calls updateImages().
    virtual QColor classColor(ZARNChiseledPopUpColor which) const;

    QString title() const;
    // Lays the button out for the title: its width is the title's + both caps (made whole) + the
    // arrow's - 4; its height the title's + 4 with sizeHeightToFit, else unchanged. With bit 0 of
    // the anchor mask the right edge stays, else the left.
    void setTitle(const QString &title) override;
    bool sizeHeightToFit() const { return heightFollowsTitle; }
    void setSizeHeightToFit(bool fits) { heightFollowsTitle = fits; }
    qint32 frameAnchorMask() const { return anchorMask; }
    void setFrameAnchorMask(qint32 mask) { anchorMask = mask; }

    bool isButtonEnabled() const { return buttonEnabled; }
    void setButtonEnabled(bool enabled);

    // Arrows a caller may keep with the button; the pictures draw the tinted bundle arrow.
    QList<QImage> downArrowIdleImage() const { return arrowIdle; }
    void setDownArrowIdleImage(const QList<QImage> &image);
    QList<QImage> downArrowMouseOverImage() const { return arrowMouseOver; }
    void setDownArrowMouseOverImage(const QList<QImage> &image);
    QList<QImage> downArrowMouseDownImage() const { return arrowMouseDown; }
    void setDownArrowMouseDownImage(const QList<QImage> &image);

    // Draws the three pictures again.
    void updateImages();
    QImage image(State state) const;
    // The picture shown now, and the one shown while the button is held down: the shown picture
    // darkened, as the kit's buttons show pressed pictures.
    QImage shownImage() const { return shown; }
    State shownState() const { return shownKind; }
    QImage pressedImage() const { return alternate; }
    // The size the pictures are drawn at.
    QRectF calculatedFrame() const { return calculated; }
    bool isMouseOver() const { return mouseIsOver; }
    bool isMouseDown() const { return mouseIsDown; }
    bool isFirstResponder() const { return firstResponder; }

    // The shape the focus ring follows: the shown picture's hard-edged alpha copy.
    QImage focusRingMask() const;

    void activate();
    void deactivate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage constructImage(State state);
    // The idle picture of the look the button has now (active or not), drawn again only when the
    // pictures were made anew since or the look's colours changed: a sheet coming and going
    // switches the look back and forth and would otherwise lay the title out each time.
    QImage idlePicture();
    void show(State state);
    void followWindow();
    bool windowIsKey() const;
    void loadBackgroundImages();

    std::unique_ptr<ZARNChiseledTextField> titleField;
    QRectF calculated;
    QList<QImage> arrowIdle, arrowMouseOver, arrowMouseDown;
    QList<QImage> leftCapMouseDown, middleMouseDown, rightCapMouseDown;
    QList<QImage> leftCapMouseOver, middleMouseOver, rightCapMouseOver;
    // The arrow every picture draws, tinted.
    QList<QImage> arrow;
    QImage idleImage, mouseOverImage, mouseDownImage;
    struct IdlePicture
    {
        QColor text, shadow;
        qint64 palette = 0;
        QImage image;
        bool drawn = false;
    };
    // Inactive, then active.
    IdlePicture idlePictures[2];
    QImage shown, alternate;
    State shownKind = State::idle;
    bool mouseIsDown = false;
    bool mouseIsOver = false;
    bool heightFollowsTitle = false;
    bool firstResponder = false;
    bool buttonEnabled = true;
    qint32 anchorMask = 1;
    // The widget a click on the disabled button was handed to, for its release.
    QPointer<QWidget> clickReceiver;
    ZARNWindowWatch watch;
};

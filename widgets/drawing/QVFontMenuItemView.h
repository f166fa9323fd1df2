// A menu item that shows a font family's name in its own face (QVFontMenuItemTitleView) over its own
// selection background (QVFontMenuItemSelectionView), for the menus of font pop-up buttons. Only one
// font item of a menu shows its selection at a time. Choosing
// it, by a click, Return, or a space typed more than 0.2 seconds after the previous key, blinks the
// selection off and on (0.05 seconds each), then selects the item in its pop-up button, triggers it
// and closes the menu. A space typed sooner belongs to typing a name and chooses nothing.
//
// Put it in a menu through a QWidgetAction whose default widget it is (`setAction`).
#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QVFontMenuItemSelectionView;
class QVFontMenuItemTitleView;
class ZARNPopUpButton;

class QVFontMenuItemView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int blinkMilliseconds = 50;
    // A space this soon after the previous key does not choose.
    static constexpr double spaceChoosesAfterSeconds = 0.2;

    explicit QVFontMenuItemView(const QRect &frame, QWidget *parent = nullptr);

    void setAction(QAction *action);
    QAction *action() const { return menuAction; }
    QMenu *enclosingMenu() const;

    QString title() const;
    QRectF titleBoundingBox() const;
    void setTitleBoundingBox(const QRectF &box);
    void updateTitle(const QString &text, const QFont &font);

    // Hides the selection background.
    void deselect();
    // Shows the selection background while the item is the menu's highlighted one and the menu is
    // up, hiding those of the menu's other font items; leaves it alone while it blinks.
    void updateSelectionLayer();
    // The selection blink, then the choice (see above).
    void itemSelected();

    QVFontMenuItemTitleView *titleView() const { return title_; }
    QVFontMenuItemSelectionView *selectionView() const { return selection; }
    ZARNPopUpButton *popUpButton() const;
    void setPopUpButton(ZARNPopUpButton *button);
    bool blinkingSelection() const { return blinking; }
    void setBlinkingSelection(bool blinkingNow) { blinking = blinkingNow; }

    // For tests: the time of the last key that reached any font menu item, in seconds since 2001.
    static double previousKeyTime();
    static void setPreviousKeyTime(double seconds);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void watchMenu();
    void chooseHighlightedItems();

    QVFontMenuItemTitleView *title_ = nullptr;
    QVFontMenuItemSelectionView *selection = nullptr;
    QPointer<QAction> menuAction;
    QPointer<QObject> popUp;
    QPointer<QMenu> watchedMenu;
    QMetaObject::Connection hovered;
    bool blinking = false;
    bool trackingMouse = false;
};

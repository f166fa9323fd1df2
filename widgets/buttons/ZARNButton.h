// The kit's push button. It is drawn at 0.7 opacity while its window is in the background, shows a
// darkened copy of its picture while pressed, lets a delegate refuse its shortcut, and may restack
// itself behind its siblings while it is on. Layouts set `dimsInBackground` on the button itself:
// there is no separate cell. Fusion draws its focus frame as it does for every button.
#pragma once

#include "widgets/buttons/ZARNButtonDelegate.h"

#include <QPointer>
#include <QPushButton>

class QGraphicsOpacityEffect;
class ZARNWindow;

class ZARNButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZARNButton(QWidget *parent = nullptr);
    explicit ZARNButton(const QString &text, QWidget *parent = nullptr);

    // The opacity of a button while its window is in the background.
    static constexpr double backgroundOpacity = 0.7;

    bool dimsInBackground() const { return dims; }
    void setDimsInBackground(bool dimsInBackground);
    bool movesToBackWhenOn() const { return movesToBack; }
    void setMovesToBackWhenOn(bool moves) { movesToBack = moves; }
    // Not owned; it must outlive its use.
    ZARNButtonDelegate *delegate() const { return buttonDelegate; }
    void setDelegate(ZARNButtonDelegate *delegate) { buttonDelegate = delegate; }
    // The active or inactive look of a subclass; the button itself does not read it.
    bool isActive() const { return active; }
    void setActive(bool isActive) { active = isActive; }

    // Sets the picture and, unless the icon brings its own pressed picture (Active mode), adds one:
    // the picture darkened by 20 % black over its opaque pixels only, as the Active pictures and
    // the On picture of the icon. Hides QAbstractButton::setIcon: call it on a ZARNButton.
    void setIcon(const QIcon &icon);

    // The picture darkened by 20 % black over its opaque pixels only: the pressed look of a picture.
    static QPixmap pressedPicture(const QPixmap &picture);

    // The opacity the button is drawn at now: 0.7 while it dims, else 1.0.
    double layerOpacity() const;
    // Works out the opacity again and repaints.
    void setLayersNeedDisplay();

    // Whether the button dims now: it dims in the background, is enabled, its window is visible and
    // not the active window (or has a sheet attached, or the program is inactive), and it lies
    // inside the window's content (a QMainWindow's central widget, else the window itself).
    bool shouldDim() const;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void initStyleOption(QStyleOptionButton *option) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void followWindow();
    void restack();

    bool dims = true;
    bool movesToBack = false;
    bool active = true;
    ZARNButtonDelegate *buttonDelegate = nullptr;
    QGraphicsOpacityEffect *opacityEffect = nullptr;
    QPointer<ZARNWindow> observedWindow;
    QMetaObject::Connection sheetConnection;
    QPointer<QWidget> focusAfterClick;
};

// A check box that enables a set of controls while it is on and disables them while it is off (a
// mixed state counts as off). While on it can sit behind a sibling view (a field drawn over it) and
// hand the keyboard focus to a chosen view. A click, a key and a state set in code all bring the
// controls in line. It is the kit's button, drawn as a check box.
#pragma once

#include "widgets/buttons/ZARNButton.h"

#include <QList>
#include <QPointer>

class QVEnableControlsButton : public ZARNButton
{
    Q_OBJECT
public:
    enum State { offState = 0, onState = 1, mixedState = -1 };

    explicit QVEnableControlsButton(QWidget *parent = nullptr);
    explicit QVEnableControlsButton(const QString &text, QWidget *parent = nullptr);

    int state() const { return buttonState; }
    void setState(int state);
    // Off and mixed turn on; on turns off.
    void setNextState();

    // Empties the list; with an empty list stops there (the controls keep their state), else takes
    // the controls and sets each enabled exactly when the box is on.
    void setControlsToEnableWhenOn(const QList<QWidget *> &controls);
    QList<QWidget *> controlsToEnableWhenOn() const;
    void setViewToMoveBehindWhenOn(QWidget *view);
    QWidget *viewToMoveBehindWhenOn() const { return behind; }
    void setViewToSetAsFirstResponderWhenOn(QWidget *view) { responder = view; }
    QWidget *viewToSetAsFirstResponderWhenOn() const { return responder; }

    // Restacks the box, enables or disables its controls and, when on, gives the focus away.
    void sync();

    QSize sizeHint() const override;

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restackBehind();

    int buttonState = offState;
    QList<QPointer<QWidget>> controls;
    QPointer<QWidget> behind;
    QPointer<QWidget> responder;
};

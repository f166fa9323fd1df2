/*
 * Keeps an on, off or mixed state beside the base button's plain checked flag and makes other
 * widgets follow it. Clicks and `setState` both end in `sync`, which restacks the button, enables
 * or disables the controls and may move the focus. The controls, and the responder, are checked
 * before use because they can be gone by then. Only the on state enables anything; mixed acts like
 * off.
 */
#include "widgets/buttons/QVEnableControlsButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

QVEnableControlsButton::QVEnableControlsButton(QWidget *parent) : ZARNButton(parent)
{
    setCheckable(true);
    setDimsInBackground(false);
}

QVEnableControlsButton::QVEnableControlsButton(const QString &text, QWidget *parent)
    : QVEnableControlsButton(parent)
{
    setText(text);
}

void QVEnableControlsButton::setState(int state)
{
    // A value that is neither on nor off becomes mixed.
    buttonState = state == onState ? onState : state == offState ? offState : mixedState;
    {
        // Setting the state from code stays silent; for a click `nextCheckState` emits `toggled`
        // itself.
        const QSignalBlocker quiet(this);
        setChecked(buttonState == onState);
    }
    update();
    sync();
}

void QVEnableControlsButton::setNextState()
{
    // A click never leads to mixed: on goes to off, and both off and mixed go to on.
    setState(buttonState == onState ? offState : onState);
}

void QVEnableControlsButton::nextCheckState()
{
    // The click's own toggle: the base button's change of state, then the controls follow.
    setNextState();
    // Emitted after `setState`, so listeners find the controls already switched.
    Q_EMIT toggled(isChecked());
}

void QVEnableControlsButton::setControlsToEnableWhenOn(const QList<QWidget *> &list)
{
    // Controls dropped from the list keep the enabled state they have at this moment.
    controls.clear();
    if (list.isEmpty())
        return;
    for (QWidget *control : list) {
        controls.append(control);
        // Applied at once, so the new controls match the button without waiting for a change of
        // state. The list must hold no null pointers.
        control->setEnabled(buttonState == onState);
    }
}

QList<QWidget *> QVEnableControlsButton::controlsToEnableWhenOn() const
{
    QList<QWidget *> list;
    for (const QPointer<QWidget> &control : controls)
        if (control)
            list.append(control);
    return list;
}

void QVEnableControlsButton::setViewToMoveBehindWhenOn(QWidget *view)
{
    behind = view;
    // When the button is not on, the view is only remembered and the stacking waits for the next
    // `sync`. `stackUnder` works only between widgets of the same parent.
    if (view && buttonState == onState && parentWidget())
        stackUnder(view);
}

void QVEnableControlsButton::restackBehind()
{
    if (!behind || !parentWidget())
        return;
    if (buttonState == onState)
        stackUnder(behind);
    else
        raise();
}

void QVEnableControlsButton::sync()
{
    restackBehind();
    for (const QPointer<QWidget> &control : controls)
        if (control)
            control->setEnabled(buttonState == onState);
    // Comes after the controls are enabled, because a disabled widget cannot take the focus and
    // the responder may be one of them.
    if (buttonState == onState && responder && responder->focusPolicy() != Qt::NoFocus)
        responder->setFocus(Qt::OtherFocusReason);
}

QSize QVEnableControlsButton::sizeHint() const
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    // Measured with mnemonics, so the ampersand that marks a shortcut letter adds no width.
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, textSize, this);
}

void QVEnableControlsButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    // The base button knows only checked and unchecked, so the three flags are cleared and exactly
    // one is set from `buttonState`, which can also show mixed.
    option.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    option.state |= buttonState == onState    ? QStyle::State_On
                    : buttonState == offState ? QStyle::State_Off
                                              : QStyle::State_NoChange;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_CheckBox, option);
}

/*
 * Watches one field's mouse buttons and passes on the clicks it cannot take. A press picks the
 * widget underneath and remembers it, the release goes to that same widget, and only then is the
 * field checked again for focus.
 */
#include "widgets/text/QVTextFieldClickThrough.h"

#include "widgets/drawing/ZARNNSViewAdditions.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

QVTextFieldClickThrough *QVTextFieldClickThrough::install(QLineEdit *field)
{
    auto *filter = new QVTextFieldClickThrough(field);
    field->installEventFilter(filter);
    return filter;
}

QVTextFieldClickThrough::QVTextFieldClickThrough(QLineEdit *field) : QObject(field), field(field) {}

bool QVTextFieldClickThrough::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != field)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Releases go past this test, because the forwarded press may just have enabled the field.
    if (type != QEvent::MouseButtonRelease && field->isEnabled() && !field->isReadOnly())
        return false;
    // Without a forwarded press the release is the field's own.
    if (type == QEvent::MouseButtonRelease && !pressed)
        return false;
    QWidget *target = pressed;
    if (type != QEvent::MouseButtonRelease) {
        const QPoint inParent = field->mapToParent(mouse->position().toPoint());
        target = ZARNNSViewAdditions::nextViewAtPoint(field, inParent);
        // The bare parent counts as nothing underneath: such a press is swallowed, and its release
        // reaches the field.
        if (!target || target == field->parentWidget())
            target = nullptr;
        pressed = target;
    } else {
        pressed = nullptr;
    }
    if (target) {
        // The position has to be in the target's coordinates, not the field's.
        const QPointF local = target->mapFromGlobal(mouse->globalPosition());
        QMouseEvent forwarded(type, local, mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                              mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        QApplication::sendEvent(target, &forwarded);
    }
    if (type == QEvent::MouseButtonRelease && field->isEnabled() && !field->isReadOnly())
        field->setFocus(Qt::MouseFocusReason);
    return true;
}

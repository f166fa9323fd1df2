#include "widgets/comboboxes/QVNSComboBoxAdditions.h"

#include "widgets/drawing/ZARNNSViewAdditions.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

class DisabledClickPasser : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QWidget *>(watched);
        if (!box || box->isEnabled() || event->type() != QEvent::MouseButtonPress)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint inParent = box->mapToParent(mouse->position().toPoint());
        QWidget *underneath = ZARNNSViewAdditions::nextViewAtPoint(box, inParent);
        if (!underneath)
            return true;
        const QPoint local =
            underneath == box->parentWidget() ? inParent : underneath->mapFromParent(inParent);
        QMouseEvent passed(mouse->type(), local, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                           mouse->modifiers());
        QCoreApplication::sendEvent(underneath, &passed);
        return true;
    }
};

} // namespace

namespace QVNSComboBoxAdditions {

void passClicksWhenDisabled(QWidget *comboBox)
{
    comboBox->installEventFilter(new DisabledClickPasser(comboBox));
}

} // namespace QVNSComboBoxAdditions

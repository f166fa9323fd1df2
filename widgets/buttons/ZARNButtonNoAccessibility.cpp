/*
 * Gives its buttons an accessible object with no role and the invisible state, through a factory
 * that the first constructed button installs for the whole program.
 */
#include "widgets/buttons/ZARNButtonNoAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class IgnoredButtonAccessible : public QAccessibleWidget
{
public:
    explicit IgnoredButtonAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface *ignoredButtonFactory(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<ZARNButtonNoAccessibility *>(object))
        return new IgnoredButtonAccessible(button);
    // Null leaves other objects to Qt's remaining factories and its default.
    return nullptr;
}

} // namespace

ZARNButtonNoAccessibility::ZARNButtonNoAccessibility(QWidget *parent) : QPushButton(parent)
{
    // A local static runs its initialiser once, so further buttons do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(ignoredButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The window's controls by name, each looked for once.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "mainwindow/window/TLMAccountsDocumentWindow.h"

#include <QEvent>

#include <functional>
#include <utility>

namespace {

// Tells when the window is given a new child: the names it lacked may be there now.
class ChildWatch : public QObject
{
public:
    ChildWatch(QObject *parent, std::function<void()> added) : QObject(parent), added(std::move(added)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            added();
        return false;
    }

private:
    std::function<void()> added;
};

} // namespace

QWidget *TLMAccountsDocumentController::windowControl(const char *name)
{
    if (!mainWindow)
        return nullptr;
    if (windowControlsWindow != mainWindow) {
        windowControls.clear();
        windowControlsWindow = mainWindow;
        mainWindow->installEventFilter(new ChildWatch(this, [this] {
            windowControls.removeIf([](const auto &control) { return !control.value().found; });
        }));
    }
    const QByteArray key = QByteArray::fromRawData(name, qsizetype(qstrlen(name)));
    const auto known = windowControls.constFind(key);
    // A control found once and deleted since is looked for again.
    if (known != windowControls.cend() && (!known->found || known->widget))
        return known->widget;
    QWidget *widget = mainWindow->findChild<QWidget *>(QLatin1String(name));
    windowControls.insert(QByteArray(name), FoundControl{widget, widget != nullptr});
    return widget;
}

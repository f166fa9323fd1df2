// What the window controller does as the delegate of its window and of the accounts panel: the
// user's resize of the window is part of the view state that is saved, the panel's being open is
// remembered for the next opening of the document, and a table whose columns the user reorders
// is drawn again in the new order.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/QVDrawer.h"
#include "widgets/tables/ZARNTableView.h"

#include <QEvent>
#include <QHeaderView>

namespace {

// Hands the window's resizes to its controller.
class WindowResizeWatch : public QObject
{
public:
    WindowResizeWatch(TLMAccountsDocumentController &owner) : QObject(&owner), controller(owner)
    {
        setObjectName(QStringLiteral("windowResizeWatch")); // the controller takes it off as it goes
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            controller.windowDidResize();
        return false;
    }

private:
    TLMAccountsDocumentController &controller;
};

} // namespace

void TLMAccountsDocumentController::connectWindowDelegates()
{
    if (windowDelegatesConnected || !mainWindow)
        return;
    windowDelegatesConnected = true;
    mainWindow->installEventFilter(new WindowResizeWatch(*this));
    if (accountsDrawer_) {
        connect(accountsDrawer_, &QVDrawer::didOpen, this, [this](unsigned) { drawerDidOpen(); });
        connect(accountsDrawer_, &QVDrawer::didClose, this, [this] { drawerDidClose(); });
    }
    // The window's plain tables; the registers and the accounts list follow their own columns.
    for (ZARNTableView *table : mainWindow->findChildren<ZARNTableView *>())
        connect(table->horizontalHeader(), &QHeaderView::sectionMoved, table,
                [table] { table->reloadData(); });
}

void TLMAccountsDocumentController::windowDidResize()
{
    // A closing window's last resizes and its panel's closing are not the user's.
    if (closing)
        return;
    const TLMAccountsDocument *document = accountsDocument();
    if (document && document->openingState() == TLMAccountsDocument::openingStateOpen)
        setAccountPreferencesChanged(true);
}

void TLMAccountsDocumentController::drawerDidOpen()
{
    if (closing)
        return;
    const TLMAccountsDocument *document = accountsDocument();
    if (document && document->openingState() != TLMAccountsDocument::openingStateOpening)
        TLMPreferences::sharedPreferences()->setShowAccountsDrawer(true);
}

void TLMAccountsDocumentController::drawerDidClose()
{
    if (closing)
        return;
    const TLMAccountsDocument *document = accountsDocument();
    if (document && document->openingState() != TLMAccountsDocument::openingStateOpening)
        TLMPreferences::sharedPreferences()->setShowAccountsDrawer(false);
}

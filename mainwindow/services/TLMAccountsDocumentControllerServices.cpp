// Services the rest of the window leans on: the sheet wrapper, the view preferences of what is
// shown, the window settings kept in the preferences, the application's notifications, the
// category menus and the batched writing of expanded and collapsed entries.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "register/TLMRegisterOutline.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVNotificationCenter.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/windows/TLMFloatingProgressController.h"
#include "widgets/application/ZARNApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>

#include <exception>

void TLMAccountsDocumentController::beginSheet(ZARNWindow *sheet)
{
    // Nothing is read aloud over a sheet.
    stopSpeakingEntries();
    // Has to run before the sheet comes up and can take the keyboard focus; endSheet gives the
    // focus back.
    RememberFirstResponder();
    // The reminder sheet can come up while the program is in the background; it asks for no
    // attention then.
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && sheet)
        application->beginSheet(sheet, mainWindow, true);
}

// The counterpart of beginSheet. The focus is restored last, once the sheet is hidden, and also
// when there was no application object or no sheet to end.
void TLMAccountsDocumentController::endSheet(ZARNWindow *sheet)
{
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && sheet) {
        application->endSheet(sheet);
        sheet->hide();
    }
    RestoreFirstResponder();
}

// Finds the view preferences for what the window shows: the set kept under the id {0, 0} for all
// accounts, else the current account's. Null without a document, or when one account is meant and
// none is current.
std::shared_ptr<TLMAccountPreferences> TLMAccountsDocumentController::currentAccountPreferences()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return nullptr;
    // The all-accounts view is recognised by its mode control being inside the main window; that
    // the control exists is not enough.
    if (allAccountsModeControl_ && mainWindow && mainWindow->isAncestorOf(allAccountsModeControl_))
        return document->accountPreferencesForAccountWithIdee(QVUIID{0, 0});
    if (!currentAccount_)
        return nullptr;
    return document->accountPreferencesForAccountWithIdee(currentAccount_->idee());
}

// The drawer's width is the one setting written on a condition. With 180 stored and a drawer that
// never opened, 180 stays; a stored 0 is replaced by the drawer view's present width.
void TLMAccountsDocumentController::savePreferences()
{
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    if (!preferences)
        return;
    preferences->setBalanceMode(accountBalanceMode_);
    // A panel that never opened (a locked document's) does not replace the width kept.
    if (accountsDrawer_View && (drawerHasOpened || preferences->accountsDrawerWidth() <= 0))
        preferences->setAccountsDrawerWidth(float(accountsDrawer_View->width()));
    // The summaries pane comes with the summaries; without it the width is none.
    preferences->setSummaryListWidth(0);
    preferences->setAllAccountsBalanceMode(allAccounts_AccountBalanceMode);
}

void TLMAccountsDocumentController::registerForNotifications()
{
    // The platform tells one state change where the other kind tells three.
    applicationConnections.append(
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this, previous = qApp->applicationState()](Qt::ApplicationState state) mutable {
                    // Only crossings of the active state count: active to inactive runs both
                    // resign calls, inactive to hidden runs nothing, and hidden to active runs the
                    // become-active call.
                    if (previous == Qt::ApplicationActive && state != Qt::ApplicationActive) {
                        applicationWillResignActive();
                        applicationDidResignActive();
                    } else if (state == Qt::ApplicationActive && previous != Qt::ApplicationActive)
                        applicationDidBecomeActive();
                    // The signal names only the new state, so the handler keeps the last one
                    // itself; it starts from the state at registration.
                    previous = state;
                }));
    QVNotificationCenter &center = QVNotificationCenter::defaultCenter();
    notificationObservations.append(center.addObserver(
        ZARNApplicationUserInputNotification, nullptr,
        [this](const QVNotification &) { userInputNotification(); }, this));
    notificationObservations.append(center.addObserver(
        QStringLiteral("TLMLanguageAndRegionSettingsDidChangeNotification"), nullptr,
        [this](const QVNotification &) { languageAndRegionSettingsDidChange(); }, this));
}

// Builds the menu of a category tree by calling itself for each category that has children. Each
// submenu gets the menu above it as parent, so deleting the top menu deletes them all; with a null
// `parent` the caller has to delete the top one.
QMenu *TLMAccountsDocumentController::menuForCategories(const TLMAccountEntryCategoryList &categories,
                                                        QObject *target, const char *action, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const auto &category : categories) {
        if (!category)
            continue;
        QAction *item = menu->addAction(category->name());
        // The item carries the category itself, so a slot can read it from the action without a
        // lookup by name.
        item->setData(QVariant::fromValue(category));
        // This form of connect takes the slot as text, so `action` has to come from the SLOT
        // macro. Without a target or an action the items are left unconnected.
        if (target && action)
            QObject::connect(item, SIGNAL(triggered()), target, action);
        if (!category->children().isEmpty()) {
            QMenu *submenu = menuForCategories(category->children(), target, action, menu);
            submenu->setTitle(category->name());
            item->setMenu(submenu);
        }
    }
    return menu;
}

// Collects each entry once, however often it is toggled, and restarts the timer on every call, so
// the wait begins anew until the calls pause. The list is worked off by
// finishExpandingCollapsingEntries.
void TLMAccountsDocumentController::entryExpandedOrCollapsed(const std::shared_ptr<TLMAccountEntry> &entry)
{
    if (entry && !expandingCollapsingEntries_.contains(entry))
        expandingCollapsingEntries_.append(entry);
    // One user action that opens many rows writes once, after the last of them.
    expandingCollapsingTimer.start(expandingCollapsingDelayMilliseconds);
}

namespace {

// An entry has a separate open state for each kind of outline, so opening it in one leaves its
// state in the others alone.
bool storedExpansion(const TLMAccountEntry &entry, TLMRegisterOutline::Kind kind)
{
    switch (kind) {
    case TLMRegisterOutline::Kind::entryList:
        return entry.isExpandedInEntry();
    case TLMRegisterOutline::Kind::reconcileList:
        return entry.isExpandedInReconcile();
    case TLMRegisterOutline::Kind::allAccountsEntries:
        return entry.isExpandedInAllAccounts();
    }
    return false;
}

// Has to set the very flag that storedExpansion reads for the same kind; otherwise the comparison
// and the restoring of old flags below would work on different states.
void setStoredExpansion(TLMAccountEntry &entry, TLMRegisterOutline::Kind kind, bool expanded)
{
    switch (kind) {
    case TLMRegisterOutline::Kind::entryList:
        entry.setIsExpandedInEntry(expanded);
        break;
    case TLMRegisterOutline::Kind::reconcileList:
        entry.setIsExpandedInReconcile(expanded);
        break;
    case TLMRegisterOutline::Kind::allAccountsEntries:
        entry.setIsExpandedInAllAccounts(expanded);
        break;
    }
}

} // namespace

// Writes the collected changes as one batch. Entries the outline does not show are dropped, the
// view's state is compared with the stored flag, the flag is set on the entries left, and the
// document is asked to store them. If that fails, the old flags come back. The list ends up empty
// whether or not anything was written.
void TLMAccountsDocumentController::finishExpandingCollapsingEntries()
{
    expandingCollapsingTimer.stop();
    TLMAccountsDocument *document = accountsDocument();
    if (!document) {
        expandingCollapsingEntries_.clear();
        return;
    }
    const QString agent =
        TLMLoggingLevel == 2
            ? QStringLiteral("-[TLMAccountsDocumentController(TLMAccountsDocumentControllerSharedAdditions) "
                             "finishExpandingCollapsingEntries]")
            : QString();
    // Saving stays off while flags in memory may differ from the database, until the matching call
    // at the end.
    document->setCanSaveOrSync(false, agent);
    document->cancelSaveOrSync();
    try {
        TLMRegisterOutline *outline = currentOutlineViewController;
        QTreeView *view = outline ? outline->outlineView() : nullptr;
        if (!view) {
            expandingCollapsingEntries_.clear();
        } else {
            const QItemSelectionModel *selection = view->selectionModel();
            QModelIndexList keepSelected;
            // Runs backwards because removeAt moves the later entries down by one; the positions
            // still to be visited stay right.
            for (qsizetype i = expandingCollapsingEntries_.size() - 1; i >= 0; --i) {
                const QModelIndex index = outline->indexForEntry(*expandingCollapsingEntries_[i]);
                if (!index.isValid())
                    expandingCollapsingEntries_.removeAt(i);
                else if (selection && selection->isRowSelected(index.row(), index.parent()))
                    keepSelected.append(index);
            }
            if (!expandingCollapsingEntries_.isEmpty()) {
                const TLMRegisterOutline::Kind kind = outline->kind();
                // The first entry stands for the whole batch. If three rows were opened and the
                // first is stored as collapsed, all three are set to expanded; if its flag already
                // agrees with the view, none is written.
                const bool expanded =
                    view->isExpanded(outline->indexForEntry(*expandingCollapsingEntries_.first()));
                if (storedExpansion(*expandingCollapsingEntries_.first(), kind) != expanded) {
                    // Runs parallel to the entries, one flag at each position, because their
                    // former states may differ and each needs its own back on failure.
                    QList<bool> oldFlags;
                    for (const auto &entry : std::as_const(expandingCollapsingEntries_)) {
                        oldFlags.append(storedExpansion(*entry, kind));
                        setStoredExpansion(*entry, kind, expanded);
                    }
                    // Select adds these rows without clearing the rest of the selection, and Rows
                    // widens each index to its whole row.
                    if (QItemSelectionModel *selecting = view->selectionModel())
                        for (const QModelIndex &index : std::as_const(keepSelected))
                            selecting->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    if (document->updateEntryFlagsInEntries(expandingCollapsingEntries_)) {
                        // The document's date moves only when the update succeeded.
                        document->updateLastModifiedDate();
                    } else {
                        // Nothing reached the database: the entries keep what it holds.
                        for (qsizetype i = 0; i < expandingCollapsingEntries_.size(); ++i)
                            setStoredExpansion(*expandingCollapsingEntries_[i], kind, oldFlags[i]);
                        displayFailureErrors();
                    }
                }
            }
            expandingCollapsingEntries_.clear();
        }
    } catch (const std::exception &exception) {
        // The message is passed as an argument, so a percent sign in it is not taken for a format
        // directive.
        QVLog(QStringLiteral("%s"), exception.what());
        expandingCollapsingEntries_.clear();
    }
    // Reached after a caught exception too, so a failed write does not leave saving switched off.
    document->setCanSaveOrSync(true, agent);
}

// Small services of the window: the items of every entry-type menu, the duplicate-category alert,
// where sheets rest on the window, and the window's answers to the application going to the
// background or coming back, to drags from its outlines, to a change of the region settings and to
// the preferences window. Each hold on saving taken here is given back by its pair.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>

namespace {

QString agent(const char *operation)
{
    return TLMLoggingLevel == 2
               ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(operation))
               : QString();
}

QAction *typeItem(const std::shared_ptr<TLMAccountEntryType> &type, QObject *parent)
{
    auto *item = new QAction(type->name(), parent);
    item->setCheckable(true);
    item->setData(QVariant::fromValue(type));
    return item;
}

QAction *separator(QObject *parent)
{
    auto *item = new QAction(parent);
    item->setSeparator(true);
    return item;
}

} // namespace

QList<QAction *> TLMAccountsDocumentController::TypeMenuItemsForEntry(TLMAccountEntry *entry, QObject *parent)
{
    QList<QAction *> items;
    TLMAccount *account = entry ? entry->account() : nullptr;
    if (!account)
        return items;
    // 2: the types of the entry's kind.
    const TLMAccountEntryTypeList list = entry->isDebit() ? account->debitTypes() : account->depositTypes();
    QAction *checked = nullptr;
    std::shared_ptr<TLMAccountEntryType> type;
    for (const auto &candidate : account->types())
        if (candidate->idee() == entry->type())
            type = candidate;
    bool inactive = false;
    if (!type && entry->type().creator != QVUIIDNullCreator)
        for (const auto &candidate : account->inactiveTypes())
            if (candidate->idee() == entry->type()) {
                type = candidate;
                inactive = true;
            }
    for (const auto &listed : list) {
        QAction *item = typeItem(listed, parent);
        if (listed == type)
            checked = item;
        items.append(item);
    }
    // 3: a type the entry uses that its kind does not offer.
    const bool foreign = type && (inactive || (type->isDeposit() && entry->isDebit()) ||
                                  (!type->isDeposit() && entry->isDeposit()));
    if (foreign) {
        if (!list.isEmpty())
            items.append(separator(parent));
        checked = typeItem(type, parent);
        items.append(checked);
    }
    // 4, 5.
    if (!items.isEmpty())
        items.append(separator(parent));
    auto *none = new QAction(tr("None"), parent);
    none->setCheckable(true);
    none->setData(0);
    items.append(none);
    (checked ? checked : none)->setChecked(true);
    return items;
}

void TLMAccountsDocumentController::categoryOfSameNameAlreadyExistsAlert(const QString &name)
{
    const QPixmap icon = QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon"))
                                                .value(0, QVAlert::defaultIcon({64, 64}).toImage()));
    const std::unique_ptr<QVAlert> alert(
        QVAlert::alertWithTitle(QString(), QVFormat(tr("Another Category is already named \"%@\"."), name),
                                tr("Please enter another name for this Category."), icon, {tr("OK")}));
    if (!alert)
        return;
    alert->buttonAtIndex(0)->setShortcut(QKeySequence(Qt::Key_Return));
    accountAlert = alert.get();
    std::ignore = alert->runModal(); // one button: nothing to decide
    accountAlert = nullptr;
}

int TLMAccountsDocumentController::sheetOffsetUnderMenuBar() const
{
    // The window's content begins with its own menu bar; sheets hang from under it.
    const QMenuBar *bar = mainWindow ? mainWindow->menuBar() : nullptr;
    return bar && !bar->isHidden() ? bar->height() : 0;
}

void TLMAccountsDocumentController::applicationWillResignActive()
{
    // Nothing is read aloud to a program in the background.
    stopSpeakingEntries();
}

void TLMAccountsDocumentController::applicationDidResignActive()
{
    PopulateFilterInterface();
}

void TLMAccountsDocumentController::applicationDidBecomeActive()
{
    PopulateFilterInterface();
}

void TLMAccountsDocumentController::outlineViewBeganDrag()
{
    // A background save must not replace the data that the drop is about to change.
    if (TLMAccountsDocument *document = accountsDocument())
        document->setCanSaveOrSync(false, agent("outlineView:beganDragAt:"));
}

void TLMAccountsDocumentController::outlineViewEndedDrag()
{
    if (TLMAccountsDocument *document = accountsDocument())
        document->setCanSaveOrSync(true, agent("outlineView:endedDragAt:operation:"));
}

void TLMAccountsDocumentController::languageAndRegionSettingsDidChange()
{
    // The separators of typed numbers follow the locale on every reading; the document options
    // sheet and the summaries, which keep their own formatters, come later.
}

void TLMAccountsDocumentController::preferencesWindowWillOpen()
{
    if (TLMAccountsDocument *document = accountsDocument())
        document->setCanSaveOrSync(false, agent("preferencesWindowWillOpenNotification:"));
}

void TLMAccountsDocumentController::preferencesWindowDidClose()
{
    // The window shows what the new settings say before saving may start again.
    if (entryRegister)
        entryRegister->outlineView()->viewport()->update();
    AccountBalance_Field_Update();
    Reconcile_UpdateBalances();
    Reconcile_SyncStatementBalance();
    AccountsList_Redraw();
    entryMenu_Types_Menu_Populate();
    updateImageTints();
    updateAccountButtonImages();
    if (TLMAccountsDocument *document = accountsDocument())
        document->setCanSaveOrSync(true, agent("preferencesWindowDidCloseNotification:"));
}

void TLMAccountsDocumentController::preferencesDidChange()
{
    // The class caches are dropped here too: the window may hear the change before they do.
    updateClassTableFonts();
    updateTableColors();
    updateRegisterAppearance();
    updateTableFonts();
    updateTableRowHeights();
    setupCustomComboBoxBehavior();
    AccountBalance_Field_Update();
    Reconcile_UpdateBalances();
    AccountsList_Redraw();
    entryMenu_Types_Menu_Populate();
    updateImageTints();
    updateAccountButtonImages();
}

// The quick filters of the document window's three entry lists: what the search fields and their
// menus do to the settings of the list shown, the labels beside the fields, Find, and the View
// menu's search options. The settings live in the account (register and reconcile list) or in the
// document (All Accounts), are made into the list's filter by the one quick filter builder, and are
// written to the document's database after every change.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "filters/TLMQuickFilterServices.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace {

// Stores a menu choice by the range its code falls in; false for a code that sets nothing.
bool applyMenuTag(TLMQuickFilterSettings &settings, int tag)
{
    // The ranges are 0 to 19 and 70 to 79 for the filter type, 20 to 69 for the date, 80 to 89 for
    // resolved, 90 to 99 for tax deductible and 100 to 109 for reconciled. So 75 sets filterType,
    // 60 dateFilterType and 102 reconciledFilterType. A negative code also lands in filterType,
    // and from 110 up nothing is set. One code changes one setting and leaves the others as they
    // were.
    if (tag < 20 || (tag >= 70 && tag <= 79))
        settings.filterType = tag;
    else if (tag >= 20 && tag <= 69)
        settings.dateFilterType = tag;
    else if (tag >= 80 && tag <= 89)
        settings.resolvedFilterType = tag;
    else if (tag >= 90 && tag <= 99)
        settings.taxDeductibleFilterType = tag;
    else if (tag >= 100 && tag <= 109)
        settings.reconciledFilterType = tag;
    else
        return false;
    return true;
}

// Names the holder of the save lock for logging, and is a null string below logging level 2.
// Filter_Menu reads it once and passes the same string to the hold and the release, so the two
// match even if the level changes in between.
QString filterMenuAgent()
{
    return TLMLoggingLevel >= 2
               ? QStringLiteral("-[TLMAccountsDocumentController("
                                "TLMAccountsDocumentControllerSharedAdditions) Filter_Menu:]")
               : QString();
}

} // namespace

// The lists and their settings.

std::optional<TLMAccountsDocumentController::QuickFilterList>
TLMAccountsDocumentController::currentQuickFilterList() const
{
    // All Accounts is tested first, so a current account does not matter while it is shown.
    if (showsAllAccounts())
        return QuickFilterList::allAccounts;
    if (!currentAccount_)
        return std::nullopt;
    // A window without the mode control counts as showing the register, tag 0.
    const int tag = accountModeControl_ ? accountModeControl_->selectedSegmentTag() : 0;
    if (tag == 1)
        return QuickFilterList::reconcile;
    if (tag == 0 || tag < 0)
        return QuickFilterList::entry;
    // Another tab, such as tag 2, has no quick filter list; callers take the empty result as a
    // reason to leave the settings alone.
    return std::nullopt;
}

// Gives a copy of the eight settings. Callers change the copy and hand it back whole through
// setQuickFilterSettings; changing it alone has no effect on the account or the document.
std::optional<TLMQuickFilterSettings>
TLMAccountsDocumentController::quickFilterSettings(QuickFilterList list) const
{
    if (list == QuickFilterList::allAccounts) {
        const TLMAccountsDocument *document = accountsDocument();
        if (!document)
            return std::nullopt;
        // The values are matched by position, here and in the two lists below. All three must keep
        // the same order, or a setting ends up under another's name.
        return TLMQuickFilterSettings{
            document->allAccountsFilterType(),           document->allAccountsFilterData(),
            document->allAccountsResolvedFilterType(),   document->allAccountsTaxDeductibleFilterType(),
            document->allAccountsReconciledFilterType(), document->allAccountsDateFilterType(),
            document->allAccountsDateFilterStartDate(),  document->allAccountsDateFilterEndDate()};
    }
    const TLMAccount *account = currentAccount_;
    if (!account)
        return std::nullopt;
    if (list == QuickFilterList::reconcile)
        return TLMQuickFilterSettings{
            account->reconcileFilterType(),           account->reconcileFilterData(),
            account->reconcileResolvedFilterType(),   account->reconcileTaxDeductibleFilterType(),
            account->reconcileReconciledFilterType(), account->reconcileDateFilterType(),
            account->reconcileDateFilterStartDate(),  account->reconcileDateFilterEndDate()};
    return TLMQuickFilterSettings{
        account->entryFilterType(),           account->entryFilterData(),
        account->entryResolvedFilterType(),   account->entryTaxDeductibleFilterType(),
        account->entryReconciledFilterType(), account->entryDateFilterType(),
        account->entryDateFilterStartDate(),  account->entryDateFilterEndDate()};
}

// Writes all eight values, so the caller must start from quickFilterSettings and not from a fresh
// struct, which would wipe the settings it did not mean to touch. The list is not refiltered and
// the database is not written here: refilterQuickFilterList and storeQuickFilterSettings do that
// afterwards. Without a document or account the call does nothing.
void TLMAccountsDocumentController::setQuickFilterSettings(QuickFilterList list,
                                                           const TLMQuickFilterSettings &s)
{
    if (list == QuickFilterList::allAccounts) {
        TLMAccountsDocument *document = accountsDocument();
        if (!document)
            return;
        document->setAllAccountsFilterType(s.filterType);
        document->setAllAccountsFilterData(s.filterData);
        document->setAllAccountsResolvedFilterType(s.resolvedFilterType);
        document->setAllAccountsTaxDeductibleFilterType(s.taxDeductibleFilterType);
        document->setAllAccountsReconciledFilterType(s.reconciledFilterType);
        document->setAllAccountsDateFilterType(s.dateFilterType);
        document->setAllAccountsDateFilterStartDate(s.dateFilterStartDate);
        document->setAllAccountsDateFilterEndDate(s.dateFilterEndDate);
        return;
    }
    TLMAccount *account = currentAccount_;
    if (!account)
        return;
    if (list == QuickFilterList::reconcile) {
        account->setReconcileFilterType(s.filterType);
        account->setReconcileFilterData(s.filterData);
        account->setReconcileResolvedFilterType(s.resolvedFilterType);
        account->setReconcileTaxDeductibleFilterType(s.taxDeductibleFilterType);
        account->setReconcileReconciledFilterType(s.reconciledFilterType);
        account->setReconcileDateFilterType(s.dateFilterType);
        account->setReconcileDateFilterStartDate(s.dateFilterStartDate);
        account->setReconcileDateFilterEndDate(s.dateFilterEndDate);
        return;
    }
    account->setEntryFilterType(s.filterType);
    account->setEntryFilterData(s.filterData);
    account->setEntryResolvedFilterType(s.resolvedFilterType);
    account->setEntryTaxDeductibleFilterType(s.taxDeductibleFilterType);
    account->setEntryReconciledFilterType(s.reconciledFilterType);
    account->setEntryDateFilterType(s.dateFilterType);
    account->setEntryDateFilterStartDate(s.dateFilterStartDate);
    account->setEntryDateFilterEndDate(s.dateFilterEndDate);
}

TLMAccountEntryOutlineViewController *
TLMAccountsDocumentController::quickFilterListController(QuickFilterList list) const
{
    // There is no default case, so a compiler that checks enum switches can point here when a list
    // is added. The result can be null when a register does not exist, which
    // refilterQuickFilterList tests for.
    switch (list) {
    case QuickFilterList::entry:
        return entryRegister;
    case QuickFilterList::reconcile:
        return reconcileRegister;
    case QuickFilterList::allAccounts:
        return allAccountsRegister;
    }
    return nullptr;
}

TLMAccountEntryList TLMAccountsDocumentController::entryFilteredEntries()
{
    return currentAccount_ ? currentAccount_->entryFilteredEntries() : TLMAccountEntryList();
}

TLMAccountEntryList TLMAccountsDocumentController::reconcileFilteredEntries()
{
    return currentAccount_ ? currentAccount_->reconcileFilteredEntries() : TLMAccountEntryList();
}

// Brings the list in line with the stored settings, so setQuickFilterSettings must have run
// before. The selection from before the filter has to be remembered earlier too, because the
// entries it is looked up in are replaced here.
void TLMAccountsDocumentController::refilterQuickFilterList(QuickFilterList list)
{
    TLMAccountEntryOutlineViewController *controller = quickFilterListController(list);
    if (!controller)
        return;
    if (list == QuickFilterList::allAccounts) {
        TLMAccountsDocument *document = accountsDocument();
        if (!document)
            return;
        controller->setFilter(document->allAccountsFilter());
        controller->setEntries(allAccountsFilteredEntries());
        return;
    }
    if (!currentAccount_)
        return;
    // The same filter object goes to the list and picks the entries, so what the list believes it
    // is filtered by and what it shows cannot differ.
    const std::shared_ptr<TLMFilter> filter = list == QuickFilterList::reconcile
                                                  ? currentAccount_->reconcileFilter()
                                                  : currentAccount_->entryFilter();
    controller->setFilter(filter);
    controller->setEntries(currentAccount_->filteredEntries(filter));
}

void TLMAccountsDocumentController::storeQuickFilterSettings(QuickFilterList list)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // A background save in flight would copy the database while the row changes under it.
    document->cancelSaveOrSync();
    // The error scope is closed on success and on failure alike, and only after that are the
    // errors displayed.
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginErrorScope(QStringLiteral("storingSearchSettings"));
    // Starts out false, so a register or reconcile list whose account is gone is reported as not
    // stored.
    bool stored = false;
    if (list == QuickFilterList::allAccounts)
        stored = document->general_Save();
    else if (currentAccount_)
        stored = currentAccount_->writeFilterSettingsToSQLite3(document->database());
    if (!stored)
        errors.addErrorNamed(QStringLiteral("searchSettingsNotStored"));
    errors.endErrorScope(scope);
    if (!stored)
        errors.displayErrorsForParentWindow(mainWindow);
}

// Keeps the selection from before the first filter step only. With an entry selected, typing "a"
// remembers it; typing "ab" finds the remembered list filled and returns, so the narrowed list's
// selection does not replace it. With nothing selected nothing is remembered, and the next call
// may try again. It must run before the list is refiltered.
void TLMAccountsDocumentController::rememberPreFilterSelection()
{
    TLMAccountEntryOutlineViewController *list = currentListController();
    if (!list || !list->preFilterSelectedItems().isEmpty())
        return;
    const QList<TLMAccountEntry *> selected = list->selectedEntries();
    if (selected.isEmpty())
        return;
    QList<std::shared_ptr<TLMAccountEntry>> remembered;
    // The selection comes as raw pointers, so the list's own entries are walked to find the shared
    // pointers behind them. Holding those keeps the entries alive while the filter hides them.
    for (const std::shared_ptr<TLMAccountEntry> &entry : list->entries())
        if (entry && selected.contains(entry.get()))
            remembered.append(entry);
    list->setPreFilterSelectedItems(remembered);
}

// An empty list of entries leaves the present selection as it is and does not clear it. Callers
// pass a copy taken before cancelling, since _Search_Cancel and _Filter_Cancel empty the
// remembered selection.
void TLMAccountsDocumentController::selectEntriesAgain(TLMAccountEntryOutlineViewController *list,
                                                       const QList<std::shared_ptr<TLMAccountEntry>> &entries)
{
    if (!list || entries.isEmpty())
        return;
    QList<const TLMAccountEntry *> chosen;
    for (const std::shared_ptr<TLMAccountEntry> &entry : entries)
        chosen.append(entry.get());
    list->selectEntries(chosen);
}

// The commands.

void TLMAccountsDocumentController::search_Field(QLineEdit *sender)
{
    if (sender)
        Search_Field(sender->text());
}

void TLMAccountsDocumentController::Search_Field(const QString &text)
{
    TLMAccountEntryOutlineViewController *list = currentListController();
    // Emptying the field ends the search when a selection was set aside, and that selection comes
    // back. With none set aside, the empty text takes the ordinary path below and is stored like
    // any other search text.
    if (text.isEmpty() && list && !list->preFilterSelectedItems().isEmpty()) {
        const auto setAside = list->preFilterSelectedItems();
        Search_Cancel();
        selectEntriesAgain(list, setAside);
        return;
    }
    const std::optional<QuickFilterList> shown = currentQuickFilterList();
    if (!shown)
        return;
    std::optional<TLMQuickFilterSettings> settings = quickFilterSettings(*shown);
    if (!settings)
        return;
    settings->filterData = text;
    setQuickFilterSettings(*shown, *settings);
    Search();
}

// Applies settings that are already in place: Search_Field stores the text first and then calls
// this. The selection is remembered before the refilter replaces the entries, the balances are
// updated after it, and the settings are written to the database last.
void TLMAccountsDocumentController::Search()
{
    PopulateFilterInterface();
    const std::optional<QuickFilterList> shown = currentQuickFilterList();
    if (!shown)
        return;
    rememberPreFilterSelection();
    refilterQuickFilterList(*shown);
    if (*shown == QuickFilterList::allAccounts) {
        AllAccountsEntries_SyncInterface();
        allAccounts_AccountBalance_Field_Update();
    } else {
        Entry_SyncInterface();
        Reconcile_SyncInterface();
        if (*shown == QuickFilterList::entry)
            AccountBalance_Field_Update();
        else
            Reconcile_UpdateBalances();
    }
    storeQuickFilterSettings(*shown);
}

void TLMAccountsDocumentController::search_Cancel_Button(QLineEdit *)
{
    TLMAccountEntryOutlineViewController *list = currentListController();
    // Copied before the cancel, which empties the list's own record of it.
    const auto setAside = list ? list->preFilterSelectedItems() : QList<std::shared_ptr<TLMAccountEntry>>();
    // Without a selection from before the search, the one the user has now stays.
    QList<std::shared_ptr<TLMAccountEntry>> selected = setAside;
    if (list && selected.isEmpty())
        for (const std::shared_ptr<TLMAccountEntry> &entry : list->entries())
            if (entry && list->selectedEntries().contains(entry.get()))
                selected.append(entry);
    // The selection has to be complete by now, because cancelling refills the list it is read
    // from.
    Search_Cancel();
    selectEntriesAgain(list, selected);
}

// Clears the search text but keeps the choices made in the filter menu, whereas _Filter_Cancel
// resets both.
void TLMAccountsDocumentController::_Search_Cancel()
{
    // Forgets the remembered selection, so the next search can set aside a new one. A caller that
    // wants it restored must have copied it already.
    if (TLMAccountEntryOutlineViewController *list = currentListController())
        list->setPreFilterSelectedItems({});
    QuickFilterList list = QuickFilterList::allAccounts;
    if (!showsAllAccounts()) {
        if (!currentAccount_)
            return;
        const int tag = accountModeControl_ ? accountModeControl_->selectedSegmentTag() : 0;
        list = tag == 0 ? QuickFilterList::entry : QuickFilterList::reconcile;
    }
    std::optional<TLMQuickFilterSettings> settings = quickFilterSettings(list);
    if (!settings)
        return;
    settings->filterData = QStringLiteral("");
    setQuickFilterSettings(list, *settings);
    // Choosing the filter type already set changes no setting; it is done for the rest of
    // Filter_Select, which refilters, updates the labels and stores. A filterType of 75, for
    // example, is written back as 75.
    Filter_Select(settings->filterType);
}

void TLMAccountsDocumentController::filter_Cancel_MenuItem()
{
    TLMAccountEntryOutlineViewController *list = currentListController();
    const auto setAside = list ? list->preFilterSelectedItems() : QList<std::shared_ptr<TLMAccountEntry>>();
    Filter_Cancel();
    selectEntriesAgain(list, setAside);
}

// Puts the five choices back to 0, 60, 82, 92 and 102 and empties the search text. The start and
// end dates stay, so the date range panel opens with them next time.
void TLMAccountsDocumentController::_Filter_Cancel()
{
    if (TLMAccountEntryOutlineViewController *list = currentListController())
        list->setPreFilterSelectedItems({});
    if (const std::optional<QuickFilterList> shown = currentQuickFilterList()) {
        if (std::optional<TLMQuickFilterSettings> settings = quickFilterSettings(*shown)) {
            settings->filterData = QStringLiteral("");
            settings->filterType = 0;
            settings->dateFilterType = 60;
            settings->resolvedFilterType = 82;
            settings->taxDeductibleFilterType = 92;
            setQuickFilterSettings(*shown, *settings);
        }
    }
    // The fifth choice goes through Filter_Select, where 102 falls in the reconciled range. That
    // call reads the settings afresh, so the other four must be stored before it, and it does the
    // refiltering and saving for all of them.
    Filter_Select(102);
}

void TLMAccountsDocumentController::Filter_Menu(int tag)
{
    TLMAccountsDocument *document = accountsDocument();
    const QString agent = filterMenuAgent();
    // Saving is held for the whole choice, including the time the date range panel is open for
    // code 61.
    if (document)
        document->setCanSaveOrSync(false, agent);
    rememberPreFilterSelection();
    Filter_Select(tag);
    if (document)
        document->setCanSaveOrSync(true, agent);
}

void TLMAccountsDocumentController::Filter_Select(int tag)
{
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    const std::optional<QuickFilterList> shown = currentQuickFilterList();
    if (!shown)
        return;
    std::optional<TLMQuickFilterSettings> settings = quickFilterSettings(*shown);
    if (!settings)
        return;
    // Code 61 needs two dates, so it is set only once the panel is confirmed. The panel works on
    // local copies: when it is cancelled the old dates and date filter remain, and the list is
    // still refreshed and stored below.
    if (tag == 61) {
        int32_t start = settings->dateFilterStartDate;
        int32_t end = settings->dateFilterEndDate;
        if (TLMQuickFilterServices::runDateRangePanel(mainWindow, start, end)) {
            settings->dateFilterStartDate = start;
            settings->dateFilterEndDate = end;
            settings->dateFilterType = 61;
        }
    } else {
        std::ignore = applyMenuTag(*settings, tag); // a code that sets nothing still refreshes
    }
    setQuickFilterSettings(*shown, *settings);
    refilterQuickFilterList(*shown);
    PopulateFilterInterface();
    // The field takes the focus only if it is visible and does not have it yet, so a field being
    // typed in is not disturbed.
    if (quickFilters_)
        if (QLineEdit *field = quickFilters_->searchField(*shown);
            field && field->isVisible() && !field->hasFocus())
            field->setFocus();
    storeQuickFilterSettings(*shown);
}

void TLMAccountsDocumentController::viewMenu_SearchOptions(QAction *item)
{
    if (!item)
        return;
    // The cancel item is known by its object name; for the others the item's data holds the menu
    // code.
    if (item->objectName() == QLatin1String("filter_Cancel_MenuItem"))
        filter_Cancel_MenuItem();
    else
        filter_Menu(item->data().toInt());
}

// Goes to a tab with an entry list before looking for a field: in All Accounts the one with tag
// 10, in an account the register, unless the register or reconcile list is already showing.
void TLMAccountsDocumentController::find_MenuItem(QAction *item)
{
    if (showsAllAccounts()) {
        if (!allAccountsModeControl_ || allAccountsModeControl_->selectedSegmentTag() != 10)
            allAccounts_Entries_Enter();
    } else if (accountModeControl_) {
        const int tag = accountModeControl_->selectedSegmentTag();
        if (tag != 0 && tag != 1)
            EntryTab_Enter();
    }
    // Only an item whose data is 1 moves on to the search field; for others, and for no item, the
    // change of tab is all that happens.
    if (!item || item->data().toInt() != 1 || !quickFilters_)
        return;
    // Asked after the tab change, so it names the list just entered.
    if (const std::optional<QuickFilterList> shown = currentQuickFilterList())
        if (QLineEdit *field = quickFilters_->searchField(*shown)) {
            field->setFocus(Qt::ShortcutFocusReason);
            field->selectAll();
        }
}

// Follows the user's preference: 1 clears the search text, 2 the whole filter, and any other value
// leaves it and returns false. After true the list has been refiltered by way of Filter_Select,
// and the selection from before the search has been dropped without being restored.
bool TLMAccountsDocumentController::clearQuickFilterAfterChangingEntries()
{
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const int behaviour = preferences ? preferences->filterBehaviorAfterChangingEntries() : 0;
    if ((behaviour != 1 && behaviour != 2) || !currentQuickFilterList())
        return false;
    if (behaviour == 1)
        _Search_Cancel();
    else
        _Filter_Cancel();
    return true;
}

// The fields and labels.

void TLMAccountsDocumentController::PopulateFilterInterface()
{
    const std::optional<QuickFilterList> shown = currentQuickFilterList();
    if (quickFilters_ && shown) {
        const std::optional<TLMQuickFilterSettings> settings = quickFilterSettings(*shown);
        if (settings) {
            // This filter is built for its name alone, which is shown beside the field; the list
            // gets its own in refilterQuickFilterList.
            const std::shared_ptr<TLMFilter> filter =
                TLMQuickFilterMake(*settings, std::nullopt, *shown == QuickFilterList::allAccounts);
            quickFilters_->populate(*shown, *settings, filter->name());
        } else {
            quickFilters_->clear(*shown);
        }
    }
    // An account on a tab without a quick filter still has its interface synced; the method stops
    // here only when there is neither an account nor All Accounts.
    if (!shown && !showsAllAccounts() && !currentAccount_)
        return;
    Entry_SyncInterface();
    Reconcile_SyncInterface();
    AllAccountsEntries_SyncInterface();
    // An empty optional equals neither list, so no balance is updated then. The reconcile list
    // gets none here either; Search calls Reconcile_UpdateBalances for it.
    if (shown == QuickFilterList::entry)
        AccountBalance_Field_Update();
    else if (shown == QuickFilterList::allAccounts)
        allAccounts_AccountBalance_Field_Update();
}

void TLMAccountsDocumentController::resetSearchFields()
{
    if (quickFilters_)
        quickFilters_->resetSearchFields();
}

QBrush TLMAccountsDocumentController::blueTextGradientColorForHeight(double height)
{
    return TLMQuickFilterServices::blueTextGradientColorForHeight(height);
}

void TLMAccountsDocumentController::syncViewSearchOptionsMenu(QMenu *menu)
{
    if (!quickFilters_ || !menu)
        return;
    // Stricter than currentQuickFilterList: a missing mode control or a negative tag does not
    // count as the register here, and the menu is then left as it is.
    std::optional<QuickFilterList> list;
    if (showsAllAccounts()) {
        if (allAccountsModeControl_ && allAccountsModeControl_->selectedSegmentTag() == 10)
            list = QuickFilterList::allAccounts;
    } else if (accountModeControl_) {
        const int tag = accountModeControl_->selectedSegmentTag();
        if (tag == 0)
            list = QuickFilterList::entry;
        else if (tag == 1)
            list = QuickFilterList::reconcile;
    }
    if (list)
        quickFilters_->syncViewSearchOptionsMenu(*list, menu);
}

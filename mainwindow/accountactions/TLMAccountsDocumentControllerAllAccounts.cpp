// The All Accounts view: choosing it (or one of its smart folders), its mode control and the two
// modes it switches between, the register of every member account's entries with its Edit and
// Delete buttons, and what the window answers its registers: Return edits, Delete deletes, the
// selection reaches the balance field and the stored view state, expanded entries are written in
// one batch.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMRegisterControllerOutline.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntryDateMerge.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMQuickFilter.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/buttons/QVSegmentedControl.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHash>
#include <QStackedWidget>

namespace {

// Choosing All Accounts drops the current account, refills one register from the member accounts'
// entries and brings the filters, buttons, menus and title into line with it. The mode is judged
// from two things, the main tab that is showing and the segment picked in the mode control; when
// they disagree, the old mode is asked to exit and the new one is entered. Selection changes in
// the registers meet in one handler, which a flag silences during a refill, so the refill updates
// the balance field and the buttons itself. The signals are connected once, when the window
// exists.
constexpr int entriesModeTag = 10;
constexpr int summaryModeTag = 11;
// Each identifier belongs with one of the tags above: allAccountsModeControl compares tab and tag
// to tell whether a switch is wanted, so the pairs must stay matched.
const QString entriesTab = QStringLiteral("allaccountsentries");
const QString summaryTab = QStringLiteral("allaccountssummary");

// Sets a flag for the life of a scope.
struct FlagScope
{
    // The destructor writes false and not the earlier value, so scopes on the same flag must not
    // be nested: the inner one would clear it too soon.
    explicit FlagScope(bool &flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    bool &flag;
};

// Whether the quick filter keeps every entry of All Accounts, whatever they hold.
bool keepsEveryEntry(TLMAccountsDocument &document, const TLMFilter *filter)
{
    // A missing filter holds nothing back.
    if (!filter)
        return true;
    // Without a first and last date the answer is false, and the caller then fills the register
    // from the filtered entries.
    const auto dates = document.allAccountsFirstAndLastEntryDates();
    return dates && TLMQuickFilterKeepsEveryEntry(*filter, dates->first, dates->second);
}

} // namespace

// Connects once. A call made before there is a window returns without setting the flag, so a later
// call can still connect; after that, a widget that was missing here is not looked for again.
void TLMAccountsDocumentController::connectAllAccountsView()
{
    if (allAccountsViewConnected || !mainWindow)
        return;
    allAccountsViewConnected = true;
    // allAccounts_Entries_Enter hands this object on as the current outline controller, or null if
    // there was no register to make it from.
    if (allAccountsRegister)
        allAccountsRegisterOutline = std::make_unique<TLMRegisterControllerOutline>(
            allAccountsRegister, TLMRegisterOutline::Kind::allAccountsEntries);
    if (allAccountsModeControl_)
        connect(allAccountsModeControl_, &QVSegmentedControl::segmentSelected, this,
                [this] { allAccountsModeControl(allAccountsModeControl_); });
    if (auto *edit = mainWindow->findChild<QAbstractButton *>(QStringLiteral("allAccounts_EditEntry_Button")))
        connect(edit, &QAbstractButton::clicked, this, [this, edit] { allAccounts_EditEntry_Button(edit); });
    if (auto *remove =
            mainWindow->findChild<QAbstractButton *>(QStringLiteral("allAccounts_DeleteEntry_Button")))
        connect(remove, &QAbstractButton::clicked, this,
                [this, remove] { allAccounts_DeleteEntry_Button(remove); });
    if (allAccountsEntries_Outline && allAccountsRegister) {
        allAccountsEntries_Outline->setDelegate(this);
        const auto expandedOrCollapsed = [this](const QModelIndex &index) {
            // Split lines keep no state; the whole-register commands write their entries themselves.
            if (expandingOrCollapsingAllSplitEntries || index.parent().isValid())
                return;
            // A top-level row number is also the entry's place in the register's list. The range
            // check covers a row the list does not hold.
            const auto &entries = allAccountsRegister->entries();
            if (index.row() >= 0 && index.row() < entries.size())
                entryExpandedOrCollapsed(entries.at(index.row()));
        };
        connect(allAccountsEntries_Outline, &QTreeView::expanded, this, expandedOrCollapsed);
        connect(allAccountsEntries_Outline, &QTreeView::collapsed, this, expandedOrCollapsed);
        connect(allAccountsEntries_Outline, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex &index) { currentOutlineViewController_DoubleClick(index); });
        // Qt gives a view a new selection model whenever its model is set, so this connection
        // serves only the model the outline has by now. The same goes for the entry list below.
        if (QItemSelectionModel *selection = allAccountsEntries_Outline->selectionModel())
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    [this] { registerSelectionDidChange(allAccountsRegister); });
    }
    if (entryList_Outline && entryRegister)
        if (QItemSelectionModel *selection = entryList_Outline->selectionModel())
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    [this] { registerSelectionDidChange(entryRegister); });
}

// Choosing All Accounts.

void TLMAccountsDocumentController::selectAllAccountsWithSubAccount(TLMAccount::SubAccount subAccount)
{
    // The order of the steps matters: the view being left is stored while its rows and preferences
    // are still in place, the register is emptied before the document resets its entries, and the
    // filters are settled before the register is filled. Buttons, menus and title come last
    // because they read the finished state.
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // 1: the keyboard returns to the list when the list had it.
    const bool listHadFocus = accountsList && accountsList->hasFocus();
    // 2, 3.
    document->setCurrentAccountIdee(QVUIIDNull());
    // While the document reopens after a sync, changed preferences are not stored in this method,
    // and their changed flag is left as it is.
    const bool reopening = document->openingState() == TLMAccountsDocument::openingStateReopeningAfterSync;
    // Taken before the view is entered below, since the later steps need to know how things stood
    // at the start.
    const bool alreadyShown = showsAllAccounts();
    if (alreadyShown) {
        if (accountPreferencesChanged && !reopening) {
            storeAllAccountsPreferences();
            accountPreferencesChanged = false;
            saveAccountPreferences = true;
        }
    } else {
        // The account's preferences have to be stored before the pointer to it is cleared.
        if (currentAccount_) {
            if (accountPreferencesChanged && !reopening) {
                storeAccountPreferences(currentAccount_);
                accountPreferencesChanged = false;
                saveAccountPreferences = true;
            }
            currentAccount_ = nullptr;
            currentSubAccount_ = std::monostate();
        }
        // Entered only when coming from elsewhere. Going from one smart folder to another keeps
        // the controls and the tab as they are.
        allAccounts_Enter();
    }
    // 4: the register lets go of its rows while it is refilled; its selection changes are not the
    // user's. The rows are kept aside: filled again with the same, it takes them back as they are.
    const FlagScope refilling(refillingAllAccountsRegister);
    const TLMAccountEntryList shownBefore =
        allAccountsRegister ? allAccountsRegister->entries() : TLMAccountEntryList();
    // The delegate is put back after the refill; a return added in between would leave the outline
    // without one.
    if (allAccountsEntries_Outline)
        allAccountsEntries_Outline->setDelegate(nullptr);
    if (allAccountsRegister) {
        allAccountsRegister->setEntries({});
        allAccountsRegister->setAccountPreferences(nullptr);
    }
    // 5: only one of the document's own smart folders counts.
    std::shared_ptr<TLMFilter> smartFolder;
    // The chosen pointer is only compared with the folders the document holds and is not followed.
    // One that matches none falls back to the whole of All Accounts.
    if (const auto *chosen = std::get_if<TLMFilter *>(&subAccount); chosen && *chosen)
        for (const auto &candidate : document->smartFolders())
            if (candidate.get() == *chosen)
                smartFolder = candidate;
    // This keeps a plain pointer and the document the identifier; the folder itself belongs to the
    // document.
    currentSubAccount_ = smartFolder ? TLMAccount::SubAccount(smartFolder.get()) : TLMAccount::SubAccount();
    document->setCurrentSubAccountIdee(smartFolder ? smartFolder->idee() : QVUIIDNull());
    // 6.
    document->resetAllAccountsEntries();
    // 7: a reopening in place puts back the filters All Accounts had before it.
    if (reopening) {
        // Reopening comes first, so the filters are put back even when the preference says not to
        // save them.
        applyReopeningInlineAllAccountsFilters(*document);
    } else if (!TLMPreferences::sharedPreferences()->saveFilterSettings()) {
        // With saving of filters off, each choice of All Accounts starts again from these fixed
        // values, also when it was already showing. The date range begins and ends on the same
        // day, so both ends must come from one reading of the clock.
        const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
        document->setAllAccountsFilterType(0);
        document->setAllAccountsFilterData(QStringLiteral(""));
        document->setAllAccountsDateFilterType(60);
        document->setAllAccountsResolvedFilterType(82);
        document->setAllAccountsTaxDeductibleFilterType(92);
        document->setAllAccountsReconciledFilterType(102);
        document->setAllAccountsDateFilterStartDate(today);
        document->setAllAccountsDateFilterEndDate(today);
    }
    // 8: the register takes its columns and stored sort before its rows. Sorted by date, as it
    // mostly is, and showing every entry, it takes the members' lists merged into that order: one
    // walk over the entries instead of joining them, sorting them and reading them again. The
    // merge gives the order the register's stable sort gives the joined lists.
    if (allAccountsRegister) {
        // Read after the filters were restored or reset above; read earlier, it could miss those
        // changes.
        const std::shared_ptr<TLMFilter> filter = document->allAccountsFilter();
        allAccountsRegister->setFilter(filter);
        allAccountsRegister->setSmartFolder(smartFolder);
        // All Accounts keeps its preferences under the identifier {0, 0}, the same one
        // registerSelectionDidChange stores the selection under. They are given with no rows, so
        // that sortOrder() below already answers with the stored order.
        allAccountsRegister->setEntries({}, document->accountPreferencesForAccountWithIdee(QVUIID{0, 0}));
        std::optional<TLMEntriesInDateOrder> merged;
        // The merge is tried only with no smart folder, the date order and a filter that keeps
        // everything. With a smart folder chosen, for instance, the first test fails and the
        // filtered entries are used. The merge may also return nothing, which leads to the same
        // fallback.
        if (!smartFolder && allAccountsRegister->sortOrder() == &TLMAccountEntry::dateIsGreaterThan &&
            keepsEveryEntry(*document, filter.get()))
            merged = allAccountsDateOrder.merge(document->allAccountsLists(), &shownBefore);
        // The lines can be moved out because merged is not used after this.
        if (merged)
            allAccountsRegister->setEntriesInDateOrder(merged->entries, merged->revision,
                                                       std::move(merged->withLines));
        else
            allAccountsRegister->setEntries(allAccountsFilteredEntries());
        allAccountsRegister->setPreFilterSelectedItems({});
    }
    if (allAccountsEntries_Outline)
        QVNSTableViewAdditions::centerSelectionIfNotInVisibleArea(*allAccountsEntries_Outline);
    PopulateFilterInterface();
    if (allAccountsEntries_Outline)
        allAccountsEntries_Outline->setDelegate(this);
    // 9.
    allAccounts_Summaries_ShowSelected();
    // 10, 11.
    const int mode = allAccountsModeControl_ ? allAccountsModeControl_->selectedSegmentTag() : entriesModeTag;
    // When the summary is already showing, tab and tag agree and allAccountsModeControl further
    // down would return without doing anything. Entering it here runs the summary panel again for
    // the newly chosen folder.
    if (alreadyShown && mode == summaryModeTag)
        allAccounts_Summary_Enter();
    // The register takes the keyboard for now; if the list had it at the start, the list gets it
    // back further down.
    if (mode == entriesModeTag && allAccountsEntries_Outline)
        allAccountsEntries_Outline->setFocus();
    // 12.
    if (mainWindow) {
        // Edit is enabled for All Accounts and for its smart folders alike, Remove only for a
        // smart folder.
        if (auto *edit = windowControl<QAbstractButton>("VRE_accountsDrawer_Edit_Button"))
            edit->setEnabled(true);
        if (auto *remove = windowControl<QAbstractButton>("VRE_accountsDrawer_Remove_Button"))
            remove->setEnabled(smartFolder != nullptr);
    }
    // 13: the account buttons are drawn again when an account comes back.
    allAccounts_AccountBalance_Field_Update();
    updateAllAccountsButtonImages();
    accountButtonImagesKey.clear();
    allAccountsModeControl(allAccountsModeControl_);
    // The refilling flag lasts to the end of this method, so registerSelectionDidChange has
    // ignored the register until now. The buttons are therefore set here, as the balance field was
    // above.
    AllAccountsEntries_SyncInterface();
    AccountsList_Redraw();
    // 14: the statement popover comes with reconciliation. 15.
    if (listHadFocus && accountsList)
        accountsList->setFocus();
    // 16.
    Account_Menu_Show_Menu_Populate();
    updateMainWindowTitle();
    // A failed write is shown to the user, but the choice stands and the remaining steps still
    // run.
    if (!document->writeSelectedAccountToSQLite3()) {
        displayFailureErrors();
    }
    scheduleScheduleReminderTimer();
    // No account together with a sub-account records All Accounts, or one of its smart folders, as
    // the last choice.
    lastSelectedAccount_ = nullptr;
    lastSelectedSubAccount_ = currentSubAccount_;
}

// Drops the entries the document gathered and stops the reminder timer. The register and the
// current sub-account are not changed by this method itself.
void TLMAccountsDocumentController::allAccounts_Deselect()
{
    if (TLMAccountsDocument *document = accountsDocument())
        document->resetAllAccountsEntries();
    scheduleReminderTick_.stop();
}

// The mode controls.

namespace {

// The holder shows one mode control at a time, centred between its two spacers.
void placeModeControl(QWidget *holder, QVSegmentedControl *shown, QVSegmentedControl *other)
{
    if (!holder || !shown)
        return;
    // The other control goes first, so that the row holds only the spacers when the shown one is
    // inserted. Without a parent it is no longer deleted by Qt along with the window; its pointer
    // is kept to put it back at the next switch.
    if (other && other->parent()) {
        other->hide();
        other->setParent(nullptr);
    }
    // A control that has a parent is already in its place, so entering the same view twice does
    // not insert it twice.
    if (shown->parent())
        return;
    if (auto *row = qobject_cast<QHBoxLayout *>(holder->layout())) {
        // Index 1 lies between the two spacers at 0 and 2.
        row->insertWidget(1, shown);
        // Qt leaves a widget hidden after a change of parent, so it must be shown explicitly.
        shown->show();
    }
}

} // namespace

// The counterpart of allAccounts_Enter. The control is in the row before the tab chain is ordered,
// and the mode handler runs last and opens the tab that goes with the control's segment.
void TLMAccountsDocumentController::accounts_Enter()
{
    placeModeControl(modeControlView, accountModeControl_, allAccountsModeControl_);
    orderTabChain();
    setRapidEntryButtonsShown(true);
    accountModeControl(accountModeControl_);
}

// If the main tab shows neither of the two All Accounts tabs, as when coming from an account, the
// final call asks no exit and enters the mode of the selected segment directly.
void TLMAccountsDocumentController::allAccounts_Enter()
{
    placeModeControl(modeControlView, allAccountsModeControl_, accountModeControl_);
    orderTabChain();
    setRapidEntryButtonsShown(false);
    allAccountsModeControl(allAccountsModeControl_);
}

void TLMAccountsDocumentController::setRapidEntryButtonsShown(bool shown)
{
    if (!mainWindow)
        return;
    // Hidden buttons must stay hidden in a sheet made later, so the sheets are made now.
    if (!shown) {
        std::ignore = depositSheet();
        std::ignore = debitSheet();
    }
    // The buttons are looked up by name under the main window, and a name not found is skipped.
    // Showing them therefore needs no sheets to be made.
    for (const char *name : {"depositSheet_RapidDeposit_Button", "depositSheet_RapidDebit_Button",
                             "debitSheet_RapidDeposit_Button", "debitSheet_RapidDebit_Button"})
        if (auto *button = mainWindow->findChild<QAbstractButton *>(QLatin1String(name))) {
            button->setEnabled(shown);
            button->setVisible(shown);
        }
}

// Brings the main tab into line with the control's segment. With the entries tab showing and tag
// 11 picked, allAccounts_Entries_Exit is asked; if it refuses, the segment goes back to 10 and the
// tab stays, otherwise the summary is entered. A null sender, or one that is no segmented control,
// does nothing.
void TLMAccountsDocumentController::allAccountsModeControl(QObject *sender)
{
    auto *control = qobject_cast<QVSegmentedControl *>(sender);
    if (!control)
        return;
    const int tag = control->selectedSegmentTag();
    const QString shown = mainTabViewSelectedIdentifier();
    if (shown == entriesTab) {
        // The tag is tested first, so the exit is not asked when the entries mode is simply chosen
        // again.
        if (tag == entriesModeTag || !allAccounts_Entries_Exit()) {
            control->selectSegmentWithTag(entriesModeTag);
            return;
        }
    } else if (shown == summaryTab) {
        if (tag == summaryModeTag || !allAccounts_Summary_Exit()) {
            control->selectSegmentWithTag(summaryModeTag);
            return;
        }
    }
    if (tag == summaryModeTag)
        allAccounts_Summary_Enter();
    else if (tag == entriesModeTag)
        allAccounts_Entries_Enter();
}

// Sets the tab and the segment together, so that the next call of allAccountsModeControl finds
// them agreeing and leaves the mode alone.
void TLMAccountsDocumentController::allAccounts_Entries_Enter()
{
    mainTabViewSelectTabViewItemWithIdentifier(entriesTab);
    if (allAccountsModeControl_)
        allAccountsModeControl_->selectSegmentWithTag(entriesModeTag);
    setCurrentOutlineViewController(allAccountsRegisterOutline.get());
    PopulateFilterInterface();
    if (allAccountsEntries_Outline)
        allAccountsEntries_Outline->setFocus();
}

// Also called straight from selectAllAccountsWithSubAccount while the summary is already showing,
// so it has to bear being repeated.
void TLMAccountsDocumentController::allAccounts_Summary_Enter()
{
    mainTabViewSelectTabViewItemWithIdentifier(summaryTab);
    if (allAccountsModeControl_)
        allAccountsModeControl_->selectSegmentWithTag(summaryModeTag);
    allAccounts_Summary_EnterPanel();
}

// The register and its buttons.

void TLMAccountsDocumentController::AllAccountsEntries_SyncInterface()
{
    // A missing register counts as nothing selected. With none selected both buttons are off, with
    // one both are on, and with three only Delete is.
    const qsizetype selected = allAccountsRegister ? allAccountsRegister->selectedEntries().size() : 0;
    if (!mainWindow)
        return;
    if (auto *edit = windowControl<QAbstractButton>("allAccounts_EditEntry_Button"))
        edit->setEnabled(selected == 1);
    if (auto *remove = windowControl<QAbstractButton>("allAccounts_DeleteEntry_Button"))
        remove->setEnabled(selected >= 1);
}

void TLMAccountsDocumentController::allAccounts_EditEntry_Button(QAbstractButton *sender)
{
    // The button is let up first, so that it is not drawn pressed while Entry_Edit runs.
    if (sender)
        sender->setDown(false);
    Entry_Edit();
}

void TLMAccountsDocumentController::allAccounts_DeleteEntry_Button(QAbstractButton *sender)
{
    if (sender)
        sender->setDown(false);
    Entry_Delete();
}

// Either register may be null, and the reconcile register is never the answer.
TLMAccountEntryOutlineViewController *TLMAccountsDocumentController::selectionRegister() const
{
    return showsAllAccounts() ? allAccountsRegister : entryRegister;
}

// What the window answers its registers.

bool TLMAccountsDocumentController::isRegisterOutline(const ZARNOutlineView *outline) const
{
    // The null test is needed: any of the three members may be null, and a null outline would then
    // match it.
    return outline && (outline == entryList_Outline || outline == reconcileList_Outline ||
                       outline == allAccountsEntries_Outline);
}

std::optional<bool> TLMAccountsDocumentController::outlineViewReturnKey(ZARNOutlineView *outline)
{
    // An outline that is no register gets a definite false here, while outlineViewDeleteBackward
    // gives it no answer at all; the caller can tell these apart.
    if (!isRegisterOutline(outline))
        return false;
    Entry_Edit();
    return true;
}

std::optional<bool> TLMAccountsDocumentController::outlineViewDeleteBackward(ZARNOutlineView *outline)
{
    if (!isRegisterOutline(outline))
        return std::nullopt;
    Entry_Delete();
    return true;
}

// Serves the three registers and tells them apart by pointer: each brings its own buttons up to
// date and stores its selection under its own table key.
void TLMAccountsDocumentController::registerSelectionDidChange(
    TLMAccountEntryOutlineViewController *controller)
{
    TLMAccountsDocument *document = accountsDocument();
    // Changes the program makes itself are ignored: expanding or collapsing the whole register,
    // and the refill of All Accounts.
    if (!document || !controller || expandingOrCollapsingAllSplitEntries ||
        (controller == allAccountsRegister && refillingAllAccountsRegister))
        return;
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Sync();
    // The controls follow the selection in any state, but it is stored only when the document is
    // fully open, so selections made during opening do not replace the stored ones.
    const bool open = document->openingState() == TLMAccountsDocument::openingStateOpen;
    if (controller == entryRegister) {
        Entry_SyncInterface();
        if (open && currentAccount_)
            if (const auto preferences =
                    document->accountPreferencesForAccountWithIdee(currentAccount_->idee()))
                preferences->setSelectedIdees(entryRegister->selectedEntriesIdees(),
                                              TLMAccountPreferencesKeys::entryTable);
    } else if (controller == allAccountsRegister) {
        // The figure may be the total of the selection, so it has to be worked out again.
        allAccounts_AccountBalance_Field_Update();
        AllAccountsEntries_SyncInterface();
        if (open)
            if (const auto preferences = document->accountPreferencesForAccountWithIdee(QVUIID{0, 0}))
                preferences->setSelectedIdees(allAccountsRegister->selectedEntriesIdees(),
                                              TLMAccountPreferencesKeys::allAccountsTable);
    } else if (controller == reconcileRegister) {
        Reconcile_SyncInterface();
        if (open && currentAccount_)
            if (const auto preferences =
                    document->accountPreferencesForAccountWithIdee(currentAccount_->idee()))
                preferences->setSelectedIdees(reconcileRegister->selectedEntriesIdees(),
                                              TLMAccountPreferencesKeys::reconcileTable);
    }
    // This only raises the flag that marks the preferences for saving.
    if (open)
        saveAccountPreferences = true;
}

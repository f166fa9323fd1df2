// The current account's summaries: its summary tab lists them beside the report of the selected
// one and a quick summary of the account's figures, with the New, Duplicate, Remove, Print and
// Options buttons. New and Options go through the options sheet. Every write is checked; a failed
// one leaves the list, the selection and the summary as they were and shows the errors.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "mainwindow/accountactions/TLMAccountSummariesTableModel.h"
#include "mainwindow/accountactions/TLMAllAccountsSummaryPane.h"
#include "mainwindow/accountactions/TLMSummaryWrites.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryRows.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/tables/ZARNTableView.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>

namespace {

// The current account holds the summaries and the selected one, and the table, the report view and
// the quick figures are refreshed from it. The user's choice of a row runs through the table
// delegate to _AccountSummary_Select, which feeds the summary its entries, recomputes the report
// and stores the choice. New and Edit park their working summary in three members shared with the
// options sheet, and saving stays held off until the sheet's OK or Cancel clears them. Commands
// that alter the list write to the database first and change the account in memory afterwards. The
// pane must be set up before the report view can be made, and the code copes with either being
// absent.
constexpr int summarySegmentTag = 3;

} // namespace

// The list's keys and the user's selection.
class TLMAccountsDocumentController::AccountSummariesTableDelegate : public ZARNTableViewDelegate
{
public:
    explicit AccountSummariesTableDelegate(TLMAccountsDocumentController &owner) : controller(owner) {}
    std::optional<bool> tableViewReturnKey(ZARNTableView *) override
    {
        // The keys go straight to the account's own commands, without the choice between account
        // and all accounts that the buttons make.
        controller.AccountSummary_Edit();
        return true;
    }
    std::optional<bool> tableViewDeleteBackward(ZARNTableView *) override
    {
        controller.AccountSummary_Remove();
        return true;
    }
    void tableViewUserDidChangeSelection(ZARNTableView *) override
    {
        controller.AccountSummary_UserDidChangeSelection();
    }

private:
    // The controller owns this delegate through accountSummariesTableDelegate, so a plain
    // reference back is enough.
    TLMAccountsDocumentController &controller;
};

TLMAllAccountsSummaryPane *TLMAccountsDocumentController::accountSummaryPane() const
{
    return accountSummary_Pane.data();
}

// Set-up: the pane goes into the account view's summary page.
void TLMAccountsDocumentController::AccountSummaries_SetUpPane()
{
    // Without the page or its layout there is nowhere to put the pane. An existing pane also ends
    // the set-up, so a repeated call can't add a second pane or connect the buttons twice.
    QWidget *page = mainWindow ? mainWindow->findChild<QWidget *>(QStringLiteral("summaryTab")) : nullptr;
    if (!page || !page->layout() || accountSummary_Pane)
        return;
    // The page is given as the parent, so Qt deletes the pane together with it. Other methods
    // therefore test the pane before using it.
    accountSummary_Pane = new TLMAllAccountsSummaryPane(
        QLatin1String(TLMAllAccountsSummaryPane::accountPrefix), QStringLiteral("Change_Button"), page);
    page->layout()->addWidget(accountSummary_Pane);
    ZARNTableView *table = accountSummary_Pane->summariesTable();
    // The model holds no account of its own: it asks this function, which reads currentAccount_ at
    // the time of the call. After a change of account a reload is enough, and with no account the
    // list is empty.
    accountSummariesModel = new TLMAccountSummariesTableModel(
        [this] {
            return currentAccount_ ? currentAccount_->summaries()
                                   : QList<std::shared_ptr<TLMAccountSummary>>();
        },
        table);
    table->setModel(accountSummariesModel);
    // The table gets a bare pointer; ownership stays with the controller's unique_ptr.
    accountSummariesTableDelegate = std::make_unique<AccountSummariesTableDelegate>(*this);
    table->setDelegate(accountSummariesTableDelegate.get());

    TLMAllAccountsSummaryPane *pane = accountSummary_Pane;
    // The clicked signal carries a checked state and not the button, so the lambda captures the
    // button to pass it on as the sender. Using this as the context ends the connection when the
    // controller goes.
    const auto button = [this](QAbstractButton *control,
                               void (TLMAccountsDocumentController::*action)(QAbstractButton *)) {
        connect(control, &QAbstractButton::clicked, this,
                [this, control, action] { (this->*action)(control); });
    };
    button(pane->optionsButton(), &TLMAccountsDocumentController::accountSummary_Options_Button);
    button(pane->newButton(), &TLMAccountsDocumentController::accountSummary_New_Button);
    button(pane->duplicateButton(), &TLMAccountsDocumentController::accountSummary_Duplicate_Button);
    button(pane->removeButton(), &TLMAccountsDocumentController::accountSummary_Remove_Button);
    button(pane->printButton(), &TLMAccountsDocumentController::accountSummary_Print_Button);
    connect(table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &clicked) {
        accountSummary_Summaries_Table_DoubleClick(clicked.row());
    });
    AccountSummary_QuickSummary_Populate();
    Summary_SyncInterface();
}

// Makes the report view at most once, and then only if the pane is there to hold it. The factory
// may give nothing, which is why every later use of accountSummaryView is guarded. QScrollArea
// takes ownership of the widget passed to setWidget.
void TLMAccountsDocumentController::AccountSummaries_MakeSummaryView()
{
    if (accountSummary_Pane && !accountSummaryView)
        if ((accountSummaryView = makeAccountSummaryView()))
            accountSummary_Pane->scrollView()->setWidget(accountSummaryView->view());
    Summary_SyncInterface();
}

// Makes the options controller on first use and sets its delegate then. If the factory gives
// nothing, null is returned and the next call tries again, so callers must test the result. The
// pointer stays owned by this controller.
TLMAccountSummaryOptionsServices *TLMAccountsDocumentController::accountSummaryOptionsController()
{
    if (!accountSummaryOptionsController_) {
        accountSummaryOptionsController_ = makeAccountSummaryOptionsController();
        if (accountSummaryOptionsController_) {
            accountSummaryOptionsController_->setDelegate(accountSummaryOptionsDelegate());
        }
    }
    return accountSummaryOptionsController_.get();
}

// The buttons.

void TLMAccountsDocumentController::accountSummary_Button(
    QAbstractButton *sender, void (TLMAccountsDocumentController::*account)(),
    void (TLMAccountsDocumentController::*allAccounts)())
{
    // Menu items call the same handlers with a null sender, which has no pressed look to undo.
    if (sender)
        sender->setDown(false);
    // A mode control that has a parent is the one in use, and it decides which command runs. The
    // account's control is asked first, so it wins if both have parents; with neither, nothing
    // happens.
    if (accountModeControl_ && accountModeControl_->parent())
        (this->*account)();
    else if (allAccountsModeControl_ && allAccountsModeControl_->parent())
        (this->*allAccounts)();
}

void TLMAccountsDocumentController::accountSummary_Options_Button(QAbstractButton *sender)
{
    accountSummary_Button(sender, &TLMAccountsDocumentController::AccountSummary_Edit,
                          &TLMAccountsDocumentController::allAccounts_AccountSummary_Edit);
}

void TLMAccountsDocumentController::accountSummary_New_Button(QAbstractButton *sender)
{
    accountSummary_Button(sender, &TLMAccountsDocumentController::AccountSummary_New,
                          &TLMAccountsDocumentController::allAccounts_AccountSummary_New);
}

void TLMAccountsDocumentController::accountSummary_Duplicate_Button(QAbstractButton *sender)
{
    accountSummary_Button(sender, &TLMAccountsDocumentController::AccountSummary_Duplicate,
                          &TLMAccountsDocumentController::allAccounts_AccountSummary_Duplicate);
}

void TLMAccountsDocumentController::accountSummary_Remove_Button(QAbstractButton *sender)
{
    accountSummary_Button(sender, &TLMAccountsDocumentController::AccountSummary_Remove,
                          &TLMAccountsDocumentController::allAccounts_AccountSummary_Remove);
}

void TLMAccountsDocumentController::accountSummary_Print_Button(QAbstractButton *sender)
{
    accountSummary_Button(sender, &TLMAccountsDocumentController::AccountSummary_Print,
                          &TLMAccountsDocumentController::allAccounts_AccountSummary_Print);
}

void TLMAccountsDocumentController::accountSummary_Summaries_Table_DoubleClick(int clickedRow)
{
    // An invalid model index has row -1, so a double click that hits no row opens nothing.
    if (clickedRow >= 0)
        AccountSummary_Edit();
}

// The buttons depend on there being a current account and nothing else. Remove thus stays enabled
// with a single summary left, and AccountSummary_Remove itself explains the refusal.
void TLMAccountsDocumentController::Summary_SyncInterface()
{
    if (!accountSummary_Pane)
        return;
    const bool account = currentAccount_ != nullptr;
    for (QAbstractButton *button : {accountSummary_Pane->newButton(), accountSummary_Pane->duplicateButton(),
                                    accountSummary_Pane->optionsButton(), accountSummary_Pane->removeButton(),
                                    accountSummary_Pane->printButton()})
        button->setEnabled(account);
}

// The list.

void TLMAccountsDocumentController::AccountSummaries_Reload()
{
    // The model is refreshed before the table, so that the table rereads rows that already match
    // the account.
    if (accountSummariesModel)
        accountSummariesModel->reloadData();
    if (accountSummary_Pane)
        accountSummary_Pane->summariesTable()->reloadData();
}

// Finds the row by the summary's address, not its name, so two summaries of the same name are told
// apart. The pointer is compared and never read; null or one that is not in the account's list
// clears the selection. For the second of three summaries the distance is 1, and row 1 is
// selected.
void TLMAccountsDocumentController::AccountSummary_SelectRowOf(const TLMAccountSummary *summary)
{
    if (!accountSummary_Pane)
        return;
    ZARNTableView *table = accountSummary_Pane->summariesTable();
    // One local copy of the list serves the search and the distance, so both iterators belong to
    // the same container.
    const QList<std::shared_ptr<TLMAccountSummary>> summaries =
        currentAccount_ ? currentAccount_->summaries() : QList<std::shared_ptr<TLMAccountSummary>>();
    const auto found = std::find_if(summaries.begin(), summaries.end(),
                                    [summary](const auto &candidate) { return candidate.get() == summary; });
    if (!summary || found == summaries.end()) {
        table->clearSelection();
        return;
    }
    table->selectRow(int(std::distance(summaries.begin(), found)));
}

// Gives the first selected row, or -1 when there is no pane, no selection model or no selected
// row. Callers must check for -1 before using it as an index.
qsizetype TLMAccountsDocumentController::AccountSummary_SelectedRow() const
{
    const ZARNTableView *table = accountSummary_Pane ? accountSummary_Pane->summariesTable() : nullptr;
    const QModelIndexList rows =
        table && table->selectionModel() ? table->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TLMAccountsDocumentController::AccountSummary_UserDidChangeSelection()
{
    if (!currentAccount_)
        return;
    const auto &summaries = currentAccount_->summaries();
    const qsizetype row = AccountSummary_SelectedRow();
    if (row < 0 || row >= summaries.size()) {
        // The list never stands without a selection.
        AccountSummary_SelectRowOf(currentAccount_->selectedSummary().get());
        return;
    }
    // Picking the summary that is already selected stops here, which spares a new computation and
    // a database write.
    TLMAccountSummary *chosen = summaries.at(row).get();
    if (chosen != currentAccount_->selectedSummary().get())
        _AccountSummary_Select(chosen);
}

// Brings the list, the sheet's controller and the report view in line with the account's selected
// summary. It sets the smart folder but neither gives the summary new entries nor asks the view to
// reload its data; _AccountSummary_Select and AccountSummaryTab_Enter do that.
void TLMAccountsDocumentController::AccountSummaries_ShowSelected()
{
    AccountSummaries_Reload();
    if (!currentAccount_) {
        AccountSummary_QuickSummary_Populate();
        if (accountSummaryView)
            accountSummaryView->setSummary(nullptr);
        return;
    }
    TLMAccountSummary *selected = currentAccount_->selectedSummary().get();
    if (!selected)
        return;
    // The variant yields a pointer only while it holds a filter. With a folder or the whole
    // account shown, the summary's smart folder is set to null.
    const auto *shown = std::get_if<TLMFilter *>(&currentSubAccount_);
    selected->setSmartFolder(shown ? *shown : nullptr);
    AccountSummary_SelectRowOf(selected);
    // The member is tested instead of calling the accessor, so showing a summary doesn't create
    // the options controller.
    if (accountSummaryOptionsController_)
        accountSummaryOptionsController_->setAccountSummary(selected);
    if (accountSummaryView)
        accountSummaryView->setSummary(selected);
}

// Showing a summary.

void TLMAccountsDocumentController::AccountSummary_GiveInputs(TLMAccountSummary &summary,
                                                              bool followSmartFolder)
{
    if (!currentAccount_)
        return;
    // Chooses the entries by what the window shows: a folder gives its own entries, a filter gives
    // the account's entries that pass it, and anything else gives all the account's entries. A
    // variant holding a null pointer also counts as the whole account. Only the filter case fills
    // smartFolder, so with followSmartFolder true a folder or the whole account clears the
    // summary's smart folder; with false the summary keeps the one it has.
    TLMFilter *smartFolder = nullptr;
    if (const auto *folder = std::get_if<TLMAccountFolder *>(&currentSubAccount_); folder && *folder) {
        summary.setEntries((*folder)->entries());
    } else if (const auto *filter = std::get_if<TLMFilter *>(&currentSubAccount_); filter && *filter) {
        summary.setEntries((*filter)->filterEntries(currentAccount_->entries()));
        smartFolder = *filter;
    } else {
        summary.setEntries(currentAccount_->entries());
    }
    summary.setAccounts({currentAccount_});
    if (followSmartFolder)
        summary.setSmartFolder(smartFolder);
}

void TLMAccountsDocumentController::AccountSummary_Select(TLMAccountSummary *summary)
{
    _AccountSummary_Select(summary);
}

// Makes a summary the account's selected one: it checks membership, sets the choice, gives the
// inputs, reloads the report and writes the choice to the database. The table's row is not touched
// here, so callers that need it to move select it themselves.
void TLMAccountsDocumentController::_AccountSummary_Select(TLMAccountSummary *summary)
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = currentAccount_;
    if (!document || !account || !summary)
        return;
    // Declared outside the try block, so it lives until the function is left by any path, the
    // early return and the catch included.
    const TLMSavingHeldOff held(document);
    try {
        const auto &summaries = account->summaries();
        // The search confirms that the summary belongs to this account and also yields the shared
        // pointer that setSelectedSummary needs, since the caller passes a bare one.
        const auto found = std::find_if(summaries.begin(), summaries.end(), [summary](const auto &candidate) {
            return candidate.get() == summary;
        });
        if (found == summaries.end())
            return;
        account->setSelectedSummary(*found);
        // The inputs come before the view's reload, so that the report is computed from the
        // entries now shown.
        AccountSummary_GiveInputs(*summary, true);
        if (accountSummaryView) {
            accountSummaryView->setSummary(summary);
            accountSummaryView->reloadData();
        }
        std::ignore = TLMWriteShowingErrors(
            *this, [&] { return account->writeSelectedSummaryToSQLite3(document->database()); });
    } catch (const std::exception &exception) {
        // The exception ends here because this method is reached from Qt signal handlers, and Qt
        // does not support exceptions leaving a slot.
        QVLog(QStringLiteral("%s"), exception.what());
    }
}

// Fills the figures from the current account, or blanks every field when there is none, so the
// figures of a previous account don't linger.
void TLMAccountsDocumentController::AccountSummary_QuickSummary_Populate()
{
    if (!accountSummary_Pane)
        return;
    using Pane = TLMAllAccountsSummaryPane;
    TLMAccount *account = currentAccount_;
    if (!account) {
        // Counting through the fields relies on the enumerators running from 0 without gaps up to
        // quickSummaryFieldCount.
        for (int field = 0; field < Pane::quickSummaryFieldCount; ++field)
            accountSummary_Pane->quickSummaryField(Pane::QuickSummaryField(field))->setText(QString());
        return;
    }
    const std::shared_ptr<TLMCurrency> currency = account->currency();
    // Without a currency or its formatter the figures fall back to plain numbers with two
    // decimals: 1234.5 shows as 1234.50, without grouping or a symbol.
    const std::shared_ptr<TLMAmountFormatter> formatter = currency ? currency->formatter() : nullptr;
    const auto show = [&](Pane::QuickSummaryField field, double figure) {
        accountSummary_Pane->quickSummaryField(field)->setText(
            formatter ? formatter->stringForObjectValue(figure) : QString::number(figure, 'f', 2));
    };
    show(Pane::balanceField, account->balance());
    show(Pane::unresolvedBalanceField, account->unresolvedBalance());
    show(Pane::resolvedBalanceField, account->resolvedBalance());
    // The entry count is not an amount, so it bypasses the currency formatter.
    accountSummary_Pane->quickSummaryField(Pane::entryCountField)
        ->setText(QString::number(account->entryCount()));
    show(Pane::debitsTotalField, account->debitsTotal());
    show(Pane::depositsTotalField, account->depositsTotal());
    show(Pane::startingBalanceField, account->startingBalance());
}

// The summary tab: the figures, then the selected summary computed afresh.
void TLMAccountsDocumentController::AccountSummaryTab_Enter()
{
    if (mainTabView)
        mainTabViewSelectTabViewItemWithIdentifier(QStringLiteral("summary"));
    if (accountModeControl_)
        accountModeControl_->selectSegmentWithTag(summarySegmentTag);
    AccountSummary_QuickSummary_Populate();
    if (accountSummary_Pane)
        accountSummary_Pane->summariesTable()->setFocus();
    if (!currentAccount_)
        return;
    // The selected summary is read before the list is reloaded, and its row is then selected again
    // by address.
    TLMAccountSummary *selected = currentAccount_->selectedSummary().get();
    AccountSummaries_Reload();
    AccountSummary_SelectRowOf(selected);
    if (accountSummaryView) {
        // The old report is taken away and the tab painted at once with repaint, which doesn't
        // wait for the event loop as update would. The user sees the switched tab while the new
        // report is still being computed.
        accountSummaryView->setSummary(nullptr);
        if (mainTabView)
            mainTabView->repaint();
    }
    if (!selected)
        return;
    // The entries or the shown folder may have changed since the last visit, so the inputs are
    // given again. Unlike _AccountSummary_Select this writes nothing, as the choice itself is
    // unchanged.
    AccountSummary_GiveInputs(*selected, true);
    if (accountSummaryView) {
        accountSummaryView->setSummary(selected);
        accountSummaryView->reloadData();
    }
}

// The commands.

void TLMAccountsDocumentController::AccountSummary_New()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !currentAccount_)
        return;
    // Saving is allowed again by the sheet's OK or Cancel, so the block spans the whole time the
    // sheet is open.
    document->preventCanSaveOrSync();
    if (accountModeControl_ && accountModeControl_->selectedSegmentTag() != summarySegmentTag)
        AccountSummaryTab_Enter();
    newEditAccountSummary = std::make_shared<TLMAccountSummary>();
    // The new summary starts with all the account's entries, whatever folder is shown. Once it is
    // accepted, _AccountSummary_Select narrows them to the shown folder or filter.
    newEditAccountSummary->setEntries(currentAccount_->entries());
    newEditAccountSummary->setAccounts({currentAccount_});
    // newEditAccountSummary owns the new summary, while editAccountSummary_ only points at it.
    // Both being equal is how OK recognises a new summary.
    editAccountSummary_ = newEditAccountSummary.get();
    editAccountSummaryOptions.clear();
    // With no options controller to ask the user, the summary is accepted at once with its default
    // options.
    if (accountSummaryOptionsController())
        AccountSummaryOptionsSheet_Open();
    else
        AccountSummaryOptionsSheet_OK();
}

void TLMAccountsDocumentController::AccountSummary_Edit()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccountSummary *selected = currentAccount_ ? currentAccount_->selectedSummary().get() : nullptr;
    // All the conditions are tested before saving is blocked further down, so this return can't
    // leave it blocked.
    if (!document || !selected || !accountSummaryOptionsController())
        return;
    // The empty owner marks this as an edit of an existing summary, which stays owned by the
    // account.
    newEditAccountSummary.reset();
    editAccountSummary_ = selected;
    // The options are copied before the sheet opens, because the sheet is given the summary
    // itself. OK puts this copy back if the write fails.
    editAccountSummaryOptions = selected->optionsAsDictionary();
    document->preventCanSaveOrSync();
    AccountSummaryOptionsSheet_Open();
}

void TLMAccountsDocumentController::AccountSummary_Duplicate()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = currentAccount_;
    TLMAccountSummary *selected = account ? account->selectedSummary().get() : nullptr;
    // Besides a selected summary in the account, a row must be selected in the table; either one
    // missing ends the command.
    if (!document || !selected || AccountSummary_SelectedRow() < 0)
        return;
    document->cancelSaveOrSync();
    auto duplicate = std::make_shared<TLMAccountSummary>(selected->optionsAsDictionary(), account->entries());
    // The names are gathered before the duplicate joins the list, so its own name is not among
    // those taken.
    QStringList taken;
    for (const auto &summary : account->summaries())
        taken.append(summary->name());
    duplicate->setName(duplicateSummaryName(selected->name(), taken));
    // The copy needs an identifier of its own to be a record apart from its source.
    duplicate->setIdee(document->nextIdee());
    duplicate->setModifiedDate(QVTimeIntervalSinceReferenceDate());
    // On failure the function ends before the list is touched, and the duplicate is released with
    // its shared pointer.
    if (!TLMWriteShowingErrors(*this,
                               [&] { return account->writeSummary(*duplicate, document->database()); }))
        return;
    const std::shared_ptr<TLMAccountSummary> source = account->selectedSummary();
    account->addSummary(duplicate);
    // The copied summary stays chosen and shown.
    account->setSelectedSummary(source);
    AccountSummaries_Reload();
    AccountSummary_SelectRowOf(selected);
    document->updateLastModifiedDate();
}

void TLMAccountsDocumentController::AccountSummary_Remove()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = currentAccount_;
    if (!document || !account)
        return;
    TLMAccountSummary *selected = account->selectedSummary().get();
    // An account keeps at least one summary. The same alert also appears when no summary is
    // selected.
    if (!selected || account->summaries().size() < 2) {
        QVPrompt alert;
        alert.statement = tr("Unable to remove the selected Account Summary.");
        alert.message =
            tr("The last Account Summary in an Account can't be removed.  To remove it, create a new "
               "Account Summary first.");
        alert.iconName = QStringLiteral("alert_icon");
        alert.buttonTitles = {tr("OK")};
        alert.returnButton = 0;
        alert.parentWindow = mainWindow;
        std::ignore = QVPromptUser(alert); // one button: nothing to decide
        return;
    }
    document->cancelSaveOrSync();
    // The row is read before the removal, because it decides which neighbour is chosen afterwards.
    const qsizetype row = AccountSummary_SelectedRow();
    // The list changes only once the row and its tombstone are in the database.
    if (!TLMWriteShowingErrors(*this, [&] {
            return account->removeSummary(*selected, document->database(), TLMSummaryTrackRemovesRecord);
        }))
        return;
    // The view lets go of the summary first, as removing it from the account may release its last
    // reference and leave the view with a dangling pointer.
    if (accountSummaryView)
        accountSummaryView->setSummary(nullptr);
    account->removeSummary(selected);
    AccountSummaries_Reload();
    const qsizetype count = account->summaries().size();
    // The summary that moved up into the removed place is chosen, or the last one if there is
    // none. With three summaries, removing row 0 leaves two and chooses row 0; removing row 2
    // chooses row 1. If no row was selected, the last is taken. The earlier test for two or more
    // keeps count - 1 from going below 0.
    const qsizetype chosen = row >= 0 && row < count ? row : count - 1;
    if (accountSummary_Pane)
        accountSummary_Pane->summariesTable()->selectRow(int(chosen));
    _AccountSummary_Select(account->summaries().at(chosen).get());
    document->updateLastModifiedDate();
}

void TLMAccountsDocumentController::AccountSummary_Print()
{
    // Held until the method returns, and so for as long as the print call runs.
    const TLMSavingHeldOff held(accountsDocument());
    if (accountSummaryView)
        accountSummaryView->print();
}

// The options sheet.

void TLMAccountsDocumentController::AccountSummaryOptionsSheet_Open()
{
    TLMAccountSummaryOptionsServices *options = accountSummaryOptionsController();
    if (!options || !mainWindow)
        return;
    stopSpeakingEntries();
    mainWindow->raise();
    mainWindow->activateWindow();
    // The options controller is reused from one opening to the next, so it is handed the summary
    // to edit each time.
    options->setAccountSummary(editAccountSummary_);
    options->setDelegate(accountSummaryOptionsDelegate());
    options->runModalForWindow(mainWindow);
}

// Accepts the sheet for both a new and an edited summary. It stamps the summary, writes it, and
// only then adds, sorts and selects it. On success and on failure alike the three working members
// are cleared and saving is allowed again.
void TLMAccountsDocumentController::AccountSummaryOptionsSheet_OK()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = currentAccount_;
    TLMAccountSummary *edited = editAccountSummary_;
    if (!document || !edited)
        return;
    document->cancelSaveOrSync();
    AccountSummaryOptionsSheet_Close();
    const bool isNew = newEditAccountSummary && newEditAccountSummary.get() == edited;
    // The identifier and date are kept because the summary is stamped before the write and must
    // get them back if an edit can't be stored.
    const QVUIID oldIdee = edited->idee();
    const double oldModifiedDate = edited->modifiedDate();
    if (isNew)
        edited->setIdee(document->nextIdee());
    edited->setModifiedDate(QVTimeIntervalSinceReferenceDate());
    // Without an account there is nothing to write to, and this takes the same path as a failed
    // write.
    if (!account ||
        !TLMWriteShowingErrors(*this, [&] { return account->writeSummary(*edited, document->database()); })) {
        // Nothing changes: a new summary is dropped, an edited one takes back its options.
        if (!isNew) {
            edited->setOptionsFromDictionary(editAccountSummaryOptions);
            edited->setIdee(oldIdee);
            edited->setModifiedDate(oldModifiedDate);
        }
    } else {
        if (isNew)
            account->addSummary(newEditAccountSummary);
        // An edit can change the name, so the list is sorted after edits as well as additions. A
        // negative comparison puts a before b: Monthly added to Budget and Yearly lands in row 1.
        // The stable sort leaves equal names in their present order.
        QList<std::shared_ptr<TLMAccountSummary>> summaries = account->summaries();
        std::stable_sort(summaries.begin(), summaries.end(),
                         [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
        account->setSummaries(summaries);
        AccountSummaries_Reload();
        // The sort may have moved the summary, so its row is looked up again after the reload,
        // before the report is shown.
        AccountSummary_SelectRowOf(edited);
        _AccountSummary_Select(edited);
        document->updateLastModifiedDate();
    }
    // After a success the account shares ownership of a new summary, so this reset doesn't destroy
    // it. After a failure it gives up the sheet's hold on it.
    newEditAccountSummary.reset();
    editAccountSummary_ = nullptr;
    editAccountSummaryOptions.clear();
    document->allowCanSaveOrSync();
}

void TLMAccountsDocumentController::AccountSummaryOptionsSheet_Cancel()
{
    AccountSummaryOptionsSheet_Close();
    // A new summary was never added to the account, so giving up this reference is enough to drop
    // it.
    newEditAccountSummary.reset();
    editAccountSummary_ = nullptr;
    editAccountSummaryOptions.clear();
    if (TLMAccountsDocument *document = accountsDocument())
        document->allowCanSaveOrSync();
}

// Maps the menu tags 0 to 4 to the button handlers, so a menu item makes the same choice between
// account and all accounts as its button. Any other tag does nothing.
void TLMAccountsDocumentController::summary_MenuItem(int tag)
{
    switch (tag) {
    case 0:
        accountSummary_New_Button(nullptr);
        break;
    case 1:
        accountSummary_Options_Button(nullptr);
        break;
    case 2:
        accountSummary_Duplicate_Button(nullptr);
        break;
    case 3:
        accountSummary_Remove_Button(nullptr);
        break;
    case 4:
        accountSummary_Print_Button(nullptr);
        break;
    default:
        break;
    }
}

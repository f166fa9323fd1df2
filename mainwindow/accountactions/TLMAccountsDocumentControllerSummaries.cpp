// The All Accounts summaries: the document's own summaries in a table beside the summary view, a
// quick summary of All Accounts' figures, and the New, Duplicate, Remove, Print and Options
// buttons. A new or edited summary goes through the options sheet; every write is checked, and a
// failed one leaves the list and the summary as they were and shows the errors.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "mainwindow/accountactions/TLMAccountSummariesTableModel.h"
#include "mainwindow/accountactions/TLMSummaryWrites.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "mainwindow/accountactions/TLMAllAccountsSummaryPane.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryRows.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/tables/ZARNTableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>

namespace {

// Tag of the mode control's summary segment. New compares it with the selected segment, to enter
// the summary mode only when the window isn't in it yet.
constexpr int summaryModeTag = 11;

// The factory sits in a function's static, so it is built on first use and can be set however
// early the setter runs. It starts empty, and its users test it before calling it.
TLMAccountSummaryViewServices::Factory &summaryViewFactory()
{
    static TLMAccountSummaryViewServices::Factory factory;
    return factory;
}

TLMAccountSummaryOptionsServices::Factory &summaryOptionsFactory()
{
    static TLMAccountSummaryOptionsServices::Factory factory;
    return factory;
}

// The number a word starts with, as the platform's text reads it: leading spaces, a sign, digits;
// 0 when it starts with none.
qint64 leadingIntegerValue(const QString &word)
{
    // "  12abc" reads as 12, "-3" as -3 and "copy" as 0, so a caller can't tell a word without a
    // number from a plain "0".
    qsizetype at = 0;
    while (at < word.size() && word.at(at).isSpace())
        ++at;
    bool negative = false;
    if (at < word.size() && (word.at(at) == u'-' || word.at(at) == u'+'))
        negative = word.at(at++) == u'-';
    qint64 value = 0;
    // Each step is capped at the largest 32-bit integer, so value * 10 stays far inside 64 bits
    // however many digits follow; 99999999999 reads as 2147483647.
    for (; at < word.size() && word.at(at) >= u'0' && word.at(at) <= u'9'; ++at)
        value = std::min<qint64>(value * 10 + (word.at(at).unicode() - u'0'),
                                 std::numeric_limits<int32_t>::max());
    return negative ? -value : value;
}

// Case is ignored, so "cash copy" blocks "Cash Copy" as well.
bool isTaken(const QString &name, const QStringList &takenNames)
{
    return std::any_of(takenNames.begin(), takenNames.end(), [&name](const QString &taken) {
        return taken.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

// The table's keys and the user's selection.
class TLMAccountsDocumentController::SummariesTableDelegate : public ZARNTableViewDelegate
{
public:
    explicit SummariesTableDelegate(TLMAccountsDocumentController &owner) : controller(owner) {}
    std::optional<bool> tableViewReturnKey(ZARNTableView *) override
    {
        // Return does the same as the Options button and a double click on a row.
        controller.allAccounts_AccountSummary_Edit();
        return true;
    }
    std::optional<bool> tableViewDeleteBackward(ZARNTableView *) override
    {
        controller.allAccounts_AccountSummary_Remove();
        return true;
    }
    void tableViewUserDidChangeSelection(ZARNTableView *) override
    {
        // Only the table's selection has changed at this point; the controller brings the
        // document's selected summary into line with it.
        controller.allAccounts_AccountSummary_UserDidChangeSelection();
    }

private:
    TLMAccountsDocumentController &controller;
};

// The options sheet's reports; an account's own summaries answer them with the account's pane.
class TLMAccountsDocumentController::SummaryOptionsDelegate : public TLMAccountSummaryOptionsDelegate
{
public:
    explicit SummaryOptionsDelegate(TLMAccountsDocumentController &owner) : controller(owner) {}
    void accountSummaryOptionsControllerDidOK(TLMAccountSummaryOptionsServices &) override
    {
        controller.accountSummaryOptionsControllerDidOK();
    }
    void accountSummaryOptionsControllerDidCancel(TLMAccountSummaryOptionsServices &) override
    {
        controller.accountSummaryOptionsControllerDidCancel();
    }
    QList<const TLMAccountSummary *>
    siblingAccountSummariesForAccountSummaryOptionsController(TLMAccountSummaryOptionsServices &) override
    {
        // The controller picks between the account's summaries and the document's, so the sheet
        // needn't know which pane opened it.
        return controller.siblingAccountSummariesForAccountSummaryOptionsController();
    }

private:
    TLMAccountsDocumentController &controller;
};

void TLMAccountsDocumentController::setAccountSummaryViewFactory(
    TLMAccountSummaryViewServices::Factory factory)
{
    summaryViewFactory() = std::move(factory);
}

void TLMAccountsDocumentController::setAccountSummaryOptionsControllerFactory(
    TLMAccountSummaryOptionsServices::Factory factory)
{
    summaryOptionsFactory() = std::move(factory);
}

// Each call makes a new view, which the caller owns. Null when no factory is set, or when the
// factory itself gives none.
std::unique_ptr<TLMAccountSummaryViewServices> TLMAccountsDocumentController::makeAccountSummaryView() const
{
    return summaryViewFactory() ? summaryViewFactory()() : nullptr;
}

std::unique_ptr<TLMAccountSummaryOptionsServices>
TLMAccountsDocumentController::makeAccountSummaryOptionsController() const
{
    return summaryOptionsFactory() ? summaryOptionsFactory()() : nullptr;
}

// Made on the first request and kept by the controller; the caller gets a plain pointer that it
// must not delete.
TLMAccountSummaryOptionsDelegate *TLMAccountsDocumentController::accountSummaryOptionsDelegate()
{
    if (!summaryOptionsDelegate)
        summaryOptionsDelegate = std::make_unique<SummaryOptionsDelegate>(*this);
    return summaryOptionsDelegate.get();
}

// Null until SummaryPanes_SetUpSplitViews has put the pane into its page, so callers check it.
TLMAllAccountsSummaryPane *TLMAccountsDocumentController::allAccountsSummaryPane() const
{
    return allAccounts_AccountSummary_Pane.data();
}

// Set-up: the split view goes into the All Accounts summary page.
void TLMAccountsDocumentController::SummaryPanes_SetUpSplitViews()
{
    // The account's own pane is set up first, before the tests below, so it doesn't depend on the
    // All Accounts page being there.
    AccountSummaries_SetUpPane();
    QWidget *page =
        mainWindow ? mainWindow->findChild<QWidget *>(QStringLiteral("allAccountsSummaryTab")) : nullptr;
    // A second call stops here when the pane exists. Without that test another pane would join the
    // page and the new model and delegate would replace the first ones.
    if (!page || !page->layout() || allAccounts_AccountSummary_Pane)
        return;
    allAccounts_AccountSummary_Pane = new TLMAllAccountsSummaryPane(page);
    page->layout()->addWidget(allAccounts_AccountSummary_Pane);
    ZARNTableView *table = allAccounts_AccountSummary_Pane->summariesTable();
    // The model asks for the summaries through this function instead of keeping a document, so it
    // follows whatever document the window has at the time; without one the table is empty. The
    // table is the model's parent and deletes it.
    allAccountsSummariesModel = new TLMAccountSummariesTableModel(
        [this] {
            TLMAccountsDocument *document = accountsDocument();
            return document ? document->summaries() : QList<std::shared_ptr<TLMAccountSummary>>();
        },
        table);
    table->setModel(allAccountsSummariesModel);
    summariesTableDelegate = std::make_unique<SummariesTableDelegate>(*this);
    table->setDelegate(summariesTableDelegate.get());
    SummaryPanes_ConnectAllAccounts();
}

void TLMAccountsDocumentController::SummaryPanes_ConnectAllAccounts()
{
    TLMAllAccountsSummaryPane *pane = allAccounts_AccountSummary_Pane;
    // Ties a button to a member function. The button is let up before the operation runs, since
    // that may open a sheet or an alert and the button shouldn't look pressed meanwhile.
    const auto button = [this](QAbstractButton *control, void (TLMAccountsDocumentController::*operation)()) {
        connect(control, &QAbstractButton::clicked, this, [this, control, operation] {
            control->setDown(false);
            (this->*operation)();
        });
    };
    button(pane->newButton(), &TLMAccountsDocumentController::allAccounts_AccountSummary_New);
    button(pane->duplicateButton(), &TLMAccountsDocumentController::allAccounts_AccountSummary_Duplicate);
    button(pane->removeButton(), &TLMAccountsDocumentController::allAccounts_AccountSummary_Remove);
    button(pane->printButton(), &TLMAccountsDocumentController::allAccounts_AccountSummary_Print);
    button(pane->optionsButton(), &TLMAccountsDocumentController::allAccounts_AccountSummary_Edit);
    connect(pane->summariesTable(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &clicked) {
                if (clicked.isValid())
                    allAccounts_AccountSummary_Edit();
            });
}

// The summary view, when the reports layer provides one, fills the summary pane's scroll view.
void TLMAccountsDocumentController::SummaryPanes_MakeSummaryViews()
{
    // The account's view is made first. The view of All Accounts is made once, and only when its
    // pane exists, so this has to run after SummaryPanes_SetUpSplitViews.
    AccountSummaries_MakeSummaryView();
    if (allAccounts_AccountSummary_Pane && !allAccountsSummaryView && summaryViewFactory())
        if ((allAccountsSummaryView = summaryViewFactory()()))
            allAccounts_AccountSummary_Pane->scrollView()->setWidget(allAccountsSummaryView->view());
    // Comes last so that Print sees whether a view was made just above.
    allAccounts_AccountSummary_SyncButtons();
}

void TLMAccountsDocumentController::allAccounts_AccountSummary_SyncButtons()
{
    if (!allAccounts_AccountSummary_Pane)
        return;
    allAccounts_AccountSummary_Pane->printButton()->setEnabled(allAccountsSummaryView != nullptr);
    // Options is enabled when a sheet controller exists or could be made; asking here doesn't make
    // one.
    allAccounts_AccountSummary_Pane->optionsButton()->setEnabled(bool(summaryOptionsFactory()) ||
                                                                 allAccountsSummaryOptionsController_);
}

TLMAccountSummaryOptionsServices *TLMAccountsDocumentController::allAccounts_AccountSummaryOptionsController()
{
    // Made on first need and then reused. When none can be had the result is null: New then stores
    // its summary without a sheet, and Edit gives up. A factory that returned null is asked again
    // next time.
    if (!allAccountsSummaryOptionsController_ && summaryOptionsFactory()) {
        allAccountsSummaryOptionsController_ = summaryOptionsFactory()();
        if (allAccountsSummaryOptionsController_) {
            summaryOptionsDelegate = std::make_unique<SummaryOptionsDelegate>(*this);
            allAccountsSummaryOptionsController_->setDelegate(summaryOptionsDelegate.get());
        }
    }
    return allAccountsSummaryOptionsController_.get();
}

// The table.

void TLMAccountsDocumentController::allAccounts_AccountSummaries_Reload()
{
    if (allAccountsSummariesModel)
        allAccountsSummariesModel->reloadData();
    // The table's grey text for no rows comes and goes with its reload.
    if (allAccounts_AccountSummary_Pane)
        allAccounts_AccountSummary_Pane->summariesTable()->reloadData();
}

// Selects the table's row only; the document's selected summary stays as it is. The summary is
// found by its address, not its name, and null or one that isn't in the list clears the selection.
void TLMAccountsDocumentController::allAccounts_AccountSummary_SelectRowOf(const TLMAccountSummary *summary)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!allAccounts_AccountSummary_Pane || !document)
        return;
    const auto &summaries = document->summaries();
    const auto found = std::find_if(summaries.begin(), summaries.end(),
                                    [summary](const auto &candidate) { return candidate.get() == summary; });
    ZARNTableView *table = allAccounts_AccountSummary_Pane->summariesTable();
    if (found == summaries.end()) {
        table->clearSelection();
        return;
    }
    // The place in the document's list serves as the table's row, so the two must be in the same
    // order: after the list changes, reload the table before calling this.
    table->selectRow(int(std::distance(summaries.begin(), found)));
}

// -1 stands for no pane, no selection model or no selected row. Callers test for it before they
// use the row as an index.
qsizetype TLMAccountsDocumentController::allAccounts_AccountSummary_SelectedRow() const
{
    const ZARNTableView *table =
        allAccounts_AccountSummary_Pane ? allAccounts_AccountSummary_Pane->summariesTable() : nullptr;
    const QModelIndexList rows =
        table && table->selectionModel() ? table->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TLMAccountsDocumentController::allAccounts_AccountSummary_UserDidChangeSelection()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    const qsizetype row = allAccounts_AccountSummary_SelectedRow();
    // No row, or a row past the end of the list, puts the table back on the document's selected
    // summary.
    if (row < 0 || row >= document->summaries().size()) {
        // The list never stands without a selection.
        allAccounts_AccountSummary_SelectRowOf(document->selectedSummary());
        return;
    }
    TLMAccountSummary *chosen = document->summaries().at(row).get();
    // Choosing the summary that is already selected does nothing, which spares a rebuild and a
    // save.
    if (chosen != document->selectedSummary())
        _allAccounts_AccountSummary_Select(chosen);
}

// Selecting and showing.

void TLMAccountsDocumentController::allAccounts_AccountSummary_GiveInputs(TLMAccountSummary &summary,
                                                                          bool followSmartFolder)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // The smart folder counts only when the caller wants it followed and the current sub-account
    // holds a filter. Otherwise it stays null, and the setSmartFolder call below also takes away
    // one left from an earlier choice.
    TLMFilter *smartFolder = nullptr;
    if (const auto *shown = std::get_if<TLMFilter *>(&currentSubAccount_); shown && followSmartFolder)
        smartFolder = *shown;
    const TLMAccountEntryList entries = document->allAccountsEntries();
    // With a smart folder the summary gets just the entries its filter passes; without one it gets
    // all of the document's All Accounts entries.
    summary.setEntries(smartFolder ? smartFolder->filterEntries(entries) : entries);
    const QList<std::shared_ptr<TLMAccount>> excluded = document->accounts_ExcludedFromAllAccounts();
    QList<TLMAccount *> accounts;
    // Only authenticated accounts that aren't excluded from All Accounts are handed over, in the
    // document's order. The smart folder narrows the entries but not this list.
    for (const auto &account : document->authenticatedAccounts())
        if (!excluded.contains(account))
            accounts.append(account.get());
    summary.setAccounts(accounts);
    summary.setSmartFolder(smartFolder);
}

void TLMAccountsDocumentController::allAccounts_AccountSummary_Select(TLMAccountSummary *summary)
{
    // The guard lives until the function returns, so it spans the whole selection. The underscored
    // method does the same work without a guard, for callers here that deal with saving
    // themselves.
    const TLMSavingHeldOff held(accountsDocument());
    _allAccounts_AccountSummary_Select(summary);
}

void TLMAccountsDocumentController::_allAccounts_AccountSummary_Select(TLMAccountSummary *summary)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !summary)
        return;
    // The order matters: the document's selection changes first, then the summary gets fresh
    // entries and accounts, and only then does the view load it, so that it draws from current
    // inputs.
    document->selectSummary(summary);
    allAccounts_AccountSummary_GiveInputs(*summary, true);
    if (allAccountsSummaryView) {
        allAccountsSummaryView->setSummary(summary);
        allAccountsSummaryView->reloadData();
    }
    // The result is dropped on purpose: a failed save shows its errors, but the new selection
    // stands.
    std::ignore = TLMWriteShowingErrors(*this, [document] { return document->general_Save(); });
}

void TLMAccountsDocumentController::allAccounts_AccountSummary_QuickSummary_Populate()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !allAccounts_AccountSummary_Pane)
        return;
    // Amounts go through the document currency's formatter. Without a currency or a formatter they
    // show as plain numbers with two decimals, 12.5 as "12.50".
    const std::shared_ptr<TLMCurrency> currency = document->currency();
    const std::shared_ptr<TLMAmountFormatter> formatter = currency ? currency->formatter() : nullptr;
    const auto show = [&](TLMAllAccountsSummaryPane::QuickSummaryField field, double figure) {
        allAccounts_AccountSummary_Pane->quickSummaryField(field)->setText(
            formatter ? formatter->stringForObjectValue(figure) : QString::number(figure, 'f', 2));
    };
    using Pane = TLMAllAccountsSummaryPane;
    // These figures come from the document and not from the selected summary, so a chosen smart
    // folder doesn't narrow them.
    show(Pane::balanceField, document->allAccountsBalance());
    show(Pane::unresolvedBalanceField, document->allAccountsUnresolvedBalance());
    show(Pane::resolvedBalanceField, document->allAccountsResolvedBalance());
    // A count isn't an amount, so it skips the currency's formatter and shows as a whole number.
    allAccounts_AccountSummary_Pane->quickSummaryField(Pane::entryCountField)
        ->setText(QString::number(document->allAccountsEntries().size()));
    show(Pane::debitsTotalField, document->allAccountsDebitsTotal());
    show(Pane::depositsTotalField, document->allAccountsDepositsTotal());
    show(Pane::startingBalanceField, document->allAccountsStartingBalance());
}

// Choosing All Accounts: the list shows the document's summaries with its selected one chosen.
void TLMAccountsDocumentController::allAccounts_Summaries_ShowSelected()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // The reload comes before the row is selected further down, because the row is worked out from
    // the document's current list.
    allAccounts_AccountSummaries_Reload();
    TLMAccountSummary *selected = document->selectedSummary();
    if (!selected)
        return;
    const auto *shown = std::get_if<TLMFilter *>(&currentSubAccount_);
    // Only the smart folder is passed on here. The entries and accounts aren't given again and the
    // view isn't reloaded; allAccounts_Summary_EnterPanel does both.
    selected->setSmartFolder(shown ? *shown : nullptr);
    allAccounts_AccountSummary_SelectRowOf(selected);
    // Reads the member itself instead of the method that makes the controller, so that merely
    // choosing All Accounts doesn't build an options sheet.
    if (TLMAccountSummaryOptionsServices *options = allAccountsSummaryOptionsController_.get())
        options->setAccountSummary(selected);
    if (allAccountsSummaryView)
        allAccountsSummaryView->setSummary(selected);
}

// The summary mode's page: the figures, the list, then the selected summary rebuilt.
void TLMAccountsDocumentController::allAccounts_Summary_EnterPanel()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !allAccounts_AccountSummary_Pane)
        return;
    allAccounts_AccountSummary_QuickSummary_Populate();
    allAccounts_AccountSummaries_Reload();
    TLMAccountSummary *selected = document->selectedSummary();
    allAccounts_AccountSummary_SelectRowOf(selected);
    if (allAccountsSummaryView) {
        // The view is emptied and the tabs are repainted at once, so the earlier summary isn't
        // left on screen while the new inputs are gathered. repaint() draws immediately, where
        // update() would wait for the event loop.
        allAccountsSummaryView->setSummary(nullptr);
        if (mainTabView)
            mainTabView->repaint();
    }
    if (selected) {
        // The inputs are given before the view gets the summary, as when one is selected. Unlike a
        // selection, entering the page saves nothing.
        allAccounts_AccountSummary_GiveInputs(*selected, true);
        if (allAccountsSummaryView) {
            allAccountsSummaryView->setSummary(selected);
            allAccountsSummaryView->reloadData();
        }
    }
    // With the focus in the table, Return and Delete reach its delegate without a click first.
    allAccounts_AccountSummary_Pane->summariesTable()->setFocus();
    allAccounts_AccountSummary_SyncButtons();
}

// The buttons' operations.

void TLMAccountsDocumentController::allAccounts_AccountSummary_New()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // Saving and syncing are barred while the summary is being made; the sheet's OK and Cancel
    // allow them again.
    document->preventCanSaveOrSync();
    // New can be called from another mode, so the summary page is brought up first. Without a mode
    // control this step is skipped.
    if (allAccountsModeControl_ && allAccountsModeControl_->selectedSegmentTag() != summaryModeTag)
        allAccounts_Summary_Enter();
    // The shared pointer keeps the new summary alive while the sheet works on it, as the document
    // doesn't hold it yet. OK knows a new summary by this pointer and editAccountSummary_ being
    // the same object.
    newEditAccountSummary = std::make_shared<TLMAccountSummary>();
    // The current smart folder is left out, so a new summary starts from all the entries.
    allAccounts_AccountSummary_GiveInputs(*newEditAccountSummary, false);
    editAccountSummary_ = newEditAccountSummary.get();
    // There are no earlier options to go back to, so those of a previous edit are cleared.
    editAccountSummaryOptions.clear();
    if (allAccounts_AccountSummaryOptionsController())
        allAccounts_AccountSummaryOptionsSheet_Open();
    else
        allAccounts_AccountSummaryOptionsSheet_OK();
}

void TLMAccountsDocumentController::allAccounts_AccountSummary_Edit()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    document->preventCanSaveOrSync();
    TLMAccountSummary *selected = document->selectedSummary();
    // An edit needs a selected row, a selected summary and a sheet. If one is missing, the bar set
    // just above has to be lifted again before leaving.
    if (allAccounts_AccountSummary_SelectedRow() < 0 || !selected ||
        !allAccounts_AccountSummaryOptionsController()) {
        document->allowCanSaveOrSync();
        return;
    }
    // Emptying this pointer marks the edit as one of an existing summary, so OK won't give it a
    // new idee or add it to the list twice.
    newEditAccountSummary.reset();
    editAccountSummary_ = selected;
    // Options as they were before the sheet opened; OK puts them back if the write fails.
    editAccountSummaryOptions = selected->optionsAsDictionary();
    allAccounts_AccountSummaryOptionsSheet_Open();
}

void TLMAccountsDocumentController::allAccounts_AccountSummary_Print()
{
    const TLMSavingHeldOff held(accountsDocument());
    if (allAccountsSummaryView)
        allAccountsSummaryView->print();
}

QString TLMAccountsDocumentController::duplicateSummaryName(const QString &name,
                                                            const QStringList &takenNames)
{
    // "Cash" becomes "Cash copy", "Cash copy" becomes "Cash copy 1", and "Cash copy 1" becomes
    // "Cash copy 2". The word for "copy" is the translated one and is matched without regard to
    // case.
    const QChar space(u' ');
    QStringList words = name.split(space);
    const QString copy = tr("copy");
    QString result;
    // Has to be tested first: splitting an empty name gives one empty word, which the next case
    // would turn into " copy".
    if (name.isEmpty())
        result = tr("Untitled Summary");
    else if (words.size() == 1)
        result = name + space + copy;
    else if (words.constLast().compare(copy, Qt::CaseInsensitive) == 0)
        result = name + QStringLiteral(" 1");
    else if (words.at(words.size() - 2).compare(copy, Qt::CaseInsensitive) == 0 &&
             leadingIntegerValue(words.constLast()) > 0)
        result = QStringList(words.mid(0, words.size() - 1)).join(space) + space +
                 QString::number(leadingIntegerValue(words.constLast()) + 1);
    else
        result = name + space + copy;
    // With "Cash copy" and "Cash copy 1" both taken, a copy of "Cash" starts as "Cash copy", gets
    // a "1" since its last word has no number, and then has that raised, ending as "Cash copy 2".
    while (isTaken(result, takenNames)) {
        words = result.split(space);
        if (const qint64 value = leadingIntegerValue(words.constLast()); value != 0)
            words.last() = QString::number(value + 1);
        else
            words.append(QStringLiteral("1"));
        result = words.join(space);
    }
    return result;
}

void TLMAccountsDocumentController::allAccounts_AccountSummary_Duplicate()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccountSummary *selected = document ? document->selectedSummary() : nullptr;
    // The document may have a selected summary while the table shows no selected row; then nothing
    // is copied.
    if (!selected || allAccounts_AccountSummary_SelectedRow() < 0)
        return;
    document->cancelSaveOrSync();
    const TLMSavingHeldOff held(document);
    // The copy is built from the options and the entries, not from the summary object, so name,
    // idee and date are set separately below.
    auto duplicate =
        std::make_shared<TLMAccountSummary>(selected->optionsAsDictionary(), document->allAccountsEntries());
    // The list includes the original's own name, so the copy can't end up with the same one.
    QStringList taken;
    for (const auto &summary : document->summaries())
        taken.append(summary->name());
    duplicate->setName(duplicateSummaryName(selected->name(), taken));
    // Idee and date are set before the write, so that the stored record carries them.
    duplicate->setIdee(document->nextIdee());
    duplicate->setModifiedDate(QVTimeIntervalSinceReferenceDate());
    // The write comes before the list is touched. If it fails, the copy goes away with its only
    // pointer and nothing needs undoing.
    if (!TLMWriteShowingErrors(*this, [&] { return document->writeSummary(*duplicate); }))
        return;
    document->addSummary(duplicate);
    // addSummary may fall back on the first summary; the copied one stays chosen.
    document->selectSummary(selected);
    allAccounts_AccountSummaries_Reload();
    allAccounts_AccountSummary_SelectRowOf(selected);
    document->updateLastModifiedDate();
}

void TLMAccountsDocumentController::allAccounts_AccountSummary_Remove()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    TLMAccountSummary *selected = document->selectedSummary();
    // At least two summaries are needed, so one is left to select after the removal. The same
    // alert answers when no summary is selected.
    if (!selected || document->summaries().size() < 2) {
        QVPrompt alert;
        alert.statement = tr("Unable to remove the selected Account Summary.");
        alert.message = tr("The last Account Summary in a document can't be removed.  To remove it, create a "
                           "new Account Summary first.");
        alert.buttonTitles = {tr("OK")};
        alert.returnButton = 0;
        alert.parentWindow = mainWindow;
        std::ignore = QVPromptUser(alert); // one button: nothing to decide
        return;
    }
    document->cancelSaveOrSync();
    // The row is read now because the reload below changes what the table shows; it decides which
    // summary is selected next.
    const qsizetype row = allAccounts_AccountSummary_SelectedRow();
    // This overload removes the record from the database. The one further down takes the summary
    // off the document's list, and runs only once the record is gone.
    if (!TLMWriteShowingErrors(*this, [&] {
            return document->removeSummary(*selected, document->database(), TLMSummaryTrackRemovesRecord);
        }))
        return;
    // The list may hold the last reference to the summary, so the selected pointer isn't used
    // after this line.
    document->removeSummary(selected);
    allAccounts_AccountSummaries_Reload();
    const qsizetype count = document->summaries().size();
    // The summary that moves up into the removed one's row is chosen, or the last one. Of three,
    // removing row 1 leaves two and chooses row 1; removing row 2 chooses row 1, the new last.
    // Without a selected row the last is chosen too. The count is at least 1 here, so the index is
    // valid.
    const qsizetype chosen = row >= 0 && row < count ? row : count - 1;
    if (allAccounts_AccountSummary_Pane)
        allAccounts_AccountSummary_Pane->summariesTable()->selectRow(int(chosen));
    _allAccounts_AccountSummary_Select(document->summaries().at(chosen).get());
    document->updateLastModifiedDate();
}

// The options sheet.

void TLMAccountsDocumentController::allAccounts_AccountSummaryOptionsSheet_Open()
{
    TLMAccountSummaryOptionsServices *options = allAccounts_AccountSummaryOptionsController();
    if (!options || !mainWindow)
        return;
    stopSpeakingEntries();
    mainWindow->raise();
    mainWindow->activateWindow();
    // The summary and the delegate are set before the sheet runs, because its OK and Cancel come
    // back only through the delegate. Nothing follows the run, so the outcome is dealt with
    // entirely in those two reports.
    options->setAccountSummary(editAccountSummary_);
    options->setDelegate(summaryOptionsDelegate.get());
    options->runModalForWindow(mainWindow);
}

void TLMAccountsDocumentController::allAccounts_AccountSummaryOptionsSheet_OK()
{
    TLMAccountsDocument *document = accountsDocument();
    // Also called straight from New when there is no sheet. Without a summary being edited it does
    // nothing.
    TLMAccountSummary *edited = editAccountSummary_;
    if (!document || !edited)
        return;
    document->cancelSaveOrSync();
    allAccounts_AccountSummaryOptionsSheet_Close();
    // A new summary is the very object New created; an edited one belongs to the document already.
    const bool isNew = newEditAccountSummary && newEditAccountSummary.get() == edited;
    const QVUIID oldIdee = edited->idee();
    const double oldModifiedDate = edited->modifiedDate();
    // Only a new summary gets an idee. An edited one keeps its own, so the write still concerns
    // the same summary.
    if (isNew)
        edited->setIdee(document->nextIdee());
    edited->setModifiedDate(QVTimeIntervalSinceReferenceDate());
    if (!TLMWriteShowingErrors(*this, [&] { return document->writeSummary(*edited); })) {
        // Nothing changes: a new summary is dropped, an edited one takes back its options.
        if (!isNew) {
            // The options, the idee and the date all go back, since the date was already changed
            // for the write.
            edited->setOptionsFromDictionary(editAccountSummaryOptions);
            edited->setIdee(oldIdee);
            edited->setModifiedDate(oldModifiedDate);
        }
    } else {
        if (isNew)
            document->addSummary(newEditAccountSummary);
        // This is a reference to the document's own list, so the sort reorders the document
        // itself. The comparison gives a number, negative when a goes before b; summaries it finds
        // equal keep their order.
        auto &summaries = document->summaries();
        std::stable_sort(summaries.begin(), summaries.end(),
                         [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
        allAccounts_AccountSummaries_Reload();
        // The row is looked up after the sort, since a new name may have moved the summary. The
        // pointer still holds because the list moves shared pointers, not the summaries
        // themselves.
        allAccounts_AccountSummary_SelectRowOf(edited);
        _allAccounts_AccountSummary_Select(edited);
        document->updateLastModifiedDate();
    }
    // After a failed write this lets go of a new summary, so edited must not be used from here on.
    // After a good one the document has its own share.
    newEditAccountSummary.reset();
    editAccountSummary_ = nullptr;
    editAccountSummaryOptions.clear();
    document->allowCanSaveOrSync();
}

void TLMAccountsDocumentController::allAccounts_AccountSummaryOptionsSheet_Cancel()
{
    // Nothing has been written at this point, so a new summary is simply let go and the document's
    // list needs no change.
    allAccounts_AccountSummaryOptionsSheet_Close();
    newEditAccountSummary.reset();
    editAccountSummary_ = nullptr;
    editAccountSummaryOptions.clear();
    // The edit's state is cleared even when the window has no document; only the lifting of the
    // bar needs one.
    if (TLMAccountsDocument *document = accountsDocument())
        document->allowCanSaveOrSync();
}

void TLMAccountsDocumentController::accountSummaryOptionsControllerDidOK()
{
    // One delegate serves both panes, and the current account decides whose sheet is meant: an
    // account for its own summaries, none for All Accounts.
    if (currentAccount_)
        AccountSummaryOptionsSheet_OK();
    else
        allAccounts_AccountSummaryOptionsSheet_OK();
}

void TLMAccountsDocumentController::accountSummaryOptionsControllerDidCancel()
{
    if (currentAccount_)
        AccountSummaryOptionsSheet_Cancel();
    else
        allAccounts_AccountSummaryOptionsSheet_Cancel();
}

QList<const TLMAccountSummary *>
TLMAccountsDocumentController::siblingAccountSummariesForAccountSummaryOptionsController() const
{
    // The pointers are borrowed from the lists and the caller must not keep them past a change. An
    // edited summary is among them, but a new one isn't, as it joins the document only after OK.
    // Without an account or a document the result is empty.
    QList<const TLMAccountSummary *> siblings;
    TLMAccountsDocument *document = accountsDocument();
    if (currentAccount_) {
        for (const auto &summary : currentAccount_->summaries())
            siblings.append(summary.get());
        return siblings;
    }
    if (!document)
        return siblings;
    for (const auto &summary : document->summaries())
        siblings.append(summary.get());
    return siblings;
}

// The schedule tab of the account view: the table of the account's schedules, the Deposit, Debit,
// Transfer, Edit and Delete buttons, the Schedule menu (also the table's context menu), and the
// commands that open the schedule sheets on a copy or remove schedules all or nothing.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "mainwindow/window/TLMAccountsDocumentWindow.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/identifiers/QVUIID.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/schedules/TLMScheduleTableList.h"
#include "schedules/TLMScheduleSheetWindowServices.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/tables/ZARNTableColumn.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>

namespace {

// Holds one runner for the whole program, made empty on first use and shared by every controller.
// Schedule_Delete tests it before calling it, so an empty runner means the alert goes through
// runAccountAlert.
TLMAccountsDocumentController::ScheduleDeleteAlertRunner &scheduleDeleteAlertRunner()
{
    static TLMAccountsDocumentController::ScheduleDeleteAlertRunner runner;
    return runner;
}

// The Schedule menu's items and tags, as the main menu lists them.
const std::pair<int, const char *> scheduleMenuItems[] = {
    {0, "New Deposit Schedule..."},      {1, "New Debit Schedule..."}, {2, "New Transfer In Schedule..."},
    {3, "New Transfer Out Schedule..."}, {4, "Edit Schedule..."},      {5, "Duplicate Schedule"},
    {6, "Remove Schedule..."},
};

// The name that holds saving back while a command works, when the logging asks for it.
QString agent(const char *operation)
{
    // Below logging level 2 the name is a null string, and the same value must still go to both
    // the hold and its release.
    return TLMLoggingLevel >= 2
               ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(operation))
               : QString();
}

} // namespace

// What the schedule sheets ask of the window.
class TLMAccountsDocumentController::ScheduleSheetWindow : public TLMScheduleSheetWindowServices
{
public:
    explicit ScheduleSheetWindow(TLMAccountsDocumentController &owner) : controller(owner) {}
    TLMAccountsDocument *scheduleSheetDocument() const override { return controller.accountsDocument(); }
    // Brings the schedule tab forward before the sheet attaches, unless the mode control already
    // stands on segment 2. A mode control outside the window, as when another one is shown in its
    // place, leaves the tab alone.
    void scheduleSheetBegin(ZARNWindow *sheet) override
    {
        QVSegmentedControl *mode = controller.accountModeControl();
        if (mode && controller.mainWindow && controller.mainWindow->isAncestorOf(mode) &&
            mode->selectedSegmentTag() != 2)
            controller.ScheduleTab_Enter();
        controller.beginEntriesSheet(sheet);
    }
    void scheduleSheetEnd(ZARNWindow *sheet) override { controller.endSheet(sheet); }
    QList<TLMEntryTypeMenuItem> scheduleSheetTypeMenuItems(const TLMAccountEntry &schedule) override
    {
        // A type menu supplied by the controller wins; without one the plain list for this
        // schedule is used.
        return controller.typeMenuItems ? controller.typeMenuItems(schedule)
                                        : TLMEntryTypeMenuItems(schedule);
    }
    // Takes what a sheet has stored into the account and then into the window. A null `edited`
    // marks a new or duplicated schedule, which is added; otherwise the stored copy takes the
    // place of the one it was made from. With no account the model stays as it is, but the window
    // is still refreshed.
    void scheduleSheetDidStore(const std::shared_ptr<TLMAccountSchedule> &schedule,
                               TLMAccountSchedule *edited) override
    {
        TLMAccount *account = schedule->account();
        if (account) {
            if (edited)
                account->replaceSchedule(edited, schedule);
            else
                account->addSchedule(schedule);
        }
        controller.Schedule_SyncInterface();
        controller.AccountsList_Redraw();
        // Refilling empties the table first, so the stored schedule can be selected only after
        // this call.
        controller.fillScheduleList();
        if (controller.scheduleTableDataSource_)
            controller.scheduleTableDataSource_->selectSchedule(schedule.get());
        controller.entryMenu_Categories_Menu_Populate();
    }
    qint64 runScheduleSheetAlert(QVAlert &alert) override { return alert.runModal(); }

private:
    // Not owned. The controller has to outlive this object, which it keeps in
    // scheduleSheetWindow_.
    TLMAccountsDocumentController &controller;
};

// Replaces the runner for all controllers at once; passing an empty one brings back the ordinary
// alert.
void TLMAccountsDocumentController::setScheduleDeleteAlertRunner(ScheduleDeleteAlertRunner runner)
{
    scheduleDeleteAlertRunner() = std::move(runner);
}

// Wires the context menu and the buttons. It runs before SchedulePane_MakeDataSources, which is
// why the edit, duplicate and delete commands check for the data source themselves.
void TLMAccountsDocumentController::SchedulePane_SetUpList()
{
    auto *table = windowControl<ZARNTableView>("schedule_Table");
    if (!table)
        return;
    // Qt reports this position in the coordinates of a scroll area's viewport. Mapping it from the
    // table itself would shift the menu by the height of the header.
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint &position) {
        scheduleMenu()->popup(table->viewport()->mapToGlobal(position));
    });
    // The member pointer type picks the overloads of Schedule_Deposit and Schedule_Debit without
    // arguments, the ones that look at the Alt key.
    const std::pair<const char *, void (TLMAccountsDocumentController::*)()> buttons[] = {
        {"schedule_Deposit_Button", &TLMAccountsDocumentController::Schedule_Deposit},
        {"schedule_Debit_Button", &TLMAccountsDocumentController::Schedule_Debit},
        {"schedule_Edit_Button", &TLMAccountsDocumentController::Schedule_Edit},
        {"schedule_Delete_Button", &TLMAccountsDocumentController::Schedule_Delete},
    };
    for (const auto &[name, command] : buttons)
        if (auto *button = windowControl<QAbstractButton>(name))
            connect(button, &QAbstractButton::clicked, this, [this, button, command = command] {
                // The button is let up before the command, so that it does not stay drawn as
                // pressed behind a sheet or a modal alert.
                button->setDown(false);
                (this->*command)();
            });
    if (auto *transfer = windowControl<QToolButton>("schedule_Transfer_Button")) {
        auto *menu = new QMenu(transfer);
        // The tags are those of the Schedule menu's transfer items. "Transfer Out" carries 3, so
        // it goes through schedule_Transfer_Button(3) to Schedule_Debit(true) and opens a debit
        // schedule that is linked.
        for (const auto &[tag, title] : {std::pair{2, "Transfer In"}, {3, "Transfer Out"}}) {
            QAction *item = menu->addAction(tr(title));
            item->setData(tag);
            connect(item, &QAction::triggered, this, [this, tag = tag] { schedule_Transfer_Button(tag); });
        }
        // setMenu does not take ownership; the menu goes away with the button because the button
        // is its parent.
        transfer->setMenu(menu);
    }
}

// Makes the object that fills the table and reports back from it. Until this has run,
// fillScheduleList and the commands on selected rows return without doing anything.
void TLMAccountsDocumentController::SchedulePane_MakeDataSources()
{
    auto *table = windowControl<ZARNTableView>("schedule_Table");
    if (!table)
        return;
    scheduleTableDataSource_ = TLMScheduleTableServices::makeScheduleTable(*table, accountsDocument());
    scheduleTableDataSource_->setFont(regularTableFont());
    scheduleTableDataSource_->setDoubleAction([this] { scheduleTable_DoubleClick(); });
    scheduleTableDataSource_->setDeleteAction([this] { Schedule_Delete(); });
    // The buttons follow each change of selection, but the account's preferences count as changed
    // only when the user made it. Otherwise filling the list or selecting a row from code would
    // mark them as changed too.
    scheduleTableDataSource_->setSelectionDidChange([this](bool byUser) {
        Schedule_SyncInterface();
        if (byUser)
            accountPreferencesChanged = true;
    });
    // Pasted schedules reach the account without passing through scheduleSheetDidStore, so the
    // same parts of the window are refreshed here, and the types menu as well.
    scheduleTableDataSource_->setPasteDidFinish([this] {
        Schedule_SyncInterface();
        AccountsList_Redraw();
        entryMenu_Categories_Menu_Populate();
        entryMenu_Types_Menu_Populate();
    });
}

void TLMAccountsDocumentController::ScheduleSheets_SetUp()
{
    if (!mainWindow)
        return;
    // Made before the sheets, which are handed a reference to it; it must stay in place for as
    // long as they use it.
    scheduleSheetWindow_ = std::make_shared<ScheduleSheetWindow>(*this);
    setScheduleSheets(TLMMakeScheduleSheets(*scheduleSheetWindow_, scheduleEdit, mainWindow));
}

// The sheets make their date pickers and tabs with their controls.
void TLMAccountsDocumentController::ScheduleSheets_MakeDatePickers() {}
void TLMAccountsDocumentController::ScheduleSheets_SetUpTabs() {}

// Loads the table from the current account. The old rows and preferences are cleared first, so the
// previous account's schedules are never paired with the new account, and with no account or
// document the table simply stays empty.
void TLMAccountsDocumentController::fillScheduleList()
{
    if (!scheduleTableDataSource_)
        return;
    TLMAccountsDocument *document = accountsDocument();
    scheduleTableDataSource_->setSchedules({});
    scheduleTableDataSource_->setAccountPreferences(nullptr);
    scheduleTableDataSource_->setAccount(document ? currentAccount_ : nullptr);
    if (!currentAccount_ || !document)
        return;
    scheduleTableDataSource_->setAccountPreferences(
        document->accountPreferencesForAccountWithIdee(currentAccount_->idee()));
    // The rows go in last, when the table already has the account and the preferences they are
    // shown with.
    scheduleTableDataSource_->setSchedules(currentAccount_->schedules());
}

// Writes the table's layout and selection into the given preferences. It changes only that object;
// saving it is left to the caller.
void TLMAccountsDocumentController::storeScheduleTablePreferences(TLMAccountPreferences &preferences)
{
    auto *table = windowControl<ZARNTableView>("schedule_Table");
    if (!table || !scheduleTableDataSource_)
        return;
    const QString identifier = QStringLiteral("schedule");
    QVariantList columns;
    const QHeaderView *header = table->horizontalHeader();
    const QAbstractItemModel *model = table->model();
    for (int visual = 0; model && visual < header->count(); ++visual) {
        // Columns are recorded in the order seen on screen. If the user drags logical column 2 to
        // the front, visual 0 gives logical 2, so the first record holds column 2's identifier and
        // width with a lastIndex of 0.
        const int logical = header->logicalIndex(visual);
        columns.append(
            QVariantMap{{QStringLiteral("identifier"),
                         model->headerData(logical, Qt::Horizontal, ZARNTableColumn::identifierRole)},
                        {QStringLiteral("width"), double(header->sectionSize(logical))},
                        {QStringLiteral("show"), !header->isSectionHidden(logical)},
                        {QStringLiteral("lastIndex"), qint64(visual)}});
    }
    const QList<qint64> rows = scheduleTableDataSource_->selectedRows();
    // The setter takes all the table's values together, so the sort column and its direction are
    // read back and passed on unchanged. With nothing selected the row is stored as 0.
    preferences.setSelectedColumnIdentifier(
        preferences.selectedColumnIdentifierForTableIdentifier(identifier),
        preferences.sortDescendingForTableIdentifier(identifier), rows.isEmpty() ? 0 : rows.first(), columns,
        identifier);
    // The identifiers are kept beside the row number, since a row number names a different
    // schedule once the order changes.
    preferences.setSelectedIdees(scheduleTableDataSource_->selectedSchedulesIdees(), identifier);
}

// The buttons and menu items.

void TLMAccountsDocumentController::schedule_Transfer_Button(int tag)
{
    // The transfer is stated outright here, so the Alt key plays no part. Tags other than 2 and 3
    // do nothing.
    if (tag == 2)
        Schedule_Deposit(true);
    else if (tag == 3)
        Schedule_Debit(true);
}

// The unused sender gives this the signature that the window's shortcut actions call.
void TLMAccountsDocumentController::schedule_Deposit_MenuItem(QObject *)
{
    Schedule_Deposit();
}

// Turns a menu tag into a command. Tags 0 and 1 let Alt turn the schedule into a transfer, 2 and 3
// ask for one outright, and an unknown tag is ignored. The numbers must agree with
// scheduleMenuItems and with the item tagged 7 that scheduleMenu adds.
void TLMAccountsDocumentController::schedule_MenuItem(int tag)
{
    switch (tag) {
    case 0:
        Schedule_Deposit();
        break;
    case 1:
        Schedule_Debit();
        break;
    case 2:
        Schedule_Deposit(true);
        break;
    case 3:
        Schedule_Debit(true);
        break;
    case 4:
        Schedule_Edit();
        break;
    case 5:
        Schedule_Duplicate();
        break;
    case 6:
        Schedule_Delete();
        break;
    case 7:
        Schedule_ScheduledEntries();
        break;
    default:
        break;
    }
}

// Made on first use and kept, as a child of the window. Since the same menu is shown again and
// again, its items are brought up to date each time it is about to open.
QMenu *TLMAccountsDocumentController::scheduleMenu()
{
    if (scheduleMenu_)
        return scheduleMenu_;
    scheduleMenu_ = new QMenu(mainWindow);
    for (const auto &[tag, title] : scheduleMenuItems) {
        QAction *item = scheduleMenu_->addAction(tr(title));
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag = tag] { schedule_MenuItem(tag); });
    }
    scheduleMenu_->addSeparator();
    QAction *due = scheduleMenu_->addAction(tr("Scheduled Entries..."));
    due->setData(7);
    connect(due, &QAction::triggered, this, [this] { schedule_MenuItem(7); });
    // The items follow the selection as the main menu's do.
    connect(scheduleMenu_, &QMenu::aboutToShow, this, [this] {
        const QList<qint64> rows =
            scheduleTableDataSource_ ? scheduleTableDataSource_->selectedRows() : QList<qint64>{};
        TLMAccountsDocument *document = accountsDocument();
        const bool account = currentAccount_ != nullptr;
        // A transfer needs a second account to go to or come from.
        const bool transfers = document && document->accounts().size() >= 2;
        for (QAction *item : scheduleMenu_->actions()) {
            switch (item->data().toInt()) {
            case 0:
            case 1:
                item->setEnabled(account);
                break;
            case 2:
            case 3:
                item->setEnabled(account && transfers);
                break;
            case 4:
            case 5:
                // Edit and Duplicate work on a single schedule, so with two rows selected both are
                // dimmed while Remove stays enabled.
                item->setEnabled(account && rows.size() == 1);
                break;
            case 6:
                item->setEnabled(account && !rows.isEmpty());
                // The title is set both ways because it lasts from one opening to the next: after
                // three rows gave "Remove Schedules...", one row has to bring the singular back.
                item->setText(rows.size() > 1 ? tr("Remove Schedules...") : tr("Remove Schedule..."));
                break;
            default:
                break;
            }
        }
    });
    return scheduleMenu_;
}

// The commands.

void TLMAccountsDocumentController::Schedule_Deposit()
{
    TLMAccountsDocument *document = accountsDocument();
    // Alt held at this moment makes the deposit a transfer. With fewer than two accounts the key
    // is ignored and a plain deposit opens.
    Schedule_Deposit(document && document->accounts().size() >= 2 &&
                     QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier));
}

// Makes the same choice as Schedule_Deposit() for money going out: two accounts and Alt give
// Schedule_Debit(true), one account and Alt give Schedule_Debit(false).
void TLMAccountsDocumentController::Schedule_Debit()
{
    TLMAccountsDocument *document = accountsDocument();
    Schedule_Debit(document && document->accounts().size() >= 2 &&
                   QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier));
}

void TLMAccountsDocumentController::Schedule_Deposit(bool transfer)
{
    openNewSchedule(false, transfer);
}

void TLMAccountsDocumentController::Schedule_Debit(bool transfer)
{
    openNewSchedule(true, transfer);
}

// Builds a schedule with starting values and hands it to the sheet. The account does not hold it
// yet: it is added in scheduleSheetDidStore, so abandoning the sheet leaves the account's list
// untouched.
void TLMAccountsDocumentController::openNewSchedule(bool debit, bool transfer)
{
    TLMAccountsDocument *document = accountsDocument();
    // A new schedule must belong to one account, which the All Accounts view cannot give, and a
    // second sheet is not opened over an attached one.
    if (!document || !currentAccount_ || showsAllAccounts() || windowHasAttachedSheet())
        return;
    const QString agentName = agent(debit ? "Schedule_Debit:" : "Schedule_Deposit:");
    // Saving is still held back when this method returns; the name of the hold travels with the
    // sheet.
    document->setCanSaveOrSync(false, agentName);
    auto schedule = std::make_shared<TLMAccountSchedule>();
    schedule->setDate(QVNSDateAdditions::dateNumber(QVCurrentDate()));
    schedule->setAmount(0.0);
    if (debit)
        schedule->setIsDebit(true);
    else
        schedule->setIsDeposit(true);
    schedule->setIdee(document->nextIdee());
    const std::shared_ptr<TLMAccountEntryType> type =
        debit ? currentAccount_->defaultDebitType() : currentAccount_->defaultDepositType();
    // An account without a default type gives the null identifier rather than no value.
    schedule->setType(type ? type->idee() : QVUIIDNull());
    // The starting rule is once every 1 month with no end.
    schedule->setRepeatIntervalType(TLMAccountSchedule::Monthly);
    schedule->setRepeatInterval(1);
    schedule->setRepeatUntilType(TLMAccountSchedule::Forever);
    schedule->setRepeatUntil(1);
    schedule->setAccount(currentAccount_);
    // The sheet chooses a new transfer's other account as it opens.
    schedule->setIsLinked(transfer);
    scheduleEdit.editSchedule = schedule;
    // Null here is what later makes scheduleSheetDidStore add the schedule instead of replacing
    // one.
    scheduleEdit.editedSchedule = nullptr;
    scheduleEdit.editSplitLineItemIndex = -1;
    scheduleEdit.editIdentifier.clear();
    scheduleEdit.editIsChange = false;
    // The local copy keeps the sheets alive for the length of the call, even if the member is
    // replaced meanwhile.
    const std::shared_ptr<TLMScheduleSheetServices> sheets = scheduleSheets;
    sheets->openScheduleSheet(debit ? TLMEntrySheetKind::debit : TLMEntrySheetKind::deposit, scheduleEdit,
                              *document, agentName);
}

// Opens the sheet on a copy of the selected schedule, so the stored one keeps its values until the
// sheet has stored the copy.
void TLMAccountsDocumentController::Schedule_Edit()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !scheduleTableDataSource_ || windowHasAttachedSheet())
        return;
    const QString agentName = agent("Schedule_Edit");
    document->setCanSaveOrSync(false, agentName);
    const TLMScheduleTableServices::Schedules selected = scheduleTableDataSource_->selectedSchedules();
    // None or several selected: the hold taken just above has to be released, under the same name,
    // before leaving.
    if (selected.size() != 1) {
        document->setCanSaveOrSync(true, agentName);
        return;
    }
    const std::shared_ptr<TLMAccountSchedule> &stored = selected.front();
    // A plain pointer that owns nothing; it tells scheduleSheetDidStore which schedule the copy
    // replaces.
    scheduleEdit.editedSchedule = stored.get();
    scheduleEdit.editSchedule = std::static_pointer_cast<TLMAccountSchedule>(stored->copy());
    // The account is set by hand because scheduleSheetDidStore finds the list to change through
    // the copy's account.
    scheduleEdit.editSchedule->setAccount(stored->account());
    scheduleEdit.editSplitLineItemIndex = -1;
    scheduleEdit.editIdentifier = scheduleTableDataSource_->clickedColumnIdentifier();
    scheduleEdit.editIsChange = true;
    const std::shared_ptr<TLMScheduleSheetServices> sheets = scheduleSheets;
    sheets->openScheduleSheet(stored->isDebit() ? TLMEntrySheetKind::debit : TLMEntrySheetKind::deposit,
                              scheduleEdit, *document, agentName);
}

// Opens the sheet on a new schedule made from the first selected row. Like any new schedule it
// joins the account only once the sheet has stored it.
void TLMAccountsDocumentController::Schedule_Duplicate()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !scheduleTableDataSource_ || windowHasAttachedSheet())
        return;
    const QString agentName = agent("Schedule_Duplicate");
    document->setCanSaveOrSync(false, agentName);
    const QList<qint64> rows = scheduleTableDataSource_->selectedRows();
    const std::shared_ptr<TLMAccountSchedule> source =
        rows.isEmpty() ? nullptr : scheduleTableDataSource_->rowToSchedule(rows.first());
    if (!source) {
        document->setCanSaveOrSync(true, agentName);
        return;
    }
    // A copy made new: no committed occurrences, a new identifier.
    QVariantMap dictionary = source->asDictionary();
    dictionary.remove(QStringLiteral("committedEntries"));
    auto copy = std::make_shared<TLMAccountSchedule>(dictionary);
    copy->setAccount(source->account());
    // The dictionary also brought the source's values along, so the new identifier is set after
    // the copy is built from it.
    copy->setIdee(document->nextIdee());
    scheduleEdit.editSchedule = copy;
    // The source must not be named here, or storing the duplicate would replace it.
    scheduleEdit.editedSchedule = nullptr;
    scheduleEdit.editSplitLineItemIndex = -1;
    scheduleEdit.editIdentifier = QStringLiteral("date");
    scheduleEdit.editIsChange = false;
    const std::shared_ptr<TLMScheduleSheetServices> sheets = scheduleSheets;
    sheets->openScheduleSheet(copy->isDebit() ? TLMEntrySheetKind::debit : TLMEntrySheetKind::deposit,
                              scheduleEdit, *document, agentName);
}

// Removes the selected schedules from the database first and from memory second. Every way out
// after the hold is taken releases it again under the same name.
void TLMAccountsDocumentController::Schedule_Delete()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !scheduleTableDataSource_ || windowHasAttachedSheet())
        return;
    const QString agentName = agent("Schedule_Delete");
    document->setCanSaveOrSync(false, agentName);
    // Kept from before the removal, because the row to select afterwards is worked out from the
    // first of these.
    const QList<qint64> rows = scheduleTableDataSource_->selectedRows();
    if (rows.isEmpty()) {
        document->setCanSaveOrSync(true, agentName);
        return;
    }
    if (TLMPreferences::sharedPreferences()->scheduleRemoveConfirm()) {
        const QPixmap icon = QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon"))
                                                    .value(0, QVAlert::defaultIcon({64, 64}).toImage()));
        const std::unique_ptr<QVAlert> alert(QVAlert::alertWithTitle(
            QString(),
            rows.size() == 1 ? tr("Are you sure you want to permanently remove this Schedule?")
                             : tr("Are you sure you want to permanently remove these Schedules?"),
            tr("You can't undo this action."), icon, {tr("OK"), tr("Cancel")}));
        if (alert)
            if (QVAlertButton *cancel = alert->buttonAtIndex(1))
                cancel->setShortcut(QKeySequence(Qt::Key_Escape));
        // The answer is a button's index: 0 is OK, 1 is Cancel. If no alert could be made the
        // answer is taken as 1, so nothing is removed without the confirmation the preference asks
        // for.
        const qint64 answer = !alert                        ? 1
                              : scheduleDeleteAlertRunner() ? scheduleDeleteAlertRunner()(*alert)
                                                            : runAccountAlert(alert.get());
        if (answer != 0) {
            document->setCanSaveOrSync(true, agentName);
            return;
        }
    }
    // Called once the removal is certain to be tried; a cancelled alert does not get this far.
    document->cancelSaveOrSync();
    // These shared pointers keep the schedules alive while the account and the table let go of
    // them below.
    const TLMScheduleTableServices::Schedules removed = scheduleTableDataSource_->selectedSchedules();
    // Every row and tombstone in one savepoint: on a failure none of them leaves.
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginErrorScope(QStringLiteral("removingSchedules"));
    const bool stored = QVsqlite3RunWriterInSavepoint(
        document->database(), "removeSchedules", QVsqlite3ErrorScope::callers, [&] {
            // Runs from the last to the first. With A, B and C selected, C goes first; if B then
            // fails, the false result undoes C's removal and A is not tried.
            for (auto schedule = removed.rbegin(); schedule != removed.rend(); ++schedule)
                if (!(*schedule)->removeFromSQLite3(document->database()))
                    return false;
            return true;
        });
    errors.endErrorScope(scope);
    if (!stored) {
        // The account and the table have not been touched yet, so after a failure they still agree
        // with the database.
        errors.displayErrorsForParentWindow(mainWindow);
        document->setCanSaveOrSync(true, agentName);
        return;
    }
    for (const auto &schedule : removed) {
        if (TLMAccount *account = schedule->account())
            account->removeSchedule(schedule.get());
        scheduleTableDataSource_->removeSchedule(schedule.get());
    }
    Schedule_SyncInterface();
    scheduleTableDataSource_->redraw();
    AccountsList_Redraw();
    // The size is read after the rows have left the table, so the new row is chosen within what
    // remains. A negative result means there is no row to select.
    const qint64 next = TLMScheduleTableList::rowAfterRemoval(
        rows.first(), qint64(scheduleTableDataSource_->schedules().size()));
    if (next >= 0)
        scheduleTableDataSource_->selectRow(next);
    // Set before the hold is released, so that a save let through by the release already finds the
    // new date.
    document->updateLastModifiedDate();
    document->setCanSaveOrSync(true, agentName);
}

// A double-click that hits no row, such as one in the empty space below the list, has a negative
// row and is ignored.
void TLMAccountsDocumentController::scheduleTable_DoubleClick()
{
    if (!scheduleTableDataSource_ || scheduleTableDataSource_->clickedRow() < 0)
        return;
    // Schedule_Edit reads the selection and not the click, so the clicked row is selected first.
    scheduleTableDataSource_->selectRow(scheduleTableDataSource_->clickedRow());
    Schedule_Edit();
}

// Brings the pane's buttons in line with the account, the selection and the number of accounts. It
// can be called at any time, since missing controls are skipped.
void TLMAccountsDocumentController::Schedule_SyncInterface()
{
    const bool account = currentAccount_ != nullptr;
    // Without an account or a table the count is 0, which turns off both Edit and Delete. With two
    // rows selected Delete is on and Edit is off.
    const qsizetype selected =
        account && scheduleTableDataSource_ ? scheduleTableDataSource_->selectedRows().size() : 0;
    const std::pair<const char *, bool> enabled[] = {
        {"schedule_Deposit_Button", account},          {"schedule_Debit_Button", account},
        {"schedule_ScheduledEntries_Button", account}, {"schedule_Delete_Button", selected >= 1},
        {"schedule_Edit_Button", selected == 1},
    };
    for (const auto &[name, on] : enabled)
        if (auto *button = windowControl<QAbstractButton>(name))
            button->setEnabled(on);
    // The Transfer button is never disabled, only hidden with one account or none; the buttons to
    // its right close the gap in the row.
    TLMAccountsDocument *document = accountsDocument();
    const bool hide = !document || document->accounts().size() < 2;
    // The button is touched only when the remembered state or its own differs from the wanted one.
    // isHidden() is true just for a button hidden explicitly, so one that is merely on a tab not
    // shown is not mistaken for hidden.
    if (auto *transfer = windowControl<QAbstractButton>("schedule_Transfer_Button");
        transfer && (hide != scheduleTransferButtonHidden || transfer->isHidden() != hide)) {
        transfer->setHidden(hide);
        scheduleTransferButtonHidden = hide;
    }
    Schedule_UpdateScheduledEntriesButtonImages();
}

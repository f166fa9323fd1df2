// The window's entry actions: the Deposit, Debit, Transfer and Edit buttons and menu items, with
// the new entry's defaults and the field a changed entry's sheet opens on.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "entries/TLMEntrySheetServices.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "register/TLMRegisterOutline.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/application/ZARNApplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

// What the sheets ask of the window.
class TLMAccountsDocumentController::EntrySheetServices : public TLMEntrySheetServices
{
public:
    explicit EntrySheetServices(TLMAccountsDocumentController &owner) : controller(owner) {}
    TLMAccountsDocument *entrySheetDocument() const override { return controller.accountsDocument(); }
    void entrySheetBegin(ZARNWindow *sheet) override { controller.beginEntriesSheet(sheet); }
    void entrySheetEnd(ZARNWindow *sheet) override { controller.endSheet(sheet); }
    void entrySheetShowEntriesTab() override { controller.showEntriesTabForSheet(); }
    QList<TLMEntryTypeMenuItem> entrySheetTypeMenuItems(const TLMAccountEntry &entry) override
    {
        return controller.typeMenuItems ? controller.typeMenuItems(entry) : TLMEntryTypeMenuItems(entry);
    }
    void entrySheetDidStore(TLMAccountEntry &entry, TLMEntrySheetKind kind) override
    {
        controller.EntrySheet_DidStore(entry, kind == TLMEntrySheetKind::debit);
    }
    void entrySheetStartEntry(TLMEntrySheetKind kind) override
    {
        if (kind == TLMEntrySheetKind::debit)
            controller.Entry_Debit();
        else
            controller.Entry_Deposit();
    }
    bool entrySheetShowsAllAccounts() const override { return controller.showsAllAccounts(); }
    void entrySheetDidChangeEntriesInPlace() override
    {
        if (TLMAccountEntryOutlineViewController *list = controller.currentListController())
            list->reloadData();
    }

private:
    TLMAccountsDocumentController &controller;
};

void TLMAccountsDocumentController::beginEntriesSheet(ZARNWindow *sheet)
{
    // Best effort: X11 and Wayland let a program raise itself over another one only when the
    // window manager agrees.
    if (TLMAccountsDocumentWindow *window = this->window()) {
        window->raise();
        window->activateWindow();
    }
    beginSheet(sheet);
    if (!ZARNApplication::sharedApplication())
        sheet->show();
}

void TLMAccountsDocumentController::showEntriesTabForSheet()
{
    QVSegmentedControl *mode = accountModeControl();
    TLMAccountsDocumentWindow *window = this->window();
    if (mode && window && window->isAncestorOf(mode) && mode->selectedSegmentTag() != 0 &&
        mode->selectedSegmentTag() != 1)
        mode->selectSegmentWithTag(0);
}

QString TLMAccountsDocumentController::entryAgent(const char *method)
{
    if (TLMLoggingLevel < 2)
        return QString();
    return QStringLiteral("-[TLMAccountsDocumentController(TLMAccountsDocumentControllerSharedAdditions) %1]")
        .arg(QLatin1String(method));
}

bool TLMAccountsDocumentController::showsAllAccounts() const
{
    return allAccountsModeControl_ && mainWindow && mainWindow->isAncestorOf(allAccountsModeControl_);
}

TLMEntrySheetInterface *TLMAccountsDocumentController::depositSheet()
{
    if (!entrySheetServices)
        entrySheetServices = std::make_shared<EntrySheetServices>(*this);
    // The sheets list the account's own type items unless another list was given.
    if (!typeMenuItems)
        setTypeMenuItemsForEntry(
            [this](const TLMAccountEntry &entry) { return EntrySheet_TypeMenuItems(entry); });
    // The sheets go with the window they were made on.
    if (!entrySheetsParent || entrySheetsParent != mainWindow) {
        delete depositSheetWindow_;
        delete debitSheetWindow_;
        depositSheet_ = debitSheet_ = nullptr;
        entrySheetsParent = mainWindow;
    }
    if (!depositSheet_) {
        depositSheet_ =
            TLMMakeEntrySheet(TLMEntrySheetKind::deposit, *entrySheetServices, entryEdit, mainWindow);
        depositSheetWindow_ = depositSheet_->sheetWindow();
        // The sheets are made on first use, after the window took its colours.
        updateImageTints();
    }
    return depositSheet_;
}

TLMEntrySheetInterface *TLMAccountsDocumentController::debitSheet()
{
    depositSheet();
    if (!debitSheet_) {
        debitSheet_ = TLMMakeEntrySheet(TLMEntrySheetKind::debit, *entrySheetServices, entryEdit, mainWindow);
        debitSheetWindow_ = debitSheet_->sheetWindow();
        updateImageTints();
    }
    return debitSheet_;
}

void TLMAccountsDocumentController::DepositSheet_Populate()
{
    depositSheet()->Populate();
}
void TLMAccountsDocumentController::DepositSheet_Open()
{
    depositSheet()->Open();
}
void TLMAccountsDocumentController::DepositSheet_Close()
{
    depositSheet()->Close();
}
void TLMAccountsDocumentController::DepositSheet_Cancel()
{
    depositSheet()->Cancel();
}
void TLMAccountsDocumentController::DebitSheet_Populate()
{
    debitSheet()->Populate();
}
void TLMAccountsDocumentController::DebitSheet_Open()
{
    debitSheet()->Open();
}
void TLMAccountsDocumentController::DebitSheet_Close()
{
    debitSheet()->Close();
}
void TLMAccountsDocumentController::DebitSheet_Cancel()
{
    debitSheet()->Cancel();
}
bool TLMAccountsDocumentController::DepositSheet_OK()
{
    return depositSheet()->OK();
}
bool TLMAccountsDocumentController::DebitSheet_OK()
{
    return debitSheet()->OK();
}

QList<TLMEntryTypeMenuItem>
TLMAccountsDocumentController::EntrySheet_TypeMenuItems(const TLMAccountEntry &entry)
{
    QObject parent;
    QList<TLMEntryTypeMenuItem> items;
    // The account's items read the entry only.
    for (const QAction *item : TypeMenuItemsForEntry(const_cast<TLMAccountEntry *>(&entry), &parent)) {
        if (item->isSeparator())
            items << TLMEntryTypeMenuItem{QString(), QVUIIDNull(), true};
        else if (const auto type = item->data().value<std::shared_ptr<TLMAccountEntryType>>())
            items << TLMEntryTypeMenuItem{type->name(), type->idee(), false, type->isCheck()};
        else
            items << TLMEntryTypeMenuItem{item->text(), QVUIIDNull(), false};
    }
    return items;
}

bool TLMAccountsDocumentController::placeInAccountRegister(TLMAccountEntryOutlineViewController &list,
                                                           TLMAccountEntry &entry)
{
    TLMAccount *account = entry.account();
    // A folder's register lists the folder's entries, which a new entry may or may not join.
    if (!account || std::holds_alternative<TLMAccountFolder *>(account->subAccount()))
        return false;
    std::shared_ptr<TLMAccountEntry> held = entryEdit.newEntry.get() == &entry ? entryEdit.newEntry : nullptr;
    const auto find = [&entry](const TLMAccountEntryList &entries) {
        // A new entry went last; a changed one is anywhere.
        for (qsizetype i = entries.size() - 1; i >= 0; --i)
            if (entries.at(i).get() == &entry)
                return entries.at(i);
        return std::shared_ptr<TLMAccountEntry>();
    };
    if (!held)
        held = find(list.entries());
    if (!held)
        held = find(account->entries());
    if (!held)
        return false;
    // The list a refill takes, tested one entry at a time: the quick filter (whose date range
    // always spans every entry of the account), then the smart folder shown.
    const std::shared_ptr<TLMFilter> filter = account->entryFilter();
    const TLMAccount::SubAccount shownSubAccount = account->subAccount();
    TLMFilter *const *smartFolder = std::get_if<TLMFilter *>(&shownSubAccount);
    const auto shows = [account, &filter, smartFolder](const std::shared_ptr<TLMAccountEntry> &candidate) {
        if (candidate->account() != account)
            return false;
        const TLMAccountEntryList alone{candidate};
        return !filter->filterEntries(alone).isEmpty() &&
               (!smartFolder || !*smartFolder || !(*smartFolder)->filterEntries(alone).isEmpty());
    };
    return list.placeEntries({held}, shows, &entry);
}

void TLMAccountsDocumentController::EntrySheet_DidStore(TLMAccountEntry &entry, bool debitSheet)
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = entry.account();
    if (!document || !account)
        return;
    // 9, 10: the shown register gets its list again from the filter in force, unless clearing the
    // search text or the quick filter, as the preferences ask, gave it its list already.
    document->resetAllAccountsEntries();
    const bool refiltered = clearQuickFilterAfterChangingEntries();
    const QString shown = mainTabViewSelectedIdentifier();
    TLMAccountEntryOutlineViewController *list = currentListController();
    bool selected = false;
    if (shown == QLatin1String("allaccountsentries")) {
        if (list && !refiltered)
            list->setEntries(allAccountsFilteredEntries());
        allAccounts_AccountBalance_Field_Update();
    } else if (shown == QLatin1String("reconcile")) {
        if (list && !refiltered)
            list->setEntries(account->reconcileFilteredEntries());
        Reconcile_SyncInterface();
        Reconcile_UpdateBalances();
    } else {
        if (list && account == currentAccount_ && !refiltered) {
            selected = placeInAccountRegister(*list, entry);
            if (!selected)
                list->setEntries(account->entryFilteredEntries());
        }
        AccountBalance_Field_Update();
    }
    // 11 to 13: Edit and Delete follow the buttons' own rule, whatever the register shown.
    AccountsList_Redraw();
    if (list && !selected)
        list->selectEntry(&entry);
    Entry_SyncInterface();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Populate();
    // 14, 15: the next new entry's date, and the next check's number.
    const std::shared_ptr<TLMAccountPreferences> preferences =
        document->accountPreferencesForAccountWithIdee(account->idee());
    QVariantMap values = preferences ? preferences->asDictionary() : QVariantMap{};
    values.insert(TLMAccountPreferencesKeys::lastEntryDate, entry.date());
    if (currentAccount_)
        currentAccount_->setLastEntryDate(entry.date());
    if (debitSheet && entry.isCheck()) {
        values.insert(TLMAccountPreferencesKeys::lastCheckNumber, entry.checkNumber());
        if (currentAccount_)
            currentAccount_->setLastCheckNumber(entry.checkNumber());
    }
    if (preferences)
        preferences->setDictionary(values);
    accountPreferencesChanged = true;
}

namespace {

// A pressed button would stay drawn pressed behind the sheet.
void unhighlight(QAbstractButton *button)
{
    if (button)
        button->setDown(false);
}

} // namespace

void TLMAccountsDocumentController::connectEntryActions()
{
    // Once: a button connected twice would open its sheet twice.
    if (!mainWindow || entryActionsConnected)
        return;
    entryActionsConnected = true;
    const auto button = [this](const char *name) {
        return mainWindow->findChild<QToolButton *>(QString::fromLatin1(name));
    };
    if (QToolButton *deposit = button("depositEntry_Button"))
        connect(deposit, &QToolButton::clicked, this, [this, deposit] { depositEntry_Button(deposit); });
    if (QToolButton *debit = button("debitEntry_Button"))
        connect(debit, &QToolButton::clicked, this, [this, debit] { debitEntry_Button(debit); });
    if (QToolButton *edit = button("editEntry_Button"))
        connect(edit, &QToolButton::clicked, this, [this, edit] { editEntry_Button(edit); });
    if (QToolButton *transfer = button("transferEntry_Button")) {
        auto *menu = new QMenu(transfer);
        const std::pair<int, QString> items[] = {{transferInTag, tr("Transfer In")},
                                                 {transferOutTag, tr("Transfer Out")}};
        for (const auto &[tag, title] : items) {
            QAction *item = menu->addAction(title);
            item->setProperty("tag", tag);
            connect(item, &QAction::triggered, this, [this, item] { transferEntry_Button(item); });
        }
        transfer->setMenu(menu);
        transfer->setPopupMode(QToolButton::InstantPopup);
    }
}

void TLMAccountsDocumentController::depositEntry_Button(QAbstractButton *sender)
{
    unhighlight(sender);
    Entry_Deposit();
}

void TLMAccountsDocumentController::debitEntry_Button(QAbstractButton *sender)
{
    unhighlight(sender);
    Entry_Debit();
}

void TLMAccountsDocumentController::transferEntry_Button(QAction *sender)
{
    if (!sender)
        return;
    if (mainWindow)
        unhighlight(mainWindow->findChild<QAbstractButton *>(QStringLiteral("transferEntry_Button")));
    const int tag = sender->property("tag").toInt();
    if (tag == transferInTag)
        Entry_Deposit(true);
    else if (tag == transferOutTag)
        Entry_Debit(true);
}

void TLMAccountsDocumentController::editEntry_Button(QAbstractButton *sender)
{
    unhighlight(sender);
    Entry_Edit();
}

void TLMAccountsDocumentController::accounts_Button(QAbstractButton *sender)
{
    unhighlight(sender);
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier))
        accountsDrawer_SwitchEdge();
    toggleAccountsDrawer();
}

void TLMAccountsDocumentController::accountsDrawer_SwitchEdge()
{
    if (isAccountsDrawerOpen()) {
        toggleAccountsDrawer();
        // The drawer closes in steps of the event loop; a drawer that never reports closed
        // does not hold the window for good.
        QElapsedTimer waited;
        waited.start();
        while (isAccountsDrawerOpen() && waited.elapsed() < accountsDrawerCloseWaitMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    preferences.setAccountsDrawerEdge(preferences.accountsDrawerEdge() == 0 ? 2 : 0);
}

void TLMAccountsDocumentController::selectFirstEntryWithTodaysDate()
{
    if (!currentOutlineViewController)
        return;
    if (auto *outline =
            dynamic_cast<TLMAccountEntryOutlineView *>(currentOutlineViewController->outlineView()))
        outline->selectFirstEntryWithTodaysDate();
}

void TLMAccountsDocumentController::depositEntry_MenuItem(int tag)
{
    if (tag == depositTag)
        Entry_Deposit();
    else
        Entry_Deposit(true);
}

void TLMAccountsDocumentController::debitEntry_MenuItem(int tag)
{
    if (tag == debitTag)
        Entry_Debit();
    else
        Entry_Debit(true);
}

namespace {

// Alt is this platform's Option; many window managers keep Alt-clicks, so the Transfer menu stays
// the sure way to a transfer.
bool transferAsked(TLMAccountsDocument *document)
{
    return document && document->accounts().size() >= 2 &&
           QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
}

} // namespace

void TLMAccountsDocumentController::Entry_Deposit()
{
    Entry_Deposit(transferAsked(accountsDocument()));
}

void TLMAccountsDocumentController::Entry_Debit()
{
    Entry_Debit(transferAsked(accountsDocument()));
}

void TLMAccountsDocumentController::Entry_Deposit(bool transfer)
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = currentAccount_;
    if (showsAllAccounts() || !document || !account)
        return;
    document->setCanSaveOrSync(false, entryAgent("Entry_Deposit:"));
    auto entry = TLMAccountEntry::make();
    entry->setDate(newEntryDate(*account));
    entry->setAmount(0);
    entry->setIsCheck(false);
    entry->setIsDeposit(true);
    entry->setIdee(document->nextID());
    const std::shared_ptr<TLMAccountEntryType> type = account->defaultDepositType();
    entry->setType(type ? type->idee() : QVUIIDNull());
    openNewEntrySheet(entry, *account, depositSheet(), transfer);
}

void TLMAccountsDocumentController::Entry_Debit(bool transfer)
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = currentAccount_;
    if (showsAllAccounts() || !document || !account)
        return;
    document->setCanSaveOrSync(false, entryAgent("Entry_Debit:"));
    auto entry = TLMAccountEntry::make();
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    entry->setDate(newEntryDate(*account));
    entry->setAmount(0);
    entry->setIsDebit(true);
    entry->setIdee(document->nextID());
    const std::shared_ptr<TLMAccountEntryType> type = account->defaultDebitType();
    entry->setType(type ? type->idee() : QVUIIDNull());
    if (!type) {
        entry->setIsCheck(false);
    } else if (type->isCheck()) {
        entry->setIsCheck(true);
        entry->setCheckNumber(preferences.numberChecksAutomatically() ? account->nextAvailableCheckNumber()
                                                                      : 0);
    }
    openNewEntrySheet(entry, *account, debitSheet(), transfer);
}

int32_t TLMAccountsDocumentController::newEntryDate(const TLMAccount &account)
{
    return TLMPreferences::sharedPreferences()->defaultDateWhenAddingEntries() == 1
               ? account.lastEntryDate()
               : QVNSDateAdditions::dateNumber(QVCurrentDate());
}

void TLMAccountsDocumentController::openNewEntrySheet(const std::shared_ptr<TLMAccountEntry> &entry,
                                                      TLMAccount &account, TLMEntrySheetInterface *sheet,
                                                      bool transfer)
{
    entry->setAccount(&account);
    entryEdit.newEntry = entry;
    entryEdit.editEntry = entry.get();
    entryEdit.editEntryIsNew = true;
    entryEdit.editEntryWasSplit = false;
    entryEdit.editSplitLineItemIndex = -1;
    entryEdit.editIdentifier = QString();
    openEntrySheet(sheet, transfer);
}

void TLMAccountsDocumentController::openEntrySheet(TLMEntrySheetInterface *sheet, bool transfer)
{
    sheet->Populate();
    if (transfer)
        sheet->FromLabel_Button(1);
    sheet->focusForNewEntry();
    sheet->Open();
}

void TLMAccountsDocumentController::Entry_EditClicked(qint64 row, const QString &column)
{
    clickedRow = row;
    clickedColumn = column;
    Entry_Edit();
    clickedRow = -1;
    clickedColumn = QString();
}

void TLMAccountsDocumentController::Entry_Edit()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    document->setCanSaveOrSync(false, entryAgent("Entry_Edit"));
    TLMAccountEntryOutlineViewController *list = selectionRegister();
    const QList<TLMAccountEntry *> selected = list ? list->selectedEntries() : QList<TLMAccountEntry *>{};
    const auto lower = [&] { document->setCanSaveOrSync(true, entryAgent("Entry_Edit")); };
    if (showsAllAccounts() && selected.size() >= 2) {
        lower();
        return;
    }
    TLMAccountEntrySplitLineItem *clickedLine = nullptr;
    if (selected.size() == 1 && clickedRow >= 0 && list && list->outlineView())
        clickedLine = list->splitLineItemOfIndex(list->outlineView()->itemAtRow(clickedRow));
    if (clickedLine && clickedLine->entry()) {
        TLMAccountEntry *entry = clickedLine->entry();
        entryEdit.editEntry = entry;
        const auto &lines = entry->splitLineItems();
        entryEdit.editSplitLineItemIndex =
            int32_t(std::find_if(lines.begin(), lines.end(),
                                 [&](const auto &line) { return line.get() == clickedLine; }) -
                    lines.begin());
        entryEdit.editIdentifier = TLMEntryEditIdentifierForClickedColumn(clickedColumn, true);
    } else if (selected.isEmpty()) {
        lower();
        return;
    } else if (selected.size() >= 2) {
        lower();
        Entries_Edit();
        return;
    } else {
        entryEdit.editEntry = selected.first();
        entryEdit.editSplitLineItemIndex = -1;
        entryEdit.editIdentifier = clickedColumn.isEmpty() ? QString() : clickedColumn;
    }
    TLMAccountEntry *entry = entryEdit.editEntry;
    // Every entry is a deposit or a debit; one that is neither opens nothing.
    if (!entry->isDebit() && !entry->isDeposit()) {
        entryEdit.editEntry = nullptr;
        lower();
        return;
    }
    entryEdit.newEntry.reset();
    entryEdit.editEntryIsNew = false;
    entryEdit.editEntryWasSplit = entry->isSplit();
    openEntrySheetForChange();
}

void TLMAccountsDocumentController::openEntrySheetForChange()
{
    TLMEntrySheetInterface *sheet = entryEdit.editEntry->isDebit() ? debitSheet() : depositSheet();
    sheet->Populate();
    sheet->focusForChangeAndOpen();
}

/*
 * Runs the modal window in which the user ticks the entries to print as checks, picks an address
 * for each and sets the first check number. The setters build one row per entry; the look-back and
 * show settings filter these rows into the table, and the ticked ones among them give the count,
 * the total and the result of run(). A caller fills the window first and then calls run(), which
 * returns the ticked rows, or none on cancel. Address picks stay in the rows until Print stores
 * them in the document; a newly typed address is stored at once.
 */
#include "checks/TLMCheckChooserController.h"

#include "checks/TLMCheckChooserOutlineViewController.h"
#include "checks/addresses/TLMCheckAddressChooser.h"
#include "checks/addresses/TLMCheckAddressesManager.h"
#include "checks/addresses/TLMNewCheckAddressController.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/checks/TLMCheckAddress.h"
#include "model/checks/TLMCheckChooserEntry.h"
#include "model/checks/TLMCheckTo.h"
#include "model/currencies/TLMCurrency.h"
#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include "ui_CheckChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

const QString lookBackKey = QStringLiteral("checkPrinting_LookBack");
const QString showAllEntriesKey = QStringLiteral("checkPrinting_ShowAllEntries");

// The address column's editor: the row's address pop-up.
class TLMCheckChooserAddressDelegate : public QStyledItemDelegate
{
public:
    // The delegate keeps only a reference, so the controller must outlive it. It does: the table
    // is the delegate's parent, and the controller's destructor deletes the window that holds the
    // table.
    TLMCheckChooserAddressDelegate(TLMCheckChooserController &chooser, QObject *parent)
        : QStyledItemDelegate(parent), chooser(chooser)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        TLMCheckChooserEntry *row = chooser.dataSource().entryAtRow(index.row());
        if (!row)
            return nullptr;
        auto *popUp = new QComboBox(parent);
        popUp->setObjectName(QStringLiteral("addressPopUp"));
        popUp->setAccessibleName(tr("Address"));
        // Each menu item becomes exactly one pop-up item, separators and headers included, so a
        // position in the pop-up is also a position in menu.items. chooseAddressMenuItem depends
        // on that match.
        const TLMCheckChooserController::AddressMenu menu = chooser.addressMenu(*row);
        auto *items = qobject_cast<QStandardItemModel *>(popUp->model());
        for (const auto &item : menu.items) {
            if (item.kind == TLMCheckChooserController::AddressMenuItem::separator) {
                popUp->insertSeparator(popUp->count());
                continue;
            }
            popUp->addItem(item.title);
            // Headers only label a group and cannot be picked. "Choose Address..." is greyed out
            // while the document has no addresses to choose from.
            if (item.tag == TLMCheckChooserController::headerTag ||
                (item.kind == TLMCheckChooserController::AddressMenuItem::chooseAddress &&
                 !chooser.canChooseCheckAddress()))
                items->item(popUp->count() - 1)->setEnabled(false);
        }
        popUp->setCurrentIndex(menu.selectedIndex);
        // The handler looks the row up again when the user picks, instead of holding the entry
        // pointer, because a refill of the table may have dropped that entry by then.
        const QPersistentModelIndex at(index);
        connect(popUp, &QComboBox::activated, this, [this, at](int chosen) {
            if (TLMCheckChooserEntry *chosenRow = chooser.dataSource().entryAtRow(at.row()))
                chooser.chooseAddressMenuItem(*chosenRow, chosen);
        });
        return popUp;
    }
    // Both are empty on purpose. The default versions would copy the cell's value to and from the
    // pop-up, but createEditor has already set the selection and a pick goes through
    // chooseAddressMenuItem.
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
    TLMCheckChooserController &chooser;
};

// The order of the tests decides the text. An entry printed before gets the first message even if
// it is also reconciled, and a reconciled check with a number must be tested before the plain
// numbered one, which would match it too. An entry that is no check, or a check without a number,
// gets no text.
QString statusOf(const TLMCheckChooserEntry &row)
{
    if (row.printed())
        return QCoreApplication::translate(
            "TLMCheckChooserController",
            "This Entry has been printed before.  Its check number will be updated.");
    if (!row.isCheck())
        return {};
    if (row.checkNumber() > 0 && row.reconciled())
        return QCoreApplication::translate("TLMCheckChooserController",
                                           "This Entry is reconciled with a check number.  It'll be voided "
                                           "and a new Entry, with a new check "
                                           "number, will be created and marked as Reconciled.");
    if (row.checkNumber() > 0)
        return QCoreApplication::translate("TLMCheckChooserController",
                                           "This Entry's check number will be updated.");
    return {};
}

} // namespace

// Makes the controller on first use and deletes it when the application is about to quit, since
// its widgets must go while the application object still exists. The QPointer turns null with the
// deletion, so it never points to a dead controller.
TLMCheckChooserController &TLMCheckChooserController::sharedCheckChooserController()
{
    static QPointer<TLMCheckChooserController> shared;
    if (!shared) {
        shared = new TLMCheckChooserController;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

TLMCheckChooserController::TLMCheckChooserController()
{
    m_window = new QDialog;
    // The form is only a set of pointers and may go at the end of the constructor. The widgets
    // belong to the window, and those needed later are kept in members.
    Ui::CheckChooser form;
    form.setupUi(m_window);
    m_window->setWindowModality(Qt::ApplicationModal);
    m_table = form.checkEntriesOutlineView;
    m_lookBackSlider = form.lookBackSlider;
    m_lookBackField = form.lookBackField;
    m_showButton = form.showButton;
    m_lookBackAndShowView = form.lookBackAndShowView;
    m_startingCheckNumberField = form.startingCheckNumberField;
    m_printCountField = form.printCountField;
    m_printTotalField = form.printTotalField;
    m_printButton = form.printButton;
    m_startingCheckNumberStatusView = form.startingCheckNumberStatusView;
    // The item's data, not its text, says what it shows: 0 leaves out entries printed before, 1
    // shows all. syncUserInterface relies on the same order when it selects by index.
    m_showButton->setItemData(0, 0);
    m_showButton->setItemData(1, 1);

    m_dataSource = new TLMCheckChooserOutlineViewController(this);
    // The cell's text is the title of the item that the row's pop-up selects; both come from
    // addressMenu and so agree.
    m_dataSource->setAddressTitle([this](const TLMCheckChooserEntry &row) {
        const AddressMenu menu = addressMenu(row);
        return menu.items.value(menu.selectedIndex).title;
    });
    m_dataSource->setPrintToggled([this](TLMCheckChooserEntry &row) {
        // The table hands over a plain reference, while printToggle takes shared rows, so the row
        // is looked up by its address in memory.
        for (const auto &each : m_checkEntries)
            if (each.get() == &row)
                printToggle({each});
    });
    m_table->setModel(m_dataSource);
    m_table->setItemDelegateForColumn(m_dataSource->columnWithIdentifier(QStringLiteral("address")),
                                      new TLMCheckChooserAddressDelegate(*this, m_table));
    // No click or key opens an editor; the address pop-ups are opened by openAddressPopUps as
    // persistent editors.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row shows its address pop-up, as the column's cells are pop-ups.
    connect(m_dataSource, &QAbstractItemModel::modelReset, this, [this] { openAddressPopUps(); });
    m_table->horizontalHeader()->setFixedHeight(17);
    m_table->verticalHeader()->hide();
    m_table->setColumnWidth(0, 28);
    m_table->setColumnWidth(1, 28);
    m_table->setColumnWidth(m_dataSource->columnWithIdentifier(QStringLiteral("address")), 200);

    connect(m_lookBackSlider, &QSlider::valueChanged, this, [this](int value) { lookBackControl(value); });
    // Only a whole number above zero is taken. After "0" or "abc" the field is set back to the
    // months in force.
    connect(m_lookBackField, &QLineEdit::editingFinished, this, [this] {
        bool whole = false;
        const int months = m_lookBackField->text().toInt(&whole);
        if (whole && months > 0)
            lookBackControl(months);
        else
            syncUserInterface();
    });
    connect(m_showButton, &QComboBox::activated, this, [this](int index) { showButton(index); });
    // textEdited is sent for the user's typing only, so the setText calls in this class do not
    // come back through this handler.
    connect(m_startingCheckNumberField, &QLineEdit::textEdited, this, [this] { startingCheckNumberField(); });
    connect(form.printSelectionButton, &QPushButton::clicked, this, [this] { printSelectionButton(); });
    connect(form.printAllButton, &QPushButton::clicked, this, [this] { printAllButton(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printButton(); });
    connect(form.cancelButton, &QPushButton::clicked, this, [this] { cancelButton(); });

    const QVariant lookBack = QVUserDefaults::objectForKey(lookBackKey);
    // With nothing saved yet, the window looks back 2 months and shows all entries. run() saves
    // both settings when the window closes.
    m_lookBack = lookBack.isValid() ? int32_t(lookBack.toLongLong()) : 2;
    const QVariant showAll = QVUserDefaults::objectForKey(showAllEntriesKey);
    m_showAllEntries = showAll.isValid() ? showAll.toBool() : true;
    m_startingCheckNumberField->setText(QString::number(m_startingCheckNumber));
}

TLMCheckChooserController::~TLMCheckChooserController()
{
    // The window has no parent that would delete it. Its table and the address delegate go with
    // it.
    delete m_window.data();
}

// The document is not stored but found each time through the first entry's account, so the entries
// passed in are taken to belong to one document. Without entries or an account the answer is null,
// which callers must handle.
TLMAccountsDocument *TLMCheckChooserController::document() const
{
    if (m_entries.isEmpty() || !m_entries.front()->account())
        return nullptr;
    return dynamic_cast<TLMAccountsDocument *>(m_entries.front()->account()->accountsController());
}

void TLMCheckChooserController::fill(const Entries &entries, bool explicitly)
{
    // The entries must be set before document() is called and before the rows reach the table,
    // because the address menus find the document through them.
    m_entries = entries;
    m_checkEntries.clear();
    TLMAccountsDocument *accounts = document();
    for (const auto &entry : entries) {
        auto row = TLMCheckChooserEntry::chooserEntryWithEntry(*entry);
        row->setPrint(explicitly);
        // The payee's last used address is filled in unless an address was chosen for this entry
        // before. storeChosenAddresses sets that flag for "No Address" too, so an entry
        // deliberately printed without an address does not get one back here.
        if (accounts && !entry->entryFlag(TLMAccountEntry::CheckAddressChosenFlag))
            if (const auto remembered = accounts->checkToWithTo(entry->toFrom()))
                row->setCheckAddress(remembered->lastCheckAddress());
        // This runs after the payee's address is filled in, so the "original" is the address the
        // row starts with in this window. An address the document no longer has counts as none,
        // which leaves the "Original Address" group out of the menu.
        row->setOriginalCheckAddress(accounts && accounts->checkAddressWithIdee(row->checkAddress())
                                         ? row->checkAddress()
                                         : QVUIIDNull());
        m_checkEntries.append(row);
    }
    m_dataSource->setDocument(accounts);
    setExplicitlyPopulated(explicitly);
    updateCheckEntryPrintStatuses();
    m_dataSource->setEntries(filteredEntries());
    syncUserInterface();
}

void TLMCheckChooserController::setEntries(const Entries &entries)
{
    fill(entries, false);
}

void TLMCheckChooserController::setExplicitCheckEntries(const Entries &entries)
{
    fill(entries, true);
}

// The look-back and show controls are hidden for an explicit list because filteredEntries does not
// apply them to it.
void TLMCheckChooserController::setExplicitlyPopulated(bool explicitly)
{
    m_explicitlyPopulated = explicitly;
    m_lookBackAndShowView->setHidden(explicitly);
}

// The number is not checked here. syncUserInterface reads the field's text again, so a 0, for
// example, shows the range message and disables Print.
void TLMCheckChooserController::setStartingCheckNumber(int32_t number)
{
    m_startingCheckNumber = number;
    m_startingCheckNumberField->setText(QString::number(number));
    updateCheckEntryPrintStatuses();
    syncUserInterface();
}

// The last check's number must still fit in 32 bits. With 3 ticked rows the highest start is
// 2147483647 - 3 + 1 = 2147483645, which numbers them up to 2147483647. With no row ticked, one is
// assumed.
int32_t TLMCheckChooserController::highestStartingCheckNumber() const
{
    const qsizetype count = std::max<qsizetype>(1, printEntries().size());
    return int32_t(std::numeric_limits<int32_t>::max() - count + 1);
}

TLMCheckChooserController::Rows TLMCheckChooserController::filteredEntries() const
{
    if (m_explicitlyPopulated)
        return m_checkEntries;
    // The cutoff day itself is included: with a look-back of 2 on 15 March, entries from 15
    // January on are shown.
    const int32_t cutoff = QVNSDateAdditions::dateNumber(
        QVNSDateAdditions::dateByAddingYears(QVCurrentDate(), {.months = -m_lookBack}));
    Rows shown;
    for (const auto &row : m_checkEntries)
        if (row->date() >= cutoff && (m_showAllEntries || !row->printed()))
            shown.append(row);
    return shown;
}

// Works on the filtered rows, so a tick on a row that the filter hides is kept but does not count,
// add to the total or print until the row is shown again.
TLMCheckChooserController::Rows TLMCheckChooserController::printEntries() const
{
    Rows ticked;
    for (const auto &row : filteredEntries())
        if (row->print())
            ticked.append(row);
    return ticked;
}

double TLMCheckChooserController::printEntriesTotal() const
{
    double total = 0;
    for (const auto &row : printEntries())
        total += row->storedAmount();
    return total;
}

void TLMCheckChooserController::updateCheckEntryPrintStatuses()
{
    for (const auto &row : m_checkEntries)
        row->setPrintStatus(statusOf(*row));
}

void TLMCheckChooserController::syncUserInterface()
{
    // The slider stops at its own range while the field may hold more months. Unblocked, its
    // valueChanged would call lookBackControl with the cut value and overwrite the typed one.
    const QSignalBlocker sliderBlock(m_lookBackSlider);
    m_lookBackSlider->setValue(m_lookBack);
    m_lookBackField->setText(QString::number(m_lookBack));
    m_showButton->setCurrentIndex(m_showAllEntries ? 1 : 0);
    const qsizetype count = printEntries().size();
    m_printCountField->setText(count == 1 ? tr("1 Check:") : tr("%1 Checks:").arg(count));
    const std::shared_ptr<TLMCurrency> currency = m_entries.isEmpty() || !m_entries.front()->account()
                                                      ? nullptr
                                                      : m_entries.front()->account()->currency();
    const auto formatter = currency ? currency->formatter() : nullptr;
    m_printTotalField->setText(formatter ? formatter->stringForObjectValue(printEntriesTotal()) : QString());
    showOrHideStartingCheckNumberStatusView();
}

void TLMCheckChooserController::showOrHideStartingCheckNumberStatusView()
{
    const Rows ticked = printEntries();
    bool taken = false;
    if (!ticked.isEmpty() && ticked.front()->account()) {
        const QVIndexSet numbers = ticked.front()->account()->checkNumbers();
        // Looks for each number the run would use: starting at 101 with three ticked rows, 101,
        // 102 and 103. The sum is made in 64 bits so that it cannot overflow near the top of the
        // range.
        for (qint64 i = 0; i < ticked.size() && !taken; ++i)
            taken = numbers.count(qint64(m_startingCheckNumber) + i) > 0;
    }
    bool whole = false;
    const qint64 typed = m_startingCheckNumberField->text().trimmed().toLongLong(&whole);
    // Validity is judged on the text in the field, not on m_startingCheckNumber, which keeps the
    // last good number while the user types.
    const bool valid = whole && typed >= 1 && typed <= highestStartingCheckNumber();
    auto *status = static_cast<QLabel *>(m_startingCheckNumberStatusView);
    if (!valid)
        status->setText(tr("⚠ The first check number must be a whole number from 1 to %L1.")
                            .arg(highestStartingCheckNumber()));
    else
        status->setText(tr("⚠ Some of these check numbers are already used in this account."));
    // A number already used only warns and still lets the user print. An invalid number, or no
    // ticked row, disables Print; the invalid number's message comes before the other.
    m_startingCheckNumberStatusView->setVisible(!valid || taken);
    m_printButton->setEnabled(valid && !ticked.isEmpty());
}

// Gives all rows one height, that of the address with the most lines and at least two. An address
// with two line breaks counts as three lines. The filtered-out rows are measured too, so the
// height need not change with the filter.
void TLMCheckChooserController::updateTableRowHeights()
{
    TLMAccountsDocument *accounts = document();
    QString tallest = QStringLiteral("Xy\nXy");
    int lines = 2;
    for (const auto &row : m_checkEntries) {
        const auto address = accounts ? accounts->checkAddressWithIdee(row->checkAddress()) : nullptr;
        if (!address)
            continue;
        const int count = int(address->address().count(QLatin1Char('\n'))) + 1;
        if (count > lines) {
            lines = count;
            tallest = address->address();
        }
    }
    const QFontMetrics metrics(m_table->font());
    const int height = metrics.boundingRect(QRect(0, 0, 10000, 10000), 0, tallest).height() + 4;
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(height);
}

void TLMCheckChooserController::reloadTable()
{
    m_dataSource->reloadData();
    openAddressPopUps();
    syncUserInterface();
}

// The old editor is closed first because openPersistentEditor keeps an editor that is already
// open, and with it the old menu. Call this whenever a row's address or the document's addresses
// may have changed.
void TLMCheckChooserController::openAddressPopUps()
{
    const int column = m_dataSource->columnWithIdentifier(QStringLiteral("address"));
    for (int row = 0; row < m_dataSource->rowCount(); ++row) {
        const QModelIndex index = m_dataSource->index(row, column);
        // A pop-up is made again for its row's menu of now; the old one goes once its signal ends.
        m_table->closePersistentEditor(index);
        m_table->openPersistentEditor(index);
    }
}

TLMCheckChooserController::Rows TLMCheckChooserController::run()
{
    m_table->clearSelection();
    updateTableRowHeights();
    syncUserInterface();
    if (m_dataSource->rowCount() > 0)
        m_table->selectRow(0);
    m_table->setFocus();
    // printButton ends the window with 1 once the addresses are stored and the rows numbered;
    // cancelling or closing it gives another code and an empty result. The two view settings are
    // saved either way.
    const int code = m_window->exec();
    m_window->hide();
    QVUserDefaults::setInteger(lookBackKey, m_lookBack);
    QVUserDefaults::setBool(showAllEntriesKey, m_showAllEntries);
    if (code != 1)
        return {};
    return printEntries();
}

// A single row just flips. Several rows become alike: if 2 of 3 are ticked, all 3 end up ticked,
// and only a further call, finding all ticked, clears them.
void TLMCheckChooserController::printToggle(const Rows &rows)
{
    if (rows.isEmpty())
        return;
    const bool allTicked =
        std::all_of(rows.begin(), rows.end(), [](const auto &row) { return row->print(); });
    if (rows.size() == 1)
        rows.front()->setPrint(!rows.front()->print());
    else
        for (const auto &row : rows)
            row->setPrint(!allTicked);
    reloadTable();
}

void TLMCheckChooserController::printSelectionButton()
{
    Rows selected;
    // The selection gives table positions, which follow the filter, so each is matched to its
    // shared row through the data source and not by its index in m_checkEntries.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        for (const auto &row : m_checkEntries)
            if (row.get() == m_dataSource->entryAtRow(index.row()))
                selected.append(row);
    printToggle(selected);
}

void TLMCheckChooserController::printAllButton()
{
    printToggle(m_checkEntries);
}

void TLMCheckChooserController::lookBackControl(int months)
{
    m_lookBack = months;
    m_dataSource->setEntries(filteredEntries());
    syncUserInterface();
}

void TLMCheckChooserController::showButton(int index)
{
    m_showAllEntries = m_showButton->itemData(index).toInt() != 0;
    m_dataSource->setEntries(filteredEntries());
    syncUserInterface();
}

// Text that is no valid number leaves the last good number in place: if 1001 is cleared, 1001 is
// kept, but Print stays disabled. The field is not rewritten, so typing is not disturbed.
void TLMCheckChooserController::startingCheckNumberField()
{
    bool whole = false;
    const qint64 typed = m_startingCheckNumberField->text().trimmed().toLongLong(&whole);
    if (whole && typed >= 1 && typed <= highestStartingCheckNumber())
        m_startingCheckNumber = int32_t(typed);
    updateCheckEntryPrintStatuses();
    reloadTable();
}

// Writes the payees' last addresses and the entries' chosen ones under one write guard. It answers
// false when there is no document or something could not be written, and then the payees in memory
// are as they were.
bool TLMCheckChooserController::storeChosenAddresses(const Rows &rows)
{
    TLMAccountsDocument *accounts = document();
    if (!accounts)
        return false;
    TLMCheckToList &payees = accounts->checkTos();
    // Copying the list copies shared pointers, not payees. The list copy can drop payees added
    // below, but the old address and date of each existing payee must be kept separately.
    const TLMCheckToList payeesBefore = payees;
    std::vector<std::tuple<std::shared_ptr<TLMCheckTo>, QVUIID, double>> remembered;
    for (const auto &payee : payees)
        remembered.emplace_back(payee, payee->lastCheckAddress(), payee->modifiedDate());
    const auto restorePayees = [&] {
        payees = payeesBefore;
        for (const auto &[payee, address, modified] : remembered) {
            payee->setLastCheckAddress(address);
            payee->setModifiedDate(modified);
        }
    };

    TLMEntryWriteGuard guard(*accounts, m_window, QStringLiteral("choosingChecks"));
    // Entries are recorded before anything changes them.
    for (const auto &row : rows)
        if (row->entry())
            guard.recordEntry(*row->entry());
    if (!guard.isOpen()) {
        std::ignore = guard.finish(false);
        return false;
    }
    for (const auto &row : rows) {
        // A row without a payee, or with no address the document knows, leaves the payee's
        // remembered address alone. Printing one check with "No Address" therefore does not forget
        // it.
        if (row->toFrom().isEmpty() || !accounts->checkAddressWithIdee(row->checkAddress()))
            continue;
        std::shared_ptr<TLMCheckTo> payee = accounts->checkToWithTo(row->toFrom());
        if (!payee) {
            payee = std::make_shared<TLMCheckTo>();
            payee->setTo(row->toFrom());
            payees.append(payee);
        }
        payee->setLastCheckAddress(row->checkAddress());
        payee->updateModifiedDate();
    }
    sqlite3 *database = accounts->database();
    bool written = accounts->checkTos_Save(database);
    const double now = QVTimeIntervalSinceReferenceDate();
    TLMAccountEntryList changed;
    for (const auto &row : rows) {
        TLMAccountEntry *entry = row->entry();
        if (!entry || !entry->account())
            continue;
        // The address is stored even when it is null, and the flag marks it as a choice, which
        // fill respects the next time.
        entry->setCheckAddress(row->checkAddress());
        entry->setEntryFlag(TLMAccountEntry::CheckAddressChosenFlag, true);
        entry->setModifiedDate(now);
        // updateEntries takes shared entries while the row gives a plain pointer, so the shared
        // one is searched for in its account.
        for (const auto &held : entry->account()->allEntries())
            if (held.get() == entry)
                changed.append(held);
    }
    // The entries are not written if saving the payees failed.
    written = written && accounts->updateEntries(changed, database);
    if (!guard.finish(written)) {
        restorePayees();
        return false;
    }
    accounts->updateLastModifiedDate();
    return true;
}

void TLMCheckChooserController::printButton()
{
    // A number still being typed counts as typed.
    startingCheckNumberField();
    if (!m_printButton->isEnabled())
        return;
    const Rows rows = printEntries();
    // If storing fails the window stays open and no row gets a number, so the user can try again
    // or cancel.
    if (rows.isEmpty() || !storeChosenAddresses(rows))
        return;
    // Numbers follow the order of the rows: a start of 1001 with three rows gives 1001, 1002 and
    // 1003.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i]->setCheckNumberToPrint(int64_t(m_startingCheckNumber) + i);
    m_window->done(1);
}

void TLMCheckChooserController::cancelButton()
{
    m_window->done(0);
}

// Builds the menu from the row's present state, in groups: the original address, the payee's
// addresses, a chosen address from elsewhere, then "No Address" and the commands. If original A is
// also one of the payee's addresses A and B, A stands at 1 and 4, B at 6 and "No Address" at 8; a
// row with A selects 4, as the later match wins.
TLMCheckChooserController::AddressMenu
TLMCheckChooserController::addressMenu(const TLMCheckChooserEntry &row) const
{
    AddressMenu menu;
    TLMAccountsDocument *accounts = document();
    const auto addItem = [&](AddressMenuItem::Kind kind, const QString &title, int tag = 0,
                             std::shared_ptr<TLMCheckAddress> address = nullptr) {
        menu.items.append({kind, title, tag, std::move(address)});
        return int(menu.items.size() - 1);
    };
    bool listed = false;
    if (accounts) {
        if (const auto original = accounts->checkAddressWithIdee(row.originalCheckAddress())) {
            addItem(AddressMenuItem::header, tr("Original Address"), headerTag);
            const int at = addItem(AddressMenuItem::address, original->address(), 0, original);
            addItem(AddressMenuItem::separator, QString());
            // This selection is provisional. If the row has another address, or none, one of the
            // steps below replaces it.
            menu.selectedIndex = at;
            listed = QVUIIDEqual(original->idee(), row.checkAddress());
        }
        const TLMCheckAddressList ofPayee = accounts->checkAddressesWithTo(row.toFrom());
        if (!ofPayee.isEmpty()) {
            addItem(AddressMenuItem::header, row.toFrom(), headerTag);
            for (const auto &address : ofPayee) {
                const int at = addItem(AddressMenuItem::address, address->address(), 0, address);
                addItem(AddressMenuItem::separator, QString());
                if (QVUIIDEqual(address->idee(), row.checkAddress())) {
                    menu.selectedIndex = at;
                    listed = true;
                }
            }
        }
        const auto chosen = accounts->checkAddressWithIdee(row.checkAddress());
        // A chosen address that is neither the original nor the payee's, such as one picked in the
        // address chooser, gets a group under its own payee's name so that the menu can show it as
        // selected.
        if (chosen && !listed) {
            addItem(AddressMenuItem::header, chosen->to(), headerTag);
            menu.selectedIndex = addItem(AddressMenuItem::address, chosen->address(), 0, chosen);
            addItem(AddressMenuItem::separator, QString());
        }
        const int none = addItem(AddressMenuItem::noAddress, tr("No Address"));
        if (!chosen)
            menu.selectedIndex = none;
    } else {
        menu.selectedIndex = addItem(AddressMenuItem::noAddress, tr("No Address"));
    }
    addItem(AddressMenuItem::chooseAddress, tr("Choose Address..."), -1);
    addItem(AddressMenuItem::separator, QString());
    addItem(AddressMenuItem::newAddress, tr("New Address..."), -1);
    addItem(AddressMenuItem::manageAddresses, tr("Manage Addresses..."), -1);
    return menu;
}

// The index refers to the menu as the pop-up showed it, yet the menu is built again here. That
// works only while the pop-ups are renewed after each change, which the methods below do through
// reloadTable.
void TLMCheckChooserController::chooseAddressMenuItem(TLMCheckChooserEntry &row, int index)
{
    const AddressMenu menu = addressMenu(row);
    if (index < 0 || index >= menu.items.size())
        return;
    const AddressMenuItem &item = menu.items.at(index);
    switch (item.kind) {
    case AddressMenuItem::address:
        chooseSpecificCheckAddress(row, item.checkAddress);
        break;
    case AddressMenuItem::noAddress:
        removeCheckAddress(row);
        break;
    case AddressMenuItem::chooseAddress:
        if (canChooseCheckAddress())
            chooseCheckAddress(row);
        break;
    case AddressMenuItem::newAddress:
        newCheckAddress(row);
        break;
    case AddressMenuItem::manageAddresses:
        manageCheckAddresses();
        break;
    case AddressMenuItem::header:
    case AddressMenuItem::separator:
        break;
    }
}

void TLMCheckChooserController::chooseSpecificCheckAddress(TLMCheckChooserEntry &row,
                                                           const std::shared_ptr<TLMCheckAddress> &address)
{
    if (!address)
        return;
    // The address must be set before addressMenu is asked for the index, which depends on it. The
    // heights are renewed because the new address may have more lines.
    row.setCheckAddress(address->idee());
    row.setMenuItemIndex(addressMenu(row).selectedIndex);
    updateTableRowHeights();
    reloadTable();
}

void TLMCheckChooserController::removeCheckAddress(TLMCheckChooserEntry &row)
{
    row.setCheckAddress(QVUIIDNull());
    row.setMenuItemIndex(addressMenu(row).selectedIndex);
    updateTableRowHeights();
    reloadTable();
}

void TLMCheckChooserController::newCheckAddress(TLMCheckChooserEntry &row)
{
    TLMAccountsDocument *accounts = document();
    if (!accounts)
        return;
    TLMNewCheckAddressController &window = TLMNewCheckAddressController::sharedNewCheckAddressController();
    window.setDocument(accounts);
    const std::optional<QString> text = window.runModal();
    // Cancelling the window and leaving the text empty both end here, with the row unchanged.
    if (!text || text->isEmpty())
        return;
    auto address = std::make_shared<TLMCheckAddress>();
    address->setIdee(accounts->nextIdee());
    address->setAddress(*text);
    address->setTo(row.toFrom());
    TLMCheckAddressList &addresses = accounts->checkAddresses();
    const TLMCheckAddressList before = addresses;
    addresses.append(address);
    // The new address is put in its sorted place at once, before the list is saved. Addresses that
    // compare equal keep their order.
    std::stable_sort(addresses.begin(), addresses.end(), [](const auto &a, const auto &b) {
        return a->toPrimaryAddressSecondaryIsGreaterThan(*b) < 0;
    });
    TLMEntryWriteGuard guard(*accounts, m_window, QStringLiteral("addingCheckAddress"));
    // finish is called even if the guard did not open; the save is then skipped and finish gets
    // false.
    if (!guard.finish(guard.isOpen() && accounts->checkAddresses_Save(accounts->database()))) {
        // Not stored: the address is not offered either.
        addresses = before;
        return;
    }
    accounts->updateLastModifiedDate();
    row.setCheckAddress(address->idee());
    row.setMenuItemIndex(addressMenu(row).selectedIndex);
    updateTableRowHeights();
    reloadTable();
}

// The chooser opens with the row's present address selected; leaving it without a choice changes
// nothing.
void TLMCheckChooserController::chooseCheckAddress(TLMCheckChooserEntry &row)
{
    TLMCheckAddressChooser &chooser = TLMCheckAddressChooser::sharedCheckAddressChooser();
    chooser.setDocument(document());
    chooser.selectCheckAddressWithIdee(row.checkAddress());
    const std::shared_ptr<TLMCheckAddress> address = chooser.runModal();
    if (!address)
        return;
    row.setCheckAddress(address->idee());
    row.setMenuItemIndex(addressMenu(row).selectedIndex);
    updateTableRowHeights();
    reloadTable();
}

// Any row's address may have been changed or removed in the manager, so the heights and all menus
// are renewed. A row whose address is gone then shows "No Address".
void TLMCheckChooserController::manageCheckAddresses()
{
    TLMCheckAddressesManager &manager = TLMCheckAddressesManager::sharedCheckAddressesManager();
    manager.setDocument(document());
    manager.runModal();
    updateTableRowHeights();
    reloadTable();
}

bool TLMCheckChooserController::canChooseCheckAddress() const
{
    const TLMAccountsDocument *accounts = document();
    // The cast is needed because checkAddresses() gives a list that can be changed and is not
    // const; here it is only read.
    return accounts && !const_cast<TLMAccountsDocument *>(accounts)->checkAddresses().isEmpty();
}

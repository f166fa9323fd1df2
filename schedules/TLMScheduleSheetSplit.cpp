// The Split tab of the schedule sheets: the register's split table over the working lines, the
// total with its badge tinted by the total's sign, adding, removing and clearing lines, the
// category a line's payee fills in, the checks that keep the tab open, and the exchange helper over
// the lines' amounts. A split schedule's amount is its lines' total.
#include "schedules/TLMScheduleSheet.h"

#include "entries/TLMEntryFieldServices.h"
#include "entries/TLMEntryTransferServices.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMSplitLineDictionaryKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "schedules/TLMScheduleSheetWindowServices.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/tables/ZARNTableColumns.h"
#include "widgets/tables/ZARNTableEditingMoves.h"
#include "widgets/tables/ZARNViewBasedTableView.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace TLMSplitLineDictionaryKeys;

namespace {

// Totals within a tenth of a cent of zero count as zero.
constexpr double centTolerance = 0.001;

// Both images load once and are kept for the life of the program; a single call only pays for the
// drawing. An image that cannot be found is a null QImage, and when the drawing comes out null an
// empty pixmap is returned, which Split_UpdateTotal takes as a sign to leave the badge as it is.
QPixmap tintedScoop(const QColor &tint)
{
    static const QImage overlay = ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_overlay")).value(0);
    static const QImage tintMask =
        ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_tintmask")).value(0);
    const QImage tinted = TLMImageDrawnIntoNewImage(overlay, tintMask, tint);
    return tinted.isNull() ? QPixmap() : QPixmap::fromImage(tinted);
}

} // namespace

// Creates the tab's controls and wires their signals to the sheet's methods, but fills in nothing:
// the lines arrive later through populateSplit, and enabling and totals through Split_SyncUI. The
// model is made before the delegate because the delegate takes it by reference.
void TLMScheduleSheet::buildSplitTab(QWidget *view)
{
    splitView = view;
    const auto named = [this](QWidget *control, const char *suffix, const QString &accessible) {
        control->setObjectName(name(suffix));
        control->setAccessibleName(accessible);
    };
    auto *layout = new QVBoxLayout(view);
    splitModel = new TLMSplitTableModel(*this, isDebit() ? tr("To") : tr("From"), this);
    splitTable = new ZARNViewBasedTableView(view);
    named(splitTable, "Split_Table", tr("Split line items"));
    splitDelegate = new TLMSplitTableDelegate(*splitTable, *splitModel, *this, *this);
    // The column for the other currency starts hidden; From_SyncInterface brings it back when the
    // schedule is a transfer between two currencies.
    splitTable->hideColumnWithIdentifier(exchangedAmountKey);
    splitTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own triggers are turned off so that editing starts from code, through editColumn in
    // Split_Table_Field and Split_AddLineItem.
    splitTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    splitTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(splitTable, 1);

    auto *buttons = new QHBoxLayout;
    clearSplitButton = new QPushButton(tr("Clear Split"), view);
    named(clearSplitButton, "ClearSplit_Button", tr("Clear Split"));
    addLineItemButton = new QPushButton(QStringLiteral("+"), view);
    named(addLineItemButton, "Split_AddLineItem_Button", tr("Add Line Item"));
    removeLineItemButton = new QPushButton(QStringLiteral("−"), view);
    named(removeLineItemButton, "Split_RemoveLineItem_Button", tr("Remove Line Item"));
    splitExchangeHelperButton = new QPushButton(tr("Exchange…"), view);
    named(splitExchangeHelperButton, "Split_ExchangeHelper_Button", tr("Currency Exchange Helper"));
    splitTotalScoop = new QLabel(view);
    named(splitTotalScoop, "Split_Total_Scoop", tr("Split Total Colour"));
    splitTotalScoop->setFixedSize(56, 24);
    splitTotalScoop->setScaledContents(true);
    splitTotalField = new QLineEdit(view);
    named(splitTotalField, "Split_Total_Field", tr("Split Total"));
    splitTotalField->setReadOnly(true);
    splitTotalField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    splitTotalField->setFixedWidth(106);
    buttons->addWidget(clearSplitButton);
    buttons->addWidget(addLineItemButton);
    buttons->addWidget(removeLineItemButton);
    buttons->addWidget(splitExchangeHelperButton);
    buttons->addStretch();
    buttons->addWidget(splitTotalScoop);
    buttons->addWidget(splitTotalField);
    layout->addLayout(buttons);

    connect(clearSplitButton, &QPushButton::clicked, this, [this] { ClearSplit(); });
    connect(addLineItemButton, &QPushButton::clicked, this, [this] { Split_AddLineItem(); });
    connect(removeLineItemButton, &QPushButton::clicked, this, [this] { Split_RemoveLineItem(); });
    connect(splitExchangeHelperButton, &QPushButton::clicked, this,
            [this] { Split_ExchangeHelper_Button(); });
    // The clicked signal carries no modifier keys, so they are read from the application at that
    // moment and passed on.
    connect(splitTable, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        Split_Table_Field(index, QApplication::keyboardModifiers());
    });
    // Qt gives a view a new selection model each time its model is set, so this connection has to
    // come after the table has its model. Setting another model later would leave the remove
    // button deaf to selection changes.
    connect(splitTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Split_SyncUI(); });
}

// Formats the lines' amounts in the currency of the schedule's own account. The result is null
// when there is no schedule, no account or no currency, so callers have to test it.
std::shared_ptr<TLMAmountFormatter> TLMScheduleSheet::splitTableAmountFormatter() const
{
    const TLMAccountSchedule *edited = schedule();
    const TLMAccount *own = edited ? edited->account() : nullptr;
    const std::shared_ptr<TLMCurrency> currency = own ? own->currency() : nullptr;
    return currency ? currency->formatter() : nullptr;
}

// The counterpart of splitTableAmountFormatter for the other account's currency. It is null as
// well while no linked account can be found in the document.
std::shared_ptr<TLMAmountFormatter> TLMScheduleSheet::splitTableExchangedFormatter() const
{
    const TLMAccount *other = transferAccount();
    const std::shared_ptr<TLMCurrency> currency = other ? other->currency() : nullptr;
    return currency ? currency->formatter() : nullptr;
}

// True only for a schedule marked as a transfer whose two accounts are both found. The mark has to
// be tested on its own, because a schedule switched back to a payee keeps its linked account and
// transferAccount would still return it.
bool TLMScheduleSheet::currenciesDiffer() const
{
    const TLMAccountSchedule *edited = schedule();
    const TLMAccount *other = transferAccount();
    const TLMAccount *own = edited ? edited->account() : nullptr;
    return edited && edited->isLinked() && other && own && other->currency() != own->currency();
}

// Asks the table itself rather than a separate flag, so the answer follows whatever
// From_SyncInterface last did to the column. Before buildSplitTab has run there is no table and
// the answer is false.
bool TLMScheduleSheet::splitTableShowsExchangedColumn() const
{
    return splitTable && splitTable->columnWithIdentifier(exchangedAmountKey) >= 0;
}

// Without a formatter the value falls back to plain digits with two decimals, so 12.5 reads 12.50.
QString TLMScheduleSheet::splitAmountText(double value) const
{
    return amountFormatter ? amountFormatter->stringForObjectValue(value) : QString::number(value, 'f', 2);
}

// Loads the schedule's split lines into the sheet's working copies, which the tab edits from then
// on; the schedule itself is not touched until saveSplit. The selection is cleared before the
// lines are replaced, so that no selected row refers to a line that is gone. Split_SyncUI comes
// last because it reads the finished lines.
void TLMScheduleSheet::populateSplit(const TLMAccountSchedule &edited)
{
    TLMAccountsDocument *document = window.scheduleSheetDocument();
    splitTable->clearSelection();
    lines.clear();
    // The working lines name their categories by full name, as the table shows them.
    for (const auto &line : edited.splitLineItems()) {
        QVariantMap item = line->asDictionary();
        const std::shared_ptr<TLMAccountEntryCategory> category =
            document && !QVUIIDIsNull(line->category()) ? document->categoryWithIdee(line->category())
                                                        : nullptr;
        // The full name takes the place of the category's identifier under the same key, and
        // saveSplit turns it back. A line with no category, or with one the document does not
        // know, gets an empty name.
        item.insert(categoryKey, category ? category->fullName() : QString(""));
        lines << item;
    }
    splitModel->reload();
    splitTable->reloadCellViews();
    if (!lines.isEmpty())
        splitTable->selectRow(0);
    Split_SyncUI();
}

// Rebuilds the schedule's split lines from the working lines and returns false at the first
// category name that cannot be resolved. The lines before it have then been added already: if the
// second of three fails, the schedule holds one. That does no lasting harm to a second try, since
// each run starts by removing all the lines.
bool TLMScheduleSheet::saveSplit(TLMAccountSchedule &edited)
{
    TLMAccountsDocument *document = window.scheduleSheetDocument();
    edited.removeAllSplitLineItems();
    // The working lines keep their names, so that OK can run again after a failure.
    for (QVariantMap line : std::as_const(lines)) {
        // Blanks around the name are dropped for the lookup only; the working line keeps the text
        // as typed.
        const std::optional<QVUIID> category =
            TLMEntryFieldReading::categoryForFullName(document, line.value(categoryKey).toString().trimmed());
        if (!category)
            return false;
        line.insert(categoryKey, QVUIIDAdditions::dataWithUIID(*category));
        edited.addSplitLineItem(std::make_shared<TLMAccountEntrySplitLineItem>(line));
    }
    // Reached only when every line was resolved. The loop changed copies, so the dictionary
    // receives lines with category names, not identifiers.
    if (dictionary)
        dictionary->insert(QStringLiteral("splitLineItems"), QVariant::fromValue(lines));
    return true;
}

// Brings the controls in step with the working lines and the selection; call it after any change
// to either, or to the linked account. While there are lines the amounts are locked, because
// Split_UpdateTotal writes them from the totals and a typed value would be overwritten.
void TLMScheduleSheet::Split_SyncUI()
{
    const bool split = IsSplit();
    amountField->setEnabled(!split);
    exchangedField->setEnabled(!split);
    exchangeHelperButton->setEnabled(!split && TLMSharedCurrencyExchangeHelper());
    payeeBox->setEnabled(true);
    clearSplitButton->setEnabled(split);
    removeLineItemButton->setEnabled(split && splitTable->selectionModel()->hasSelection());
    addLineItemButton->setEnabled(true);
    // A linked account the document no longer has counts as another currency.
    const TLMAccountSchedule *edited = schedule();
    const TLMAccount *own = edited ? edited->account() : nullptr;
    const TLMAccount *other = transferAccount();
    const bool exchanges = edited && !QVUIIDIsNull(edited->linkedAccount()) &&
                           (!other || !own || other->currency() != own->currency());
    splitExchangeHelperButton->setEnabled(split && exchanges && TLMSharedCurrencyExchangeHelper());
    Split_UpdateTotal();
}

// Recomputes both totals from the working lines and writes them to the total field, the badge and
// the sheet's amount fields. In a debit with lines of -12.50 and -7.25 the total is -19.75: the
// field shows 19.75, the badge takes the debits colour and the amount field gets 19.75.
void TLMScheduleSheet::Split_UpdateTotal()
{
    double total = 0;
    double exchangedTotal = 0;
    for (const QVariantMap &line : std::as_const(lines)) {
        total += line.value(amountKey).toDouble();
        exchangedTotal += line.value(exchangedAmountKey).toDouble();
    }
    // Rounding comes before the sign is tested, so that a tiny negative remainder from adding
    // doubles does not turn the badge to the debits colour.
    total = QVRoundToCents(total);
    exchangedTotal = QVRoundToCents(exchangedTotal);
    // A debit's lines are negative: its total shows positive.
    splitTotalField->setText(splitAmountText(isDebit() ? -total : total));
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    if (preferences.useColorsForAccountBalancesAndTotals()) {
        // A total of exactly zero counts with the deposits.
        QColor tint = ZARNNSColorAdditions::colorWithRGBAColor(total < 0 ? preferences.debitsColor()
                                                                         : preferences.depositsColor());
        tint.setAlphaF(0.95f);
        if (const QPixmap scoop = tintedScoop(tint); !scoop.isNull())
            splitTotalScoop->setPixmap(scoop);
        // Which colour the badge carries, for screen readers and tests.
        splitTotalScoop->setProperty("tint", tint);
    }
    // Without lines the amount belongs to the user, who may have typed it; writing the zero total
    // here would wipe it out at every call of Split_SyncUI.
    if (lines.isEmpty())
        return;
    // The amount fields show magnitudes, the sign being implied by whether the sheet is a debit or
    // a deposit. SplitTab_CanExit turns away totals of the wrong sign, which would be lost here.
    amountField->setText(splitAmountText(std::abs(total)));
    exchangedField->setText(exchangedFormatter
                                ? exchangedFormatter->stringForObjectValue(std::abs(exchangedTotal))
                                : QString::number(std::abs(exchangedTotal), 'f', 2));
}

// Opens the clicked cell for editing, but only after a plain click that leaves its row as the only
// one selected. A click with Shift, Control, Alt or Meta held is meant for the selection and must
// not start an edit.
void TLMScheduleSheet::Split_Table_Field(const QModelIndex &clicked, Qt::KeyboardModifiers modifiers)
{
    Split_UpdateTotal();
    // Masking keeps other flags, such as the keypad's, from counting as a held key.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QModelIndexList selected = splitTable->selectionModel()->selectedRows();
    if (held || !clicked.isValid() || selected.size() != 1 || selected.first().row() != clicked.row())
        return;
    // The index names a column of the model, while editColumn wants the table's position for it,
    // so the column is translated first.
    std::ignore = splitTable->editColumn(splitTable->columns().position(clicked.column()), clicked.row(),
                                         true); // a cell that takes no edit stays as it is
}

// Appends an empty line, selects it and opens its first cell. The line gets all the keys the tab
// works with, texts empty and amounts zero, so the totals stay the same until something is typed.
void TLMScheduleSheet::Split_AddLineItem()
{
    if (!dictionary)
        return;
    QVariantMap line;
    line.insert(categoryKey, QString(""));
    line.insert(descriptionKey, QString(""));
    line.insert(toFromKey, QString(""));
    line.insert(amountKey, 0.0);
    line.insert(exchangedAmountKey, 0.0);
    // Focus goes to the table before the line is appended, so that a cell still being edited can
    // finish while the rows are as it knew them.
    splitTable->setFocus(Qt::OtherFocusReason);
    splitModel->appendLine(line);
    // The model appends to the sheet's own lines, so the new one is last: with two lines before,
    // it is row 2.
    const int row = int(lines.size()) - 1;
    splitTable->selectRow(row);
    std::ignore = splitTable->editColumn(0, row, true); // a cell that takes no edit stays as it is
    // The first line turns the schedule into a split one, so the amount fields have to be locked
    // and the clear button enabled.
    Split_SyncUI();
}

// Removes the selected lines. The order matters: the rows are noted first, because clearing the
// selection would lose them, and an open cell is closed before the removal, so that it cannot
// write its value to a line that has moved or gone.
void TLMScheduleSheet::Split_RemoveLineItem()
{
    QList<int> rows;
    for (const QModelIndex &index : splitTable->selectionModel()->selectedRows())
        rows << index.row();
    splitTable->clearSelection();
    // A cell being edited lets go first, an amount it cannot read given up.
    if (QWidget *focused = focusWidget(); focused && splitTable->isAncestorOf(focused)) {
        // A field whose text is not a readable amount goes back to its saved value, so that it
        // does not hold on to the keyboard when the table takes focus.
        if (auto *field = dynamic_cast<TLMSplitTableAmountField *>(focused); field && !field->textReads())
            field->restoreSavedValue();
        splitTable->setFocus(Qt::OtherFocusReason);
    }
    // With four lines, removing row 1 selects the line that moves up into row 1, while removing
    // row 3 leaves three lines, and the smaller of 3 and 2 selects row 2.
    splitModel->removeLines(rows);
    // One line removed: the line now in its place, or the new last one, is selected, whatever row
    // the table's current index moved to; several removed leave none selected.
    if (rows.size() == 1 && !lines.isEmpty())
        splitTable->selectRowAlone(std::min(rows.first(), int(lines.size()) - 1));
    else
        splitTable->clearSelection();
    Split_SyncUI();
}

// Drops all working lines, which makes the schedule an ordinary one again and unlocks its amount
// fields. The schedule's own lines stay until saveSplit runs.
void TLMScheduleSheet::ClearSplit()
{
    splitTable->clearSelection();
    lines.clear();
    splitModel->reload();
    splitTable->reloadCellViews();
    // Split_UpdateTotal leaves the amount alone once there are no lines, so without this the old
    // split total would remain as if it had been typed.
    amountField->setText(splitAmountText(0));
    Split_SyncUI();
}

// Starts the category fill once the payee cell of a line has been left; other cells and other
// kinds of widget are ignored. Leaving by Tab, Backtab or Return always counts, while any other
// way, such as a click elsewhere, counts only if autofillDisabled is not set.
void TLMScheduleSheet::splitTableCellDidEndEditing(QWidget *cell, int column, int movement)
{
    auto *box = qobject_cast<QVComboBox *>(cell);
    if (!box || column != TLMSplitTableModel::toFromColumn)
        return;
    const bool runs = movement == ZARNTableEditingMoves::tabMovement ||
                      movement == ZARNTableEditingMoves::backtabMovement ||
                      movement == ZARNTableEditingMoves::returnMovement ||
                      (movement == ZARNTableEditingMoves::otherMovement && !autofillDisabled);
    if (runs)
        Split_ToFrom_Field(box->text());
}

// Fills an empty category from the payee just entered and never replaces one that is there. It
// looks in three places and stops at the first hit: the other split lines, the sheet's own payee
// and category boxes, then the account's last category for that payee.
void TLMScheduleSheet::Split_ToFrom_Field(const QString &typed)
{
    TLMAccountSchedule *edited = schedule();
    if (!TLMPreferences::sharedPreferences()->autofillCategories() || !edited)
        return;
    const QModelIndexList selected = splitTable->selectionModel()->selectedRows();
    // The line to fill is the first selected row, not one passed in by the cell. With nothing
    // selected the row is -1 and the next test ends the method.
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    if (row < 0 || row >= lines.size() || !lines[row].value(categoryKey).toString().isEmpty() ||
        typed.isEmpty())
        return;
    QString category;
    // The search runs from the last line upwards and ignores case. If row 0 pairs Shop with Food
    // and row 2 pairs shop with Home, typing SHOP in row 3 gives Home.
    for (int other = int(lines.size()) - 1; other >= 0 && category.isEmpty(); --other) {
        const QString found = lines[other].value(categoryKey).toString();
        if (other != row && !found.isEmpty() &&
            lines[other].value(toFromKey).toString().compare(typed, Qt::CaseInsensitive) == 0)
            category = found;
    }
    // The category box may be empty itself; the search then goes on to the account's history.
    if (category.isEmpty() && payeeBox->text().compare(typed, Qt::CaseInsensitive) == 0)
        category = categoryBox->text();
    TLMAccountsDocument *document = window.scheduleSheetDocument();
    if (category.isEmpty() && document && edited->account()) {
        const QVUIID idee = edited->account()->lastCategoryForToFrom(typed, nullptr);
        if (const auto found = QVUIIDIsNull(idee) ? nullptr : document->categoryWithIdee(idee))
            category = found->fullName();
    }
    if (category.isEmpty())
        return;
    // The line is changed directly, behind the model's back, so its category cell has to be
    // reloaded to show the new name.
    lines[row].insert(categoryKey, category);
    splitDelegate->reloadCell(row, TLMSplitTableModel::categoryColumn);
}

// Gives the sheet a wide range of sizes while this tab is open, from 400 by 300 up, so that the
// table can be enlarged. The minimum width set here also limits what SplitTab_Exit takes off the
// saved size.
void TLMScheduleSheet::SplitTab_Enter()
{
    splitTable->setFocus(Qt::OtherFocusReason);
    setMinimumSize(400, 300);
    setMaximumSize(10000, 10000);
    Split_SyncUI();
}

// Shows a message with a single OK button, which Return also presses. The alert is owned here and
// is destroyed once runAlert returns; if none could be made, the method does nothing and the
// caller still refuses to leave the tab.
void TLMScheduleSheet::showSplitAlert(const QString &statement, const QString &message)
{
    const std::unique_ptr<QVAlert> alert(QVAlert::alertWithTitle(
        QString(), statement, QVAlert::attributedStringWithMessage(message),
        QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon")).value(0)),
        {tr("OK")}));
    if (!alert)
        return;
    if (QVAlertButton *ok = alert->buttonAtIndex(0))
        ok->setShortcut(QKeySequence(Qt::Key_Return));
    std::ignore = runAlert(*alert); // one button: nothing to decide
}

// Decides whether the tab may be left, explaining any refusal other than that of an open cell. It
// first ends the edit in progress, so that the checks see the last typed value, then checks the
// signs line by line and at last the totals.
bool TLMScheduleSheet::SplitTab_CanExit()
{
    // A cell that keeps the keyboard refuses.
    splitTable->setFocus(Qt::OtherFocusReason);
    if (QWidget *focused = focusWidget();
        focused && focused != splitTable && splitTable->isAncestorOf(focused))
        return false;
    // The exchanged amounts are checked only between two currencies; otherwise their column is
    // hidden and the user could not correct them.
    const bool differ = currenciesDiffer();
    // A debit's lines are negative: its totals may not rise above zero, a deposit's not below.
    const double sign = isDebit() ? -1.0 : 1.0;
    double total = 0;
    double exchangedTotal = 0;
    for (const QVariantMap &line : std::as_const(lines)) {
        const double amount = line.value(amountKey).toDouble();
        const double exchanged = line.value(exchangedAmountKey).toDouble();
        // Only opposite signs are refused. Zero matches either sign, so a line of -10 whose
        // exchanged amount is still 0 passes.
        if (differ && ((amount < 0 && exchanged > 0) || (amount > 0 && exchanged < 0))) {
            showSplitAlert(
                tr("One or more Split line items contains an Amount that is not of the same sign as "
                   "its Exchanged Amount."),
                tr("Amounts and Exchanged Amounts should have matching signs.  Check the Amount "
                   "and Exchanged Amount in each line item to be sure their signs match."));
            return false;
        }
        total += amount;
        exchangedTotal += exchanged;
    }
    // The sign turns both kinds of sheet into one test. Debit lines of -30 and 5 total -25, which
    // becomes 25 and passes, while a lone 5 becomes -5 and is refused. Debit lines of 0.1, 0.2 and
    // -0.3 leave a remainder far below the tolerance and pass too.
    if (sign * total < -centTolerance) {
        showSplitAlert(tr("Unable to proceed because the Split Total is less than zero."),
                       tr("Check each line item Amount and make sure they total zero or more."));
        return false;
    }
    if (differ && sign * exchangedTotal < -centTolerance) {
        showSplitAlert(tr("Unable to proceed because the Exchanged Total is less than zero."),
                       tr("Check each line item Exchanged Amount and make sure they total zero or more."));
        return false;
    }
    return true;
}

// Remembers the tab's size in the preferences as it would be without the exchanged column, so that
// a wider transfer sheet does not enlarge the next ordinary one.
void TLMScheduleSheet::SplitTab_Exit()
{
    QSize size = splitView->size();
    if (splitTableShowsExchangedColumn()) {
        const int column =
            splitTable->horizontalHeader()->sectionSize(TLMSplitTableModel::exchangedAmountColumn);
        // The column and 3 pixels more are taken off, but no more than the sheet has above its
        // minimum width. For a column of 90 and a minimum of 400, a sheet 600 wide loses 93 and
        // one 450 wide loses 50.
        size.setWidth(size.width() - std::min(column + 3, width() - minimumWidth()));
    }
    TLMPreferences::sharedPreferences()->setEntrySplitSectionSize(QSizeF(size));
}

// Works on the sheet's own payee and category boxes, where Split_ToFrom_Field fills a single split
// line.
void TLMScheduleSheet::From_Box()
{
    TLMEntryTransferSupport::autofillCategory(window.scheduleSheetDocument(), schedule(), payeeBox,
                                              categoryBox);
}

namespace {

// The schedule's stored rate and mode in the form the exchange helper's runners take.
TLMEntryEditDictionary rateOf(const QVariantMap &dictionary)
{
    // Both fields stay unset unless the dictionary has their key, so a rate never stored can be
    // told apart from a rate of 0.
    TLMEntryEditDictionary rate;
    if (dictionary.contains(QStringLiteral("currencyExchangeRate")))
        rate.currencyExchangeRate = dictionary.value(QStringLiteral("currencyExchangeRate")).toDouble();
    if (dictionary.contains(QStringLiteral("currencyExchangeRateMode")))
        rate.currencyExchangeRateMode = dictionary.value(QStringLiteral("currencyExchangeRateMode")).toInt();
    return rate;
}

// Writes back only what is set; an unset rate or mode leaves the stored one in place.
void keepRate(QVariantMap &dictionary, const TLMEntryEditDictionary &rate)
{
    if (rate.currencyExchangeRate)
        dictionary.insert(QStringLiteral("currencyExchangeRate"), *rate.currencyExchangeRate);
    if (rate.currencyExchangeRateMode)
        dictionary.insert(QStringLiteral("currencyExchangeRateMode"), *rate.currencyExchangeRateMode);
}

} // namespace

// Runs the exchange helper for the whole amount of an unsplit transfer. The rate travels in a
// local copy: rateOf reads it, the runner works with it, and keepRate stores what it then holds.
void TLMScheduleSheet::FromAccount_ExchangeHelper_Button()
{
    TLMCurrencyExchangeHelperInterface *helper = TLMSharedCurrencyExchangeHelper();
    TLMAccount *target = transferAccount();
    TLMAccountSchedule *edited = schedule();
    TLMAccount *own = edited ? edited->account() : nullptr;
    if (!helper || !target || !own || !dictionary)
        return;
    // An amount that cannot be read goes to the helper as 0.
    const double amount = TLMEntryFieldReading::readAmount(amountField, amountFormatter.get()).value_or(0);
    TLMEntryEditDictionary rate = rateOf(*dictionary);
    TLMEntryTransferSupport::runExchangeHelper(*helper, rate, *own, *target, amount, exchangeHelperButton,
                                               exchangedField, exchangedFormatter.get());
    keepRate(*dictionary, rate);
}

// Runs the helper over all split lines at once. It works on a copy of the lines and the rate, so
// when the runner returns false nothing in the sheet has changed.
void TLMScheduleSheet::Split_ExchangeHelper_Button()
{
    TLMCurrencyExchangeHelperInterface *helper = TLMSharedCurrencyExchangeHelper();
    TLMAccount *target = transferAccount();
    TLMAccountSchedule *edited = schedule();
    TLMAccount *own = edited ? edited->account() : nullptr;
    if (!helper || !target || !own || !dictionary)
        return;
    // The last typed value is stored first.
    setFocus(Qt::OtherFocusReason);
    TLMEntryEditDictionary working = rateOf(*dictionary);
    // The copy must be taken after focus has moved. Taken earlier, it would miss the value being
    // typed, and putting the copy back below would overwrite that value.
    working.splitLineItems = lines;
    if (!TLMEntryTransferSupport::runSplitExchangeHelper(*helper, working, *own, *target,
                                                         splitExchangeHelperButton))
        return;
    lines = working.splitLineItems;
    keepRate(*dictionary, working);
    // The lines were replaced as a whole without going through the model, so the exchanged cells
    // are reloaded row by row, and the totals after them.
    for (int row = 0; row < splitModel->rowCount(); ++row)
        splitDelegate->reloadCell(row, TLMSplitTableModel::exchangedAmountColumn);
    Split_UpdateTotal();
}

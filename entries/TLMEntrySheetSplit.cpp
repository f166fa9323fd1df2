// The Split tab of the deposit and debit sheets: the lines of the working dictionary in the split
// table, the buttons that add, remove and clear them, their total with its tinted badge, the
// tab's enter, may-exit and exit, the table's clicks, the payee fill-in of a line and the exchange
// helper over the lines of a transfer between two currencies. While the entry has a line its
// amount is the lines' total and cannot be typed.
#include "entries/TLMEntrySheet.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCell.h"

#include "entries/TLMCurrencyExchangeHelperServices.h"
#include "entries/TLMEntryTransferSupport.h"
#include "entries/TLMSplitTableCells.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMSplitLineDictionaryKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/images/ZARNImageUtilities.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/tables/ZARNTableEditingMoves.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <numeric>

namespace {

using namespace TLMSplitLineDictionaryKeys;

// The badge behind the total, tinted by the total's sign.
QPixmap tintedScoop(const QColor &tint)
{
    // The two image lists are loaded on the first call and kept for later ones, while the tinting
    // and the choice of one picture are done anew on each call, so a changed tint needs no reset
    // here.
    static const QList<QImage> overlay = ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_overlay"));
    static const QList<QImage> tintMask = ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_tintmask"));
    const QList<QImage> tinted = ZARNImageTintedThroughMask(overlay, tintMask, tint);
    // The label shows one picture: the one made for the screens' scale.
    const QImage shown = ZARNNSImageAdditions::bestRepresentationForPixelSize(
        tinted,
        (ZARNNSImageAdditions::size(tinted) * QVNSBitmapImageRepAdditions::maximumBackingScale()).toSize());
    // A missing picture comes back as a null pixmap. Split_UpdateTotal tests for that and then
    // leaves the badge it showed before in place.
    return shown.isNull() ? QPixmap() : QPixmap::fromImage(shown);
}

} // namespace

// Wires the tab once the sheet's widgets exist and have their designed geometry, because the gaps
// that layOutSplitView keeps are measured here. A second call would connect the slots again and
// append the same placements twice.
void TLMEntrySheet::connectSplitControls()
{
    // Each button's click goes through this lambda, which raises the button before the action
    // starts, so that it isn't drawn pressed while an action opens a panel of its own. The sheet
    // is the connection's context, so the connection ends with the sheet.
    const auto pressed = [this](QPushButton *button, void (TLMEntrySheet::*action)()) {
        connect(button, &QPushButton::clicked, this, [this, button, action] {
            button->setDown(false);
            (this->*action)();
        });
    };
    pressed(clearSplitButton, &TLMEntrySheet::ClearSplit);
    pressed(addLineItemButton, &TLMEntrySheet::Split_AddLineItem);
    pressed(removeLineItemButton, &TLMEntrySheet::Split_RemoveLineItem);
    pressed(splitExchangeHelperButton, &TLMEntrySheet::Split_ExchangeHelper_Button_Action);
    // The remove button's keys act only when no text in a cell would take them.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Delete)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // A window shortcut fires wherever the focus is in the sheet, so the tab is tested here.
        // The button's enabled state stands in for the lock and selection rules, which
        // Split_SyncUI has already worked out.
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (selectedTab() == splitTab && removeLineItemButton->isEnabled() &&
                removeButtonShouldPerformKeyEquivalent())
                Split_RemoveLineItem();
        });
    }
    // The clicked signal carries no modifier keys, so they are read from the application as the
    // click is handled and passed on.
    connect(splitTable, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        Split_Table_Field(index, QApplication::keyboardModifiers());
    });
    splitTable->viewport()->installEventFilter(this);
    splitTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own ways of starting an edit are off. Editing starts from calls to editColumn, which
    // lets Split_Table_Field first rule out clicks that merely change the selection.
    splitTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A stretched last column would swallow spare width, and the widths that the exchanged
    // column's code measures and gives back, and that SplitTab_Exit subtracts, would no longer be
    // the columns' own.
    splitTable->horizontalHeader()->setStretchLastSection(false);
    // A column the user moved shows its cells in its new place.
    connect(splitTable->horizontalHeader(), &QHeaderView::sectionMoved, splitTable,
            [this] { splitTable->reloadCellViews(); });
    // The table and the buttons follow the Split view as the sheet grows.
    for (QWidget *child : splitView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        splitViewPlacements.append({child, splitView->width() - child->geometry().right() - 1,
                                    splitView->height() - child->geometry().bottom() - 1});
    splitView->installEventFilter(this);
    splitTotalField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Lays the children out from the right and bottom gaps recorded in connectSplitControls. The table
// keeps its top left corner and takes up the growth; the others keep their size and follow the
// bottom edge, and the total and its badge follow the right edge too.
void TLMEntrySheet::layOutSplitView()
{
    // The gaps are counted from a child's last pixel. In a view 500 wide, a child at x 400 and 90
    // wide has its right() at 489, so fromRight is 500 - 489 - 1 = 10; at a width of 600 it moves
    // to 600 - 10 - 90 = 500.
    for (const SplitViewPlacement &placed : std::as_const(splitViewPlacements)) {
        QWidget *child = placed.widget;
        const QRect frame = child->geometry();
        if (child == splitTable) {
            child->setGeometry(frame.x(), frame.y(), splitView->width() - placed.fromRight - frame.x(),
                               splitView->height() - placed.fromBottom - frame.y());
            continue;
        }
        const int y = splitView->height() - placed.fromBottom - frame.height();
        const bool right = child == splitTotalField || child == splitTotalScoop;
        child->move(right ? splitView->width() - placed.fromRight - frame.width() : frame.x(), y);
    }
}

// Being split is not stored anywhere: it follows from the working dictionary having a line. Adding
// the first line or removing the last one therefore flips it at once, and Split_SyncUI has to run
// afterwards to bring the controls in step.
bool TLMEntrySheet::IsSplit() const
{
    return state.editEntryDictionary && !state.editEntryDictionary->splitLineItems.isEmpty();
}

// Reconciling either side of a transfer locks the sheet, since a change to the lines here would
// also reach the linked entry. Compare splitTableAmountsLocked, which asks about this entry alone.
bool TLMEntrySheet::sheetIsLocked() const
{
    return (state.editEntry && state.editEntry->reconciled()) || linkedEntryReconciled();
}

// True for a linked entry whose two accounts both exist and have different currencies. The
// currencies are compared as objects, so an account without one, set against an account with one,
// counts as an exchange.
bool TLMEntrySheet::exchangeIsActive() const
{
    if (!state.editEntryDictionary || !state.editEntryDictionary->linked)
        return false;
    TLMAccount *target = transferAccount();
    TLMAccount *own = state.editEntry ? state.editEntry->account() : nullptr;
    return target && own && target->currency() != own->currency();
}

// Hands out the working dictionary's own list, not a copy, so a change made through the pointer is
// what IsSplit and Split_UpdateTotal see next. The pointer holds no longer than the dictionary
// does, and is null without one.
QList<QVariantMap> *TLMEntrySheet::splitTableLines()
{
    return state.editEntryDictionary ? &state.editEntryDictionary->splitLineItems : nullptr;
}

// Null when the entry, its account or the account's currency is missing; callers need a fallback,
// as Split_UpdateTotal has with its plain two decimals.
std::shared_ptr<TLMAmountFormatter> TLMEntrySheet::splitTableAmountFormatter() const
{
    TLMAccount *own = state.editEntry ? state.editEntry->account() : nullptr;
    return own && own->currency() ? own->currency()->formatter() : nullptr;
}

// Exchanged amounts are in the other account's currency, so this formatter comes from the transfer
// account and not from the entry's own. It is null under the same kind of conditions.
std::shared_ptr<TLMAmountFormatter> TLMEntrySheet::splitTableExchangedFormatter() const
{
    TLMAccount *target = transferAccount();
    return target && target->currency() ? target->currency()->formatter() : nullptr;
}

// The table itself is the record of whether the column is shown: a hidden column has no position
// and is reported as a negative number.
bool TLMEntrySheet::splitTableShowsExchangedColumn() const
{
    return splitTable->columnWithIdentifier(exchangedAmountKey) >= 0;
}

// Narrower than sheetIsLocked. With just the linked entry reconciled this is false, though the
// add, remove and clear buttons are disabled.
bool TLMEntrySheet::splitTableAmountsLocked() const
{
    return state.editEntry && state.editEntry->reconciled();
}

// Refreshes the one completion list that the edited column feeds. Any key other than the payee's
// and the category's is treated as the description's, so a new completing column would need a
// branch of its own.
void TLMEntrySheet::splitTableDetailDidChange(const QString &key)
{
    if (key == toFromKey)
        resetEntrySheetToFroms();
    else if (key == categoryKey)
        resetEntrySheetCategories();
    else
        resetEntrySheetDescriptions();
}

void TLMEntrySheet::splitTableSetUpCompletingCell(QVComboBox *box)
{
    QVComboBoxCell *cell = box->cell();
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    cell->setDataSource(this);
    cell->setDelegate(this);
    cell->setUsesDataSource(true);
    // Both preferences must be on: with matching items switched off, the list does not pop up by
    // itself even if popping up is allowed.
    cell->setAutomaticallyPopsUp(preferences.showMatchingItemsInEntryDetailMenus() &&
                                 preferences.automaticallyPopUpEntryDetailMenus());
    connect(box, &QLineEdit::textEdited, this, [this, cell] { completingTextDidChange(cell); });
    // The to/from and description cells offer to respell their other letter cases, as the boxes do.
    if (const int tag = box->property("tag").toInt(); tag == 100 || tag == 101)
        attachCaseVariantDelegate(qobject_cast<TLMEntryDetailComboBoxCell *>(cell), tag);
    // The reload comes last because the sheet has to be the cell's data source before there are
    // items to ask for.
    cell->reloadData();
}

// Amount cells are not combo boxes and leave at the first test. For the others the completion is
// ended first and the box's text read after that, so the category fill-in works with the text as
// it stands once editing is over.
void TLMEntrySheet::splitTableCellDidEndEditing(QWidget *cell, int column, int movement)
{
    auto *box = qobject_cast<QVComboBox *>(cell);
    if (!box)
        return;
    completingTextDidEndEditing(box->cell(), movement);
    if (column == TLMSplitTableModel::toFromColumn &&
        toFromActionRuns(movement, true, state.autofillDisabled))
        Split_ToFrom_Field(box->text());
}

// Gathers the payee and description controls that exist at this moment, row by row. A cell without
// a control, or with one of another type, fails the cast and is skipped, so the list may be
// shorter than two per row.
QList<TLMSplitTableComboBox *> TLMEntrySheet::splitEntryDetailCells() const
{
    QList<TLMSplitTableComboBox *> cells;
    for (int row = 0; row < splitModel->rowCount(); ++row)
        for (const int column :
             {int(TLMSplitTableModel::toFromColumn), int(TLMSplitTableModel::descriptionColumn)})
            if (auto *cell = dynamic_cast<TLMSplitTableComboBox *>(
                    splitTable->indexWidget(splitModel->index(row, column))))
                cells << cell;
    return cells;
}

// The buttons.

void TLMEntrySheet::ClearSplit()
{
    if (!state.editEntryDictionary)
        return;
    splitTable->clearSelection();
    // Lists each row's index, so three lines give 0, 1, 2, and the lines go through the model in
    // one removal.
    QList<int> rows(state.editEntryDictionary->splitLineItems.size());
    std::iota(rows.begin(), rows.end(), 0);
    splitModel->removeLines(rows);
    // The field is zeroed by hand because Split_UpdateTotal leaves it alone once no line remains;
    // otherwise the old total would stay there as if it had been typed.
    amountField->setText(amountFormatter ? amountFormatter->stringForObjectValue(0.0)
                                         : QStringLiteral("0.00"));
    Split_SyncUI();
}

void TLMEntrySheet::Split_AddLineItem()
{
    if (!state.editEntryDictionary)
        return;
    QVariantMap line = TLMAccountEntrySplitLineItem().asDictionary();
    line.insert(categoryKey, QString(""));
    // The first line takes the amount typed on the main tab, which the split total then shows
    // again, instead of replacing it by nothing.
    if (!IsSplit()) {
        // A debit's lines are stored negative while its amount field is positive. 25.00 typed on a
        // debit becomes a line of -25, which Split_UpdateTotal turns back into 25.00. Text that
        // can't be read counts as 0, and without an exchange both amounts are the same.
        const double sign = isDebit() ? -1.0 : 1.0;
        const double amount = readAmount(amountField, amountFormatter.get()).value_or(0);
        const double exchanged =
            exchangeIsActive() ? readAmount(exchangedField, exchangedFormatter.get()).value_or(0) : amount;
        line.insert(amountKey, sign * amount);
        line.insert(exchangedAmountKey, sign * exchanged);
    }
    // The focus leaves any open cell before the model grows, so that cell's editing ends while its
    // row is still where it was.
    splitTable->setFocus(Qt::OtherFocusReason);
    splitModel->appendLine(line);
    // The new row's controls now, so that its first cell can be edited at once.
    splitTable->reloadCellViews();
    const int row = splitModel->rowCount() - 1;
    splitTable->selectRowAlone(row);
    std::ignore = splitTable->editColumn(0, row, true); // the first column is always editable
    // Comes after the line is in, since IsSplit is now true: this call locks the amount field and
    // fills it with the total.
    Split_SyncUI();
}

void TLMEntrySheet::Split_RemoveLineItem()
{
    if (!state.editEntryDictionary)
        return;
    // The rows are noted before the selection is cleared, as the selection is their one source.
    QList<int> rows;
    for (const QModelIndex &index : splitTable->selectionModel()->selectedRows())
        rows << index.row();
    splitTable->clearSelection();
    // A cell being edited lets go first.
    if (QWidget *focus = focusWidget(); focus && splitTable->isAncestorOf(focus)) {
        // An amount that can't be read would refuse to end its editing and hold the focus. Its
        // saved value is put back first so that the cell can close before its row is removed.
        if (auto *field = dynamic_cast<TLMSplitTableAmountField *>(focus); field && !field->textReads())
            field->restoreSavedValue();
        splitTable->setFocus(Qt::OtherFocusReason);
    }
    splitModel->removeLines(rows);
    resetEntrySheetToFroms();
    resetEntrySheetDescriptions();
    resetEntrySheetCategories();
    // After a single removal the row that moved into the gap is selected, or the new last one.
    // Removing row 2 of rows 0 to 2 leaves two, and min(2, 1) selects row 1; removing row 0
    // selects the new row 0.
    const int remaining = splitModel->rowCount();
    // The current row moving on with the removal selects nothing of its own accord.
    if (rows.size() != 1)
        splitTable->clearSelection();
    else if (!splitTable->selectionModel()->hasSelection() && remaining > 0)
        splitTable->selectRowAlone(std::min(rows.first(), remaining - 1));
    Split_SyncUI();
}

// True when the focus is outside a line edit or in an empty one. The completing cells are line
// edits too, so deleting text in them does not remove the row.
bool TLMEntrySheet::removeButtonShouldPerformKeyEquivalent() const
{
    const auto *edit = qobject_cast<const QLineEdit *>(focusWidget());
    return !edit || edit->text().isEmpty();
}

// The sync and the total.

void TLMEntrySheet::Split_SyncUI()
{
    // Everything below is derived afresh from the dictionary, the accounts and the selection, so
    // this can be called after any change to them. It changes no line.
    const bool split = IsSplit();
    const bool locked = sheetIsLocked();
    TLMAccount *own = state.editEntry ? state.editEntry->account() : nullptr;
    if (split) {
        amountField->setEnabled(false);
        amountField->setToolTip(tr("This is a Split Entry so its Amount can't be changed."));
        exchangedField->setEnabled(false);
        exchangeHelperButton->setEnabled(false);
        exchangedField->setToolTip(tr("This is a Split Entry so its Exchanged Amount can't be changed."));
    } else {
        const std::shared_ptr<TLMAccountEntry> mirror =
            state.editEntryDictionary ? state.editEntryDictionary->linkedEntry : nullptr;
        const bool mirrorLocked = mirror && mirror->reconciled();
        // A reconciled linked entry fixes this amount only when both accounts share a currency,
        // because both sides then carry the same figure. Between two currencies the amount stays
        // open, and the exchanged field below is locked instead.
        const bool amountLocked =
            (state.editEntry && state.editEntry->reconciled()) ||
            (mirrorLocked && own && mirror->account() && mirror->account()->currency() == own->currency());
        amountField->setEnabled(!amountLocked);
        amountField->setToolTip(
            amountLocked ? tr("This Entry or its linked Entry is reconciled so its Amount can't be changed.")
                         : QString());
        exchangedField->setEnabled(!mirrorLocked);
        exchangeHelperButton->setEnabled(!mirrorLocked && TLMSharedCurrencyExchangeHelper());
        exchangedField->setToolTip(mirrorLocked
                                       ? tr("This Transfer Entry's linked Entry is reconciled so its "
                                            "Exchanged Amount can't be changed.")
                                       : QString());
    }
    payeeBox->cell()->reloadData();
    payeeBox->setEnabled(true);
    clearSplitButton->setEnabled(split && !locked);
    removeLineItemButton->setEnabled(split && !locked && splitTable->selectionModel()->hasSelection());
    TLMAccount *target = transferAccount();
    splitExchangeHelperButton->setEnabled(split && !locked && target && own &&
                                          target->currency() != own->currency() &&
                                          TLMSharedCurrencyExchangeHelper());
    addLineItemButton->setEnabled(!locked);
    Split_UpdateTotal();
}

// Adds up the lines and shows the result in three ways: the tab's total, the badge's tint and, for
// a split entry, the main tab's amount fields. An absent amount counts as 0.
void TLMEntrySheet::Split_UpdateTotal()
{
    double total = 0;
    double exchangedTotal = 0;
    if (state.editEntryDictionary)
        for (const QVariantMap &line : std::as_const(state.editEntryDictionary->splitLineItems)) {
            total += line.value(amountKey).toDouble();
            exchangedTotal += line.value(exchangedAmountKey).toDouble();
        }
    // Rounded after adding, to drop the residue of binary fractions: 0.1 + 0.2 adds up to slightly
    // more than 0.3 and would otherwise be carried on.
    total = QVRoundToCents(total);
    exchangedTotal = QVRoundToCents(exchangedTotal);
    const std::shared_ptr<TLMAmountFormatter> formatter = splitTableAmountFormatter();
    // A debit's lines are negative: its total shows positive.
    const double shownTotal = isDebit() ? -total : total;
    splitTotalField->setText(formatter ? formatter->stringForObjectValue(shownTotal)
                                       : QString::number(shownTotal, 'f', 2));
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    if (preferences.useColorsForAccountBalancesAndTotals()) {
        // The tint goes by the stored sign and not by the shown one: a debit with lines of -25
        // shows 25.00 in the debits colour. A total of zero takes the deposits colour.
        QColor tint = ZARNNSColorAdditions::colorWithRGBAColor(total < 0 ? preferences.debitsColor()
                                                                         : preferences.depositsColor());
        tint.setAlphaF(0.95f);
        const QPixmap scoop = tintedScoop(tint);
        if (!scoop.isNull())
            splitTotalScoop->setPixmap(scoop);
        // Which colour the badge carries, for screen readers and tests.
        splitTotalScoop->setProperty("tint", tint);
    }
    // Without lines the amount fields belong to the user, and writing a total of 0 would wipe what
    // was typed.
    if (!IsSplit())
        return;
    // The absolute value differs from the shown total when a debit's lines add up to more than
    // zero: for 5 the tab shows -5.00 and the amount field gets 5.00. SplitTab_CanExit refuses to
    // leave the tab in that state.
    const double amount = isDebit() ? std::abs(total) : total;
    const double exchanged = isDebit() ? std::abs(exchangedTotal) : exchangedTotal;
    amountField->setText(amountFormatter ? amountFormatter->stringForObjectValue(amount)
                                         : QString::number(amount, 'f', 2));
    exchangedField->setText(exchangedFormatter ? exchangedFormatter->stringForObjectValue(exchanged)
                                               : QString::number(exchanged, 'f', 2));
}

// The tab.

void TLMEntrySheet::SplitTab_Enter()
{
    // The focus is moved only while the table is part of this window.
    if (splitTable->window() == this)
        splitTable->setFocus(Qt::OtherFocusReason);
    resetEntrySheetToFroms();
    resetEntrySheetDescriptions();
    resetEntrySheetCategories();
    // The wide limits let the user resize the sheet on this tab. The minimum width also counts in
    // SplitTab_Exit, which measures the sheet against it.
    setMinimumSize(400, 300);
    setMaximumSize(10000, 10000);
}

void TLMEntrySheet::showSplitAlert(const QString &statement, const QString &message)
{
    QVPrompt prompt;
    prompt.statement = statement;
    prompt.message = message;
    prompt.buttonTitles = {tr("OK")};
    prompt.returnButton = 0;
    prompt.iconName = QStringLiteral("alert_icon");
    std::ignore = QVPromptUser(prompt); // one button: nothing to decide
}

// Ends any open edit first, then checks the lines as stored, and stops at the first failure with
// one alert. False means the tab must stay. The watched pointer turns null if ending the edit
// destroys the cell, and the cast then finds nothing.
bool TLMEntrySheet::SplitTab_CanExit()
{
    // Ending a cell's editing: an amount its currency cannot read keeps the cell, and the tab.
    const QPointer<QWidget> edited = focusWidget();
    splitTable->setFocus(Qt::OtherFocusReason);
    if (auto *field = dynamic_cast<TLMSplitTableAmountField *>(edited.data());
        field && field->refusedEndOfEditing()) {
        field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!IsSplit())
        return true;
    const bool exchange = exchangeIsActive();
    double total = 0;
    double exchangedTotal = 0;
    for (const QVariantMap &line : std::as_const(state.editEntryDictionary->splitLineItems)) {
        const double amount = line.value(amountKey).toDouble();
        const double exchanged = line.value(exchangedAmountKey).toDouble();
        // Zero agrees with either sign: -10 with 0 passes, -10 with 9 is refused. The test is per
        // line, since opposite errors in two lines could cancel out in the totals.
        if (exchange && ((amount < 0 && exchanged > 0) || (amount > 0 && exchanged < 0))) {
            showSplitAlert(
                tr("One or more Split line items contains an Amount that is not of the same sign as "
                   "its Exchanged Amount."),
                tr("Amounts and Exchanged Amounts should have matching signs.  Check the Amount and "
                   "Exchanged Amount in each line item to be sure their signs match."));
            return false;
        }
        total += amount;
        exchangedTotal += exchanged;
    }
    // A debit's lines are negative: its total may not rise above zero.
    const double sign = isDebit() ? -1.0 : 1.0;
    // For a debit, lines of -30 and 10 total -20, which the sign turns into 20, and pass; -10 and
    // 30 give -20 and are refused. These sums aren't rounded, so the small margin keeps a residue
    // just below zero from counting as negative.
    if (sign * total < -0.001) {
        showSplitAlert(tr("Unable to proceed because the Split Total is less than zero."),
                       tr("Check each line item Amount and make sure they total zero or more."));
        return false;
    }
    if (exchange && sign * exchangedTotal < -0.001) {
        showSplitAlert(tr("Unable to proceed because the Exchanged Total is less than zero."),
                       tr("Check each line item Exchanged Amount and make sure they total zero or more."));
        return false;
    }
    return true;
}

// Remembers the view's size without the exchanged column, because that column adds its own width
// each time it is shown; storing the full width would make the view grow from sheet to sheet.
void TLMEntrySheet::SplitTab_Exit()
{
    QSizeF stored(splitView->size());
    const int exchangedColumn = splitTable->columnWithIdentifier(exchangedAmountKey);
    if (exchangedColumn >= 0) {
        const int columnWidth =
            splitTable->horizontalHeader()->sectionSize(splitTable->columns().logicalIndex(exchangedColumn));
        // No more is taken off than the sheet stands above its minimum width. If column and
        // spacing come to 93 and the sheet is 420 wide with a minimum of 400, the share is 20. The
        // max below keeps a negative share from widening the stored size.
        const int share = std::min(columnWidth + splitTableIntercellSpacingWidth, width() - minimumWidth());
        stored.setWidth(splitView->width() - std::max(0, share));
    }
    TLMPreferences::sharedPreferences()->setEntrySplitSectionSize(stored);
}

// The table's clicks and the payee fill-in.

void TLMEntrySheet::Split_Table_Field(const QModelIndex &clicked, Qt::KeyboardModifiers modifiers)
{
    Split_UpdateTotal();
    // Other flags, such as the keypad's, are dropped. A click with one of these four keys held is
    // about the selection, so it updates the total but opens no cell.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QModelIndexList selected = splitTable->selectionModel()->selectedRows();
    if (held || !clicked.isValid() || selected.size() != 1 || selected.first().row() != clicked.row())
        return;
    // The index has the model's column, while editColumn counts columns as they are shown; the two
    // differ once a column has been moved or hidden.
    std::ignore = splitTable->editColumn(splitTable->columns().position(clicked.column()), clicked.row(),
                                         true); // a locked cell stays as it is
}

// The point is in the viewport's coordinates, as indexAt expects. On a row the cell is edited,
// whatever the selection; on the empty area below, a line is added unless the sheet is locked.
void TLMEntrySheet::Split_Table_DoubleClick(const QPoint &point)
{
    const QModelIndex index = splitTable->indexAt(point);
    if (index.isValid()) {
        std::ignore = splitTable->editColumn(splitTable->columns().position(index.column()), index.row(),
                                             true); // a locked cell stays as it is
        return;
    }
    if (!sheetIsLocked())
        Split_AddLineItem();
}

// Fills the selected line's category when it is still empty, trying three sources in turn: the
// other lines, the main tab's payee and category, then the account's history. The first that
// yields a name wins.
void TLMEntrySheet::Split_ToFrom_Field(const QString &typed)
{
    if (!TLMPreferences::sharedPreferences()->autofillCategories() || !state.editEntryDictionary)
        return;
    QList<QVariantMap> &lines = state.editEntryDictionary->splitLineItems;
    const QModelIndexList selected = splitTable->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    if (row < 0 || row >= lines.size() || !lines[row].value(categoryKey).toString().isEmpty() ||
        typed.isEmpty())
        return;
    QString category;
    // Searched from the last line back, so the lowest match in the table wins: with the same payee
    // under Food in row 0 and Home in row 2, a new row 3 gets Home. A match without a category is
    // passed over.
    for (int other = int(lines.size()) - 1; other >= 0 && category.isEmpty(); --other) {
        if (other == row)
            continue;
        const QString payee = lines[other].value(toFromKey).toString();
        const QString found = lines[other].value(categoryKey).toString();
        if (!payee.isEmpty() && !found.isEmpty() && payee.compare(typed, Qt::CaseInsensitive) == 0)
            category = found;
    }
    if (category.isEmpty() && payeeBox->text().compare(typed, Qt::CaseInsensitive) == 0)
        category = categoryBox->text();
    TLMAccountsDocument *document = services.entrySheetDocument();
    if (category.isEmpty() && document && state.editEntry && state.editEntry->account()) {
        const QVUIID idee = state.editEntry->account()->lastCategoryForToFrom(typed, state.editEntry);
        if (const auto found = QVUIIDIsNull(idee) ? nullptr : document->categoryWithIdee(idee))
            category = found->fullName();
    }
    if (category.isEmpty())
        return;
    // The line is changed directly in the dictionary, past the model, so the cell has to be
    // reloaded here to show it.
    lines[row].insert(categoryKey, category);
    splitDelegate->reloadCell(row, TLMSplitTableModel::categoryColumn);
}

// The exchange helper over the lines.

void TLMEntrySheet::Split_ExchangeHelper_Button_Action()
{
    TLMCurrencyExchangeHelperInterface *helper = TLMSharedCurrencyExchangeHelper();
    TLMAccount *target = transferAccount();
    TLMAccount *own = state.editEntry ? state.editEntry->account() : nullptr;
    if (!target || !helper || !own || !state.editEntryDictionary)
        return;
    // The last typed value is stored first.
    setFocus(Qt::OtherFocusReason);
    // The helper works on the dictionary's lines, not on the cells. If it reports false, the cells
    // are left as they are; otherwise the exchanged column is reloaded row by row below.
    if (!TLMEntryTransferSupport::runSplitExchangeHelper(*helper, *state.editEntryDictionary, *own, *target,
                                                         splitExchangeHelperButton))
        return;
    for (int row = 0; row < splitModel->rowCount(); ++row)
        splitDelegate->reloadCell(row, TLMSplitTableModel::exchangedAmountColumn);
}

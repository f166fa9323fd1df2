// The preview's commands on entries: the three check boxes, Import and Import All, Resolve and
// Tax-Deductible, Remove with its question, Change, and the list's double click and keys. Each
// command reads the selection once and updates the total, the buttons and the menus once, however
// many entries it touched.
#include "importpreview/TLMImportPreviewController.h"

#include "foundation/dates/QVClock.h"
#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMEntryColumn.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QKeySequence>

namespace Col = TLMEntryColumn;

namespace {

// Shared by every controller; while it is empty, the removal question runs as a sheet on the
// window.
TLMImportPreviewController::EntryRemoveAlertRunner &alertRunner()
{
    static TLMImportPreviewController::EntryRemoveAlertRunner runner;
    return runner;
}

// The removal badge over the account's large icon.
QPixmap removalIcon(const TLMAccount &account)
{
    QImage base = TLMAccountIconAdditions::imageWithIconData(account.highResolutionIcon());
    // Missing or unusable icon data leaves a null image, and the badge would have nothing to sit
    // on.
    if (base.isNull())
        base = ZARNNSImageAdditions::imageNamed(QStringLiteral("multipleaccountsicon")).value(0);
    return QPixmap::fromImage(TLMScaledImageInRect(
        base, ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_remove")).value(0)));
}

bool isCheckBoxColumn(const QString &column)
{
    return column == Col::import || column == Col::cleared || column == Col::taxDeductible;
}

} // namespace

void TLMImportPreviewController::setEntryRemoveAlertRunner(EntryRemoveAlertRunner runner)
{
    alertRunner() = std::move(runner);
}

TLMImportEntryList TLMImportPreviewController::selectedImportEntries() const
{
    // An entry row's model row is its place in the list's entries, which are the preview's own
    // entries: no search of the preview's list per selected entry.
    TLMImportEntryList selected;
    const auto &listed = list->entries();
    auto *view = importEntries_OutlineView();
    for (const qint64 row : list->selectedEntriesRowIndexes()) {
        const int place = view->itemAtRow(row).row();
        // An invalid index has row -1, so a row the view no longer has is skipped here. An entry
        // of another type is skipped by the cast.
        if (place >= 0 && place < listed.size())
            if (auto entry = std::dynamic_pointer_cast<TLMImportEntry>(listed.at(place)))
                selected.append(std::move(entry));
    }
    return selected;
}

// The Import box goes through the state, since it alone changes the total. The cleared and
// tax-deductible boxes set the flag on the entry itself and renew its modified dates. A column
// that is none of the three changes nothing.
void TLMImportPreviewController::checkBoxClicked(TLMAccountEntry &entry, const QString &column)
{
    if (column == Col::import) {
        auto *imported = dynamic_cast<TLMImportEntry *>(&entry);
        if (!imported)
            return;
        // The state takes the owning pointer, which shared looks up. If the entry is not one of
        // the preview's, no tick changes and the list is only redrawn.
        if (const auto found = shared(imported))
            state->setEntryImport(found, !imported->import());
        list->redraw();
        ImportTotal_Field_Update();
        importEntries_Categories_Menu_Sync();
        return;
    }
    if (column == Col::cleared)
        entry.setCleared(!entry.cleared());
    else if (column == Col::taxDeductible)
        entry.setTaxDeductible(!entry.isTaxDeductible());
    else
        return;
    // Only the cleared and tax-deductible boxes get here; ticking Import has returned above and
    // leaves the dates as they were.
    entry.setModifiedDates(QVTimeIntervalSinceReferenceDate());
    list->redraw();
}

void TLMImportPreviewController::ImportEntry_Import()
{
    const TLMImportEntryList selected = selectedImportEntries();
    if (selected.isEmpty())
        return;
    // A mixed selection is ticked as a whole: with two of three entries ticked, the first call
    // ticks all three and the next one unticks them.
    const bool allTicked =
        std::all_of(selected.cbegin(), selected.cend(), [](const auto &entry) { return entry->import(); });
    state->setEntriesImport(selected, !allTicked);
    list->reloadData();
    ImportTotal_Field_Update();
}

void TLMImportPreviewController::ImportEntry_ImportAll()
{
    // The test for empty matters because an empty preview would otherwise compare 0 with 0 and
    // count as fully ticked. With 4 of 5 entries ticked the command ticks the fifth; with 5 of 5
    // it unticks them all.
    const bool allTicked =
        !state->entriesToImport().isEmpty() && state->entriesToImport().size() == state->entries().size();
    state->setEntriesImport(state->entries(), !allTicked);
    list->redraw();
    ImportTotal_Field_Update();
}

// One routine serves both flags, with the getter and setter passed as member pointers. The import
// ticks are untouched, so the total needs no update.
void TLMImportPreviewController::markSelected(bool (TLMAccountEntry::*flag)() const,
                                              void (TLMAccountEntry::*setFlag)(bool))
{
    const TLMImportEntryList selected = selectedImportEntries();
    if (selected.isEmpty())
        return;
    // Decided once before the loop, so every entry gets the same value. If one of three lacks the
    // flag, all three get it; if none lacks it, all three lose it.
    const bool anyLacks = std::any_of(selected.cbegin(), selected.cend(),
                                      [flag](const auto &entry) { return !((*entry).*flag)(); });
    for (const auto &entry : selected)
        ((*entry).*setFlag)(anyLacks);
    list->reloadData();
}

void TLMImportPreviewController::ImportEntry_Resolve()
{
    markSelected(&TLMAccountEntry::cleared, &TLMAccountEntry::setCleared);
}

void TLMImportPreviewController::ImportEntry_MarkAsTaxDeductible()
{
    markSelected(&TLMAccountEntry::isTaxDeductible, &TLMAccountEntry::setTaxDeductible);
}

// The question appears only when the preference asks for it; otherwise the entries go at once.
// Speech is stopped in both cases, as it may be reading an entry about to leave.
void TLMImportPreviewController::EntryRemoveConfirm()
{
    const qsizetype count = list->selectedEntriesRowIndexes().size();
    if (count == 0)
        return;
    cancelSpeechRequests();
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    if (TLMPreferences::sharedPreferences()->entryRemoveConfirm()) {
        const std::unique_ptr<QVAlert> alert(
            QVAlert::alertWithTitle(QString(),
                                    count == 1 ? tr("Are you sure you want to remove this Entry?")
                                               : tr("Are you sure you want to remove the selected Entries?"),
                                    count == 1 ? tr("Click OK and this Entry won't be imported.")
                                               : tr("Click OK and these Entries won't be imported."),
                                    removalIcon(state->account()), {tr("OK"), tr("Cancel")}));
        if (!alert)
            return;
        // Button 1 is Cancel, the second title in the list above, so Escape keeps the entries.
        alert->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
        RememberFirstResponder();
        // The pointer is published only while the question runs and is cleared before the alert is
        // deleted at the end of this block, so runningEntryRemoveAlert never returns a deleted
        // alert.
        removeAlert = alert.get();
        const qint64 answer = alertRunner() ? alertRunner()(*alert) : alert->runAsSheetForWindow(window);
        removeAlert = nullptr;
        RestoreFirstResponder();
        // Answer 0 is OK, the first button. Every other answer leaves the entries in place.
        if (answer != 0)
            return;
    }
    ImportEntry_Remove();
}

void TLMImportPreviewController::ImportEntry_Remove()
{
    // The rows are read before the removal, as the place to select afterwards depends on where the
    // first removed row was.
    const std::vector<qint64> rows = list->selectedEntriesRowIndexes();
    const TLMImportEntryList selected = selectedImportEntries();
    if (selected.isEmpty())
        return;
    // The entries leave the state first and the list second. The selected list shares ownership of
    // them, so they stay alive until both are done.
    state->removeEntries(selected);
    TLMAccountEntryOutlineViewController::Entries gone;
    gone.reserve(selected.size());
    for (const auto &entry : selected)
        gone.append(entry);
    list->removeEntries(gone);
    // The selection goes to the row that moved up into the first gap, or to the last row when the
    // gap was at the end. Removing rows 3 and 4 of 10 selects row 3; removing row 9 leaves 9 rows
    // and selects row 8. An emptied list selects nothing.
    if (const qint64 shown = importEntries_OutlineView()->numberOfRows(); shown > 0)
        list->selectRow(rows.front() < shown ? rows.front() : shown - 1);
    list->redraw();
    // The total, buttons and menus are updated after the new selection is made, since the buttons
    // are set from it.
    ImportTotal_Field_Update();
    setEntryDependentButtons();
    importEntries_Types_Menu_Populate();
    importEntries_Categories_Menu_Sync();
}

// Settles three things before a sheet opens: the entry, the split line's index and the field for
// the focus. A clicked split row supplies its own entry and index. In every other case the
// selected entry is used, so a caller acting on a click must select that entry first.
void TLMImportPreviewController::ImportEntry_Change(qint64 clickedRow, const QString &clickedColumn)
{
    auto *view = importEntries_OutlineView();
    const QModelIndex item = clickedRow >= 0 ? view->itemAtRow(clickedRow) : QModelIndex();
    std::shared_ptr<TLMImportEntry> entry;
    qint64 lineIndex = -1;
    QString column = clickedColumn;
    // 1: a split row names its entry and its place; only the columns a split line has count.
    if (const TLMAccountEntrySplitLineItem *line =
            item.isValid() ? list->splitLineItemOfIndex(item) : nullptr) {
        entry = shared(line->entry());
        lineIndex = item.row();
        if (column != Col::description && column != Col::toFrom && column != Col::category &&
            column != Col::amount)
            column.clear();
    } else {
        entry = shared(list->selectedEntry());
    }
    // An entry that is neither a debit nor a deposit has no sheet. Returning here leaves the
    // earlier choice in the three members unchanged.
    if (!entry || (!entry->isDebit() && !entry->isDeposit()))
        return;
    // The check column leads to a field only for checks; for other entries the name is cleared and
    // the sheet chooses by preference.
    if (column == Col::check && !entry->isCheck())
        column.clear();
    // These must be set before the Populate calls below, which fill the sheet from them.
    editing = entry;
    editSplitLine = lineIndex;
    editField = column;
    // 2-4: the sheets fill themselves and take the focus by the chosen field.
    if (entry->isDebit()) {
        DebitSheet_Populate();
        DebitSheet_Open();
    } else {
        DepositSheet_Populate();
        DepositSheet_Open();
    }
}

void TLMImportPreviewController::importEntry_DoubleClick(const QModelIndex &item)
{
    if (!item.isValid())
        return;
    auto *view = importEntries_OutlineView();
    // The row is asked for by the first column's index, so it does not depend on which cell was
    // clicked.
    const qint64 row = view->rowForItem(item.siblingAtColumn(0));
    // A column beyond the list's descriptions gives an empty name, which ImportEntry_Change takes
    // as no particular field.
    const QString column =
        item.column() < list->columns().size() ? list->columns().at(item.column()).identifier : QString();
    if (TLMAccountEntry *entry = list->entryOfIndex(item)) {
        // The first click of the double click was the box's own click: the box is ticked or
        // unticked once, and no sheet opens.
        if (isCheckBoxColumn(column))
            return;
        // Selected first, because a row of -1 makes ImportEntry_Change read the selection.
        list->selectEntry(entry);
        ImportEntry_Change(-1, column);
        return;
    }
    if (const TLMAccountEntrySplitLineItem *line = list->splitLineItemOfIndex(item)) {
        list->selectEntry(line->entry());
        // The row is passed on here, since the selection names only the entry and the split line
        // must be found again from its row.
        ImportEntry_Change(row, column);
    }
}

// Gives no answer for a different outline. For this one, false means nothing was selected and true
// means the key was used, even if the entry has no sheet to open.
std::optional<bool> TLMImportPreviewController::outlineViewReturnKey(ZARNOutlineView *outline)
{
    if (outline != importEntries_OutlineView())
        return std::nullopt;
    TLMAccountEntry *entry = list->selectedEntry();
    if (!entry)
        return false;
    list->selectEntry(entry);
    ImportEntry_Change();
    return true;
}

std::optional<bool> TLMImportPreviewController::outlineViewDeleteBackward(ZARNOutlineView *outline)
{
    if (outline != importEntries_OutlineView())
        return std::nullopt;
    // The key takes the same path as the Remove button, question included. It counts as handled
    // even when the user cancels or nothing is selected.
    EntryRemoveConfirm();
    return true;
}

void TLMImportPreviewController::setEntryDependentButtons()
{
    const qsizetype count = list->selectedEntriesRowIndexes().size();
    importEntry_Button()->setEnabled(count > 0);
    importAll_Button()->setEnabled(count > 0);
    deleteEntry_Button()->setEnabled(count > 0);
    // Change works on a single entry, so two or more selected rows disable this button while
    // Remove stays enabled.
    editEntry_Button()->setEnabled(count == 1);
}

void TLMImportPreviewController::RememberFirstResponder()
{
    // The window's focusWidget is the child that last had the focus, even when the window is not
    // active.
    firstResponder = window->focusWidget();
}

void TLMImportPreviewController::RestoreFirstResponder()
{
    // The QPointer becomes null if the widget was deleted while the question was up; in that case
    // the focus is left where it is.
    if (firstResponder)
        firstResponder->setFocus();
    firstResponder = nullptr;
}

// OK on the deposit and debit sheets: the sheet's values go into the entry, its split lines, the
// transfer's mirror in the other account and both accounts, and every changed row is written, all
// inside one write guard. A failed write anywhere undoes the database and the objects in memory,
// shows the errors and leaves the sheet open with what the user typed, so that OK can be pressed
// again; nothing is reported stored that did not reach the working database.
#include "entries/TLMEntrySheet.h"

#include "entries/TLMEntryFieldReading.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/text/QVTextView.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cmath>

namespace {

// The type number of the mirrors that entry commands make; no account has a type of it.
constexpr int32_t transferTypeNumber = 100;

void dropPreferredLists(TLMAccount &account)
{
    account.invalidateCachedPreferredDepositDescriptions();
    account.invalidateCachedPreferredDebitDescriptions();
    account.invalidateCachedPreferredTos();
    account.invalidateCachedPreferredFroms();
}

// The expansion marks of a split entry in the three registers, by its split state before and now.
void followSplit(TLMAccountEntry &entry, bool wasSplit)
{
    const bool expand =
        entry.isSplit() && !wasSplit && TLMPreferences::sharedPreferences()->expandEntriesAfterSplitting();
    const bool collapse = !entry.isSplit() && wasSplit;
    if (!expand && !collapse)
        return;
    entry.setIsExpandedInEntry(expand);
    entry.setIsExpandedInReconcile(expand);
    entry.setIsExpandedInAllAccounts(expand);
}

} // namespace

std::optional<double> TLMEntrySheet::readAmount(const QLineEdit *field,
                                                const TLMAmountFieldFormatter *formatter)
{
    return TLMEntryFieldReading::readAmount(field, formatter);
}

std::optional<QVUIID> TLMEntrySheet::categoryForFullName(const QString &fullName)
{
    return TLMEntryFieldReading::categoryForFullName(services.entrySheetDocument(), fullName);
}

bool TLMEntrySheet::OK()
{
    TLMAccountsDocument *document = services.entrySheetDocument();
    TLMAccountEntry *entry = state.editEntry;
    if (!document || !entry || !entry->account())
        return false;
    // 1 to 4: the fields end their editing and the shown tab may refuse; nothing is changed yet.
    state.autofillDisabled = true;
    setFocus(Qt::OtherFocusReason);
    // An amount that is not wholly an amount is refused with the field and why, never stored as 0.
    // A disabled field shows what the program put there (a split's total), nothing typed.
    const bool amountReads =
        (!amountField->isEnabled() ||
         TLMEntryFieldReading::readAmountOrRefuse(amountField, amountFormatter.get()).has_value()) &&
        (!exchangedField->isVisibleTo(this) || !exchangedField->isEnabled() || !exchangedFormatter ||
         TLMEntryFieldReading::readAmountOrRefuse(exchangedField, exchangedFormatter.get()).has_value());
    // A check's number is a whole number no lower than the account's first check number.
    bool numberReads = true;
    if (isDebit() && checkNumberButton->isChecked()) {
        const int number = checkNumberField->text().trimmed().toInt(&numberReads);
        numberReads = numberReads && number >= checkNumberField->property("minimum").toInt();
    }
    const int tab = selectedTab();
    const bool mayLeave = amountReads && numberReads &&
                          (tab == splitTab   ? SplitTab_CanExit()
                           : tab == notesTab ? NotesTab_CanExit()
                                             : MainTab_CanExit());
    if (!mayLeave) {
        if (amountReads && !numberReads)
            checkNumberField->setFocus(Qt::OtherFocusReason);
        state.autofillDisabled = false;
        return false;
    }
    // 5, 6: a save in flight was made from the database before this change.
    document->cancelSaveOrSync();
    const bool stored = [&] {
        TLMEntryWriteGuard guard(*document, parentWidget());
        return guard.finish(guard.isOpen() && SaveValuesToEditEntry(guard));
    }();
    if (!stored) {
        // The sheet stays as the user left it, the counter raised until OK succeeds or Cancel.
        state.autofillDisabled = false;
        return false;
    }
    // 7 to 15.
    Close();
    services.entrySheetDidStore(*entry, sheetKind_);
    document->updateLastModifiedDate();
    // 16.
    state.editEntry = nullptr;
    state.newEntry.reset();
    document->setCanSaveOrSync(true, agent("OK"));
    return true;
}

bool TLMEntrySheet::SaveValuesToEditEntry(TLMEntryWriteGuard &guard)
{
    TLMAccountsDocument *document = services.entrySheetDocument();
    TLMAccountEntry &entry = *state.editEntry;
    TLMAccount &account = *entry.account();
    sqlite3 *database = document->database();
    const double sign = isDebit() ? -1.0 : 1.0;
    guard.recordEntry(entry);
    guard.recordAccount(account);
    guard.recordCategories();

    // 1 to 5.
    entry.setDate(QVNSDateAdditions::dateNumber(datePicker->dateValue()));
    const TLMAccountEntryTypeList kindTypes = isDebit() ? account.debitTypes() : account.depositTypes();
    const int typeIndex = typeButton->currentIndex();
    if (typeIndex >= 0 && typeIndex < kindTypes.size() && typeIndex < typeItems.size())
        entry.setType(typeItems[typeIndex].type);
    else if (typeIndex >= 0 && typeIndex == typeButton->count() - 1)
        entry.setType(QVUIIDNull());
    if (isDebit() && checkNumberButton->isChecked()) {
        entry.setIsCheck(true);
        entry.setCheckNumber(checkNumberField->text().trimmed().toInt());
    } else {
        entry.setIsCheck(false);
        if (isDebit())
            entry.setCheckNumber(0);
    }
    const double amount = sign * readAmount(amountField, amountFormatter.get()).value_or(0);
    entry.setAmount(amount);
    entry.setDescription(descriptionBox->text());
    entry.setToFrom(payeeBox->text());
    // 6, 7.
    const std::optional<QVUIID> category = categoryForFullName(categoryBox->text().trimmed());
    if (!category)
        return false;
    entry.setCategory(*category);
    entry.setCleared(clearedButton->isChecked());
    entry.setTaxDeductible(taxDeductibleButton->isChecked());
    entry.setNotes(notesText->toPlainText());
    // 8: the working dictionary keeps the names, so that OK can run again after a failure.
    entry.removeAllSplitLineItems();
    const QList<QVariantMap> lines =
        state.editEntryDictionary ? state.editEntryDictionary->splitLineItems : QList<QVariantMap>{};
    for (QVariantMap line : lines) {
        const std::optional<QVUIID> lineCategory =
            categoryForFullName(line.value(QStringLiteral("category")).toString().trimmed());
        if (!lineCategory)
            return false;
        line.insert(QStringLiteral("category"), QVUIIDAdditions::dataWithUIID(*lineCategory));
        entry.addSplitLineItem(std::make_shared<TLMAccountEntrySplitLineItem>(line));
    }
    // 9, 10.
    if (state.editEntryIsNew && state.newEntry)
        account.addNewEntry(state.newEntry);
    followSplit(entry, state.editEntryWasSplit);

    // 11: a payee, or a transfer with its mirror in the target account.
    const std::shared_ptr<TLMAccountEntry> found =
        entry.isLinked() ? document->entry_LinkedEntry(entry) : nullptr;
    const auto removeMirror = [&](const std::shared_ptr<TLMAccountEntry> &mirror) {
        // Wherever it is: a mirror found through a stale account identifier too.
        TLMAccount *holder = mirror->account();
        if (holder)
            guard.recordAccount(*holder);
        if (!mirror->removeFromSQLite3(database))
            return false;
        if (holder) {
            holder->removeEntry(mirror.get());
            holder->cacheRunningBalances();
            dropPreferredLists(*holder);
        }
        return true;
    };
    TLMAccount *target = static_cast<TLMAccount *>(accountsButton->currentData().value<void *>());
    const bool transfer = payeeLabelButton->selectedTag() != 0 && target && target != &account;
    std::shared_ptr<TLMAccountEntry> mirror;
    if (!transfer) {
        if (found && !removeMirror(found))
            return false;
        entry.setIsLinked(false);
        entry.setLinkedExchangedAmount(amount);
    } else {
        guard.recordAccount(*target);
        const std::shared_ptr<TLMAccount> linkedAccount = document->entry_LinkedAccount(entry);
        const bool sound = found && linkedAccount && linkedAccount.get() == found->account();
        if (sound && found->account() == target) {
            mirror = found;
        } else if (found && !removeMirror(found)) {
            return false;
        }
        if (!mirror) {
            mirror = TLMAccountEntry::make();
            mirror->setIdee(document->nextID());
            mirror->setType(QVUIIDMake(mirror->idee().creator, transferTypeNumber));
            mirror->setAccount(target);
            // The mirror goes to the target's own list, whichever folder it shows.
            TLMAccountEntryList own = target->entries();
            own.append(mirror);
            target->setEntries(own);
        }
        guard.recordEntry(*mirror);
        const bool sameCurrency = account.currency() == target->currency();
        double linkedExchanged = amount;
        if (!sameCurrency) {
            const std::shared_ptr<TLMCurrency> currency = target->currency();
            const auto formatter =
                currency ? std::make_unique<TLMAmountFieldFormatter>(currency->positiveFormatter()) : nullptr;
            linkedExchanged = sign * readAmount(exchangedField, formatter.get()).value_or(0);
        }
        entry.setIsLinked(true);
        entry.setLinkedExchangedAmount(linkedExchanged);
        entry.setLinkedAccount(target->idee());
        entry.setLinkedEntry(mirror->idee());
        entry.setToFrom(target->name());
        if (!document->entry_SyncToLinkedEntry(entry))
            entry.syncToEntry(*mirror);
        followSplit(*mirror, state.editEntryWasSplit);
        target->cacheRunningBalances();
        dropPreferredLists(*target);
        if (isDebit())
            account.setLastToAccount(target->idee());
        else
            account.setLastFromAccount(target->idee());
    }
    // 12 to 14.
    account.cacheRunningBalances();
    dropPreferredLists(account);
    std::ignore = document->recacheAllCategories(); // rebuilt in place
    const double now = QVTimeIntervalSinceReferenceDate();
    entry.setModifiedDates(now);
    if (state.editEntryIsNew)
        entry.setCreatedDate(now);
    // 15, 16.
    if (!entry.writeToSQLite3(database) || !account.writePostEntryEditDataToSQLite3(database))
        return false;
    if (mirror) {
        mirror->setModifiedDates(entry.modifiedDate());
        if (state.editEntryIsNew)
            mirror->setCreatedDate(mirror->modifiedDate());
        if (!mirror->writeToSQLite3(database) || !target->writePostEntryEditDataToSQLite3(database))
            return false;
    }
    return true;
}

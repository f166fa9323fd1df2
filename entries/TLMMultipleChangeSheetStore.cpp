// OK on the multiple-change sheet: the ticked fields go into every selected entry, the to/from
// makes, keeps or removes the other halves, the shared fields are copied to them, and every changed
// row is written, all inside one write guard. A failed write anywhere undoes the database and every
// entry, other half, account and new category in memory, shows the errors and leaves the sheet open
// with what the user chose.
//
// An other half's exchanged amount follows its own entry: within one currency it is the entry's
// amount; between two it is the exchanged field's value only when every entry gets the same amount,
// and otherwise each entry's own amount at the rate in force (the helper's, when the user accepted
// one, else the two currencies' rates).
#include "entries/TLMMultipleChangeSheet.h"

#include "entries/TLMEntryFieldReading.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryColumnBatch.h"
#include "store/rows/TLMEntryWriteGuard.h"
#include "store/rows/TLMLinkedHalves.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/buttons/QVEnableControlsButton.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/dates/ZARNTextDatePicker.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The type number of the other halves that entry commands make; no account has a type of it.
constexpr int32_t transferTypeNumber = 100;

bool isOn(const QVEnableControlsButton *box)
{
    return box->state() == QVEnableControlsButton::onState;
}

// A box's text, never the null text, which an entry would take for "keep the old one".
QString textOf(const QLineEdit *field)
{
    const QString text = field->text();
    return text.isNull() ? QStringLiteral("") : text;
}

// The accounts a change touches, each once, in the order met.
class NotedAccounts
{
public:
    void note(TLMAccount *account)
    {
        if (account && !seen.contains(account)) {
            seen.insert(account);
            list.append(account);
        }
    }
    const QList<TLMAccount *> &accounts() const { return list; }

private:
    QSet<TLMAccount *> seen;
    QList<TLMAccount *> list;
};

} // namespace

std::optional<double> TLMMultipleChangeSheet::readAmount(const QLineEdit *field,
                                                         const TLMAmountFieldFormatter *formatter)
{
    return TLMEntryFieldReading::readAmount(field, formatter);
}

std::optional<QVUIID> TLMMultipleChangeSheet::categoryForFullName(const QString &fullName)
{
    return TLMEntryFieldReading::categoryForFullName(services.multipleChangeSheetDocument(), fullName);
}

bool TLMMultipleChangeSheet::OK()
{
    TLMAccountsDocument *document = services.multipleChangeSheetDocument();
    if (!document || state.editEntries.isEmpty())
        return false;
    // 1: the fields end their editing; an amount that reads as no number keeps the sheet open.
    state.autofillDisabled = true;
    setFocus(Qt::OtherFocusReason);
    // A refused field is marked, takes the keyboard, and the alert names it and says why.
    const auto refused = [](QLineEdit *field, const TLMAmountFieldFormatter *formatter) {
        return !TLMEntryFieldReading::readAmountOrRefuse(field, formatter);
    };
    if ((isOn(amountChange) && refused(amountField, amountFormatter.get())) ||
        (isOn(toFromChange) && exchangedRowShown() && refused(exchangedField, exchangedFormatter.get()))) {
        state.autofillDisabled = false;
        return false;
    }
    // 2: a save in flight was made from the database before this change.
    document->cancelSaveOrSync();
    const bool stored = [&] {
        TLMEntryWriteGuard guard(*document, parentWidget());
        return guard.finish(guard.isOpen() && SaveValuesToEditEntries(guard));
    }();
    if (!stored) {
        // The sheet stays as the user left it, the counter raised until OK succeeds or Cancel.
        state.autofillDisabled = false;
        return false;
    }
    const QList<TLMAccountEntry *> changed = state.editEntries;
    Close();
    // 3 to 6.
    services.multipleChangeSheetDidStore(changed, storedInOwnRows);
    document->updateLastModifiedDate();
    // 7.
    state.editEntries.clear();
    state.editEntry = nullptr;
    document->setCanSaveOrSync(true, agent("MultipleChangeSheet_OK"));
    return true;
}

bool TLMMultipleChangeSheet::SaveValuesToEditEntries(TLMEntryWriteGuard &guard)
{
    TLMAccountsDocument *document = services.multipleChangeSheetDocument();
    if (!document || state.editEntries.isEmpty())
        return true;
    sqlite3 *database = document->database();
    storedInOwnRows = false;
    const QList<TLMAccountEntry *> &entries = state.editEntries;
    const TLMAccountEntry &reference = *entries.first();
    const double sign = reference.isDeposit() ? 1.0 : -1.0;
    NotedAccounts noted;
    guard.recordCategories();
    for (TLMAccountEntry *entry : entries) {
        guard.recordEntry(*entry);
        if (TLMAccount *own = entry->account()) {
            if (!noted.accounts().contains(own))
                guard.recordAccount(*own);
            noted.note(own);
        }
    }

    // The values of the ticked fields, read once.
    const std::optional<int32_t> date =
        isOn(dateChange) ? std::optional<int32_t>(QVNSDateAdditions::dateNumber(datePicker->dateValue()))
                         : std::nullopt;
    std::optional<QVUIID> type;
    const int typeIndex = typeButton->currentIndex();
    if (isOn(typeChange) && typeIndex >= 0 && typeIndex < typeItems.size() && !typeItems[typeIndex].separator)
        type = typeItems[typeIndex].type;
    const std::optional<double> amount =
        isOn(amountChange)
            ? std::optional<double>(sign * readAmount(amountField, amountFormatter.get()).value_or(0))
            : std::nullopt;
    const std::optional<QString> description =
        isOn(descriptionChange) ? std::optional<QString>(textOf(descriptionBox)) : std::nullopt;
    const std::optional<QString> toFrom =
        isOn(toFromChange) ? std::optional<QString>(textOf(toFromBox)) : std::nullopt;
    std::optional<QVUIID> category;
    if (isOn(categoryChange)) {
        category = categoryForFullName(categoryBox->text().trimmed());
        if (!category)
            return false;
    }
    const Qt::CheckState cleared = clearedButton->checkState();
    const Qt::CheckState taxDeductible = taxDeductibleButton->checkState();

    // 1 to 7.
    for (TLMAccountEntry *entry : entries) {
        if (date)
            entry->setDate(*date);
        if (type)
            entry->setType(*type);
        if (amount)
            entry->setAmount(*amount);
        if (description)
            entry->setDescription(*description);
        if (toFrom)
            entry->setToFrom(*toFrom);
        if (category) {
            entry->setCategory(*category);
            // A split entry shows its own category: its lines take the same one, so that it never
            // names one category while its lines hold others.
            for (const auto &line : entry->splitLineItems())
                line->setCategory(*category);
        }
        if (cleared != Qt::PartiallyChecked)
            entry->setCleared(cleared == Qt::Checked);
        if (taxDeductible != Qt::PartiallyChecked)
            entry->setTaxDeductible(taxDeductible == Qt::Checked);
    }

    // 8: the other halves. A removed half leaves its account's list and its row, with a tombstone.
    const auto removeOtherHalf = [&](const std::shared_ptr<TLMAccountEntry> &other) {
        TLMAccount *holder = other->account();
        if (holder) {
            if (!noted.accounts().contains(holder))
                guard.recordAccount(*holder);
            noted.note(holder);
        }
        guard.recordEntry(*other);
        if (!other->removeFromSQLite3(database))
            return false;
        if (holder)
            holder->removeEntry(other.get());
        return true;
    };
    // The other halves each entry ends with, by entry; new ones are written once, when filled.
    QHash<const TLMAccountEntry *, std::shared_ptr<TLMAccountEntry>> otherHalves;
    TLMAccountEntryList newHalves;
    if (toFrom) {
        const bool transfer = toFromLabelButton->selectedTag() != 0;
        TLMAccount *target = transfer ? selectedTransferAccount() : nullptr;
        if (target) {
            if (!noted.accounts().contains(target))
                guard.recordAccount(*target);
            noted.note(target);
        }
        // The rate in force between two currencies: the helper's when the user accepted one.
        const TLMEntryEditDictionary *dictionary =
            state.editEntryDictionary ? &*state.editEntryDictionary : nullptr;
        const auto converted = [&](const TLMAccount &own, double value) {
            const std::shared_ptr<TLMCurrency> source = own.currency();
            const std::shared_ptr<TLMCurrency> destination = target->currency();
            double rate =
                source && destination && destination->rate() > 0 ? source->rate() / destination->rate() : 1.0;
            int mode = 1;
            if (dictionary && dictionary->currencyExchangeRate && *dictionary->currencyExchangeRate > 0) {
                rate = *dictionary->currencyExchangeRate;
                mode = dictionary->currencyExchangeRateMode.value_or(1);
            }
            return QVRoundToCents(mode == 0 ? value / rate : value * rate);
        };
        const std::optional<double> exchangedShown =
            amount && exchangedRowShown()
                ? std::optional<double>(sign *
                                        readAmount(exchangedField, exchangedFormatter.get()).value_or(0))
                : std::nullopt;
        for (TLMAccountEntry *entry : entries) {
            const std::shared_ptr<TLMAccountEntry> other =
                entry->isLinked() ? document->entry_LinkedEntry(*entry) : nullptr;
            if (!transfer) {
                if (other && !removeOtherHalf(other))
                    return false;
                entry->setIsLinked(false);
                entry->setLinkedExchangedAmount(entry->amount());
                continue;
            }
            // An entry of the target account itself stays as it is.
            if (!target || entry->account() == target)
                continue;
            std::shared_ptr<TLMAccountEntry> half;
            if (other && other->account() == target) {
                half = other;
            } else {
                if (other && !removeOtherHalf(other))
                    return false;
                half = TLMAccountEntry::make();
                half->setIdee(document->nextID());
                half->setType(QVUIIDMake(half->idee().creator, transferTypeNumber));
                half->setAccount(target);
                newHalves.append(half);
            }
            otherHalves.insert(entry, half);
            entry->setIsLinked(true);
            entry->setLinkedAccount(target->idee());
            entry->setLinkedEntry(half->idee());
            entry->setToFrom(target->name());
            const bool sameCurrency = entry->account() && entry->account()->currency() == target->currency();
            entry->setLinkedExchangedAmount(sameCurrency     ? entry->amount()
                                            : exchangedShown ? *exchangedShown
                                                             : converted(*entry->account(), entry->amount()));
        }
        // The new halves join the target's own list at once, whichever folder it shows.
        if (!newHalves.isEmpty()) {
            TLMAccountEntryList own = target->entries();
            own.append(newHalves);
            target->setEntries(own);
        }
    }

    // 9: every other half takes the shared fields of its entry.
    TLMAccountEntryList changedHalves;
    const QSet<const TLMAccountEntry *> made = [&] {
        QSet<const TLMAccountEntry *> set;
        for (const auto &half : std::as_const(newHalves))
            set.insert(half.get());
        return set;
    }();
    // Looked up only now, once the halves that the to/from change removed are gone.
    TLMLinkedHalves halves(*document);
    for (TLMAccountEntry *entry : entries) {
        std::shared_ptr<TLMAccountEntry> half = otherHalves.value(entry);
        if (!half)
            half = halves.of(*entry);
        if (!half)
            continue;
        guard.recordEntry(*half);
        if (TLMAccount *holder = half->account()) {
            if (!noted.accounts().contains(holder))
                guard.recordAccount(*holder);
            noted.note(holder);
            // Within one currency both halves carry the same amount.
            if (entry->account() && holder->currency() == entry->account()->currency())
                entry->setLinkedExchangedAmount(entry->amount());
        }
        entry->syncToEntry(*half);
        if (!made.contains(half.get()))
            changedHalves.append(half);
    }

    // 10.
    for (TLMAccount *each : noted.accounts()) {
        // A change of categories, descriptions or flags leaves every balance as it was: the walk
        // over the whole account is made again only when a date, amount or list moved.
        each->cacheRunningBalancesIfChanged();
        each->invalidateCachedPreferredDepositDescriptions();
        each->invalidateCachedPreferredDebitDescriptions();
        each->invalidateCachedPreferredTos();
        each->invalidateCachedPreferredFroms();
        if (!each->writePostEntryEditDataToSQLite3(database))
            return false;
    }

    // 11: the entries, the halves made (written once, whole) and the halves changed.
    std::ignore = document->recacheAllCategories(); // rebuilt in place
    const double now = QVTimeIntervalSinceReferenceDate();
    for (const auto &half : std::as_const(newHalves)) {
        half->setModifiedDates(now);
        half->setCreatedDate(now);
    }
    // Only the ticked fields' columns are written, and the split lines of entries whose category
    // changed; the other halves take many shared fields and are rewritten whole.
    using namespace TLMEntryColumnBatch;
    Columns columns = LinkedExchangedAmount | Flags;
    if (date)
        columns |= Date;
    if (type)
        columns |= Type;
    if (amount)
        columns |= Amount;
    if (description)
        columns |= Description;
    if (category)
        columns |= Category;
    if (toFrom)
        columns |= ToFrom | LinkedEntry | LinkedAccount;
    // A date or amount moves balances of other rows; a to/from or an other half shows elsewhere.
    storedInOwnRows = !date && !amount && !toFrom && newHalves.isEmpty() && changedHalves.isEmpty();
    const auto splitLinesWritten = [&] {
        if (!category)
            return true;
        return std::all_of(entries.begin(), entries.end(), [&](const TLMAccountEntry *entry) {
            return !entry->isSplit() || entry->writeSplitLineItemsToSQLite3(database);
        });
    };
    return TLMEntryColumnBatch::write(entries, columns, database) && splitLinesWritten() &&
           (newHalves.isEmpty() || document->writeEntries(newHalves, database)) &&
           (changedHalves.isEmpty() || document->updateEntries(changedHalves, database));
}

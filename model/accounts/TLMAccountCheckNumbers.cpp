// Check numbering: the number a new check is offered, the highest number counted and the numbers
// in use. A counted check is a debit marked as a check and not excluded from automatic numbering;
// archiving excludes every check, so that numbering starts again after the starting number.
#include "model/accounts/TLMAccountRegister.h"

#include "model/records/TLMAccountsDocumentServices.h"

#include <algorithm>
#include <vector>

namespace {

bool isCountedCheck(const TLMAccountEntry &entry)
{
    return entry.isCheck() && !entry.excludedFromAutomaticCheckNumbering();
}

std::vector<qint64> countedCheckNumbers(const TLMAccountEntryPointers &debits)
{
    std::vector<qint64> numbers;
    for (const TLMAccountEntry *entry : debits) {
        if (isCountedCheck(*entry) && !entry->isDeposit())
            numbers.push_back(entry->checkNumber());
    }
    return numbers;
}

} // namespace

int32_t TLMAccount::highestCheckNumber()
{
    return highestCheckNumber(countedCheckNumbers(debits()), m_startingCheckNumber);
}

int32_t TLMAccount::highestCheckNumber(const std::vector<qint64> &numbers, int32_t starting)
{
    qint64 highest = -1;
    for (const qint64 number : numbers)
        highest = std::max(highest, number);
    return highest < starting ? starting - 1 : int32_t(highest);
}

int32_t TLMAccount::nextAvailableCheckNumber()
{
    return nextAvailableCheckNumber(countedCheckNumbers(debits()), m_startingCheckNumber, m_lastCheckNumber);
}

int32_t TLMAccount::nextAvailableCheckNumber(std::vector<qint64> numbers, int32_t startingNumber,
                                             int32_t lastNumber)
{
    // Worked in 64 bits, so that a last number at the end of the range does not wrap.
    const qint64 starting = startingNumber, last = lastNumber;
    if (last + 1 < starting)
        return startingNumber;
    const qint64 highest = highestCheckNumber(numbers, startingNumber);
    if (last > highest)
        return int32_t(highest + 1);
    if (last == highest || highest < 1)
        return int32_t(last + 1);

    // The first number after the last check written that no counted check takes. The debits in
    // check-number order put the counted checks first, by number, so their numbers in ascending
    // order are all the walk needs.
    std::sort(numbers.begin(), numbers.end());
    qint64 taken = last;
    std::optional<qint64> free;
    for (const qint64 number : numbers) {
        if (number < taken)
            continue;
        if (number > taken + 1) {
            free = taken + 1;
            break;
        }
        taken = number;
    }
    const qint64 found = free.value_or(taken);
    return int32_t(found == highest ? found + 1 : found);
}

QVIndexSet TLMAccount::checkNumbers()
{
    QVIndexSet numbers;
    TLMAccountRegister::forEachEntry(*this, [&](const TLMAccountEntry &entry) {
        if (isCountedCheck(entry) && entry.checkNumber() > 0)
            numbers.insert(entry.checkNumber());
    });
    return numbers;
}

bool TLMAccount::archiveCheckNumbers()
{
    TLMAccountEntryList archived;
    for (const auto &entry : allEntries()) {
        if (isCountedCheck(*entry)) {
            entry->setExcludedFromAutomaticCheckNumbering(true);
            archived.append(entry);
        }
    }
    // The document is asked even when there is nothing to store. When it cannot store the flags,
    // the checks stay counted: the register would otherwise show checks as archived that the
    // document still counts.
    if (m_accountsController && m_accountsController->updateEntryFlagsInEntries(archived))
        return true;
    for (const auto &entry : archived)
        entry->setExcludedFromAutomaticCheckNumbering(false);
    return false;
}

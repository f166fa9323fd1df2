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

} // namespace

int32_t TLMAccount::highestCheckNumber()
{
    int32_t highest = -1;
    for (const TLMAccountEntry *entry : debits()) {
        if (isCountedCheck(*entry) && !entry->isDeposit())
            highest = std::max(highest, entry->checkNumber());
    }
    return highest < m_startingCheckNumber ? m_startingCheckNumber - 1 : highest;
}

int32_t TLMAccount::nextAvailableCheckNumber()
{
    // Worked in 64 bits, so that a last number at the end of the range does not wrap.
    const qint64 starting = m_startingCheckNumber, last = m_lastCheckNumber;
    if (last + 1 < starting)
        return m_startingCheckNumber;
    const qint64 highest = highestCheckNumber();
    if (last > highest)
        return int32_t(highest + 1);
    if (last == highest || highest < 1)
        return int32_t(last + 1);

    // The first number after the last check written that no counted check takes. The debits in
    // check-number order put the counted checks first, by number, so their numbers in ascending
    // order are all the walk needs.
    std::vector<qint64> numbers;
    for (const TLMAccountEntry *entry : debits()) {
        if (isCountedCheck(*entry))
            numbers.push_back(entry->checkNumber());
    }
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

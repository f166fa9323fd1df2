// The account's list of schedules, its pending scheduled occurrences and the count of the
// entries it holds.
#include "model/accounts/TLMAccountRegister.h"

#include "model/schedules/TLMAccountSchedule.h"

#include <algorithm>

// The pointer is borrowed from the list's shared pointer, so it lasts only while something still
// holds the schedule. Null when no identifier matches.
TLMAccountSchedule *TLMAccount::scheduleWithIdee(const QVUIID &idee) const
{
    const auto found = std::find_if(m_schedules.begin(), m_schedules.end(), [&](const auto &schedule) {
        return QVUIIDEqual(schedule->idee(), idee);
    });
    return found == m_schedules.end() ? nullptr : found->get();
}

void TLMAccount::addSchedule(const std::shared_ptr<TLMAccountSchedule> &schedule)
{
    // The list is searched for the same object, not for an equal identifier, so adding one
    // schedule twice has no effect.
    if (!schedule || m_schedules.contains(schedule))
        return;
    schedule->setAccount(this);
    m_schedules.append(schedule);
}

void TLMAccount::removeSchedule(const TLMAccountSchedule *schedule)
{
    m_schedules.removeIf([schedule](const auto &each) { return each.get() == schedule; });
}

void TLMAccount::replaceSchedule(const TLMAccountSchedule *oldSchedule,
                                 const std::shared_ptr<TLMAccountSchedule> &newSchedule)
{
    if (!oldSchedule || !newSchedule)
        return;
    // The new schedule takes over the slot of the old one, so the list keeps its order. An old
    // schedule that isn't in the list leaves everything as it was.
    const auto found = std::find_if(m_schedules.begin(), m_schedules.end(),
                                    [oldSchedule](const auto &each) { return each.get() == oldSchedule; });
    if (found != m_schedules.end())
        *found = newSchedule;
}

int32_t TLMAccount::numberOfPendingScheduledEntries() const
{
    int32_t count = 0;
    if (!m_schedulesDisabled)
        for (const auto &schedule : m_schedules)
            count += schedule->numberOfPendingScheduledEntries();
    return count;
}

int32_t TLMAccount::numberOfPendingScheduledEntriesForDate(int32_t date) const
{
    int32_t count = 0;
    // Each schedule is asked for its dates from its own date to the given one: schedules with 2, 0
    // and 1 dates give 3. Disabled schedules give 0.
    if (!m_schedulesDisabled)
        for (const auto &schedule : m_schedules)
            count += int32_t(schedule->entryDatesFromDate(schedule->date(), date).size());
    return count;
}

bool TLMAccount::hasPendingScheduledEntries() const
{
    // Stops at the first schedule with something pending, where the count would go through them
    // all.
    return !m_schedulesDisabled &&
           std::any_of(m_schedules.begin(), m_schedules.end(),
                       [](const auto &schedule) { return schedule->numberOfPendingScheduledEntries() > 0; });
}

qsizetype TLMAccount::entryCount()
{
    // No entry list counts as 0. Folders hold their entries apart, so 10 entries plus folders of 3
    // and 4 give 17.
    qsizetype count = m_entries ? m_entries->size() : 0;
    for (const auto &folder : m_folders)
        count += folder->entries().size();
    return count;
}

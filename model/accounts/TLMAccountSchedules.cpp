// The account's list of schedules and the count of the entries it holds.
#include "model/accounts/TLMAccountRegister.h"

#include "model/schedules/TLMAccountSchedule.h"

#include <algorithm>

TLMAccountSchedule *TLMAccount::scheduleWithIdee(const QVUIID &idee) const
{
    const auto found = std::find_if(m_schedules.begin(), m_schedules.end(), [&](const auto &schedule) {
        return QVUIIDEqual(schedule->idee(), idee);
    });
    return found == m_schedules.end() ? nullptr : found->get();
}

void TLMAccount::addSchedule(const std::shared_ptr<TLMAccountSchedule> &schedule)
{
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
    const auto found = std::find_if(m_schedules.begin(), m_schedules.end(),
                                    [oldSchedule](const auto &each) { return each.get() == oldSchedule; });
    if (found != m_schedules.end())
        *found = newSchedule;
}

qsizetype TLMAccount::entryCount()
{
    qsizetype count = m_entries ? m_entries->size() : 0;
    for (const auto &folder : m_folders)
        count += folder->entries().size();
    return count;
}

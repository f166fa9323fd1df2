// Where a batch writer changes modification times in memory: the times before, put back unless the
// batch reached the database, so that memory and the table keep agreeing.
#pragma once

#include "model/entries/TLMAccountEntry.h"

#include <utility>
#include <vector>

class TLMEntryModifiedDates
{
public:
    TLMEntryModifiedDates() = default;
    TLMEntryModifiedDates(const TLMEntryModifiedDates &) = delete;
    TLMEntryModifiedDates &operator=(const TLMEntryModifiedDates &) = delete;
    ~TLMEntryModifiedDates() { keepIf(false); }

    void set(TLMAccountEntry &record, double date)
    {
        m_previous.emplace_back(&record, record.modifiedDate());
        record.setModifiedDate(date);
    }
    // Keeps the new times when `ok`, else puts the old ones back; answers `ok`.
    bool keepIf(bool ok)
    {
        if (!ok) {
            for (auto it = m_previous.rbegin(); it != m_previous.rend(); ++it)
                it->first->setModifiedDate(it->second);
        }
        m_previous.clear();
        return ok;
    }

private:
    std::vector<std::pair<TLMAccountEntry *, double>> m_previous;
};

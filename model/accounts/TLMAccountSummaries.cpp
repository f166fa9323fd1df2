// The account's summaries: the list in name order, the selection, and their rows, which the
// summary row functions store with the account as their owner.
#include "model/accounts/TLMAccountRegister.h"

#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryRows.h"

#include <algorithm>

bool TLMAccount::writeSummariesToSQLite3(sqlite3 *database) const
{
    return TLMWriteSummariesToSQLite3(m_summaries, m_idee, database);
}

bool TLMAccount::writeSummary(const TLMAccountSummary &summary, sqlite3 *database) const
{
    return TLMWriteSummaryToSQLite3(summary, m_idee, database);
}

bool TLMAccount::updateSummaryModifiedDate(TLMAccountSummary &summary, sqlite3 *database) const
{
    return TLMUpdateSummaryModifiedDateWithSQLite3(summary, m_idee, database);
}

bool TLMAccount::removeSummariesFromSQLite3(sqlite3 *database) const
{
    return removeSummariesForAccountIdee(m_idee, database);
}

bool TLMAccount::removeSummary(const TLMAccountSummary &summary, sqlite3 *database, int32_t style) const
{
    // No account identifier is passed here, unlike in the neighbouring calls: the summary and the
    // style are all that the row function gets.
    return TLMRemoveSummaryFromSQLite3(summary, database, style);
}

void TLMAccount::setSummaries(const QList<std::shared_ptr<TLMAccountSummary>> &summaries)
{
    m_summaries.clear();
    // Null pointers are dropped, because the lookups and the sort dereference each summary
    // unchecked. The given order is kept: unlike addSummary, this neither sorts nor hands out
    // entries.
    for (const auto &summary : summaries) {
        if (summary)
            m_summaries.append(summary);
    }
}

void TLMAccount::addSummary(const std::shared_ptr<TLMAccountSummary> &summary)
{
    if (!summary || m_summaries.contains(summary))
        return;
    // The summary receives the account's entries before it joins the list, so it is never listed
    // here without them.
    summary->setEntries(entries());
    m_summaries.append(summary);
    // Despite its name, nameIsGreaterThan is a three-way comparison: a negative result puts a
    // before b. The stable sort leaves summaries that compare equal in the order they were added.
    std::stable_sort(m_summaries.begin(), m_summaries.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
}

void TLMAccount::removeSummary(const TLMAccountSummary *summary)
{
    m_summaries.removeIf([summary](const auto &each) { return each.get() == summary; });
}

void TLMAccount::selectSummaryAtIndex(qsizetype index)
{
    // An index out of range, such as -1 or 3 with three summaries, keeps the previous selection
    // instead of clearing it.
    if (index >= 0 && index < m_summaries.size())
        m_selectedSummary = m_summaries.at(index);
}

TLMAccountSummary *TLMAccount::summaryWithIdee(const QVUIID &idee) const
{
    const auto found = std::find_if(m_summaries.begin(), m_summaries.end(),
                                    [&](const auto &summary) { return QVUIIDEqual(summary->idee(), idee); });
    return found == m_summaries.end() ? nullptr : found->get();
}

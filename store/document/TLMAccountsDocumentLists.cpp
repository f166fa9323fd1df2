// The document's own lists of accounts, smart folders and summaries: adding and removing, lookups
// by identifier, the All Accounts summary selection, and the smart folders' rows and order. Each
// list holds an object once (identity).
#include "store/document/TLMAccountsDocument.h"

#include "model/accounts/TLMAccount.h"
#include "model/filters/TLMFilter.h"
#include "model/records/TLMRecordOrder.h"
#include "model/summaries/TLMAccountSummary.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <algorithm>

namespace {

constexpr const char *updateSmartFoldersOrderSQL = "UPDATE general SET smartFoldersOrder=?";

} // namespace

std::shared_ptr<TLMAccount> TLMAccountsDocument::accountWithIdee(const QVUIID &idee) const
{
    return TLMRecordWithIdee(m_accounts, idee);
}

TLMFilter *TLMAccountsDocument::smartFolderWithIdee(const QVUIID &idee) const
{
    return TLMRecordWithIdee(m_smartFolders, idee).get();
}

TLMAccountSummary *TLMAccountsDocument::summaryWithIdee(const QVUIID &idee) const
{
    return TLMRecordWithIdee(m_summaries, idee).get();
}

TLMAccountSummary *TLMAccountsDocument::selectedSummary() const
{
    return m_selectedSummary ? m_selectedSummary : m_summaries.value(0).get();
}

void TLMAccountsDocument::selectSummaryAtIndex(qsizetype index)
{
    if (index >= 0 && index < m_summaries.size())
        m_selectedSummary = m_summaries.at(index).get();
}

void TLMAccountsDocument::addSmartFolder(const std::shared_ptr<TLMFilter> &filter)
{
    if (filter && !m_smartFolders.contains(filter))
        m_smartFolders.append(filter);
}

void TLMAccountsDocument::removeSmartFolder(const TLMFilter *filter)
{
    m_smartFolders.removeIf([filter](const auto &each) { return each.get() == filter; });
}

void TLMAccountsDocument::removeSmartFolderAtIndex(qsizetype index)
{
    if (index >= 0 && index < m_smartFolders.size())
        m_smartFolders.removeAt(index);
}

void TLMAccountsDocument::addSummary(const std::shared_ptr<TLMAccountSummary> &summary)
{
    // Twice in the list, a summary would be shown twice and stored as two rows.
    if (!summary || m_summaries.contains(summary))
        return;
    summary->setEntries({});
    m_summaries.append(summary);
    std::stable_sort(m_summaries.begin(), m_summaries.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
}

void TLMAccountsDocument::removeSummary(const TLMAccountSummary *summary)
{
    if (!summary || !m_summaries.removeIf([summary](const auto &each) { return each.get() == summary; }))
        return;
    // The selection is not owned: left as it was, it would point at a summary that may be gone.
    if (m_selectedSummary == summary)
        m_selectedSummary = nullptr;
}

bool TLMAccountsDocument::writeSmartFoldersToSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(
        database, "writeSmartFoldersToSQLite3", QVsqlite3ErrorScope::callers, [&] {
            return std::all_of(m_smartFolders.begin(), m_smartFolders.end(),
                               [&](const auto &filter) { return filter->writeToSQLite3(database); });
        });
}

bool TLMAccountsDocument::writeSmartFoldersOrderToSQLite3(sqlite3 *database) const
{
    TLMSQLiteStatement update;
    return update.prepare(database, updateSmartFoldersOrderSQL) &&
           update.bindText(TLMRecordOrderText(m_smartFolders)).stepDone();
}

// The document's own lists of accounts, smart folders and summaries: lookups by identifier, the
// All Accounts summary selection, and the smart folders' rows and order.
#include "store/TLMAccountsDocument.h"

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

// The pointer is borrowed: the list keeps the ownership, so a caller must not hold it past the
// folder's removal.
TLMFilter *TLMAccountsDocument::smartFolderWithIdee(const QVUIID &idee) const
{
    return TLMRecordWithIdee(m_smartFolders, idee).get();
}

TLMAccountSummary *TLMAccountsDocument::summaryWithIdee(const QVUIID &idee) const
{
    return TLMRecordWithIdee(m_summaries, idee).get();
}

// With nothing selected, the first summary in the list stands in. On an empty list `value(0)`
// gives a null pointer where an index would read past the end, so the result can be null.
TLMAccountSummary *TLMAccountsDocument::selectedSummary() const
{
    return m_selectedSummary ? m_selectedSummary : m_summaries.value(0).get();
}

bool TLMAccountsDocument::writeSmartFoldersToSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(
        database, "writeSmartFoldersToSQLite3", QVsqlite3ErrorScope::callers, [&] {
            // `all_of` stops at the first folder that fails, which makes the unit fail as a whole;
            // an empty list counts as written.
            return std::all_of(m_smartFolders.begin(), m_smartFolders.end(),
                               [&](const auto &filter) { return filter->writeToSQLite3(database); });
        });
}

bool TLMAccountsDocument::writeSmartFoldersOrderToSQLite3(sqlite3 *database) const
{
    TLMSQLiteStatement update;
    // Binding and stepping happen only after a successful prepare. The UPDATE has no WHERE, so it
    // relies on general holding a single row.
    return update.prepare(database, updateSmartFoldersOrderSQL) &&
           update.bindText(TLMRecordOrderText(m_smartFolders)).stepDone();
}

// The All Accounts smart folders and summaries in the working database: the smart folders each
// write their own rows (a folder taken out of the list keeps its row until it is removed), their
// order is a column of the general row, and the summaries are rewritten as a whole.
#include "store/TLMAccountsDocument.h"

#include "foundation/identifiers/QVUIID.h"
#include "model/TLMAccountSummaryRows.h"
#include "model/TLMFilter.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <algorithm>

bool TLMAccountsDocument::writeSmartFoldersToSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(
        database, "writeSmartFoldersToSQLite3", QVsqlite3ErrorScope::callers, [&] {
            return std::all_of(m_smartFolders.cbegin(), m_smartFolders.cend(),
                               [&](const auto &filter) { return filter->writeToSQLite3(database); });
        });
}

bool TLMAccountsDocument::writeSmartFoldersOrderToSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    QStringList identifiers;
    for (const auto &filter : m_smartFolders)
        identifiers.append(QVUIIDAdditions::stringFromUIID(filter->idee()));
    TLMSQLiteStatement update;
    return update.prepareCached(database, "UPDATE general SET smartFoldersOrder=?") &&
           update.bindText(identifiers.join(QLatin1Char(','))).stepDone();
}

bool TLMAccountsDocument::writeSummariesToSQLite3(sqlite3 *database) const
{
    return TLMWriteSummariesToSQLite3(m_summaries, TLMAllAccountsSummariesOwner(), database);
}

// The All Accounts summaries in the working database: one row, all of them, a touch of one, and
// a removal with its tombstone. The rows are the account summaries' own, with the owner {0, 0}.
#include "store/document/TLMAccountsDocument.h"

#include "model/accounts/TLMAccount.h"
#include "model/summaries/TLMAccountSummaryRows.h"

bool TLMAccountsDocument::writeSummaries()
{
    sqlite3 *handle = database();
    return handle && writeSummariesToSQLite3(handle);
}

bool TLMAccountsDocument::writeSummariesToSQLite3(sqlite3 *database) const
{
    return TLMWriteSummariesToSQLite3(m_summaries, TLMAllAccountsSummariesOwner(), database);
}

bool TLMAccountsDocument::writeSummary(const TLMAccountSummary &summary)
{
    sqlite3 *handle = database();
    return handle && writeSummary(summary, handle);
}

bool TLMAccountsDocument::writeSummary(const TLMAccountSummary &summary, sqlite3 *database) const
{
    return TLMWriteSummaryToSQLite3(summary, TLMAllAccountsSummariesOwner(), database);
}

bool TLMAccountsDocument::updateSummaryModifiedDate(TLMAccountSummary &summary)
{
    sqlite3 *handle = database();
    return handle && updateSummaryModifiedDate(summary, handle);
}

bool TLMAccountsDocument::updateSummaryModifiedDate(TLMAccountSummary &summary, sqlite3 *database) const
{
    return TLMUpdateSummaryModifiedDateWithSQLite3(summary, TLMAllAccountsSummariesOwner(), database);
}

bool TLMAccountsDocument::removeSummariesFromSQLite3(sqlite3 *database) const
{
    return TLMAccount::removeSummariesForAccountIdee(TLMAllAccountsSummariesOwner(), database);
}

bool TLMAccountsDocument::removeSummary(const TLMAccountSummary &summary, sqlite3 *database,
                                        int32_t trackRemovesStyle) const
{
    return TLMRemoveSummaryFromSQLite3(summary, database, trackRemovesStyle);
}

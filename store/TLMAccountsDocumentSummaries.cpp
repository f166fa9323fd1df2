// The All Accounts summaries in the working database, rewritten as a whole.
#include "store/TLMAccountsDocument.h"

#include "model/summaries/TLMAccountSummaryRows.h"

bool TLMAccountsDocument::writeSummariesToSQLite3(sqlite3 *database) const
{
    return TLMWriteSummariesToSQLite3(m_summaries, TLMAllAccountsSummariesOwner(), database);
}

// Least forms of the background merge, until its full version replaces them: a merge is never
// prepared, so a save that needs one fails.

#include "store/TLMAccountsDocument.h"

std::optional<QVariantMap> TLMAccountsDocument::_preSyncActualDatabaseWithWorkingDatabase()
{
    return std::nullopt;
}

void TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseInBackground(const QVariantMap &) {}

QVariantMap TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabase(QVariantMap description)
{
    description.insert(QStringLiteral("accountsDocumentSync_Error"), 1);
    return description;
}

bool TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseCompleted(const QVariantMap &)
{
    return false;
}

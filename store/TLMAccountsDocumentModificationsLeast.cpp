// The least the save needs of the per-machine modification records: while the document keeps
// none, there is no record to write and no difference between two databases' records, so every
// save copies.

#include "store/TLMAccountsDocument.h"

bool TLMAccountsDocument::_writeModificationData()
{
    return true;
}

int TLMAccountsDocument::_syncIsNecessaryWithDatabaseAtPath(const QString &)
{
    return 0;
}

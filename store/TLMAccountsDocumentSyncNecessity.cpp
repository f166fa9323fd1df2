// The merge decision. Until the per-machine modification records are compared, every other
// database is taken to hold changes from elsewhere, so that nothing in it is passed over: a merge
// of a database without changes changes nothing.
#include "store/TLMAccountsDocument.h"

int32_t TLMAccountsDocument::_syncIsNecessaryWithDatabaseAtPath(const QString &)
{
    return 2;
}

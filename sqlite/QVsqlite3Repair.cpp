// No repair is made yet: every repair answers that it did not succeed and leaves the file as it was.
#include "sqlite/QVsqlite3Repair.h"

QVariantMap QVSQLite3RepairDatabase(const QString &, const QVariantMap &)
{
    return {{k_QVsqlite3_DatabaseRepair_Succeeded, false}};
}

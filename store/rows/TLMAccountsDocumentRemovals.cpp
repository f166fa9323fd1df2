// Removal rows for callers that delete records' rows by other means than the records' own
// writers, and the lookup of a recorded removal time. A merge of two copies of the document reads
// these rows to tell a removed record from one the other copy never had, so each row carries the
// time of the removal. The table name goes into the SQL text: only the removal tables of records
// are accepted.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

namespace {

const char *const removedTables[] = {"removedaccounts",  "removedcategories", "removedcheckaddresses",
                                     "removedentries",   "removedfilters",    "removedfolders",
                                     "removedschedules", "removedsummaries",  "removedtypes"};

// The program's own spelling of the table, or null after adding "unknownRemovedTableName".
const char *removedTableNamed(const QString &name)
{
    for (const char *table : removedTables) {
        if (name == QLatin1String(table))
            return table;
    }
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unknownRemovedTableName"), name);
    return nullptr;
}

QByteArray insertSQL(const char *table)
{
    return QByteArray("INSERT into ") + table + " (creator,number,removedDate) VALUES (?,?,?)";
}

bool insertRows(sqlite3 *database, const char *table, const QList<QVUIID> &identifiers)
{
    const double removedDate = QVTimeIntervalSinceReferenceDate();
    TLMSQLiteStatement insert;
    if (!insert.prepare(database, insertSQL(table).constData()))
        return false;
    for (const QVUIID &idee : identifiers) {
        insert.bindUIID(idee).bindDouble(removedDate);
        const bool stepped = insert.stepDone();
        insert.reset();
        if (!stepped)
            return false;
    }
    return true;
}

} // namespace

bool TLMAccountsDocument::addEntities(const QList<QVUIID> &identifiers, const QString &removedTableName,
                                      sqlite3 *database)
{
    const char *table = removedTableNamed(removedTableName);
    return table && QVsqlite3RunInSavepoint(database, "addEntitiestoRemovedTableNamedinSQLite3",
                                            [&] { return insertRows(database, table, identifiers); });
}

bool TLMAccountsDocument::addEntity(const QVUIID &idee, const QString &removedTableName, sqlite3 *database)
{
    const char *table = removedTableNamed(removedTableName);
    return table && database && insertRows(database, table, {idee});
}

double TLMAccountsDocument::removedDateForIdee(const QVUIID &idee, const QString &removedTableName,
                                               sqlite3 *database)
{
    const char *table = removedTableNamed(removedTableName);
    if (!table || !database || idee.creator == QVUIIDNullCreator)
        return 0.0;
    const QByteArray sql = QByteArray("SELECT removedDate FROM ") + table + " WHERE creator=? and number=?";
    TLMSQLiteStatement select;
    if (!select.prepare(database, sql.constData()))
        return 0.0;
    select.bindUIID(idee);
    return select.step() == SQLITE_ROW ? sqlite3_column_double(select, 0) : 0.0;
}

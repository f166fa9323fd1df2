// The document's check addresses and check payees: their loaders, which read the whole tables when
// the document opens, and their savers, which write the whole lists when the model is written into
// a new database. Each query names its columns in the order of the record's reader.
#include "store/document/TLMAccountsDocument.h"

#include "model/checks/TLMCheckAddress.h"
#include "model/checks/TLMCheckTo.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Replaces `list` with the records `read` makes of the rows of `sql`, skipping rows it makes
// nothing of; false, with the error added, when the query failed before its end.
template <typename Record>
bool loadRecords(sqlite3 *database, const QByteArray &sql, QList<std::shared_ptr<Record>> &list,
                 std::shared_ptr<Record> (*read)(sqlite3_stmt *))
{
    list.clear();
    TLMSQLiteStatement select;
    if (!select.prepare(database, sql.constData()))
        return false;
    int result = SQLITE_ROW;
    while ((result = select.step()) == SQLITE_ROW) {
        if (auto record = read(select))
            list.append(std::move(record));
    }
    return result == SQLITE_DONE;
}

// Writes every record of the list in list order; the first failure stops.
template <typename Record> bool writeRecords(const QList<std::shared_ptr<Record>> &list, sqlite3 *database)
{
    return std::all_of(list.begin(), list.end(),
                       [database](const auto &record) { return record->writeToSQLite3(database); });
}

} // namespace

bool TLMAccountsDocument::checkAddresses_Load()
{
    static const QByteArray sql =
        QByteArray("SELECT ") + TLMCheckAddress::SQLite3ColumnList + " FROM checkAddresses";
    if (!loadRecords(database(), sql, m_checkAddresses, &TLMCheckAddress::checkAddressWithSQLite3))
        return false;
    std::stable_sort(m_checkAddresses.begin(), m_checkAddresses.end(), [](const auto &a, const auto &b) {
        return a->toPrimaryAddressSecondaryIsGreaterThan(*b) < 0;
    });
    return true;
}

bool TLMAccountsDocument::checkAddresses_Save(sqlite3 *database)
{
    return QVsqlite3RunInSavepoint(database, "checkAddresses_Save", [&] {
        return QVsqlite3_exec_andAddError(database, "DELETE FROM checkAddresses") == SQLITE_OK &&
               writeRecords(m_checkAddresses, database);
    });
}

bool TLMAccountsDocument::checkAddresses_Save()
{
    sqlite3 *handle = database();
    return handle && checkAddresses_Save(handle);
}

bool TLMAccountsDocument::checkTos_Load()
{
    static const QByteArray sql = QByteArray("SELECT ") + TLMCheckTo::SQLite3ColumnList + " FROM checkTos";
    if (!loadRecords(database(), sql, m_checkTos, &TLMCheckTo::checkToWithSQLite3))
        return false;
    std::stable_sort(m_checkTos.begin(), m_checkTos.end(),
                     [](const auto &a, const auto &b) { return a->toIsGreaterThan(*b) < 0; });
    return true;
}

bool TLMAccountsDocument::checkTos_Save(sqlite3 *database)
{
    // No delete first: a payee missing from the list keeps its row.
    return QVsqlite3RunInSavepoint(database, "checkTos_Save",
                                   [&] { return writeRecords(m_checkTos, database); });
}

bool TLMAccountsDocument::checkTos_Save()
{
    sqlite3 *handle = database();
    return handle && checkTos_Save(handle);
}

// The steps SQLite plans for a statement, as the detail texts of EXPLAIN QUERY PLAN: tests look in
// them for full scans of tables that an index should spare.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

// Empty when the statement cannot be prepared.
inline QStringList TestQueryPlanDetails(sqlite3 *database, const QByteArray &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(database, "EXPLAIN QUERY PLAN " + sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return {};
    }
    QStringList details;
    while (sqlite3_step(statement) == SQLITE_ROW)
        details.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3))));
    sqlite3_finalize(statement);
    return details;
}

// The whole contents of a table as text, row by row in rowid order with every value's storage
// class, for tests that check a failed write left the table byte for byte as it was.
#pragma once

#include <QString>

#include <sqlite3.h>

inline QString TestTableDump(sqlite3 *database, const char *table)
{
    const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY rowid";
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(database, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return QStringLiteral("<unreadable>");
    QString dump;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const int type = sqlite3_column_type(statement, i);
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, i));
            const QByteArray value(bytes ? bytes : "", sqlite3_column_bytes(statement, i));
            dump += QStringLiteral("%1:%2|").arg(type).arg(QString::fromLatin1(value.toHex()));
        }
        dump += QLatin1Char('\n');
    }
    sqlite3_finalize(statement);
    return dump;
}

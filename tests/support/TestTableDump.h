// The whole contents of a table as text, row by row in rowid order with every value's storage
// class, for tests that check a failed write left the table byte for byte as it was.
#pragma once

#include <QString>
#include <QStringList>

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

// The rows one query answers as text: the columns of a row joined by '|', the rows by ';'.
inline QString TestQueryRows(sqlite3 *database, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    QStringList rows;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
        rows << row.join(u'|');
    }
    sqlite3_finalize(statement);
    return rows.join(u';');
}

// The first column of the rows one query answers, joined by ','.
inline QString TestQueryColumn(sqlite3 *database, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    QStringList values;
    sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return values.join(u',');
}

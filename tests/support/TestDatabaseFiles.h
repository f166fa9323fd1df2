// SQL on database files that no connection of the program holds open, for tests that prepare a
// package's files or read what the program left in them.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <sqlite3.h>

// Runs SQL that the test expects to succeed.
inline void execOnFile(const QString &path, const char *sql)
{
    sqlite3 *database = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &database), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_free(message);
    sqlite3_close(database);
}

// The first column of the first row as text, read-only ("" without a row).
inline QString textOnFile(const QString &path, const char *sql)
{
    sqlite3 *database = nullptr;
    QString text;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return text;
}

// Every row, read-only, its columns' text joined by "|" (empty when the file cannot be read).
inline QStringList rowsOnFile(const QString &path, const char *sql)
{
    sqlite3 *database = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList columns;
                for (int i = 0; i < sqlite3_column_count(statement); ++i)
                    columns << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
                rows << columns.join(QLatin1Char('|'));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return rows;
}

// Damages the named table (or index) of a database file that no connection holds open: its root
// page, found through sqlite_master and the file's page size, is overwritten with bytes that are no
// b-tree page. Reading the table then fails, and the file fails its integrity check. false when the
// table is not there or the file cannot be written.
inline bool corruptTableOnFile(const QString &path, const char *table)
{
    sqlite3 *database = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(database,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                       "WHERE name=?",
                       -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    const qint64 rootPage = found ? sqlite3_column_int64(statement, 0) : 0;
    const qint64 pageSize = found ? sqlite3_column_int64(statement, 1) : 0;
    sqlite3_finalize(statement);
    sqlite3_close(database);
    QFile file(path);
    return found && rootPage > 1 && file.open(QIODevice::ReadWrite) && file.seek((rootPage - 1) * pageSize) &&
           file.write(QByteArray(int(pageSize), char(0x5a))) == pageSize;
}

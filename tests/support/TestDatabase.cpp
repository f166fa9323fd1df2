/*
 * Opens a database file in the test's folder, either new or copied from the template, and runs the
 * test's SQL on it. Failures are reported as non-fatal test failures, so the test goes on after
 * them. close() nulls the handle, and reopen() builds on it.
 */
#include "support/TestDatabase.h"

#include "sqlite/QVsqlite3StatementCache.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <gtest/gtest.h>

TestDatabase::TestDatabase(const char *schema) : m_path(m_folder.filePath(QStringLiteral("Accounts.db")))
{
    EXPECT_EQ(sqlite3_open_v2(m_path.toUtf8().constData(), &m_handle,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    if (schema)
        exec(schema);
}

TestDatabase::TestDatabase(TemplateLayout, const char *sql)
    : m_path(m_folder.filePath(QStringLiteral("Accounts.db")))
{
    QString error;
    EXPECT_TRUE(TLMCopyTemplateDatabaseToPath(m_path, &error)) << error.toStdString();
    EXPECT_EQ(sqlite3_open_v2(m_path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    if (sql)
        exec(sql);
}

TestDatabase::~TestDatabase()
{
    close();
}

void TestDatabase::close()
{
    // Cached statements go first: with one left, sqlite3_close() returns SQLITE_BUSY and the
    // connection stays open.
    QVsqlite3FinalizeCachedStatements(m_handle);
    EXPECT_EQ(sqlite3_close(m_handle), SQLITE_OK) << "a statement of the connection is still in use";
    m_handle = nullptr;
}

void TestDatabase::reopen()
{
    close();
    // Without SQLITE_OPEN_CREATE, a file that has vanished fails here instead of coming back
    // empty.
    EXPECT_EQ(sqlite3_open_v2(m_path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
}

void TestDatabase::exec(const char *sql) const
{
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(m_handle, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << sql;
    sqlite3_free(message);
}

QString TestDatabase::text(const char *sql) const
{
    sqlite3_stmt *statement = nullptr;
    QString result;
    EXPECT_EQ(sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char *value = sqlite3_column_text(statement, 0);
        // An SQL NULL arrives as a null pointer and reads as "", just like a missing row;
        // integer() turns both into 0.
        result = QString::fromUtf8(value ? reinterpret_cast<const char *>(value) : "");
    }
    sqlite3_finalize(statement);
    return result;
}

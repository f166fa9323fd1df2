// A real SQLite database file in a throw-away folder, open for the lifetime of one test object.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

class TestDatabase
{
public:
    explicit TestDatabase(const char *schema = nullptr);
    // Starts from a copy of the program's template database, the layout of every new document,
    // then runs `sql` on it.
    struct TemplateLayout
    {
    };
    explicit TestDatabase(TemplateLayout, const char *sql = nullptr);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    sqlite3 *handle() const { return m_handle; }
    QString path() const { return m_path; }
    QString folder() const { return m_folder.path(); }

    // Closes the connection early, for tests that change the file itself.
    void close();
    // Closes the connection and opens the file again: what a write left on disk.
    void reopen();

    // Runs SQL that the test expects to succeed.
    void exec(const char *sql) const;
    // The first column of the first row as text ("" when there is no row).
    QString text(const char *sql) const;
    qint64 integer(const char *sql) const { return text(sql).toLongLong(); }
    // true while a transaction or savepoint is open on the connection.
    bool inTransaction() const { return !sqlite3_get_autocommit(m_handle); }

private:
    QTemporaryDir m_folder;
    QString m_path;
    sqlite3 *m_handle = nullptr;
};

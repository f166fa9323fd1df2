// A fresh copy of the template database in a private folder, made again for every round of a
// benchmark that writes.
#pragma once

#include "sqlite/QVsqlite3.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <tuple>

class BenchTemplateDatabase
{
public:
    ~BenchTemplateDatabase() { close(); }
    void reset()
    {
        close();
        const QString path = m_folder.filePath(QStringLiteral("Accounts.db"));
        QFile::remove(path);
        if (!TLMCopyTemplateDatabaseToPath(path) ||
            QVsqlite3_open_v2(path, &m_handle, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot make the benchmark's database");
    }
    void close()
    {
        if (m_handle)
            std::ignore = QVsqlite3_close(m_handle);
        m_handle = nullptr;
    }
    sqlite3 *handle() const { return m_handle; }
    void exec(const char *sql) const { sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr); }

private:
    QTemporaryDir m_folder;
    sqlite3 *m_handle = nullptr;
};

/*
 * Copies the template into the folder and opens the copy; when either step fails, the connection
 * is null.
 */
#include "support/TemplateDatabaseFile.h"

#include "store/TLMTemplateDatabase.h"

#include <sqlite3.h>

TemplateDatabaseFile::TemplateDatabaseFile() : m_path(m_folder.filePath(QStringLiteral("Accounts.db")))
{
    if (!m_folder.isValid() || !TLMCopyTemplateDatabaseToPath(m_path))
        return;
    // SQLite usually hands back a handle even when opening fails, so close() releases it and nulls
    // the pointer.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_database, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        close();
}

TemplateDatabaseFile::~TemplateDatabaseFile()
{
    close();
}

void TemplateDatabaseFile::close()
{
    sqlite3_close(m_database);
    m_database = nullptr;
}

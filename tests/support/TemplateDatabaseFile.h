// A fresh copy of the template database in a throw-away folder, open read-write, so that tests
// of any record class read and write the real layout of a new document.
#pragma once

#include <QString>
#include <QTemporaryDir>

struct sqlite3;

class TemplateDatabaseFile
{
public:
    TemplateDatabaseFile();
    ~TemplateDatabaseFile();
    TemplateDatabaseFile(const TemplateDatabaseFile &) = delete;
    TemplateDatabaseFile &operator=(const TemplateDatabaseFile &) = delete;

    // The copy's path; the file stays until the object is destroyed.
    QString path() const { return m_path; }
    // The open connection; null when the copy could not be made or opened.
    sqlite3 *database() const { return m_database; }
    // Closes the connection (for tests of readers that open the file themselves).
    void close();

private:
    QTemporaryDir m_folder;
    QString m_path;
    sqlite3 *m_database = nullptr;
};

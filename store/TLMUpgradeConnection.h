// The upgrade's own connection to the database file it brings to the current data version, and the
// ways its steps run their statements. The upgrade only ever works on a copy (a working database,
// a restore candidate, a merge's scratch copy): the connection keeps its rollback journal in memory
// and does not sync, so a long upgrade writes each page once; a crash leaves a broken copy behind,
// never a broken document.
#pragma once

#include <QString>

struct sqlite3;

class TLMUpgradeConnection
{
public:
    explicit TLMUpgradeConnection(const QString &path) : m_path(path) {}
    ~TLMUpgradeConnection() { abandon(); }
    TLMUpgradeConnection(const TLMUpgradeConnection &) = delete;
    TLMUpgradeConnection &operator=(const TLMUpgradeConnection &) = delete;

    const QString &path() const { return m_path; }
    sqlite3 *database() const { return m_database; }

    // Opens the file read-write (it must exist), distrusting its schema; false, with the error
    // added, when it cannot be opened or set up.
    [[nodiscard]] bool open();
    // Closes the connection; false, with the error added, when it would not close.
    [[nodiscard]] bool close();
    // After a failure: every statement still prepared on the connection is finalized and the
    // connection closed, which rolls back a transaction left open. Nothing is reported.
    void abandon();

    // Runs one of the program's own statements. The first form adds
    // "unableToExecDatabaseStatement" when it fails; the second adds the database wrappers' error.
    [[nodiscard]] bool execAddingNamedError(const char *sql) const;
    [[nodiscard]] bool exec(const char *sql) const;
    // Whether the file has a table of that name (letter case ignored); false also when its schema
    // cannot be read.
    [[nodiscard]] bool hasTable(const QString &name) const;

private:
    QString m_path;
    sqlite3 *m_database = nullptr;
};

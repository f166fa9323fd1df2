// A savepoint around one writer's statements. The constructor runs "SAVEPOINT name" and checks
// it; release() runs "RELEASE name"; a savepoint neither released nor rolled back by the end of
// its scope rolls back. A rollback is always "ROLLBACK TO name" followed by "RELEASE name", so
// that no transaction stays open after a failure and a later write on the same connection commits.
#pragma once

#include <QByteArray>

struct sqlite3;

class QVsqlite3Savepoint
{
public:
    // `name` is one of the program's own savepoint names (letters, digits and "_").
    QVsqlite3Savepoint(sqlite3 *database, const char *name);
    ~QVsqlite3Savepoint();
    QVsqlite3Savepoint(const QVsqlite3Savepoint &) = delete;
    QVsqlite3Savepoint &operator=(const QVsqlite3Savepoint &) = delete;

    // YES when "SAVEPOINT" succeeded and the savepoint is neither released nor rolled back.
    bool isOpen() const { return m_open; }

    // Keeps the changes. YES when they were released; a failed release rolls back and answers NO.
    bool release();
    // Undoes every change made since the savepoint and ends it.
    void rollback();

private:
    sqlite3 *m_database;
    QByteArray m_name;
    bool m_open = false;
};

// A savepoint around one writer's statements. The constructor runs "SAVEPOINT name" and checks
// it; release() runs "RELEASE name"; a savepoint neither released nor rolled back by the end of
// its scope rolls back. A rollback is "ROLLBACK TO name" followed by "RELEASE name", so that no
// transaction stays open after a failure and a later write on the same connection commits.
// A savepoint that began the transaction (no transaction was open before it) commits with its
// release. That commit can fail while another connection still reads the file (SQLITE_BUSY once
// the connection's busy timeout has run out); the savepoint then ends the whole transaction with
// "ROLLBACK", because a transaction left open would take every later write of the connection
// into it, each answered as a success, and all of them lost when the connection closes.
// Writers run their statements through QVsqlite3RunInSavepoint or QVsqlite3RunWriterInSavepoint.
#pragma once

#include <QByteArray>

#include <functional>

struct sqlite3;

class QVsqlite3Savepoint
{
public:
    // `name` is one of the program's own savepoint names (letters, digits and "_").
    QVsqlite3Savepoint(sqlite3 *database, const char *name);
    ~QVsqlite3Savepoint();
    QVsqlite3Savepoint(const QVsqlite3Savepoint &) = delete;
    QVsqlite3Savepoint &operator=(const QVsqlite3Savepoint &) = delete;

    // true when "SAVEPOINT" succeeded and the savepoint is neither released nor rolled back.
    bool isOpen() const { return m_open; }

    // Keeps the changes. true when they were released (committed, when the savepoint began the
    // transaction); a failed release adds the error "unableToExecDatabaseStatement", rolls back
    // and answers false.
    [[nodiscard]] bool release();
    // Undoes every change made since the savepoint and ends it; the whole transaction when the
    // savepoint began it.
    void rollback();

private:
    sqlite3 *m_database;
    QByteArray m_name;
    bool m_open = false;
    // No transaction was open when the savepoint began: its release is the commit.
    bool m_beganTransaction = false;
};

// Runs `body` inside the savepoint `name`: true only when the savepoint began, `body` answered true
// and the release succeeded; on any false every change since the savepoint is undone. A savepoint
// that cannot begin (a null database too) adds the savepoint's named error and `body` is not run.
// Errors go to the caller's error scope.
[[nodiscard]] bool QVsqlite3RunInSavepoint(sqlite3 *database, const char *name,
                                           const std::function<bool()> &body);

// Where a record writer collects its errors.
enum class QVsqlite3ErrorScope {
    // An invisible error scope of the writer's own, begun before the savepoint.
    own,
    // The caller's innermost scope.
    callers,
};

// A record writer's statements: a null database answers false at once and adds no error; otherwise as
// QVsqlite3RunInSavepoint, with the errors collected as `errors` says.
[[nodiscard]] bool QVsqlite3RunWriterInSavepoint(sqlite3 *database, const char *name,
                                                 QVsqlite3ErrorScope errors,
                                                 const std::function<bool()> &body);

/*
 * Edits whole database files through short-lived connections so that pair secrets stay with the
 * two documents that share them. Each entry point opens a Connection on the file to change,
 * attaches the second database when it needs one, changes the rows and finishes with a checked
 * close. The row changes that involve two databases run in one transaction, which the Connection's
 * destructor rolls back if a step fails. Errors go to the current thread's error controller, and
 * the entry points answer only true or false.
 */
#include "sync/TLMSyncExchangedFiles.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "sync/TLMSyncPairSecrets.h"

#include <QStringList>

#include <sqlite3.h>

namespace {

// One read-write connection to a file, closed (and its errors reported) on every way out; a failed
// step rolls back the transaction it left open.
class Connection
{
public:
    explicit Connection(const QString &path)
    {
        // Without SQLITE_OPEN_CREATE a missing file is a failure instead of a new, empty database.
        if (QVsqlite3_open_v2_andAddError(path, &m_database, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
            // SQLite can hand back a handle even when opening fails, and that handle still has to
            // be closed. The null left in m_database is what callers test through handle().
            std::ignore = QVsqlite3_close(m_database); // the failed open is reported
            m_database = nullptr;
            return;
        }
        // A quoted column name that the other file lacks must fail, not be read as a text.
        sqlite3_db_config(m_database, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_database, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    }
    ~Connection()
    {
        if (m_database) {
            // Autocommit is off only between BEGIN and the end of a transaction, so this is true
            // just when a chain stopped before its COMMIT.
            if (!sqlite3_get_autocommit(m_database))
                std::ignore = QVsqlite3_exec(m_database, "ROLLBACK"); // the failure is reported
            std::ignore = QVsqlite3_close(m_database);
        }
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    [[nodiscard]] sqlite3 *handle() const { return m_database; }
    // Closes with the error-adding close; true when the file is closed whole.
    [[nodiscard]] bool close()
    {
        // The member is emptied first, so the destructor does not close the same handle again.
        sqlite3 *database = std::exchange(m_database, nullptr);
        return QVsqlite3_close_andAddError(database) == SQLITE_OK;
    }

private:
    sqlite3 *m_database = nullptr;
};

bool exec(sqlite3 *database, const char *sql)
{
    if (QVsqlite3_exec(database, sql) == SQLITE_OK)
        return true;
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToExecDatabaseStatement"), QVsqlite3_statementErrorDetails(sql, database));
    return false;
}

// The file's path is bound, never spliced into the statement.
bool attach(sqlite3 *database, const QString &path, const char *sql)
{
    TLMSQLiteStatement attachment;
    return attachment.prepare(database, sql) && attachment.bindText(path).stepDone();
}

bool hasPairSecretColumn(sqlite3 *database, const char *schema)
{
    TLMSQLiteStatement select;
    return select.prepare(database, "SELECT 1 FROM pragma_table_info('synceddocuments',?) WHERE "
                                    "name='pairSecret'") &&
           select.bindText(QString::fromLatin1(schema)).step() == SQLITE_ROW;
}

// The document identifier of a general row, as stored bytes; nullopt after a reported failure.
std::optional<QByteArray> documentIDOf(sqlite3 *database, const char *sql)
{
    TLMSQLiteStatement select;
    if (!select.prepare(database, sql))
        return std::nullopt;
    // An empty general table ends the step with SQLITE_DONE, which is no SQLite error, so it is
    // reported here; without a row there is no identifier to work with.
    const int result = select.step();
    if (result == SQLITE_DONE)
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToStepDatabaseStatement"), QVsqlite3_statementErrorDetails(sql, database));
    if (result != SQLITE_ROW)
        return std::nullopt;
    // SQLite answers a null pointer for a zero-length blob as well as for NULL; both become an
    // empty array here, not a failure. The bytes are copied because the pointer is valid only as
    // long as the statement stays on this row.
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(select, 0));
    return QByteArray(bytes ? bytes : "", sqlite3_column_bytes(select, 0));
}

// This database's general columns in their order, each quoted as an identifier: "a","b",...
std::optional<QByteArray> quotedGeneralColumns(sqlite3 *database)
{
    TLMSQLiteStatement select;
    if (!select.prepare(database, "SELECT name FROM pragma_table_info('general','main') ORDER BY cid"))
        return std::nullopt;
    QByteArrayList columns;
    int result = SQLITE_ROW;
    while ((result = select.step()) == SQLITE_ROW)
        columns.append(QVsqlite3_quotedIdentifier(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)))));
    if (result != SQLITE_DONE || columns.isEmpty())
        return std::nullopt;
    return columns.join(',');
}

// The rows and the general row of the other side, and this document's row with the pair's secret.
bool rewriteRows(sqlite3 *database)
{
    // Both identifiers and the secret are read before anything is deleted: the steps below empty
    // main.synceddocuments and replace main.general, where they come from.
    const std::optional<QByteArray> ownID = documentIDOf(database, "SELECT documentID FROM main.general");
    const std::optional<QByteArray> peerID =
        documentIDOf(database, "SELECT documentID FROM syncDatabase.general");
    const std::optional<QByteArray> columns = quotedGeneralColumns(database);
    if (!ownID || !peerID || !columns)
        return false;
    const QByteArray pairSecret = TLMSyncPairSecretForDocument(database, *peerID);
    // Naming the columns on both sides makes the copy independent of their order in the other
    // file. For columns id and documentID it reads INSERT INTO main.general ("id","documentID")
    // SELECT "id","documentID" FROM syncDatabase.general. A column that only the other side has is
    // left out; one that only this side has makes the statement fail.
    const QByteArray copyGeneral =
        "INSERT INTO main.general (" + *columns + ") SELECT " + *columns + " FROM syncDatabase.general";

    TLMSQLiteStatement remove, insert;
    // The first failing step ends the chain with the transaction open, and the Connection then
    // rolls it back. This document may already be in the other side's list, so its row is removed
    // before it is added with today's date and does not appear twice. An empty pair secret leaves
    // that row without one.
    return exec(database, "BEGIN") && exec(database, "DELETE FROM main.synceddocuments") &&
           exec(database, "INSERT INTO main.synceddocuments (documentID,syncedDate) SELECT "
                          "documentID,syncedDate FROM syncDatabase.synceddocuments") &&
           remove.prepare(database, "DELETE FROM main.synceddocuments WHERE documentID=?") &&
           remove.bindBlob(*ownID).stepDone() &&
           insert.prepare(database,
                          "INSERT INTO main.synceddocuments (documentID,syncedDate) VALUES (?,?)") &&
           insert.bindBlob(*ownID).bindInteger(QVNSDateAdditions::dateNumber(QVCurrentDate())).stepDone() &&
           (pairSecret.isEmpty() || TLMSyncSetPairSecretForDocument(database, *ownID, pairSecret)) &&
           exec(database, "DELETE FROM main.general") && exec(database, copyGeneral.constData()) &&
           exec(database, "COMMIT");
}

// The copy's secrets replaced by the old working database's, but for the pair's own.
bool putBackRows(sqlite3 *database, const QByteArray &peerDocumentID)
{
    // A received table without the column gets it here, because the statements below name
    // pairSecret in either case. This runs before BEGIN and so commits on its own; a later failure
    // does not take the column away again.
    if (!hasPairSecretColumn(database, "main") &&
        !exec(database, "ALTER TABLE main.synceddocuments ADD COLUMN pairSecret BLOB"))
        return false;
    const bool oldSecrets = hasPairSecretColumn(database, "workingDatabase");
    TLMSQLiteStatement update;
    // Take a received list with the peer P and documents A and B, where the old database has a
    // secret for A only. P keeps the secret the file brought, A gets its old one, and B ends with
    // NULL whatever the file held. An old row C that has a secret but is missing from the list is
    // then added whole. If the old table has no such column, only P's value stays; IS NOT also
    // clears rows whose documentID is NULL, which <> would skip.
    return exec(database, "BEGIN") &&
           update.prepare(
               database,
               oldSecrets ? "UPDATE main.synceddocuments SET pairSecret=CASE WHEN documentID=?1 AND "
                            "typeof(pairSecret)='blob' THEN pairSecret ELSE (SELECT previous.pairSecret FROM "
                            "workingDatabase.synceddocuments previous WHERE "
                            "previous.documentID=synceddocuments.documentID AND "
                            "typeof(previous.pairSecret)='blob' LIMIT 1) END"
                          : "UPDATE main.synceddocuments SET pairSecret=NULL WHERE documentID IS NOT ?1") &&
           update.bindBlob(peerDocumentID).stepDone() &&
           (!oldSecrets ||
            exec(database,
                 "INSERT INTO main.synceddocuments (documentID,syncedDate,pairSecret) SELECT "
                 "previous.documentID,previous.syncedDate,previous.pairSecret FROM "
                 "workingDatabase.synceddocuments previous WHERE typeof(previous.pairSecret)='blob' "
                 "AND NOT EXISTS (SELECT 1 FROM main.synceddocuments kept WHERE "
                 "kept.documentID=previous.documentID)")) &&
           exec(database, "COMMIT");
}

} // namespace

bool TLMSyncClearPairSecrets(const QString &path)
{
    // The checked close comes last in the chain, so a file that fails to close counts as a
    // failure. VACUUM cannot run inside a transaction, so the update before it is left to commit
    // by itself.
    Connection connection(path);
    sqlite3 *database = connection.handle();
    if (!database)
        return false;
    // The cleared secrets' bytes are overwritten, and the rebuild leaves no free page behind that
    // still holds an older one.
    return exec(database, "PRAGMA secure_delete=ON") &&
           (!hasPairSecretColumn(database, "main") ||
            exec(database, "UPDATE synceddocuments SET pairSecret=NULL WHERE pairSecret IS NOT NULL")) &&
           exec(database, "VACUUM") && connection.close();
}

bool TLMSyncRewriteForPeer(const QString &mergedPath, const QString &peerPath)
{
    Connection connection(mergedPath);
    sqlite3 *database = connection.handle();
    // secure_delete has to be on before rewriteRows deletes anything. DETACH and VACUUM both fail
    // inside a transaction, so they must follow its COMMIT.
    return database && exec(database, "PRAGMA secure_delete=ON") &&
           attach(database, peerPath, "ATTACH DATABASE ? AS syncDatabase") && rewriteRows(database) &&
           exec(database, "DETACH DATABASE syncDatabase") && exec(database, "VACUUM") && connection.close();
}

bool TLMSyncPutBackPairSecrets(const QString &path, const QString &oldWorkingPath,
                               const QString &peerDocumentID)
{
    Connection connection(path);
    sqlite3 *database = connection.handle();
    // The old database is attached only to be read; the changes go to `main`, the file at `path`.
    // It is detached after putBackRows has committed.
    return database && attach(database, oldWorkingPath, "ATTACH DATABASE ? AS workingDatabase") &&
           putBackRows(database, peerDocumentID.toUtf8()) &&
           exec(database, "DETACH DATABASE workingDatabase") && connection.close();
}

/*
 * Reads, writes and rolls back the secret shared with another document, in a table whose secret
 * column may not exist yet. Every function looks for the column first, because a statement naming
 * a missing column would fail to prepare. A caller that may have to undo a write reads the old
 * secret first and hands it to the restore function afterwards.
 */
#include "sync/TLMSyncPairSecrets.h"

#include "sqlite/TLMSQLiteStatement.h"
#include "sync/TLMSyncMessages.h"

#include <sqlite3.h>

namespace {

[[nodiscard]] bool hasPairSecretColumn(sqlite3 *database)
{
    TLMSQLiteStatement select;
    return select.prepare(database,
                          "SELECT 1 FROM pragma_table_info('synceddocuments') WHERE name='pairSecret'") &&
           select.step() == SQLITE_ROW;
}

} // namespace

QByteArray TLMSyncPairSecretForDocument(sqlite3 *database, const QByteArray &otherDocumentID)
{
    if (!hasPairSecretColumn(database))
        return QByteArray();
    TLMSQLiteStatement select;
    // The type and length conditions make a NULL or malformed value look like no row, so callers
    // get either 32 bytes or nothing.
    if (!select.prepare(database, "SELECT pairSecret FROM synceddocuments WHERE documentID=? AND "
                                  "typeof(pairSecret)='blob' AND length(pairSecret)=32") ||
        select.bindBlob(otherDocumentID).step() != SQLITE_ROW)
        return QByteArray();
    return QByteArray(static_cast<const char *>(sqlite3_column_blob(select, 0)),
                      sqlite3_column_bytes(select, 0));
}

bool TLMSyncSetPairSecretForDocument(sqlite3 *database, const QByteArray &otherDocumentID,
                                     const QByteArray &secret)
{
    if (secret.size() != k_TLMSyncSecretSize || otherDocumentID.isEmpty())
        return false;
    if (!hasPairSecretColumn(database)) {
        TLMSQLiteStatement alter;
        if (!alter.prepare(database, "ALTER TABLE synceddocuments ADD COLUMN pairSecret BLOB") ||
            !alter.stepDone())
            return false;
    }
    TLMSQLiteStatement update, insert;
    if (!update.prepare(database, "UPDATE synceddocuments SET pairSecret=? WHERE documentID=?") ||
        !update.bindBlob(secret).bindBlob(otherDocumentID).stepDone())
        return false;
    // SQLite counts the rows the update matched, even when the value was already the same. Zero
    // therefore means that the document has no row yet, and one is inserted without a synced date.
    if (sqlite3_changes(database) > 0)
        return true;
    return insert.prepare(database, "INSERT INTO synceddocuments (documentID,pairSecret) VALUES (?,?)") &&
           insert.bindBlob(otherDocumentID).bindBlob(secret).stepDone();
}

bool TLMSyncRestorePairSecretForDocument(sqlite3 *database, const QByteArray &otherDocumentID,
                                         const QByteArray &previousSecret)
{
    if (!previousSecret.isEmpty())
        return TLMSyncSetPairSecretForDocument(database, otherDocumentID, previousSecret);
    // Without the column no secret can have been stored, so there is nothing to undo.
    if (!hasPairSecretColumn(database))
        return true;
    TLMSQLiteStatement remove, clear;
    // The delete comes first and takes the rows that have no synced date. What the update then
    // finds is a row with a real sync, which keeps its date and loses just the secret.
    return remove.prepare(database,
                          "DELETE FROM synceddocuments WHERE documentID=? AND syncedDate IS NULL") &&
           remove.bindBlob(otherDocumentID).stepDone() &&
           clear.prepare(database, "UPDATE synceddocuments SET pairSecret=NULL WHERE documentID=?") &&
           clear.bindBlob(otherDocumentID).stepDone();
}

#include "sync/TLMSyncReceivedDatabase.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "sync/TLMMergeInputCheck.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sqlite3.h>

namespace {

TLMSyncReceivedDatabaseState refuse(TLMSyncReceivedDatabaseState state, const char *error,
                                    const QString &path, const QString &why)
{
    QVLog(QStringLiteral("Refused the received database at %@: %@"), path, why);
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(error), path);
    return state;
}

// The file's header asks for a rollback journal (write and read versions 1). A file that asks for
// a write-ahead log would turn the working database into one whose recent writes live in a second
// file, which copies of the working database leave behind.
bool usesRollbackJournal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.at(18) == 1 && header.at(19) == 1;
}

// The identifier in the file's one general row, as its stored bytes; nothing when the file has not
// exactly one such row or cannot be read. The file is opened read-only and its schema distrusted.
std::optional<QByteArray> documentIDOf(const QString &path)
{
    sqlite3 *database = nullptr;
    std::optional<QByteArray> documentID;
    if (QVsqlite3_open_v2_foreign(path, &database, SQLITE_OPEN_READONLY) == SQLITE_OK) {
        sqlite3_stmt *select = nullptr;
        if (QVsqlite3_prepare_v2(database, "SELECT documentID FROM general", -1, &select) == SQLITE_OK &&
            sqlite3_step(select) == SQLITE_ROW) {
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(select, 0));
            documentID = QByteArray(bytes ? bytes : "", sqlite3_column_bytes(select, 0));
            // A second row would make "the document" of the file a guess.
            if (sqlite3_step(select) != SQLITE_DONE)
                documentID.reset();
        }
        QVsqlite3_finalize(select);
    }
    std::ignore = QVsqlite3_close(database); // read-only: nothing to lose
    return documentID;
}

} // namespace

TLMSyncReceivedDatabaseState TLMSyncCheckReceivedDatabase(const QString &path, qint64 announcedSize,
                                                          const QString &expectedDocumentID)
{
    using State = TLMSyncReceivedDatabaseState;
    const QFileInfo file(path);
    if (!file.isFile() || file.size() != announcedSize)
        return refuse(State::incomplete, "unableToSyncIncompleteDatabase", path,
                      QStringLiteral("%1 bytes of %2 announced")
                          .arg(file.isFile() ? file.size() : -1)
                          .arg(announcedSize));
    if (!usesRollbackJournal(path))
        return refuse(State::foreign, "unableToSyncForeignDatabase", path,
                      QStringLiteral("no rollback-journal database"));
    switch (TLMMergeCheckInputFile(path)) {
    case TLMMergeInputState::accountsDatabase:
        break;
    case TLMMergeInputState::olderDataVersion:
    case TLMMergeInputState::foreign:
        return refuse(State::foreign, "unableToSyncForeignDatabase", path,
                      QStringLiteral("no Accounts database of the current data version"));
    case TLMMergeInputState::damaged:
        return refuse(State::damaged, "unableToSyncDamagedDatabase", path, QStringLiteral("damaged layout"));
    }
    if (!TLMMergeCheckFileIntegrity(path, false, false))
        return refuse(State::damaged, "unableToSyncDamagedDatabase", path,
                      QStringLiteral("failed integrity check"));
    const std::optional<QByteArray> documentID = documentIDOf(path);
    if (!documentID)
        return refuse(State::foreign, "unableToSyncForeignDatabase", path,
                      QStringLiteral("not exactly one general row"));
    if (expectedDocumentID.isEmpty() || *documentID != expectedDocumentID.toUtf8())
        return refuse(State::otherDocument, "unableToSyncOtherDocumentDatabase", path,
                      QStringLiteral("another document's database"));
    return State::accepted;
}

// The identity text of a database file, read without the document's own connection: opening
// logs it, and backups and merges tell documents apart by it. Once the document is open the read
// is coordinated with the package's other users.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVLog.h"
#include "platform/QVFileCoordinator.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

namespace {

enum class DocumentIDColumn { documentID };

} // namespace

QString TLMAccountsDocument::loadDocumentIDFromDatabaseAtPath(const QString &path)
{
    if (m_openingState != openingStateOpen)
        return _loadDocumentIDFromDatabaseAtPath(path);
    QString documentID;
    QString coordinationError;
    if (!QVFileCoordinator::coordinateReadingItemAtURL(
            QUrl::fromLocalFile(path),
            [&](const QUrl &url) { documentID = _loadDocumentIDFromDatabaseAtPath(url.toLocalFile()); },
            &coordinationError))
        QVLog(QStringLiteral("%@"), coordinationError);
    return documentID;
}

QString TLMAccountsDocument::_loadDocumentIDFromDatabaseAtPath(const QString &path)
{
    sqlite3 *database = nullptr;
    QString documentID;
    if (QVsqlite3_open_v2_foreign_andAddError(path, &database, SQLITE_OPEN_READONLY) == SQLITE_OK) {
        TLMSQLiteStatement select;
        if (select.prepare(database, "SELECT documentID FROM general") && select.step() == SQLITE_ROW) {
            const QString stored = TLMSQLiteRow<DocumentIDColumn>(select).text(DocumentIDColumn::documentID);
            if (stored.size() >= 8)
                documentID = stored;
        }
    }
    // Best effort: a read-only connection changed nothing, and a failed close adds its own error.
    if (database)
        std::ignore = QVsqlite3_close_andAddError(database);
    return documentID;
}

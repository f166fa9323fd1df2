// The Help menu's Reset Account Preferences: the front document closes, the per-machine account
// preferences in its package's database are deleted, and the document opens again with the
// registers as they first were.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "model/preferences/TLMPreferences.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/saving/TLMPackageWriteCoordination.h"

#include <QDir>
#include <QUrl>

#include <sqlite3.h>

bool ZARNController::deleteAccountPreferencesOfPackage(const QUrl &package)
{
    bool deleted = false;
    TLMWritePackageWithCoordination(package, "resetAccountPreferences", [&](const QUrl &url) {
        if (TLMLoggingLevel >= 2)
            QVLog(QStringLiteral("%s began coordinated writing"), "resetAccountPreferences");
        sqlite3 *database = nullptr;
        const QString path = QDir(url.toLocalFile()).filePath(QStringLiteral("Accounts.db"));
        // SQLite can hand back a handle even when the open fails, so it is closed before leaving.
        // Without SQLITE_OPEN_CREATE, a package that has no Accounts.db fails here instead of
        // gaining an empty database.
        if (QVsqlite3_open_v2_andAddError(path, &database, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
            if (database)
                (void)QVsqlite3_close(database);
            return;
        }
        deleted = QVsqlite3_exec_andAddError(database, "DELETE FROM accountPreferences") == SQLITE_OK;
        // The close stands to the left of && so that it runs even after a failed DELETE. The
        // result is true only if both succeed, so a failed close also counts as a failed reset.
        deleted = QVsqlite3_close_andAddError(database) == SQLITE_OK && deleted;
    });
    return deleted;
}

void ZARNController::resetAccountPreferences()
{
    TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
    TLMAccountsDocument *document = documents.frontDocument();
    if (!document || !prefs)
        return;
    // The URL is copied while the document is still open, because the deletion and the reopening
    // need it after the close.
    const QUrl package = document->fileURL();
    const bool quitWhenClosed = prefs->quitWhenDocumentIsClosed();
    // Held off so that this close is not taken for the user closing the document. The old value
    // goes back below, whether or not the close succeeded.
    prefs->setQuitWhenDocumentIsClosed(false);
    // A document that refuses to close (a save that fails, a sheet up) keeps its preferences.
    const bool closed = documents.closeOpenDocument();
    if (closed) {
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        const QVErrorEntryRef scope = errors.beginErrorScopeWithTitle(
            tr("Unable to reset the account preferences of \"%1\".").arg(package.fileName()));
        if (!deleteAccountPreferencesOfPackage(package)) {
            if (!errors.hasActualErrors())
                errors.addErrorNamed(QString());
            errors.displayErrorsForParentWindow(nullptr);
        }
        errors.endErrorScope(scope);
    }
    prefs->setQuitWhenDocumentIsClosed(quitWhenClosed);
    // A failed deletion does not stop the reopening: its errors have been shown by then, and the
    // user gets the document back as it was.
    if (closed)
        openURL(package, package.toLocalFile());
}

// The document's one connection to its working database: opened on first use (the package's
// database made from the template and copied to the working path when they are missing), kept
// open, and closed by whoever needs the file itself.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <chrono>
#include <thread>

#include <sqlite3.h>

using namespace QVNSFileManagerAdditions;

namespace {

// Makes the package's database and the working copy when they are missing; false (with the error
// in the current scope) when the working database cannot be opened from them.
bool preparePackageAndWorkingDatabase(const QString &packagePath, const QString &workingPath)
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QString databasePath = QDir(packagePath).filePath(QStringLiteral("Accounts.db"));
    if (!QFile::exists(databasePath)) {
        QString description;
        if (!TLMCopyTemplateDatabaseToPath(databasePath, &description)) {
            QVLog(QStringLiteral("%@"), description);
            errors.addErrorNamed(QStringLiteral("unableToCreateDocumentDatabase"),
                                 QVFormat(QStringLiteral("%@:  %@\n%@:  %@\n\n%@"), TLMLocalized("Source"),
                                          TLMTemplateDatabasePath(), TLMLocalized("Destination"),
                                          databasePath, description));
            return false;
        }
    }
    if (!isAccessibleFileAtPath(packagePath)) {
        errors.addErrorNamed(QStringLiteral("documentNotWritable"),
                             QVFormat(QStringLiteral("Accounts document:  %@"), packagePath));
        return false;
    }
    if (!isAccessibleFileAtPath(databasePath)) {
        errors.addErrorNamed(QStringLiteral("databaseNotWritable"),
                             QVFormat(QStringLiteral("%@:  %@"), TLMLocalized("Database"), databasePath));
        return false;
    }
    if (!QFile::exists(workingPath)) {
        QVError error;
        if (!moreCompatibleCopyItemAtPath(databasePath, workingPath, &error)) {
            QVLog(QStringLiteral("%@"), error.description());
            errors.addErrorNamed(QStringLiteral("unableToCreateFile"),
                                 TLMDetailsForCopyItemAt(databasePath, workingPath, error));
            return false;
        }
    }
    return true;
}

} // namespace

sqlite3 *TLMAccountsDocument::database()
{
    // A background save's worker is copying the working file, which the connection left idle:
    // nothing uses it until the copy is made.
    if (m_database) {
        waitForBackgroundCopy();
        return m_database;
    }
    // A synchronous save's worker is compacting or copying the working file, and the save's wait
    // turns this thread's events: whatever runs in it waits for the worker rather than open the
    // file underneath it. The worker never waits for this thread.
    if (const QCoreApplication *application = QCoreApplication::instance();
        m_savingThreaded && application && QThread::currentThread() == application->thread())
        while (m_savingThreaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A background save's worker is copying the working file: it is opened once the copy is made.
    waitForBackgroundCopy();
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("openingDatabase"));
    sqlite3 *handle = nullptr;
    // A document without a file has no package to make its working database from: it opens the
    // working file it already has, or fails.
    const QString packagePath = fileURL().toLocalFile();
    if (packagePath.isEmpty() || preparePackageAndWorkingDatabase(packagePath, m_workingDatabasePath)) {
        // Read-write alone: a missing working file is not made empty here.
        std::ignore = QVsqlite3_open_v2_andAddError(m_workingDatabasePath, &handle, SQLITE_OPEN_READWRITE);
    }
    // The working file lives in this run's temporary folder: after a crash of the application the
    // next open of the document merges what it holds, which SQLite's journal keeps whole without
    // syncing. A power cut may leave it damaged; that open then keeps it beside the package rather
    // than merge it. The package's copy is the one made durable, by the save, which follows every
    // change within seconds.
    if (handle && !QVErrorController::errorScopeContainsError(scope)) {
        std::ignore = QVsqlite3_exec_andAddError(handle, "PRAGMA synchronous=OFF");
        sqlite3_commit_hook(handle, &TLMAccountsDocument::workingDatabaseCommitted, this);
    }
    if (handle && QVErrorController::errorScopeContainsError(scope)) {
        std::ignore = QVsqlite3_close_andAddError(handle);
        handle = nullptr;
    }
    errors.endErrorScope(scope);
    m_database = handle;
    return m_database;
}

int TLMAccountsDocument::workingDatabaseCommitted(void *document)
{
    // Commits on other threads are a save's or a merge's own, which need no save of their own, and
    // so are an open's and a save's preparation in this one.
    auto *self = static_cast<TLMAccountsDocument *>(document);
    if (const QCoreApplication *application = QCoreApplication::instance();
        application && QThread::currentThread() == application->thread() && self->m_ownWrites == 0)
        self->saveSoonAfterChange();
    return 0; // the commit goes ahead
}

bool TLMAccountsDocument::closeDatabase()
{
    if (!m_database)
        return true;
    if (QVsqlite3_close_andAddError(m_database) != SQLITE_OK)
        return false;
    m_database = nullptr;
    return true;
}

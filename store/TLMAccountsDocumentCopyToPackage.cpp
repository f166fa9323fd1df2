// The copy of the working database over the package's database, whole: a copy beside it renamed
// into its place, so that the package holds the old database or the whole new one. Only an open
// document coordinates the write with the package's other users.
#include "store/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "platform/QVFileCoordinator.h"
#include "store/TLMFileErrorDetails.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>

namespace {

void addError(const char *name, const QString &details)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

} // namespace

// True only when the file was really copied. A missing working database gives false with no error
// added, while a failed copy or a failed coordination is added to the current thread's error
// controller.
bool TLMAccountsDocument::_copyWorkingDatabaseToActualDatabaseWithCoordination(bool coordinate)
{
    QElapsedTimer elapsed;
    elapsed.start();
    if (!QFile::exists(m_workingDatabasePath))
        return false;
    // Set from inside the lambda, because the coordinator's own result tells whether coordination
    // worked, not whether the copy did. The lambdas hold references to this call's locals, so they
    // must have run before it returns.
    bool copied = false;
    const auto copy = [&](const QUrl &url) {
        if (url.isEmpty())
            return;
        // Built from the URL handed in, which under coordination is the coordinator's and need not
        // equal fileURL().
        const QString databasePath = QDir(url.toLocalFile()).filePath(QStringLiteral("Accounts.db"));
        QVError error;
        if (QVNSFileManagerAdditions::copyItemAtPathIntoItemAtPath(m_workingDatabasePath, databasePath,
                                                                   &error)) {
            copied = true;
            return;
        }
        QVLog(QStringLiteral("%@"), error.description());
        addError("unableToCopyFile", TLMDetailsForCopyItemAt(m_workingDatabasePath, databasePath, error));
    };
    // The file is copied only once the database has been closed; when closing fails, the package
    // is left as it was and the result is false.
    if (closeDatabase()) {
        if (coordinate && m_openingState == openingStateOpen) {
            QString coordinationError;
            if (!QVFileCoordinator::coordinateWritingItemAtURL(
                    fileURL(),
                    [&](const QUrl &url) {
                        if (TLMLoggingLevel >= 2)
                            QVLog(QStringLiteral("%s began coordinated writing"),
                                  "_copyWorkingDatabaseToActualDatabaseWithCoordination");
                        copy(url);
                    },
                    &coordinationError)) {
                QVLog(QStringLiteral("%@"), coordinationError);
                // The coordinator gives only a text, so it is wrapped in a QVError for the details
                // function, with EWOULDBLOCK as the code.
                addError("unableToPerformCoordinatedFileOperation",
                         TLMDetailsForItemAt(fileURL().toLocalFile(),
                                             QVError(QVErrorDomain, EWOULDBLOCK, coordinationError)));
            }
            if (TLMLoggingLevel >= 2)
                QVLog(QStringLiteral("%s ended coordinated writing"),
                      "_copyWorkingDatabaseToActualDatabaseWithCoordination");
        } else {
            copy(fileURL());
        }
    }
    // Runs after a failed close or copy as well; only the early return for a missing working
    // database skips it.
    updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("Time to copy working database to actual database:  %.4f"),
              elapsed.elapsed() / 1000.0);
    // elapsed() counts milliseconds, so the log line above shows 1234 as 1.2340 seconds.
    return copied;
}

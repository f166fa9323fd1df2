#include "store/saving/TLMBackgroundCopy.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "platform/QVFileModificationDate.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/opening/TLMWorkingCopyRecord.h"
#include "store/saving/TLMPackageWriteCoordination.h"

#include <QDir>

TLMBackgroundCopyResult TLMCopyWorkingDatabaseIntoPackage(const TLMBackgroundCopyRequest &request,
                                                          QVReplacedFile *replaced)
{
    TLMBackgroundCopyResult result;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    errors.removeAllErrors();
    TLMWritePackageWithCoordination(request.package, "saveInBackground", [&](const QUrl &url) {
        const QString packagePath = url.adjusted(QUrl::StripTrailingSlash).toLocalFile();
        result.packageDatabasePath =
            QDir::cleanPath(QDir(packagePath).filePath(QStringLiteral("Accounts.db")));
        if (QVFileStampAtPath(result.packageDatabasePath) != request.packageDatabaseBefore) {
            result.packageChanged = true;
            return;
        }
        QVError error;
        if (!QVNSFileManagerAdditions::copyItemAtPathIntoItemAtPath(
                request.workingPath, result.packageDatabasePath, &error, replaced)) {
            QVLog(QStringLiteral("%@"), error.localizedDescription());
            errors.addErrorNamed(
                QStringLiteral("unableToCopyFile"),
                TLMDetailsForCopyItemAt(request.workingPath, result.packageDatabasePath, error));
            return;
        }
        // Read while still under the coordinated write and before the working file may change
        // again: these say what was saved, not what the file is by the time the document hears.
        result.copied = true;
        result.packageDatabaseWritten = QVFileStampAtPath(result.packageDatabasePath);
        result.modificationData = request.modificationData;
        result.workingDate = QVFileModificationDateAtPath(request.workingPath);
        // The files as they match now; the caller writes the record once the document has heard.
        result.workingCopyRecord =
            TLMWorkingCopyRecordNow(request.workingPath, packagePath, request.documentID, request.opened);
    });
    result.errors = errors.errors();
    errors.removeAllErrors();
    return result;
}

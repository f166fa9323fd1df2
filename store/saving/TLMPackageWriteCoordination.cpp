/*
 * Runs a caller's writer inside a coordinated write and, built on that, swaps a finished package
 * into its final path. The wrapper returns nothing and reports only a coordination that failed, so
 * a writer has to hand its own outcome back through variables it captures, as the placement does.
 */
#include "store/saving/TLMPackageWriteCoordination.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVFileCoordinator.h"
#include "store/document/TLMFileErrorDetails.h"

#include <cerrno>

void TLMWritePackageWithCoordination(const QUrl &package, const char *accessor,
                                     const std::function<void(const QUrl &)> &writer)
{
    // Set by the callback and read right after the call, so a coordinator that reports success
    // without having called the writer still counts as a failure.
    bool granted = false;
    QString description;
    const bool ran = QVFileCoordinator::coordinateWritingItemAtURL(
        package,
        [&](const QUrl &url) {
            granted = true;
            if (TLMLoggingLevel >= 2)
                QVLog(QStringLiteral("%s began coordinated writing"), accessor);
            writer(url);
        },
        &description);
    if (!ran || !granted) {
        if (!description.isEmpty())
            QVLog(QStringLiteral("%@"), description);
        // Collected even when the description is empty and nothing was logged.
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToPerformCoordinatedFileOperation"),
            TLMDetailsForItemAt(package.toLocalFile(), QVError(QVErrorDomain, EWOULDBLOCK, description)));
    }
    // Logged on failure too: an end without a beginning means the writer was not called.
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("%s ended coordinated writing"), accessor);
}

bool TLMPlacePackageWithCoordination(const QString &building, const QString &path, const char *accessor)
{
    // Stays false both when the replacement fails and when the writer never runs, so both reach
    // the removal below.
    bool placed = false;
    TLMWritePackageWithCoordination(QUrl::fromLocalFile(path), accessor, [&](const QUrl &) {
        QVError error;
        placed = QVFileManagerPrivate::replaceItem(building, path, &error);
        if (!placed) {
            QVLog(QStringLiteral("%@"), error.description());
            QVErrorController::errorControllerForCurrentThread().addErrorNamed(
                QStringLiteral("unableToCreateDocument"),
                QVFormat(QStringLiteral("%@:  %@\n\n%@"), TLMLocalized("File"), path,
                         error.localizedDescription()));
        }
    });
    // A write that never ran left the finished package where it was built.
    if (!placed)
        std::ignore = QVFileManagerPrivate::removeItem(building); // best effort: a hidden leftover
    return placed;
}

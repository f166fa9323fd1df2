#include "platform/QVFileVersions.h"

QList<QVFileVersion> QVUnresolvedConflictVersionsOfItemAtURL(const QUrl &)
{
    return {};
}

bool QVWriteFileVersionToURL(const QVFileVersion &, const QUrl &, QString *errorDescription)
{
    // No version is ever listed, so none can be written.
    if (errorDescription)
        *errorDescription = QStringLiteral("This system keeps no versions of files.");
    return false;
}

void QVMarkFileVersionResolved(const QVFileVersion &) {}

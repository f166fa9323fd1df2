// The versions of a file that the platform keeps beside it: here, the unresolved conflict versions
// that a syncing service leaves. Linux has no store of document versions, and the syncing
// services leave their conflict copies of a package's database inside the package under names
// that the document treats as stray copies, so the list of unresolved versions is always empty.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

struct QVFileVersion
{
    // Where the version's contents can be read.
    QUrl url;
};

// The unresolved conflict versions of the item, oldest first.
QList<QVFileVersion> QVUnresolvedConflictVersionsOfItemAtURL(const QUrl &url);
// Writes the version's contents to a new item at the destination; false, with `errorDescription`
// filled, when it could not.
[[nodiscard]] bool QVWriteFileVersionToURL(const QVFileVersion &version, const QUrl &destination,
                                           QString *errorDescription);
// Marks the version resolved, so that it is no longer listed.
void QVMarkFileVersionResolved(const QVFileVersion &version);

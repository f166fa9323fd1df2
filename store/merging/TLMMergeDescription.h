// The work description of one background merge: the dictionary that travels from the preparation
// through the merge run to the completion. Its keys, and the codes of a run that failed.
#pragma once

#include <QString>

namespace TLMMergeDescription {

// Set by the preparation: the temporary copies of the package's database and of the working
// database (the merges go into the latter, which becomes the result), each file's modification
// date at the preparation (seconds since 1 January 2001), the package's path, and the generation.
inline const QString actualDatabaseTempFilePath =
    QStringLiteral("accountsDocumentSync_ActualDatabaseTempFilePath");
inline const QString actualDatabaseFileModificationDate =
    QStringLiteral("accountsDocumentSync_ActualDatabaseFileModificationDate");
inline const QString workingDatabaseTempFilePath =
    QStringLiteral("accountsDocumentSync_WorkingDatabaseTempFilePath");
inline const QString workingDatabaseFileModificationDate =
    QStringLiteral("accountsDocumentSync_WorkingDatabaseFileModificationDate");
inline const QString packagePath = QStringLiteral("accountsDocumentSync_PackagePath");
inline const QString saveOrSyncIDKey = QStringLiteral("saveOrSyncID");

// Set by the run: what it folded in (a list of maps, each either a conflict version's URL or a
// stray copy's name with its size and date as merged), whether the result holds changes from
// elsewhere, and, for a failed run, the code and its details.
inline const QString conflictVersions = QStringLiteral("accountsDocumentSync_ConflictVersions");
inline const QString conflictVersionURL = QStringLiteral("url");
inline const QString strayCopyName = QStringLiteral("name");
inline const QString strayCopySize = QStringLiteral("size");
inline const QString strayCopyModified = QStringLiteral("modifiedNanoseconds");
inline const QString reopenDocument = QStringLiteral("accountsDocumentSync_ReopenDocument");
inline const QString error = QStringLiteral("accountsDocumentSync_Error");
inline const QString errors = QStringLiteral("accountsDocumentSync_Errors");
inline const QString errorFilePath = QStringLiteral("accountsDocumentSync_ErrorFilePath");
inline const QString errorDescription = QStringLiteral("accountsDocumentSync_ErrorDescription");
inline const QString errorSourceFilePath = QStringLiteral("accountsDocumentSync_ErrorSourceFilePath");
inline const QString errorDestinationFilePath =
    QStringLiteral("accountsDocumentSync_ErrorDestinationFilePath");

enum ErrorCode : int {
    // The merge engine failed, or gave up because its generation was no longer current.
    mergeFailed = 1,
    // The package's database or one of its conflict versions was written by a newer version.
    packageDatabaseFromNewerVersion = 2,
    // A stray copy in the package was written by a newer version.
    strayCopyFromNewerVersion = 3,
    // A conflict version or a stray copy could not be copied to a temporary place.
    copyFailed = 4,
};

} // namespace TLMMergeDescription

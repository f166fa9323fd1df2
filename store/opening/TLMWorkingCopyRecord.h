// What a run keeps beside its working copy of a document, so that a later run can tell, should this
// one end without saving, whose copy it is and whether it holds changes the package lacks: the
// package's path and document identifier, what the package's database was when the copy last
// matched it, and what the copy itself was then.
//
// The working copy is the user's data until it is in the package: the sweep of ended runs' folders
// keeps every folder holding a copy whose record says it changed since (TLMRunFolderHoldsUnsavedChanges),
// and the next open of the document merges it (TLMAccountsDocumentOpening.cpp).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A database file as it stood: SQLite counts every committed change in its header, and a hot
// journal beside it means a change was under way.
struct TLMDatabaseFileState
{
    qint64 size = -1;
    qint64 modifiedNanoseconds = -1;
    quint32 changeCounter = 0;
    bool journal = false;

    bool operator==(const TLMDatabaseFileState &) const = default;
};

// The file's state; nullopt when it cannot be read.
[[nodiscard]] std::optional<TLMDatabaseFileState> TLMDatabaseFileStateAtPath(const QString &path);

struct TLMWorkingCopyRecord
{
    QString packagePath;
    QString documentID;
    // The package's database and the working copy when the copy last matched the package.
    TLMDatabaseFileState package;
    TLMDatabaseFileState saved;
    // Whether the open that made the copy had finished: until then every change to it is the
    // open's own (its creator, an upgrade, merges), which the next open makes again from the
    // package, and none is the user's.
    bool opened = false;
};

// The record kept beside the working copy at `workingPath`.
[[nodiscard]] QString TLMWorkingCopyRecordPath(const QString &workingPath);

// Records that the working copy at `workingPath` matches the package's database now. Written whole
// or not at all; false when it could not be written (the caller goes on: a missing record only
// loses the recovery, never the document).
[[nodiscard]] bool TLMRecordWorkingCopyMatchesPackage(const QString &workingPath, const QString &packagePath,
                                                      const QString &documentID, bool opened);
// The same in two steps: the record of the files as they are now, which may be written later
// (nullopt when the working copy's state cannot be read), and its write.
[[nodiscard]] std::optional<TLMWorkingCopyRecord> TLMWorkingCopyRecordNow(const QString &workingPath,
                                                                          const QString &packagePath,
                                                                          const QString &documentID,
                                                                          bool opened);
[[nodiscard]] bool TLMWriteWorkingCopyRecord(const QString &workingPath, const TLMWorkingCopyRecord &record);

[[nodiscard]] std::optional<TLMWorkingCopyRecord> TLMReadWorkingCopyRecord(const QString &workingPath);

// Whether the working copy holds changes of the user's that the package lacks: it changed since its
// record was written, after its open had finished. A copy whose state cannot be read counts as
// changed.
[[nodiscard]] bool TLMWorkingCopyHoldsUnsavedChanges(const QString &workingPath,
                                                     const TLMWorkingCopyRecord &record);

// The working copies in a run's folder that have a record.
[[nodiscard]] QStringList TLMRecordedWorkingCopiesInFolder(const QString &folder);

// Whether an ended run's folder holds a working copy with changes that are not in its package: the
// sweep keeps such a folder.
[[nodiscard]] bool TLMRunFolderHoldsUnsavedChanges(const QString &folder);

// Removes a working copy, its journal and its record; whether all are gone.
[[nodiscard]] bool TLMRemoveWorkingCopy(const QString &workingPath);

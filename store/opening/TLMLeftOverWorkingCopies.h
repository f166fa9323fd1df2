// The working copies that ended runs left with changes their package lacks: a run killed, or a
// machine that lost power, between an edit and the next save. The next open of the document finds
// them, takes a sound one in with the merge, and keeps one it cannot take beside the package.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QList>
#include <QString>

struct TLMLeftOverWorkingCopy
{
    QString runFolder;
    QString workingPath;
};

// The left-over working copies of the package at `packagePath` (and, where both are known, of the
// document with that identifier) that hold changes not in the package, in the folders of ended runs.
// A live run's folder is never looked into.
[[nodiscard]] QList<TLMLeftOverWorkingCopy> TLMLeftOverWorkingCopiesOfPackage(const QString &packagePath,
                                                                              const QString &documentID);

// How a left-over copied out for the merge turned out.
enum class TLMLeftOverCopyResult { sound, unsound, notCopied };

// Copies the left-over, with the journal of a change that was under way, to `destination`, rolls
// that change back there, and checks the copy's integrity. The left-over itself is not changed.
[[nodiscard]] TLMLeftOverCopyResult TLMCopyLeftOverWorkingCopy(const TLMLeftOverWorkingCopy &leftOver,
                                                               const QString &destination, QVError *error);

// Whether the two files hold the same bytes; false when either cannot be read.
[[nodiscard]] bool TLMFilesHaveSameContents(const QString &path, const QString &otherPath);

// Moves the left-over, with its journal, beside the package under a name that says what it is and
// when it was last changed. The new path, or empty with the error when it could not be moved.
[[nodiscard]] QString TLMKeepLeftOverBesidePackage(const TLMLeftOverWorkingCopy &leftOver,
                                                   const QString &packagePath, QVError *error);

// Removes a left-over whose changes are in the package, then its run's folder when that holds
// nothing else unsaved. Best effort: what stays is kept, and tried again, by later sweeps.
void TLMRemoveLeftOverWorkingCopy(const TLMLeftOverWorkingCopy &leftOver);

// The coordinated write under which the document replaces what its package holds (the saves, the
// placement of a merge's result, a new package taking its name), so that another instance of the
// program never reads a database that is being replaced.
#pragma once

#include <QUrl>

#include <functional>

// Runs `writer` with the package's URL under an exclusive coordinated write. A write that never ran
// has its reason logged and "unableToPerformCoordinatedFileOperation" collected in the current
// scope. `accessor` names the caller in the trace lines. The program's own file presenters do not
// report the write as a change made by someone else.
void TLMWritePackageWithCoordination(const QUrl &package, const char *accessor,
                                     const std::function<void(const QUrl &)> &writer);

// Puts the finished package at `building` in place of whatever is at `path`, in one step under a
// coordinated write of `path`. A failure leaves `path` as it was, logs the reason and collects
// "unableToCreateDocument"; `building` is gone either way.
[[nodiscard]] bool TLMPlacePackageWithCoordination(const QString &building, const QString &path,
                                                   const char *accessor);

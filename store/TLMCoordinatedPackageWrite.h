// An exclusive coordinated write of a document's package, as every save that replaces the
// package's database takes it: the writer runs under the lock, and a write that never ran has its
// reason logged and collected in the caller's error scope.
#pragma once

#include <QUrl>

#include <functional>

// Runs `writer` with the package's URL under an exclusive coordinated write; `accessor` names the
// operation in the trace lines. The document's own file presenter is not told of the write.
void TLMWritePackageWithCoordination(const QUrl &package, const char *accessor,
                                     const std::function<void(const QUrl &)> &writer);

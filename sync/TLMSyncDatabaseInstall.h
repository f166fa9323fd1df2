// Putting a finished database file in place of the working database in one step: the file is
// copied beside the working database, made ready there, synced and renamed over it, so that a
// crash at any moment leaves either the old working database or the whole new one, never a mix.
#pragma once

#include <QString>

#include <functional>

// Rolls back the journal that a write cut short left beside the database at `path`, so that a copy
// of the file alone is whole; nothing to do without one. Failures leave the journal to the next open.
void TLMSyncSettleJournal(const QString &path);

// `prepare`, when given, changes the copy beside the working database before it takes its place
// (false stops the install, having reported why). The working database's rollback journal is
// rolled back first (a hot one must never meet the new file) and removed after. Failures add
// "unableToCopyFile" with the copy's details; the working database then stays as it was, and the
// source is never changed.
[[nodiscard]] bool TLMSyncInstallDatabase(const QString &source, const QString &workingPath,
                                          const std::function<bool(const QString &copy)> &prepare = {});

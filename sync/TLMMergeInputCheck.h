// What a merge asks of its files: before it writes anything, that each is an Accounts database of
// the current data version, or of an older one that the merge upgrades first (a SQLite file with every table
// the merge reads, its general row, only 16-byte creators, and no trigger or view that a write could set off)
// and that its pages can be read; before and after, that a file passes its integrity check. Each is read
// through a read-only connection of its own that distrusts the file's schema; the layout check reports
// nothing.
#pragma once

#include <QString>

enum class TLMMergeInputState {
    accountsDatabase,
    // An Accounts database of data version 9 to 27, which the upgrade brings to the current one.
    olderDataVersion,
    // Not a SQLite file, a table or the general row missing, a creator that is no UUID, another
    // data version, a trigger or a view.
    foreign,
    // The file says it is damaged while its layout is read.
    damaged,
};

[[nodiscard]] TLMMergeInputState TLMMergeCheckInputFile(const QString &path);

// The integrity check of a file ("integrity_check", or "quick_check" when `quick`), on a read-only
// connection of its own that distrusts the file's schema and reads its pages mapped into memory
// rather than copied into its cache, which makes the check much cheaper; `reportErrors` adds the
// wrappers' errors to the thread's scope. A connection that cannot be opened or set up fails the
// check.
[[nodiscard]] bool TLMMergeCheckFileIntegrity(const QString &path, bool quick, bool reportErrors);

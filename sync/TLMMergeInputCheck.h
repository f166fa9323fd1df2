// What a merge asks of each file before it writes anything: that the file is an Accounts database
// of the current data version (a SQLite file with every table the merge reads, its general row,
// and no trigger or view that a write could set off), and that its pages can be read. Read
// through a read-only connection that distrusts the file's schema; nothing is reported here.
#pragma once

#include <QString>

enum class TLMMergeInputState {
    accountsDatabase,
    // Not a SQLite file, a table or the general row missing, another data version, a trigger or a view.
    foreign,
    // The file says it is damaged while its layout is read.
    damaged,
};

[[nodiscard]] TLMMergeInputState TLMMergeCheckInputFile(const QString &path);

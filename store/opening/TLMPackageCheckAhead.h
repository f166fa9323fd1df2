// The full check of a package's database begun before the open asks for it. A start that knows
// which document it will open has the file checked while the program sets itself up, so that the
// open does not wait for a whole read of the file; the open takes the answer only while the file
// is still the one that was checked, and checks it itself otherwise.
#pragma once

#include <QString>

#include <future>

namespace TLMPackageCheckAhead {

// Begins the check of the database in the package at `packagePath` on a thread of its own, in
// place of any check begun before. Nothing begins when the package holds no database.
void start(const QString &packagePath);

// The answer of the check begun for the database at `databasePath` ("true": sound), when its
// file's stamp is the one it had when the check began; an empty future otherwise, and any check
// begun for another file, or for this one before it changed, is stopped.
std::future<bool> take(const QString &databasePath);

} // namespace TLMPackageCheckAhead

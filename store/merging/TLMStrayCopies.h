// Stray copies of a package's database: files that syncing services and older program versions
// leave in the package beside "Accounts.db" under names beginning "Accounts" ("Accounts 2.db", a
// conflict copy). The opening merges them into the document and then removes them; a damaged one
// that it can neither repair nor merge goes beside the package instead. "Accounts.db"
// itself and SQLite's own companions of it ("-journal", "-wal", "-shm") are never stray copies;
// letter case is ignored throughout.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QString>
#include <QStringList>

#include <optional>

// Whether an item of that name in a package is a stray copy.
[[nodiscard]] bool TLMIsStrayCopyName(const QString &name);

// The paths of the stray copies in the package folder (plain files only), sorted by name; none
// for a path that is not a folder.
[[nodiscard]] QStringList TLMStrayCopiesInPackage(const QString &packagePath);

// What a stray copy was when the opening read it, so that a copy that changed since (a syncing
// service still writing it) is left for the next opening.
struct TLMStrayCopyStamp
{
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;
    bool operator==(const TLMStrayCopyStamp &) const = default;
};
[[nodiscard]] std::optional<TLMStrayCopyStamp> TLMStrayCopyStampAtPath(const QString &path);

// Whether a merge can take the copy (a scratch copy of a stray copy) as it is: its change records
// read to their end and the file passes its integrity test. Records that cannot be read tell
// nothing of what the copy holds; they never stand for a copy with nothing new.
[[nodiscard]] bool TLMStrayCopyIsSound(const QString &copy);

// Repairs an unsound scratch copy in place; only the tables that hold no entries or accounts (the
// change records, sync bookkeeping, per-account preferences) may lose their rows. Whether it is now
// whole enough to merge.
[[nodiscard]] bool TLMRepairStrayCopy(const QString &copy);

// A path beside the package, "<stem>.db" or "<stem> <n>.db", that neither a database nor its
// journal takes yet: where a database that could not be merged is kept for the user.
[[nodiscard]] QString TLMUnusedDatabasePathBesidePackage(const QString &packagePath, const QString &stem);

// Moves a stray copy that could not be merged out of the package, beside it, under a name that
// says so, so that neither this open nor a later one deletes it. The new path, or empty with the
// error when it could not be moved (it then stays in the package).
[[nodiscard]] QString TLMKeepStrayCopyBesidePackage(const QString &path, const QString &packagePath,
                                                    QVError *error);

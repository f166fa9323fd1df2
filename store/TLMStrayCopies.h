// Stray copies of a package's database: files that syncing services and older program versions
// leave in the package beside "Accounts.db" under names beginning "Accounts" ("Accounts 2.db", a
// conflict copy). The opening merges them into the document and then removes them. "Accounts.db"
// itself and SQLite's own companions of it ("-journal", "-wal", "-shm") are never stray copies;
// letter case is ignored throughout.
#pragma once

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

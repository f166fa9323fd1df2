// Readers of what a database file says about itself in its one general row: the data version of
// its layout (28 for the current one) and the major version of the program that last saved it.
// Opening refuses newer documents by them, the upgrade picks its first step, and the merge, the
// repair and new documents check their files. Every failure reads as 0; a file that cannot be
// opened or a statement that cannot be prepared also adds its error to the current error scope,
// while a missing row or value adds none.
#pragma once

#include <QString>

#include <optional>

struct sqlite3;

// The current layout of an Accounts database.
constexpr int TLMCurrentDataVersion = 28;
// The oldest layout that the upgrade brings to the current one.
constexpr int TLMOldestUpgradableDataVersion = 9;

// The `dataVersion` of the general row on an open connection, read whole (64 bits: a value cut to
// 32 would turn a newer version into an older or the current one); none without a connection,
// without a row, or when the value is not an integer (NULL included). A document whose general row
// gives none is damaged.
[[nodiscard]] std::optional<qint64> TLMReadStoredDataVersion(sqlite3 *database);

// As above, with 0 for none.
[[nodiscard]] qint64 TLMReadDataVersion(sqlite3 *database);

// The same for a file, opened read-only (schema distrusted); none, or 0, also for an empty path, a
// missing file or a file that is not a database.
[[nodiscard]] std::optional<qint64> TLMReadStoredDataVersionAtPath(const QString &path);
[[nodiscard]] qint64 TLMReadDataVersionAtPath(const QString &path);

// The number before the first "." of the general row's `appVersion` (the whole text when it has
// no "."), read leniently: "3.2.1" gives 3; 0 when the text does not start with digits or cannot
// be read.
[[nodiscard]] int TLMReadAppMajorVersionAtPath(const QString &path);
// How many rows the file's `general` table holds (a document holds one); nullopt when it cannot be
// read.
[[nodiscard]] std::optional<qint64> TLMReadGeneralRowCount(sqlite3 *database);
[[nodiscard]] std::optional<qint64> TLMReadGeneralRowCountAtPath(const QString &path);

// The repair of a damaged database file: its readable rows copied into a fresh database that then
// takes the file's place. The options and the result are dictionaries under the keys below.
//
// The fresh database gets the damaged file's tables and indexes (never its triggers or views), and
// rows are copied table by table, so nothing stored in the damaged file ever runs. It is built in
// the run's temporary folder, copied beside the damaged file and renamed over it in one step; the
// damaged file stays at its path until then and, after any failure, as it was.
#pragma once

#include <QString>
#include <QVariantMap>

// Options: lists of table names, matched without regard to letter case. Tables of the skip list
// are created empty; a table of the optional list may fail to copy without failing the repair.
inline const QString k_QVsqlite3_DatabaseRepair_SkipTables =
    QStringLiteral("k_QVsqlite3_DatabaseRepair_SkipTables");
inline const QString k_QVsqlite3_DatabaseRepair_OptionalTables =
    QStringLiteral("k_QVsqlite3_DatabaseRepair_OptionalTables");
// Option: a map from an optional table's name to the statements (a string list) that make the
// rest of the rows agree with that table's loss. They run on the fresh database when the table
// was skipped, in the transaction that finishes it, so the file takes the damaged one's place
// with them or not at all.
inline const QString k_QVsqlite3_DatabaseRepair_StatementsForSkippedTables =
    QStringLiteral("k_QVsqlite3_DatabaseRepair_StatementsForSkippedTables");
// Result: whether the repaired file took the damaged file's place.
inline const QString k_QVsqlite3_DatabaseRepair_Succeeded =
    QStringLiteral("k_QVsqlite3_DatabaseRepair_Succeeded");
// Result: the optional tables whose copy failed (they are empty in the repaired file), in the
// order they were tried.
inline const QString k_QVsqlite3_DatabaseRepair_SkippedOptionalTables =
    QStringLiteral("k_QVsqlite3_DatabaseRepair_SkippedOptionalTables");

// Repairs the database file at the path, which no connection of the program may hold open. The
// failures are in the caller's error scope, under "repairingDatabase".
QVariantMap QVSQLite3RepairDatabase(const QString &path, const QVariantMap &options);

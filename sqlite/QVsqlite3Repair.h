// The repair of a damaged database file: its readable rows copied into a fresh database that then
// takes the file's place. The options and the result are dictionaries under the keys below.
#pragma once

#include <QString>
#include <QVariantMap>

// Options: lists of table names.
inline const QString k_QVsqlite3_DatabaseRepair_SkipTables =
    QStringLiteral("k_QVsqlite3_DatabaseRepair_SkipTables");
inline const QString k_QVsqlite3_DatabaseRepair_OptionalTables =
    QStringLiteral("k_QVsqlite3_DatabaseRepair_OptionalTables");
// Result: whether the repaired file took the damaged file's place.
inline const QString k_QVsqlite3_DatabaseRepair_Succeeded =
    QStringLiteral("k_QVsqlite3_DatabaseRepair_Succeeded");

// Repairs the database file at the path, which no connection of the program may hold open.
QVariantMap QVSQLite3RepairDatabase(const QString &path, const QVariantMap &options);

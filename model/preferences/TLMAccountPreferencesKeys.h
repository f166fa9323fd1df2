// The keys of an account preferences dictionary and of its table and column dictionaries, as the
// stored form names them. The main window fills column dictionaries with these keys.
#pragma once

#include <QString>

namespace TLMAccountPreferencesKeys {

// Keys of the preferences dictionary.
inline const QString tables = QStringLiteral("tables");
inline const QString account = QStringLiteral("account");
inline const QString accountNumber = QStringLiteral("accountNumber");
inline const QString displayExpanded = QStringLiteral("displayExpanded");
inline const QString lastEntryDate = QStringLiteral("lastEntryDate");
inline const QString lastCheckNumber = QStringLiteral("lastCheckNumber");
inline const QString checkPrintingStartingCheckNumber = QStringLiteral("checkPrintingStartingCheckNumber");
inline const QString scheduleReminderIntervalStyle = QStringLiteral("scheduleReminderIntervalStyle");
inline const QString scheduleReminderLastReminderDate = QStringLiteral("scheduleReminderLastReminderDate");

// Keys of a table dictionary; "identifier" also names a column.
inline const QString identifier = QStringLiteral("identifier");
inline const QString sortDescending = QStringLiteral("sortDescending");
inline const QString selectedColumn = QStringLiteral("selectedColumn");
inline const QString selectedRow = QStringLiteral("selectedRow");
inline const QString columns = QStringLiteral("columns");
inline const QString selectedEntryIndex = QStringLiteral("selectedEntryIndex");
inline const QString selectedIdees = QStringLiteral("selectedIdees");

// Keys of a column dictionary besides "identifier".
inline const QString width = QStringLiteral("width");
inline const QString show = QStringLiteral("show");
inline const QString lastIndex = QStringLiteral("lastIndex");

// The identifiers of the tables that show an account or All Accounts.
inline const QString entryTable = QStringLiteral("entry");
inline const QString reconcileTable = QStringLiteral("reconcile");
inline const QString scheduleTable = QStringLiteral("schedule");
inline const QString allAccountsTable = QStringLiteral("allAccounts");
inline const QString scheduleReminderTable = QStringLiteral("scheduleReminder");

} // namespace TLMAccountPreferencesKeys

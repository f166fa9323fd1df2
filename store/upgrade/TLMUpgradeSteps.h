// The numbered steps that bring an older Accounts database to the current layout. Step N takes a
// database of data version N to the next layout; a database found at version N runs step N and
// every later one up to step 27, on one connection, before the upgrade stamps it with version 28
// (TLMAccountsDocumentUpgrade.cpp). A database found at 24 or 25 starts at step 24: there is no
// step 25.
//
// Each step answers false after a failure, which it has added to the current error scope; the
// chain ends there. Values that vary go into the statements as bound parameters. Nothing wraps the
// chain in a transaction: each statement commits by itself, except the runs between "BEGIN" and
// "END" (steps 22 and 23). The changes that steps 16, 17, 22, 23 and 26 make to every entry are
// made together in one pass over the register, before step 27 reads them
// (TLMUpgradeConnection::changeEveryEntry). Likewise the columns that steps add to the entries, the
// accounts and the general row are made with the tables' final forms, by that pass and by step
// 22's rebuilds, rather than one ALTER TABLE at a time (TLMUpgradeConnection::addColumn). A failure
// before the pass or the rebuilds leaves them out, in a copy that the caller then discards.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>

#include <utility>

struct sqlite3;
class TLMUpgradeConnection;

// Steps 9 to 21 (TLMUpgradeSteps9To21.cpp), which report their failures by the names
// "unableToExecDatabaseStatement", "unableToPrepareDatabaseStatement" and
// "unableToStepDatabaseStatement".

// Modification dates of summaries and entry types.
[[nodiscard]] bool TLMUpgradeStep9(TLMUpgradeConnection &connection);
// The tombstone tables of accounts, categories, entries, filters, folders, schedules, summaries
// and types.
[[nodiscard]] bool TLMUpgradeStep10(TLMUpgradeConnection &connection);
// The general row's database checksum, two tags of twenty zeros that nothing reads.
[[nodiscard]] bool TLMUpgradeStep11(TLMUpgradeConnection &connection);
// Rebuilds the accounts table with its 76 columns, `textImportSkipFirstRow` renamed
// `textImportSkipFirstRows`; any other column drops out.
[[nodiscard]] bool TLMUpgradeStep12(TLMUpgradeConnection &connection);
// Compacts the file and removes the records and completion lists of accounts that no longer
// exist (summaries of the whole document and its smart folders stay); the entries go right
// after the pass over every entry, the first to read them.
[[nodiscard]] bool TLMUpgradeStep13(TLMUpgradeConnection &connection);
// Once closed the connection and opened the file again; nothing in the file changes by that.
[[nodiscard]] bool TLMUpgradeStep14(TLMUpgradeConnection &connection);
// The accounts' check printing template.
[[nodiscard]] bool TLMUpgradeStep15(TLMUpgradeConnection &connection);
// Check addresses: every entry gets a null one; their tables; and one tombstone per identifier,
// the latest, in each tombstone table.
[[nodiscard]] bool TLMUpgradeStep16(TLMUpgradeConnection &connection);
// Creation dates of entries: the earlier of the last change and the start of the entry's day in
// the system time zone.
[[nodiscard]] bool TLMUpgradeStep17(TLMUpgradeConnection &connection);
// An empty creation date column for a file that lacks one.
[[nodiscard]] bool TLMUpgradeStep18(TLMUpgradeConnection &connection);
// The entries' import identification and the accounts' duplicate search.
[[nodiscard]] bool TLMUpgradeStep19(TLMUpgradeConnection &connection);
// What the duplicate search of each importer compares with.
[[nodiscard]] bool TLMUpgradeStep20(TLMUpgradeConnection &connection);
// Retired filter-condition categories become conditions of the Entry category with a qualifier.
[[nodiscard]] bool TLMUpgradeStep21(TLMUpgradeConnection &connection);

// Step 13's entries of accounts that no longer exist on `database`, found as the step finds them;
// false, adding no error, when they cannot be read. For the bytes of the file read aside before
// the steps (TLMUpgradeSoundnessCheck), whose rowids the file keeps until they are removed.
[[nodiscard]] bool TLMReadEntriesOfMissingAccounts(sqlite3 *database,
                                                   QList<std::pair<qint64, QVUIID>> &entries);

// Steps 22 to 27 (TLMUpgradeSteps22To27.cpp), which report their failures through the database
// wrappers' errors.

// Renumbers folders, turns the selections kept as list positions into identifiers and rebuilds
// the general and accounts tables in their current forms.
[[nodiscard]] bool TLMUpgradeStep22(TLMUpgradeConnection &connection);
// Exchanged amounts: every entry and schedule that is no transfer between two currencies gets its
// own amount, and so do its split lines.
[[nodiscard]] bool TLMUpgradeStep23(TLMUpgradeConnection &connection);
// Hidden, excluded and schedules-disabled accounts, and the summaries' chart style.
[[nodiscard]] bool TLMUpgradeStep24(TLMUpgradeConnection &connection);
// User-modification dates of entries and schedules, from their last change.
[[nodiscard]] bool TLMUpgradeStep26(TLMUpgradeConnection &connection);
// Entry and schedule rows whose values stand one column to the left of their places are put
// right, as changed now.
[[nodiscard]] bool TLMUpgradeStep27(TLMUpgradeConnection &connection);

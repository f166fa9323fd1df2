/*
 * Judges by reading alone whether a file can take part in a merge. One check opens the file, walks
 * its schema, then its data version, table names and creators, and stops at the first finding that
 * settles the state. The other leaves the layout aside and runs SQLite's own integrity check, with
 * or without collecting errors. Both open a connection for the one call and close it before
 * returning, so no state is kept between calls.
 */
#include "sync/TLMMergeInputCheck.h"

#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteRow.h"
#include "store/upgrade/TLMDataVersion.h"

#include <QSet>

#include <optional>

#include <sqlite3.h>

namespace {

// Every table a merge reads or writes, in either file.
constexpr const char *mergedTables[] = {"general",
                                        "creators",
                                        "accounts",
                                        "entries",
                                        "splitlineitems",
                                        "types",
                                        "schedules",
                                        "schedulesplitlineitems",
                                        "schedulecommittedentries",
                                        "summaries",
                                        "categories",
                                        "currencies",
                                        "folders",
                                        "filters",
                                        "filterconditiongroups",
                                        "filterconditions",
                                        "checkaddresses",
                                        "checktos",
                                        "preferredtos",
                                        "preferredfroms",
                                        "preferreddebitdescriptions",
                                        "preferreddepositdescriptions",
                                        "accountpreferences",
                                        "modifications",
                                        "synceddocuments",
                                        "removedaccounts",
                                        "removedentries",
                                        "removedtypes",
                                        "removedschedules",
                                        "removedsummaries",
                                        "removedcategories",
                                        "removedcurrencies",
                                        "removedfolders",
                                        "removedfilters",
                                        "removedcheckaddresses"};

// Room for a large document's pages; SQLite maps no more than the file holds.
constexpr const char *mappedCheckSettings = "PRAGMA mmap_size = 1073741824";

// The enumerators stand in the column order of the SELECT they are read from, so type is 0 and
// name is 1; change the query and the enum together.
enum class SchemaColumn { type, name };
enum class VersionColumn { dataVersion };

// Only SQLITE_CORRUPT (11) counts as damage. Other codes, such as SQLITE_NOTADB (26) or an I/O
// error, come out as foreign.
TLMMergeInputState stateOfFailedRead(int result)
{
    return result == SQLITE_CORRUPT ? TLMMergeInputState::damaged : TLMMergeInputState::foreign;
}

// Each path finalizes its statement before it returns, because sqlite3_close refuses to close a
// connection that still has unfinalized statements.
TLMMergeInputState checkLayout(sqlite3 *database)
{
    sqlite3_stmt *schema = nullptr;
    // SQLite matches table names without regard to case, so names are lowered here to compare with
    // the all-lowercase `mergedTables`; a table created as accountPreferences is then found as
    // accountpreferences.
    if (QVsqlite3_prepare_v2(database, "SELECT type,lower(name) FROM sqlite_master", -1, &schema) !=
        SQLITE_OK) {
        // The code is taken before the finalize, so that no later call on the connection can
        // replace it.
        const int code = sqlite3_errcode(database);
        sqlite3_finalize(schema);
        return stateOfFailedRead(code);
    }
    QSet<QString> tables;
    bool hasCode = false;
    int result;
    // The walk goes on after a trigger or view is seen, so that damage further along in the schema
    // is still noticed. Rows of other types, such as indexes, are passed over.
    while ((result = QVsqlite3_step(schema)) == SQLITE_ROW) {
        const TLMSQLiteRow<SchemaColumn> row(schema);
        const QString type = row.text(SchemaColumn::type);
        if (type == QLatin1String("trigger") || type == QLatin1String("view"))
            hasCode = true;
        else if (type == QLatin1String("table"))
            tables.insert(row.text(SchemaColumn::name));
    }
    QVsqlite3_finalize(schema);
    // Tested before `hasCode`: a schema that breaks off while being read is reported by its error,
    // even if a trigger was already found.
    if (result != SQLITE_DONE)
        return stateOfFailedRead(result);
    if (hasCode)
        return TLMMergeInputState::foreign;
    // The version first: an older layout lacks tables that the current one has.
    sqlite3_stmt *version = nullptr;
    // Preparing fails when `general` or its dataVersion column does not exist, which is answered
    // as foreign without looking at the error code.
    if (QVsqlite3_prepare_v2(database, "SELECT dataVersion FROM general LIMIT 1", -1, &version) !=
        SQLITE_OK) {
        sqlite3_finalize(version);
        return TLMMergeInputState::foreign;
    }
    result = QVsqlite3_step(version);
    // Read whole: a value cut to 32 bits could pass for the current version.
    const std::optional<qint64> dataVersion =
        result == SQLITE_ROW && sqlite3_column_type(version, 0) == SQLITE_INTEGER
            ? std::optional(TLMSQLiteRow<VersionColumn>(version).integer64(VersionColumn::dataVersion))
            : std::nullopt;
    QVsqlite3_finalize(version);
    // SQLITE_DONE, an empty `general`, is no read error; it leaves `dataVersion` empty and is
    // turned away further down.
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        return stateOfFailedRead(result);
    // With the range of 9 to 27 that the header gives, 27 is answered here as older, while 8 falls
    // through to the next test and is foreign.
    if (dataVersion && *dataVersion >= TLMOldestUpgradableDataVersion && *dataVersion < TLMCurrentDataVersion)
        return TLMMergeInputState::olderDataVersion;
    // An empty optional is unequal to any number, so a missing row, a NULL or a version stored as
    // text is foreign too, as is a version newer than the current one.
    if (dataVersion != TLMCurrentDataVersion)
        return TLMMergeInputState::foreign;
    for (const char *table : mergedTables) {
        if (!tables.contains(QString::fromLatin1(table)))
            return TLMMergeInputState::foreign;
    }
    // Every creator is a 16-byte UUID: identifiers of any other creator cannot be carried across.
    sqlite3_stmt *creators = nullptr;
    // Searches for one offending creator, so a row means refusal and SQLITE_DONE means that all
    // passed, also when the table is empty. Both conditions are needed: a text of 16 characters
    // has the right length but the wrong type, and a NULL is caught by its type, since its length
    // compares as NULL.
    if (QVsqlite3_prepare_v2(
            database,
            "SELECT 1 FROM creators WHERE typeof(creator) != 'blob' OR length(creator) != 16 "
            "LIMIT 1",
            -1, &creators) != SQLITE_OK) {
        sqlite3_finalize(creators);
        return TLMMergeInputState::foreign;
    }
    result = QVsqlite3_step(creators);
    QVsqlite3_finalize(creators);
    if (result == SQLITE_ROW)
        return TLMMergeInputState::foreign;
    if (result != SQLITE_DONE)
        return stateOfFailedRead(result);
    return TLMMergeInputState::accountsDatabase;
}

} // namespace

// An empty path is refused before the open, because SQLite takes an empty name as a request for a
// temporary database.
TLMMergeInputState TLMMergeCheckInputFile(const QString &path)
{
    sqlite3 *database = nullptr;
    if (path.isEmpty() || QVsqlite3_open_v2_foreign(path, &database, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        std::ignore = QVsqlite3_close(database); // best effort: a failed open may still hand out a handle
        return TLMMergeInputState::foreign;
    }
    const TLMMergeInputState state = checkLayout(database);
    std::ignore = QVsqlite3_close(database); // best effort: read-only, nothing to lose
    return state;
}

// Both modes take the same steps and differ only in the wrappers called. Passing says nothing
// about which tables the file has; that is the layout check's part.
bool TLMMergeCheckFileIntegrity(const QString &path, bool quick, bool reportErrors)
{
    sqlite3 *database = nullptr;
    const int opened = reportErrors
                           ? QVsqlite3_open_v2_foreign_andAddError(path, &database, SQLITE_OPEN_READONLY)
                           : QVsqlite3_open_v2_foreign(path, &database, SQLITE_OPEN_READONLY);
    if (opened != SQLITE_OK) {
        // The plain close adds no error of its own after the one for the open, and it accepts a
        // null handle.
        sqlite3_close(database);
        return false;
    }
    // Set before the check because the limit, 1 GiB, holds for this connection only. If setting it
    // fails, the check is not run and the answer is false.
    const int set = reportErrors ? QVsqlite3_exec_andAddError(database, mappedCheckSettings)
                                 : QVsqlite3_exec(database, mappedCheckSettings);
    const bool passed =
        set == SQLITE_OK && (reportErrors ? QVsqlite3_integrityCheck_andAddError(database, QString(), quick)
                                          : QVsqlite3_integrityCheck(database, QString(), quick));
    // Best effort: the answer is the check's; a read-only connection that fails to close has
    // changed nothing, and the close adds its own error.
    if (reportErrors)
        std::ignore = QVsqlite3_close_andAddError(database);
    else
        std::ignore = QVsqlite3_close(database);
    return passed;
}

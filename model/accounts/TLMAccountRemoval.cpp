// Removing an account with every row that belongs to it, in one savepoint, and the tombstones that
// tell a later merge which records went: the account's own (style bit 0x1) and those of its entries,
// types, schedules, summaries and folders (bit 0x2), all with the one time of the removal. Smart
// folders go as filters, each with a tombstone of its own time (bit 0x2).
#include "model/accounts/TLMAccount.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <optional>

namespace {

using Identifiers = QList<QVUIID>;

// Runs a statement whose parameters are one identifier; true when it ran to its end.
bool runWithIdee(sqlite3 *database, const char *sql, const QVUIID &idee)
{
    TLMSQLiteStatement statement;
    return statement.prepareCached(database, sql) && statement.bindUIID(idee).stepDone();
}

// Runs the statement once per identifier.
bool runForEach(sqlite3 *database, const char *sql, const Identifiers &identifiers)
{
    TLMSQLiteStatement statement;
    if (!statement.prepareCached(database, sql))
        return false;
    for (const QVUIID &idee : identifiers) {
        if (!statement.bindUIID(idee).stepDone())
            return false;
        statement.reset();
    }
    return true;
}

// The identifiers a "SELECT creator,number ... WHERE accountCreator=? AND accountNumber=?" selects.
std::optional<Identifiers> collect(sqlite3 *database, const char *sql, const QVUIID &account)
{
    TLMSQLiteStatement select;
    if (!select.prepareCached(database, sql))
        return std::nullopt;
    select.bindUIID(account);
    Identifiers identifiers;
    int result;
    while ((result = select.step()) == SQLITE_ROW)
        identifiers.append(QVUIIDMake(sqlite3_column_int(select, 0), sqlite3_column_int(select, 1)));
    if (result != SQLITE_DONE)
        return std::nullopt;
    return identifiers;
}

bool addTombstones(sqlite3 *database, const char *insertSQL, const Identifiers &identifiers,
                   double removedDate)
{
    TLMSQLiteStatement insert;
    if (!insert.prepareCached(database, insertSQL))
        return false;
    for (const QVUIID &idee : identifiers) {
        if (!insert.bindUIID(idee).bindDouble(removedDate).stepDone())
            return false;
        insert.reset();
    }
    return true;
}

// One removal: the account, the style and the time every tombstone carries.
struct Removal
{
    sqlite3 *database;
    QVUIID account;
    bool children;
    double removedDate;

    std::optional<Identifiers> collect(const char *sql) const { return ::collect(database, sql, account); }
    // The children's tombstones, when the style asks for them.
    bool addChildTombstones(const char *insertSQL, const Identifiers &identifiers) const
    {
        return !children || addTombstones(database, insertSQL, identifiers, removedDate);
    }

    bool removeEntries() const
    {
        const auto entries =
            collect("SELECT creator,number FROM entries WHERE accountCreator=? AND accountNumber=?");
        return entries &&
               runWithIdee(database, "DELETE FROM entries WHERE accountCreator=? AND accountNumber=?",
                           account) &&
               runForEach(database, "DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?",
                          *entries) &&
               addChildTombstones("INSERT into removedentries (creator,number,removedDate) VALUES (?,?,?)",
                                  *entries);
    }

    bool removeTypes() const
    {
        if (children) {
            const auto types =
                collect("SELECT creator,number FROM types WHERE accountCreator=? AND accountNumber=?");
            if (!types || !addChildTombstones(
                              "INSERT into removedtypes (creator,number,removedDate) VALUES (?,?,?)", *types))
                return false;
        }
        return TLMAccount::removeTypesForAccountIdee(account, database);
    }

    bool removeSchedules() const
    {
        const auto schedules =
            collect("SELECT creator,number FROM schedules WHERE accountCreator=? AND accountNumber=?");
        return schedules &&
               addChildTombstones("INSERT into removedschedules (creator,number,removedDate) VALUES (?,?,?)",
                                  *schedules) &&
               runWithIdee(database, "DELETE FROM schedules WHERE accountCreator=? AND accountNumber=?",
                           account) &&
               runForEach(database,
                          "DELETE FROM schedulesplitlineitems WHERE entryCreator=? AND entryNumber=?",
                          *schedules);
    }

    bool removeSummariesAndFolders() const
    {
        if (children) {
            const auto summaries =
                collect("SELECT creator,number FROM summaries WHERE accountCreator=? AND accountNumber=?");
            if (!summaries ||
                !addChildTombstones(
                    "INSERT into removedsummaries (creator,number,removedDate) VALUES (?,?,?)", *summaries))
                return false;
        }
        if (!TLMAccount::removeSummariesForAccountIdee(account, database))
            return false;
        if (children) {
            const auto folders =
                collect("SELECT creator,number FROM folders WHERE accountCreator=? AND accountNumber=?");
            if (!folders ||
                !addChildTombstones("INSERT into removedfolders (creator,number,removedDate) VALUES (?,?,?)",
                                    *folders))
                return false;
        }
        // The folders' entries are entries of the account and went with them.
        return TLMAccount::removeFoldersForAccountIdee(account, database);
    }

    // Each smart folder is removed as a filter, with its own tombstone when children get theirs.
    bool removeSmartFolders() const
    {
        const auto filters =
            collect("SELECT creator,number FROM filters WHERE accountCreator=? AND accountNumber=?");
        return filters && TLMAccount::removeSmartFolders(*filters, database, children ? 0x1 : 0);
    }

    bool removePreferredLists() const
    {
        for (const char *sql :
             {"DELETE FROM preferredtos WHERE accountCreator=? AND accountNumber=?",
              "DELETE FROM preferredfroms WHERE accountCreator=? AND accountNumber=?",
              "DELETE FROM preferreddebitdescriptions WHERE accountCreator=? AND accountNumber=?",
              "DELETE FROM preferreddepositdescriptions WHERE accountCreator=? AND accountNumber=?"}) {
            if (!runWithIdee(database, sql, account))
                return false;
        }
        return true;
    }
};

// One DELETE of an account's rows, in an error scope of its own.
bool removeRowsOfAccount(sqlite3 *database, const char *sql, const QVUIID &idee)
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    return runWithIdee(database, sql, idee);
}

} // namespace

bool TLMAccount::removeFromSQLite3(sqlite3 *database) const
{
    return removeAccountIdee(m_idee, database, trackRemovesRecord);
}

bool TLMAccount::removeAccountIdee(const QVUIID &idee, sqlite3 *database, int32_t style)
{
    const Removal removal{database, idee, (style & trackRemovesChildren) != 0,
                          QVTimeIntervalSinceReferenceDate()};
    return QVsqlite3RunWriterInSavepoint(database, "removeFromSQLite3", QVsqlite3ErrorScope::own, [&] {
        return runWithIdee(database, "DELETE FROM accounts WHERE creator=? AND number=?", idee) &&
               (!(style & trackRemovesRecord) ||
                addTombstones(database,
                              "INSERT into removedaccounts (creator,number,removedDate) VALUES (?,?,?)",
                              {idee}, removal.removedDate)) &&
               removal.removeEntries() && removal.removeTypes() && removal.removeSchedules() &&
               removal.removeSummariesAndFolders() && removal.removeSmartFolders() &&
               removal.removePreferredLists();
    });
}

bool TLMAccount::removeTypesForAccountIdee(const QVUIID &idee, sqlite3 *database)
{
    return removeRowsOfAccount(database, "DELETE FROM types WHERE accountCreator=? AND accountNumber=?",
                               idee);
}

bool TLMAccount::removeSummariesForAccountIdee(const QVUIID &idee, sqlite3 *database)
{
    return removeRowsOfAccount(database, "DELETE FROM summaries WHERE accountCreator=? AND accountNumber=?",
                               idee);
}

bool TLMAccount::removeFoldersForAccountIdee(const QVUIID &idee, sqlite3 *database)
{
    return removeRowsOfAccount(database, "DELETE FROM folders WHERE accountCreator=? AND accountNumber=?",
                               idee);
}

// The summaries' statements, written once for both owners. Every step of a writer is checked, the
// DELETE of a removal and of a rewrite included: a removal that answered yes while its row stayed
// would come back at the next opening, and a rewrite that went on after a failed DELETE would
// store the owner's summaries twice.
#include "model/summaries/TLMAccountSummaryRows.h"

#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "model/summaries/TLMAccountSummary.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRowsRemover.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

// The placeholders are filled by position, so their order must follow the binding calls: the owner
// takes 1 and 2, bindOptions takes 3 (name) to 24 (modifiedDate), and the identifier in the WHERE
// takes 25 and 26. A column added here needs its binding at the same place in bindOptions, and the
// column list and the INSERT must gain it too.
constexpr const char *updateSQL =
    "UPDATE summaries SET accountCreator=?,accountNumber=?,name=?,dateRangeStructure=?,startDate=?,endDate=?,"
    "showStyle=?,groupEntriesStyle=?,showDebits=?,showDeposits=?,showResolved=?,showTaxDeductible=?,"
    "showChecks=?,subtotalChartStyle=?,subtotalDescriptions=?,subtotalTypes=?,subtotalToFroms=?,"
    "subtotalCategories=?,subtotalPeriodStyle=?,parentCategorySubtotalsIncludeSubcategorySubtotals=?,"
    "filter=?,filterType=?,filterData=?,modifiedDate=? WHERE creator=? AND number=?";
// Matches by owner, so the summaries of other accounts keep their rows during a rewrite.
constexpr const char *deleteOfOwnerSQL = "DELETE FROM summaries WHERE accountCreator=? AND accountNumber=?";
// Matches by the summary's own identifier, whoever owns the row.
constexpr const char *deleteSQL = "DELETE FROM summaries WHERE creator=? AND number=?";

// Joined once, on first use, and kept for the rest of the run, so the pointer from constData()
// stays valid for the callers. The 26 values are two for the owner, one for the name, two for the
// identifier and 21 for the remaining options.
const QByteArray &insertSQL()
{
    static const QByteArray sql = QByteArray("INSERT into summaries (") +
                                  TLMAccountSummary::SQLite3ColumnList +
                                  ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    return sql;
}

// Binds the row's columns from `name` to `modifiedDate` in the order of the column list, the
// identifier only when `withIdee` (an INSERT's; an UPDATE binds it in its WHERE).
void bindOptions(TLMSQLiteStatement &statement, const TLMAccountSummary &summary, bool withIdee)
{
    statement.bindText(summary.name());
    // The identifier stands second, straight after the name, and fills two placeholders. An UPDATE
    // that bound it here would push each later value two columns along.
    if (withIdee)
        statement.bindUIID(summary.idee());
    statement.bindInteger(summary.dateRangeStyle())
        .bindInteger(summary.startDate())
        .bindInteger(summary.endDate())
        .bindInteger(summary.showStyle())
        .bindInteger(summary.groupEntriesStyle())
        .bindInteger(summary.showDebits())
        .bindInteger(summary.showDeposits())
        .bindInteger(summary.showResolved())
        .bindInteger(summary.showTaxDeductible())
        .bindInteger(summary.showChecks())
        .bindInteger(summary.subtotalChartStyle())
        .bindInteger(summary.subtotalDescriptions())
        .bindInteger(summary.subtotalTypes())
        .bindInteger(summary.subtotalToFroms())
        .bindInteger(summary.subtotalCategories())
        .bindInteger(summary.subtotalPeriodStyle())
        .bindInteger(summary.parentCategorySubtotalsIncludeSubcategorySubtotals())
        .bindInteger(summary.filter())
        .bindInteger(summary.filterType())
        .bindText(summary.filterData())
        .bindDouble(summary.modifiedDate());
}

// Expects a prepared INSERT and leaves it ready for another row, so one statement can serve a
// whole list.
bool insertSummary(TLMSQLiteStatement &insert, const TLMAccountSummary &summary, const QVUIID &owner)
{
    // Two placeholders, accountCreator and accountNumber, which come before the name in the column
    // list.
    insert.bindUIID(owner);
    bindOptions(insert, summary, true);
    const bool inserted = insert.stepDone();
    // The result is taken first, then the statement is reset, after a failed step as well, because
    // SQLite needs a reset before new values can be bound.
    insert.reset();
    return inserted;
}

bool writeSummaryRow(const TLMAccountSummary &summary, const QVUIID &owner, sqlite3 *database)
{
    // The lookup has three outcomes: SQLITE_DONE means no such row and leads to the INSERT,
    // SQLITE_ROW leads to the UPDATE, and any other code is a failure that writes nothing.
    const int found = TLMSQLiteFindRowWithIdee(database, "summaries", summary.idee());
    TLMSQLiteStatement write;
    if (found == SQLITE_DONE)
        return write.prepareCached(database, insertSQL().constData()) && insertSummary(write, summary, owner);
    if (found != SQLITE_ROW || !write.prepareCached(database, updateSQL))
        return false;
    // The UPDATE sets the owner columns too, so a summary already stored under another owner moves
    // to this one.
    write.bindUIID(owner);
    bindOptions(write, summary, false);
    return write.bindUIID(summary.idee()).stepDone();
}

// Runs `select` with the owner bound and hands each row to `read`; false after a reported failure.
bool readRows(sqlite3 *database, const char *select, const QVUIID &owner,
              const std::function<void(sqlite3_stmt *)> &read)
{
    QVInvisibleErrorScope scope;
    return TLMSQLiteReadRows(
        database, select, [&](TLMSQLiteStatement &statement) { statement.bindUIID(owner); }, read);
}

} // namespace

bool TLMWriteSummaryToSQLite3(const TLMAccountSummary &summary, const QVUIID &owner, sqlite3 *database)
{
    return QVsqlite3RunWriterInSavepoint(database, "writeSummaryToSQLite3", QVsqlite3ErrorScope::own,
                                         [&] { return writeSummaryRow(summary, owner, database); });
}

bool TLMWriteSummariesToSQLite3(const QList<std::shared_ptr<TLMAccountSummary>> &summaries,
                                const QVUIID &owner, sqlite3 *database)
{
    return QVsqlite3RunWriterInSavepoint(database, "writeSummariesToSQLite3", QVsqlite3ErrorScope::own, [&] {
        TLMSQLiteStatement remove, insert;
        // The DELETE has run by the time the INSERT is prepared. If that preparation fails, the
        // false result makes the savepoint bring the deleted rows back.
        if (!remove.prepareCached(database, deleteOfOwnerSQL) || !remove.bindUIID(owner).stepDone() ||
            !insert.prepareCached(database, insertSQL().constData()))
            return false;
        // Stops at the first failed insert: if the second of three summaries fails, the third is
        // not tried and the owner's previous rows return. Null entries are skipped and count as
        // success, and an empty list simply leaves the owner without rows.
        return std::all_of(summaries.cbegin(), summaries.cend(), [&](const auto &summary) {
            return !summary || insertSummary(insert, *summary, owner);
        });
    });
}

bool TLMRemoveSummaryFromSQLite3(const TLMAccountSummary &summary, sqlite3 *database,
                                 int32_t trackRemovesStyle)
{
    return QVsqlite3RunWriterInSavepoint(
        database, "removeSummaryfromSQLite3trackRemovesStyle", QVsqlite3ErrorScope::own, [&] {
            // Tests the single bit, so other bits in the style make no difference. The row's
            // deletion and its tombstone share the savepoint and stand or fall together.
            if (trackRemovesStyle & TLMSummaryTrackRemovesRecord)
                return TLMSQLiteDeleteRowAndAddTombstone(database, "summaries", "removedsummaries",
                                                         summary.idee());
            TLMSQLiteStatement remove;
            // A DELETE that matches no row still finishes normally in SQLite, so removing a
            // summary that was never stored answers true.
            return remove.prepareCached(database, deleteSQL) && remove.bindUIID(summary.idee()).stepDone();
        });
}

bool TLMUpdateSummaryModifiedDateWithSQLite3(TLMAccountSummary &summary, const QVUIID &owner,
                                             sqlite3 *database)
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    // A summary written whole must carry the new time, so the object holds it during the touch.
    double date = summary.modifiedDate();
    // The callback covers a summary that has no row yet. It captures `date` by reference and so
    // sees the new time, which it must put into the summary before the whole row is written.
    const bool touched = TLMSQLiteTouchRecord(database, "summaries", summary.idee(), date, [&] {
        summary.setModifiedDate(date);
        return TLMWriteSummaryToSQLite3(summary, owner, database);
    });
    // Runs on both outcomes: `date` holds the new time after a success and the previous one after
    // a failure, which also undoes what the callback may have set.
    summary.setModifiedDate(date);
    return touched;
}

std::optional<QList<QVariantMap>> TLMSummaryOptionsOfAccountWithSQLite3(const QVUIID &account,
                                                                        sqlite3 *database)
{
    static const QByteArray select = QByteArray("SELECT ") + TLMAccountSummary::SQLite3ColumnList +
                                     " FROM summaries WHERE accountCreator=? AND accountNumber=?";
    QList<QVariantMap> options;
    // Rows read before a failure are dropped with the list, so a caller never takes part of the
    // summaries for the whole. An account without summaries gives an empty list, not nullopt.
    if (!readRows(database, select.constData(), account, [&](sqlite3_stmt *row) {
            options.append(TLMAccountSummary::SQLite3ToOptionsDictionary(row));
        }))
        return std::nullopt;
    return options;
}

std::optional<QList<std::shared_ptr<TLMAccountSummary>>> TLMAllAccountsSummariesWithSQLite3(sqlite3 *database)
{
    static const QByteArray select = QByteArray("SELECT ") + TLMAccountSummary::SQLite3ColumnList +
                                     " FROM summaries WHERE accountCreator=? AND accountNumber=?";
    QList<std::shared_ptr<TLMAccountSummary>> summaries;
    if (!readRows(database, select.constData(), TLMAllAccountsSummariesOwner(), [&](sqlite3_stmt *row) {
            summaries.append(TLMAccountSummary::accountSummaryWithSQLite3(row));
        }))
        return std::nullopt;
    // nameIsGreaterThan answers with a signed number, not a yes or no; below zero puts `a` first.
    // The stable sort keeps summaries whose names compare equal in the order they were read.
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
    return summaries;
}

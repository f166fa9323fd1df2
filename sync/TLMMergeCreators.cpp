/*
 * Brings the creator indexes of the incoming file in line with those of the receiving file, so
 * that one index means the same creator in both. The creator lists are merged first, which yields
 * a map from each incoming index to its receiving one. The map then drives three passes over the
 * attached incoming database: plain columns in SQL, comma-separated identifier lists, and
 * identifiers inside archived preferences. This has to run once, before keys of the two files are
 * compared or rows copied, since those steps take the indexes as they stand; a second run would
 * map values already mapped.
 */
#include "sync/TLMMergeCreators.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/identifiers/QVUIID.h"
#include "platform/QVKeyedArchive.h"
#include "platform/QVPropertyListValue.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "sync/TLMMergeRun.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>

#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {

// One column to renumber; a null condition maps it in every row. Elements of the same table must
// stand next to each other to share one UPDATE, and a column listed again in a separate group
// would be mapped twice.
struct CreatorColumn
{
    // The grouping compares this name byte for byte, while SQLite ignores its case, so one table
    // needs one spelling within this list.
    const char *table;
    const char *column;
    // Rows that must keep the column as it is: a number 0 means "no record".
    const char *condition;
};

// Every creator column of the record tables, grouped by table.
constexpr CreatorColumn creatorColumns[] = {
    {"accountPreferences", "accountCreator", "accountNumber != 0"},
    {"accounts", "creator", "number != 0"},
    {"accounts", "lastFromAccountCreator", "lastFromAccountNumber != 0"},
    {"accounts", "lastToAccountCreator", "lastToAccountNumber != 0"},
    {"accounts", "defaultDepositTypeCreator", "defaultDepositTypeNumber != 0"},
    {"accounts", "defaultDebitTypeCreator", "defaultDebitTypeNumber != 0"},
    {"accounts", "selectedSummaryCreator", "selectedSummaryNumber != 0"},
    {"categories", "creator", "number != 0"},
    {"categories", "parentCreator", "parentNumber != 0"},
    {"entries", "accountCreator", nullptr},
    {"entries", "creator", nullptr},
    {"entries", "categoryCreator", nullptr},
    {"entries", "typeCreator", nullptr},
    {"entries", "scheduleCreator", nullptr},
    {"entries", "linkedEntryCreator", nullptr},
    {"entries", "linkedAccountCreator", nullptr},
    {"entries", "folderCreator", "folderCreator != 2147483647"},
    {"entries", "checkAddressCreator", "checkAddressCreator != 2147483647"},
    {"filterconditiongroups", "filterCreator", "filterNumber != 0"},
    {"filterconditiongroups", "creator", "number != 0"},
    {"filterconditions", "conditiongroupCreator", "conditiongroupNumber != 0"},
    {"filters", "creator", "number != 0"},
    {"filters", "accountCreator", "accountNumber != 0"},
    {"folders", "creator", "number != 0"},
    {"folders", "accountCreator", "accountNumber != 0"},
    {"general", "selectedSummaryCreator", "selectedSummaryNumber != 0"},
    {"general", "selectedAccountCreator", "selectedAccountNumber != 0"},
    {"general", "selectedSubAccountCreator", "selectedSubAccountNumber != 0"},
    {"preferreddebitdescriptions", "accountCreator", "accountNumber != 0"},
    {"preferreddepositdescriptions", "accountCreator", "accountNumber != 0"},
    {"preferredfroms", "accountCreator", "accountNumber != 0"},
    {"preferredtos", "accountCreator", "accountNumber != 0"},
    {"checkaddresses", "creator", "number != 0"},
    {"checktos", "lastCheckAddressCreator", "lastCheckAddressNumber != 0"},
    {"removedaccounts", "creator", "number != 0"},
    {"removedcategories", "creator", "number != 0"},
    {"removedentries", "creator", "number != 0"},
    {"removedfilters", "creator", "number != 0"},
    {"removedfolders", "creator", "number != 0"},
    {"removedschedules", "creator", "number != 0"},
    {"removedsummaries", "creator", "number != 0"},
    {"removedtypes", "creator", "number != 0"},
    {"removedcheckaddresses", "creator", "number != 0"},
    {"schedulecommittedentries", "scheduleCreator", nullptr},
    {"schedulecommittedentries", "entryCreator", nullptr},
    {"schedulecommittedentries", "linkedEntryCreator", nullptr},
    {"schedules", "accountCreator", "accountNumber != 0"},
    {"schedules", "creator", "number != 0"},
    {"schedules", "categoryCreator", "categoryNumber != 0"},
    {"schedules", "typeCreator", "typeNumber != 0"},
    {"schedules", "linkedAccountCreator", "linkedAccountNumber != 0"},
    {"schedulesplitlineitems", "entryCreator", "entryNumber != 0"},
    {"schedulesplitlineitems", "categoryCreator", "categoryNumber != 0"},
    {"splitlineitems", "entryCreator", "entryNumber != 0"},
    {"splitlineitems", "categoryCreator", "categoryNumber != 0"},
    {"summaries", "accountCreator", "accountNumber != 0"},
    {"summaries", "creator", "number != 0"},
    {"types", "accountCreator", "accountNumber != 0"},
    {"types", "creator", "number != 0"},
};

// One UPDATE per table that maps all of its creator columns at once: every SET expression reads the
// row as it was, so no value is renumbered twice, and only rows holding a mapped index are written.
// Those rows are found by a query of their own: it reads the file through its map, where the
// update's own pass over every row would read each page into the cache, as one it might write.
QList<QByteArray> renumberingStatements()
{
    QList<QByteArray> statements;
    const CreatorColumn *column = std::begin(creatorColumns);
    while (column != std::end(creatorColumns)) {
        const QByteArray table(column->table);
        QByteArrayList assignments, conditions;
        for (; column != std::end(creatorColumns) && table == column->table; ++column) {
            const QByteArray name(column->column);
            // The temporary table holds only indexes that change, so one without a row there falls
            // back to the column's own value. That matters for every column of a found row, as a
            // single column in range is enough for the row to be found.
            const QByteArray mapped =
                "ifnull((SELECT receiving FROM temp.mergeCreatorMap WHERE incoming=" + name + ")," + name +
                ")";
            assignments.append(name + "=" +
                               (column->condition ? "CASE WHEN " + QByteArray(column->condition) + " THEN " +
                                                        mapped + " ELSE " + name + " END"
                                                  : mapped));
            // ?1 and ?2 bound the remapped indexes, so that most rows are passed over without a
            // look-up.
            conditions.append(name + " BETWEEN ?1 AND ?2");
        }
        // For categories this gives one UPDATE that sets creator and parentCreator, each under its
        // own CASE, in the rows where either lies between ?1 and ?2.
        statements.append("UPDATE syncDatabase." + table + " SET " + assignments.join(',') +
                          " WHERE rowid IN (SELECT rowid FROM syncDatabase." + table + " WHERE " +
                          conditions.join(" OR ") + ")");
    }
    return statements;
}

// The receiving index of an incoming creator, or nullopt for one the map has no element for.
std::optional<QVUIID> renumbered(const QVUIID &identifier, const QList<qint32> &creatorMap)
{
    // The bounds are tested before the access, since a stored identifier may name a creator
    // outside the list. With a map of three elements, creators 0 to 2 are mapped and 3 gives
    // nullopt.
    if (QVUIIDIsNull(identifier) || identifier.creator < 0 || identifier.creator >= creatorMap.size())
        return std::nullopt;
    return QVUIIDMake(creatorMap.at(identifier.creator), identifier.number);
}

// Reads the incoming creators, merges them into the receiving list and writes that list; the map
// gets the receiving index of each incoming creator.
bool mergeCreatorLists(TLMMergeRun &run, QList<qint32> &creatorMap)
{
    std::unique_ptr<QVUIIDCreatorsController> controller =
        QVUIIDCreatorsController::initWithSQLite3(run.database());
    if (!controller)
        return false;
    QVLog(QStringLiteral("Getting Creators"));
    TLMSQLiteStatement creators;
    // A creator's position in the map stands for its incoming index, which is why the rows must
    // come in order of their number.
    if (!creators.prepare(run.database(), "SELECT creator,number FROM syncDatabase.creators ORDER BY number"))
        return false;
    creatorMap.clear();
    int result;
    while ((result = creators.step()) == SQLITE_ROW) {
        // addCreator gets a bare pointer without a length, so the value must be known to hold the
        // 16 bytes of a UUID. A NULL counts 0 bytes and is refused here too.
        if (sqlite3_column_bytes(creators, 0) != 16) {
            QVLog(QStringLiteral("Sync database creator %i is no UUID"), int(creatorMap.size()));
            return false;
        }
        const auto *bytes = static_cast<const uint8_t *>(sqlite3_column_blob(creators, 0));
        creatorMap.append(controller->indexOfCreator(controller->addCreator(bytes)));
    }
    // Only SQLITE_DONE means that the whole list was read. A map cut short by an error would leave
    // later indexes unchanged in the columns and drop their identifiers from the lists.
    if (result != SQLITE_DONE)
        return false;
    QVLog(QStringLiteral("Got Creators"));

    // Without its general row the incoming file is no whole document: refuse it before the
    // receiving creators change.
    TLMSQLiteStatement general;
    if (!general.prepare(run.database(), "SELECT creator FROM syncDatabase.general") ||
        general.step() != SQLITE_ROW) {
        QVLog(QStringLiteral("Sync database has no general row"));
        return false;
    }
    QVLog(QStringLiteral("Writing Creators"));
    if (!controller->writeToSQLite3(run.database()))
        return false;
    QVLog(QStringLiteral("Wrote Creators"));
    return true;
}

// Loads the changed pairs of the map into a temporary table and runs one update per record table
// against it. With the map {1, 0} two creators swap: columns holding 0 get 1 and those holding 1
// get 0, which works because both are looked up from the values before the update.
bool renumberColumns(TLMMergeRun &run, const QList<qint32> &creatorMap)
{
    bool differs = false;
    for (qsizetype i = 0; i < creatorMap.size(); ++i)
        differs = differs || creatorMap.at(i) != i;
    // When every creator keeps its index, or the map is empty, the columns already hold the right
    // values and nothing is written.
    if (!differs)
        return true;
    if (!run.exec("CREATE TEMP TABLE mergeCreatorMap (incoming INTEGER PRIMARY KEY, receiving INTEGER)"))
        return false;
    const bool renumbered = run.transaction([&] {
        TLMSQLiteStatement insert;
        if (!insert.prepare(run.database(),
                            "INSERT INTO temp.mergeCreatorMap (incoming,receiving) VALUES (?,?)"))
            return false;
        for (qsizetype i = 0; i < creatorMap.size(); ++i) {
            if (creatorMap.at(i) == i)
                continue;
            const bool inserted = insert.bindInteger(i).bindInteger(creatorMap.at(i)).stepDone();
            insert.reset();
            if (!inserted)
                return false;
        }
        // The map {0, 1, 4, 3, 2} gives lowest 2 and highest 4. Index 3 lies in that range without
        // changing; it has no row in the temporary table and keeps its value. At least one element
        // differs by now, so both bounds are set from the map.
        qint32 lowest = std::numeric_limits<qint32>::max(), highest = 0;
        for (qsizetype i = 0; i < creatorMap.size(); ++i) {
            if (creatorMap.at(i) != i) {
                lowest = std::min(lowest, qint32(i));
                highest = qint32(i);
            }
        }
        for (const QByteArray &sql : renumberingStatements()) {
            TLMSQLiteStatement update;
            // The checkpoint is asked before each table, so the work can end between two updates;
            // the transaction then fails as it does after an SQL error.
            if (!run.checkpoint() || !update.prepare(run.database(), sql.constData()) ||
                !update.bindInteger(lowest).bindInteger(highest).stepDone())
                return false;
        }
        return true;
    });
    // The drop stands first so that it is tried after a failed transaction too. A table left
    // behind on the connection would make another CREATE of the same name fail.
    return run.exec("DROP TABLE temp.mergeCreatorMap") && renumbered;
}

// Rewrites one column of `table` row by row through `rewrite`, which answers whether the row
// changes; `table` and `column` are the program's own names.
template <typename Rewrite>
bool rewriteRows(TLMMergeRun &run, const char *table, const char *column, Rewrite rewrite)
{
    TLMSQLiteStatement select, update;
    const QByteArray selectSQL = QByteArray("SELECT rowid,") + column + " FROM syncDatabase." + table;
    // The new value is the first parameter and the rowid the second. The callback must bind
    // exactly one value when it answers true and none when it answers false, or the rowid bound
    // after it would land in the wrong place.
    const QByteArray updateSQL =
        QByteArray("UPDATE syncDatabase.") + table + " SET " + column + "=? WHERE rowid=?";
    if (!select.prepare(run.database(), selectSQL.constData()) ||
        !update.prepare(run.database(), updateSQL.constData()))
        return false;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        if (!rewrite(select.handle(), update))
            continue;
        const bool updated = update.bindInteger(sqlite3_column_int64(select, 0)).stepDone();
        update.reset();
        if (!updated)
            return false;
    }
    return result == SQLITE_DONE;
}

// Unlike the columns, these lists are rewritten even when the map changes no index, because the
// rewriting also drops identifiers whose creator has no element in the map. The four columns share
// one transaction, so a failure in one fails the whole step.
bool renumberIdentifierLists(TLMMergeRun &run, const QList<qint32> &creatorMap)
{
    const std::pair<const char *, const char *> lists[] = {
        {"accounts", "foldersOrder"},
        {"accounts", "smartFoldersOrder"},
        {"general", "accountsOrder"},
        {"general", "smartFoldersOrder"},
    };
    return run.transaction([&] {
        for (const auto &[table, column] : lists) {
            const bool rewritten =
                rewriteRows(run, table, column, [&](sqlite3_stmt *row, TLMSQLiteStatement &update) {
                    // A NULL list has no text to convert and stays NULL.
                    if (sqlite3_column_type(row, 1) == SQLITE_NULL)
                        return false;
                    const QString list =
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 1)),
                                          sqlite3_column_bytes(row, 1));
                    update.bindText(TLMMergeRenumberIdentifierList(list, creatorMap));
                    return true;
                });
            if (!rewritten)
                return false;
        }
        return true;
    });
}

// Only an archive that reads as a dictionary holding a "selectedIdees" array is written again; any
// other blob keeps its bytes.
bool renumberArchivedSelections(TLMMergeRun &run, const QList<qint32> &creatorMap)
{
    const QString selectedIdees = QStringLiteral("selectedIdees");
    return run.transaction([&] {
        return rewriteRows(
            run, "accountpreferences", "preferences", [&](sqlite3_stmt *row, TLMSQLiteStatement &update) {
                const int size = sqlite3_column_bytes(row, 1);
                if (sqlite3_column_type(row, 1) == SQLITE_NULL || size <= 0)
                    return false;
                const QByteArray archive(static_cast<const char *>(sqlite3_column_blob(row, 1)), size);
                const QVariant root = QVKeyedArchiveObjectWithData(archive);
                if (QVPropertyListKindOf(root) != QVPropertyListKind::Dictionary)
                    return false;
                QVariantMap preferences = root.toMap();
                const QVariant idees = preferences.value(selectedIdees);
                if (QVPropertyListKindOf(idees) != QVPropertyListKind::Array)
                    return false;
                // Only this value is exchanged; the other keys go back into the archive as they
                // were read.
                preferences.insert(selectedIdees, TLMMergeRenumberIdentifierData(idees.toList(), creatorMap));
                const QByteArray rewritten = QVKeyedArchiveDataWithRootObject(preferences);
                // With no bytes to store, the row keeps the archive it had.
                if (rewritten.isEmpty())
                    return false;
                update.bindBlob(rewritten);
                return true;
            });
    });
}

} // namespace

// Maps each piece between commas and joins those that remain in their old order. With the map {0,
// 2, 1}, an identifier with creator 1 and number 5 comes back with creator 2 and number 5, while
// one with creator 3 is left out.
QString TLMMergeRenumberIdentifierList(const QString &list, const QList<qint32> &creatorMap)
{
    QStringList kept;
    for (const QString &piece : list.split(QLatin1Char(','))) {
        if (const std::optional<QVUIID> identifier = renumbered(asUIID(piece), creatorMap))
            kept.append(stringFromUIID(*identifier));
    }
    return kept.join(QLatin1Char(','));
}

// The same rule for identifiers stored as data. Elements of another kind are dropped along with
// those that cannot be mapped, so the result can be shorter than the input, or empty.
QVariantList TLMMergeRenumberIdentifierData(const QVariantList &identifiers, const QList<qint32> &creatorMap)
{
    QVariantList kept;
    for (const QVariant &data : identifiers) {
        if (QVPropertyListKindOf(data) != QVPropertyListKind::Data)
            continue;
        if (const std::optional<QVUIID> identifier = renumbered(asUIID(data.toByteArray()), creatorMap))
            kept.append(dataWithUIID(*identifier));
    }
    return kept;
}

// The creator lists are merged first because that fills the map the other three steps read, and
// because it can refuse the incoming file before any of its rows is rewritten. Those three steps
// work on different columns, so no value is mapped twice.
bool TLMMergeRenumberCreators(TLMMergeRun &run)
{
    QList<qint32> creatorMap;
    if (!mergeCreatorLists(run, creatorMap))
        return false;
    QVLog(QStringLiteral("Reassigning Creators"));
    QElapsedTimer elapsed;
    elapsed.start();
    if (!renumberColumns(run, creatorMap) || !renumberIdentifierLists(run, creatorMap) ||
        !renumberArchivedSelections(run, creatorMap))
        return false;
    QVLog(QStringLiteral("Reassigned Creators:  %f"), double(elapsed.nsecsElapsed()) / 1e9);
    return true;
}

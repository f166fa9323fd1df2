/*
 * Carries out the decisions of the classification by copying rows straight from the attached
 * incoming file into the receiving database. Both entry points walk the kinds and hand one key
 * list of each kind to copyRecords, which prepares the statements for a record and its child rows
 * once and steps them for each key inside a transaction. The decision lists must be filled before
 * either entry point runs. Columns are copied as they stand, so the incoming creator indexes must
 * already be those of the receiving file.
 */
#include "sync/TLMMergeCopies.h"

#include "sync/TLMMergeRun.h"
#include "sync/TLMMergeStatements.h"

#include <memory>
#include <vector>

namespace {

// Each text takes the key of the parent record as its only parameters, so these statements and the
// record's own are bound alike. Rows that do not name the parent themselves, such as conditions,
// are reached through a subquery.
struct ChildStatements
{
    // Deletes the receiving record's child rows, in order, before it is copied again.
    std::vector<QByteArray> deletes;
    // Copies the incoming record's child rows, in order, after the record itself.
    std::vector<QByteArray> copies;
};

// Fills in every "%S" of a text, so that the INSERT and the SELECT name the same columns in the
// same order.
QByteArray format(const char *text, const char *columns)
{
    return QByteArray(text).replace("%S", columns);
}

ChildStatements childStatementsOf(TLMMergeKind kind)
{
    switch (kind) {
    case TLMMergeKind::entries:
        return {{"DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?"},
                {format("INSERT INTO splitlineitems (%S) SELECT %S FROM syncDatabase.splitlineitems "
                        "WHERE entryCreator=? AND entryNumber=?",
                        TLMMergeSplitLineItemColumns)}};
    case TLMMergeKind::schedules:
        return {
            {"DELETE FROM schedulesplitlineitems WHERE entryCreator=? AND entryNumber=?"},
            {format(
                "INSERT INTO schedulesplitlineitems (%S) SELECT %S FROM syncDatabase.schedulesplitlineitems "
                "WHERE entryCreator=? AND entryNumber=?",
                TLMMergeSplitLineItemColumns)}};
    // The conditions are deleted before the groups: the subquery finds them through the receiving
    // groups and would match nothing once those were gone.
    case TLMMergeKind::smartFolders:
        // A condition belongs to the group whose creator and number it names, both together.
        return {
            {"DELETE FROM filterconditions WHERE (conditiongroupCreator,conditiongroupNumber) IN "
             "(SELECT creator,number FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?)",
             "DELETE FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?"},
            {format(
                 "INSERT INTO filterconditiongroups (%S) SELECT %S FROM syncDatabase.filterconditiongroups "
                 "WHERE filterCreator=? AND filterNumber=?",
                 TLMMergeConditionGroupColumns),
             format("INSERT INTO filterconditions (%S) SELECT %S FROM syncDatabase.filterconditions WHERE "
                    "(conditiongroupCreator,conditiongroupNumber) IN (SELECT creator,number FROM "
                    "syncDatabase.filterconditiongroups WHERE filterCreator=? AND filterNumber=?)",
                    TLMMergeConditionColumns)}};
    default:
        return {};
    }
}

using Statements = std::vector<std::unique_ptr<TLMSQLiteStatement>>;

bool prepare(sqlite3 *database, const std::vector<QByteArray> &texts, Statements &statements)
{
    for (const QByteArray &sql : texts) {
        statements.push_back(std::make_unique<TLMSQLiteStatement>());
        if (!statements.back()->prepare(database, sql.constData()))
            return false;
    }
    return true;
}

// An empty list succeeds, which is how an added record passes through without deletes.
bool stepAll(const Statements &statements, const TLMMergeKindDescription &kind, const TLMMergeKey &key)
{
    for (const auto &statement : statements) {
        if (!TLMMergeStepKey(*statement, kind, key))
            return false;
    }
    return true;
}

// Copies every record on `keys` of one kind, with its child rows; `replace` deletes the receiving
// record and its child rows first.
bool copyRecords(TLMMergeRun &run, const TLMMergeKindDescription &kind, const std::vector<TLMMergeKey> &keys,
                 bool replace)
{
    const ChildStatements children = childStatementsOf(kind.kind);
    std::vector<QByteArray> before;
    // A smart folder being replaced takes three deletes (conditions, groups, record) and then
    // three inserts (record, groups, conditions); one being added takes only the inserts.
    if (replace) {
        before = children.deletes;
        before.push_back(TLMMergeKindSQL(kind, "DELETE FROM %T WHERE %K"));
    }
    std::vector<QByteArray> copies{TLMMergeCopySQL(kind)};
    copies.insert(copies.end(), children.copies.begin(), children.copies.end());
    Statements deleting, copying;
    if (!prepare(run.database(), before, deleting) || !prepare(run.database(), copies, copying))
        return false;
    return run.transaction([&] {
        for (const TLMMergeKey &key : keys) {
            if (!stepAll(deleting, kind, key) || !stepAll(copying, kind, key))
                return false;
        }
        return true;
    });
}

} // namespace

bool TLMMergeAddNewRecords(TLMMergeRun &run)
{
    for (const TLMMergeKindDescription &kind : TLMMergeKinds) {
        if (!copyRecords(run, kind, run.decisions().of(kind.kind).newKeys, false))
            return false;
    }
    return true;
}

// The changed keys include rows that beat a receiving tombstone and have no receiving record. For
// those the record's delete matches nothing and the copy adds the record.
bool TLMMergeReplaceChangedRecords(TLMMergeRun &run)
{
    for (const TLMMergeKindDescription &kind : TLMMergeKinds) {
        if (!copyRecords(run, kind, run.decisions().of(kind.kind).changedKeys, true))
            return false;
    }
    return true;
}

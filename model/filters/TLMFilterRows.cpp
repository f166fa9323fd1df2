// A smart folder's rows: one in `filters`, one per group in `filterconditiongroups`, one per
// condition in `filterconditions`, and a tombstone in `removedfilters` when it is removed. Groups
// and conditions are read in the order they were written (their rowid), which is the order they
// apply in. Every writer runs in one savepoint: a failure at any statement leaves the four tables
// as they were. Conditions hang off their group's identifier only, so whoever replaces or deletes
// a filter's groups first deletes the conditions of every group the stored filter had; conditions
// of a group dropped from the filter would otherwise stay behind for good.
#include "model/filters/TLMFilter.h"

#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "model/accounts/TLMAccount.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteRowsRemover.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {

// Rows are read by position through the SQLite3Column enums, so the order of the selected columns
// must stay the same as the order of the enumerators.
constexpr const char *selectGroupsSQL = "SELECT creator,number,logic,qualifier FROM filterconditiongroups "
                                        "WHERE filterCreator=? AND filterNumber=? ORDER BY rowid";
constexpr const char *selectConditionsSQL =
    "SELECT category,logic,qualifier,data FROM filterconditions "
    "WHERE conditiongroupCreator=? AND conditiongroupNumber=? ORDER BY rowid";
constexpr const char *selectGroupIdeesSQL = "SELECT creator,number FROM filterconditiongroups WHERE "
                                            "filterCreator=? AND filterNumber=? ORDER BY rowid";
// The filter's own identifier is bound last here, for the WHERE clause, but straight after the
// name in insertSQL. writeToSQLite3 depends on both orders.
constexpr const char *updateSQL =
    "UPDATE filters SET name=?,accountCreator=?,accountNumber=?,modifiedDate=? WHERE creator=? AND number=?";
constexpr const char *insertSQL = "INSERT into filters (name,creator,number,accountCreator,accountNumber,"
                                  "modifiedDate) VALUES (?,?,?,?,?,?)";
constexpr const char *deleteFilterSQL = "DELETE FROM filters WHERE creator=? AND number=?";
constexpr const char *deleteGroupsSQL =
    "DELETE FROM filterconditiongroups WHERE filterCreator=? AND filterNumber=?";
constexpr const char *insertGroupSQL =
    "INSERT into filterconditiongroups (filterCreator,filterNumber,creator,"
    "number,logic,qualifier) VALUES (?,?,?,?,?,?)";
// The key is the group's identifier and not the filter's, so this runs once for each group, and
// the groups have to be known before their rows are deleted.
constexpr const char *deleteConditionsSQL =
    "DELETE FROM filterconditions WHERE conditiongroupCreator=? AND conditiongroupNumber=?";
constexpr const char *insertConditionSQL =
    "INSERT into filterconditions (conditiongroupCreator,"
    "conditiongroupNumber,category,logic,qualifier,data) VALUES (?,?,?,?,?,?)";

// The flag of a removal's style that asks for a tombstone.
constexpr int32_t trackRemovesTombstone = 0x1;

using FilterColumn = TLMFilter::SQLite3Column;
using GroupColumn = TLMFilterConditionGroup::SQLite3Column;
using ConditionColumn = TLMFilterCondition::SQLite3Column;
// The columns of selectGroupIdeesSQL in their order; an identifier takes two columns and is read
// by naming the first.
enum class GroupIdeeColumn { creator, number };
// These checks tie the end of each column list to the last enumerator of its enum, so that a
// column added to only one of them stops the build instead of shifting what is read.
static_assert(TLMSQLiteColumnListEndsAt(TLMFilter::SQLite3ColumnList, FilterColumn::modifiedDate));
static_assert(TLMSQLiteColumnListEndsAt(TLMFilterConditionGroup::SQLite3ColumnList, GroupColumn::qualifier));
static_assert(TLMSQLiteColumnListEndsAt(TLMFilterCondition::SQLite3ColumnList, ConditionColumn::data));

// The account columns of a filter: a document-wide smart folder has the null creator and number 0.
QVUIID accountColumns(const TLMAccount *account)
{
    return account ? account->idee() : QVUIIDMake(QVUIIDNullCreator, 0);
}

// The identifiers of the groups stored for the filter.
bool readStoredGroupIdees(sqlite3 *database, const QVUIID &filter, QList<QVUIID> &idees)
{
    TLMSQLiteStatement select;
    if (!select.prepareCached(database, selectGroupIdeesSQL))
        return false;
    select.bindUIID(filter);
    const TLMSQLiteRow<GroupIdeeColumn> row(select);
    int result;
    // The loop ends at the first result that is not a row. Only SQLITE_DONE means that the list is
    // complete; after a busy or failing step the caller gets false and must not delete by a
    // partial list.
    while ((result = select.step()) == SQLITE_ROW)
        idees.append(row.uiid(GroupIdeeColumn::creator));
    return result == SQLITE_DONE;
}

// One prepared statement serves all the groups. An empty list succeeds without running it, and a
// group named twice does no harm, since the second delete matches no rows and still finishes.
bool deleteConditionsOfGroups(sqlite3 *database, const QList<QVUIID> &groups)
{
    TLMSQLiteStatement remove;
    if (!remove.prepareCached(database, deleteConditionsSQL))
        return false;
    for (const QVUIID &group : groups) {
        if (!remove.bindUIID(group).stepDone())
            return false;
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // next group could not be bound without this.
        remove.reset();
    }
    return true;
}

// Deletes the filter's groups and the conditions of each of them.
bool deleteGroupsAndConditions(sqlite3 *database, const QVUIID &filter, const QList<QVUIID> &alsoClear = {})
{
    QList<QVUIID> groups;
    TLMSQLiteStatement remove;
    // The order matters: the identifiers are read while the group rows still exist, then the
    // conditions go, then the groups. With A and B stored and B and C in `alsoClear`, the
    // conditions of A, B and C are all deleted, but only the filter's own group rows. The chain
    // stops at the first failure.
    return readStoredGroupIdees(database, filter, groups) &&
           deleteConditionsOfGroups(database, groups + alsoClear) &&
           remove.prepareCached(database, deleteGroupsSQL) && remove.bindUIID(filter).stepDone();
}

} // namespace

// Converts the row the statement stands on and does not step it; the caller runs the loop.
QVariantMap TLMFilterCondition::SQLite3ToFilterConditionDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    const TLMSQLiteRow<ConditionColumn> row(statement);
    QVariantMap dictionary{{QStringLiteral("category"), qint64(row.integer(ConditionColumn::category))},
                           {QStringLiteral("logic"), row.integer(ConditionColumn::logic)},
                           {QStringLiteral("qualifier"), row.integer(ConditionColumn::qualifier)}};
    // A NULL column leaves the key out, so the condition built from this dictionary never calls
    // setData and keeps its initial data.
    if (!row.isNull(ConditionColumn::data))
        dictionary.insert(QStringLiteral("data"), row.text(ConditionColumn::data));
    return dictionary;
}

// The result has no "conditions" key yet; SQLite3ToFilterDictionary adds it once it has read the
// group's conditions.
QVariantMap TLMFilterConditionGroup::SQLite3ToFilterConditionGroupDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    const TLMSQLiteRow<GroupColumn> row(statement);
    return {{QStringLiteral("idee"), dataWithUIID(row.uiid(GroupColumn::creator))},
            {QStringLiteral("logic"), row.integer(GroupColumn::logic)},
            {QStringLiteral("qualifier"), row.integer(GroupColumn::qualifier)}};
}

// Builds the whole tree from one filter row: the row itself, then its groups, then the conditions
// of each group. A failure while reading groups or conditions gives an empty dictionary and not a
// partial one, so a filter is never built with some of its conditions lacking.
QVariantMap TLMFilter::SQLite3ToFilterDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVInvisibleErrorScope scope;
    const TLMSQLiteRow<FilterColumn> row(statement);
    const QVUIID idee = row.uiid(FilterColumn::creator);
    QVariantMap dictionary{{QStringLiteral("idee"), dataWithUIID(idee)},
                           {QStringLiteral("account"), dataWithUIID(row.uiid(FilterColumn::accountCreator))},
                           {QStringLiteral("modifiedDate"), row.real(FilterColumn::modifiedDate)}};
    if (!row.isNull(FilterColumn::name))
        dictionary.insert(QStringLiteral("name"), row.text(FilterColumn::name));

    // The connection is taken from the caller's statement, so groups and conditions come from the
    // same database as the filter row.
    sqlite3 *database = sqlite3_db_handle(statement);
    TLMSQLiteStatement groups, conditions;
    if (!groups.prepareCached(database, selectGroupsSQL) ||
        !conditions.prepareCached(database, selectConditionsSQL))
        return {};
    groups.bindUIID(idee);
    // This reader is made once and follows the statement, giving the values of whichever row the
    // latest step reached.
    const TLMSQLiteRow<GroupColumn> group(groups);
    QVariantList groupDictionaries;
    int groupResult;
    while ((groupResult = groups.step()) == SQLITE_ROW) {
        QVariantMap groupDictionary =
            TLMFilterConditionGroup::SQLite3ToFilterConditionGroupDictionary(groups);
        // The conditions statement is shared by all groups. From the second group on it has
        // already run to its end and must be reset before another identifier can be bound.
        conditions.reset();
        conditions.bindUIID(group.uiid(GroupColumn::creator));
        QVariantList conditionDictionaries;
        int conditionResult;
        while ((conditionResult = conditions.step()) == SQLITE_ROW)
            conditionDictionaries.append(TLMFilterCondition::SQLite3ToFilterConditionDictionary(conditions));
        // A failed step must not pass for the end of the list, or the group would come back with
        // fewer conditions and let different entries through.
        if (conditionResult != SQLITE_DONE)
            return {};
        groupDictionary.insert(QStringLiteral("conditions"), conditionDictionaries);
        groupDictionaries.append(groupDictionary);
    }
    if (groupResult != SQLITE_DONE)
        return {};
    // A filter without groups still gets the key, with an empty list, which tells it apart from a
    // failed read.
    dictionary.insert(QStringLiteral("conditionGroups"), groupDictionaries);
    return dictionary;
}

std::shared_ptr<TLMFilter> TLMFilter::filterWithSQLite3(sqlite3_stmt *statement)
{
    const QVariantMap dictionary = SQLite3ToFilterDictionary(statement);
    // A row that was read always yields at least the identifier, account and date keys, so an
    // empty dictionary can only mean a null statement or a failure.
    return dictionary.isEmpty() ? nullptr : std::make_shared<TLMFilter>(dictionary);
}

// Updates or inserts the filter's row, then deletes its groups and conditions and inserts them
// anew. Rewriting them, rather than updating in place, makes the rowid order follow the lists in
// memory, even after groups have been reordered. Each false returned inside the lambda reports the
// whole write as failed.
bool TLMFilter::writeToSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(database, "writeToSQLite3", QVsqlite3ErrorScope::own, [&] {
        // SQLITE_ROW means the filter is already stored and SQLITE_DONE that it is new; any other
        // result is an error and ends the write before anything changes.
        const int found = TLMSQLiteFindRowWithIdee(database, "filters", m_idee);
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
        const bool stored = found == SQLITE_ROW;
        TLMSQLiteStatement write;
        if (!write.prepareCached(database, stored ? updateSQL : insertSQL))
            return false;
        // Values are bound in sequence, so the calls must follow the statement's parameters. An
        // update takes name, account, date, identifier; an insert takes name, identifier, account,
        // date. That is why m_idee is bound at one of two places.
        write.bindText(m_name);
        if (!stored)
            write.bindUIID(m_idee);
        write.bindUIID(accountColumns(m_account)).bindDouble(m_modifiedDate);
        if (stored)
            write.bindUIID(m_idee);
        if (!write.stepDone())
            return false;

        // The conditions of the groups stored before and of the groups written now, so that none
        // is left over from an earlier write.
        QList<QVUIID> groups;
        for (const auto &group : m_conditionGroups) {
            if (group)
                groups.append(group->idee());
        }
        TLMSQLiteStatement insertGroup, insertCondition;
        // Clearing has to come before the loop below, which writes rows under these same group
        // identifiers; run later, it would delete the new rows.
        if (!deleteGroupsAndConditions(database, m_idee, groups) ||
            !insertGroup.prepareCached(database, insertGroupSQL) ||
            !insertCondition.prepareCached(database, insertConditionSQL))
            return false;
        for (const auto &group : m_conditionGroups) {
            if (!group)
                continue;
            // Two identifiers of two columns each, then logic and qualifier, fill the six
            // parameters of insertGroupSQL.
            insertGroup.bindUIID(m_idee)
                .bindUIID(group->idee())
                .bindInteger(group->logic())
                .bindInteger(group->qualifier());
            if (!insertGroup.stepDone())
                return false;
            insertGroup.reset();
            // Two groups with two conditions and one condition give two group rows and three
            // condition rows, less any null pointers, which are skipped here as in asDictionary.
            for (const auto &condition : group->conditions()) {
                if (!condition)
                    continue;
                // A condition has no identifier of its own; the group's identifier is all that
                // ties the row to its filter.
                insertCondition.bindUIID(group->idee())
                    .bindInteger(condition->category())
                    .bindInteger(condition->logic())
                    .bindInteger(condition->qualifier())
                    .bindText(condition->data());
                if (!insertCondition.stepDone())
                    return false;
                insertCondition.reset();
            }
        }
        return true;
    });
}

bool TLMFilter::updateModifiedDateWithSQLite3(sqlite3 *database)
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    // The helper is given a callback that writes the complete filter, groups and conditions
    // included, and not just the date.
    return TLMSQLiteTouchRecord(database, "filters", m_idee, m_modifiedDate,
                                [&] { return writeToSQLite3(database); });
}

bool TLMFilter::removeFilterIdee(const QVUIID &idee, sqlite3 *database, int32_t trackRemovesStyle)
{
    return QVsqlite3RunWriterInSavepoint(database, "removeFromSQLite3", QVsqlite3ErrorScope::own, [&] {
        // Groups and conditions get no tombstones of their own: the filter's stands for them.
        TLMSQLiteStatement remove;
        // Only the lowest bit of the style is tested: 1 and 3 leave a tombstone, 0 and 2 delete
        // the row alone. The plain delete also succeeds when no such filter is stored.
        const bool filterRemoved =
            (trackRemovesStyle & trackRemovesTombstone)
                ? TLMSQLiteDeleteRowAndAddTombstone(database, "filters", "removedfilters", idee)
                : remove.prepareCached(database, deleteFilterSQL) && remove.bindUIID(idee).stepDone();
        // The groups can still be found after the filter's row is gone, because their rows carry
        // the filter's identifier themselves. They are left alone if the first delete failed.
        return filterRemoved && deleteGroupsAndConditions(database, idee);
    });
}

bool TLMFilter::removeFromSQLite3(sqlite3 *database) const
{
    // Without a style from the caller, a removal leaves a tombstone.
    return removeFilterIdee(m_idee, database, trackRemovesTombstone);
}

bool TLMFilter::removeFromSQLite3(sqlite3 *database, int32_t trackRemovesStyle) const
{
    return removeFilterIdee(m_idee, database, trackRemovesStyle);
}

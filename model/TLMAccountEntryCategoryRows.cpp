// The category's rows in table `categories`: reading a row with its whole subtree (one query per
// category), writing a subtree, touching the modification time, and removing a subtree with its
// tombstones in `removedcategories`. Top-level categories store the null creator and number 0 as
// their parent.
#include "model/TLMAccountEntryCategory.h"

#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <set>
#include <utility>

using namespace QVUIIDAdditions;

namespace {

using Column = TLMAccountEntryCategory::SQLite3Column;
// readCategory picks columns by their position in this enum, so the select list and the enum have
// to change together; this stops the build when the list no longer ends at parentNumber.
static_assert(TLMSQLiteColumnListEndsAt(TLMAccountEntryCategory::SQLite3ColumnList, Column::parentNumber));

QVUIID parentIdee(const TLMAccountEntryCategory &category)
{
    return category.parent() ? category.parent()->idee() : QVUIIDMake(QVUIIDNullCreator, 0);
}

using Ancestors = std::set<std::pair<int32_t, int32_t>>;

// Reads the row's dictionary and its children's; false when any step failed. A child row that is one of
// its own ancestors (a damaged or badly merged table) would repeat the subtree without end: it is
// logged and left out.
bool readCategory(sqlite3_stmt *statement, Ancestors &ancestors, QVariantMap &dictionary)
{
    // The children are selected with the same column list as the row they belong to, so the
    // recursion can read them by the same positions. The caller's statement must use that column
    // order too.
    static const QByteArray selectChildrenSQL = QByteArray("SELECT ") +
                                                TLMAccountEntryCategory::SQLite3ColumnList +
                                                " FROM categories WHERE parentCreator=? AND parentNumber=?";
    const TLMSQLiteRow<Column> row(statement);
    if (!row.isNull(Column::name))
        dictionary.insert(QStringLiteral("name"), row.text(Column::name));
    const QVUIID idee = row.uiid(Column::creator);
    const QByteArray ideeData = dataWithUIID(idee);
    dictionary.insert(QStringLiteral("idee"), ideeData);
    dictionary.insert(QStringLiteral("modifiedDate"), row.real(Column::modifiedDate));

    // The set holds only the path from the first category down to this one: the key goes in before
    // the children are read and comes out after them. With A the parent of B and B stored as the
    // parent of A, reading A gives {A}, then {A, B}; A turns up among B's children and is skipped,
    // so the result is A with the child B.
    const auto key = std::make_pair(idee.creator, idee.number);
    ancestors.insert(key);
    TLMSQLiteStatement children;
    bool ok = children.prepareCached(sqlite3_db_handle(statement), selectChildrenSQL.constData());
    QVariantList list;
    if (ok) {
        children.bindUIID(idee);
        const TLMSQLiteRow<Column> childRow(children);
        int result = SQLITE_ERROR;
        while (ok && (result = children.step()) == SQLITE_ROW) {
            if (ancestors.count({childRow.integer(Column::creator), childRow.integer(Column::number)})) {
                QVLog(QStringLiteral("Category %@ is its own ancestor; left out"),
                      stringFromUIID(childRow.uiid(Column::creator)));
                continue;
            }
            QVariantMap child;
            ok = readCategory(children, ancestors, child);
            child.insert(QStringLiteral("parent"), ideeData);
            list.append(child);
        }
        // Leaving the loop is not enough: only SQLITE_DONE shows that all children were read,
        // while an error code also ends it.
        ok = ok && result == SQLITE_DONE;
    }
    ancestors.erase(key);
    dictionary.insert(QStringLiteral("children"), list);
    return ok;
}

} // namespace

// The top row's own parent columns are not carried over; only children get a "parent" key. A
// failure anywhere below gives an empty map, never a partial subtree.
QVariantMap TLMAccountEntryCategory::SQLite3ToEntryCategoryDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVInvisibleErrorScope scope;
    Ancestors ancestors;
    QVariantMap dictionary;
    if (!readCategory(statement, ancestors, dictionary))
        return {};
    return dictionary;
}

std::shared_ptr<TLMAccountEntryCategory> TLMAccountEntryCategory::categoryWithSQLite3(sqlite3_stmt *statement)
{
    const QVariantMap dictionary = SQLite3ToEntryCategoryDictionary(statement);
    // A row that was read has at least its identifier in the map, so an empty map can only mean a
    // null statement or a failed read.
    if (dictionary.isEmpty())
        return nullptr;
    return std::make_shared<TLMAccountEntryCategory>(dictionary);
}

// The row goes in before its children, and each child repeats this in a savepoint nested in its
// parent's. Only categories in m_children are written: rows of children no longer in the list stay
// as they are.
bool TLMAccountEntryCategory::writeToSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(database, "writeToSQLite3", QVsqlite3ErrorScope::own, [&] {
        const int found = TLMSQLiteFindRowWithIdee(database, "categories", m_idee);
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;

        TLMSQLiteStatement write;
        // bindUIID fills two parameters, creator and number. The update needs its key last, for
        // the WHERE clause; the insert has it second, in column order.
        if (found == SQLITE_ROW) {
            if (!write.prepareCached(
                    database, "UPDATE categories SET name=?,parentCreator=?,parentNumber=?,modifiedDate=? "
                              "WHERE creator=? AND number=?"))
                return false;
            write.bindText(m_name).bindUIID(parentIdee(*this)).bindDouble(m_modifiedDate).bindUIID(m_idee);
        } else {
            if (!write.prepareCached(database, "INSERT into categories (name,creator,number,parentCreator,"
                                               "parentNumber,modifiedDate) VALUES (?,?,?,?,?,?)"))
                return false;
            write.bindText(m_name).bindUIID(m_idee).bindUIID(parentIdee(*this)).bindDouble(m_modifiedDate);
        }
        if (!write.stepDone())
            return false;
        for (const auto &child : m_children) {
            if (!child->writeToSQLite3(database))
                return false;
        }
        return true;
    });
}

bool TLMAccountEntryCategory::updateModifiedDateWithSQLite3(sqlite3 *database)
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    return TLMSQLiteTouchRecord(database, "categories", m_idee, m_modifiedDate,
                                [&] { return writeToSQLite3(database); });
}

// Works from m_children, so a descendant that exists only in the table is not removed with it.
// Each removed category gets its own tombstone.
bool TLMAccountEntryCategory::removeFromSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(database, "removeFromSQLite3", QVsqlite3ErrorScope::callers, [&] {
        // Descendants first, so that no row is left naming a parent that is gone.
        for (const auto &child : m_children) {
            if (!child->removeFromSQLite3(database))
                return false;
        }
        return TLMSQLiteDeleteRowAndAddTombstone(database, "categories", "removedcategories", m_idee);
    });
}

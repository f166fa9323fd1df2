// The category's rows in table `categories`: reading a row with its whole subtree (one query per
// category, served by the index `categoriesParentIdee`), writing a subtree, touching the
// modification time, and removing a subtree with its tombstones in `removedcategories`. Top-level
// categories store the null creator and number 0 as their parent.
#include "model/entries/TLMAccountEntryCategory.h"

#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteRowsRemover.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <set>
#include <utility>
#include <vector>

using namespace QVUIIDAdditions;

namespace {

using Column = TLMAccountEntryCategory::SQLite3Column;
static_assert(TLMSQLiteColumnListEndsAt(TLMAccountEntryCategory::SQLite3ColumnList, Column::parentNumber));

QVUIID parentIdee(const TLMAccountEntryCategory &category)
{
    return category.parent() ? category.parent()->idee() : QVUIIDMake(QVUIIDNullCreator, 0);
}

// One row met by a read: its own values, where it stands, and the rows found under it.
struct Node
{
    QVariantMap dictionary;
    QVUIID idee;
    int depth = 0;
    // Left out: its identifier was read already, or it stands too deep.
    bool leftOut = false;
    // Indexes in the read's node list, in the order the rows were found.
    std::vector<std::size_t> children;
};

Node nodeOfRow(const TLMSQLiteRow<Column> &row, int depth)
{
    Node node;
    node.idee = row.uiid(Column::creator);
    node.depth = depth;
    if (!row.isNull(Column::name))
        node.dictionary.insert(QStringLiteral("name"), row.text(Column::name));
    node.dictionary.insert(QStringLiteral("idee"), dataWithUIID(node.idee));
    node.dictionary.insert(QStringLiteral("modifiedDate"), row.real(Column::modifiedDate));
    return node;
}

// Adds the rows whose parent is `nodes[parent]` to the node list and to the parent's children;
// false when a step failed.
bool findChildren(sqlite3 *database, std::vector<Node> &nodes, std::size_t parent)
{
    static const QByteArray selectChildrenSQL = QByteArray("SELECT ") +
                                                TLMAccountEntryCategory::SQLite3ColumnList +
                                                " FROM categories WHERE parentCreator=? AND parentNumber=?";
    TLMSQLiteStatement children;
    if (!children.prepareCached(database, selectChildrenSQL.constData()))
        return false;
    children.bindUIID(nodes[parent].idee);
    const QByteArray parentData = dataWithUIID(nodes[parent].idee);
    const int depth = nodes[parent].depth + 1;
    const TLMSQLiteRow<Column> row(children);
    int result;
    while ((result = children.step()) == SQLITE_ROW) {
        Node child = nodeOfRow(row, depth);
        child.dictionary.insert(QStringLiteral("parent"), parentData);
        nodes[parent].children.push_back(nodes.size());
        nodes.push_back(std::move(child));
    }
    return result == SQLITE_DONE;
}

// Walks the subtree of the row the statement stands on, depth first in the order the rows are
// found, without recursion: the rows are the user's file, and a damaged one can hold any shape.
// Each identifier is read once; a row whose identifier was read already (a loop of parents, or one
// identifier stored in several rows) is logged and left out, so that the read stays linear in the
// rows. Rows deeper than SQLite3ReadDepth are logged and left out. Only one statement of the read
// is open at a time. false when a step failed.
bool readSubtree(sqlite3_stmt *statement, std::vector<Node> &nodes)
{
    sqlite3 *database = sqlite3_db_handle(statement);
    nodes.push_back(nodeOfRow(TLMSQLiteRow<Column>(statement), 0));
    std::set<std::pair<int32_t, int32_t>> seen;
    std::vector<std::size_t> pending{0};
    while (!pending.empty()) {
        const std::size_t index = pending.back();
        pending.pop_back();
        Node &node = nodes[index];
        if (!seen.insert({node.idee.creator, node.idee.number}).second) {
            QVLog(QStringLiteral("Category %@ was read already; left out"), stringFromUIID(node.idee));
            node.leftOut = true;
            continue;
        }
        if (node.depth > TLMAccountEntryCategory::SQLite3ReadDepth) {
            QVLog(QStringLiteral("Category %@ is more than %i levels deep; left out with its subtree"),
                  stringFromUIID(node.idee), TLMAccountEntryCategory::SQLite3ReadDepth);
            node.leftOut = true;
            continue;
        }
        if (!findChildren(database, nodes, index))
            return false;
        // Taken from the back: the first child found is read first.
        const std::vector<std::size_t> &children = nodes[index].children;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return true;
}

// The nested dictionaries of the nodes, built from the deepest up: a child always stands after its
// parent in the list, so it is whole by the time its parent takes it.
QVariantMap dictionaryOfNodes(std::vector<Node> &nodes)
{
    for (std::size_t index = nodes.size(); index-- > 0;) {
        Node &node = nodes[index];
        if (node.leftOut)
            continue;
        QVariantList children;
        for (const std::size_t child : node.children) {
            if (!nodes[child].leftOut)
                children.append(std::exchange(nodes[child].dictionary, {}));
        }
        node.dictionary.insert(QStringLiteral("children"), children);
    }
    return nodes.front().dictionary;
}

} // namespace

QVariantMap TLMAccountEntryCategory::SQLite3ToEntryCategoryDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVInvisibleErrorScope scope;
    std::vector<Node> nodes;
    if (!readSubtree(statement, nodes))
        return {};
    return dictionaryOfNodes(nodes);
}

std::shared_ptr<TLMAccountEntryCategory> TLMAccountEntryCategory::categoryWithSQLite3(sqlite3_stmt *statement)
{
    const QVariantMap dictionary = SQLite3ToEntryCategoryDictionary(statement);
    if (dictionary.isEmpty())
        return nullptr;
    return std::make_shared<TLMAccountEntryCategory>(dictionary);
}

bool TLMAccountEntryCategory::writeToSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(database, "writeToSQLite3", QVsqlite3ErrorScope::own, [&] {
        const int found = TLMSQLiteFindRowWithIdee(database, "categories", m_idee);
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;

        TLMSQLiteStatement write;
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

// A category of entries, split lines and schedules. Categories form a tree: each has its own name,
// its children in name order and a link to its parent; its full name joins the names from the top
// level down with ":" (Auto:Fuel:Diesel). The document owns the top-level categories; a category
// owns its children (shared, since the document's flat list holds them too) and points back at its
// parent without owning it. Records refer to a category by its identifier.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class TLMAccountEntryCategory;

using TLMAccountEntryCategoryList = QList<std::shared_ptr<TLMAccountEntryCategory>>;

class TLMAccountEntryCategory
{
public:
    // The columns every category statement reads, in this order.
    static constexpr const char *SQLite3ColumnList =
        "name,creator,number,modifiedDate,parentCreator,parentNumber";
    enum class SQLite3Column {
        name,
        creator,
        number,
        modifiedDate,
        parentCreator,
        parentNumber,
    };

    TLMAccountEntryCategory();
    // The dictionary form ("name", "idee", "modifiedDate", "children"): every children list comes
    // out in name order with its parent links set.
    explicit TLMAccountEntryCategory(const QVariantMap &dictionary);
    // Children point back at their parent, so categories are not copied by value: see copy().
    TLMAccountEntryCategory(const TLMAccountEntryCategory &) = delete;
    TLMAccountEntryCategory &operator=(const TLMAccountEntryCategory &) = delete;
    // Children that outlive their parent (held by the document's flat list) lose the link.
    virtual ~TLMAccountEntryCategory();

    // A deep copy of the subtree through the dictionary form, always of this base class; the copy
    // of the root has no parent.
    std::shared_ptr<TLMAccountEntryCategory> copy() const;
    QVariantMap asDictionary() const;

    // How many levels below the category read a read of its rows goes (the category itself is
    // level 0, its children level 1). Only a damaged table holds a deeper tree, and the tree's own
    // functions (copies, full names, the destructor) walk it level by level on the stack.
    static constexpr int SQLite3ReadDepth = 100;
    // Rows of `categories`: the dictionary form of the row the statement stands on and of its
    // whole subtree (each child's dictionary also carries "parent"), children in the order the
    // table holds them. An empty map for a null statement, and when the subtree could not be read
    // whole, so that a partial tree is never taken for the stored one. What only a damaged table
    // holds is logged and left out, and the read goes on: a row whose identifier the read met
    // already (a loop of parents, or one identifier in several rows: the first one met, depth
    // first, is read), and a row more than SQLite3ReadDepth levels deep, with its subtree.
    static QVariantMap SQLite3ToEntryCategoryDictionary(sqlite3_stmt *statement);
    // The category and its subtree from that dictionary; null when there is none.
    [[nodiscard]] static std::shared_ptr<TLMAccountEntryCategory>
    categoryWithSQLite3(sqlite3_stmt *statement);
    // Writes this row and the subtree's, all or nothing.
    [[nodiscard]] bool writeToSQLite3(sqlite3 *database) const;
    // Sets the modification time to now and stores only that column; a category without a row is
    // written with its subtree. A failure keeps the previous time.
    [[nodiscard]] bool updateModifiedDateWithSQLite3(sqlite3 *database);
    // Deletes the rows of the subtree, descendants first, each with a tombstone carrying the time
    // of the removal; all or nothing. The tree in memory is left as it is: the caller takes the
    // category out of its parent or of the document's list.
    [[nodiscard]] bool removeFromSQLite3(sqlite3 *database) const;

    QString name() const { return m_name; }
    // A null name is ignored.
    void setName(const QString &name);
    QVUIID idee() const { return m_idee; }
    void setIdee(const QVUIID &idee) { m_idee = idee; }
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }
    // Not owned; null for a top-level category.
    TLMAccountEntryCategory *parent() const { return m_parent; }
    void setParent(TLMAccountEntryCategory *parent);
    // The ancestors, top level first, parent last.
    QList<TLMAccountEntryCategory *> parents() const;

    const TLMAccountEntryCategoryList &children() const { return m_children; }
    // Moves the child here from its old parent and keeps the children in name order. A category
    // is never made a child of itself or of one of its descendants.
    void addChild(const std::shared_ptr<TLMAccountEntryCategory> &child);
    // As addChild; ignored for an index outside 0…count. The name decides the final place.
    void insertChild(const std::shared_ptr<TLMAccountEntryCategory> &child, qsizetype index);
    void removeChildAtIndex(qsizetype index);
    // Clears the category's parent link, then removes it from the children when it is there.
    void removeChild(TLMAccountEntryCategory *child);
    // Every descendant, depth first: each child followed at once by its own descendants.
    TLMAccountEntryCategoryList allChildren() const;
    // The first direct child with that name, ignoring letter case; null for a null text.
    TLMAccountEntryCategory *childWithName(const QString &name) const;
    // This category or the first descendant (depth first) whose full name equals the text,
    // ignoring letter case; null for a null text.
    TLMAccountEntryCategory *childWithFullName(const QString &fullName) const;

    // The names from the top level down joined with ":", cached until a name or parent changes.
    QString fullName() const;
    void recacheFullName() const;
    // Re-sorts the whole subtree by name, after names were edited in place.
    void sortChildren();

    // -1, 0 or 1 by the display order of the names (case ignored, digit runs by value).
    int nameIsGreaterThan(const TLMAccountEntryCategory &other) const;
    int fullNameIsGreaterThan(const TLMAccountEntryCategory &other) const;

protected:
    // Reads the dictionary into a category that holds the values of a new one; children are made
    // with makeChild, so that a subclass's tree is made of its own class.
    void initWithDictionary(const QVariantMap &dictionary);
    virtual std::shared_ptr<TLMAccountEntryCategory> makeChild(const QVariantMap &dictionary) const;

private:
    void sortChildrenByName();
    void dropCachedFullNames();

    QString m_name = QStringLiteral("");
    mutable QString m_fullName;
    QVUIID m_idee;
    double m_modifiedDate;
    TLMAccountEntryCategoryList m_children;
    TLMAccountEntryCategory *m_parent = nullptr;
};

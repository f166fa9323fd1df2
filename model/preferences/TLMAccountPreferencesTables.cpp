// The table dictionaries of account preferences: one per list that shows the account, found by its
// identifier and made on first use, with the list's columns, sort and selection.
#include "model/preferences/TLMAccountPreferences.h"

#include "foundation/collections/QVNSArrayAdditions.h"
#include "foundation/numbers/QVCheckedNumbers.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"

namespace Keys = TLMAccountPreferencesKeys;

namespace {

QVariantMap newTable(const QString &tableIdentifier)
{
    // The entry index and the selected idees are left out on purpose of the getters:
    // selectedIdeesForTableIdentifier reports a missing key as nullopt. The selected column is ""
    // and not null, which matches what its getter returns for a null table.
    return QVariantMap{
        {Keys::identifier, tableIdentifier}, {Keys::sortDescending, false},
        {Keys::selectedColumn, QString("")}, {Keys::selectedRow, qint64(-1)},
        {Keys::columns, QVariantList()},
    };
}

// The first element that is a dictionary whose "identifier" is that text; -1 when none is.
qsizetype indexOfIdentifier(const QVariantList &dictionaries, const QString &identifier)
{
    // Of several dictionaries with one identifier only the first is found. An element that is no
    // dictionary becomes an empty map, has no text identifier and is passed over.
    for (qsizetype i = 0; i < dictionaries.size(); ++i) {
        const QVariant found = dictionaries.at(i).toMap().value(Keys::identifier);
        if (found.typeId() == QMetaType::QString && found.toString() == identifier)
            return i;
    }
    return -1;
}

} // namespace

// Reads and setters both go through here. Lists and maps are values, so the table is copied out,
// changed and written back; without the final insert the change would be lost. With tables "entry"
// and "reconcile", a change to "schedule" finds -1, starts from newTable and appends it at index
// 2; the next change finds 2 and replaces it there. The change must not call another setter,
// because the list copied beforehand would overwrite what that setter wrote.
template <typename Change>
void TLMAccountPreferences::changeTable(const QString &tableIdentifier, Change change)
{
    // Qt compares a null and an empty text as equal, so a null identifier would otherwise match a
    // table named "". The change is then not called at all.
    if (tableIdentifier.isNull())
        return;
    QVariantList tables = m_dictionary.value(Keys::tables).toList();
    const qsizetype index = indexOfIdentifier(tables, tableIdentifier);
    QVariantMap table = index < 0 ? newTable(tableIdentifier) : tables.at(index).toMap();
    change(table);
    if (index < 0)
        tables.append(table);
    else
        tables[index] = table;
    m_dictionary.insert(Keys::tables, tables);
}

// Asking for an unknown table also stores it, because changeTable writes back even when the
// callback only reads. That is why the getters built on this are not const. A null identifier
// gives an empty map and stores nothing.
QVariantMap TLMAccountPreferences::tableWithIdentifier(const QString &tableIdentifier)
{
    QVariantMap found;
    changeTable(tableIdentifier, [&found](const QVariantMap &table) { found = table; });
    return found;
}

// Appends without searching first. As lookups stop at the first match, a table that already has
// this identifier remains the one that the getters and setters use.
QVariantMap TLMAccountPreferences::newTableWithIdentifier(const QString &tableIdentifier)
{
    QVariantList tables = m_dictionary.value(Keys::tables).toList();
    const QVariantMap table = newTable(tableIdentifier);
    tables.append(table);
    m_dictionary.insert(Keys::tables, tables);
    return table;
}

QString TLMAccountPreferences::selectedColumnIdentifierForTableIdentifier(const QString &tableIdentifier)
{
    if (tableIdentifier.isNull())
        return QString("");
    return tableWithIdentifier(tableIdentifier).value(Keys::selectedColumn).toString();
}

// A null identifier gives the same -1 that a new table holds for "no row selected".
qint64 TLMAccountPreferences::selectedRowForTableIdentifier(const QString &tableIdentifier)
{
    if (tableIdentifier.isNull())
        return -1;
    return QVIntegerFromNumber<qint64>(tableWithIdentifier(tableIdentifier).value(Keys::selectedRow), -1,
                                       "selected row");
}

qint64 TLMAccountPreferences::selectedEntryIndexForTableIdentifier(const QString &tableIdentifier)
{
    if (tableIdentifier.isNull())
        return -1;
    return QVIntegerFromNumber<qint64>(tableWithIdentifier(tableIdentifier).value(Keys::selectedEntryIndex),
                                       0, "selected entry index");
}

std::optional<QVariantList>
TLMAccountPreferences::selectedIdeesForTableIdentifier(const QString &tableIdentifier)
{
    // No null check is needed here: a null identifier yields an empty map, which lacks the key and
    // so returns nullopt.
    const QVariantMap table = tableWithIdentifier(tableIdentifier);
    const auto found = table.constFind(Keys::selectedIdees);
    if (found == table.constEnd())
        return std::nullopt;
    return found->toList();
}

// The result is a copy; to change a column, edit the list from columnsForTableIdentifier and hand
// it back to setColumns. The lookup makes the table when it is new, but never a column.
std::optional<QVariantMap> TLMAccountPreferences::columnWithIdentifier(const QString &columnIdentifier,
                                                                       const QString &tableIdentifier)
{
    if (columnIdentifier.isNull() || tableIdentifier.isNull())
        return std::nullopt;
    const QVariantList columns = columnsForTableIdentifier(tableIdentifier);
    const qsizetype index = indexOfIdentifier(columns, columnIdentifier);
    if (index < 0)
        return std::nullopt;
    return columns.at(index).toMap();
}

QVariantList TLMAccountPreferences::columnsForTableIdentifier(const QString &tableIdentifier)
{
    return tableWithIdentifier(tableIdentifier).value(Keys::columns).toList();
}

bool TLMAccountPreferences::sortDescendingForTableIdentifier(const QString &tableIdentifier)
{
    return tableWithIdentifier(tableIdentifier).value(Keys::sortDescending).toBool();
}

void TLMAccountPreferences::setSortDescending(bool sortDescending, const QString &tableIdentifier)
{
    changeTable(tableIdentifier,
                [&](QVariantMap &table) { table.insert(Keys::sortDescending, sortDescending); });
}

// Null means "leave the selection", while "" is stored and clears it.
void TLMAccountPreferences::setSelectedColumnIdentifier(const QString &columnIdentifier,
                                                        const QString &tableIdentifier)
{
    if (columnIdentifier.isNull())
        return;
    changeTable(tableIdentifier,
                [&](QVariantMap &table) { table.insert(Keys::selectedColumn, columnIdentifier); });
}

// Returns before changeTable, so a negative row neither replaces the stored one nor makes the
// table.
void TLMAccountPreferences::setSelectedRow(qint64 row, const QString &tableIdentifier)
{
    if (row < 0)
        return;
    changeTable(tableIdentifier, [&](QVariantMap &table) { table.insert(Keys::selectedRow, row); });
}

void TLMAccountPreferences::setSelectedEntryIndex(qint64 entryIndex, const QString &tableIdentifier)
{
    if (entryIndex < 0)
        return;
    changeTable(tableIdentifier,
                [&](QVariantMap &table) { table.insert(Keys::selectedEntryIndex, entryIndex); });
}

void TLMAccountPreferences::setSelectedIdees(const std::optional<QVariantList> &idees,
                                             const QString &tableIdentifier)
{
    // Removing the key lets the getter return nullopt again; an empty list is stored as such and
    // comes back as an empty list. The captures by reference hold because changeTable runs the
    // callback before it returns.
    changeTable(tableIdentifier, [&](QVariantMap &table) {
        if (idees)
            table.insert(Keys::selectedIdees, *idees);
        else
            table.remove(Keys::selectedIdees);
    });
}

// Replaces the whole list and stores it as given, without checking the columns' identifiers.
void TLMAccountPreferences::setColumns(const QVariantList &columns, const QString &tableIdentifier)
{
    changeTable(tableIdentifier, [&](QVariantMap &table) { table.insert(Keys::columns, columns); });
}

// Writes the three values in a single pass through changeTable. The row bypasses the guard of
// setSelectedRow: with 7 stored, a row of -1 becomes -1 here, whereas the overload that also takes
// columns keeps the 7.
void TLMAccountPreferences::setSelectedColumnIdentifier(const QString &columnIdentifier, bool sortDescending,
                                                        qint64 selectedRow, const QString &tableIdentifier)
{
    changeTable(tableIdentifier, [&](QVariantMap &table) {
        if (!columnIdentifier.isNull())
            table.insert(Keys::selectedColumn, columnIdentifier);
        table.insert(Keys::sortDescending, sortDescending);
        table.insert(Keys::selectedRow, selectedRow);
    });
}

void TLMAccountPreferences::setSelectedColumnIdentifierWithEntryIndex(const QString &columnIdentifier,
                                                                      bool sortDescending,
                                                                      qint64 selectedEntryIndex,
                                                                      const QString &tableIdentifier)
{
    // The selected row is left as it was, since a table can hold a row and an entry index side by
    // side. The index is stored unchecked, negative values included.
    changeTable(tableIdentifier, [&](QVariantMap &table) {
        if (!columnIdentifier.isNull())
            table.insert(Keys::selectedColumn, columnIdentifier);
        table.insert(Keys::sortDescending, sortDescending);
        table.insert(Keys::selectedEntryIndex, selectedEntryIndex);
    });
}

void TLMAccountPreferences::setSelectedColumnIdentifier(const QString &columnIdentifier, bool sortDescending,
                                                        qint64 selectedRow, const QVariantList &columns,
                                                        const QString &tableIdentifier)
{
    // The first call makes the table if needed and the others find it again. Each writes its own
    // key under its own guard, so a null column or a negative row leaves just that value
    // unchanged.
    setSortDescending(sortDescending, tableIdentifier);
    setSelectedColumnIdentifier(columnIdentifier, tableIdentifier);
    setSelectedRow(selectedRow, tableIdentifier);
    setColumns(columns, tableIdentifier);
}

void TLMAccountPreferences::setSelectedColumnIdentifierWithEntryIndex(const QString &columnIdentifier,
                                                                      bool sortDescending,
                                                                      qint64 selectedEntryIndex,
                                                                      const QVariantList &columns,
                                                                      const QString &tableIdentifier)
{
    // Same sequence as the row overload, but through setSelectedEntryIndex, so a negative index
    // keeps the stored one.
    setSortDescending(sortDescending, tableIdentifier);
    setSelectedColumnIdentifier(columnIdentifier, tableIdentifier);
    setSelectedEntryIndex(selectedEntryIndex, tableIdentifier);
    setColumns(columns, tableIdentifier);
}

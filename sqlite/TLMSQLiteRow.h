// The row a statement stands on, read by name. Every SELECT column list of a record class stands
// beside an enum class that names its columns in order; a reader takes the row typed with that
// enum, so that the number of a column is written once, in the enum, and never means one column
// in one reader and another in the next. Two lists that select different columns of one table
// get an enum each.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QByteArray>
#include <QString>

#include <string_view>
#include <type_traits>

#include <sqlite3.h>

// true when the comma-separated column list has as many columns as the enum up to `last`, its
// last column: a check, where the enum is used, that the two were changed together.
template <typename Column> constexpr bool TLMSQLiteColumnListEndsAt(std::string_view list, Column last)
{
    int count = list.empty() ? 0 : 1;
    for (char c : list)
        count += c == ',';
    return count == static_cast<int>(last) + 1;
}

template <typename Column> class TLMSQLiteRow
{
    static_assert(std::is_enum_v<Column>, "a row is read by the enum of its column list");

public:
    explicit TLMSQLiteRow(sqlite3_stmt *statement) : m_statement(statement) {}

    static constexpr int index(Column column) { return static_cast<int>(column); }

    sqlite3_stmt *statement() const { return m_statement; }
    bool isNull(Column column) const
    {
        return sqlite3_column_type(m_statement, index(column)) == SQLITE_NULL;
    }
    int integer(Column column) const { return sqlite3_column_int(m_statement, index(column)); }
    // The whole 64 bits, for rowids.
    qint64 integer64(Column column) const { return sqlite3_column_int64(m_statement, index(column)); }
    double real(Column column) const { return sqlite3_column_double(m_statement, index(column)); }
    // The UTF-8 text of the column; NULL reads as the text of no bytes.
    QString text(Column column) const
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index(column)));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index(column)));
    }
    // The bytes of the column; NULL reads as no bytes.
    QByteArray blob(Column column) const
    {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, index(column)));
        return QByteArray(bytes ? bytes : "", sqlite3_column_bytes(m_statement, index(column)));
    }
    // An identifier stored as a creator column followed by its number column.
    QVUIID uiid(Column creator) const { return QVsqlite3_column_UIID(m_statement, index(creator)); }

private:
    sqlite3_stmt *m_statement;
};

// Reading and writing rows of table `currencies`. Codes are compared with "=" and COLLATE NOCASE,
// never LIKE: a code is the user's text, and "%" or "_" in it must match only itself.
#include "model/TLMCurrency.h"

#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

namespace {

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

// Reads by position, so the statement must list the eight columns in this order. A NULL text
// leaves its key out, while the flag, the rate and the last update are set in any case, NULL
// reading as 0.
QVariantMap TLMCurrency::SQLite3ToCurrencyDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVariantMap dictionary;
    const char *textColumns[] = {"code", "description", "symbol"};
    for (int column = 0; column < 3; ++column)
        if (sqlite3_column_type(statement, column) != SQLITE_NULL)
            dictionary.insert(textColumns[column], columnText(statement, column));
    dictionary.insert("symbolPrecedesAmounts", sqlite3_column_int(statement, 3) != 0);
    if (sqlite3_column_type(statement, 4) != SQLITE_NULL)
        dictionary.insert("thousandsSeparator", columnText(statement, 4));
    if (sqlite3_column_type(statement, 5) != SQLITE_NULL)
        dictionary.insert("decimalSeparator", columnText(statement, 5));
    dictionary.insert("rate", sqlite3_column_double(statement, 6));
    dictionary.insert("lastUpdate", sqlite3_column_int(statement, 7));
    return dictionary;
}

std::shared_ptr<TLMCurrency> TLMCurrency::currencyWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    return std::make_shared<TLMCurrency>(SQLite3ToCurrencyDictionary(statement));
}

// Finds the row by its code without regard to ASCII case, then updates or inserts. A currency
// "usd" thus updates a stored "USD" row, whose code becomes "usd", where a plain comparison would
// add a second row.
bool TLMCurrency::writeToSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    TLMSQLiteStatement select;
    if (!select.prepare(database, "SELECT rowid FROM currencies WHERE code=? COLLATE NOCASE"))
        return false;
    const int found = select.bindText(m_code).step();
    // Only SQLITE_DONE means that the code is new; after an error nothing is written.
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;

    TLMSQLiteStatement write;
    const bool prepared =
        found == SQLITE_ROW
            ? write.prepare(
                  database,
                  "UPDATE currencies SET code=?,description=?,symbol=?,symbolPrecedesAmounts=?,"
                  "thousandsSeparator=?,decimalSeparator=?,rate=?,lastUpdate=? WHERE code=? COLLATE NOCASE")
            : write.prepare(
                  database,
                  "INSERT into currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,"
                  "decimalSeparator,rate,lastUpdate) VALUES (?,?,?,?,?,?,?,?)");
    if (!prepared)
        return false;
    // A missing separator is stored as NULL, which reads back as the default.
    write.bindTextOrNull(m_code)
        .bindTextOrNull(m_description)
        .bindTextOrNull(m_symbol)
        .bindInteger(m_symbolPrecedesAmounts ? 1 : 0)
        .bindTextOrNull(m_thousandsSeparator)
        .bindTextOrNull(m_decimalSeparator)
        .bindDouble(m_rate)
        .bindInteger(m_lastUpdate);
    // Both texts begin with the same eight values in the same order, so they share the bind chain;
    // the update alone has a ninth, the code in its WHERE clause.
    if (found == SQLITE_ROW)
        write.bindText(m_code);
    return write.stepDone();
}

// Removes the row in whatever ASCII case its code was stored, without a tombstone. A code that is
// not in the table also counts as success, since the DELETE then ends in SQLITE_DONE.
bool TLMCurrency::removeFromSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    TLMSQLiteStatement remove;
    if (!remove.prepare(database, "DELETE FROM currencies WHERE code=? COLLATE NOCASE"))
        return false;
    return remove.bindText(m_code).stepDone();
}

// Reading and writing rows of table `currencies`. Codes are compared with "=" and COLLATE NOCASE,
// never LIKE: a code is the user's text, and "%" or "_" in it must match only itself.
#include "model/currencies/TLMCurrency.h"

#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

namespace {

using Column = TLMCurrency::SQLite3Column;
// The enumerators serve as column positions, code as 0 up to lastUpdate as 7, so the list and the
// enum must change together; the build stops when this check fails.
static_assert(TLMSQLiteColumnListEndsAt(TLMCurrency::SQLite3ColumnList, Column::lastUpdate));

} // namespace

QVariantMap TLMCurrency::SQLite3ToCurrencyDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    const TLMSQLiteRow<Column> row(statement);
    QVariantMap dictionary;
    // A NULL text column is left out, so that the field keeps its default.
    const std::pair<Column, const char *> textColumns[] = {{Column::code, "code"},
                                                           {Column::description, "description"},
                                                           {Column::symbol, "symbol"},
                                                           {Column::thousandsSeparator, "thousandsSeparator"},
                                                           {Column::decimalSeparator, "decimalSeparator"}};
    for (const auto &[column, key] : textColumns) {
        if (!row.isNull(column))
            dictionary.insert(key, row.text(column));
    }
    // These three are inserted without a null test, unlike the texts above. A stored rate of 0
    // therefore reaches the constructor, which refuses it, keeps 1.0 and adds its error.
    dictionary.insert("symbolPrecedesAmounts", row.integer(Column::symbolPrecedesAmounts) != 0);
    dictionary.insert("rate", row.real(Column::rate));
    dictionary.insert("lastUpdate", row.integer(Column::lastUpdate));
    return dictionary;
}

// Null comes back only for a null statement. A row with a refused rate still gives a currency, at
// the default rate, so the error scope is where a caller learns of it.
std::shared_ptr<TLMCurrency> TLMCurrency::currencyWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    return std::make_shared<TLMCurrency>(SQLite3ToCurrencyDictionary(statement));
}

// Looks the code up first, then updates or inserts. After setCode the lookup uses the new code, so
// a row stored under the old one is neither changed nor removed here.
bool TLMCurrency::writeToSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    TLMSQLiteStatement select;
    if (!select.prepareCached(database, "SELECT rowid FROM currencies WHERE code=? COLLATE NOCASE"))
        return false;
    const int found = select.bindText(m_code).step();
    // A failed lookup must stop here, or it would pass for "no row" below and lead to an INSERT.
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;

    TLMSQLiteStatement write;
    // The UPDATE sets the code as well, because the match ignores case: writing "Usd" over a row
    // "USD" leaves "Usd" stored.
    const bool prepared =
        found == SQLITE_ROW
            ? write.prepareCached(
                  database,
                  "UPDATE currencies SET code=?,description=?,symbol=?,symbolPrecedesAmounts=?,"
                  "thousandsSeparator=?,decimalSeparator=?,rate=?,lastUpdate=? WHERE code=? COLLATE NOCASE")
            : write.prepareCached(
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
    // Only the UPDATE has a ninth placeholder, the code in its WHERE, and it must be bound after
    // the eight column values.
    if (found == SQLITE_ROW)
        write.bindText(m_code);
    return write.stepDone();
}

bool TLMCurrency::removeFromSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    TLMSQLiteStatement remove;
    if (!remove.prepareCached(database, "DELETE FROM currencies WHERE code=? COLLATE NOCASE"))
        return false;
    // In SQLite a DELETE that matches no row still completes normally.
    return remove.bindText(m_code).stepDone();
}

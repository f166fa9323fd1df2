#include "model/TLMCurrency.h"
bool TLMCurrency::writeToSQLite3(sqlite3 *) const
{
    return false;
}
bool TLMCurrency::removeFromSQLite3(sqlite3 *) const
{
    return false;
}
QVariantMap TLMCurrency::SQLite3ToCurrencyDictionary(sqlite3_stmt *)
{
    return {};
}
std::shared_ptr<TLMCurrency> TLMCurrency::currencyWithSQLite3(sqlite3_stmt *)
{
    return {};
}

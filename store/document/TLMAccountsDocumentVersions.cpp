// What the document reads of its working database's own state: the data version and the program
// version in the general row, and the indexes every opening makes sure of.
#include "store/document/TLMAccountsDocument.h"

#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/opening/TLMOpeningColumns.h"
#include "store/opening/TLMOpeningIndexes.h"

#include <sqlite3.h>

#include <tuple>

namespace {

enum class GeneralValueColumn { value };

// The one value a "SELECT <column> FROM general" reads: null without a row (no error), after a
// failure (reported), or when the stored value is NULL.
template <typename Read> auto readGeneralValue(sqlite3 *database, const char *sql, Read read)
{
    using Value = decltype(read(std::declval<TLMSQLiteRow<GeneralValueColumn> &>()));
    TLMSQLiteStatement select;
    if (!database || !select.prepare(database, sql) || select.step() != SQLITE_ROW)
        return Value();
    TLMSQLiteRow<GeneralValueColumn> row(select);
    return row.isNull(GeneralValueColumn::value) ? Value() : read(row);
}

} // namespace

int32_t TLMAccountsDocument::databaseDataVersion()
{
    return readGeneralValue(database(), "SELECT dataVersion FROM general",
                            [](auto &row) { return int32_t(row.integer(GeneralValueColumn::value)); });
}

QString TLMAccountsDocument::databaseAppVersion()
{
    return readGeneralValue(database(), "SELECT appVersion FROM general",
                            [](auto &row) { return row.text(GeneralValueColumn::value); });
}

void TLMAccountsDocument::manageDatabaseIndexes()
{
    // Best effort: an index that cannot be made costs speed, not data; its error is in the scope.
    if (sqlite3 *handle = database()) {
        std::ignore = TLMMakeOpeningIndexes(handle);
        // A column that cannot be added leaves the document without what it would hold, no more.
        std::ignore = TLMMakeOpeningColumns(handle);
    }
}

// The check payee's row in table `checktos`, keyed by the payee name. Names are compared with "="
// and COLLATE NOCASE, never LIKE: a name is the user's text, and "%" or "_" in it must match only
// itself. NOCASE ignores the letter case of ASCII letters only, as the document's files have
// always been matched.
#include "model/checks/TLMCheckTo.h"

#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {

using Column = TLMCheckTo::SQLite3Column;
static_assert(TLMSQLiteColumnListEndsAt(TLMCheckTo::SQLite3ColumnList, Column::modifiedDate));

} // namespace

QVariantMap TLMCheckTo::SQLite3ToCheckToDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    const TLMSQLiteRow<Column> row(statement);
    QVariantMap dictionary;
    // A NULL name is left out, so that the field keeps its default.
    if (!row.isNull(Column::checkTo))
        dictionary.insert(QStringLiteral("to"), row.text(Column::checkTo));
    dictionary.insert(QStringLiteral("lastCheckAddress"),
                      dataWithUIID(row.uiid(Column::lastCheckAddressCreator)));
    dictionary.insert(QStringLiteral("modifiedDate"), row.real(Column::modifiedDate));
    return dictionary;
}

std::shared_ptr<TLMCheckTo> TLMCheckTo::checkToWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    return std::make_shared<TLMCheckTo>(SQLite3ToCheckToDictionary(statement));
}

bool TLMCheckTo::writeToSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    TLMSQLiteStatement select;
    if (!select.prepareCached(database, "SELECT rowid FROM checktos WHERE checkTo=? COLLATE NOCASE"))
        return false;
    const int found = select.bindText(m_to).step();
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;
    TLMSQLiteStatement write;
    if (found == SQLITE_ROW) {
        // The row keeps the spelling of the name it was first written with.
        return write.prepareCached(database,
                                   "UPDATE checktos SET lastCheckAddressCreator=?,lastCheckAddressNumber=?,"
                                   "modifiedDate=? WHERE checkTo=? COLLATE NOCASE") &&
               write.bindUIID(m_lastCheckAddress).bindDouble(m_modifiedDate).bindText(m_to).stepDone();
    }
    return write.prepareCached(database, "INSERT into checktos (checkTo,lastCheckAddressCreator,"
                                         "lastCheckAddressNumber,modifiedDate) VALUES (?,?,?,?)") &&
           write.bindText(m_to).bindUIID(m_lastCheckAddress).bindDouble(m_modifiedDate).stepDone();
}

bool TLMCheckTo::removeFromSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    TLMSQLiteStatement remove;
    return remove.prepareCached(database, "DELETE FROM checktos WHERE checkTo=? COLLATE NOCASE") &&
           remove.bindText(m_to).stepDone();
}

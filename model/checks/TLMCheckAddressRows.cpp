// The check address's row in table `checkaddresses`, found by its identifier; `checkTo` holds
// the payee name. The tombstones in `removedcheckaddresses` are written by whoever removes an
// address, together with moving its entries to another one.
#include "model/checks/TLMCheckAddress.h"

#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {

using Column = TLMCheckAddress::SQLite3Column;
// Compile-time tie between the column list text and the enum, whose last member is named here: a
// column added to one has to be added to the other.
static_assert(TLMSQLiteColumnListEndsAt(TLMCheckAddress::SQLite3ColumnList, Column::modifiedDate));

} // namespace

QVariantMap TLMCheckAddress::SQLite3ToCheckAddressDictionary(sqlite3_stmt *statement)
{
    // The statement must already stand on a row: nothing here steps, resets or finalizes it.
    if (!statement)
        return {};
    const TLMSQLiteRow<Column> row(statement);
    QVariantMap dictionary;
    // The identifier fills two columns, `creator` and `number`; only the first is named here.
    dictionary.insert(QStringLiteral("idee"), dataWithUIID(row.uiid(Column::creator)));
    // A NULL text is left out, so that the field keeps its default.
    if (!row.isNull(Column::address))
        dictionary.insert(QStringLiteral("address"), row.text(Column::address));
    // The column is `checkTo` but the dictionary key is "to".
    if (!row.isNull(Column::checkTo))
        dictionary.insert(QStringLiteral("to"), row.text(Column::checkTo));
    // Inserted without a NULL test, so unlike the two texts this key is in every dictionary made
    // from a row.
    dictionary.insert(QStringLiteral("modifiedDate"), row.real(Column::modifiedDate));
    return dictionary;
}

std::shared_ptr<TLMCheckAddress> TLMCheckAddress::checkAddressWithSQLite3(sqlite3_stmt *statement)
{
    // Tested here as well, because the empty map answered for a null statement would otherwise
    // still be made into an address object.
    if (!statement)
        return nullptr;
    return std::make_shared<TLMCheckAddress>(SQLite3ToCheckAddressDictionary(statement));
}

bool TLMCheckAddress::writeToSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    // The lookup and the write are separate statements, and no transaction is opened here to join
    // them.
    const int found = TLMSQLiteFindRowWithIdee(database, "checkaddresses", m_idee);
    // SQLITE_DONE only means that no row has this identifier yet; any other result but a row is a
    // failure, and nothing is written.
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;
    TLMSQLiteStatement write;
    if (found == SQLITE_ROW) {
        // Four binds fill five marks, since `bindUIID` covers both `creator` and `number`. The
        // calls must follow the order of the marks, so here the identifier comes last.
        return write.prepareCached(database, "UPDATE checkaddresses SET address=?,checkTo=?,modifiedDate=? "
                                             "WHERE creator=? AND number=?") &&
               write.bindText(m_address)
                   .bindText(m_to)
                   .bindDouble(m_modifiedDate)
                   .bindUIID(m_idee)
                   .stepDone();
    }
    return write.prepareCached(database,
                               "INSERT into checkaddresses (creator,number,address,checkTo,modifiedDate) "
                               "VALUES (?,?,?,?,?)") &&
           write.bindUIID(m_idee).bindText(m_address).bindText(m_to).bindDouble(m_modifiedDate).stepDone();
}

bool TLMCheckAddress::removeFromSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    TLMSQLiteStatement remove;
    // A DELETE that matches no row still runs to its end in SQLite, so an address that has no row
    // is not an error.
    return remove.prepareCached(database, "DELETE FROM checkaddresses WHERE creator=? AND number=?") &&
           remove.bindUIID(m_idee).stepDone();
}

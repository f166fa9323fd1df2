// The account's rows: its row of `accounts`, inserted or updated in place by the full writer or
// partly updated by the narrow writers, and its four preferred lists. Each writer runs in one
// savepoint, so that a failure at any step leaves the database as it was.
#include "model/accounts/TLMAccount.h"

#include "foundation/collections/QVNSArrayAdditions.h"
#include "model/currencies/TLMCurrency.h"
#include "model/summaries/TLMAccountSummary.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <iterator>

namespace {

// The row's columns after `name`, `creator` and `number`, in table order, leaving out the two
// folder orders, which only their own writers store. The full writer binds them in this order.
const char *const rowColumns[] = {"version",
                                  "icon",
                                  "highResolutionIcon",
                                  "balance",
                                  "startingBalance",
                                  "currency",
                                  "startingCheckNumber",
                                  "selectedSummaryCreator",
                                  "selectedSummaryNumber",
                                  "password",
                                  "descriptionsStyle",
                                  "descriptionsSomeSelectionCount",
                                  "toFromStyle",
                                  "toFromSomeSelectionCount",
                                  "entryFilterType",
                                  "entryFilterData",
                                  "entryResolvedFilterType",
                                  "entryTaxDeductibleFilterType",
                                  "entryReconciledFilterType",
                                  "entryDateFilterType",
                                  "entryDateFilterStartDate",
                                  "entryDateFilterEndDate",
                                  "reconcileFilterType",
                                  "reconcileFilterData",
                                  "reconcileResolvedFilterType",
                                  "reconcileTaxDeductibleFilterType",
                                  "reconcileReconciledFilterType",
                                  "reconcileDateFilterType",
                                  "reconcileDateFilterStartDate",
                                  "reconcileDateFilterEndDate",
                                  "OFXImportZeroAmountsAsDeposits",
                                  "OFXImport_SwapOptions_Name",
                                  "OFXImport_SwapOptions_Payee",
                                  "OFXImport_SwapOptions_Memo",
                                  "OFXImport_SwapOptions_TransactionType",
                                  "OFXImport_SwapOptions_ReferenceNumber",
                                  "OFXImport_FindDuplicates",
                                  "OFXImport_FindDuplicatesStyle",
                                  "OFXImport_FindDuplicatesCompareTo",
                                  "QIFImportEncoding",
                                  "QIFImportDateFormat",
                                  "QIFImportDecimalSeparator",
                                  "QIFImportThousandsSeparator",
                                  "QIFImportZeroAmountsAsDeposits",
                                  "QIFImportAllCategories",
                                  "QIFImportSplitLineItems",
                                  "QIFImport_SwapOptions_ToFrom",
                                  "QIFImport_SwapOptions_Category",
                                  "QIFImport_SwapOptions_Description",
                                  "QIFImport_FindDuplicates",
                                  "QIFImport_FindDuplicatesStyle",
                                  "QIFImport_FindDuplicatesCompareTo",
                                  "textImportEncoding",
                                  "textImportDataLayout",
                                  "textImportSkipFirstRows",
                                  "textImportDataFormat",
                                  "textImportDateFormat",
                                  "textImportDecimalSeparator",
                                  "textImportThousandsSeparator",
                                  "textImportZeroAmountsAsDeposits",
                                  "textImportEntryKindRuleEnabled",
                                  "textImportEntryKindRuleFieldName",
                                  "textImportEntryKindRuleFieldIndex",
                                  "textImportEntryKindRuleValue",
                                  "textImportFindDuplicates",
                                  "textImportFindDuplicatesStyle",
                                  "textImportFindDuplicatesCompareTo",
                                  "textExportExportType",
                                  "textExportEncoding",
                                  "lastFromAccountCreator",
                                  "lastFromAccountNumber",
                                  "lastToAccountCreator",
                                  "lastToAccountNumber",
                                  "statementBalance",
                                  "defaultDepositTypeCreator",
                                  "defaultDepositTypeNumber",
                                  "defaultDebitTypeCreator",
                                  "defaultDebitTypeNumber",
                                  "modifiedDate",
                                  "reconciledDate",
                                  "reconciledBalance",
                                  "checkPrintingTemplateID",
                                  "hidden",
                                  "excludedFromAllAccounts",
                                  "schedulesDisabled"};
// Adding or dropping a column stops the build here until the count is changed, which is the moment
// to change the binds of writeRowToSQLite3 as well. The count does not notice two names that trade
// places: that still compiles, and each value then lands in the other's column.
static_assert(std::size(rowColumns) == 85);

// Builds the INSERT with one placeholder per column: three for name, creator and number, then 85
// from rowColumns, 88 in all. The identifier stands second and third here, while makeUpdateSQL
// puts it last, so the writer binds it at a different point for each statement.
QByteArray makeInsertSQL()
{
    QByteArray columns = "name,creator,number";
    QByteArray values = "?,?,?";
    // Names and placeholders grow in the same pass, so their counts cannot drift apart. The names
    // are joined in as text because SQL takes no placeholder for a column name; they come from the
    // constant table above, never from input.
    for (const char *column : rowColumns) {
        columns += QByteArray(",") + column;
        values += ",?";
    }
    return "INSERT into accounts (" + columns + ") VALUES (" + values + ")";
}

// Builds the UPDATE from the same table, so both statements take the 85 shared values in the same
// order. Creator and number appear just in the WHERE clause: an update never changes a row's
// identifier. The folder orders are not assigned, so an update keeps what the row already holds
// for them.
QByteArray makeUpdateSQL()
{
    QByteArray assignments = "name=?";
    for (const char *column : rowColumns)
        assignments += QByteArray(",") + column + "=?";
    // With name as parameter 1 and the shared columns as 2 to 86, the identifier takes 87 and 88.
    return "UPDATE accounts SET " + assignments + " WHERE creator=? AND number=?";
}

// The "to" account comes before the "from" account here, the reverse of rowColumns.
// writePostEntryEditDataToSQLite3 binds in this order; copying the full writer's order would swap
// the two accounts without any error, since both are identifiers.
constexpr const char *postEntryEditSQL =
    "UPDATE accounts SET balance=?,lastToAccountCreator=?,lastToAccountNumber=?,lastFromAccountCreator=?,"
    "lastFromAccountNumber=? WHERE creator=? AND number=?";
// The sixteen columns stand in the order of bindQuickFilters, which also serves the full writer. A
// change of order has to be made here, in rowColumns and in bindQuickFilters together.
constexpr const char *filterSettingsSQL =
    "UPDATE accounts SET entryFilterType=?,entryFilterData=?,entryResolvedFilterType=?,"
    "entryTaxDeductibleFilterType=?,entryReconciledFilterType=?,entryDateFilterType=?,"
    "entryDateFilterStartDate=?,entryDateFilterEndDate=?,reconcileFilterType=?,reconcileFilterData=?,"
    "reconcileResolvedFilterType=?,reconcileTaxDeductibleFilterType=?,reconcileReconciledFilterType=?,"
    "reconcileDateFilterType=?,reconcileDateFilterStartDate=?,reconcileDateFilterEndDate=? "
    "WHERE creator=? AND number=?";
// Four placeholders but two binds: each identifier fills a creator and a number.
constexpr const char *selectedSummarySQL =
    "UPDATE accounts SET selectedSummaryCreator=?,selectedSummaryNumber=? WHERE creator=? AND number=?";
constexpr const char *checkPrintingTemplateIDSQL =
    "UPDATE accounts SET checkPrintingTemplateID=? WHERE creator=? AND number=?";
// The three flags keep their order from rowColumns. They are written together, so a change to one
// also stores what the account holds in memory for the other two.
constexpr const char *hiddenExcludedDisabledSQL =
    "UPDATE accounts SET hidden=?,excludedFromAllAccounts=?,schedulesDisabled=? WHERE creator=? AND number=?";

// Each list's rows are deleted, then inserted again in list order.
struct PreferredList
{
    // Takes the account's creator and number, while insertSQL takes the item's text first and then
    // the same two.
    const char *deleteSQL;
    const char *insertSQL;
    const QStringList &(TLMAccount::*items)() const;
};
// Ties each table to the getter of the list it stores, so writePreferredListsToSQLite3 can treat
// the four alike. A pair matched wrongly here would store one list under another's table, and the
// loader would hand it back as that other list.
const PreferredList preferredLists[] = {
    {"DELETE FROM preferredDepositDescriptions WHERE accountCreator=? AND accountNumber=?",
     "INSERT into preferredDepositDescriptions (name,accountCreator,accountNumber) VALUES (?,?,?)",
     &TLMAccount::depositDescriptions_Specific},
    {"DELETE FROM preferredDebitDescriptions WHERE accountCreator=? AND accountNumber=?",
     "INSERT into preferredDebitDescriptions (name,accountCreator,accountNumber) VALUES (?,?,?)",
     &TLMAccount::debitDescriptions_Specific},
    {"DELETE FROM preferredFroms WHERE accountCreator=? AND accountNumber=?",
     "INSERT into preferredFroms (name,accountCreator,accountNumber) VALUES (?,?,?)",
     &TLMAccount::froms_Specific},
    {"DELETE FROM preferredTos WHERE accountCreator=? AND accountNumber=?",
     "INSERT into preferredTos (name,accountCreator,accountNumber) VALUES (?,?,?)",
     &TLMAccount::tos_Specific},
};

// A blob that is never NULL: no data is stored as a zero-length blob.
QByteArray nonNullBlob(const QByteArray &bytes)
{
    // A null QByteArray and one of length zero are both empty, but just the null one needs
    // replacing. The loader leaves out a blob of no bytes, so an account without an icon comes
    // back without one.
    return bytes.isNull() ? QByteArray("", 0) : bytes;
}

// A default type's identifier, or the creator of no record with number 0 when there is none.
QVUIID defaultTypeIdee(const std::shared_ptr<TLMAccountEntryType> &type)
{
    // Gives the same pair each time, so the columns hold a definite "no type" and not NULL.
    // summaryIdee marks absence in another way, so the two helpers are not interchangeable.
    return type ? type->idee() : QVUIIDMake(QVUIIDNullCreator, 0);
}

// As the account and the summary are stored: a fresh null identifier when none is selected.
QVUIID summaryIdee(const std::shared_ptr<TLMAccountSummary> &summary)
{
    // Shared by the full writer and writeSelectedSummaryToSQLite3, so that clearing the selection
    // is stored in the same manner by both.
    return summary ? summary->idee() : QVUIIDNull();
}

// The sixteen quick-filter settings, register first, in the order of both writers that store them.
TLMSQLiteStatement &bindQuickFilters(TLMSQLiteStatement &statement, const TLMAccount &account)
{
    // The binders take no index, so the values go in from wherever the statement stands. In the
    // full writer 14 columns come first, which puts the filters at parameters 18 to 33 of the
    // INSERT and 16 to 31 of the UPDATE; in the filter writer they are 1 to 16. The statement is
    // returned so that the caller can go on binding after them.
    return statement.bindInteger(account.entryFilterType())
        .bindText(account.entryFilterData())
        .bindInteger(account.entryResolvedFilterType())
        .bindInteger(account.entryTaxDeductibleFilterType())
        .bindInteger(account.entryReconciledFilterType())
        .bindInteger(account.entryDateFilterType())
        .bindInteger(account.entryDateFilterStartDate())
        .bindInteger(account.entryDateFilterEndDate())
        .bindInteger(account.reconcileFilterType())
        .bindText(account.reconcileFilterData())
        .bindInteger(account.reconcileResolvedFilterType())
        .bindInteger(account.reconcileTaxDeductibleFilterType())
        .bindInteger(account.reconcileReconciledFilterType())
        .bindInteger(account.reconcileDateFilterType())
        .bindInteger(account.reconcileDateFilterStartDate())
        .bindInteger(account.reconcileDateFilterEndDate());
}

} // namespace

bool TLMAccount::writeToSQLite3(sqlite3 *database) const
{
    // The steps run from left to right and the first false stops the rest; that result is also
    // what the savepoint's runner is given. The row and preferred-list steps open no savepoint of
    // their own, so a half-done step is undone by this one.
    return QVsqlite3RunWriterInSavepoint(database, "writeToSQLite3", QVsqlite3ErrorScope::own, [&] {
        return writeRowToSQLite3(database) && writeTypesToSQLite3(database) &&
               writeOwnedRecordsToSQLite3(database) && writePreferredListsToSQLite3(database);
    });
}

// Looks for the account's row first, then updates it or inserts a new one with a single run of
// binds for both cases. Call it inside a savepoint, as writeToSQLite3 does, so that the look-up
// and the write belong together.
bool TLMAccount::writeRowToSQLite3(sqlite3 *database) const
{
    // Both texts are the same for all accounts, so they are built once, on first use, and kept for
    // the life of the program.
    static const QByteArray insertSQL = makeInsertSQL();
    static const QByteArray updateSQL = makeUpdateSQL();
    // Three outcomes matter: a row means update, the end of the rows means insert, and anything
    // else is a failure. Without the check below, a failed look-up would pass for a missing row
    // and lead to an INSERT.
    const int found = TLMSQLiteFindRowWithIdee(database, "accounts", m_idee);
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;
    const bool stored = found == SQLITE_ROW;

    TLMSQLiteStatement write;
    if (!write.prepareCached(database, stored ? updateSQL.constData() : insertSQL.constData()))
        return false;
    write.bindText(m_name);
    // For an INSERT the identifier must be bound now, between the name and the shared columns.
    // Left until the end, it would push each later value two places forward.
    if (!stored)
        write.bindUIID(m_idee);
    // From here to the end of the chain the binds follow rowColumns one for one, an identifier
    // counting as two columns. The currency goes in as its code, which the loader looks up again
    // in the currencies table, so the account must have a currency by now.
    write.bindInteger(m_version)
        .bindBlob(nonNullBlob(m_icon))
        .bindBlob(nonNullBlob(m_highResolutionIcon))
        .bindDouble(m_cachedBalance)
        .bindDouble(m_startingBalance)
        .bindText(m_currency->code())
        .bindInteger(m_startingCheckNumber)
        .bindUIID(summaryIdee(m_selectedSummary))
        .bindBlob(nonNullBlob(m_password))
        .bindInteger(m_descriptionsStyle)
        .bindInteger(m_descriptionsSomeSelectionCount)
        .bindInteger(m_toFromStyle)
        .bindInteger(m_toFromSomeSelectionCount);
    // Encodings are stored as signed 64-bit integers, the widest SQLite has, and the loader turns
    // them back to unsigned: a value with its top bit set would be stored as a negative number and
    // still read back as itself. The data layout is a list of integers kept as one text, so 3, 1
    // and 2 become "3,1,2".
    bindQuickFilters(write, *this)
        .bindInteger(m_OFXImportZeroAmountsAsDeposits)
        .bindInteger(m_OFXImport_SwapOptions_Name)
        .bindInteger(m_OFXImport_SwapOptions_Payee)
        .bindInteger(m_OFXImport_SwapOptions_Memo)
        .bindInteger(m_OFXImport_SwapOptions_TransactionType)
        .bindInteger(m_OFXImport_SwapOptions_ReferenceNumber)
        .bindInteger(m_OFXImport_FindDuplicates)
        .bindInteger(m_OFXImport_FindDuplicatesStyle)
        .bindInteger(m_OFXImport_FindDuplicatesCompareTo)
        .bindInteger(qint64(m_QIFImportEncoding))
        .bindInteger(m_QIFImportDateFormat)
        .bindText(m_QIFImportDecimalSeparator)
        .bindText(m_QIFImportThousandsSeparator)
        .bindInteger(m_QIFImportZeroAmountsAsDeposits)
        .bindInteger(m_QIFImportAllCategories)
        .bindInteger(m_QIFImportSplitLineItems)
        .bindInteger(m_QIFImport_SwapOptions_ToFrom)
        .bindInteger(m_QIFImport_SwapOptions_Category)
        .bindInteger(m_QIFImport_SwapOptions_Description)
        .bindInteger(m_QIFImport_FindDuplicates)
        .bindInteger(m_QIFImport_FindDuplicatesStyle)
        .bindInteger(m_QIFImport_FindDuplicatesCompareTo)
        .bindInteger(qint64(m_textImportEncoding))
        .bindText(QVNSArrayAdditions::componentsJoinedAsIntegerNumbersSeparatedByString(
            m_textImportDataLayout, QStringLiteral(",")))
        .bindInteger(m_textImportSkipFirstRows)
        .bindInteger(m_textImportDataFormat)
        .bindInteger(m_textImportDateFormat)
        .bindText(m_textImportDecimalSeparator)
        .bindText(m_textImportThousandsSeparator)
        .bindInteger(m_textImportZeroAmountsAsDeposits)
        .bindInteger(m_textImportEntryKindRuleEnabled)
        .bindText(m_textImportEntryKindRuleFieldName)
        .bindInteger(m_textImportEntryKindRuleFieldIndex)
        .bindText(m_textImportEntryKindRuleValue)
        .bindInteger(m_textImportFindDuplicates)
        .bindInteger(m_textImportFindDuplicatesStyle)
        .bindInteger(m_textImportFindDuplicatesCompareTo)
        .bindInteger(m_textExportExportType)
        .bindInteger(qint64(m_textExportEncoding))
        .bindUIID(m_lastFromAccount)
        .bindUIID(m_lastToAccount)
        .bindDouble(m_statementBalance)
        .bindUIID(defaultTypeIdee(m_defaultDepositType))
        .bindUIID(defaultTypeIdee(m_defaultDebitType))
        .bindDouble(m_modifiedDate)
        .bindInteger(m_reconciledDate)
        .bindDouble(m_reconciledBalance)
        .bindText(m_checkPrintingTemplateID)
        .bindInteger(m_hidden)
        .bindInteger(m_excludedFromAllAccounts)
        .bindInteger(m_schedulesDisabled);
    // For an UPDATE the identifier fills the WHERE clause, so it has to come after all the other
    // values.
    if (stored)
        write.bindUIID(m_idee);
    return write.stepDone();
}

// Replaces the stored lists as a whole instead of comparing them with the new ones, so an item
// dropped from a list disappears and an empty list leaves no rows. Between the deletes and the
// inserts the tables lack the account's items, which is why this must run within the caller's
// savepoint.
bool TLMAccount::writePreferredListsToSQLite3(sqlite3 *database) const
{
    for (const PreferredList &list : preferredLists) {
        TLMSQLiteStatement remove;
        if (!remove.prepareCached(database, list.deleteSQL) || !remove.bindUIID(m_idee).stepDone())
            return false;
    }
    for (const PreferredList &list : preferredLists) {
        TLMSQLiteStatement insert;
        if (!insert.prepareCached(database, list.insertSQL))
            return false;
        // The rows have no column for a position, so the order of insertion is all that reflects
        // the order of the list.
        for (const QString &item : (this->*list.items)()) {
            if (!insert.bindText(item).bindUIID(m_idee).stepDone())
                return false;
            // SQLite refuses new values on a statement that has been stepped until it is reset, so
            // without this the second item of a list would fail.
            insert.reset();
        }
    }
    return true;
}

// The common path of the narrow writers. When the row exists, `update` changes just its few
// columns; when it does not, the whole account is written instead and `update` is not called. That
// works because the full writer covers each column these writers store. A column missing from
// rowColumns, such as a folder order, would be lost on that path.
bool TLMAccount::writeNarrowlyToSQLite3(sqlite3 *database, const char *savepoint,
                                        const std::function<bool()> &update) const
{
    return QVsqlite3RunWriterInSavepoint(database, savepoint, QVsqlite3ErrorScope::own, [&] {
        // The look-up is needed because an UPDATE that matches no row still succeeds in SQLite: an
        // account not yet stored would seem written while nothing was.
        const int found = TLMSQLiteFindRowWithIdee(database, "accounts", m_idee);
        if (found == SQLITE_ROW)
            return update();
        // A failed look-up gives neither result and ends in false, without trying the full write.
        // The full writer opens a savepoint inside this one, which SQLite allows, so a failure
        // here can still undo both.
        return found == SQLITE_DONE && writeToSQLite3(database);
    });
}

// Stores what an edited entry changes in its account: the balance and the accounts last used on
// either side. The values come from the members, so these must be set before the call. The
// modification time is left alone, as in the other narrow writers; updateModifiedDateWithSQLite3
// stores that.
bool TLMAccount::writePostEntryEditDataToSQLite3(sqlite3 *database) const
{
    return writeNarrowlyToSQLite3(database, "writePostEntryEditDataToSQLite3", [&] {
        TLMSQLiteStatement update;
        return update.prepareCached(database, postEntryEditSQL) && update.bindDouble(m_cachedBalance)
                                                                       .bindUIID(m_lastToAccount)
                                                                       .bindUIID(m_lastFromAccount)
                                                                       .bindUIID(m_idee)
                                                                       .stepDone();
    });
}

bool TLMAccount::writeFilterSettingsToSQLite3(sqlite3 *database) const
{
    return writeNarrowlyToSQLite3(database, "writeFilterSettingsToSQLite3", [&] {
        TLMSQLiteStatement update;
        // The identifier follows the sixteen settings as parameters 17 and 18.
        return update.prepareCached(database, filterSettingsSQL) &&
               bindQuickFilters(update, *this).bindUIID(m_idee).stepDone();
    });
}

// Not const, unlike the writers around it, because the account's own time moves along with the
// row's. On failure the member goes back to its former value, so that memory and database agree.
bool TLMAccount::updateModifiedDateWithSQLite3(sqlite3 *database)
{
    if (!database)
        return false;
    // Saved before the touch, which is given m_modifiedDate itself and not a copy. If the time was
    // 100, the touch made it 250 and the release then failed, the row would be back at 100, and so
    // must the member be.
    const double previous = m_modifiedDate;
    const bool ok = QVsqlite3RunWriterInSavepoint(
        database, "updateModifiedDateWithSQLite3", QVsqlite3ErrorScope::own, [&] {
            // writeToSQLite3 binds m_modifiedDate along with the rest of the row, so when the
            // touch calls it, the time stored is the one the member holds at that moment.
            return TLMSQLiteTouchRecord(database, "accounts", m_idee, m_modifiedDate,
                                        [&] { return writeToSQLite3(database); });
        });
    // The touch puts the time back when its own step fails; the savepoint's release can fail after it.
    if (!ok)
        m_modifiedDate = previous;
    return ok;
}

// Stores a cleared selection too: with no summary selected, the null identifier from summaryIdee
// overwrites the earlier one.
bool TLMAccount::writeSelectedSummaryToSQLite3(sqlite3 *database) const
{
    return writeNarrowlyToSQLite3(database, "writeSelectedSummaryToSQLite3", [&] {
        TLMSQLiteStatement update;
        return update.prepareCached(database, selectedSummarySQL) &&
               update.bindUIID(summaryIdee(m_selectedSummary)).bindUIID(m_idee).stepDone();
    });
}

bool TLMAccount::writeCheckPrintingTemplateIDToSQLite3(sqlite3 *database) const
{
    // The name passed here is the savepoint's, so each narrow writer gives its own.
    return writeNarrowlyToSQLite3(database, "writeCheckPrintingTemplateIDToSQLite3", [&] {
        TLMSQLiteStatement update;
        return update.prepareCached(database, checkPrintingTemplateIDSQL) &&
               update.bindText(m_checkPrintingTemplateID).bindUIID(m_idee).stepDone();
    });
}

bool TLMAccount::writeHiddenExcludedDisabledToSQLite3(sqlite3 *database) const
{
    return writeNarrowlyToSQLite3(database, "writeHiddenExcludedDisabledToSQLite3", [&] {
        TLMSQLiteStatement update;
        // The binds must keep the order hidden, excluded, disabled: all three are integers, so a
        // swap would be stored without complaint.
        return update.prepareCached(database, hiddenExcludedDisabledSQL) &&
               update.bindInteger(m_hidden)
                   .bindInteger(m_excludedFromAllAccounts)
                   .bindInteger(m_schedulesDisabled)
                   .bindUIID(m_idee)
                   .stepDone();
    });
}

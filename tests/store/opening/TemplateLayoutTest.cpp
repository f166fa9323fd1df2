// The layout that the program's readers and writers rely on, checked against the template
// database that every new document copies. Each row names a table and, in table order, the
// columns that some writer, loader or upgrade step names, with the declared type (constraints
// included) that the table gives them. Code that starts reading or writing a column adds it here,
// and the schema script with it.

#include "store/opening/TLMOpeningIndexes.h"
#include "support/TestDatabase.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>
#include <vector>

namespace {

struct Column
{
    // Compared by exact spelling, although SQLite ignores case in column names. Listing pairsecret
    // for pairSecret would be reported as a missing column.
    const char *name;
    // Written in the form that templateColumns rebuilds: the type, then NOT NULL, then DEFAULT and
    // its value, whatever order the schema script uses. Letter case is ignored when the two are
    // compared, so double matches DOUBLE, but spacing counts. Other clauses, such as PRIMARY KEY,
    // UNIQUE or COLLATE, are not read back, so writing one here would make the comparison fail.
    const char *declaration;
};

// Filled by position from the nested braces in requiredLayout, as Column is. Column's two members
// have the same pointer type, so swapping them would still compile and exchange names with
// declarations.
struct Table
{
    const char *name;
    // Follows the order of the table but may leave gaps. If a table has columns a, b and c,
    // listing a and c passes, while c and a fails. Listing a column twice fails as well, because
    // the second position is not greater than the first.
    std::vector<Column> columns;
};

// The order of the tables has no effect, since one test looks each up by name and the other
// gathers the names in a set; only the order inside a table counts. A table taken out of this list
// while the template still has it makes the second test fail, so a table has to be added or
// removed on both sides together.
const std::vector<Table> &requiredLayout()
{
    // Built on the first call and kept until the program ends, so both tests read the same list
    // and neither pays to build it again.
    static const std::vector<Table> tables = {
        // The general row's loader, saver and version readers; the merge copies it whole.
        {"general",
         {{"creator", "BINARY DEFAULT NULL"},
          {"currency", "VARCHAR(16) DEFAULT NULL"},
          {"password", "BLOB DEFAULT NULL"},
          {"allAccountsFilterType", "INTEGER"},
          {"allAccountsFilterData", "VARCHAR(64)"},
          {"allAccountsResolvedFilterType", "INTEGER"},
          {"allAccountsTaxDeductibleFilterType", "INTEGER"},
          {"allAccountsReconciledFilterType", "INTEGER"},
          {"allAccountsDateFilterType", "INTEGER"},
          {"allAccountsDateFilterStartDate", "INTEGER"},
          {"allAccountsDateFilterEndDate", "INTEGER"},
          {"appVersion", "VARCHAR(16) DEFAULT NULL"},
          {"dataVersion", "INTEGER DEFAULT NULL"},
          {"accountsOrder", "VARCHAR(256)"},
          {"smartFoldersOrder", "VARCHAR(256)"},
          {"creatorCreatedInode", "INTEGER DEFAULT NULL"},
          {"creatorCreatedTimeSeconds", "INTEGER DEFAULT NULL"},
          {"creatorCreatedTimeNanoseconds", "INTEGER"},
          {"creatorCreatedVolumeID", "BINARY DEFAULT NULL"},
          {"printInfo", "BINARY"},
          {"documentID", "TEXT"},
          {"modifiedDate", "DOUBLE"},
          {"databaseChecksum", "TEXT"},
          {"selectedSummaryCreator", "INTEGER"},
          {"selectedSummaryNumber", "INTEGER"},
          {"selectedAccountCreator", "INTEGER"},
          {"selectedAccountNumber", "INTEGER"},
          {"selectedSubAccountCreator", "INTEGER"},
          {"selectedSubAccountNumber", "INTEGER"}}},
        // The creators controller.
        {"creators", {{"creator", "BLOB"}, {"number", "INTEGER"}}},
        // The account writer and reader, the narrow account writers and the merge.
        {"accounts",
         {{"name", "VARCHAR(64) NOT NULL DEFAULT NULL"},
          {"creator", "INTEGER"},
          {"number", "INTEGER NOT NULL DEFAULT 0"},
          {"version", "SMALLINT NOT NULL DEFAULT 1"},
          {"icon", "BLOB"},
          {"highResolutionIcon", "BLOB"},
          {"balance", "DOUBLE"},
          {"startingBalance", "DOUBLE"},
          {"currency", "VARCHAR(16)"},
          {"startingCheckNumber", "INTEGER"},
          {"password", "BLOB DEFAULT NULL"},
          {"descriptionsStyle", "INTEGER DEFAULT NULL"},
          {"descriptionsSomeSelectionCount", "INTEGER DEFAULT NULL"},
          {"toFromStyle", "INTEGER DEFAULT NULL"},
          {"toFromSomeSelectionCount", "INTEGER DEFAULT NULL"},
          {"entryFilterType", "INTEGER"},
          {"entryFilterData", "VARCHAR(64) DEFAULT NULL"},
          {"entryResolvedFilterType", "INTEGER"},
          {"entryTaxDeductibleFilterType", "INTEGER DEFAULT NULL"},
          {"entryReconciledFilterType", "INTEGER"},
          {"entryDateFilterType", "INTEGER"},
          {"entryDateFilterStartDate", "INTEGER"},
          {"entryDateFilterEndDate", "INTEGER"},
          {"reconcileFilterType", "INTEGER"},
          {"reconcileFilterData", "VARCHAR(64)"},
          {"reconcileResolvedFilterType", "INTEGER"},
          {"reconcileTaxDeductibleFilterType", "INTEGER"},
          {"reconcileReconciledFilterType", "INTEGER"},
          {"reconcileDateFilterType", "INTEGER"},
          {"reconcileDateFilterStartDate", "INTEGER"},
          {"reconcileDateFilterEndDate", "INTEGER"},
          {"OFXImportZeroAmountsAsDeposits", "INTEGER"},
          {"OFXImport_SwapOptions_Name", "INTEGER"},
          {"OFXImport_SwapOptions_Payee", "INTEGER"},
          {"OFXImport_SwapOptions_Memo", "INTEGER"},
          {"OFXImport_SwapOptions_TransactionType", "INTEGER"},
          {"OFXImport_SwapOptions_ReferenceNumber", "INTEGER"},
          {"QIFImportEncoding", "INTEGER"},
          {"QIFImportDateFormat", "INTEGER"},
          {"QIFImportDecimalSeparator", "VARCHAR(4)"},
          {"QIFImportThousandsSeparator", "VARCHAR(4) DEFAULT NULL"},
          {"QIFImportZeroAmountsAsDeposits", "INTEGER"},
          {"QIFImportAllCategories", "INTEGER"},
          {"QIFImportSplitLineItems", "INTEGER"},
          {"QIFImport_SwapOptions_ToFrom", "INTEGER"},
          {"QIFImport_SwapOptions_Category", "INTEGER"},
          {"QIFImport_SwapOptions_Description", "INTEGER"},
          {"textImportEncoding", "INTEGER"},
          {"textImportDataLayout", "TEXT DEFAULT NULL"},
          {"textImportSkipFirstRows", "INTEGER"},
          {"textImportDataFormat", "INTEGER"},
          {"textImportDateFormat", "INTEGER"},
          {"textImportDecimalSeparator", "VARCHAR(4)"},
          {"textImportThousandsSeparator", "VARCHAR(4)"},
          {"textImportZeroAmountsAsDeposits", "INTEGER"},
          {"textImportEntryKindRuleEnabled", "INTEGER"},
          {"textImportEntryKindRuleFieldName", "TEXT"},
          {"textImportEntryKindRuleFieldIndex", "INTEGER"},
          {"textImportEntryKindRuleValue", "TEXT"},
          {"textExportExportType", "INTEGER DEFAULT NULL"},
          {"textExportEncoding", "INTEGER"},
          {"lastFromAccountCreator", "INTEGER DEFAULT NULL"},
          {"lastFromAccountNumber", "INTEGER"},
          {"lastToAccountCreator", "INTEGER DEFAULT NULL"},
          {"lastToAccountNumber", "INTEGER"},
          {"statementBalance", "DOUBLE"},
          {"defaultDepositTypeCreator", "INTEGER DEFAULT NULL"},
          {"defaultDepositTypeNumber", "INTEGER"},
          {"defaultDebitTypeCreator", "INTEGER DEFAULT NULL"},
          {"defaultDebitTypeNumber", "INTEGER"},
          {"foldersOrder", "VARCHAR(256) DEFAULT NULL"},
          {"smartFoldersOrder", "VARCHAR(256) DEFAULT NULL"},
          {"modifiedDate", "DOUBLE"},
          {"reconciledDate", "INTEGER"},
          {"reconciledBalance", "DOUBLE"},
          {"checkPrintingTemplateID", "TEXT"},
          {"OFXImport_FindDuplicates", "INTEGER DEFAULT 1"},
          {"OFXImport_FindDuplicatesStyle", "INTEGER DEFAULT 0"},
          {"QIFImport_FindDuplicates", "INTEGER DEFAULT 1"},
          {"QIFImport_FindDuplicatesStyle", "INTEGER DEFAULT 0"},
          {"textImportFindDuplicates", "INTEGER DEFAULT 1"},
          {"textImportFindDuplicatesStyle", "INTEGER DEFAULT 0"},
          {"OFXImport_FindDuplicatesCompareTo", "INTEGER DEFAULT 0"},
          {"QIFImport_FindDuplicatesCompareTo", "INTEGER DEFAULT 0"},
          {"textImportFindDuplicatesCompareTo", "INTEGER DEFAULT 0"},
          {"selectedSummaryCreator", "INTEGER"},
          {"selectedSummaryNumber", "INTEGER"},
          {"hidden", "INTEGER"},
          {"excludedFromAllAccounts", "INTEGER"},
          {"schedulesDisabled", "INTEGER"}}},
        // The account's completion lists.
        {"preferreddebitdescriptions",
         {{"name", "TEXT"}, {"accountCreator", "INTEGER"}, {"accountNumber", "INTEGER"}}},
        {"preferreddepositdescriptions",
         {{"name", "TEXT"}, {"accountCreator", "INTEGER"}, {"accountNumber", "INTEGER"}}},
        {"preferredtos", {{"name", "TEXT"}, {"accountCreator", "INTEGER"}, {"accountNumber", "INTEGER"}}},
        {"preferredfroms", {{"name", "TEXT"}, {"accountCreator", "INTEGER"}, {"accountNumber", "INTEGER"}}},
        // The entry writer and reader, the batch writers, the upgrade steps and the merge.
        {"entries",
         {{"accountCreator", "INTEGER"},
          {"accountNumber", "INTEGER"},
          {"creator", "INTEGER"},
          {"number", "INTEGER"},
          {"date", "INTEGER"},
          {"amount", "double"},
          {"checkNumber", "INTEGER"},
          {"entryFlags", "INTEGER"},
          {"categoryCreator", "INTEGER"},
          {"categoryNumber", "INTEGER"},
          {"typeCreator", "INTEGER"},
          {"typeNumber", "INTEGER"},
          {"description", "TEXT"},
          {"toFrom", "TEXT"},
          {"notes", "TEXT"},
          {"scheduleCreator", "INTEGER"},
          {"scheduleNumber", "INTEGER"},
          {"linkedEntryCreator", "INTEGER"},
          {"linkedEntryNumber", "INTEGER"},
          {"linkedAccountCreator", "INTEGER"},
          {"linkedAccountNumber", "INTEGER"},
          {"linkedExchangedAmount", "double"},
          {"folderCreator", "INTEGER"},
          {"folderNumber", "INTEGER"},
          {"modifiedDate", "double"},
          {"checkAddressCreator", "INTEGER"},
          {"checkAddressNumber", "INTEGER"},
          {"createdDate", "double"},
          {"importIdentificationDataVersion", "INTEGER DEFAULT 0"},
          {"importIdentificationDataImportedDate", "INTEGER"},
          {"importIdentificationDataOriginalDate", "INTEGER"},
          {"importIdentificationDataOriginalAmount", "DOUBLE"},
          {"importIdentificationDataOriginalDataHash", "BLOB DEFAULT NULL"},
          {"userModifiedDate", "double"}}},
        // Split lines of entries.
        {"splitlineitems",
         {{"entryCreator", "INTEGER"},
          {"entryNumber", "INTEGER"},
          {"categoryCreator", "INTEGER"},
          {"categoryNumber", "INTEGER"},
          {"toFrom", "TEXT"},
          {"description", "TEXT"},
          {"amount", "double"},
          {"exchangedAmount", "double"}}},
        // Entry types of accounts.
        {"types",
         {{"accountCreator", "INTEGER"},
          {"accountNumber", "INTEGER"},
          {"name", "TEXT"},
          {"creator", "INTEGER"},
          {"number", "INTEGER"},
          {"isCheck", "INTEGER"},
          {"isDeposit", "INTEGER"},
          {"modifiedDate", "double"}}},
        // Account folders.
        {"folders",
         {{"name", "TEXT"},
          {"creator", "INTEGER"},
          {"number", "INTEGER"},
          {"accountCreator", "INTEGER"},
          {"accountNumber", "INTEGER"},
          {"modifiedDate", "double"}}},
        // The category tree.
        {"categories",
         {{"name", "TEXT"},
          {"creator", "INTEGER"},
          {"number", "INTEGER"},
          {"modifiedDate", "double"},
          {"parentCreator", "INTEGER"},
          {"parentNumber", "INTEGER"}}},
        // Read with "SELECT *" by position; the merge also compares modifiedDate.
        {"currencies",
         {{"code", "TEXT"},
          {"description", "TEXT"},
          {"symbol", "TEXT"},
          {"symbolPrecedesAmounts", "INTEGER"},
          {"thousandsSeparator", "TEXT"},
          {"decimalSeparator", "TEXT"},
          {"rate", "double"},
          {"lastUpdate", "INTEGER"},
          {"modifiedDate", "double"}}},
        // Check addresses and payee memories.
        {"checkaddresses",
         {{"creator", "INTEGER"},
          {"number", "INTEGER"},
          {"address", "TEXT"},
          {"checkTo", "TEXT"},
          {"modifiedDate", "double"}}},
        {"checktos",
         {{"checkTo", "TEXT"},
          {"lastCheckAddressCreator", "INTEGER"},
          {"lastCheckAddressNumber", "INTEGER"},
          {"modifiedDate", "double"}}},
        // Scheduled entries, their split lines and committed occurrences: the schedule writer and
        // reader, the account loader's 28 columns and the account removal.
        {"schedules",
         {{"accountCreator", "INTEGER"},
          {"accountNumber", "INTEGER"},
          {"creator", "INTEGER"},
          {"number", "INTEGER"},
          {"date", "INTEGER"},
          {"amount", "double"},
          {"checkNumber", "INTEGER"},
          {"entryFlags", "INTEGER"},
          {"categoryCreator", "INTEGER"},
          {"categoryNumber", "INTEGER"},
          {"typeCreator", "INTEGER"},
          {"typeNumber", "INTEGER"},
          {"description", "TEXT"},
          {"toFrom", "TEXT"},
          {"notes", "TEXT"},
          {"linkedAccountCreator", "INTEGER"},
          {"linkedAccountNumber", "INTEGER"},
          {"linkedExchangedAmount", "double"},
          {"modifiedDate", "double"},
          {"repeatIntervalType", "INTEGER"},
          {"repeatInterval", "INTEGER"},
          {"customIntervalType", "INTEGER"},
          {"customIntervalQualifier", "INTEGER"},
          {"customIntervalData", "INTEGER"},
          {"repeatUntilType", "INTEGER"},
          {"repeatUntil", "INTEGER"},
          {"alternateDayStyle", "INTEGER"},
          {"userModifiedDate", "double"}}},
        {"schedulesplitlineitems",
         {{"entryCreator", "INTEGER"},
          {"entryNumber", "INTEGER"},
          {"categoryCreator", "INTEGER"},
          {"categoryNumber", "INTEGER"},
          {"toFrom", "TEXT"},
          {"description", "TEXT"},
          {"amount", "double"},
          {"exchangedAmount", "double"}}},
        {"schedulecommittedentries",
         {{"scheduleCreator", "INTEGER"},
          {"scheduleNumber", "INTEGER"},
          {"entryCreator", "INTEGER"},
          {"entryNumber", "INTEGER"},
          {"linkedEntryCreator", "INTEGER"},
          {"linkedEntryNumber", "INTEGER"},
          {"committedDate", "INTEGER"}}},
        // Smart folders, their condition groups and conditions.
        {"filters",
         {{"name", "TEXT"},
          {"creator", "INTEGER"},
          {"number", "INTEGER"},
          {"accountCreator", "INTEGER"},
          {"accountNumber", "INTEGER"},
          {"modifiedDate", "double"}}},
        {"filterconditiongroups",
         {{"filterCreator", "INTEGER"},
          {"filterNumber", "INTEGER"},
          {"creator", "INTEGER"},
          {"number", "INTEGER"},
          {"logic", "INTEGER"},
          {"qualifier", "INTEGER"}}},
        {"filterconditions",
         {{"conditiongroupCreator", "INTEGER"},
          {"conditiongroupNumber", "INTEGER"},
          {"category", "INTEGER"},
          {"logic", "INTEGER"},
          {"qualifier", "INTEGER"},
          {"data", "TEXT"}}},
        // Account summaries.
        {"summaries",
         {{"accountCreator", "INTEGER"},
          {"accountNumber", "INTEGER"},
          {"name", "TEXT"},
          {"creator", "INTEGER"},
          {"number", "INTEGER"},
          {"dateRangeStructure", "INTEGER"},
          {"startDate", "INTEGER"},
          {"endDate", "INTEGER"},
          {"showStyle", "INTEGER"},
          {"groupEntriesStyle", "INTEGER"},
          {"showDebits", "INTEGER"},
          {"showDeposits", "INTEGER"},
          {"showResolved", "INTEGER"},
          {"showTaxDeductible", "INTEGER"},
          {"showChecks", "INTEGER"},
          {"subtotalDescriptions", "INTEGER"},
          {"subtotalTypes", "INTEGER"},
          {"subtotalToFroms", "INTEGER"},
          {"subtotalCategories", "INTEGER"},
          {"subtotalPeriodStyle", "INTEGER"},
          {"parentCategorySubtotalsIncludeSubcategorySubtotals", "INTEGER"},
          {"filter", "INTEGER"},
          {"filterType", "INTEGER"},
          {"filterData", "TEXT"},
          {"modifiedDate", "double"},
          {"subtotalChartStyle", "INTEGER"}}},
        // Per-machine view settings.
        {"accountPreferences",
         {{"accountCreator", "INTEGER"},
          {"accountNumber", "INTEGER"},
          {"uniqueID", "TEXT"},
          {"preferences", "BLOB"},
          {"modifiedDate", "double"}}},
        // Modification records and peer-synced documents.
        {"modifications", {{"clientID", "TEXT"}, {"modifiedDate", "double"}}},
        {"synceddocuments", {{"documentID", "BLOB"}, {"syncedDate", "INTEGER"}, {"pairSecret", "BLOB"}}},
        // Tombstones.
        {"removedaccounts", {{"creator", "INTEGER"}, {"number", "INTEGER"}, {"removedDate", "double"}}},
        {"removedcategories", {{"creator", "INTEGER"}, {"number", "INTEGER"}, {"removedDate", "double"}}},
        {"removedentries", {{"creator", "INTEGER"}, {"number", "INTEGER"}, {"removedDate", "double"}}},
        {"removedfilters", {{"creator", "INTEGER"}, {"number", "INTEGER"}, {"removedDate", "double"}}},
        {"removedfolders", {{"creator", "INTEGER"}, {"number", "INTEGER"}, {"removedDate", "double"}}},
        {"removedschedules", {{"creator", "INTEGER"}, {"number", "INTEGER"}, {"removedDate", "double"}}},
        {"removedsummaries", {{"creator", "INTEGER"}, {"number", "INTEGER"}, {"removedDate", "double"}}},
        {"removedtypes", {{"creator", "INTEGER"}, {"number", "INTEGER"}, {"removedDate", "double"}}},
        {"removedcheckaddresses", {{"creator", "INTEGER"}, {"number", "INTEGER"}, {"removedDate", "double"}}},
        {"removedcurrencies", {{"code", "TEXT"}, {"removedDate", "double"}}},
    };
    // Handed out as a reference to the static list, not a copy, which keeps the loop variables in
    // the tests valid for as long as they are used. The const keeps one test from changing what
    // the other one sees.
    return tables;
}

// Owns its text, unlike Column, which points at literals. The memory that sqlite3_column_text
// returns lasts only until the next step or the finalize, and these values are still needed after
// both.
struct TemplateColumn
{
    QString name;
    // Just the type when the column has neither constraint nor default, as with INTEGER. The
    // default is the expression as the schema spells it, so a number appears bare and a quoted
    // string would keep its quotes.
    QString declaration;
};

// The template's columns of one table in table order, each declared as "TYPE NOT NULL DEFAULT x".
std::vector<TemplateColumn> templateColumns(sqlite3 *database, const char *table)
{
    std::vector<TemplateColumn> columns;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(database, "SELECT name,type,\"notnull\",dflt_value FROM pragma_table_info(?)", -1,
                       &statement, nullptr);
    // Parameters count from 1, while result columns count from 0. SQLITE_STATIC tells SQLite not
    // to copy the text, so the caller's string has to stay unchanged until the statement is
    // finalized; the names passed in are literals, which do.
    sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QString declaration =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
        // NOT NULL has to be added before the default, because the list is written that way. For
        // the accounts column called name, the type VARCHAR(64), a flag of 1 and a default of NULL
        // build up to "VARCHAR(64) NOT NULL DEFAULT NULL".
        if (sqlite3_column_int(statement, 2))
            declaration += QStringLiteral(" NOT NULL");
        // A column without a default gives an SQL NULL here, while one declared DEFAULT NULL gives
        // the text "NULL". Looking at the value's type keeps the two apart: in the general table,
        // currency becomes "VARCHAR(16) DEFAULT NULL" and documentID stays "TEXT". Without the
        // check, documentID would end in a bare "DEFAULT" and no longer match.
        if (sqlite3_column_type(statement, 3) != SQLITE_NULL)
            declaration +=
                QStringLiteral(" DEFAULT ") +
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)));
        // Appending in the order of the rows makes an element's index its position in the table,
        // which the order check depends on.
        columns.push_back(
            {QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))),
             declaration});
    }
    sqlite3_finalize(statement);
    return columns;
}

// GoogleTest builds a new fixture object for each test, so each one gets a database of its own and
// nothing done to it in one test can reach the other.
class TemplateLayoutTest : public ::testing::Test
{
protected:
    // The outer braces are required, as a member's default initializer cannot use parentheses. The
    // inner pair makes the tag object that chooses the constructor for the template's layout.
    TestDatabase file{TestDatabase::TemplateLayout{}};
};

TEST_F(TemplateLayoutTest, EveryNamedColumnExistsWithItsDeclaredTypeInTableOrder)
{
    // Stops the test before a null handle could reach the SQLite calls in templateColumns.
    ASSERT_TRUE(file.handle());
    for (const Table &table : requiredLayout()) {
        // Adds the table's name to the message of a failure in this pass, and the trace inside the
        // inner loop adds the column's. The assertions sit in shared loops, so their own text
        // would not tell which entry of the list was wrong.
        SCOPED_TRACE(table.name);
        const std::vector<TemplateColumn> actual = templateColumns(file.handle(), table.name);
        // Starts one before the first valid position, so that a first listed column at position 0
        // still counts as later. It is set afresh for each table, because positions in different
        // tables have nothing to do with each other.
        qsizetype previous = -1;
        for (const Column &column : table.columns) {
            SCOPED_TRACE(column.name);
            // Keeps -1 when the search below finds no such name, which the assertion after the
            // loop turns into a failure.
            qsizetype position = -1;
            for (size_t i = 0; i < actual.size(); ++i) {
                if (actual[i].name == QLatin1String(column.name))
                    position = qsizetype(i);
            }
            // This has to be an assertion that leaves the test, because position is used as an
            // index on the next line and -1 would read outside the vector. The tables after a
            // missing column are therefore not checked in that run, whereas a wrong type or order
            // is noted and the loop goes on.
            ASSERT_GE(position, 0) << "missing column";
            // Both sides are put in upper case, so that the list's "double" and a schema's
            // "DOUBLE" agree. The conversion to std::string lets GoogleTest print the two
            // declarations as readable text when they differ.
            EXPECT_EQ(actual[position].declaration.toUpper().toStdString(),
                      QString::fromUtf8(column.declaration).toUpper().toStdString());
            // With columns at 0, 1 and 2 listed in that order, the comparisons are 0 > -1, 1 > 0
            // and 2 > 1. Were the last two listed the other way round, the third would be 1 > 2
            // and fail.
            EXPECT_GT(position, previous) << "out of table order";
            previous = position;
        }
    }
}

TEST_F(TemplateLayoutTest, HoldsExactlyTheListedTablesAndTheOpeningIndexes)
{
    ASSERT_TRUE(file.handle());
    // Sets are compared in this test, so the order in which sqlite_master returns its rows does
    // not matter.
    std::set<QString> expected;
    for (const Table &table : requiredLayout())
        expected.insert(QString::fromUtf8(table.name).toLower());
    std::set<QString> tables;
    // Takes every row that is not a table, so a view or a trigger in the template would land here
    // and fail the comparison. So would an index that SQLite makes by itself for a UNIQUE
    // constraint, since it has a row in sqlite_master too.
    std::set<QString> indexes;
    sqlite3_stmt *statement = nullptr;
    // Reads the whole schema without a filter on purpose of the comparison: internal tables count
    // as well, so a column declared AUTOINCREMENT would bring in sqlite_sequence and fail as an
    // unlisted table.
    sqlite3_prepare_v2(file.handle(), "SELECT type,name FROM sqlite_master", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QString type =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // Copied out before the next step, which ends the life of SQLite's text. Table names are
        // lower-cased before they are stored, as the expected ones were, while index names keep
        // their spelling.
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
        (type == QLatin1String("table") ? tables : indexes)
            .insert(type == QLatin1String("table") ? name.toLower() : name);
    }
    sqlite3_finalize(statement);
    // Equality catches both directions: a listed table that the template lacks, and a table in the
    // template that nobody has listed.
    EXPECT_EQ(tables, expected);
    std::set<QString> openingIndexes;
    // The expected names come from the same array that the opening step's tests count against, so
    // an index added there must also be in the template. A new document then starts with it
    // instead of gaining it on opening.
    for (const TLMOpeningIndex &index : TLMOpeningIndexes)
        openingIndexes.insert(QString::fromUtf8(index.name));
    // Index names are compared with their exact letter case, unlike table names, so the template
    // has to spell them as TLMOpeningIndexes does.
    EXPECT_EQ(indexes, openingIndexes);
}

} // namespace

/*
 * Checks how TLMAccount writes itself to SQLite tables and is removed from them, by reading the
 * rows back with plain SQL. The fixture gives each test a document that already holds another
 * account and some child rows, an account in memory that has no row yet, and a clock that stands
 * still. Tests change the account, call a writer or a removal, then compare columns, row counts or
 * whole table dumps. Failures are provoked with triggers, a null handle or a dropped table, and
 * the dumps taken before and after must then match. The other account's rows serve as a control
 * for statements that reach too far.
 */
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/summaries/TLMAccountSummary.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

// Dates are stored as seconds since the start of 2001 UTC, so a writer that stamps the current
// time must store 86400.0. That differs from the 500.5 of the account and the 51.5 of its type, so
// a stamped row can be told from an untouched one.
const QDateTime kAccountRowsNow(QDate(2001, 1, 2), QTime(0, 0),
                                Qt::UTC); // 86400 seconds after the reference date

// Rows of another account (1,3) and the children of the account under test (1,2) that its writers
// do not write themselves: two entries (one split), a schedule with a split line, a summary and a
// folder.
constexpr const char *kChildren =
    "INSERT INTO accounts (name,creator,number) VALUES ('Other',1,3);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,entryFlags) VALUES "
    "(1,2,0,10,512),(1,2,0,11,0),(1,3,0,12,512);"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (0,10,1),(0,10,2),(0,12,3);"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number) VALUES (1,3,'Other',7,9);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number) VALUES (1,2,0,20),(1,3,0,21);"
    "INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,amount) VALUES (0,20,1),(0,21,1);"
    "INSERT INTO summaries (accountCreator,accountNumber,name,creator,number) VALUES (1,2,'S',0,30),"
    "(1,3,'T',0,31);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES ('F',0,40,1,2),"
    "('G',0,41,1,3);"
    "INSERT INTO preferredtos (name,accountCreator,accountNumber) VALUES ('other',1,3);";

// The tables that count as "everything" when a test claims that nothing changed. A table missing
// from this list could be altered by a failed write without any dump comparison noticing, so a
// table that an account writer or removal starts to use belongs here too.
const char *const kTables[] = {"accounts",
                               "types",
                               "preferreddebitdescriptions",
                               "preferreddepositdescriptions",
                               "preferredtos",
                               "preferredfroms",
                               "entries",
                               "splitlineitems",
                               "schedules",
                               "schedulesplitlineitems",
                               "summaries",
                               "folders",
                               "removedaccounts",
                               "removedentries",
                               "removedtypes",
                               "removedschedules",
                               "removedsummaries",
                               "removedfolders",
                               "removedfilters"};

// Builds a type whose identity is 7-number and whose modified date is 50.5 + number. Number 1
// therefore gives identity 7-1 and date 51.5, the values that later tests look for in the types
// table and in the tombstones. Numbers must differ within one account for the identities to stay
// distinct.
std::shared_ptr<TLMAccountEntryType> makeRowType(int number, const char *name, bool deposit,
                                                 bool check = false)
{
    auto type = std::make_shared<TLMAccountEntryType>();
    type->setIdee(QVUIIDMake(7, number));
    type->setName(QString::fromLatin1(name));
    type->setIsDeposit(deposit);
    type->setIsCheck(check);
    type->setModifiedDate(50.5 + number);
    return type;
}

// A document from the template, holding the other account and the children, and the account
// (1,2) with one type and an item in each preferred list, not yet written.
class AccountRows : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    // Base classes are constructed before members, so document does not exist yet when it is
    // passed here. The base may keep hold of it but must not query it in its constructor.
    AccountRows() : TestDocumentQueries(document) {}

    // Leaves the account in memory only. Tests that need a stored row call writeToSQLite3
    // themselves, which lets others start from the unstored state.
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base version has to be called by
        // hand, before anything that might record an error.
        TestErrorScopes::SetUp();
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
        // A fixed date that differs from the clock's 86400.0. The full writer stores it as it is,
        // while updateModifiedDateWithSQLite3 replaces it.
        account.setModifiedDate(500.5);
        account.setTypes({makeRowType(1, "Check", false, true)});
        // Two entries here, against one in the other lists, let a test see both that the order is
        // kept and that a shorter list replaces a longer one.
        account.setPreferredDebitDescriptions({QStringLiteral("Rent"), QStringLiteral("Food")});
        account.setPreferredDepositDescriptions({QStringLiteral("Pay")});
        account.setPreferredTos({QStringLiteral("Landlord")});
        account.setPreferredFroms({QStringLiteral("Employer")});
    }

    qint64 integer(const char *sql) { return document.file().integer(sql); }
    // Joins the dumps of all kTables into one string for before and after comparison. Each dump is
    // preceded by its table's name, so the same row moving from one table to another still changes
    // the result.
    QString tables()
    {
        QString dump;
        for (const char *table : kTables)
            dump += QString::fromLatin1(table) + QLatin1Char('\n') + TestTableDump(db(), table);
        return dump;
    }
    // The rows of the other account and its children.
    QString otherRows()
    {
        // With only kChildren loaded this gives "Other|12|3|Other|21|1|T|G|other". In SQLite
        // group_concat over no rows is NULL, and || with a NULL operand is NULL, so losing the
        // last row of any single list changes the whole result and not just one part of it.
        return text("SELECT (SELECT group_concat(name) FROM accounts WHERE number=3)||'|'||"
                    "(SELECT group_concat(number) FROM entries WHERE accountNumber=3)||'|'||"
                    "(SELECT group_concat(amount) FROM splitlineitems WHERE entryNumber=12)||'|'||"
                    "(SELECT group_concat(name) FROM types WHERE accountNumber=3)||'|'||"
                    "(SELECT group_concat(number) FROM schedules WHERE accountNumber=3)||'|'||"
                    "(SELECT group_concat(amount) FROM schedulesplitlineitems WHERE entryNumber=21)||'|'||"
                    "(SELECT group_concat(name) FROM summaries WHERE accountNumber=3)||'|'||"
                    "(SELECT group_concat(name) FROM folders WHERE accountNumber=3)||'|'||"
                    "(SELECT group_concat(name) FROM preferredtos WHERE accountNumber=3)");
    }

    // Members are constructed in this order and destroyed in reverse. The clock is thus fixed
    // before the document is created, and the account, which was given a pointer to the document
    // in SetUp, goes away before the document does.
    TestClock clock{kAccountRowsNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}, kChildren};
    TLMAccount account;
};

// Every field reaches its own column: each is set to a value of its own before the write.
TEST_F(AccountRows, EveryFieldIsStoredInItsColumn)
{
    account.setName(QStringLiteral("Checking"));
    account.setVersion(27);
    account.setIcon(QByteArray("\x01\x02", 2));
    account.setHighResolutionIcon(QByteArray("\x03", 1));
    account.setCachedBalance(12.5);
    account.setStartingBalance(3.25);
    // A currency is stored through its code alone, so the column is expected to hold the text
    // 'EUR'.
    auto euro = std::make_shared<TLMCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    account.setCurrency(euro);
    account.setStartingCheckNumber(101);
    // The account row refers to a summary by identity, split over a creator and a number column.
    // The summary itself is not written in this test, and the two columns must still read 8 and 9.
    auto summary = std::make_shared<TLMAccountSummary>();
    summary->setIdee(QVUIIDMake(8, 9));
    account.setSelectedSummary(summary);
    account.setPassword(QByteArray("\x0a\x0b", 2));
    account.setDescriptionsStyle(2);
    account.setDescriptionsSomeSelectionCount(11);
    account.setToFromStyle(0);
    account.setToFromSomeSelectionCount(12);
    account.setEntryFilterType(5);
    account.setEntryFilterData(QStringLiteral("rent"));
    account.setEntryResolvedFilterType(80);
    account.setEntryTaxDeductibleFilterType(91);
    account.setEntryReconciledFilterType(100);
    account.setEntryDateFilterType(21);
    account.setEntryDateFilterStartDate(20240101);
    account.setEntryDateFilterEndDate(20240131);
    account.setReconcileFilterType(6);
    account.setReconcileFilterData(QStringLiteral("gas"));
    account.setReconcileResolvedFilterType(81);
    account.setReconcileTaxDeductibleFilterType(90);
    account.setReconcileReconciledFilterType(101);
    account.setReconcileDateFilterType(22);
    account.setReconcileDateFilterStartDate(20230101);
    account.setReconcileDateFilterEndDate(20231231);
    account.setOFXImportZeroAmountsAsDeposits(true);
    account.setOFXImport_SwapOptions_Name(15);
    account.setOFXImport_SwapOptions_Payee(14);
    account.setOFXImport_SwapOptions_Memo(13);
    account.setOFXImport_SwapOptions_TransactionType(12);
    account.setOFXImport_SwapOptions_ReferenceNumber(11);
    account.setOFXImport_FindDuplicates(false);
    account.setOFXImport_FindDuplicatesStyle(7);
    account.setOFXImport_FindDuplicatesCompareTo(8);
    account.setQIFImportEncoding(30);
    account.setQIFImportDateFormat(3);
    account.setQIFImportDecimalSeparator(QStringLiteral(","));
    account.setQIFImportThousandsSeparator(QStringLiteral("."));
    account.setQIFImportZeroAmountsAsDeposits(true);
    account.setQIFImportAllCategories(true);
    account.setQIFImportSplitLineItems(false);
    account.setQIFImport_SwapOptions_ToFrom(23);
    account.setQIFImport_SwapOptions_Category(24);
    account.setQIFImport_SwapOptions_Description(25);
    account.setQIFImport_FindDuplicates(false);
    account.setQIFImport_FindDuplicatesStyle(26);
    account.setQIFImport_FindDuplicatesCompareTo(27);
    account.setTextImportEncoding(10);
    // A list of numbers goes into a single text column, joined with commas: {5, 15} becomes
    // '5,15'.
    account.setTextImportDataLayout({5, 15});
    account.setTextImportSkipFirstRows(2);
    account.setTextImportDataFormat(31);
    account.setTextImportDateFormat(32);
    account.setTextImportDecimalSeparator(QStringLiteral("d"));
    account.setTextImportThousandsSeparator(QStringLiteral("t"));
    account.setTextImportZeroAmountsAsDeposits(true);
    account.setTextImportEntryKindRuleEnabled(true);
    account.setTextImportEntryKindRuleFieldName(QStringLiteral("Kind"));
    account.setTextImportEntryKindRuleFieldIndex(33);
    account.setTextImportEntryKindRuleValue(QStringLiteral("D"));
    account.setTextImportFindDuplicates(false);
    account.setTextImportFindDuplicatesStyle(34);
    account.setTextImportFindDuplicatesCompareTo(35);
    account.setTextExportExportType(36);
    account.setTextExportEncoding(37);
    // Creator and number differ, and both differ from the pair on the next line, so swapped halves
    // or swapped directions would show up in the four columns.
    account.setLastFromAccount(QVUIIDMake(11, 12));
    account.setLastToAccount(QVUIIDMake(13, 14));
    // These two types are not in the account's own type list. The account row records just their
    // identities, 7-3 for deposits and 7-4 for debits.
    account.setDefaultDepositType(makeRowType(3, "Pay", true));
    account.setDefaultDebitType(makeRowType(4, "ATM", false));
    account.setReconciledDate(20240215);
    account.setReconciledBalance(99.75);
    account.setCheckPrintingTemplateID(QStringLiteral("tmpl"));
    account.setHidden(true);
    account.setExcludedFromAllAccounts(true);
    account.setSchedulesDisabled(true);
    ASSERT_TRUE(account.writeToSQLite3(db()));

    struct Case
    {
        const char *column;
        // The expected output of SQLite's quote(), which shows the storage class as well as the
        // value: text appears in quotes, a blob as X'..', a real with a decimal point and a
        // missing value as NULL. An integer 0 stored where a real 0.0 belongs is therefore a
        // mismatch.
        const char *quoted;
    };
    // Most expectations mirror the setters above. The exceptions come from elsewhere: creator,
    // number and modifiedDate are set by the fixture, while statementBalance, foldersOrder and
    // smartFoldersOrder are not set by this test and must come out as 0.0, NULL and NULL.
    const Case cases[] = {
        {"name", "'Checking'"},
        {"creator", "1"},
        {"number", "2"},
        {"version", "27"},
        {"icon", "X'0102'"},
        {"highResolutionIcon", "X'03'"},
        {"balance", "12.5"},
        {"startingBalance", "3.25"},
        {"currency", "'EUR'"},
        {"startingCheckNumber", "101"},
        {"selectedSummaryCreator", "8"},
        {"selectedSummaryNumber", "9"},
        {"password", "X'0A0B'"},
        {"descriptionsStyle", "2"},
        {"descriptionsSomeSelectionCount", "11"},
        {"toFromStyle", "0"},
        {"toFromSomeSelectionCount", "12"},
        {"entryFilterType", "5"},
        {"entryFilterData", "'rent'"},
        {"entryResolvedFilterType", "80"},
        {"entryTaxDeductibleFilterType", "91"},
        {"entryReconciledFilterType", "100"},
        {"entryDateFilterType", "21"},
        {"entryDateFilterStartDate", "20240101"},
        {"entryDateFilterEndDate", "20240131"},
        {"reconcileFilterType", "6"},
        {"reconcileFilterData", "'gas'"},
        {"reconcileResolvedFilterType", "81"},
        {"reconcileTaxDeductibleFilterType", "90"},
        {"reconcileReconciledFilterType", "101"},
        {"reconcileDateFilterType", "22"},
        {"reconcileDateFilterStartDate", "20230101"},
        {"reconcileDateFilterEndDate", "20231231"},
        {"OFXImportZeroAmountsAsDeposits", "1"},
        {"OFXImport_SwapOptions_Name", "15"},
        {"OFXImport_SwapOptions_Payee", "14"},
        {"OFXImport_SwapOptions_Memo", "13"},
        {"OFXImport_SwapOptions_TransactionType", "12"},
        {"OFXImport_SwapOptions_ReferenceNumber", "11"},
        {"OFXImport_FindDuplicates", "0"},
        {"OFXImport_FindDuplicatesStyle", "7"},
        {"OFXImport_FindDuplicatesCompareTo", "8"},
        {"QIFImportEncoding", "30"},
        {"QIFImportDateFormat", "3"},
        {"QIFImportDecimalSeparator", "','"},
        {"QIFImportThousandsSeparator", "'.'"},
        {"QIFImportZeroAmountsAsDeposits", "1"},
        {"QIFImportAllCategories", "1"},
        {"QIFImportSplitLineItems", "0"},
        {"QIFImport_SwapOptions_ToFrom", "23"},
        {"QIFImport_SwapOptions_Category", "24"},
        {"QIFImport_SwapOptions_Description", "25"},
        {"QIFImport_FindDuplicates", "0"},
        {"QIFImport_FindDuplicatesStyle", "26"},
        {"QIFImport_FindDuplicatesCompareTo", "27"},
        {"textImportEncoding", "10"},
        {"textImportDataLayout", "'5,15'"},
        {"textImportSkipFirstRows", "2"},
        {"textImportDataFormat", "31"},
        {"textImportDateFormat", "32"},
        {"textImportDecimalSeparator", "'d'"},
        {"textImportThousandsSeparator", "'t'"},
        {"textImportZeroAmountsAsDeposits", "1"},
        {"textImportEntryKindRuleEnabled", "1"},
        {"textImportEntryKindRuleFieldName", "'Kind'"},
        {"textImportEntryKindRuleFieldIndex", "33"},
        {"textImportEntryKindRuleValue", "'D'"},
        {"textImportFindDuplicates", "0"},
        {"textImportFindDuplicatesStyle", "34"},
        {"textImportFindDuplicatesCompareTo", "35"},
        {"textExportExportType", "36"},
        {"textExportEncoding", "37"},
        {"lastFromAccountCreator", "11"},
        {"lastFromAccountNumber", "12"},
        {"lastToAccountCreator", "13"},
        {"lastToAccountNumber", "14"},
        {"statementBalance", "0.0"},
        {"defaultDepositTypeCreator", "7"},
        {"defaultDepositTypeNumber", "3"},
        {"defaultDebitTypeCreator", "7"},
        {"defaultDebitTypeNumber", "4"},
        {"foldersOrder", "NULL"},
        {"smartFoldersOrder", "NULL"},
        {"modifiedDate", "500.5"},
        {"reconciledDate", "20240215"},
        {"reconciledBalance", "99.75"},
        {"checkPrintingTemplateID", "'tmpl'"},
        {"hidden", "1"},
        {"excludedFromAllAccounts", "1"},
        {"schedulesDisabled", "1"},
    };
    // Pins the number of cases, so that a line lost from the table is noticed. Adding a case for a
    // new column means raising this count as well.
    EXPECT_EQ(std::size(cases), 90u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        // A column name cannot be a bound parameter, so it is spliced into the text. The statement
        // is kept in a named QByteArray because the pointer from constData() is valid only while
        // that array lives.
        const QByteArray sql = QByteArray("SELECT quote(") + c.column + ") FROM accounts WHERE number=2";
        EXPECT_EQ(text(sql.constData()), QString::fromLatin1(c.quoted));
    }
}

// Covers both paths of the full writer: an insert with mostly default values when the account has
// no row, then an update of that same row.
TEST_F(AccountRows, WritingInsertsOneRowThenUpdatesItInPlace)
{
    // Both icons are set to null byte arrays, to check further down that they are stored as empty
    // blobs and not as NULL.
    account.setIcon(QByteArray());
    account.setHighResolutionIcon(QByteArray());
    ASSERT_TRUE(account.writeToSQLite3(db()));
    // Apart from the creator and number, these fields were left alone by the fixture, so this pins
    // the defaults of a new account as they reach the table, including the layout list written as
    // comma-separated text.
    EXPECT_EQ(
        text("SELECT version||','||name||','||hex(password)||','||startingCheckNumber||','||currency||','||"
             "textImportDataLayout||','||QIFImportEncoding||','||textExportExportType FROM accounts "
             "WHERE number=2"),
        QStringLiteral("28,Account,DA39A3EE5E6B4B0D3255BFEF95601890AFD80709,1,USD,"
                       "0,10,20,30,40,50,60,70,80,90,4,-5"));
    // An absent default type or selected summary is not stored as NULL. It is written as creator
    // 2147483647, the largest 32-bit signed integer, and for the default types the number is
    // checked to be 0. Code that reads these columns has to expect that pair.
    EXPECT_EQ(
        text("SELECT defaultDepositTypeCreator||','||defaultDepositTypeNumber||','||defaultDebitTypeCreator||"
             "','||defaultDebitTypeNumber||','||selectedSummaryCreator FROM accounts WHERE number=2"),
        QStringLiteral("2147483647,0,2147483647,0,2147483647"));
    // Had an icon been stored as NULL, its length would be NULL and so would the whole
    // concatenation. Only two empty blobs give 'blob0blob0'.
    EXPECT_EQ(
        text("SELECT typeof(icon)||length(icon)||typeof(highResolutionIcon)||length(highResolutionIcon) "
             "FROM accounts WHERE number=2"),
        QStringLiteral("blob0blob0"));
    // The full writer stores the types along with the account. The row carries the type's own
    // date, 50.5 + 1 = 51.5, not the time of the write.
    EXPECT_EQ(text("SELECT group_concat(name||':'||creator||':'||number||':'||isCheck||':'||isDeposit||':'||"
                   "modifiedDate) FROM types WHERE accountNumber=2"),
              QStringLiteral("Check:7:1:1:0:51.5"));

    // Remembers which physical row the first write created, to compare it with the row found after
    // the second write.
    const QString rowid = text("SELECT rowid FROM accounts WHERE number=2");
    account.setName(QStringLiteral("Savings"));
    account.setIcon(TLMAccount::defaultIcon());
    ASSERT_TRUE(account.writeToSQLite3(db()));
    // One row is the other account from kChildren and one is this account, so 2 means that the
    // second write added nothing.
    EXPECT_EQ(integer("SELECT count(*) FROM accounts"), 2);
    EXPECT_EQ(text("SELECT rowid||','||name FROM accounts WHERE number=2"),
              rowid + QStringLiteral(",Savings"));
    EXPECT_EQ(integer("SELECT length(icon) FROM accounts WHERE number=2"), TLMAccount::defaultIcon().size());
    EXPECT_FALSE(document.file().inTransaction());
    EXPECT_FALSE(errors().hasActualErrors());
}

// A rewrite must bring the tables to exactly what the lists in memory hold: removed names
// disappear, emptied lists leave no rows, and the other account's lists stay as they are.
TEST_F(AccountRows, TypesAndPreferredListsAreRewrittenWhole)
{
    // Taken before the first write, so the final comparison covers every write in the test.
    const QString others = otherRows();
    ASSERT_TRUE(account.writeToSQLite3(db()));
    // Gathers the four preferred lists of account 2 into one string and labels each name with its
    // list, so a name written to the wrong table is caught. It runs its query afresh on each call
    // and so shows the state after the latest write.
    const auto listRows = [&] {
        return text("SELECT group_concat(t||':'||name, ' ') FROM ("
                    "SELECT 'debit' t,name,accountNumber n FROM preferreddebitdescriptions UNION ALL "
                    "SELECT 'deposit',name,accountNumber FROM preferreddepositdescriptions UNION ALL "
                    "SELECT 'to',name,accountNumber FROM preferredtos UNION ALL "
                    "SELECT 'from',name,accountNumber FROM preferredfroms) WHERE n=2");
    };
    EXPECT_EQ(listRows(), QStringLiteral("debit:Rent debit:Food deposit:Pay to:Landlord from:Employer"));

    const auto deposit = makeRowType(2, "Salary", true);
    const auto inactive = makeRowType(3, "Old", false);
    // The old "Check" type is placed last and the same object is reused, which makes the new order
    // differ from the order first stored.
    account.setTypes({deposit, inactive, account.types().first()});
    // An inactive type must not reach the table. Of Salary, Old and Check, only Salary and Check
    // are expected as rows.
    account.deactivateType(inactive);
    account.setPreferredDebitDescriptions({QStringLiteral("Food")});
    // An empty list has to clear the stored rows and not be skipped: "to:Landlord" is gone from
    // the next result, while the unchanged deposit and from lists are still there once each and
    // not doubled.
    account.setPreferredTos({});
    ASSERT_TRUE(account.writeToSQLite3(db()));
    EXPECT_EQ(listRows(), QStringLiteral("debit:Food deposit:Pay from:Employer"));
    // Sorting by rowid gives the order of insertion, which must follow the order of the list in
    // memory.
    EXPECT_EQ(
        text("SELECT group_concat(name) FROM (SELECT name FROM types WHERE accountNumber=2 ORDER BY rowid)"),
        QStringLiteral("Salary,Check"));

    // With no types left there is nothing to insert, so the narrower types writer has to delete
    // the old rows all the same.
    account.setTypes({});
    ASSERT_TRUE(account.writeTypesToSQLite3(db()));
    EXPECT_EQ(integer("SELECT count(*) FROM types WHERE accountNumber=2"), 0);
    // The same tables hold rows of account 3, so this fails if a delete is not limited to the
    // account being written.
    EXPECT_EQ(otherRows(), others);
}

// Each narrow writer stores its own columns of a stored row and nothing else.
TEST_F(AccountRows, NarrowWritersStoreOnlyTheirColumns)
{
    ASSERT_TRUE(account.writeToSQLite3(db()));
    const auto summary = std::make_shared<TLMAccountSummary>();
    summary->setIdee(QVUIIDMake(8, 9));
    struct Case
    {
        const char *name;
        // The lambdas capture by reference and run only in the loop below, so they write the
        // values that are set on the account after this table is built.
        std::function<bool()> write;
        const char *columns;
        const char *expected;
    };
    // The column expressions are joined with || into one string per writer. The last case, for
    // instance, expects "101": hidden is 1, excludedFromAllAccounts was never set and stays 0, and
    // schedulesDisabled is 1.
    const Case cases[] = {
        {"post entry edit", [&] { return account.writePostEntryEditDataToSQLite3(db()); },
         "balance||','||lastToAccountCreator||','||lastToAccountNumber||','||lastFromAccountCreator||','||"
         "lastFromAccountNumber",
         "7.5,13,14,11,12"},
        {"filter settings", [&] { return account.writeFilterSettingsToSQLite3(db()); },
         "entryFilterType||','||entryFilterData||','||entryDateFilterEndDate||','||reconcileFilterData||','||"
         "reconcileDateFilterStartDate",
         "3,rent,20240131,gas,20230101"},
        {"modified date", [&] { return account.updateModifiedDateWithSQLite3(db()); }, "modifiedDate",
         "86400.0"},
        {"selected summary", [&] { return account.writeSelectedSummaryToSQLite3(db()); },
         "selectedSummaryCreator||','||selectedSummaryNumber", "8,9"},
        {"check printing template", [&] { return account.writeCheckPrintingTemplateIDToSQLite3(db()); },
         "checkPrintingTemplateID", "tmpl"},
        {"hidden, excluded, disabled", [&] { return account.writeHiddenExcludedDisabledToSQLite3(db()); },
         "hidden||excludedFromAllAccounts||schedulesDisabled", "101"},
    };
    // Every field changes in memory; each writer must pick its own.
    account.setName(QStringLiteral("not stored"));
    account.setCachedBalance(7.5);
    account.setLastToAccount(QVUIIDMake(13, 14));
    account.setLastFromAccount(QVUIIDMake(11, 12));
    account.setEntryFilterType(3);
    account.setEntryFilterData(QStringLiteral("rent"));
    account.setEntryDateFilterEndDate(20240131);
    account.setReconcileFilterData(QStringLiteral("gas"));
    account.setReconcileDateFilterStartDate(20230101);
    account.setSelectedSummary(summary);
    account.setCheckPrintingTemplateID(QStringLiteral("tmpl"));
    account.setHidden(true);
    account.setSchedulesDisabled(true);
    account.setPreferredTos({});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray sql = QByteArray("SELECT ") + c.columns + " FROM accounts WHERE number=2";
        // The columns must not hold the expected value yet. Since all changes are already in
        // memory, this shows that the writers run earlier in the loop left these columns alone,
        // and it makes sure that a writer which does nothing cannot pass.
        ASSERT_NE(text(sql.constData()), QString::fromLatin1(c.expected));
        ASSERT_TRUE(c.write());
        EXPECT_EQ(text(sql.constData()), QString::fromLatin1(c.expected));
    }
    // updateModifiedDateWithSQLite3 changes the account in memory as well as its row, from 500.5
    // to the clock's 86400.0.
    EXPECT_EQ(account.modifiedDate(), 86400.0);
    // The new name and the emptied preferred list were changed in memory too, but none of the
    // narrow writers covers them, so the stored name and the one stored row must survive all six
    // calls.
    EXPECT_EQ(text("SELECT name FROM accounts WHERE number=2"), QStringLiteral("Account"));
    EXPECT_EQ(integer("SELECT count(*) FROM preferredtos WHERE accountNumber=2"), 1);
    EXPECT_EQ(integer("SELECT count(*) FROM accounts"), 2);
    EXPECT_FALSE(errors().hasActualErrors());
}

// An account without a row yet is written whole by any of them.
TEST_F(AccountRows, NarrowWritersWriteAnUnstoredAccountWhole)
{
    // Each writer takes the account as a parameter, because the loop creates a new one for every
    // writer. Reusing an account would leave a row behind, and the next writer would then take the
    // update path.
    const std::function<bool(TLMAccount &)> writers[] = {
        [&](TLMAccount &a) { return a.writePostEntryEditDataToSQLite3(db()); },
        [&](TLMAccount &a) { return a.writeFilterSettingsToSQLite3(db()); },
        [&](TLMAccount &a) { return a.updateModifiedDateWithSQLite3(db()); },
        [&](TLMAccount &a) { return a.writeSelectedSummaryToSQLite3(db()); },
        [&](TLMAccount &a) { return a.writeCheckPrintingTemplateIDToSQLite3(db()); },
        [&](TLMAccount &a) { return a.writeHiddenExcludedDisabledToSQLite3(db()); },
    };
    int number = 100;
    for (const auto &write : writers) {
        // The trace shows the number before it is incremented, so a failure reported under 100
        // concerns account 101.
        SCOPED_TRACE(number);
        TLMAccount unstored;
        unstored.setIdee(QVUIIDMake(1, ++number));
        // One type and one preferred name are enough to show that the child tables are written
        // too, and not merely the account row.
        unstored.setTypes({makeRowType(number, "Check", false)});
        unstored.setPreferredFroms({QStringLiteral("Employer")});
        ASSERT_TRUE(write(unstored));
        // Child tables refer to the account through accountNumber, while the accounts table calls
        // it number, hence the separate query for the account itself.
        const QByteArray where = " WHERE accountNumber=" + QByteArray::number(number);
        EXPECT_EQ(
            text(("SELECT count(*) FROM accounts WHERE number=" + QByteArray::number(number)).constData()),
            QStringLiteral("1"));
        EXPECT_EQ(text(("SELECT count(*) FROM types" + where).constData()), QStringLiteral("1"));
        EXPECT_EQ(text(("SELECT count(*) FROM preferredfroms" + where).constData()), QStringLiteral("1"));
    }
    EXPECT_FALSE(document.file().inTransaction());
}

// A type that fails halfway through the list takes the types written before it back out with it.
TEST_F(AccountRows, ATypeThatCannotBeStoredLeavesTheEarlierTypesInPlace)
{
    account.setTypes({makeRowType(1, "Check", false, true), makeRowType(2, "Pay", true)});
    ASSERT_TRUE(account.writeToSQLite3(db()));
    // Holds the two types Check and Pay, which the failing writes below have to leave in the
    // table.
    const QString before = TestTableDump(db(), "types");
    // The failing type is third of five, so two inserts come before it and two types are never
    // reached. A write that merely stopped there would leave First and Second in the table.
    account.setTypes({makeRowType(3, "First", false), makeRowType(4, "Second", false),
                      makeRowType(5, "Third", true), makeRowType(6, "Fourth", false),
                      makeRowType(7, "Fifth", true)});
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves an open transaction
    // open. Restoring the earlier rows is therefore up to the writer, which has to roll back
    // itself.
    document.file().exec("CREATE TRIGGER fail BEFORE INSERT ON types WHEN NEW.name='Third' "
                         "BEGIN SELECT RAISE(ABORT,'injected'); END");
    // The trigger stays in place for both calls, so the types writer is tested alone and then as a
    // part of the full write.
    EXPECT_FALSE(account.writeTypesToSQLite3(db()));
    EXPECT_FALSE(account.writeToSQLite3(db()));
    EXPECT_EQ(TestTableDump(db(), "types"), before);
    // The rollback concerns the database only. The account keeps its five new types in memory and
    // can be written again.
    EXPECT_EQ(account.types().size(), 5);
    EXPECT_FALSE(document.file().inTransaction());
}

// The touch must reach both the object and its row: each goes from 51.5 to the clock's 86400.0.
TEST_F(AccountRows, TouchingATypeStoresItsNewTime)
{
    ASSERT_TRUE(account.writeToSQLite3(db()));
    TLMAccountEntryType &type = *account.types().first();
    ASSERT_TRUE(account.updateTypeModifiedDate(type, db()));
    EXPECT_EQ(type.modifiedDate(), 86400.0);
    EXPECT_EQ(text("SELECT modifiedDate FROM types WHERE accountNumber=2"), QStringLiteral("86400.0"));
}

// The removal of the account (1,2) with each style. The clock moves on at every reading, so that
// tombstones of one removal show that they share one time.
TEST_F(AccountRows, RemovalDeletesEveryRowOfTheAccountAndAddsTheTombstonesOfItsStyle)
{
    struct Case
    {
        int32_t style;
        const char *tombstones;
    };
    // Style 0 leaves no tombstones, style 1 one for the account alone, and style 3 one for the
    // account and for each entry, type, schedule, summary and folder it had. Split lines and
    // preferred names get none in any style. The type 7-1 comes from the account's own write, the
    // other children from kChildren.
    const Case cases[] = {
        {0, ""},
        {1, "accounts:1-2"},
        {3, "accounts:1-2 entries:0-10 entries:0-11 types:7-1 schedules:0-20 summaries:0-30 folders:0-40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        // Each style needs its own document, because the removal before it has used up the rows.
        TestAccountsDocument fresh{TestDatabase::TemplateLayout{}, kChildren};
        ASSERT_TRUE(account.writeToSQLite3(fresh.database()));
        const QString others = fresh.file().text("SELECT count(*) FROM entries WHERE accountNumber=3");
        int ticks = 0;
        // Every reading of the clock is one second later than the last. A removal that read the
        // time once per table would give its tombstones different dates.
        QVSetCurrentDateOverride([&] { return kAccountRowsNow.addSecs(++ticks); });
        // Style 1 goes through the member function, which takes no style, so this also pins that
        // removeFromSQLite3 behaves as style 1. The other styles use the static function, which
        // needs only the identity.
        const bool removed = c.style == 1
                                 ? account.removeFromSQLite3(fresh.database())
                                 : TLMAccount::removeAccountIdee(account.idee(), fresh.database(), c.style);
        // Put back before the assertion, because a failed ASSERT leaves the test at once and the
        // lambda above refers to the local ticks, which would no longer exist.
        QVSetCurrentDateOverride([] { return kAccountRowsNow; });
        ASSERT_TRUE(removed);

        // Lists every tombstone as table:creator-number in one string, so a missing, extra or
        // misplaced one fails the comparison. The filters are included to show that no style adds
        // any here.
        EXPECT_EQ(
            fresh.file().text(
                "SELECT group_concat(t||':'||creator||'-'||number, ' ') FROM ("
                "SELECT 'accounts' t,* FROM removedaccounts UNION ALL SELECT 'entries',* FROM removedentries "
                "UNION ALL SELECT 'types',* FROM removedtypes UNION ALL SELECT 'schedules',* FROM "
                "removedschedules UNION ALL SELECT 'summaries',* FROM removedsummaries UNION ALL SELECT "
                "'folders',* FROM removedfolders UNION ALL SELECT 'filters',* FROM removedfilters)"),
            QString::fromLatin1(c.tombstones));
        // The count is 0 for style 0, which has no tombstones, and must be 1 for the others, hence
        // "at most 1" and not "equal to 1".
        EXPECT_LE(
            fresh.file().integer(
                "SELECT count(DISTINCT removedDate) FROM (SELECT removedDate FROM removedaccounts UNION ALL "
                "SELECT removedDate FROM removedentries UNION ALL SELECT removedDate FROM removedtypes UNION "
                "ALL SELECT removedDate FROM removedschedules UNION ALL SELECT removedDate FROM "
                "removedsummaries UNION ALL SELECT removedDate FROM removedfolders)"),
            1);
        // Nothing of the account is left; everything of the other one is.
        EXPECT_EQ(
            fresh.file().text(
                "SELECT (SELECT count(*) FROM accounts WHERE number=2)+(SELECT count(*) FROM entries WHERE "
                "accountNumber=2)+(SELECT count(*) FROM splitlineitems WHERE entryNumber IN (10,11))+"
                "(SELECT count(*) FROM types WHERE accountNumber=2)+(SELECT count(*) FROM schedules WHERE "
                "accountNumber=2)+(SELECT count(*) FROM schedulesplitlineitems WHERE entryNumber=20)+"
                "(SELECT count(*) FROM summaries WHERE accountNumber=2)+(SELECT count(*) FROM folders WHERE "
                "accountNumber=2)+(SELECT count(*) FROM preferredtos WHERE accountNumber=2)+(SELECT count(*) "
                "FROM preferredfroms WHERE accountNumber=2)+(SELECT count(*) FROM preferreddebitdescriptions "
                "WHERE accountNumber=2)+(SELECT count(*) FROM preferreddepositdescriptions WHERE "
                "accountNumber=2)"),
            QStringLiteral("0"));
        EXPECT_EQ(fresh.file().text("SELECT count(*) FROM accounts WHERE number=3"), QStringLiteral("1"));
        EXPECT_EQ(fresh.file().text("SELECT count(*) FROM entries WHERE accountNumber=3"), others);
        // Counts whole tables without filtering by account, so orphaned rows under an unexpected
        // key are found too. Each of the seven digits is the single row that kChildren gave the
        // other account.
        EXPECT_EQ(
            fresh.file().text("SELECT (SELECT count(*) FROM splitlineitems)||(SELECT count(*) FROM "
                              "schedulesplitlineitems)||(SELECT count(*) FROM types)||(SELECT count(*) "
                              "FROM schedules)||(SELECT count(*) FROM summaries)||(SELECT count(*) FROM "
                              "folders)||(SELECT count(*) FROM preferredtos)"),
            QStringLiteral("1111111"));
        EXPECT_FALSE(fresh.file().inTransaction());
    }
}

// A trigger makes one statement fail inside a writer or the removal: it answers no with the step
// error, every table comes out as it went in, the account in memory too, no transaction is left
// open, and the same write commits once the trigger is gone.
TEST_F(AccountRows, AFailedWriteLeavesTheTablesAndTheAccountAsTheyWere)
{
    using Write = std::function<bool(TLMAccount &, sqlite3 *)>;
    // The account and the handle are parameters because each case runs on a database of its own.
    const Write full = [](TLMAccount &a, sqlite3 *d) { return a.writeToSQLite3(d); };
    // Style 3 is used because it also writes tombstones for the children, which gives the removal
    // the most statements that can fail.
    const Write remove = [](TLMAccount &a, sqlite3 *d) {
        return TLMAccount::removeAccountIdee(a.idee(), d, 3);
    };
    struct Case
    {
        const char *failing; // the trigger's event
        bool stored;         // the account has its row before the write
        Write write;
    };
    // A trigger fires only if its statement touches a row, so each case needs matching data.
    // INSERT ON accounts needs an account without a row, UPDATE ON accounts one that is stored,
    // and the DELETE cases rely on rows from kChildren or from the earlier write. A narrow writer
    // can fail on types or a preferred list only when the account is unstored, as it then writes
    // everything.
    const Case cases[] = {
        {"INSERT ON accounts", false, full},
        {"INSERT ON types", false, full},
        {"INSERT ON preferredtos", false, full},
        {"UPDATE ON accounts", true, full},
        {"DELETE ON types", true, full},
        {"DELETE ON preferreddepositdescriptions", true, full},
        {"DELETE ON preferredtos", true, full},
        {"INSERT ON preferredfroms", true, full},
        {"UPDATE ON accounts", true,
         [](TLMAccount &a, sqlite3 *d) { return a.writePostEntryEditDataToSQLite3(d); }},
        {"INSERT ON types", false,
         [](TLMAccount &a, sqlite3 *d) { return a.writePostEntryEditDataToSQLite3(d); }},
        {"UPDATE ON accounts", true,
         [](TLMAccount &a, sqlite3 *d) { return a.writeFilterSettingsToSQLite3(d); }},
        {"INSERT ON accounts", false,
         [](TLMAccount &a, sqlite3 *d) { return a.writeFilterSettingsToSQLite3(d); }},
        {"UPDATE ON accounts", true,
         [](TLMAccount &a, sqlite3 *d) { return a.updateModifiedDateWithSQLite3(d); }},
        {"INSERT ON preferreddebitdescriptions", false,
         [](TLMAccount &a, sqlite3 *d) { return a.updateModifiedDateWithSQLite3(d); }},
        {"UPDATE ON accounts", true,
         [](TLMAccount &a, sqlite3 *d) { return a.writeSelectedSummaryToSQLite3(d); }},
        {"UPDATE ON accounts", true,
         [](TLMAccount &a, sqlite3 *d) { return a.writeCheckPrintingTemplateIDToSQLite3(d); }},
        {"UPDATE ON accounts", true,
         [](TLMAccount &a, sqlite3 *d) { return a.writeHiddenExcludedDisabledToSQLite3(d); }},
        {"INSERT ON types", true, [](TLMAccount &a, sqlite3 *d) { return a.writeTypesToSQLite3(d); }},
        {"UPDATE ON types", true,
         [](TLMAccount &a, sqlite3 *d) { return a.updateTypeModifiedDate(*a.types().first(), d); }},
        {"DELETE ON accounts", true, remove},
        {"INSERT ON removedaccounts", true, remove},
        {"DELETE ON entries", true, remove},
        {"DELETE ON splitlineitems", true, remove},
        {"INSERT ON removedentries", true, remove},
        {"INSERT ON removedtypes", true, remove},
        {"DELETE ON types", true, remove},
        {"INSERT ON removedschedules", true, remove},
        {"DELETE ON schedules", true, remove},
        {"DELETE ON schedulesplitlineitems", true, remove},
        {"INSERT ON removedsummaries", true, remove},
        {"DELETE ON summaries", true, remove},
        {"INSERT ON removedfolders", true, remove},
        {"DELETE ON folders", true, remove},
        {"DELETE ON preferredtos", true, remove},
        {"DELETE ON preferredfroms", true, remove},
        {"DELETE ON preferreddebitdescriptions", true, remove},
        {"DELETE ON preferreddepositdescriptions", true, remove},
    };
    int index = 0;
    for (const Case &c : cases) {
        // Several cases share the same event text, so the index is what identifies the failing
        // one.
        SCOPED_TRACE(std::to_string(index++) + " " + c.failing);
        TestAccountsDocument fresh{TestDatabase::TemplateLayout{}, kChildren};
        sqlite3 *database = fresh.database();
        // One account serves all the cases, and a case that commits in the end may have moved
        // these dates to 86400.0. They are reset here so that the checks for 500.5 and 51.5 hold
        // again.
        account.setModifiedDate(500.5);
        account.types().first()->setModifiedDate(51.5);
        if (c.stored) {
            // Stored before the values are changed and before the trigger exists: the row then
            // holds the old values, and this preparatory write cannot be the one that fails.
            ASSERT_TRUE(account.writeToSQLite3(database));
        }
        // What the writes have to change, so that a write that did nothing cannot pass.
        const auto summary = std::make_shared<TLMAccountSummary>();
        summary->setIdee(QVUIIDMake(8, 9));
        account.setSelectedSummary(summary);
        account.setCachedBalance(9.25);
        account.setCheckPrintingTemplateID(QStringLiteral("new"));
        account.setEntryFilterType(3);
        account.setHidden(true);
        account.types().first()->setName(QStringLiteral("Renamed"));
        // Drops whatever earlier cases recorded, so the error found below was raised by this
        // write.
        errors().removeAllErrors();
        // Reads the database of this case. The fixture's tables() would dump the fixture's own
        // document, which these writes never touch.
        const auto dump = [&] {
            QString tables;
            for (const char *table : kTables)
                tables += TestTableDump(database, table);
            return tables;
        };
        const QString before = dump();
        // The trigger has no WHEN clause, so the first matching statement on that table fails,
        // whichever row it concerns.
        fresh.file().exec((QByteArray("CREATE TRIGGER fail BEFORE ") + c.failing +
                           " BEGIN SELECT RAISE(ABORT,'injected'); END")
                              .constData());

        EXPECT_FALSE(c.write(account, database));
        EXPECT_EQ(dump(), before);
        EXPECT_FALSE(fresh.file().inTransaction());
        // The failure arises while the statement runs, not while it is prepared, so the step error
        // is the one expected.
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        // A writer that stamps a new time must not leave it in memory when the write fails, or the
        // account would claim a change that was never stored.
        EXPECT_EQ(account.modifiedDate(), 500.5);
        EXPECT_EQ(account.types().first()->modifiedDate(), 51.5);

        fresh.file().exec("DROP TRIGGER fail");
        // Repeating the very same call shows that the trigger was the sole obstacle and that the
        // failed attempt left nothing behind that blocks a later one.
        EXPECT_TRUE(c.write(account, database));
        EXPECT_FALSE(fresh.file().inTransaction());
        EXPECT_NE(dump(), before);
        // Returns the shared account to its starting values, so that the next case stores these
        // first and its changes are differences again.
        account.setSelectedSummary(nullptr);
        account.setCachedBalance(0);
        account.setCheckPrintingTemplateID(QString());
        account.setEntryFilterType(0);
        account.setHidden(false);
        account.types().first()->setName(QStringLiteral("Check"));
    }
}

// With a null handle each writer and removal must refuse before it alters anything, in memory as
// well as in the tables.
TEST_F(AccountRows, NoDatabaseAnswersNoAndTouchesNothing)
{
    const QString before = tables();
    TLMAccountEntryType &type = *account.types().first();
    EXPECT_FALSE(account.writeToSQLite3(nullptr));
    EXPECT_FALSE(account.writePostEntryEditDataToSQLite3(nullptr));
    EXPECT_FALSE(account.writeFilterSettingsToSQLite3(nullptr));
    EXPECT_FALSE(account.updateModifiedDateWithSQLite3(nullptr));
    EXPECT_FALSE(account.writeSelectedSummaryToSQLite3(nullptr));
    EXPECT_FALSE(account.writeCheckPrintingTemplateIDToSQLite3(nullptr));
    EXPECT_FALSE(account.writeHiddenExcludedDisabledToSQLite3(nullptr));
    EXPECT_FALSE(account.writeTypesToSQLite3(nullptr));
    EXPECT_FALSE(account.removeTypesFromSQLite3(nullptr));
    EXPECT_FALSE(account.updateTypeModifiedDate(type, nullptr));
    EXPECT_FALSE(account.removeFromSQLite3(nullptr));
    EXPECT_FALSE(TLMAccount::removeAccountIdee(account.idee(), nullptr, 3));
    EXPECT_FALSE(TLMAccount::removeSummariesForAccountIdee(account.idee(), nullptr));
    EXPECT_FALSE(TLMAccount::removeFoldersForAccountIdee(account.idee(), nullptr));
    // The clock stands at 86400.0, so a function that stamped the time before looking at the
    // handle would be caught here.
    EXPECT_EQ(account.modifiedDate(), 500.5);
    EXPECT_EQ(type.modifiedDate(), 51.5);
    EXPECT_EQ(tables(), before);
}

// The deletes of one table answer yes only when their statement ran.
TEST_F(AccountRows, ATableThatCannotBeReadIsAFailure)
{
    // With the table gone the delete cannot even be compiled, so the error expected is the one for
    // preparing a statement, unlike the step error that the triggers cause.
    document.file().exec("DROP TABLE summaries");
    EXPECT_FALSE(TLMAccount::removeSummariesForAccountIdee(account.idee(), db()));
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    ASSERT_TRUE(account.writeToSQLite3(db()));
    // Taken after the table was dropped and the account written, so both dumps describe the same
    // schema and include the rows that the failed removal has to leave in place.
    const QString before = tables();
    // One table that cannot be cleared fails the whole removal, and the deletes that did run must
    // be undone with it.
    EXPECT_FALSE(account.removeFromSQLite3(db()));
    EXPECT_EQ(tables(), before);
    // The folders table is intact, so its own delete still answers yes. A failure in one table
    // does not affect the single-table functions for the others.
    EXPECT_TRUE(TLMAccount::removeFoldersForAccountIdee(account.idee(), db()));
}

} // namespace

/*
 * Follows an account from its database row to a dictionary and on to an account object. Most tests
 * put a row into the accounts table, step a statement onto it with onAccountRow and look at what
 * SQLite3ToAccountDictionary makes of it; the round trip also feeds that dictionary to a second
 * account and compares the two. The fixture's database already holds currencies and children of
 * accounts with similar identifiers, so a lookup that matches only half of an identifier shows up
 * as extra children. The remaining tests cover bare rows, column conversions, currency lookup and
 * reads that fail halfway.
 */
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/accounts/TLMAccountSQLite3Columns.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/summaries/TLMAccountSummary.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {

const QDateTime kRowLoadingNow(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);

// The keys under which the dictionary holds child lists. The bare-row test expects each of them to
// be present even when the account has no such children.
const QStringList kChildKeys = {QStringLiteral("types"),
                                QStringLiteral("schedules"),
                                QStringLiteral("summaries"),
                                QStringLiteral("smartFolders"),
                                QStringLiteral("folders"),
                                QStringLiteral("preferredDepositDescriptions"),
                                QStringLiteral("preferredDebitDescriptions"),
                                QStringLiteral("preferredTos"),
                                QStringLiteral("preferredFroms")};

// Two currencies, and children of accounts whose identifier shares one half with the account
// under test (1,2): none of them may be read as its own.
constexpr const char *kRows =
    "INSERT INTO currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,"
    "decimalSeparator,rate,lastUpdate) VALUES ('EUR','Euro','E',0,'.',',',0.5,20010101),"
    "('USD','US Dollar','$',1,',','.',1.0,20010101);"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number) VALUES (1,3,'Other',7,9),"
    "(3,2,'Swapped',7,10);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number) VALUES (1,3,0,21),(3,2,0,22);"
    "INSERT INTO summaries (accountCreator,accountNumber,name,creator,number) VALUES (1,3,'T',0,31),"
    "(3,2,'U',0,32);"
    "INSERT INTO filters (name,creator,number,accountCreator,accountNumber) VALUES ('G',0,51,1,3),"
    "('H',0,52,3,2);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES ('F',0,41,1,3),"
    "('E',0,42,3,2);"
    "INSERT INTO preferredtos (name,accountCreator,accountNumber) VALUES ('other',1,3),('swapped',3,2);";

// What `use` makes of a statement standing on the first account row of the database.
template <typename Use> auto onAccountRow(sqlite3 *database, Use use)
{
    // There is no ORDER BY, so a test should have a single account row when it calls this;
    // otherwise which row comes first is up to SQLite.
    const QByteArray sql = QByteArray("SELECT ") + TLMAccountSQLite3ColumnList + " FROM accounts";
    sqlite3_stmt *statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(database, sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The statement is finalized before the result is returned, so the callback must hand back
    // something that owns its data, not a pointer into a column.
    auto result = use(statement);
    sqlite3_finalize(statement);
    return result;
}

// Each test starts with a new document that holds the rows of kRows but no account from them; the
// tests add the account (1,2) themselves.
class AccountRowLoading : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    AccountRowLoading() : TestDocumentQueries(document) {}

    // The dictionary of the document's one account row.
    QVariantMap dictionaryOfAccount()
    {
        // Stops at the dictionary, so a test can tell what the row reader delivers from what an
        // account later accepts.
        return onAccountRow(db(),
                            [](sqlite3_stmt *row) { return TLMAccount::SQLite3ToAccountDictionary(row); });
    }

    TestClock clock{kRowLoadingNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}, kRows};
};

// Creator 7 is shared with two types in kRows, numbers 9 and 10, which belong to other accounts.
// Numbers used here must stay clear of those two.
std::shared_ptr<TLMAccountEntryType> makeLoadingType(const char *name, int number)
{
    auto type = std::make_shared<TLMAccountEntryType>();
    type->setName(QString::fromLatin1(name));
    // The identifier is (7, number), so a type's number can be chosen to run against its place in
    // the list.
    type->setIdee(QVUIIDMake(7, number));
    type->setModifiedDate(5.5);
    return type;
}

// Works for any record that has a name, an identifier and a modification time; here it makes
// summaries, filters and folders. The halves used as times are exact in binary, so they can be
// compared for equality after a trip through a REAL column.
template <typename Record> std::shared_ptr<Record> named(const char *name, int number)
{
    auto record = std::make_shared<Record>();
    record->setName(QString::fromLatin1(name));
    record->setIdee(QVUIIDMake(4, number));
    record->setModifiedDate(6.5);
    return record;
}

// Keeps the order of the list, so comparing the names also checks the sequence.
template <typename List> QStringList namesOf(const List &records)
{
    QStringList names;
    for (const auto &record : records)
        names.append(record->name());
    return names;
}

// An account written by its own writer comes back from its row with every field and child list
// it stored, and nothing of the other accounts.
TEST_F(AccountRowLoading, AnAccountWrittenWholeReadsBackFromItsRow)
{
    TLMAccount account;
    account.setAccountsController(&document);
    account.setEntries({});
    account.setIdee(QVUIIDMake(1, 2));
    account.setName(QStringLiteral("Checking"));
    account.setIcon(QByteArray("icon"));
    account.setHighResolutionIcon(QByteArray("large icon"));
    account.setHidden(true);
    account.setSchedulesDisabled(true);
    account.setCachedBalance(12.5);
    account.setStartingBalance(-3.25);
    // The row's currency as the table holds it.
    account.setCurrency(
        std::make_shared<TLMCurrency>(QVariantMap{{QStringLiteral("code"), QStringLiteral("EUR")},
                                                  {QStringLiteral("description"), QStringLiteral("Euro")},
                                                  {QStringLiteral("symbol"), QStringLiteral("E")},
                                                  {QStringLiteral("symbolPrecedesAmounts"), false},
                                                  {QStringLiteral("thousandsSeparator"), QStringLiteral(".")},
                                                  {QStringLiteral("decimalSeparator"), QStringLiteral(",")},
                                                  {QStringLiteral("rate"), 0.5},
                                                  {QStringLiteral("lastUpdate"), 20010101}}));
    account.setStartingCheckNumber(101);
    account.setPassword(TLMAccount::passwordDigest(QStringLiteral("secret")));
    account.setDescriptionsStyle(2);
    account.setToFromSomeSelectionCount(7);
    account.setEntryFilterData(QStringLiteral("rent"));
    account.setReconcileDateFilterEndDate(20010105);
    account.setOFXImportZeroAmountsAsDeposits(true);
    account.setQIFImportEncoding(30);
    account.setQIFImportDecimalSeparator(QStringLiteral(","));
    // Deliberately out of order, so a layout that came back sorted would not compare equal.
    account.setTextImportDataLayout({3, 1, 2});
    account.setTextImportEntryKindRuleValue(QStringLiteral("CR"));
    // This is 2147483904, just above the largest signed 32-bit number 2147483647. Read as a signed
    // 32-bit integer, it would come back negative.
    account.setTextExportEncoding(0x80000100);
    account.setLastToAccount(QVUIIDMake(1, 3));
    account.setReconciledDate(20010102);
    account.setReconciledBalance(4.5);
    account.setCheckPrintingTemplateID(QStringLiteral("Wallet"));
    account.setModifiedDate(77.5);
    const auto check = makeLoadingType("Check", 1);
    const auto deposit = makeLoadingType("Deposit", 3);
    deposit->setIsDeposit(true);
    // The identifiers number these types 2, 1, 3, so reading them back by number would give Check,
    // ATM, Deposit and fail the check on names.
    account.setTypes({makeLoadingType("ATM", 2), check, deposit});
    account.setDefaultDebitType(check);
    account.setDefaultDepositType(deposit);
    account.addSchedule(std::make_shared<TLMAccountSchedule>());
    account.setSummaries({named<TLMAccountSummary>("Spending", 30)});
    // The selection is one of the account's own summaries, and the loaded account has to find its
    // counterpart among the summaries it read.
    account.setSelectedSummary(account.summaries().first());
    // Big before Alpha, and Zeta before Beta below, run against the alphabet, so lists that came
    // back sorted by name would be caught.
    account.addSmartFolder(named<TLMFilter>("Big", 50));
    account.addSmartFolder(named<TLMFilter>("Alpha", 51));
    account.addFolder(named<TLMAccountFolder>("Zeta", 40));
    account.addFolder(named<TLMAccountFolder>("Beta", 41));
    account.setPreferredDebitDescriptions({QStringLiteral("Rent"), QStringLiteral("Food")});
    account.setPreferredDepositDescriptions({QStringLiteral("Pay")});
    account.setPreferredTos({QStringLiteral("Landlord")});
    account.setPreferredFroms({QStringLiteral("Employer")});
    // Everything above has to be set before this call, since the row and its children are read
    // back from what it stores.
    ASSERT_TRUE(account.writeToSQLite3(db()));
    // A NULL name in a preferred list is no text.
    document.file().exec("INSERT INTO preferredfroms (name,accountCreator,accountNumber) VALUES (NULL,1,2)");

    QVariantMap dictionary = dictionaryOfAccount();
    EXPECT_TRUE(actual().isEmpty());
    TLMAccount loaded;
    loaded.setEntries({});
    loaded.initWithDictionary(dictionary);

    // The starting check number is read from the row, but an account does not take it from a
    // dictionary.
    EXPECT_EQ(dictionary.value(QStringLiteral("startingCheckNumber")), QVariant(101));
    // Both accounts are flattened to dictionaries, so a field is compared only if
    // asSyncableDictionary includes it. The checks after the loop look at the loaded objects
    // themselves.
    QVariantMap expected = account.asSyncableDictionary(), read = loaded.asSyncableDictionary();
    expected.remove(QStringLiteral("startingCheckNumber"));
    read.remove(QStringLiteral("startingCheckNumber"));
    // The loop below walks the expected keys alone; comparing the key lists first is what catches
    // a key that only the loaded account has.
    EXPECT_EQ(read.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
    // An account loaded with a password starts locked. The bare row in the next test, which has
    // none, gives an unlocked one.
    EXPECT_FALSE(loaded.authenticated());
    EXPECT_EQ(namesOf(loaded.types()),
              QStringList({QStringLiteral("ATM"), QStringLiteral("Check"), QStringLiteral("Deposit")}));
    EXPECT_EQ(loaded.defaultDebitType()->name(), QStringLiteral("Check"));
    EXPECT_EQ(loaded.schedules().size(), 1);
    EXPECT_EQ(namesOf(loaded.summaries()), QStringList{QStringLiteral("Spending")});
    EXPECT_EQ(loaded.selectedSummary()->name(), QStringLiteral("Spending"));
    // The stored orders put the lists back in the account's order, not the rows'.
    EXPECT_EQ(namesOf(loaded.smartFolders()), QStringList({QStringLiteral("Big"), QStringLiteral("Alpha")}));
    EXPECT_EQ(namesOf(loaded.folders()), QStringList({QStringLiteral("Zeta"), QStringLiteral("Beta")}));
    EXPECT_EQ(loaded.froms_Specific(), QStringList{QStringLiteral("Employer")});
    // No document: the currency is the row's own, read by its code.
    EXPECT_EQ(loaded.currency()->description(), QStringLiteral("Euro"));
    EXPECT_EQ(loaded.currency()->rate(), 0.5);
}

// A bare row: zero-length blobs set nothing, and each child key holds an empty list.
TEST_F(AccountRowLoading, ABareRowGivesDefaultsAndEmptyChildLists)
{
    // Inserted with plain SQL, because the account's own writer would fill in the other columns
    // too.
    document.file().exec("INSERT INTO accounts (name,creator,number,version,icon,password) "
                         "VALUES ('Bare',1,2,28,x'',x'')");
    const QVariantMap dictionary = dictionaryOfAccount();
    for (const QString &key : kChildKeys) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(dictionary.contains(key));
        // The type is checked as well, because toList() also gives an empty list for a value that
        // is no list at all.
        EXPECT_EQ(dictionary.value(key).typeId(), QMetaType::QVariantList);
        EXPECT_TRUE(dictionary.value(key).toList().isEmpty());
    }
    // These keys are left out altogether instead of holding an empty value. The icon and password
    // columns contain zero-length blobs; the insert does not mention the other three.
    for (const char *key : {"icon", "highResolutionIcon", "password", "currency", "entryFilterData"})
        EXPECT_FALSE(dictionary.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(dictionary.value(QStringLiteral("idee")).toByteArray(), dataWithUIID(QVUIIDMake(1, 2)));

    // Goes from the row straight to an account, where the dictionary's missing keys turn into
    // defaults.
    const auto account =
        onAccountRow(db(), [](sqlite3_stmt *row) { return TLMAccount::accountWithSQLite3(row); });
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name(), QStringLiteral("Bare"));
    EXPECT_TRUE(account->authenticated());
    // The key for the password was missing, and the account ends up with the digest of empty text,
    // the same as one without a password.
    EXPECT_EQ(account->password(), TLMAccount::passwordDigest(QString()));
    EXPECT_TRUE(account->types().isEmpty());
    EXPECT_TRUE(account->smartFolders().isEmpty());
    // Without a statement there is nothing to read: one function gives a null account, the other
    // an empty dictionary.
    EXPECT_FALSE(TLMAccount::accountWithSQLite3(nullptr));
    EXPECT_TRUE(TLMAccount::SQLite3ToAccountDictionary(nullptr).isEmpty());
}

// Switches are true when the low byte is not 0; encodings are unsigned 64-bit numbers.
TEST_F(AccountRowLoading, ColumnsAreReadAsTheirKind)
{
    // 256 is 0x100, whose low byte is 0, so hidden reads as false; 257 is 0x101, so
    // schedulesDisabled reads as true. 4294967297 is 2^32 + 1 and would shrink to 1 if it passed
    // through 32 bits.
    document.file().exec("INSERT INTO accounts (name,creator,number,version,hidden,schedulesDisabled,"
                         "QIFImportSplitLineItems,textExportEncoding,startingCheckNumber) "
                         "VALUES ('Kinds',1,2,28,256,257,0,4294967297,12)");
    const QVariantMap dictionary = dictionaryOfAccount();
    EXPECT_EQ(dictionary.value(QStringLiteral("hidden")), QVariant(false));
    EXPECT_EQ(dictionary.value(QStringLiteral("schedulesDisabled")), QVariant(true));
    EXPECT_EQ(dictionary.value(QStringLiteral("QIFImportSplitLineItems")), QVariant(false));
    EXPECT_EQ(dictionary.value(QStringLiteral("textExportEncoding")), QVariant(quint64(4294967297)));
    EXPECT_EQ(dictionary.value(QStringLiteral("startingCheckNumber")), QVariant(12));
    EXPECT_EQ(dictionary.value(QStringLiteral("version")), QVariant(28));
}

// The code is compared with letter case ignored, and never as a pattern.
TEST_F(AccountRowLoading, TheCurrencyIsFoundByItsCodeAlone)
{
    struct Case
    {
        const char *code;
        const char *found;
    };
    // As LIKE patterns, _UR would match EUR and % would match every code, so finding nothing for
    // them shows that the code is compared as plain text.
    const Case cases[] = {
        {"EUR", "Euro"}, {"eur", "Euro"}, {"_UR", nullptr}, {"%", nullptr}, {"GBP", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // onAccountRow takes the first row it meets, so the previous case's account must be gone.
        document.file().exec("DELETE FROM accounts");
        sqlite3_stmt *insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db(),
                                     "INSERT INTO accounts (name,creator,number,currency) VALUES ('A',1,2,?)",
                                     -1, &insert, nullptr),
                  SQLITE_OK);
        // The code is a string literal that outlives the statement, so SQLITE_STATIC can spare
        // SQLite a copy.
        sqlite3_bind_text(insert, 1, c.code, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        const QVariantMap dictionary = dictionaryOfAccount();
        // A code that is not in the table leaves the key out, and the check at the end of the loop
        // shows that this is not reported as an error.
        EXPECT_EQ(dictionary.contains(QStringLiteral("currency")), c.found != nullptr);
        if (c.found) {
            EXPECT_EQ(
                dictionary.value(QStringLiteral("currency")).toMap().value(QStringLiteral("description")),
                QString::fromLatin1(c.found));
        }
        EXPECT_TRUE(actual().isEmpty());
    }
}

// The first read that fails ends the reading: what came before it stays, nothing after it is there.
TEST_F(AccountRowLoading, TheFirstFailureEndsTheReading)
{
    // lastRead and firstMissing are the keys on either side of the read that fails, so these cases
    // also pin the order of reading. Moving a field in the reader may mean choosing other keys
    // here.
    struct Case
    {
        const char *drop;
        const char *lastRead;
        const char *firstMissing;
    };
    const Case cases[] = {
        {"DROP TABLE currencies", "startingBalance", "startingCheckNumber"},
        {"DROP TABLE filters", "summaries", "smartFolders"},
        {"DROP TABLE preferredtos", "preferredDebitDescriptions", "preferredTos"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drop);
        // Each case destroys a table, so it gets a document of its own. The account names a
        // currency, which makes the reader query the currencies table that the first case drops.
        TestAccountsDocument damaged(
            TestDatabase::TemplateLayout{},
            "INSERT INTO accounts (name,creator,number,currency) VALUES ('A',1,2,'EUR')");
        damaged.file().exec(c.drop);
        // Clears what earlier cases reported, so the error found below comes from this reading.
        errors().removeAllErrors();
        const QVariantMap dictionary = onAccountRow(damaged.database(), [](sqlite3_stmt *row) {
            return TLMAccount::SQLite3ToAccountDictionary(row);
        });
        EXPECT_TRUE(dictionary.contains(QString::fromLatin1(c.lastRead)));
        EXPECT_FALSE(dictionary.contains(QString::fromLatin1(c.firstMissing)));
        // Comes after all three failing reads, so it must be missing in every case; a reader that
        // skipped the failed part and went on would have filled it in.
        EXPECT_FALSE(dictionary.contains(QStringLiteral("preferredFroms")));
        // With the table gone, the query fails while it is being prepared, before any step.
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    }
}

} // namespace

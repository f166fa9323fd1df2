// The reader of the other program's lighter edition, on stores built row by row: how a file is
// found and refused, how transactions become entry records, the categories' full names, payees
// through their aliases, and the digest that finds a record again.

#include "interchange/documents/TLMQEMImport.h"

#include "../ImportTestLocales.h"
#include "TestForeignStores.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Builds small SQLite stores in a temporary folder, reads them with TLMQEMImport and compares the
// returned maps with what the rows should give. The tests fill a TestForeignStore inside a block,
// so the writer is gone before the reader opens the same path. parsed() then makes the reader,
// sets its option and parses, and entriesOf() digs the entry list out of the result. Entries are
// picked by position, so later rows carry later created values. Errors reported on the way collect
// in actual(), which a test compares or clears through errors().
class QEMImport : public TestErrorScopes
{
protected:
    QString storePath() const { return m_folder.filePath(QStringLiteral("store.sqlite")); }
    // A store with account 1 "Checking", ready for rows.
    std::unique_ptr<TestForeignStore> makeStore() const
    {
        // The caller owns the writer and has to let it go before reading, which is why the tests
        // hold it in an inner block.
        auto store = std::make_unique<TestForeignStore>(storePath());
        store->addAccount(1, QStringLiteral("Checking"));
        return store;
    }
    // An account that is missing gives an empty list and not a crash, because value() on a short
    // list or a map without the key returns an invalid QVariant. Callers therefore assert the size
    // before they use at().
    QVariantList entriesOf(const QVariantMap &result, int account = 0) const
    {
        return result.value(TLMImportAccountsKey)
            .toList()
            .value(account)
            .toMap()
            .value(TLMImportEntriesKey)
            .toList();
    }
    // A new reader is made on each call, so the choice for zero amounts does not carry over from
    // one call to the next. A refused file gives an empty map, which the callers' checks on size
    // or content then catch.
    QVariantMap parsed(bool zeroIsDeposit = true) const
    {
        std::unique_ptr<TLMQEMImport> reader = TLMQEMImport::initWithFile(storePath());
        if (!reader)
            return {};
        // This has to come before parse(), where the deposit flag of the entries is worked out.
        reader->setImportZeroAmountsAsDeposits(zeroIsDeposit);
        return reader->parse();
    }

    // A fixture object is made anew for each test, so no test sees another's store. The folder and
    // its contents go when the object is destroyed.
    QTemporaryDir m_folder;
};

// Both forms hold a store with a differently named account, so the account name proves which file
// was opened. The source name has to be that of the path handed in: a package shows
// "Home.quickendata", not the "data" file inside it.
TEST_F(QEMImport, OpensAPackageByItsDataMemberAndAPlainFileAsItIs)
{
    const QString package = m_folder.filePath(QStringLiteral("Home.quickendata"));
    ASSERT_TRUE(QDir().mkpath(package));
    {
        // A package is a plain directory here, and the reader looks for the database in it under
        // exactly this member name.
        TestForeignStore store(QDir(package).filePath(QStringLiteral("data")));
        store.addAccount(1, QStringLiteral("In package"));
    }
    {
        TestForeignStore store(storePath());
        store.addAccount(1, QStringLiteral("Plain"));
    }
    struct Row
    {
        const char *name;
        QString path;
        const char *account;
        const char *sourceName;
    };
    const Row rows[] = {{"Package", package, "In package", "Home.quickendata"},
                        {"PlainFile", storePath(), "Plain", "store.sqlite"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<TLMQEMImport> reader = TLMQEMImport::initWithFile(row.path);
        // The lines below use the pointer, so a refusal has to end the test here.
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->sourceName(), QString::fromUtf8(row.sourceName));
        ASSERT_EQ(reader->accounts().size(), 1);
        EXPECT_EQ(reader->accounts().first().toMap().value("name").toString(),
                  QString::fromUtf8(row.account));
    }
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(QEMImport, RefusesWhatIsNotSuchAStoreSayingWhy)
{
    // The directory exists but has no "data" member, which must read as a missing database and not
    // as an unreadable one.
    const QString emptyPackage = m_folder.filePath(QStringLiteral("Empty.quickendata"));
    ASSERT_TRUE(QDir().mkpath(emptyPackage));
    const QString text = m_folder.filePath(QStringLiteral("notes.txt"));
    // The 39-byte line repeated 200 times gives 7800 bytes, well past SQLite's 100-byte header.
    // The refusal thus rests on the content and not on the file being too short; an empty file
    // would count as an empty database.
    ASSERT_TRUE(writeTestFile(text, QByteArray("These are not the pages of a database.\n").repeated(200)));
    struct Row
    {
        const char *name;
        QString path;
        const char *reason; // part of the error's details; empty: no error expected
    };
    // An empty path is refused without an error, while the other three give one error that names
    // both the path and the reason.
    const Row rows[] = {
        {"NoPath", QString(), ""},
        {"Missing", m_folder.filePath(QStringLiteral("gone.sqlite")), "no database file"},
        {"PackageWithoutData", emptyPackage, "no database file"},
        {"NotSQLite", text, "not a database"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Errors pile up across the rows, so without this the check for exactly one error would
        // fail from the second failing row on.
        errors().removeAllErrors();
        EXPECT_EQ(TLMQEMImport::initWithFile(row.path), nullptr);
        if (*row.reason == '\0') {
            EXPECT_TRUE(actual().isEmpty());
            continue;
        }
        // first() on an empty list is undefined, so the count is asserted before the error is
        // looked at.
        ASSERT_EQ(actual().size(), 1);
        EXPECT_EQ(actual().first()->name(), "unableToImport");
        EXPECT_TRUE(actual().first()->details().contains(row.path))
            << actual().first()->details().toStdString();
        EXPECT_TRUE(actual().first()->details().contains(QString::fromUtf8(row.reason)))
            << actual().first()->details().toStdString();
    }
}

TEST_F(QEMImport, AStoreWithoutNamedAccountsGivesOnlyCategories)
{
    {
        TestForeignStore store(storePath());
        store.addAccount(1, QVariant()); // no name: not an account to offer
        store.addCategory(10, QStringLiteral("Food"));
        // This row belongs to the nameless account, so it must vanish along with it and not bring
        // the account back.
        store.addTransaction({.number = 1, .account = 1, .amount = -5.0});
    }
    const QVariantMap result = parsed();
    // The whole key list is compared, so the accounts key has to be absent and not merely hold an
    // empty list.
    EXPECT_EQ(result.keys(), QStringList{TLMImportCategoriesKey});
    EXPECT_EQ(result.value(TLMImportCategoriesKey).toStringList(), QStringList{"Food"});
}

// The number of cash flow rows decides the form: one row can give a category, several give splits,
// and none gives neither. A single row without a category leaves no trace in these two keys.
TEST_F(QEMImport, CashFlowRowsGiveACategoryOrSplits)
{
    {
        auto store = makeStore();
        store->addCategory(10, QStringLiteral("Food"));
        store->addCategory(11, QStringLiteral("Dining"), 10);
        store->addTransaction({.number = 1, .account = 1, .amount = -5.0});
        // The arguments run as row, transaction, category, text, amount and sequence. Category 11
        // hangs under 10, so the entry shows the full name "Food:Dining".
        store->addCashFlow(1, 1, 11, QStringLiteral("lunch"), -5.0, 0);
        store->addTransaction({.number = 2, .account = 1, .amount = -6.0, .created = 600000001.0});
        store->addCashFlow(2, 2, 0, QStringLiteral("nothing"), -6.0, 0);
        store->addTransaction({.number = 3, .account = 1, .amount = -7.0, .created = 600000002.0});
        // Row 3 has sequence 1 and row 4 has sequence 0, so the splits must come out as -4.0 and
        // then -3.0. Reading them in row order would swap them.
        store->addCashFlow(3, 3, 0, QVariant(), -3.0, 1);
        store->addCashFlow(4, 3, 0, QStringLiteral("second"), -4.0, 0);
        store->addTransaction({.number = 4, .account = 1, .amount = -8.0, .created = 600000003.0});
    }
    const QVariantList entries = entriesOf(parsed());
    ASSERT_EQ(entries.size(), 4);
    struct Row
    {
        const char *name;
        const char *category; // null: no key
        int splitCount;       // -1: no key
    };
    const Row rows[] = {{"OneRowWithCategory", "Food:Dining", -1},
                        {"OneRowWithoutCategory", nullptr, -1},
                        {"TwoRowsWithoutCategories", nullptr, 2},
                        {"NoRow", nullptr, -1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        const QVariantMap entry = entries.at(i).toMap();
        // Presence is checked apart from the value, because a missing key and an empty text both
        // read as an empty string.
        EXPECT_EQ(entry.contains(TLMImportCategoryKey), rows[i].category != nullptr);
        if (rows[i].category)
            EXPECT_EQ(entry.value(TLMImportCategoryKey).toString(), QString::fromUtf8(rows[i].category));
        EXPECT_EQ(entry.contains(TLMImportSplitsKey), rows[i].splitCount >= 0);
        if (rows[i].splitCount >= 0)
            EXPECT_EQ(entry.value(TLMImportSplitsKey).toList().size(), rows[i].splitCount);
    }
    // Split lines come in their sequence order, with their own texts and amounts.
    const QVariantList splits = entries.at(2).toMap().value(TLMImportSplitsKey).toList();
    EXPECT_EQ(splits.at(0).toMap().value(TLMImportDescriptionKey).toString(), "second");
    EXPECT_EQ(splits.at(0).toMap().value(TLMImportAmountKey).toDouble(), -4.0);
    // The line with sequence 1 has a null text, which must leave the description key out and not
    // store an empty one.
    EXPECT_FALSE(splits.at(1).toMap().contains(TLMImportDescriptionKey));
}

// Three transactions cover zero, negative and positive amounts. The same store is read twice, and
// switching the option may change the deposit flag of the zero amount alone: -1.0 stays a debit
// and 2.5 a deposit.
TEST_F(QEMImport, AmountsChecksAndFlagsOfATransaction)
{
    {
        auto store = makeStore();
        store->addTransaction({.number = 1, .account = 1, .amount = 0.0, .checkNumber = 0});
        // Reconcile status 2 must read as cleared, while the first transaction, which leaves the
        // status at the helper's default, must not. The negative check number is to be dropped
        // just like 0.
        store->addTransaction({.number = 2,
                               .account = 1,
                               .amount = -1.0,
                               .reconcileStatus = 2,
                               .checkNumber = -3,
                               .created = 600000001.0});
        store->addTransaction({.number = 3,
                               .account = 1,
                               .amount = 2.5,
                               .note = QStringLiteral("Pay"),
                               .checkNumber = 105,
                               .created = 600000002.0});
    }
    struct Row
    {
        const char *name;
        bool zeroIsDeposit;
        bool deposits[3];
    };
    const Row rows[] = {{"ZeroIsDeposit", true, {true, false, true}},
                        {"ZeroIsDebit", false, {false, false, true}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QVariantList entries = entriesOf(parsed(row.zeroIsDeposit));
        ASSERT_EQ(entries.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(entries.at(i).toMap().value(TLMImportIsDepositKey).toBool(), row.deposits[i]) << i;
        EXPECT_FALSE(entries.at(0).toMap().contains(TLMImportNumberKey)) << "check number 0";
        EXPECT_FALSE(entries.at(1).toMap().contains(TLMImportNumberKey)) << "check number below 0";
        EXPECT_EQ(entries.at(2).toMap().value(TLMImportNumberKey).toInt(), 105);
        EXPECT_TRUE(entries.at(1).toMap().value(TLMImportClearedKey).toBool());
        EXPECT_FALSE(entries.at(0).toMap().value(TLMImportClearedKey).toBool());
        EXPECT_EQ(entries.at(2).toMap().value(TLMImportDescriptionKey).toString(), "Pay");
        // No entered date was given, so this is the helper's default day, written as year * 10000
        // + month * 100 + day: 20240000 + 300 + 15 = 20240315.
        EXPECT_EQ(entries.at(2).toMap().value(TLMImportDateKey).toInt(), 20240315);
        EXPECT_EQ(entries.at(2).toMap().value(TLMImportIdentificationDataVersionKey).toInt(), 2001);
    }
    // Comparisons with NaN are false, so NaN must not pass as a deposit even when zero does.
    EXPECT_FALSE(TLMQEMImport::isDepositAmount(std::nan(""), true));
    EXPECT_FALSE(TLMQEMImport::isDepositAmount(-0.01, true));
}

// The expected day comes from the date helper applied to the same instant, so the test holds in
// whatever time zone the machine uses. It checks that the reader agrees with that helper on both
// sides of a day's edge.
TEST_F(QEMImport, EnteredDatesGiveTheDayOfTheSystemsCalendarAcrossMidnightsAndClockChanges)
{
    // Around midnights, both ways, and around the clock changes of 2024 in Europe and America.
    const double march31 = 733536000.0;   // 2024-03-31 00:00 UTC
    const double march10 = 731721600.0;   // 2024-03-10 00:00 UTC
    const double november3 = 752284800.0; // 2024-11-03 00:00 UTC
    QList<double> times;
    // Offsets from -14 to +14 hours in half-hour steps make 57 points, each taken with the second
    // before it, so four bases give 456 times. The range reaches local midnight for UTC offsets up
    // to 14 hours, and the pair puts one time on each side of it.
    for (double base : {march31, march10, november3, TestForeignStore::march15_2024})
        for (double offset = -14 * 3600.0; offset <= 14 * 3600.0; offset += 1800.0)
            times << base + offset << base + offset - 1;
    // The first 228 times stay as built and the last 228 run the other way, so a day worked out
    // from the previous row has to hold when time goes back as well.
    std::reverse(times.begin() + times.size() / 2, times.end()); // some read backwards
    {
        auto store = makeStore();
        // The creation time rises with i although the entered date does not, which lets
        // entries.at(i) be matched with times.at(i) below.
        for (qsizetype i = 0; i < times.size(); ++i)
            store->addTransaction({.number = i + 1,
                                   .account = 1,
                                   .amount = -1.0,
                                   .enteredDate = times.at(i),
                                   .created = 600000000.0 + double(i)});
    }
    const QVariantList entries = entriesOf(parsed());
    ASSERT_EQ(entries.size(), times.size());
    for (qsizetype i = 0; i < times.size(); ++i)
        EXPECT_EQ(entries.at(i).toMap().value(TLMImportDateKey).toInt(),
                  QVNSDateAdditions::dateNumber(QVDateWithTimeIntervalSinceReferenceDate(times.at(i))))
            << qint64(times.at(i));
}

// One bad value drops its whole transaction with an error that carries its number, and reading
// goes on to the next. Five bad rows therefore give five errors, and the one good row is kept.
TEST_F(QEMImport, ATransactionThatDoesNotReadWhollyIsRefusedByNumber)
{
    {
        auto store = makeStore();
        store->addTransaction({.number = 1, .account = 1, .amount = -1.0});
        store->addTransaction(
            {.number = 7, .account = 1, .amount = QStringLiteral("NaN"), .created = 600000001.0});
        store->addTransaction({.number = 8,
                               .account = 1,
                               .amount = -2.0,
                               .enteredDate = QStringLiteral("soon"),
                               .created = 600000002.0});
        // 1e12 is far beyond 2147483647, the largest 32-bit integer, so it must be refused and not
        // cut down to some other check number.
        store->addTransaction(
            {.number = 9, .account = 1, .amount = -3.0, .checkNumber = 1e12, .created = 600000003.0});
        store->addTransaction({.number = 10, .account = 1, .amount = -4.0, .created = 600000004.0});
        // The transaction's own amount is fine, but a blob stands where its line's amount belongs.
        // An entry with a wrong split would be worse than none, so the transaction is refused as a
        // whole.
        store->addCashFlow(1, 10, 0, QVariant(), QByteArray("\x01\x02", 2), 0);
        store->addTransaction({.number = 11,
                               .account = 1,
                               .amount = std::numeric_limits<double>::infinity(),
                               .created = 600000005.0});
    }
    const QVariantList entries = entriesOf(parsed());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().toMap().value(TLMImportAmountKey).toDouble(), -1.0);
    struct Row
    {
        const char *name;
        const char *details;
    };
    const Row rows[] = {{"TextAmount", "Transaction 7:  Its amount is not a number."},
                        {"TextDate", "Transaction 8:  Its date is not"},
                        {"HugeCheckNumber", "Transaction 9:  Its check number"},
                        {"DataSplitAmount", "Transaction 10:  The amount of one of its lines"},
                        {"InfiniteAmount", "Transaction 11:  Its amount is not a number."}};
    const QVErrorEntryList found = actual();
    ASSERT_EQ(found.size(), std::size(rows));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The errors are matched by name and by the start of their details, so the order in which
        // they were reported does not matter.
        const auto match = std::find_if(found.begin(), found.end(), [&](const QVErrorEntryRef &error) {
            return error->name() == "unableToImport" &&
                   error->details().startsWith(QString::fromUtf8(row.details));
        });
        EXPECT_NE(match, found.end());
    }
}

// A parent comes right before its own subtree and its full name prefixes the children: row 5 under
// 4 under 2 gives "Food:Dining:Late".
TEST_F(QEMImport, CategoriesAreFullNamesDepthFirstWithoutNamelessSubtrees)
{
    {
        TestForeignStore store(storePath());
        store.addCategory(1, QStringLiteral("Home"));
        store.addCategory(2, QStringLiteral("Food"));
        store.addCategory(3, QStringLiteral("Rent"), 1);
        store.addCategory(4, QStringLiteral("Dining"), 2);
        store.addCategory(5, QStringLiteral("Late"), 4);
        store.addCategory(6, QVariant(), 1); // nameless: left out with its subtree
        store.addCategory(7, QStringLiteral("Hidden"), 6);
        store.addCategory(8, QStringLiteral("Groceries"), 2);
        // The last argument is the entity. This row has a name and no parent, so 38 is what must
        // keep it out of the list.
        store.addCategory(9, QStringLiteral("Other entity"), 0, 1, 38);
        store.run("UPDATE ZTAG SET ZPARENTCATEGORY = 0 WHERE Z_PK = 2", {}); // 0 is top level too
    }
    // Top-level rows come in the store's order (here the index's: 0 before NULL).
    EXPECT_EQ(
        parsed().value(TLMImportCategoriesKey).toStringList(),
        (QStringList{"Food", "Food:Dining", "Food:Dining:Late", "Food:Groceries", "Home", "Home:Rent"}));
}

// The user payee is tried first, then the bank payee. A bank payee whose alias exists shows the
// alias's name, one whose alias is not found shows its own, and one whose alias has no name gives
// no payee.
TEST_F(QEMImport, PayeesComeFromTheUserListThenTheBankListThroughItsAlias)
{
    {
        auto store = makeStore();
        store->addPayee(1, QStringLiteral("Grocer"));
        store->addPayee(2, QVariant());
        store->addBankPayee(1, 1, QStringLiteral("GROCER #123"));    // alias of a user payee
        store->addBankPayee(2, 99, QStringLiteral("FUEL STOP"));     // alias of nobody
        store->addBankPayee(3, 2, QStringLiteral("NAMELESS ALIAS")); // alias without a name: skipped
        // Both payees are set, and "Grocer" has to win over "FUEL STOP".
        store->addTransaction({.number = 1, .account = 1, .amount = -1.0, .userPayee = 1, .bankPayee = 2});
        store->addTransaction(
            {.number = 2, .account = 1, .amount = -1.0, .bankPayee = 1, .created = 600000001.0});
        store->addTransaction(
            {.number = 3, .account = 1, .amount = -1.0, .bankPayee = 2, .created = 600000002.0});
        store->addTransaction(
            {.number = 4, .account = 1, .amount = -1.0, .bankPayee = 3, .created = 600000003.0});
    }
    const QVariantList entries = entriesOf(parsed());
    ASSERT_EQ(entries.size(), 4);
    const char *expected[] = {"Grocer", "Grocer", "FUEL STOP", nullptr};
    for (int i = 0; i < 4; ++i) {
        const QVariantMap entry = entries.at(i).toMap();
        EXPECT_EQ(entry.contains(TLMImportToFromKey), expected[i] != nullptr) << i;
        if (expected[i])
            EXPECT_EQ(entry.value(TLMImportToFromKey).toString(), QString::fromUtf8(expected[i])) << i;
    }
}

// This fixture needs no store or folder, since the functions under test are static and take the
// entry directly.
class QEMImportDigest : public testing::TestWithParam<ImportTestLocale>
{
};

// The digest finds a record again later, so its text must not depend on the locale. Written with a
// decimal comma, -12.5 would become "-12,50000" and give another digest for the same record.
TEST_P(QEMImportDigest, WritesNumbersWithFiveDecimalsAndAPointInEveryLocale)
{
    ImportTestLocaleScope locale(GetParam());
    ASSERT_EQ(locale.failure(), "");
    // A QVariantMap keeps its keys sorted, so the order of these initialisers has no effect on the
    // text. Booleans are written as numbers too: false gives 0.00000.
    const QVariantMap entry{{TLMImportAmountKey, -12.5},
                            {TLMImportClearedKey, false},
                            {TLMImportCreatedDateKey, 600000000.0},
                            {TLMImportDateKey, 19700101},
                            {TLMImportDescriptionKey, QStringLiteral("Coffee")},
                            {TLMImportIdentificationDataVersionKey, 2001},
                            {TLMImportIsDepositKey, false},
                            {TLMImportSplitsKey, QVariantList{QVariantMap{}}}};
    // The split lines add nothing but their comma.
    const QString text =
        QStringLiteral("-12.50000,0.00000,600000000.00000,19700101.00000,Coffee,2001.00000,0.00000,");
    EXPECT_EQ(TLMQEMImport::identificationText(entry), text);
    EXPECT_EQ(TLMQEMImport::entryToImportIdentificationDatav1(entry),
              QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1));
    // Without the splits key the last comma goes as well: eight values are joined by seven commas,
    // seven values by six.
    QVariantMap worked = entry;
    worked.remove(TLMImportSplitsKey);
    EXPECT_EQ(TLMQEMImport::identificationText(worked),
              "-12.50000,0.00000,600000000.00000,19700101.00000,Coffee,2001.00000,0.00000");
}

INSTANTIATE_TEST_SUITE_P(Locales, QEMImportDigest,
                         testing::Values(ImportTestLocale::USEnglish, ImportTestLocale::DecimalComma,
                                         ImportTestLocale::CUTF8),
                         [](const testing::TestParamInfo<ImportTestLocale> &info) {
                             // The locale's name becomes the suffix of the test's name, so a
                             // failure tells which locale broke.
                             return importTestLocaleName(info.param);
                         });

// The same reader object is parsed twice, so the first pass must not leave the store unusable for
// the second.
TEST_F(QEMImport, ASecondParseReopensTheStoreAndGivesTheSameDigests)
{
    {
        auto store = makeStore();
        store->addTransaction({.number = 1, .account = 1, .amount = -1.25, .note = QStringLiteral("Tea")});
    }
    std::unique_ptr<TLMQEMImport> reader = TLMQEMImport::initWithFile(storePath());
    ASSERT_NE(reader, nullptr);
    const QVariantMap first = reader->parse();
    const QVariantMap second = reader->parse();
    const QByteArray digest =
        entriesOf(first).value(0).toMap().value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray();
    // A SHA-1 digest has 20 bytes. Checking this keeps two missing digests, which would both be
    // empty, from counting as equal.
    EXPECT_EQ(digest.size(), 20);
    EXPECT_EQ(entriesOf(second)
                  .value(0)
                  .toMap()
                  .value(TLMImportIdentificationDataOriginalDataHashKey)
                  .toByteArray(),
              digest);
}

} // namespace

// The document's accounts across the document: the lists by lock and membership, the lookups, the
// All Accounts entries and their cache, the seven totals in the document currency, the All
// Accounts filter, the document password, and the currencies and check addresses in use.

#include "store/TestLoadedDocument.h"

#include "foundation/identifiers/QVUIID.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterCondition.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "sqlite/QVUIIDCreatorsController.h"

namespace {

// A USD document: Checking (USD, 100 + 50 - 20, its void debit not counted, a folder holding an
// entry of 0), Euro (rate 2, 10 + 5), Excluded (excluded from All Accounts) and Locked (locked by
// the test). Flags: 1 debit, 2 deposit, 0x80 void, 0x100 cleared.
constexpr const char *kAllAccountsDocument =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1),('EUR','Euro',2);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency,startingBalance,excludedFromAllAccounts) "
    "VALUES "
    "('Checking',0,10001,28,'USD',100,0),('Euro',0,10002,28,'EUR',10,0),"
    "('Excluded',0,10003,28,'USD',1000,1),('Locked',0,10004,28,'USD',500,0);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
    "('Archive',0,30001,0,10001,5);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "folderNumber,checkAddressCreator,checkAddressNumber,modifiedDate) VALUES "
    "(0,10001,0,20001,20240105,50,258,2147483647,0,0,40001,5),"
    "(0,10001,0,20002,20240110,-20,1,2147483647,0,0,0,5),"
    "(0,10001,0,20003,20240103,-7,385,2147483647,0,0,0,5),"
    "(0,10001,0,20004,20240101,0,0,2147483647,0,0,0,5),"
    "(0,10001,0,20008,20240105,0,0,0,30001,0,40002,5),"
    "(0,10002,0,20005,20240101,5,258,2147483647,0,0,0,5),"
    "(0,10003,0,20006,20231231,1,2,2147483647,0,0,0,5),"
    "(0,10004,0,20007,20231230,2,258,2147483647,0,0,0,5);";

// Keeps the order of the given list, so a comparison with expected names also checks the account
// order.
QStringList allAccountNamesOf(const QList<std::shared_ptr<TLMAccount>> &accounts)
{
    QStringList names;
    for (const auto &account : accounts)
        names.append(account->name());
    return names;
}

// Keeps only the number half of each identifier. That is enough to tell the loaded entries apart,
// since the script gives them all creator 0 and distinct numbers.
QList<int32_t> numbersOf(const TLMAccountEntryList &entries)
{
    QList<int32_t> numbers;
    for (const auto &entry : entries)
        numbers.append(entry->idee().number);
    return numbers;
}

// GoogleTest builds a new fixture object for each test, so a test may change accounts, rates or
// passwords without affecting the next one.
class AllAccounts : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kAllAccountsDocument);
        // The script has no column for the lock, so the lock is set on the loaded account. This
        // must come after load(), which brings the account into being.
        account("Locked").setAuthenticated(false);
    }
};

// Lock and membership are independent. Locked is still listed as included in All Accounts, and
// Excluded is unlocked without being a member. The totals and entries tested below take only
// accounts that pass both tests, here Checking and Euro.
TEST_F(AllAccounts, ListsSortAccountsByLockAndMembershipInAccountOrder)
{
    EXPECT_EQ(allAccountNamesOf(document.accounts_All()),
              QStringList({"Checking", "Euro", "Excluded", "Locked"}));
    EXPECT_EQ(allAccountNamesOf(document.accounts_Locked()), QStringList({"Locked"}));
    EXPECT_EQ(allAccountNamesOf(document.accounts_Unlocked()), QStringList({"Checking", "Euro", "Excluded"}));
    EXPECT_EQ(allAccountNamesOf(document.authenticatedAccounts()),
              QStringList({"Checking", "Euro", "Excluded"}));
    EXPECT_EQ(allAccountNamesOf(document.accounts_IncludedInAllAccounts()),
              QStringList({"Checking", "Euro", "Locked"}));
    EXPECT_EQ(allAccountNamesOf(document.accounts_ExcludedFromAllAccounts()), QStringList({"Excluded"}));
    // The list is the document's in a new list: changing it leaves the document's alone.
    auto all = document.accounts_All();
    all.clear();
    EXPECT_EQ(document.accounts().size(), 4);
}

TEST_F(AllAccounts, LookupsFindTheFirstAccountThatMatches)
{
    EXPECT_EQ(document.accountWithName(QStringLiteral("Euro")).get(), &account("Euro"));
    // Account names match by exact case, unlike the currency code looked up in the last but one
    // test.
    EXPECT_EQ(document.accountWithName(QStringLiteral("euro")), nullptr);

    TLMAccount &euro = account("Euro");
    const QVEncodedUIID encoded = document.creatorsController().UIIDToEncodedUIID(euro.idee());
    EXPECT_EQ(document.accountWithEncodedIdee(encoded).get(), &euro);
    QVEncodedUIID otherCreator = encoded;
    // Flips every bit of one creator byte and leaves the number alone, so a lookup that compared
    // only numbers would wrongly find Euro.
    otherCreator.creatorUUID[0] ^= 0xff;
    EXPECT_EQ(document.accountWithEncodedIdee(otherCreator), nullptr);

    TLMAccount &checking = account("Checking");
    const auto filter = std::make_shared<TLMFilter>();
    checking.addSmartFolder(filter);
    EXPECT_EQ(document.accounts_AccountWithFilter(filter.get()).get(), &checking);
    // The temporary filter lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    EXPECT_EQ(document.accounts_AccountWithFilter(std::make_shared<TLMFilter>().get()), nullptr);
    // first() needs a non-empty list; the script gives Checking its one folder, Archive.
    EXPECT_EQ(document.accounts_AccountWithFolder(checking.folders().first().get()).get(), &checking);
    // This folder was never added to an account, so no account may claim it.
    TLMAccountFolder stranger;
    EXPECT_EQ(document.accounts_AccountWithFolder(&stranger), nullptr);
}

TEST_F(AllAccounts, SubAccountsAreTheSmartFoldersAndSelectionsAreKept)
{
    const auto folder = std::make_shared<TLMFilter>();
    folder->setIdee(QVUIIDMake(0, 50001));
    document.addSmartFolder(folder);
    // Counted after the folder is added, so the test holds whatever smart folders the document
    // already had: the new one is at count - 1, and count is the first index out of range.
    const qsizetype count = document.subAccounts().size();
    EXPECT_EQ(document.subAccountAtIndex(count - 1), folder.get());
    EXPECT_EQ(document.subAccountAtIndex(-1), nullptr);
    EXPECT_EQ(document.subAccountAtIndex(count), nullptr);
    EXPECT_EQ(document.subAccountWithIdee(QVUIIDMake(0, 50001)), folder.get());

    // 10002 is Euro and 50001 the smart folder added above; each selection must come back
    // unchanged and separate from the other.
    document.setCurrentAccountIdee(QVUIIDMake(0, 10002));
    document.setCurrentSubAccountIdee(QVUIIDMake(0, 50001));
    EXPECT_TRUE(QVUIIDEqual(document.currentAccountIdee(), QVUIIDMake(0, 10002)));
    EXPECT_TRUE(QVUIIDEqual(document.currentSubAccountIdee(), QVUIIDMake(0, 50001)));
}

TEST_F(AllAccounts, TotalsConvertEachMembersAddendIntoTheDocumentCurrency)
{
    EXPECT_DOUBLE_EQ(document.allAccountsBalance(), 160.00);         // 130 + 15 × 2
    EXPECT_DOUBLE_EQ(document.allAccountsTodaysBalance(), 160.00);   // nothing after today
    EXPECT_DOUBLE_EQ(document.allAccountsStartingBalance(), 120.00); // 100 + 10 × 2
    EXPECT_DOUBLE_EQ(document.allAccountsResolvedBalance(), 180.00); // 120 + 50 + 5 × 2; void not
    // Only 20002 counts here: it lacks the cleared flag and has an amount, while 20004 and 20008
    // are uncleared but zero. With the resolved total this gives the balance back: 180 - 20 = 160.
    EXPECT_DOUBLE_EQ(document.allAccountsUnresolvedBalance(), -20.00);
    EXPECT_DOUBLE_EQ(document.allAccountsDebitsTotal(), -20.00); // the void debit adds nothing
    // 50 from Checking and 5 × 2 from Euro; starting balances are not deposits.
    EXPECT_DOUBLE_EQ(document.allAccountsDepositsTotal(), 60.00);

    const auto totals = document.allAccountsTotals();
    // The vectors compare with exact equality, not the tolerance of EXPECT_DOUBLE_EQ. This works
    // because the amounts and the rate of 2 are whole numbers, which a double holds exactly.
    EXPECT_EQ(std::vector<double>({totals.balance, totals.todaysBalance, totals.startingBalance,
                                   totals.resolvedBalance, totals.unresolvedBalance, totals.debitsTotal,
                                   totals.depositsTotal}),
              std::vector<double>({160.00, 160.00, 120.00, 180.00, -20.00, -20.00, 60.00}));

    // A locked document shows no balance; the other totals do not ask.
    document.setAuthenticated(false);
    EXPECT_EQ(document.allAccountsBalance(), 0.0);
    EXPECT_DOUBLE_EQ(document.allAccountsTodaysBalance(), 160.00);
    EXPECT_DOUBLE_EQ(document.allAccountsStartingBalance(), 120.00);
}

TEST_F(AllAccounts, AConvertedAddendIsRoundedToCentsBeforeItIsAdded)
{
    // Stops the test if the rate is refused, because the sums below depend on it.
    ASSERT_TRUE(document.currencyWithCode(QStringLiteral("EUR"))->setRate(0.1004));
    // The euro's starting 10 and cleared 5 convert to 1.004 and 0.502, rounded to 1.00 and 0.50:
    // summed before rounding they would make 151.51.
    EXPECT_DOUBLE_EQ(document.allAccountsStartingBalance(), 101.00);
    // 100 + 50 from Checking, then 1.00 + 0.50 from Euro, whose starting balance and cleared entry
    // are rounded separately.
    EXPECT_DOUBLE_EQ(document.allAccountsResolvedBalance(), 151.50);
    // Euro's balance of 15 is converted once, 15 × 0.1004 = 1.506, and rounded to 1.51. Resolved
    // plus unresolved would give 151.50 - 20 = 131.50, so with rounding the totals may differ by a
    // cent and must not be derived from one another.
    EXPECT_DOUBLE_EQ(document.allAccountsBalance(), 131.51); // 130 + 1.506
}

TEST_F(AllAccounts, EntriesAreCachedForMembersOnlyUntilReset)
{
    // Each member's own list, then its folders', in account order.
    EXPECT_EQ(numbersOf(document.allAccountsEntries()),
              QList<int32_t>({20001, 20002, 20003, 20004, 20008, 20005}));
    EXPECT_EQ(numbersOf(document.entries()), numbersOf(document.allAccountsEntries()));
    // The lookup searches only members' entries, so an entry that exists in an excluded account is
    // not found by its identifier.
    EXPECT_EQ(document.entryWithIdee(QVUIIDMake(0, 20006)), nullptr); // excluded
    EXPECT_EQ(document.entryWithIdee(QVUIIDMake(0, 20005)), entry(20005));

    const auto added = std::make_shared<TLMAccountEntry>();
    added->setIdee(QVUIIDMake(0, 20099));
    // Adding through the account does not touch the document's cached list, which the lookups
    // above have already built. Code that adds entries this way must call
    // resetAllAccountsEntries() before the document can find them.
    account("Euro").addNewEntry(added);
    EXPECT_EQ(document.entryWithIdee(QVUIIDMake(0, 20099)), nullptr);
    EXPECT_FALSE(document.allAccountsEntries().contains(added));
    document.resetAllAccountsEntries();
    EXPECT_EQ(document.entryWithIdee(QVUIIDMake(0, 20099)), added);
}

TEST_F(AllAccounts, FirstAndLastEntriesTakeTheFirstOfEqualDates)
{
    // 20004 and 20005 share the earliest date; 20004 comes first. Locked and excluded entries,
    // though earlier, are not members' entries.
    EXPECT_EQ(document.allAccountsFirstEntry(), entry(20004));
    // 20002, dated 20240110, is the only entry with the latest date, so no tie has to be settled
    // here.
    EXPECT_EQ(document.allAccountsLastEntry(), entry(20002));

    for (const auto &each : document.accounts())
        each->setAuthenticated(false);
    // Drops the list built while Checking and Euro were unlocked. With every account locked there
    // is no member left, so the rebuilt list is empty, the first entry is null and the deposits
    // total falls from 60 to 0.
    document.resetAllAccountsEntries();
    EXPECT_EQ(document.allAccountsFirstEntry(), nullptr);
    EXPECT_EQ(document.allAccountsDepositsTotal(), 0.0);
}

// A plain copy of a filter condition's values. The defaulted comparison lets whole vectors of them
// be compared member by member.
struct Condition
{
    int32_t category, logic, qualifier;
    QString data;
    bool operator==(const Condition &) const = default;
};

// Flattens the groups into one list in their order. The expectations therefore check which
// conditions exist and in what order, but not how they are grouped.
std::vector<Condition> conditionsOf(const TLMFilter &filter)
{
    std::vector<Condition> conditions;
    for (const auto &group : filter.conditionGroups()) {
        for (const auto &condition : group->conditions())
            conditions.push_back(
                {condition->category(), condition->logic(), condition->qualifier(), condition->data()});
    }
    return conditions;
}

TEST_F(AllAccounts, FilterIsTheQuickFilterOfTheSettingsWithTheMembersEntryDates)
{
    document.setAllAccountsFilterType(11);
    // A null text is set and an empty one expected below; QString's comparison treats the two as
    // equal.
    document.setAllAccountsFilterData(QString());
    document.setAllAccountsDateFilterType(61);
    // The bounds in the filter are these dates minus one and plus one as plain integers: 20240301
    // gives 20240300 and 20240331 gives 20240332. They are numbers to compare with, not calendar
    // dates, and must not be parsed as such.
    document.setAllAccountsDateFilterStartDate(20240301);
    document.setAllAccountsDateFilterEndDate(20240331);
    auto filter = document.allAccountsFilter();
    EXPECT_EQ(filter->name(), QStringLiteral("To/From"));
    EXPECT_EQ(conditionsOf(*filter), std::vector<Condition>({{5, 1, 6, QStringLiteral("")},
                                                             {1, 1, 2, QStringLiteral("20240300")},
                                                             {1, 1, 0, QStringLiteral("20240332")}}));

    // From the first to the last entry of All Accounts, whatever the other accounts hold.
    document.setAllAccountsFilterType(72);
    // With this type the start and end dates set above are ignored and the range comes from the
    // entries: 20004's 20240101 gives 20240100, and 20002's 20240110 gives 20240111.
    document.setAllAccountsDateFilterType(60);
    // Adds a fourth condition after the date range; the first filter, built before this was set,
    // has none.
    document.setAllAccountsReconciledFilterType(101);
    filter = document.allAccountsFilter();
    EXPECT_EQ(filter->name(), QStringLiteral("Split Category"));
    EXPECT_EQ(conditionsOf(*filter), std::vector<Condition>({{8, 1, 6, QStringLiteral("")},
                                                             {1, 1, 2, QStringLiteral("20240100")},
                                                             {1, 1, 0, QStringLiteral("20240111")},
                                                             {90, 0, 140, QStringLiteral("")}}));

    // A member's entry dated later since: the range follows it without the lists being dropped.
    entry(20002)->setDate(20240420);
    filter = document.allAccountsFilter();
    // Index 2 is the upper bound, now 20240420 + 1. The filter must read the entries' present
    // dates on each call rather than keep an earlier range.
    EXPECT_EQ(conditionsOf(*filter)[2], (Condition{1, 1, 0, QStringLiteral("20240421")}));

    // So does an entry of a member's folder dated earlier.
    entry(20008)->setDate(20231201);
    filter = document.allAccountsFilter();
    // Index 1 is the lower bound, 20231201 - 1. Entry 20008 is filed in Archive, so folder entries
    // widen the range too.
    EXPECT_EQ(conditionsOf(*filter)[1], (Condition{1, 1, 2, QStringLiteral("20231200")}));
}

TEST_F(AllAccounts, PasswordUnlocksAndAWrongOneNeverLocks)
{
    // No password: the empty text opens the document, no text at all does not.
    document.setAuthenticated(false);
    // A null QString and an empty one are told apart here, although they compare equal, so a
    // caller must not pass one for the other.
    EXPECT_FALSE(document.authenticate(QString()));
    EXPECT_FALSE(document.authenticated());
    EXPECT_TRUE(document.authenticate(QStringLiteral("")));

    document.setPassword(TLMAccount::passwordDigest(QStringLiteral("sésame")));
    // Locked again because the last attempt opened the document, and an open document accepts any
    // text. The two refusals must also come before the correct password for that reason.
    document.setAuthenticated(false);
    EXPECT_FALSE(document.authenticate(QStringLiteral("")));
    EXPECT_FALSE(document.authenticate(QStringLiteral("Sésame")));
    EXPECT_TRUE(document.authenticate(QStringLiteral("sésame")));
    // The result says whether the document is open, not whether the text matched. Callers cannot
    // use it to check a password while the document is already unlocked.
    EXPECT_TRUE(document.authenticate(QStringLiteral("wrong")));
    EXPECT_TRUE(document.authenticated());

    document.setPassword(QByteArray());
    // An empty digest reads back as the digest of an empty text, so removing the password leaves a
    // value that authenticate() can still compare with.
    EXPECT_EQ(document.password(), TLMAccount::passwordDigest(QString()));
}

TEST_F(AllAccounts, CurrenciesAndCheckAddressesInUse)
{
    // The code is found whatever its letter case: "eur" gives the currency stored as EUR.
    const auto euro = document.currencyWithCode(QStringLiteral("eur"));
    EXPECT_TRUE(document.currencyIsInUse(euro.get()));
    // Use is decided by the currency object itself, so a copy is not in use even though Euro holds
    // the original.
    EXPECT_FALSE(document.currencyIsInUse(euro->copy().get()));
    EXPECT_FALSE(document.currencyIsInUse(nullptr));

    // Only the accounts' own lists count: 40002 is named by an entry filed in a folder.
    EXPECT_TRUE(document.checkAddressIsInUse(QVUIIDMake(0, 40001)));
    EXPECT_FALSE(document.checkAddressIsInUse(QVUIIDMake(0, 40002)));
}

TEST_F(AllAccounts, IdentifiersComeFromTheGeneratorOneAfterTheOther)
{
    // Declarators in one declaration are initialised from left to right, so nextID() surely runs
    // before nextIdee(). Both draw on the same counter, which is why the numbers are consecutive.
    const QVUIID first = document.nextID(), second = document.nextIdee();
    EXPECT_EQ(first.creator, second.creator);
    EXPECT_EQ(second.number, first.number + 1);
    EXPECT_EQ(document.version(), 1);
    EXPECT_TRUE(document.types().isEmpty());
}

} // namespace

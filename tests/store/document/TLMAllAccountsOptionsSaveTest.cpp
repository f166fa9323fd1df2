// The options sheet's save: replacements of removed categories, tombstones with the rows that
// still named a removed category pointed at none, the tree, the currencies and the accounts whose
// currency changed its code, all or nothing, in memory as in the database.

#include "store/TestLoadedDocument.h"

#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "store/document/TLMAllAccountsOptionsSave.h"
#include "support/TestTableDump.h"

namespace {

// Food (101) with Dining (102), Groceries (103). Entries 20001 and 20002 are of Dining, 20003 of
// Groceries; schedule 60001 has a split line of Dining. Checking uses CAD, the base is USD.
constexpr const char *kOptionsDocument =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1),('CAD','Canadian "
    "Dollar',0.75),"
    "('EUR','Euro',1.1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Food',0,101,5,2147483647,0),('Dining',0,102,5,0,101),('Groceries',0,103,5,2147483647,0);"
    "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
    "('Checking',0,10001,28,'CAD',0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,folderCreator,modifiedDate) VALUES "
    "(0,10001,0,20001,20240105,-10,1,0,102,2147483647,5),(0,10001,0,20002,20240106,-30,1,0,102,2147483647,5),"
    "(0,10001,0,20003,20240107,-5,1,0,103,2147483647,5);"
    "INSERT INTO schedules "
    "(accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,modifiedDate,repeatIntervalType,repeatInterval,repeatUntilType) VALUES "
    "(0,10001,0,60001,20240101,-5,513,2147483647,0,5,4,1,1);"
    "INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
    "description,amount,exchangedAmount) VALUES (0,60001,0,102,'','',-5,-5);";

// Where records name categories: "number:category" for entries, "number/category" for schedule
// split lines, a null category shown as "-".
constexpr const char *kOptionsReferences =
    "SELECT group_concat(row, ' ') FROM ("
    "SELECT number||':'||CASE WHEN categoryCreator=2147483647 THEN '-' ELSE categoryNumber END AS row "
    "FROM entries UNION ALL SELECT entryNumber||'/'||CASE WHEN categoryCreator=2147483647 THEN '-' ELSE "
    "categoryNumber END FROM schedulesplitlineitems ORDER BY 1)";

// The tables whose contents must survive a failed save. dump() reads just these, so a table that
// the save starts to write has to be added here.
constexpr const char *kOptionsTables[] = {
    "categories", "removedcategories", "entries", "schedules", "schedulesplitlineitems",
    "currencies", "accounts",          "general"};

// Each test edits the working copy, hands it to TLMAllAccountsOptionsSave and then checks the
// database and the loaded document. Nothing done to the copy may show in either before the save.
class AllAccountsOptionsSave : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        // The copy is taken from the document's lists, so the rows have to be loaded first.
        load(kOptionsDocument);
        copy = TLMAllAccountsOptionsWorkingCopy::fromDocument(document);
    }
    // Looks through the top categories and what lies under them. An unknown name is recorded as a
    // failure and gives null, which the callers dereference without a check.
    std::shared_ptr<TLMAccountEntryCategory> working(const char *name)
    {
        for (const auto &top : copy.categories) {
            if (top->name() == QLatin1String(name))
                return top;
            for (const auto &child : top->allChildren()) {
                if (child->name() == QLatin1String(name))
                    return child;
            }
        }
        ADD_FAILURE() << "no working category " << name;
        return nullptr;
    }
    // Takes the category out of the working tree as the sheet does.
    void remove(const std::shared_ptr<TLMAccountEntryCategory> &category)
    {
        // A child is held by its parent and a top category by the copy's list, so it is taken from
        // whichever applies. The caller's shared pointer keeps it alive in between.
        if (auto *parent = category->parent())
            parent->removeChild(category.get());
        else
            copy.categories.removeAll(category);
        // The save learns of removals from this list, so taking a category out of the tree isn't
        // enough.
        copy.removedCategories.append(category);
    }
    // Matches the current code exactly, so a currency whose code was changed in the copy is found
    // only under the new one.
    std::shared_ptr<TLMEditingCurrency> currency(const char *code)
    {
        for (const auto &each : copy.currencies) {
            if (each->code() == QLatin1String(code))
                return each;
        }
        ADD_FAILURE() << "no currency " << code;
        return nullptr;
    }
    QString dump()
    {
        QString all;
        for (const char *table : kOptionsTables)
            all += QLatin1String(table) + QLatin1Char('\n') + TestTableDump(db(), table);
        return all;
    }
    // Loads everything again from the database, so checks after it show what was stored rather
    // than what the save changed in memory.
    void reopen() { ASSERT_TRUE(document.loadAccountsData()); }

    TLMAllAccountsOptionsWorkingCopy copy;
};

// Use isn't passed up the tree: Food isn't in use although entries name its child Dining. Among
// the currencies, CAD is in use through Checking, and no account has EUR.
TEST_F(AllAccountsOptionsSave, WorkingCopyMarksTheCategoriesAndCurrenciesInUse)
{
    EXPECT_TRUE(static_cast<TLMEditingAccountEntryCategory &>(*working("Dining")).inUse());
    EXPECT_FALSE(static_cast<TLMEditingAccountEntryCategory &>(*working("Food")).inUse());
    EXPECT_TRUE(currency("CAD")->inUse());
    EXPECT_FALSE(currency("EUR")->inUse());
    // The base is the same object as the one in the copy's list, so editing it there edits the
    // base too.
    EXPECT_EQ(copy.currency, currency("USD"));
}

TEST_F(AllAccountsOptionsSave, ReplacedCategoryLeavesATombstoneAndEveryRecordNamesItsReplacement)
{
    const auto dining = working("Dining");
    // Pairs the removed Dining (0/102) with its replacement, Groceries (0/103). The replacement is
    // given by id, not as a category object.
    copy.categorySubstitutions.append({{dining}, {QVUIIDMake(0, 103)}});
    remove(dining);
    ASSERT_TRUE(TLMAllAccountsOptionsSave(document, copy, now()));
    EXPECT_TRUE(actual().isEmpty());
    EXPECT_EQ(text("SELECT group_concat(creator||'/'||number) FROM removedcategories"), "0/102");
    // Entries 20001 and 20002 and the split line of schedule 60001 move from 102 to 103. Entry
    // 20003 named 103 from the start and stays.
    EXPECT_EQ(text(kOptionsReferences), "20001:103 20002:103 20003:103 60001/103");
    // Checked before reopening: the loaded entry is updated by the save itself, without a reload.
    EXPECT_EQ(entry(20001)->category(), QVUIIDMake(0, 103));
    EXPECT_EQ(text("SELECT group_concat(name) FROM (SELECT name FROM categories ORDER BY name)"),
              "Food,Groceries");
    reopen();
    EXPECT_EQ(entry(20002)->category(), QVUIIDMake(0, 103));
    EXPECT_EQ(account("Checking").schedules().first()->splitLineItems().first()->category(),
              QVUIIDMake(0, 103));
}

TEST_F(AllAccountsOptionsSave, RemovingEveryCategoryLeavesEveryRecordWithoutOne)
{
    // Loops over a copy of the list, because remove() takes elements out of copy.categories and
    // would invalidate the iteration.
    const TLMAccountEntryCategoryList all = copy.categories;
    // Only Food and Groceries are removed by name here; Dining goes along as Food's child, and the
    // save still has to give it a tombstone.
    for (const auto &category : all)
        remove(category);
    ASSERT_TRUE(TLMAllAccountsOptionsSave(document, copy, now()));
    // Descendants' tombstones come before their parent's.
    EXPECT_EQ(text("SELECT group_concat(number) FROM removedcategories"), "102,101,103");
    EXPECT_EQ(text(kOptionsReferences), "20001:- 20002:- 20003:- 60001/-");
    EXPECT_EQ(text("SELECT count(*) FROM categories"), "0");
    EXPECT_TRUE(QVUIIDIsNull(entry(20003)->category()));
}

// An account row holds the code as text, so renaming CAD to CAN would leave Checking naming a
// currency that no longer exists unless its row is rewritten in the same save.
TEST_F(AllAccountsOptionsSave, ChangedCodeOfACurrencyInUseIsRewrittenIntoItsAccounts)
{
    currency("CAD")->setCode(QStringLiteral("CAN"));
    ASSERT_TRUE(TLMAllAccountsOptionsSave(document, copy, now()));
    EXPECT_EQ(text("SELECT currency FROM accounts"), "CAN");
    EXPECT_EQ(text("SELECT group_concat(code) FROM (SELECT code FROM currencies ORDER BY code)"),
              "CAN,EUR,USD");
    reopen();
    EXPECT_EQ(account("Checking").currency()->code(), "CAN");
    // After the reload the account shares the currency object of the document's list; no second
    // CAN was made for it.
    EXPECT_EQ(account("Checking").currency(), document.currencyWithCode(QStringLiteral("CAN")));
}

TEST_F(AllAccountsOptionsSave, NewBaseCurrencyIsStored)
{
    // Read once before the loop, which changes EUR's own rate to 1. Dividing by the live rate
    // would leave the currencies after EUR unconverted. With 1.1, USD becomes 1/1.1, about 0.909,
    // and CAD 0.75/1.1, about 0.682.
    const double rate = currency("EUR")->rate();
    for (const auto &each : copy.currencies)
        ASSERT_TRUE(each->setRate(each->rate() / rate));
    // Rescaling the rates doesn't choose the base; the copy names it separately.
    copy.currency = currency("EUR");
    ASSERT_TRUE(TLMAllAccountsOptionsSave(document, copy, now()));
    EXPECT_EQ(text("SELECT currency FROM general"), "EUR");
    EXPECT_EQ(document.currency()->code(), "EUR");
    EXPECT_EQ(document.currency()->rate(), 1.0);
}

TEST_F(AllAccountsOptionsSave, FailedSaveLeavesTheDatabaseAndTheDocumentAsTheyWere)
{
    // A temporary trigger exists only for the connection that made it, so it must be created on
    // the handle the save uses. ABORT undoes just the refused insert, leaving the rest to the
    // save's own rollback.
    exec("CREATE TEMP TRIGGER refuseTombstones BEFORE INSERT ON removedcategories BEGIN "
         "SELECT RAISE(ABORT, 'refused'); END");
    const QString before = dump();
    // Holds the same category pointers as the document, so the later comparison fails if the tree
    // was rebuilt, even with equal contents.
    const TLMAccountEntryCategoryList treeBefore = document.categories();
    const auto dining = working("Dining");
    copy.categorySubstitutions.append({{dining}, {QVUIIDMake(0, 103)}});
    remove(dining);
    // A changed code and a new base go with the removal, so that the failure at the tombstone has
    // to hold back the currencies and accounts as well as the categories.
    currency("CAD")->setCode(QStringLiteral("CAN"));
    copy.currency = currency("EUR");

    EXPECT_FALSE(TLMAllAccountsOptionsSave(document, copy, now()));
    EXPECT_FALSE(actual().isEmpty());
    // Nonzero means that no transaction is open, so the failed save has ended the one it began.
    EXPECT_TRUE(sqlite3_get_autocommit(db()));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(document.categories(), treeBefore);
    EXPECT_EQ(entry(20001)->category(), QVUIIDMake(0, 102));
    // The modification date is still the 5 from the fixture, so the entry wasn't changed and then
    // merely given its old category back.
    EXPECT_EQ(entry(20001)->modifiedDate(), 5.0);
    EXPECT_EQ(account("Checking").schedules().first()->splitLineItems().first()->category(),
              QVUIIDMake(0, 102));
    EXPECT_EQ(document.currency()->code(), "USD");
    EXPECT_EQ(account("Checking").currency()->code(), "CAD");
    // The working copy is untouched, ready for another OK.
    EXPECT_EQ(copy.removedCategories.size(), 1);
    EXPECT_EQ(copy.categorySubstitutions.size(), 1);
}

} // namespace

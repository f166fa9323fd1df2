// The document's categories: lookups by identifier, name and full name (exact first, then letter
// case ignored), the flat list and its full names, categories made from a typed full name in one
// savepoint, the texts of names, the in-use tests over every account, and the substitution of one
// category for another, stored all or nothing.

#include "store/TestLoadedDocument.h"

#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/schedules/TLMAccountSchedule.h"

namespace {

// Auto (101) with Fuel (102), home (103) with Kids (105), Zoo (104), Misc (106) and MISC (107), which
// differ in case only, épicerie (108), and Ghost, which carries a null identifier. Checking's entry
// 20001 is of Auto, its split entry 20002 has lines of Zoo and Misc; the Hidden account's schedule
// 60001 has a line of Kids, Checking's schedule 60002 is of Misc.
constexpr const char *kCategories =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Auto',0,101,5,2147483647,0),('Fuel',0,102,5,0,101),('home',0,103,5,2147483647,0),"
    "('Kids',0,105,5,0,103),('Zoo',0,104,5,2147483647,0),('Misc',0,106,5,2147483647,0),"
    "('MISC',0,107,5,2147483647,0),('épicerie',0,108,5,2147483647,0),('Ghost',2147483647,7,5,2147483647,0);"
    "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
    "('Checking',0,10001,28,'USD',0),('Hidden',0,10002,28,'USD',1);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,folderCreator,modifiedDate) VALUES "
    "(0,10001,0,20001,20240105,-10,1,0,101,2147483647,5),"
    "(0,10001,0,20002,20240106,-30,513,2147483647,0,2147483647,5);"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
    "amount,exchangedAmount) VALUES (0,20002,0,104,'','',-10,-10),(0,20002,0,106,'','',-20,-20);"
    "INSERT INTO schedules "
    "(accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,modifiedDate,repeatIntervalType,repeatInterval,repeatUntilType) VALUES "
    "(0,10002,0,60001,20240101,-5,513,2147483647,0,5,4,1,1),(0,10001,0,60002,20240101,-7,1,0,106,5,4,1,1);"
    "INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
    "description,amount,exchangedAmount) VALUES (0,60001,0,105,'','',-5,-5);";

const QStringList kFullNamesAsLoaded = {"Auto",      "Auto:Fuel", "épicerie", "Ghost", "home",
                                        "home:Kids", "Misc",      "MISC",     "Zoo"};

// The category rows as "name<parentNumber", in identifier order.
constexpr const char *kCategoryRows =
    "SELECT group_concat(row, ' ') FROM (SELECT name||'<'||parentNumber AS row FROM categories "
    "ORDER BY creator, number)";
const QString kCategoryRowsAsLoaded =
    QStringLiteral("Auto<0 Fuel<101 home<0 Zoo<0 Kids<103 Misc<0 MISC<0 épicerie<0 Ghost<0");

// Where the records name categories: "entry:category" for entries and schedules, "entry/category"
// for split lines, "*" after a schedule whose modification time changed.
constexpr const char *kCategoryReferences =
    "SELECT group_concat(row, ' ') FROM ("
    "SELECT number||':'||categoryNumber AS row FROM entries "
    "UNION ALL SELECT entryNumber||'/'||categoryNumber FROM splitlineitems "
    "UNION ALL SELECT number||':'||categoryNumber||CASE WHEN modifiedDate=5 THEN '' ELSE '*' END FROM "
    "schedules "
    "UNION ALL SELECT entryNumber||'/'||categoryNumber FROM schedulesplitlineitems ORDER BY 1)";

class Categories : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kCategories);
        account("Hidden").setAuthenticated(false);
    }
    TLMAccountEntryCategory *named(const char *fullName)
    {
        return document.categoryWithFullName(QString::fromUtf8(fullName)).get();
    }
    QStringList topLevelNames()
    {
        QStringList names;
        for (const auto &category : document.categories())
            names.append(category->name());
        return names;
    }
    int categoryRowCount() { return text("SELECT count(*) FROM categories").toInt(); }
    void refuseCategoryInserts()
    {
        exec("CREATE TEMP TRIGGER refuseCategories BEFORE INSERT ON categories "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
};

TEST_F(Categories, LookupsMatchExactlyFirstThenIgnoringCase)
{
    EXPECT_EQ(document.categoryWithIdee(QVUIIDMake(0, 102))->name(), QStringLiteral("Fuel"));
    // A null identifier finds nothing, even the category that carries it.
    EXPECT_EQ(document.categoryWithIdee(QVUIIDMake(QVUIIDNullCreator, 7)), nullptr);

    EXPECT_EQ(document.categoryWithName(QStringLiteral("AUTO"))->name(), QStringLiteral("Auto"));
    EXPECT_EQ(document.categoryWithName(QStringLiteral("ÉPICERIE"))->name(), QStringLiteral("épicerie"));
    EXPECT_EQ(document.categoryWithName(QStringLiteral("Fuel")), nullptr); // not at the top level
    EXPECT_EQ(document.categoryWithName(QStringLiteral("")), nullptr);
    EXPECT_EQ(document.categoryWithName(QStringLiteral("MISC"))->idee().number, 107);
    EXPECT_EQ(document.categoryWithName(QStringLiteral("misc"))->idee().number, 106);

    EXPECT_EQ(named("auto:FUEL")->idee().number, 102);
    EXPECT_EQ(named("MISC")->idee().number, 107);
    EXPECT_EQ(named("Misc")->idee().number, 106);
    EXPECT_EQ(named("Auto:Gas"), nullptr);
    EXPECT_EQ(document.categoryWithFullName(QString()), nullptr);
}

TEST_F(Categories, FlatListAndItsFullNamesGoStaleUntilRecached)
{
    EXPECT_EQ(document.allCategoriesFullNames(), kFullNamesAsLoaded);
    auto gas = std::make_shared<TLMAccountEntryCategory>();
    gas->setName(QStringLiteral("Gas"));
    gas->setIdee(QVUIIDMake(0, 109));
    document.categoryWithIdee(QVUIIDMake(0, 101))->addChild(gas);
    EXPECT_EQ(document.allCategories().size(), kFullNamesAsLoaded.size());
    document.recacheAllCategories();
    EXPECT_EQ(document.categoryWithIdee(QVUIIDMake(0, 109)), gas);
    EXPECT_EQ(document.allCategoriesFullNames().mid(0, 3), QStringList({"Auto", "Auto:Fuel", "Auto:Gas"}));
}

TEST_F(Categories, AddingAFullNameMakesOnlyTheMissingLevels)
{
    const QVUIIDGenerator &generator = document.ideeGenerator();
    const QVUIID expected = QVUIIDMake(generator.creator(), generator.counter());
    const auto diesel = document.addCategoryWithFullName(QStringLiteral("auto:FUEL:Diesel"));
    ASSERT_NE(diesel, nullptr);
    EXPECT_EQ(diesel->fullName(), QStringLiteral("Auto:Fuel:Diesel"));
    EXPECT_TRUE(QVUIIDEqual(diesel->idee(), expected));
    EXPECT_EQ(categoryRowCount(), 10);
    EXPECT_EQ(text("SELECT parentNumber FROM categories WHERE name='Diesel'"), QStringLiteral("102"));
    EXPECT_EQ(document.categoryWithIdee(diesel->idee()), diesel);

    // A full name that exists in another case is that category.
    EXPECT_EQ(document.addCategoryWithFullName(QStringLiteral("Home"))->name(), QStringLiteral("home"));
    EXPECT_EQ(categoryRowCount(), 10);
    EXPECT_EQ(document.addCategoryWithFullName(QStringLiteral("")), nullptr);
}

TEST_F(Categories, AddingANewTopLevelMakesEveryLevelTopDownAndSortsItIn)
{
    const auto birthday = document.addCategoryWithFullName(QStringLiteral("Gifts:Birthday"));
    ASSERT_NE(birthday, nullptr);
    TLMAccountEntryCategory *gifts = birthday->parent();
    ASSERT_NE(gifts, nullptr);
    EXPECT_EQ(gifts->name(), QStringLiteral("Gifts"));
    EXPECT_EQ(birthday->idee().number, gifts->idee().number + 1);
    EXPECT_EQ(topLevelNames(),
              QStringList({"Auto", "épicerie", "Ghost", "Gifts", "home", "Misc", "MISC", "Zoo"}));
    EXPECT_EQ(categoryRowCount(), 11);
    EXPECT_EQ(document.categoryWithFullName(QStringLiteral("Gifts:Birthday")), birthday);
}

TEST_F(Categories, LevelsTheDatabaseRefusesLeaveNeitherTreeNorTable)
{
    refuseCategoryInserts();
    for (const char *fullName : {"Gifts:Birthday", "Auto:Fuel:Diesel", "home:Kids:School:Books"}) {
        SCOPED_TRACE(fullName);
        errors().removeAllErrors();
        EXPECT_EQ(document.addCategoryWithFullName(QString::fromUtf8(fullName)), nullptr);
        EXPECT_FALSE(actual().isEmpty());
        EXPECT_TRUE(sqlite3_get_autocommit(db()));
        EXPECT_EQ(document.allCategoriesFullNames(), kFullNamesAsLoaded);
        EXPECT_EQ(topLevelNames(), QStringList({"Auto", "épicerie", "Ghost", "home", "Misc", "MISC", "Zoo"}));
        EXPECT_TRUE(named("Auto:Fuel")->children().isEmpty());
        EXPECT_TRUE(named("home:Kids")->children().isEmpty());
        EXPECT_EQ(text(kCategoryRows), kCategoryRowsAsLoaded);
    }
}

TEST_F(Categories, StoredCategoryIsNeverHandedOutAgainByACancelledSheet)
{
    // A sheet saves the counter when it opens and restores it when cancelled; a category typed in
    // it meanwhile has been stored.
    document.ideeGenerator().saveCounter();
    std::ignore = document.nextIdee(); // the sheet's new entry
    const auto gifts = document.addCategoryWithFullName(QStringLiteral("Gifts"));
    ASSERT_NE(gifts, nullptr);
    document.ideeGenerator().restoreCounter();
    EXPECT_GT(document.nextIdee().number, gifts->idee().number);
}

TEST_F(Categories, NamesAndFullNamesInAText)
{
    struct Case
    {
        QString text;
        QStringList names, fullNames;
    };
    const Case cases[] = {
        {QStringLiteral("Auto:Fuel:Diesel"),
         {"Auto", "Fuel", "Diesel"},
         {"Auto", "Auto:Fuel", "Auto:Fuel:Diesel"}},
        {QStringLiteral("Auto::Fuel:"), {"Auto", "Fuel"}, {"Auto", "Auto:Fuel"}},
        {QStringLiteral("Auto"), {"Auto"}, {"Auto"}},
        {QString(), {}, {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.text.toStdString());
        EXPECT_EQ(TLMAccountsDocument::categoryNamesInString(each.text), each.names);
        EXPECT_EQ(TLMAccountsDocument::categoryFullNamesInString(each.text), each.fullNames);
    }
}

TEST_F(Categories, InUseLooksAtEveryRecordOfEveryAccount)
{
    // Kids only by a split line of a schedule in a locked, hidden account.
    EXPECT_TRUE(document.categoryIsInUse(*named("home:Kids")));
    EXPECT_TRUE(document.categoryIsInUse(*named("Zoo")));  // a split line of an entry
    EXPECT_TRUE(document.categoryIsInUse(*named("Auto"))); // an entry itself
    EXPECT_FALSE(document.categoryIsInUse(*named("Auto:Fuel")));
    EXPECT_FALSE(document.categoryIsInUse(*named("home")));

    EXPECT_TRUE(document.categoryChildrenAreInUse(*named("home")));
    // Auto is in use itself, but not through its only descendant.
    EXPECT_FALSE(document.categoryChildrenAreInUse(*named("Auto")));
    EXPECT_FALSE(document.categoryChildrenAreInUse(*named("Zoo")));
}

TEST_F(Categories, TheLookupByIdentifierFollowsTheTreeThroughEveryChange)
{
    const auto found = [&](int number) {
        const auto category = document.categoryWithIdee(QVUIIDMake(0, number));
        return category ? category->fullName() : QStringLiteral("-");
    };
    // Added below a level, and at the top, by a caller that does not recache.
    auto gas = std::make_shared<TLMAccountEntryCategory>();
    gas->setName(QStringLiteral("Gas"));
    gas->setIdee(QVUIIDMake(0, 109));
    document.categoryWithIdee(QVUIIDMake(0, 101))->addChild(gas);
    EXPECT_EQ(found(109), QStringLiteral("Auto:Gas"));
    auto pets = std::make_shared<TLMAccountEntryCategory>();
    pets->setName(QStringLiteral("Pets"));
    pets->setIdee(QVUIIDMake(0, 110));
    document.categories().append(pets);
    EXPECT_EQ(found(110), QStringLiteral("Pets"));
    // Added through the document, every level.
    const auto diesel = document.addCategoryWithFullName(QStringLiteral("Boat:Diesel"));
    ASSERT_NE(diesel, nullptr);
    EXPECT_EQ(document.categoryWithIdee(diesel->idee()), diesel);
    EXPECT_EQ(document.categoryWithIdee(diesel->parent()->idee())->name(), QStringLiteral("Boat"));
    // Renamed: the same category under its new name.
    document.categoryWithIdee(QVUIIDMake(0, 103))->setName(QStringLiteral("House"));
    EXPECT_EQ(found(105), QStringLiteral("House:Kids"));
    // Removed: a child, and a top level with its children.
    document.categoryWithIdee(QVUIIDMake(0, 101))->removeChild(gas.get());
    EXPECT_EQ(found(109), QStringLiteral("-"));
    document.categories().removeAll(document.categoryWithIdee(QVUIIDMake(0, 103)));
    EXPECT_EQ(found(103), QStringLiteral("-"));
    EXPECT_EQ(found(105), QStringLiteral("-"));
    EXPECT_EQ(found(102), QStringLiteral("Auto:Fuel"));

    // A merge that cannot be stored leaves every member found; one that is stored leaves only
    // the survivor, with the members' children under it.
    const auto misc = document.categoryWithIdee(QVUIIDMake(0, 106));
    const auto upper = document.categoryWithIdee(QVUIIDMake(0, 107));
    const auto zoo = document.categoryWithIdee(QVUIIDMake(0, 104));
    exec("CREATE TEMP TRIGGER refuseEntries BEFORE UPDATE ON entries BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END");
    EXPECT_FALSE(document.mergeCategories(misc, {misc, upper, zoo}, QStringLiteral("Misc"), now()));
    EXPECT_EQ(found(107), QStringLiteral("MISC"));
    EXPECT_EQ(found(104), QStringLiteral("Zoo"));
    exec("DROP TRIGGER refuseEntries");
    ASSERT_TRUE(document.mergeCategories(misc, {misc, upper, zoo}, QStringLiteral("Misc"), now()));
    EXPECT_EQ(found(106), QStringLiteral("Misc"));
    EXPECT_EQ(found(107), QStringLiteral("-"));
    EXPECT_EQ(found(104), QStringLiteral("-"));
    EXPECT_FALSE(document.allCategoriesFullNames().contains(QStringLiteral("Zoo")));
}

TEST_F(Categories, SubstitutionRewritesEveryReferenceInOneWrite)
{
    const QString before = text(kCategoryReferences);
    ASSERT_EQ(before, QStringLiteral("20001:101 20002/104 20002/106 20002:0 60001/105 "
                                     "60001:0 60002:106"));
    ASSERT_TRUE(document.substituteCategoryIdee(QVUIIDMake(0, 107), QVUIIDMake(0, 106)));
    EXPECT_EQ(text(kCategoryReferences), QStringLiteral("20001:101 20002/104 20002/107 20002:0 60001/105 "
                                                        "60001:0 60002:107*"));
    EXPECT_EQ(entry(20002)->splitLineItems().at(1)->category().number, 107);
    EXPECT_EQ(account("Checking").schedules().first()->category().number, 107);
    EXPECT_EQ(account("Checking").schedules().first()->modifiedDate(), now());
    EXPECT_EQ(text("SELECT count(*) FROM entries WHERE modifiedDate<>5"), QStringLiteral("1"));
    // The tree is the caller's.
    EXPECT_NE(named("Misc"), nullptr);
}

TEST_F(Categories, SubstitutionThatCannotBeStoredLeavesTheRecordsAsTheyWere)
{
    const QString before = text(kCategoryReferences);
    exec("CREATE TEMP TRIGGER refuseEntries BEFORE UPDATE ON entries BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END");
    EXPECT_FALSE(document.substituteCategoryIdee(QVUIIDMake(0, 107), QVUIIDMake(0, 106)));
    EXPECT_FALSE(actual().isEmpty());
    EXPECT_TRUE(sqlite3_get_autocommit(db()));
    EXPECT_EQ(text(kCategoryReferences), before);
    const auto &schedule = account("Checking").schedules().first();
    EXPECT_EQ(schedule->category().number, 106);
    EXPECT_EQ(schedule->modifiedDate(), 5.0);
    EXPECT_EQ(entry(20002)->splitLineItems().at(1)->category().number, 106);
    EXPECT_EQ(entry(20002)->modifiedDate(), 5.0);
}

} // namespace

/*
 * Runs filter conditions over small registers and compares the descriptions of what they keep, for
 * whole entries and for the lines of a split entry. Most tests go through the fixture, whose
 * helpers build a condition, filter the shared register and join the names, so an expected value
 * is one comma-separated string in register order. Covered are texts, amounts as numbers and as
 * text, check and attribute flags, and the dictionary form. The amount tests run partly under a
 * comma locale, because reading the data and writing an amount treat the locale differently.
 */
#include "model/filters/TLMFilterCondition.h"

#include "model/TestFilterRegister.h"
#include "support/TestCommaLocale.h"

#include <gtest/gtest.h>

namespace {

using Item = TLMAccountEntrySplitLineItem;

// The lines' descriptions, "-" for an empty one.
QString itemNames(const TLMFilterSplitLineItemList &items)
{
    QStringList names;
    for (const auto &item : items)
        names.append(item->description().isEmpty() ? QStringLiteral("-") : item->description());
    return names.join(QLatin1Char(','));
}

TEST(TLMFilterCondition, TextsForDiagnostics)
{
    struct Case
    {
        // Logic comes before the qualifier in these rows, but the constructor takes the qualifier
        // first. All are int32_t, so a swap would compile without complaint.
        int32_t category, logic, qualifier;
        const char *expected;
    };
    // The text is category, logic, qualifier and data, joined by spaces. The verb follows the
    // qualifier, "is equal to" but "does contain". Logic 2 is written as "Unknown" here, although
    // filtering treats it like 1.
    const Case cases[] = {
        {0, 1, 1, "Description is equal to abc"},
        {5, 0, 6, "To/From does not contain abc"},
        {11, 1, 9, "Amount does end with abc"},
        {90, 0, 150, "Entry is not Void abc"},
        {6, 2, 33, "Resolved (Retired) Unknown this week abc"},
        {12, 1, 71, "Unknown is Unknown abc"},
    };
    for (const Case &c : cases) {
        const TLMFilterCondition condition(c.category, c.qualifier, c.logic, QStringLiteral("abc"));
        EXPECT_EQ(condition.description(), QString::fromLatin1(c.expected));
    }
    const TLMFilterCondition fresh;
    // A new condition has category 0, logic 1, qualifier 6 and empty data; the space before the
    // data remains, hence the trailing blank.
    EXPECT_EQ(fresh.description(), QStringLiteral("Description does contain "));
    // A null string handed in must be stored as an empty one that is not null.
    EXPECT_FALSE(TLMFilterCondition(0, 6, 1, QString()).data().isNull());
}

class FilterConditions : public ::testing::Test
{
protected:
    TLMFilterEntryList apply(int32_t category, int32_t qualifier, int32_t logic, const QString &data)
    {
        return TLMFilterCondition(category, qualifier, logic, data).filterEntries(r.entries);
    }
    QString kept(int32_t category, int32_t qualifier, int32_t logic, const QString &data)
    {
        return TestFilterRegister::names(apply(category, qualifier, logic, data));
    }

    // A condition and the descriptions of the entries it keeps.
    struct KeptCase
    {
        const char *name;
        int32_t category, qualifier, logic;
        const char *data;
        const char *kept;
    };
    void expectKept(std::initializer_list<KeptCase> cases)
    {
        for (const KeptCase &c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(kept(c.category, c.qualifier, c.logic, QString::fromLatin1(c.data)),
                      QString::fromLatin1(c.kept));
        }
    }

    TestFilterRegister r;
};

TEST_F(FilterConditions, TextTestsIgnoreCaseAndFollowTheLogic)
{
    r.add("ABC");
    r.add("abc");
    r.add("abcd");
    r.add("xyz")->setNotes(QStringLiteral("Bicycle"));
    // Empty data switches the test off instead of failing it, so all four entries stay even with
    // logic 0. Qualifier 5 is different: it is tested and matches nothing, and logic 0 turns that
    // into everything. Logic 7 behaves like 1. Categories 12 and 9 keep all entries whatever the
    // qualifier says.
    expectKept({
        {"equal to", 0, 1, 1, "abc", "ABC,abc"},
        {"start with", 0, 8, 1, "aB", "ABC,abc,abcd"},
        {"end with", 0, 9, 1, "CD", "abcd"},
        {"contain", 0, 6, 1, "b", "ABC,abc,abcd"},
        {"negated", 0, 1, 0, "abc", "abcd,xyz"},
        {"any other logic acts as 1", 0, 1, 7, "abc", "ABC,abc"},
        {"empty data keeps all, also negated", 0, 1, 0, "", "ABC,abc,abcd,xyz"},
        {"around never matches", 0, 5, 1, "abc", ""},
        {"around negated keeps all", 0, 5, 0, "abc", "ABC,abc,abcd,xyz"},
        {"equal (7) on a text keeps nothing", 0, 7, 1, "abc", ""},
        {"notes", 30, 6, 1, "cyc", "xyz"},
        {"type without type object", 3, 1, 1, "ATM", ""},
        {"account name of each entry", 100, 1, 1, "checking", "ABC,abc,abcd,xyz"},
        {"account name negated", 100, 1, 0, "checking", ""},
        {"general searches every text", 50, 6, 1, "cyc", "xyz"},
        {"unknown category keeps all", 12, 1, 1, "zzz", "ABC,abc,abcd,xyz"},
        {"retired category keeps all", 9, 150, 1, "", "ABC,abc,abcd,xyz"},
    });
}

// A split entry is decided by its lines for the texts lines have; a line without a text of its own
// uses its entry's.
TEST_F(FilterConditions, SplitEntriesAreDecidedByTheirLines)
{
    auto plain = r.add("Groceries");
    plain->setCategory(QVUIIDMake(0, 3));
    plain->setType(QVUIIDMake(1, 1));
    // Each line lacks something it must take from this entry: the first has no description, the
    // second has no to/from text and a category id that the register does not know.
    auto split = r.add("Groceries");
    split->setCategory(QVUIIDMake(0, 3));
    split->setToFrom(QStringLiteral("Market"));
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 2), QString(), QStringLiteral("Baker"), -5);
    split->addSplitLineItemWithCategory(QVUIIDMake(9, 9), QStringLiteral("Fuel"), QString(), -7);
    auto otherLines = r.add("Groceries");
    otherLines->addSplitLineItemWithCategory(QVUIIDMake(0, 3), QStringLiteral("Fuel"),
                                             QStringLiteral("Shell"), -1);
    const QString all = QStringLiteral("Groceries,Groceries,Groceries");
    struct Case
    {
        const char *name;
        int32_t category, qualifier, logic;
        const char *data;
        QString entries;
        const char *lines; // of the split entry
    };
    // All entries share one description, so the expected string only tells how many stay. For
    // "groc" the plain entry matches by itself and the split one through its undescribed line,
    // while the third drops out because its only line says "Fuel". A search in category 50 that
    // hits one line keeps the other lines of that entry too, as "baker" shows.
    const Case cases[] = {
        {"an empty line description is the entry's", 0, 6, 1, "groc", "Groceries,Groceries", "-"},
        {"the entry's own text is not tested", 0, 6, 1, "fuel", "Groceries,Groceries", "Fuel"},
        {"negated on the lines", 0, 6, 0, "fuel", "Groceries,Groceries", "-"},
        {"to/from of the line, else of the entry", 5, 1, 1, "market", "Groceries", "Fuel"},
        {"line category by its full name", 8, 1, 1, "household:food", "Groceries", "-"},
        {"unknown line category is the entry's", 8, 1, 1, "auto", all, "Fuel"},
        {"general looks at the lines", 50, 6, 1, "baker", "Groceries", "-,Fuel"},
        {"general on the entry's type", 50, 1, 1, "atm", "Groceries", ""},
        {"a date keeps every line", 1, 2, 1, "0", all, "-,Fuel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TLMFilterCondition condition(c.category, c.qualifier, c.logic, QString::fromLatin1(c.data));
        EXPECT_EQ(TestFilterRegister::names(condition.filterEntries(r.entries)), c.entries);
        // Entries and lines are checked with the same condition, since an entry may stay while
        // only some of its lines do: "market" keeps the split entry but just its "Fuel" line.
        EXPECT_EQ(itemNames(condition.filterSplitLineItems(split->splitLineItems())),
                  QString::fromLatin1(c.lines));
    }
    // Lines without their entry give nothing; an empty list gives nothing.
    const TLMFilterSplitLineItemList orphan{std::make_shared<Item>()};
    EXPECT_TRUE(TLMFilterCondition(0, 6, 1, QStringLiteral("x")).filter_SplitDescription(orphan).isEmpty());
    EXPECT_TRUE(TLMFilterCondition(1, 2, 1, QStringLiteral("0")).filterSplitLineItems({}).isEmpty());
}

TEST(TLMFilterCondition, AmountsMatchWithinFourTenthsOfACent)
{
    struct Case
    {
        int32_t qualifier;
        double amount;
        bool matches;
    };
    // The reference is 10 and the tolerance 0.004. The limit itself belongs to neither side:
    // 10.004 is not equal and not greater, while 10.003 is equal and 10.0041 is greater.
    // Qualifiers 2 and 5 do not match even the exact amount.
    const Case cases[] = {
        {1, 9.997, true},   {1, 10.003, true}, {1, 10.004, false}, {1, 9.996, false}, {3, 10.0041, true},
        {3, 10.004, false}, {4, 9.9959, true}, {4, 9.996, false},  {5, 10.0, false},  {2, 10.0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TLMFilterCondition::amountMatches(c.qualifier, c.amount, 10.0), c.matches)
            << c.qualifier << " " << c.amount;
}

TEST_F(FilterConditions, AmountDataIsReadTheSameInEveryLocale)
{
    r.add("big", 1234.56);
    r.add("small", 12.5);
    auto split = r.add("split");
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QStringLiteral("line big"), QString(), 1234.56);
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QStringLiteral("line small"), QString(), -0.3);
    // The same expectations run once under the normal locale and once under the comma locale, so
    // any reading of the data that follows the locale fails the second time.
    const auto check = [&] {
        // The comma is a thousands separator and is dropped, giving 1234.56. The split entry stays
        // because of its first line, not because of a total.
        EXPECT_EQ(kept(2, 1, 1, QStringLiteral("1,234.56")), QStringLiteral("big,split"));
        EXPECT_EQ(kept(2, 1, 1, QStringLiteral("12.50")), QStringLiteral("small"));
        EXPECT_EQ(kept(11, 1, 1, QStringLiteral("12.50")), QStringLiteral("small"));
        // Leading blanks and text after the number are ignored, so this reads as 100.
        EXPECT_EQ(kept(2, 3, 1, QStringLiteral(" 100abc")), QStringLiteral("big,split"));
        EXPECT_EQ(kept(2, 4, 0, QStringLiteral("100")), QStringLiteral("big,split"));
        EXPECT_EQ(kept(2, 1, 1, QStringLiteral("none")), QString());
        EXPECT_EQ(kept(2, 6, 1, QString()), QStringLiteral("big,small,split"));
        EXPECT_EQ(itemNames(TLMFilterCondition(2, 1, 1, QStringLiteral("1,234.56"))
                                .filterSplitLineItems(split->splitLineItems())),
                  QStringLiteral("line big"));
    };
    check();
    TestCommaLocale comma;
    // Should the locale not take effect, the second run would only repeat the first and prove
    // nothing, so the test stops here.
    ASSERT_TRUE(comma.isActive()) << comma.failure().toStdString();
    check();
}

TEST_F(FilterConditions, AmountsAsText)
{
    r.add("debit", -12.5);
    r.add("zero", 0);
    auto split = r.add("split");
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QStringLiteral("line"), QString(), 0.3);
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QStringLiteral("other"), QString(), 7);
    EXPECT_EQ(kept(11, 8, 1, QStringLiteral("-12.5")), QStringLiteral("debit"));
    // Equality compares numbers, whereas start, end and contain work on the text with two
    // decimals. The text is "-12.50", so "-12.5" could not equal it as a string but does begin it.
    EXPECT_EQ(kept(11, 1, 1, QStringLiteral("-12.5")), QStringLiteral("debit"));
    EXPECT_EQ(kept(11, 6, 1, QStringLiteral("0.00")), QStringLiteral("zero"));
    EXPECT_EQ(kept(11, 9, 1, QStringLiteral(".30")), QStringLiteral("split"));
    // The split entry stays although its first line reads 0.30: one line that passes is enough,
    // and the second reads 7.00.
    EXPECT_EQ(kept(11, 6, 0, QStringLiteral("0.30")), QStringLiteral("debit,zero,split"));
    EXPECT_EQ(itemNames(TLMFilterCondition(11, 6, 1, QStringLiteral("7.00"))
                            .filterSplitLineItems(split->splitLineItems())),
              QStringLiteral("other"));
    // Entries are written with the thread's decimal separator.
    TestCommaLocale comma;
    ASSERT_TRUE(comma.isActive()) << comma.failure().toStdString();
    // The data is compared as typed here, so it needs the decimal comma that the amount is now
    // written with.
    EXPECT_EQ(kept(11, 8, 1, QStringLiteral("-12,50")), QStringLiteral("debit"));
}

TEST_F(FilterConditions, ChecksAndEntryAttributes)
{
    auto check = r.add("check 1001");
    check->setIsCheck(true);
    check->setCheckNumber(1001);
    check->setIsDebit(true);
    check->setCleared(true);
    auto deposit = r.add("deposit");
    deposit->setIsDeposit(true);
    // A deposit with the same number as the check shows that a number alone is not enough: the
    // number conditions must leave it out, also when negated.
    deposit->setCheckNumber(1001);
    deposit->setIsLinked(true);
    deposit->setVoid(true);
    deposit->setTaxDeductible(true);
    auto other = r.add("check 7");
    other->setIsCheck(true);
    other->setCheckNumber(7);
    other->setReconciled(true);
    other->setIsImported(true);
    other->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QString(), QString(), 1);
    other->setSplit(true);
    // Category 4 reads its data as a yes or no, so " yes" and "5" are true and "0" is false.
    // Number conditions consider only checks, which is why negating 1001 gives check 7 and not the
    // deposit, yet empty data lets the deposit through. In category 90 the qualifier names the
    // attribute and the data plays no part; an unknown one such as 101 matches nothing.
    expectKept({
        {"is a check", 4, 7, 1, " yes", "check 1001,check 7"},
        {"is no check", 4, 7, 1, "0", "deposit"},
        {"a digit other than 0 is true", 4, 7, 0, "5", "deposit"},
        {"a check flag condition needs qualifier 7", 4, 1, 1, "t", ""},
        {"check number as text", 10, 1, 1, "1001", "check 1001"},
        {"negated check number keeps only checks", 10, 1, 0, "1001", "check 7"},
        {"check number start", 10, 8, 1, "10", "check 1001"},
        {"check number above", 10, 3, 1, "7", "check 1001"},
        {"check number below, negated", 10, 4, 0, "1000", "check 1001"},
        {"empty check number keeps all", 10, 3, 1, "", "check 1001,deposit,check 7"},
        {"deposit", 90, 100, 1, "ignored", "deposit"},
        {"debit", 90, 105, 1, "", "check 1001"},
        {"linked", 90, 110, 1, "", "deposit"},
        {"a check", 90, 120, 1, "", "check 1001,check 7"},
        {"resolved", 90, 130, 1, "", "check 1001"},
        {"reconciled", 90, 140, 1, "", "check 7"},
        {"void", 90, 150, 1, "", "deposit"},
        {"not void", 90, 150, 0, "", "check 1001,check 7"},
        {"tax-deductible", 90, 160, 1, "", "deposit"},
        {"imported", 90, 170, 1, "", "check 7"},
        {"split", 90, 180, 1, "", "check 7"},
        {"unknown attribute", 90, 101, 1, "", ""},
    });
}

TEST_F(FilterConditions, ConditionsFromDictionariesAndBack)
{
    // The missing "logic" key reads as 1, and numbers are accepted both as 64-bit and as plain
    // int.
    const TLMFilterCondition read(QVariantMap{{"category", qint64(90)}, {"qualifier", 150}, {"data", "x"}});
    EXPECT_EQ(read.category(), 90);
    EXPECT_EQ(read.logic(), 1);
    EXPECT_EQ(read.qualifier(), 150);
    EXPECT_EQ(read.data(), QStringLiteral("x"));
    const QVariantMap written = read.asDictionary();
    // Numbers are written back as 64-bit values whatever type they were read from, so the
    // comparison below starts from the written map and not from the one typed above.
    EXPECT_EQ(written.value("category").typeId(), QMetaType::LongLong);
    EXPECT_EQ(TLMFilterCondition(written).asDictionary(), written);
    // An empty map gives the same condition as the default constructor, so the two sets of
    // defaults must change together.
    EXPECT_EQ(TLMFilterCondition(QVariantMap()).asDictionary(), TLMFilterCondition().asDictionary());
}

} // namespace

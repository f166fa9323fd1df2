/*
 * Runs filters over small in-memory registers and compares the names or totals that come out.
 * makeFilter turns GroupSpecs into Description conditions, amountFilter builds Amount conditions,
 * and TestFilterRegister supplies the entries. Groups apply in order: logic 0 narrows what is
 * kept, logic 1 adds entries, which end up behind the narrowed ones. listByList spells that rule
 * out, and random filters are checked against it. The other tests cover split lines, totals,
 * currencies, list editing and dictionary copies.
 */
#include "model/filters/TLMFilter.h"

#include "foundation/collections/QVNSMutableArrayAdditions.h"
#include "model/TestFilterRegister.h"
#include "model/currencies/TLMCurrency.h"
#include "support/TestClock.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// A group given as its logic, its qualifier and the texts its Description conditions look for.
struct GroupSpec
{
    // 0 narrows, 1 adds; a group with logic 2 is skipped.
    int32_t logic;
    // 1 asks for every condition, 0 for at least one. With 2 no entry passes, while split lines
    // all do.
    int32_t qualifier;
    QStringList contains;
};

std::shared_ptr<TLMFilter> makeFilter(const QList<GroupSpec> &groups)
{
    auto filter = std::make_shared<TLMFilter>();
    for (const GroupSpec &spec : groups) {
        auto group = std::make_shared<TLMFilterConditionGroup>();
        group->setLogic(spec.logic);
        group->setQualifier(spec.qualifier);
        for (const QString &text : spec.contains)
            group->addConditionWithCategory(0, 1, 6, text);
        filter->addConditionGroup(group);
    }
    return filter;
}

class Filters : public ::testing::Test
{
protected:
    TestFilterRegister r;
};

TEST_F(Filters, GroupsNarrowAndAdd)
{
    for (const char *name : {"c1", "a2", "b1", "a1", "b2"})
        r.add(QString::fromLatin1(name));
    struct Case
    {
        const char *name;
        QList<GroupSpec> groups;
        const char *kept;
    };
    // Take the case where each entry is added once. The first group adds c1, b1 and a1. The second
    // looks for "a" among the entries not yet added, a2 and b2, and adds a2. Only b2 is left in
    // the narrowed part, which comes first: b2,c1,b1,a1,a2.
    const Case cases[] = {
        {"no group passes everything in order", {}, "c1,a2,b1,a1,b2"},
        {"every condition of no conditions passes everything", {{0, 1, {}}}, "c1,a2,b1,a1,b2"},
        {"any condition of no conditions passes nothing", {{0, 0, {}}}, ""},
        {"another qualifier passes no entry", {{0, 2, {"a"}}}, ""},
        {"every condition", {{0, 1, {"a", "1"}}}, "a1"},
        {"any condition, in input order", {{0, 0, {"a", "1"}}}, "c1,a2,b1,a1"},
        {"narrowing groups narrow in turn", {{0, 1, {"a"}}, {0, 1, {"2"}}}, "a2"},
        {"an adding group adds what the first rejected, after it",
         {{0, 1, {"a"}}, {1, 1, {"b"}}},
         "a2,a1,b1,b2"},
        {"an adding group before a narrowing one", {{1, 1, {"b"}}, {0, 1, {"a"}}}, "a2,a1,b1,b2"},
        {"only adding groups move what they add to the end", {{1, 1, {"b"}}}, "c1,a2,a1,b1,b2"},
        {"each entry is added once", {{1, 1, {"1"}}, {1, 1, {"a"}}}, "b2,c1,b1,a1,a2"},
        {"a group of another logic is skipped", {{2, 1, {"a"}}}, "c1,a2,b1,a1,b2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TestFilterRegister::names(makeFilter(c.groups)->filterEntries(r.entries)),
                  QString::fromLatin1(c.kept));
    }
}

// The and-set and or-set of groups applied list by list, as the filter's result is defined.
TLMFilterEntryList listByList(const TLMFilter &filter, const TLMFilterEntryList &input)
{
    using QVNSMutableArrayAdditions::removeObjectsInArray_Optimized;
    // andSet is what the narrowing groups still keep, at first the whole input; orSet is what the
    // adding groups took. Both are lists of their own, so the input stays as it was.
    TLMFilterEntryList andSet = input, orSet;
    for (const auto &group : filter.conditionGroups()) {
        if (group->logic() == 0) {
            // Entries already added are settled and take no part in later narrowing.
            removeObjectsInArray_Optimized(andSet, orSet);
            andSet = group->filterEntries(andSet);
        } else if (group->logic() == 1) {
            TLMFilterEntryList fresh = input;
            // An adding group chooses from the whole input, entries rejected earlier included,
            // less those already added, so no later group adds them again.
            removeObjectsInArray_Optimized(fresh, orSet);
            orSet.append(group->filterEntries(fresh));
        }
    }
    // An adding group after the last narrowing one may have taken entries that andSet still holds;
    // without this step they would be listed twice.
    removeObjectsInArray_Optimized(andSet, orSet);
    return andSet + orSet;
}

// Random filters of up to four groups of every logic and qualifier keep what applying their groups
// list by list keeps, in the same order.
TEST_F(Filters, OnePassKeepsWhatGroupsListByListKeep)
{
    // A fixed seed repeats the same entries and filters in each run, so the round number printed
    // on failure is enough to find the filter again.
    QRandomGenerator random(5);
    const QStringList letters{"a", "b", "c", "d"};
    for (int i = 0; i < 60; ++i) {
        QString description;
        for (int j = 0; j < 3; ++j)
            description += letters.at(int(random.bounded(4)));
        // The running number makes each name unique, as in "bca17", so comparing names compares
        // entries.
        r.add(description + QString::number(i));
    }
    for (int round = 0; round < 300; ++round) {
        QList<GroupSpec> groups;
        // bounded(n) gives 0 to n-1: up to four groups, logic and qualifier from 0 to 2, and up to
        // two conditions. Skipped groups, qualifier 2 and groups without conditions are thus part
        // of the mix.
        for (int g = 0, count = int(random.bounded(5)); g < count; ++g) {
            GroupSpec spec{int32_t(random.bounded(3)), int32_t(random.bounded(3)), {}};
            for (int c = 0, conditions = int(random.bounded(3)); c < conditions; ++c)
                spec.contains.append(letters.at(int(random.bounded(4))));
            groups.append(spec);
        }
        const auto filter = makeFilter(groups);
        ASSERT_EQ(TestFilterRegister::names(filter->filterEntries(r.entries)),
                  TestFilterRegister::names(listByList(*filter, r.entries)))
            << "round " << round;
    }
}

// A missing entry is left out wherever it stands, and a filter that keeps the whole list answers
// that list itself rather than a copy of it.
TEST_F(Filters, MissingEntriesGoAndAWholeListIsShared)
{
    for (const char *name : {"a1", "a2", "a3"})
        r.add(QString::fromLatin1(name));
    const auto everything = makeFilter({{0, 1, {"a"}}});
    for (const qsizetype at : {0, 1, 3}) {
        SCOPED_TRACE(at);
        TLMFilterEntryList withGap = r.entries;
        withGap.insert(at, nullptr);
        EXPECT_EQ(TestFilterRegister::names(everything->filterEntries(withGap)), QStringLiteral("a1,a2,a3"));
    }
    const TLMFilterEntryList kept = everything->filterEntries(r.entries);
    // Equal data addresses mean that both lists share one buffer; a rebuilt list would have its
    // own, even with the same contents.
    EXPECT_EQ(kept.constData(), r.entries.constData());
    EXPECT_EQ(TestFilterRegister::names(makeFilter({{0, 1, {"3"}}})->filterEntries(r.entries)),
              QStringLiteral("a3"));
}

// Lines taken by an adding group stay where they stand in the split, whereas added entries move to
// the end.
TEST_F(Filters, SplitLineItemsKeepTheirOrder)
{
    auto entry = r.add(QStringLiteral("split"));
    for (const char *name : {"c1", "a2", "b1", "a1"})
        entry->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QString::fromLatin1(name), QString(), 1);
    const auto lines = [&](const QList<GroupSpec> &groups) {
        QStringList names;
        for (const auto &item : makeFilter(groups)->filterSplitLineItems(entry->splitLineItems()))
            names.append(item->description());
        return names.join(QLatin1Char(','));
    };
    EXPECT_EQ(lines({}), QStringLiteral("c1,a2,b1,a1"));
    // The first group keeps a2 and a1, the second adds c1, b1 and a1, and all four come out in
    // their own order. Entries of these names would give a2,c1,b1,a1.
    EXPECT_EQ(lines({{0, 1, {"a"}}, {1, 1, {"1"}}}), QStringLiteral("c1,a2,b1,a1"));
    EXPECT_EQ(lines({{0, 1, {"a"}}, {1, 1, {"b"}}}), QStringLiteral("a2,b1,a1"));
    EXPECT_EQ(lines({{0, 0, {"b", "2"}}}), QStringLiteral("a2,b1"));
    EXPECT_EQ(lines({{0, 0, {}}}), QString());
    // Qualifier 2 lets every line pass although none contains the text; with entries the same
    // qualifier passes nothing.
    EXPECT_EQ(lines({{0, 2, {"zzz"}}}), QStringLiteral("c1,a2,b1,a1"));
}

// A filter of one narrowing group whose Amount conditions each apply to what the one before kept.
std::shared_ptr<TLMFilter> amountFilter(const QList<std::pair<int32_t, const char *>> &conditions)
{
    // The group keeps its default logic and qualifier. Among the condition qualifiers used below,
    // 3 means above the amount, 4 below it and 1 equal to it.
    auto filter = std::make_shared<TLMFilter>();
    auto group = std::make_shared<TLMFilterConditionGroup>();
    for (const auto &[qualifier, data] : conditions)
        group->addConditionWithCategory(2, 1, qualifier, QString::fromLatin1(data));
    filter->addConditionGroup(group);
    return filter;
}

TEST_F(Filters, TotalsOfWhatPasses)
{
    const TestClock clock(QDateTime(QDate(2024, 1, 17), QTime(12, 0)));
    r.add(QStringLiteral("big"), 200);
    r.add(QStringLiteral("void"), 300)->setVoid(true);
    r.add(QStringLiteral("later"), 400)->setDate(20240118);
    auto split = r.add(QStringLiteral("split"));
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QString(), QString(), 10);
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QString(), QString(), 2);
    r.add(QStringLiteral("small"), 1);

    const auto everything = makeFilter({});
    // 200 + 400 + (10 + 2) + 1 = 613, without the void 300. Today's total also leaves out the 400
    // dated the day after the clock's: 213.
    EXPECT_EQ(everything->filterAndTotalEntries(r.entries), 613.0);
    EXPECT_EQ(everything->filterAndTodaysTotalEntries(r.entries), 213.0);
    EXPECT_EQ(everything->filterAndTotalEntries({}), 0.0);
    // A split entry adds only the lines that pass.
    EXPECT_EQ(amountFilter({{3, "5"}})->filterAndTotalEntries(r.entries), 610.0);
    // Above 5 and below 3: the split entry passes (a line of each), but no line passes both.
    const auto neither = amountFilter({{3, "5"}, {4, "3"}});
    EXPECT_EQ(TestFilterRegister::names(neither->filterEntries(r.entries)), QStringLiteral("split"));
    EXPECT_EQ(neither->filterAndTotalEntries(r.entries), 0.0);
    // A void entry that passes is listed and adds nothing.
    const auto onlyVoid = amountFilter({{1, "300"}});
    EXPECT_EQ(TestFilterRegister::names(onlyVoid->filterEntries(r.entries)), QStringLiteral("void"));
    EXPECT_EQ(onlyVoid->filterAndTotalEntries(r.entries), 0.0);
    EXPECT_EQ(onlyVoid->filterAndTotalEntries(r.entries, nullptr), 0.0);
}

// Each account's run of entries is converted once from the account's currency.
TEST_F(Filters, TotalsInABaseCurrency)
{
    const TestClock clock(QDateTime(QDate(2024, 1, 17), QTime(12, 0)));
    TLMAccount abroad;
    abroad.setName(QStringLiteral("Abroad"));
    auto foreign = std::make_shared<TLMCurrency>();
    // Amounts are multiplied by the rate on the way to the base currency and divided by it on the
    // way back, so 1 abroad is 0.4 at home.
    ASSERT_TRUE(foreign->setRate(0.4));
    abroad.setCurrency(foreign);
    auto base = std::make_shared<TLMCurrency>();
    r.account.setCurrency(base);
    r.add(QStringLiteral("home"), 10);
    r.add(QStringLiteral("abroad 1"), 0.01, &abroad);
    r.add(QStringLiteral("home later"), 5)->setDate(20240120);
    r.add(QStringLiteral("abroad 2"), 0.01, &abroad);
    r.add(QStringLiteral("abroad void"), 100, &abroad)->setVoid(true);
    r.add(QStringLiteral("abroad 3"), 0.01, &abroad)->setDate(20240102);

    const auto everything = makeFilter({});
    // 0.03 at the rate 0.4 is 0.012, rounded once to 0.01 (a conversion per entry would give 0).
    EXPECT_DOUBLE_EQ(everything->filterAndTotalEntries(r.entries, base.get()), 15.01);
    // The 5 dated 20 January is still to come, which leaves 10 + 0.01. The entry dated the 2nd
    // counts although it stands last in the list.
    EXPECT_DOUBLE_EQ(everything->filterAndTodaysTotalEntries(r.entries, base.get()), 10.01);
    // 15 / 0.4 = 37.5, plus the 0.03 that is already in this currency.
    EXPECT_DOUBLE_EQ(everything->filterAndTotalEntries(r.entries, foreign.get()), 37.53);
    EXPECT_DOUBLE_EQ(everything->filterAndTotalEntries(r.entries), 15.03);
    EXPECT_EQ(everything->filterAndTotalEntries({}, base.get()), 0.0);
}

TEST(TLMFilter, GroupAndConditionListsHoldEachOnce)
{
    TLMFilterConditionGroup group;
    // A null text is refused, while an empty one makes a condition.
    EXPECT_EQ(group.addConditionWithCategory(0, 1, 6, QString()), nullptr);
    const auto condition = group.addConditionWithCategory(0, 1, 6, QStringLiteral(""));
    ASSERT_NE(condition, nullptr);
    // The group already holds this condition, so adding it again changes nothing, and null is
    // ignored. With the new condition after them that makes two.
    group.addCondition(condition);
    group.addCondition(nullptr);
    group.addCondition(std::make_shared<TLMFilterCondition>());
    EXPECT_EQ(group.conditions().size(), 2);
    // Valid indexes are 0 and 1 here; one outside that range removes nothing.
    group.removeConditionAtIndex(-1);
    group.removeConditionAtIndex(2);
    EXPECT_EQ(group.conditions().size(), 2);
    group.removeConditionAtIndex(0);
    EXPECT_NE(group.conditions().first(), condition);

    TLMFilter filter;
    auto added = std::make_shared<TLMFilterConditionGroup>();
    filter.addConditionGroup(added);
    filter.addConditionGroup(added);
    filter.addConditionGroup(nullptr);
    EXPECT_EQ(filter.conditionGroups().size(), 1);
}

// The editable copy of a smart folder shares nothing with it and belongs to no account.
TEST_F(Filters, CopiesGoThroughTheDictionaryForm)
{
    auto filter = makeFilter({{0, 1, {"a", "b"}}, {1, 0, {"c"}}});
    filter->setName(QStringLiteral("Mine"));
    filter->setIdee(QVUIIDMake(3, 4));
    filter->setAccount(&r.account);
    filter->setModifiedDate(42.5);
    filter->conditionGroups().first()->setIdee(QVUIIDMake(3, 5));

    const QVariantMap dictionary = filter->asDictionary();
    EXPECT_EQ(QVUIIDAdditions::asUIID(dictionary.value("account").toByteArray()), r.account.idee());
    const auto copy = TLMFilter::filterWithFilter(filter.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->asDictionary().value("conditionGroups"), dictionary.value("conditionGroups"));
    EXPECT_EQ(copy->name(), QStringLiteral("Mine"));
    EXPECT_EQ(copy->idee(), QVUIIDMake(3, 4));
    EXPECT_EQ(copy->modifiedDate(), 42.5);
    EXPECT_EQ(copy->account(), nullptr);
    EXPECT_TRUE(QVUIIDIsNull(QVUIIDAdditions::asUIID(copy->asDictionary().value("account").toByteArray())));
    // Changes the copy at its deepest level; a condition shared by the two would change in the
    // filter as well.
    copy->conditionGroups().first()->conditions().first()->setData(QStringLiteral("changed"));
    EXPECT_EQ(filter->conditionGroups().first()->conditions().first()->data(), QStringLiteral("a"));
    EXPECT_EQ(TLMFilter::filterWithFilter(nullptr), nullptr);

    // What is missing keeps the value of a new filter; groups are read only from an array.
    const TLMFilter empty(QVariantMap{{"conditionGroups", "not an array"}});
    EXPECT_EQ(empty.name(), QString(""));
    EXPECT_TRUE(QVUIIDIsNull(empty.idee()));
    EXPECT_TRUE(empty.conditionGroups().isEmpty());
    // The 5 is no dictionary and is passed over. The map makes a group with logic 1 and, as it
    // names no qualifier, the default 1.
    const TLMFilter skipped(QVariantMap{{"conditionGroups", QVariantList{5, QVariantMap{{"logic", 1}}}}});
    ASSERT_EQ(skipped.conditionGroups().size(), 1);
    EXPECT_EQ(skipped.conditionGroups().first()->logic(), 1);
    EXPECT_EQ(skipped.conditionGroups().first()->qualifier(), 1);
}

} // namespace

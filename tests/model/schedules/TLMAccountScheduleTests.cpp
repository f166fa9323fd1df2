/*
 * Checks the schedule type through its dictionary form and its setters, with the clock fixed
 * wherever a default depends on today. Each test builds a schedule from nothing or from a plain
 * entry's dictionary, adds the keys it cares about, and reads the result back through getters. The
 * helpers keep those dictionaries uniform and turn committed records into short strings, so one
 * list comparison covers both order and content. Rule codes are mostly compared as raw numbers,
 * which pins the values that stored dictionaries use.
 */
#include "model/accounts/TLMAccount.h"
#include "model/schedules/TLMAccountSchedule.h"

#include "support/TestClock.h"
#include "support/TestLogCapture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace QVUIIDAdditions;

namespace {

// Wednesday 17 January 2024, midday in New York.
const QDateTime kWednesday17January(QDate(2024, 1, 17), QTime(17, 0), Qt::UTC);

// Entry and linked entry go in as data, the date as a plain number such as 20240110. The linked
// entry is the same in every record, so tests tell records apart by date and entry.
QVariantMap committedOccurrence(int32_t date, const QVUIID &entry = QVUIIDMake(1, 1))
{
    return {{QStringLiteral("entry"), dataWithUIID(entry)},
            {QStringLiteral("linkedEntry"), dataWithUIID(QVUIIDMake(2, 2))},
            {QStringLiteral("committedDate"), date}};
}

// The dictionary of a plain entry: every entry key, none of the schedule's.
QVariantMap entryKeysOnly()
{
    // Letting the entry write its own dictionary leaves nothing of the entry part missing, so the
    // log lines a test sees come from the schedule's keys.
    TLMAccountEntry entry;
    entry.setIdee(QVUIIDMake(0, 10001));
    entry.setDate(20240105);
    entry.setAmount(-40);
    entry.setDescription(QStringLiteral("Rent"));
    return entry.asDictionary();
}

// Gives each record as date/entry number, for example 20240110/1, in the order the schedule holds
// them. The creator is left out, so records that differ by creator alone look the same here.
QStringList committedDates(const TLMAccountSchedule &schedule)
{
    QStringList dates;
    for (const TLMCommittedEntryRecord &record : schedule.committedEntries())
        dates.append(QString::number(record.committedDate()) + QLatin1Char('/') +
                     QString::number(record.entry().number));
    return dates;
}

// The defaults depend on the clock: on the 17th the day mask is 1 << 16, which is 0x10000.
TEST(TLMAccountSchedule, ANewScheduleRepeatsMonthlyOnTodaysDayForever)
{
    const TestClock clock(kWednesday17January);
    const TLMAccountSchedule schedule;
    EXPECT_EQ(schedule.repeatIntervalType(), TLMAccountSchedule::Monthly);
    EXPECT_EQ(schedule.repeatInterval(), 1);
    EXPECT_EQ(schedule.repeatUntilType(), TLMAccountSchedule::Forever);
    EXPECT_EQ(schedule.repeatUntil(), 1);
    EXPECT_EQ(schedule.customIntervalType(), 10);
    EXPECT_EQ(schedule.customIntervalQualifier(), 1);
    EXPECT_EQ(schedule.customIntervalData(), 0x10000);
    EXPECT_EQ(schedule.alternateDayStyle(), 0);
    EXPECT_TRUE(schedule.committedEntries().isEmpty());
    // -2 is the value of a cache without a date; recacheNextEntryDate() goes back to it too.
    EXPECT_EQ(schedule.cachedNextEntryDate(), -2);
    EXPECT_EQ(schedule.pendingCountCache().date, 0);
    EXPECT_EQ(schedule.pendingCountCache().count, 0);

    // The first and the last day of a month are the lowest and the highest bit.
    struct Case
    {
        QDate today;
        int32_t data;
    };
    // Day 1 gives 1 << 0 = 0x1 and day 31 gives 1 << 30 = 0x40000000, so bit 31, the sign bit of
    // the int32_t, stays unused.
    for (const Case &c : {Case{QDate(2024, 2, 1), 0x1}, Case{QDate(2024, 1, 31), 0x40000000}}) {
        SCOPED_TRACE(c.today.toString().toStdString());
        // Noon in the system's own zone makes the local date the case's date wherever the test
        // runs.
        const TestClock day(QDateTime(c.today, QTime(12, 0), QTimeZone::systemTimeZone()));
        EXPECT_EQ(TLMAccountSchedule().customIntervalData(), c.data);
    }
}

TEST(TLMAccountSchedule, MissingRuleKeysKeepTheDefaultsAndAreLoggedInReadingOrder)
{
    const TestClock clock(kWednesday17January);
    TestLogCapture log;
    const TLMAccountSchedule schedule(entryKeysOnly());
    // The whole list is compared, so a changed reading order or an extra line fails. The absent
    // committedEntries key is not reported.
    EXPECT_EQ(log.lines(),
              QStringList({"No repeatIntervalType found for schedule.",
                           "No repeatInterval found for schedule.", "No repeatUntilType found for schedule.",
                           "No repeatUntil found for schedule.", "No customIntervalType found for schedule.",
                           "No customIntervalQualifier found for schedule.",
                           "No customIntervalData found for schedule.",
                           "No alternateDayStyle found for schedule."}));
    EXPECT_EQ(schedule.description(), QStringLiteral("Rent"));
    EXPECT_EQ(schedule.date(), 20240105);
    // The same defaults as in a new schedule, here as stored codes: 4 for Monthly and 1 for
    // Forever.
    EXPECT_EQ(schedule.repeatIntervalType(), 4);
    EXPECT_EQ(schedule.customIntervalData(), 0x10000);
    EXPECT_EQ(schedule.repeatUntilType(), 1);

    // A rule value that is no number counts as missing; a present one is taken.
    QVariantMap dictionary = entryKeysOnly();
    dictionary.insert(QStringLiteral("repeatIntervalType"), 22);
    // A list holding 3 is not unwrapped: the interval stays at its default of 1 and the key is
    // logged as missing.
    dictionary.insert(QStringLiteral("repeatInterval"), QVariantList{3});
    log.clear();
    const TLMAccountSchedule custom(dictionary);
    EXPECT_EQ(custom.repeatIntervalType(), 22);
    EXPECT_EQ(custom.repeatInterval(), 1);
    EXPECT_EQ(log.lines().value(0), QStringLiteral("No repeatInterval found for schedule."));
    // Eight rule keys less the accepted repeatIntervalType leave seven lines, and repeatInterval
    // moves up to be the first.
    EXPECT_EQ(log.lines().size(), 7);
}

TEST(TLMAccountSchedule, CommittedRecordsComeOutSortedByDate)
{
    struct Case
    {
        const char *name;
        QVariant records;
        QStringList expected; // date/entry number
    };
    // The key is removed altogether, so the 0 expected below has to come from the reader and not
    // from the dictionary.
    QVariantMap withoutDate = committedOccurrence(0, QVUIIDMake(1, 7));
    withoutDate.remove(QStringLiteral("committedDate"));
    const Case cases[] = {
        {"listed out of order",
         QVariantList{committedOccurrence(20240310, QVUIIDMake(1, 3)),
                      committedOccurrence(20240110, QVUIIDMake(1, 1)),
                      committedOccurrence(20240210, QVUIIDMake(1, 2))},
         {"20240110/1", "20240210/2", "20240310/3"}},
        {"two of one date both stay, in the order listed",
         QVariantList{committedOccurrence(20240210, QVUIIDMake(1, 5)),
                      committedOccurrence(20240110, QVUIIDMake(1, 4)),
                      committedOccurrence(20240210, QVUIIDMake(1, 6))},
         {"20240110/4", "20240210/5", "20240210/6"}},
        {"without a date: 0, first",
         QVariantList{committedOccurrence(20240110), withoutDate},
         {"0/7", "20240110/1"}},
        {"an element that is no dictionary is no record",
         QVariantList{QStringLiteral("20240110"), committedOccurrence(20240110)},
         {"20240110/1"}},
        {"a value that is no array gives none", QVariant(committedOccurrence(20240110)), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap dictionary = entryKeysOnly();
        dictionary.insert(QStringLiteral("committedEntries"), c.records);
        // An empty expected list stands for no records at all, as when the value is a single
        // dictionary instead of an array.
        EXPECT_EQ(committedDates(TLMAccountSchedule(dictionary)), c.expected);
    }

    // A record without its entry is kept, unlike an element that is no dictionary: the entry
    // becomes a null identifier and the linked entry is still read.
    QVariantMap withoutEntry = committedOccurrence(20240110);
    withoutEntry.remove(QStringLiteral("entry"));
    QVariantMap dictionary = entryKeysOnly();
    dictionary.insert(QStringLiteral("committedEntries"), QVariantList{withoutEntry});
    const TLMAccountSchedule schedule(dictionary);
    // Stops the test here if the record was dropped, since the next lines index element 0.
    ASSERT_EQ(schedule.committedEntries().size(), 1);
    EXPECT_EQ(schedule.committedEntries()[0].entry().creator, QVUIIDNullCreator);
    EXPECT_EQ(schedule.committedEntries()[0].linkedEntry(), QVUIIDMake(2, 2));
}

TEST(TLMAccountSchedule, AScheduleIsNeverReconciledImportedOrVoid)
{
    QVariantMap dictionary = entryKeysOnly();
    const int32_t kept =
        TLMAccountEntry::DebitFlag | TLMAccountEntry::ClearedFlag | TLMAccountEntry::CheckFlag;
    // The three raw bits must be gone after reading while the named flags survive. The exact
    // comparison catches both a bit left in and a bit too many taken out.
    dictionary.insert(QStringLiteral("entryFlags"), kept | 0x4000 | 0x2000 | 0x80);
    EXPECT_EQ(TLMAccountSchedule(dictionary).entryFlags(), kept);
}

TEST(TLMAccountSchedule, ACopyIsAScheduleWithTheSameRecordAndFreshCaches)
{
    const TestClock clock(kWednesday17January);
    // Declared before the schedules that keep its pointer, so it is destroyed after them.
    TLMAccount account;
    TLMAccountSchedule schedule;
    schedule.setAccount(&account);
    schedule.setIdee(QVUIIDMake(0, 10002));
    schedule.setDate(20240131);
    schedule.setIsLinked(true);
    schedule.setLinkedAccount(QVUIIDMake(1, 9));
    schedule.addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QStringLiteral("A"), -2);
    schedule.setRepeatIntervalType(23);
    schedule.setRepeatInterval(2);
    schedule.setCustomIntervalType(0);
    // The value is 0x18001, with bits set above and below the sixteenth, so a copy that narrowed
    // it to 16 bits would differ.
    schedule.setCustomIntervalQualifier(0x8001 | (1 << 16));
    schedule.setCustomIntervalData(0x7f);
    schedule.setRepeatUntilType(2);
    schedule.setRepeatUntil(12);
    schedule.setAlternateDayStyle(2);
    // Committed records enter through the dictionary, so the schedule is written out, extended and
    // read back as the source. The later date is listed first, which lets the copy's order be
    // checked as well.
    QVariantMap dictionary = schedule.asDictionary();
    dictionary.insert(QStringLiteral("committedEntries"),
                      QVariantList{committedOccurrence(20240228, QVUIIDMake(1, 2)),
                                   committedOccurrence(20240131, QVUIIDMake(1, 1))});
    TLMAccountSchedule source(dictionary);
    source.setAccount(&account);
    // Both caches get values unlike the fresh ones; otherwise a copy that carried them over would
    // go unnoticed.
    source.setCachedNextEntryDate(20240331);
    source.setPendingCountCache({20240117, source.modifiedDate(), 3});

    // Through the entry's interface, as any holder of entries copies.
    const TLMAccountEntry &asEntry = source;
    // The cast fails if copy() yields a plain entry, which would lose the repeat rule.
    const auto copy = std::dynamic_pointer_cast<TLMAccountSchedule>(asEntry.copy());
    ASSERT_NE(copy, nullptr);
    // One comparison covers everything the dictionary records; the account pointer and the caches
    // are checked separately below.
    EXPECT_EQ(copy->asDictionary(), source.asDictionary());
    EXPECT_EQ(copy->account(), &account);
    EXPECT_EQ(committedDates(*copy), QStringList({"20240131/1", "20240228/2"}));
    EXPECT_EQ(copy->splitLineItems().size(), 1);
    // The line must point at the copy. A pointer to the source would dangle once the source is
    // destroyed.
    EXPECT_EQ(copy->splitLineItems()[0]->entry(), copy.get());
    EXPECT_EQ(copy->cachedNextEntryDate(), -2);
    EXPECT_EQ(copy->pendingCountCache().date, 0);
    EXPECT_EQ(copy->pendingCountCache().modifiedDate, 0);
    EXPECT_EQ(copy->pendingCountCache().count, 0);

    // Recaching throws the stored 20240331 away and leaves the cache at -2.
    source.recacheNextEntryDate();
    EXPECT_EQ(source.cachedNextEntryDate(), -2);
}

TEST(TLMAccountSchedule, RuleQueriesFollowTheRepeatCode)
{
    struct Case
    {
        int32_t code;
        int32_t customIntervalType;
        bool alternateDays;
        bool customized;
    };
    // For codes 22 and 23 alternate days also depend on the custom form: allowed with 10, the
    // default, and not with 0, while customizing is allowed with both. The last row holds codes
    // for which both answers are no, a negative one among them.
    const Case cases[] = {
        {0, 10, false, false}, {1, 10, false, false},  {2, 10, false, false},  {3, 10, false, false},
        {4, 10, true, false},  {5, 10, true, true},    {6, 10, true, false},   {10, 10, true, true},
        {11, 10, true, false}, {20, 10, false, false}, {21, 10, false, true},  {22, 10, true, true},
        {22, 0, false, true},  {23, 10, true, true},   {23, 0, false, true},   {24, 10, false, true},
        {7, 10, false, false}, {25, 10, false, false}, {-1, 10, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << ", form " << c.customIntervalType);
        // A new schedule for each row keeps settings of one case out of the next.
        TLMAccountSchedule schedule;
        schedule.setRepeatIntervalType(c.code);
        schedule.setCustomIntervalType(c.customIntervalType);
        EXPECT_EQ(schedule.canUseAlternateDays(), c.alternateDays);
        EXPECT_EQ(schedule.canBeCustomized(), c.customized);
    }
}

} // namespace

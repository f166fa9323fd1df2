/*
 * Checks the upgrade of old account dictionaries to version 28. updateAccountDictionary takes the
 * version from the dictionary itself, while updateAccountDictionaryFromVersion is told where to
 * start; both change the dictionary in place. Most tests build a dictionary with just the keys one
 * step touches, run the upgrade and read the result through small lookup helpers. The fixture
 * moves the home folder, because one step reads an old preferences file from there, and it
 * captures the log, where malformed parts are reported while the rest is still upgraded.
 */
#include "model/accounts/TLMAccount.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "platform/QVPropertyList.h"

#include "support/TestLogCapture.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The least an entry needs for the numbering steps. Flags of 0 mean an entry that is not linked;
// 0x4 marks a linked one.
QVariantMap entryDictionary(int number, int flags = 0)
{
    return {{QStringLiteral("number"), number}, {QStringLiteral("entryFlags"), flags}};
}

// Keeps the order of the entries. An entry without a number reads as 0, and a dictionary without a
// list of entries gives an empty result.
QList<int> upgradedNumbers(const QVariantMap &dictionary)
{
    QList<int> result;
    for (const QVariant &element : dictionary.value(QStringLiteral("entries")).toList())
        result.append(element.toMap().value(QStringLiteral("number")).toInt());
    return result;
}

// value(0) on an empty list gives an invalid QVariant and so an empty map. A missing entry
// therefore shows up as a failed expectation and not as a crash; firstSchedule works the same way.
QVariantMap firstEntry(const QVariantMap &dictionary)
{
    return dictionary.value(QStringLiteral("entries")).toList().value(0).toMap();
}

QVariantMap firstSchedule(const QVariantMap &dictionary)
{
    return dictionary.value(QStringLiteral("schedules")).toList().value(0).toMap();
}

// Points the home folder at an empty folder of its own, where the old preferences file may be put.
class AccountDictionaryUpgrade : public ::testing::Test
{
protected:
    // The old value is saved in the initializer list, before the body overwrites the variable.
    // m_home is a member and thus already exists when its path is used.
    AccountDictionaryUpgrade() : m_savedHome(qgetenv("HOME")) { qputenv("HOME", m_home.path().toUtf8()); }
    // The body runs before the members are destroyed, so HOME no longer points at the temporary
    // folder when that is deleted.
    ~AccountDictionaryUpgrade() override { qputenv("HOME", m_savedHome); }

    // The path below the home folder has to be the one the upgrade looks in. Call this before the
    // upgrade. A failed ASSERT ends only this helper, not the test that called it.
    void writeOldPreferences(const QVariantMap &preferences)
    {
        const QString folder = m_home.filePath(QStringLiteral("Library/Preferences/Quorvex"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QVPropertyListWriteXMLToFile(preferences,
                                                 folder + QStringLiteral("/Tallomir Preferences"), true));
    }

    QTemporaryDir m_home;
    QByteArray m_savedHome;
    // Captures from the start of the fixture and collects over the whole test. A test that counts
    // lines for one of several upgrades has to clear it first.
    TestLogCapture log;
};

TEST_F(AccountDictionaryUpgrade, WithoutVersionTheDictionaryCountsAsCurrent)
{
    // The equal numbers 3 and 3 are the probe: a dictionary from version 1 would have one of them
    // changed, so finding both shows that no numbering step ran.
    QVariantMap dictionary{{QStringLiteral("entries"), QVariantList{entryDictionary(3), entryDictionary(3)}}};
    // The return value is the pointer passed in, not a new dictionary, and null simply gives null
    // back.
    EXPECT_EQ(TLMAccount::updateAccountDictionary(&dictionary), &dictionary);
    EXPECT_EQ(dictionary.value(QStringLiteral("version")).toInt(), 28);
    // The key was absent before; the upgrade fills it with -1.
    EXPECT_EQ(dictionary.value(QStringLiteral("number")).toInt(), -1);
    EXPECT_EQ(upgradedNumbers(dictionary), (QList<int>{3, 3}));
    EXPECT_EQ(TLMAccount::updateAccountDictionary(nullptr), nullptr);
}

// The first holder of a number keeps it. The largest number is 5, so the second 3 becomes 6 and
// the second 5 becomes 7, and numberCount is left at 8, the next free number.
TEST_F(AccountDictionaryUpgrade, VersionOneGivesDuplicateNumbersNewOnesAboveTheLargest)
{
    QVariantMap dictionary{{QStringLiteral("version"), 1},
                           {QStringLiteral("entries"), QVariantList{entryDictionary(3), entryDictionary(5),
                                                                    entryDictionary(3), entryDictionary(5)}}};
    TLMAccount::updateAccountDictionary(&dictionary);
    EXPECT_EQ(upgradedNumbers(dictionary), (QList<int>{3, 5, 6, 7}));
    EXPECT_EQ(dictionary.value(QStringLiteral("numberCount")).toInt(), 8);
    EXPECT_EQ(dictionary.value(QStringLiteral("version")).toInt(), 28);
}

TEST_F(AccountDictionaryUpgrade, StepThreeRenumbersAnUnlinkedDuplicateAfterIncreasingTheCount)
{
    QVariantMap pair{{QStringLiteral("numberCount"), 4},
                     {QStringLiteral("entries"), QVariantList{entryDictionary(4), entryDictionary(4)}}};
    TLMAccount::updateAccountDictionaryFromVersion(pair, 3);
    // Here the first holder is the one that changes. After it has become 6 no other entry holds 4,
    // so the second keeps its number. Unlike in version 1, the count ends at the last number given
    // out and not one above it.
    EXPECT_EQ(upgradedNumbers(pair), (QList<int>{6, 4}));
    EXPECT_EQ(pair.value(QStringLiteral("numberCount")).toInt(), 6);

    QVariantMap dictionary{{QStringLiteral("numberCount"), 4},
                           {QStringLiteral("entries"),
                            QVariantList{entryDictionary(4), entryDictionary(4), entryDictionary(4, 0x4)}}};
    // The first entry has two others with the number 4 and gets 7. The second then has only the
    // linked one left, so the count moves from 7 to 8. The linked entry is by now alone with 4 and
    // keeps it.
    TLMAccount::updateAccountDictionaryFromVersion(dictionary, 3);
    // Each other entry holding the number moves the count on once more before it is given out.
    EXPECT_EQ(upgradedNumbers(dictionary), (QList<int>{7, 8, 4}));
    EXPECT_EQ(dictionary.value(QStringLiteral("numberCount")).toInt(), 8);
}

TEST_F(AccountDictionaryUpgrade, StepTwoTakesTypesFromTheOldPreferencesAndSetsEntryFlags)
{
    const QVariantList types{QVariantMap{{QStringLiteral("name"), QStringLiteral("ATM")}}};
    // The file has types but no inactiveTypes. The first are taken over unchanged, the second stay
    // absent and cause the log line, which names the account.
    writeOldPreferences({{QStringLiteral("types"), types}});
    QVariantMap dictionary{
        {QStringLiteral("name"), QStringLiteral("Checking")},
        {QStringLiteral("entries"),
         QVariantList{QVariantMap{{QStringLiteral("number"), 2},
                                  {QStringLiteral("isCheck"), true},
                                  {QStringLiteral("isDebit"), true}},
                      QVariantMap{{QStringLiteral("number"), 1}, {QStringLiteral("isDebit"), false}}}}};
    TLMAccount::updateAccountDictionaryFromVersion(dictionary, 2);
    EXPECT_EQ(dictionary.value(QStringLiteral("types")), QVariant(types));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("inactiveTypes")));
    EXPECT_TRUE(log.contains(QStringLiteral("No inactiveTypes found while upgrading account Checking.  This "
                                            "could cause inconsistent behavior.")));
    const QVariantList entries = dictionary.value(QStringLiteral("entries")).toList();
    // 0x11 is 0x1 for a debit plus 0x10 for a check. The other entry has isDebit false and gets
    // 0x2, the deposit flag.
    EXPECT_EQ(entries.value(0).toMap().value(QStringLiteral("entryFlags")).toInt(), 0x11);
    EXPECT_EQ(entries.value(1).toMap().value(QStringLiteral("entryFlags")).toInt(), 0x2);
    // One above the largest number, which is 2 and belongs to the first entry; the order of the
    // entries does not matter.
    EXPECT_EQ(dictionary.value(QStringLiteral("numberCount")).toInt(), 3);
}

TEST_F(AccountDictionaryUpgrade, StepTwoWithoutTheOldPreferencesGoesOnAsForAnUnreadableFile)
{
    QVariantMap dictionary{{QStringLiteral("entries"), QVariantList{entryDictionary(1)}}};
    TLMAccount::updateAccountDictionaryFromVersion(dictionary, 2);
    EXPECT_FALSE(dictionary.contains(QStringLiteral("types")));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("inactiveTypes")));
    // The warning is meant for a preferences file that was read but lacks the list. With no file
    // at all there is none.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("inactiveTypes")).isEmpty());
    // The entry has no isDebit, which counts as false, so it becomes a deposit and the flags of 0
    // it came with are replaced.
    EXPECT_EQ(firstEntry(dictionary).value(QStringLiteral("entryFlags")).toInt(), 0x2);
}

// Amounts are rounded to two decimals in the starting balance, the entries and their split
// amounts: 10.556 gives 10.56 and -2.346 gives -2.35. NaN and the text "twelve" stay as they are
// and are logged once each, hence two lines.
TEST_F(AccountDictionaryUpgrade, StepFourRoundsOnlyFiniteAmounts)
{
    QVariantMap split{{QStringLiteral("amounts"), QVariantList{1.006, -2.346}}};
    QVariantMap dictionary{
        {QStringLiteral("startingBalance"), 10.556},
        {QStringLiteral("entries"),
         QVariantList{QVariantMap{{QStringLiteral("amount"), 3.014}, {QStringLiteral("split"), split}},
                      QVariantMap{{QStringLiteral("amount"), std::numeric_limits<double>::quiet_NaN()}},
                      QVariantMap{{QStringLiteral("amount"), QStringLiteral("twelve")}}}}};
    TLMAccount::updateAccountDictionaryFromVersion(dictionary, 4);
    EXPECT_DOUBLE_EQ(dictionary.value(QStringLiteral("startingBalance")).toDouble(), 10.56);
    const QVariantList entries = dictionary.value(QStringLiteral("entries")).toList();
    const QVariantMap first = entries.value(0).toMap();
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("amount")).toDouble(), 3.01);
    // Read under the old split key, which is still there after the upgrade.
    const QVariantList amounts =
        first.value(QStringLiteral("split")).toMap().value(QStringLiteral("amounts")).toList();
    EXPECT_DOUBLE_EQ(amounts.value(0).toDouble(), 1.01);
    EXPECT_DOUBLE_EQ(amounts.value(1).toDouble(), -2.35);
    EXPECT_TRUE(std::isnan(entries.value(1).toMap().value(QStringLiteral("amount")).toDouble()));
    EXPECT_EQ(entries.value(2).toMap().value(QStringLiteral("amount")).toString(), QStringLiteral("twelve"));
    EXPECT_EQ(log.lines().filter(QStringLiteral("not a finite number")).size(), 2);
}

// The amounts are rounded as the decimals they were written as, not as their nearest doubles
// (1.005 is stored as 1.00499999999999989…).
TEST_F(AccountDictionaryUpgrade, StepFourRoundsTheWrittenDecimalsHalvesAwayFromZero)
{
    // -0.125 is exact in binary and thus a true half: -0.13 shows rounding away from zero, where
    // rounding to even would give -0.12. 0.995 checks the carry into the whole number, and 10.004
    // that rounding down still works.
    const std::pair<double, double> cases[] = {
        {1.005, 1.01}, {2.675, 2.68}, {-0.125, -0.13}, {-1.005, -1.01}, {10.004, 10.0}, {0.995, 1.0},
    };
    for (const auto &[written, rounded] : cases) {
        SCOPED_TRACE(written);
        QVariantMap dictionary{
            {QStringLiteral("startingBalance"), written},
            {QStringLiteral("entries"), QVariantList{QVariantMap{{QStringLiteral("amount"), written}}}}};
        TLMAccount::updateAccountDictionaryFromVersion(dictionary, 4);
        // Compared exactly, without tolerance: the result has to be the very double that the
        // rounded decimal is read as.
        EXPECT_EQ(dictionary.value(QStringLiteral("startingBalance")).toDouble(), rounded);
        EXPECT_EQ(firstEntry(dictionary).value(QStringLiteral("amount")).toDouble(), rounded);
    }
}

TEST_F(AccountDictionaryUpgrade, StepFiveTurnsSecondsIntoDateNumbers)
{
    // 15 March 2003, 12:00 UTC; morning in New York.
    const qlonglong noon = 1047729600;
    // Midday UTC falls on 15 March in zones from UTC-12 to just below UTC+12, so the expected day
    // does not change with the local zone there. A date number is year * 10000 + month * 100 +
    // day: 20030000 + 300 + 15 = 20030315.
    QVariantMap dictionary{
        {QStringLiteral("entries"), QVariantList{QVariantMap{{QStringLiteral("date"), noon}}}},
        {QStringLiteral("schedules"), QVariantList{QVariantMap{{QStringLiteral("date"), noon},
                                                               {QStringLiteral("repeatUntilType"), 3},
                                                               {QStringLiteral("repeatUntil"), noon},
                                                               {QStringLiteral("committedDates"),
                                                                QVariantList{noon, QStringLiteral("x")}}}}},
        {QStringLiteral("accountSummaries"),
         QVariantList{QVariantMap{{QStringLiteral("startDate"), noon}, {QStringLiteral("endDate"), 1e300}}}}};
    // From here on the version passed is one above the step in the test's name: 6 for step five, 7
    // for step six, 8 for step seven. Up to step four the two are equal.
    TLMAccount::updateAccountDictionaryFromVersion(dictionary, 6);
    EXPECT_EQ(firstEntry(dictionary).value(QStringLiteral("date")).toInt(), 20030315);
    const QVariantMap schedule = firstSchedule(dictionary);
    EXPECT_EQ(schedule.value(QStringLiteral("date")).toInt(), 20030315);
    EXPECT_EQ(schedule.value(QStringLiteral("repeatUntil")).toInt(), 20030315);
    // Each element is converted on its own: the text "x" stays in its place and does not keep the
    // date beside it from being converted.
    EXPECT_EQ(schedule.value(QStringLiteral("committedDates")).toList(),
              (QVariantList{20030315, QStringLiteral("x")}));
    // The list went in as accountSummaries and is found as summaries, so the upgrade also renames
    // the key.
    const QVariantMap summary = dictionary.value(QStringLiteral("summaries")).toList().value(0).toMap();
    EXPECT_EQ(summary.value(QStringLiteral("startDate")).toInt(), 20030315);
    // 1e300 is far beyond any count of seconds that fits a 64-bit integer, so the value is left
    // alone and not converted.
    EXPECT_EQ(summary.value(QStringLiteral("endDate")).toDouble(), 1e300);
}

TEST_F(AccountDictionaryUpgrade, StepSixConvertsTransferFlagsAndSplitArrays)
{
    struct Case
    {
        const char *name;
        int flags;
        int expected;
    };
    // For an entry with 0x4 the bit 0x8 decides the kind. Without it 0x2 is added, 0x4 + 0x2 =
    // 0x6; with it 0x1 is added, 0x4C + 0x1 = 0x4D, and the bits already set remain. Without 0x4
    // nothing changes.
    const Case cases[] = {{"transfer without 0x8 becomes a linked deposit", 0x4, 0x6},
                          {"transfer with 0x8 becomes a linked debit", 0x4C, 0x4D},
                          {"plain debit keeps its flags", 0x1, 0x1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap dictionary{
            {QStringLiteral("entries"),
             QVariantList{QVariantMap{{QStringLiteral("entryFlags"), c.flags},
                                      {QStringLiteral("transferEntry"), QByteArray("12345678")},
                                      {QStringLiteral("transferAccount"), QByteArray("abcdefgh")}}}}};
        TLMAccount::updateAccountDictionaryFromVersion(dictionary, 7);
        const QVariantMap result = firstEntry(dictionary);
        EXPECT_EQ(result.value(QStringLiteral("entryFlags")).toInt(), c.expected);
        // All three cases carry the transfer keys, but only a flagged transfer gets the linked
        // ones. For the plain debit the lookup finds nothing and gives an empty array.
        EXPECT_EQ(result.contains(QStringLiteral("linkedEntry")), (c.flags & 0x4) != 0);
        EXPECT_EQ(result.value(QStringLiteral("linkedAccount")).toByteArray(),
                  (c.flags & 0x4) ? QByteArray("abcdefgh") : QByteArray());
    }

    // The three arrays run in parallel: index 0 is "Food" with 12.5, index 1 is "Shop" with -3.
    // Indexes 2 and 3 have neither text nor amount and are dropped, whether the text is null or
    // empty, so two items remain.
    const QVariantMap split{
        {QStringLiteral("descriptions"),
         QVariantList{QStringLiteral("Food"), QString(), QString(), QStringLiteral("")}},
        {QStringLiteral("toFrom"), QVariantList{QString(), QStringLiteral("Shop"), QString(), QString()}},
        {QStringLiteral("amounts"), QVariantList{12.5, -3, 0, 0}}};
    QVariantMap dictionary{
        {QStringLiteral("schedules"),
         QVariantList{QVariantMap{{QStringLiteral("entryFlags"), 0x1}, {QStringLiteral("split"), split}}}}};
    TLMAccount::updateAccountDictionaryFromVersion(dictionary, 7);
    const QVariantList items = firstSchedule(dictionary).value(QStringLiteral("splitLineItems")).toList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.value(0).toMap().value(QStringLiteral("description")).toString(), QStringLiteral("Food"));
    // For a debit the amount is made negative rather than having its sign flipped: 12.5 becomes
    // -12.5, while the -3 below stays -3.
    EXPECT_DOUBLE_EQ(items.value(0).toMap().value(QStringLiteral("amount")).toDouble(), -12.5);
    EXPECT_EQ(items.value(1).toMap().value(QStringLiteral("toFrom")).toString(), QStringLiteral("Shop"));
    EXPECT_DOUBLE_EQ(items.value(1).toMap().value(QStringLiteral("amount")).toDouble(), -3.0);
}

TEST_F(AccountDictionaryUpgrade, StepSevenTurnsOldRepeatIntervalsIntoCustomOnes)
{
    // Upgrades one schedule and returns it, so that a check needs only the old interval type and
    // the start date.
    const auto upgraded = [](int interval, int date) {
        QVariantMap dictionary{{QStringLiteral("schedules"),
                                QVariantList{QVariantMap{{QStringLiteral("repeatIntervalType"), interval},
                                                         {QStringLiteral("date"), date},
                                                         {QStringLiteral("usePrecedingFriday"), true}}}}};
        TLMAccount::updateAccountDictionaryFromVersion(dictionary, 8);
        return firstSchedule(dictionary);
    };
    // 15 March 2003 was a Saturday, in the third week of its quarter (zero-based 10).
    const QVariantMap yearly = upgraded(23, 20030315);
    EXPECT_EQ(yearly.value(QStringLiteral("customIntervalType")).toInt(), 10);
    EXPECT_EQ(yearly.value(QStringLiteral("customIntervalQualifier")).toLongLong(), 0x40000);
    // The day of the month is a bit counted from zero: 15 March sets bit 14, which is 0x4000.
    EXPECT_EQ(yearly.value(QStringLiteral("customIntervalData")).toLongLong(), 0x4000);
    EXPECT_EQ(yearly.value(QStringLiteral("alternateDayStyle")).toInt(), 1);
    // Here the data is a weekday bit. Saturday is bit 6, with Sunday as bit 0.
    EXPECT_EQ(upgraded(21, 20030315).value(QStringLiteral("customIntervalData")).toLongLong(), 1 << 6);
    const QVariantMap quarterly = upgraded(24, 20030315);
    // The qualifier is a bit for the week within the quarter. 15 March is day 74 of the year, 31 +
    // 28 + 15, and has 73 / 7 = 10 whole weeks before it, hence bit 10; the data is the Saturday
    // bit again.
    EXPECT_EQ(quarterly.value(QStringLiteral("customIntervalQualifier")).toLongLong(), 1 << 10);
    EXPECT_EQ(quarterly.value(QStringLiteral("customIntervalData")).toLongLong(), 1 << 6);

    // Days and months outside the calendar would shift by any amount: left as they are.
    for (const int date : {20030300, 20031315, 20030332, -5, 0}) {
        // The dates fail in different ways: day 0, month 13, day 32, a negative number and zero.
        // Bits are found by shifting, and a shift by a negative or too large count is undefined in
        // C++, so the date has to be checked before it is used.
        SCOPED_TRACE(date);
        // The capture belongs to the fixture, so without this the lines would add up from one date
        // to the next.
        log.clear();
        const QVariantMap bad = upgraded(23, date);
        EXPECT_FALSE(bad.contains(QStringLiteral("customIntervalData")));
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST_F(AccountDictionaryUpgrade, StepEightCopiesOldKeysToTheirNewNames)
{
    QVariantMap dictionary{{QStringLiteral("version"), 9},
                           {QStringLiteral("preference_Descriptions_Style"), 2},
                           {QStringLiteral("preference_ToFrom_SomeSelection"), 30}};
    TLMAccount::updateAccountDictionary(&dictionary);
    EXPECT_EQ(dictionary.value(QStringLiteral("descriptionsStyle")).toInt(), 2);
    EXPECT_EQ(dictionary.value(QStringLiteral("toFromSomeSelectionCount")).toInt(), 30);
    // A new key appears only where its old one existed; no default is written for the others.
    EXPECT_FALSE(dictionary.contains(QStringLiteral("toFromStyle")));
    // The value is copied, not moved, so the old key stays in the dictionary.
    EXPECT_TRUE(dictionary.contains(QStringLiteral("preference_Descriptions_Style")));
}

TEST_F(AccountDictionaryUpgrade, MalformedPartsAreLoggedAndTheRestUpgraded)
{
    // Starts at version 1 so that the whole chain of steps meets the bad parts. The list of
    // summaries is itself valid but has a number among its elements.
    QVariantMap dictionary{{QStringLiteral("version"), 1},
                           {QStringLiteral("entries"), QStringLiteral("not a list")},
                           {QStringLiteral("schedules"), 7},
                           {QStringLiteral("accountSummaries"), QVariantList{3, QVariantMap{}}},
                           {QStringLiteral("startingBalance"), 1.234}};
    TLMAccount::updateAccountDictionary(&dictionary);
    EXPECT_EQ(dictionary.value(QStringLiteral("version")).toInt(), 28);
    // 1.234 is rounded to 1.23 by step four, which shows that the chain went on past the broken
    // entries.
    EXPECT_DOUBLE_EQ(dictionary.value(QStringLiteral("startingBalance")).toDouble(), 1.23);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Account entries are in the wrong format in -[TLMAccount initWithDictionary:]")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Schedules are in the wrong format in -[TLMAccount initWithDictionary:]")));

    // A missing list of entries is reported with a message of its own, different from the one for
    // entries in the wrong format.
    QVariantMap noEntries{{QStringLiteral("version"), 3}};
    log.clear();
    TLMAccount::updateAccountDictionary(&noEntries);
    EXPECT_TRUE(
        log.contains(QStringLiteral("Account does not have entries in -[TLMAccount initWithDictionary:]")));
}

} // namespace

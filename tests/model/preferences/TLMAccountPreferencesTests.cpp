// Account preferences: defaults, table reads that make tables, setters and their guards, copies that
// share nothing with their source or template, stored dictionaries of every age, and the keyed
// archive that the document stores, refused whole when it is anything but property-list values.

#include "model/preferences/TLMAccountPreferences.h"

#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "platform/QVKeyedArchive.h"
#include "platform/QVPropertyList.h"
#include "support/TestClock.h"
#include "support/TestLogCapture.h"
#include "support/TestPreferences.h"

#include <gtest/gtest.h>
#include <limits>

namespace Keys = TLMAccountPreferencesKeys;
using namespace QVUIIDAdditions;

namespace {

const QString entryTable = QStringLiteral("entry");
// A default-constructed, null string: the accessors take it as no table, and some setters take it
// as no column.
const QString noIdentifier;

// Builds a column in the same dictionary form in which the preferences keep and return it, so
// whole columns can be compared at once.
QVariantMap column(const QString &identifier, int width, bool show, int lastIndex)
{
    return {{Keys::identifier, identifier},
            {Keys::width, width},
            {Keys::show, show},
            {Keys::lastIndex, lastIndex}};
}

// Several tests rely on these values, such as the width 80 of the date column, which the copy test
// changes to 200 in the copy alone.
const QVariantList entryColumns{column("date", 80, true, 0), column("amount", 96, true, 1),
                                column("notes", -1, false, 2)};

// Counts through the whole dictionary, because asking an accessor about a table makes that table
// and would change the count.
qsizetype tableCount(const TLMAccountPreferences &preferences)
{
    return preferences.asDictionary().value(Keys::tables).toList().size();
}

// An account's preferences as the main window leaves them: three lists with columns, sort and
// selections, a reminder date and the row expanded.
TLMAccountPreferences filledPreferences()
{
    TLMAccountPreferences preferences;
    preferences.setAccount(QVUIIDMake(3, 41));
    // This setter stores 12 as the entry index, while the similar one used for the reconcile list
    // stores its 4 as the row. The archive test reads both back, so the two can't be swapped
    // unnoticed.
    preferences.setSelectedColumnIdentifierWithEntryIndex("date", true, 12, entryColumns, entryTable);
    preferences.setSelectedIdees(QVariantList{dataWithUIID(QVUIIDMake(3, 7)), dataWithUIID(QVUIIDMake(1, 2))},
                                 entryTable);
    preferences.setSelectedColumnIdentifier("amount", false, 4, {column("amount", 70, true, 0)}, "reconcile");
    preferences.setSelectedColumnIdentifier("next", false, 0, {column("next", 120, true, 0)}, "schedule");
    preferences.setSelectedIdees(QVariantList{dataWithUIID(QVUIIDMake(3, 9))}, "schedule");
    preferences.setScheduleReminderLastReminderDate(QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    preferences.setScheduleReminderIntervalStyle(TLMAccountPreferences::OnceADayAtMidnight);
    preferences.setCheckPrintingStartingCheckNumber(2001);
    // Goes in by key as a 64-bit number, the general way past the named setters.
    preferences.setObject(qint64(1044), Keys::lastCheckNumber);
    preferences.setDisplayExpanded(true);
    return preferences;
}

// A keyed archive doesn't nest its objects: it lists them, and one refers to another by this index
// into the list.
QVariant uid(quint64 value)
{
    return QVariant::fromValue(QVPropertyListUID{value});
}

// An archived object names its class through such an entry. The second list runs from the class up
// through its ancestors, which is shortened here to the class and the root.
QVariantMap classDescription(const QString &name)
{
    return {{"$classname", name}, {"$classes", QStringList{name, "NSObject"}}};
}

// Wraps a hand-made object list in the envelope of a keyed archive. The top entry points at index
// 1, so the caller has to put the root there and the null marker at 0. Writing the list by hand
// lets the tests build archives that the preferences themselves would not write, such as one with
// a foreign class or a loop.
QByteArray archiveWithObjects(const QVariantList &objects)
{
    return QVPropertyListBinaryData(QVariantMap{{"$archiver", "NSKeyedArchiver"},
                                                {"$version", 100000},
                                                {"$top", QVariantMap{{"root", uid(1)}}},
                                                {"$objects", objects}});
}

// Surrounds each test with a fixed time, application preferences of its own and a log capture. All
// three are built before the test body makes any preferences and outlive them, so defaults that
// depend on the day or the application settings come out the same on every run.
class AccountPreferences : public ::testing::Test
{
protected:
    TestClock clock{QDateTime(QDate(2026, 12, 14), QTime(17, 0), Qt::UTC)};
    TestPreferences applicationPreferences;
    TestLogCapture log;
};

} // namespace

TEST_F(AccountPreferences, NewPreferencesHoldTheDefaults)
{
    TLMAccountPreferences preferences;
    const QVariantMap dictionary = preferences.asDictionary();
    EXPECT_TRUE(dictionary.value(Keys::tables).toList().isEmpty());
    EXPECT_TRUE(QVUIIDIsNull(preferences.account()));
    EXPECT_FALSE(preferences.displayExpanded());
    // A day is stored as one decimal number: 2026 * 10000 + 12 * 100 + 14, from the fixture's
    // clock.
    EXPECT_EQ(dictionary.value(Keys::lastEntryDate).toInt(), 20261214);
    EXPECT_EQ(dictionary.value(Keys::lastCheckNumber).toLongLong(), 0);
    EXPECT_EQ(preferences.checkPrintingStartingCheckNumber(), 100);
    EXPECT_EQ(preferences.scheduleReminderIntervalStyle(), TLMAccountPreferences::FifteenMinutes);

    // Keys that are absent read as the accessors' own defaults.
    preferences.setDictionary(QVariantMap{});
    // An empty dictionary is taken as it is and brings no defaults back; the accessors fill the
    // gaps. Their fallback for the reminder style is 0, not the fifteen minutes of new
    // preferences.
    EXPECT_EQ(preferences.checkPrintingStartingCheckNumber(), 100);
    EXPECT_EQ(preferences.scheduleReminderIntervalStyle(), 0);
    EXPECT_FALSE(preferences.displayExpanded());
    EXPECT_EQ(preferences.scheduleReminderLastReminderDate(), QVDateWithTimeIntervalSinceReferenceDate(0));
    // The null account carries a random number, so the defaults are compared without it.
    preferences.setDictionary(std::nullopt);
    // No dictionary at all, unlike an empty one, restores the defaults of new preferences.
    EXPECT_TRUE(QVUIIDIsNull(preferences.account()));
    QVariantMap restored = preferences.asDictionary();
    restored.remove(Keys::account);
    QVariantMap fresh = TLMAccountPreferences().asDictionary();
    fresh.remove(Keys::account);
    EXPECT_EQ(restored, fresh);

    preferences.setScheduleReminderLastReminderDate(QDateTime());
    // A date is stored as seconds from the reference date, and an invalid one becomes 0.
    EXPECT_EQ(preferences.objectForKey(Keys::scheduleReminderLastReminderDate), QVariant(0.0));
    preferences.setAccount(QVUIIDMake(0, 0));
    EXPECT_EQ(preferences.objectForKey(Keys::account), QVariant(QByteArray(8, '\0')));
    // Neither gaps in a dictionary set this way nor null values are worth a log line; the
    // constructor that takes a stored dictionary does log a missing account.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(AccountPreferences, ReadingATableNeverSeenMakesIt)
{
    TLMAccountPreferences preferences;
    // Without an identifier there is nothing to make, so these reads answer with fallbacks and the
    // count stays at 0. The entry index falls back to -1 here but to 0 for a table that exists.
    EXPECT_EQ(preferences.selectedRowForTableIdentifier(noIdentifier), -1);
    EXPECT_EQ(preferences.selectedEntryIndexForTableIdentifier(noIdentifier), -1);
    EXPECT_EQ(preferences.selectedColumnIdentifierForTableIdentifier(noIdentifier), QString(""));
    EXPECT_TRUE(preferences.tableWithIdentifier(noIdentifier).isEmpty());
    EXPECT_EQ(tableCount(preferences), 0);

    EXPECT_EQ(preferences.selectedRowForTableIdentifier("scheduleReminder"), -1);
    EXPECT_EQ(tableCount(preferences), 1);
    EXPECT_EQ(preferences.selectedEntryIndexForTableIdentifier("scheduleReminder"), 0);
    // The new table holds no entry index and no selected idees: the index 0 read just before is
    // the accessor's fallback and was not stored by the read.
    EXPECT_EQ(preferences.tableWithIdentifier("scheduleReminder"),
              (QVariantMap{{Keys::identifier, "scheduleReminder"},
                           {Keys::sortDescending, false},
                           {Keys::selectedColumn, ""},
                           {Keys::selectedRow, -1},
                           {Keys::columns, QVariantList()}}));
    // An absent selection is told apart from an empty one by an optional without a value. Asking
    // for it adds nothing to the table.
    EXPECT_FALSE(preferences.selectedIdeesForTableIdentifier("scheduleReminder"));
    EXPECT_EQ(tableCount(preferences), 1);

    // Each read of another list makes that list's table, once.
    EXPECT_FALSE(preferences.sortDescendingForTableIdentifier(entryTable));
    EXPECT_TRUE(preferences.columnsForTableIdentifier(entryTable).isEmpty());
    EXPECT_FALSE(preferences.columnWithIdentifier("date", entryTable));
    EXPECT_EQ(tableCount(preferences), 2);
}

TEST_F(AccountPreferences, SettersKeepTheirGuards)
{
    TLMAccountPreferences preferences;
    // Puts every value in place first, so that the guarded calls below have something to
    // overwrite.
    preferences.setSelectedColumnIdentifier("date", true, 5, entryColumns, entryTable);
    EXPECT_EQ(preferences.selectedRowForTableIdentifier(entryTable), 5);
    EXPECT_TRUE(preferences.sortDescendingForTableIdentifier(entryTable));
    EXPECT_EQ(preferences.selectedColumnIdentifierForTableIdentifier(entryTable), "date");
    EXPECT_EQ(preferences.columnWithIdentifier("amount", entryTable), column("amount", 96, true, 1));
    EXPECT_FALSE(preferences.columnWithIdentifier(noIdentifier, entryTable));
    EXPECT_FALSE(preferences.columnWithIdentifier("payee", entryTable));

    // A negative row or index and a null column are not stored by the single and four-value setters.
    preferences.setSelectedRow(-1, entryTable);
    preferences.setSelectedColumnIdentifier(noIdentifier, false, -3, {}, entryTable);
    preferences.setSelectedEntryIndex(-1, entryTable);
    // The guards work value by value, not on the call as a whole. From the four-value call the
    // null column and the row -3 are dropped, so "date" and 5 stay, while the sort order turns to
    // false and the empty column list replaces the three columns.
    EXPECT_EQ(preferences.selectedRowForTableIdentifier(entryTable), 5);
    EXPECT_EQ(preferences.selectedColumnIdentifierForTableIdentifier(entryTable), "date");
    // No entry index was ever stored, because the -1 was dropped as well, so this is the fallback
    // of an existing table.
    EXPECT_EQ(preferences.selectedEntryIndexForTableIdentifier(entryTable), 0);
    EXPECT_FALSE(preferences.sortDescendingForTableIdentifier(entryTable));
    EXPECT_TRUE(preferences.columnsForTableIdentifier(entryTable).isEmpty());

    // The three-value setters store what they are given.
    preferences.setSelectedColumnIdentifier("amount", true, -1, entryTable);
    // Here -1 replaces the 5: this overload can clear the selected row, which the single-value
    // setter can't do.
    EXPECT_EQ(preferences.selectedRowForTableIdentifier(entryTable), -1);
    EXPECT_EQ(preferences.selectedColumnIdentifierForTableIdentifier(entryTable), "amount");
    preferences.setSelectedColumnIdentifierWithEntryIndex(noIdentifier, false, 7, entryTable);
    EXPECT_EQ(preferences.selectedEntryIndexForTableIdentifier(entryTable), 7);
    // A null column is passed over even here: the index 7 was stored by the same call, but
    // "amount" stays.
    EXPECT_EQ(preferences.selectedColumnIdentifierForTableIdentifier(entryTable), "amount");

    const QVariantList idees{dataWithUIID(QVUIIDMake(2, 8))};
    preferences.setSelectedIdees(idees, entryTable);
    EXPECT_EQ(preferences.selectedIdeesForTableIdentifier(entryTable), idees);
    // Passing no list removes the selection, so the next read finds none instead of an empty list.
    preferences.setSelectedIdees(std::nullopt, entryTable);
    EXPECT_FALSE(preferences.selectedIdeesForTableIdentifier(entryTable));

    // Writes without a table identifier, or with no column, make no table.
    const qsizetype tables = tableCount(preferences);
    // The value is checked before the table is looked up. Done the other way round, these three
    // calls would leave an empty reconcile table behind.
    preferences.setSelectedColumnIdentifier(noIdentifier, "reconcile");
    preferences.setSelectedRow(-1, "reconcile");
    preferences.setSelectedEntryIndex(-1, "reconcile");
    preferences.setSortDescending(true, noIdentifier);
    preferences.setColumns(entryColumns, noIdentifier);
    preferences.setSelectedIdees(idees, noIdentifier);
    EXPECT_EQ(tableCount(preferences), tables);

    // Setting a null value by key removes the key and doesn't store a null, which a property list
    // could not hold.
    preferences.setObject(QVariant(), Keys::lastEntryDate);
    EXPECT_FALSE(preferences.asDictionary().contains(Keys::lastEntryDate));
}

TEST_F(AccountPreferences, ACopySharesNothingWithItsSourceOrTemplate)
{
    auto accountTemplate = std::make_shared<TLMAccountPreferences>();
    accountTemplate->setColumns(entryColumns, entryTable);
    // The defaults are shared by the whole process, not by one object, so the test has to put them
    // back at its end or later tests would find this template.
    TLMAccountPreferences::setDefaultAccountPreferences(accountTemplate);
    TLMAccountPreferences::setDefaultAllAccountsPreferences(nullptr);
    const QVariantMap templateBefore = accountTemplate->asDictionary();

    const auto copy = TLMAccountPreferences::defaultAccountPreferences()->copy();
    copy->setAccount(QVUIIDMake(4, 4));
    // What comes back is a value: changing the list or its first column alters nothing in the
    // preferences until setColumns writes it back.
    QVariantList columns = copy->columnsForTableIdentifier(entryTable);
    QVariantMap date = columns.first().toMap();
    date.insert(Keys::width, 200);
    columns.first() = date;
    copy->setColumns(columns, entryTable);
    copy->setSelectedRow(3, entryTable);

    EXPECT_EQ(copy->columnWithIdentifier("date", entryTable)->value(Keys::width), 200);
    // Compares the whole template, so the account and the selected row set on the copy would show
    // here as well as the column's width.
    EXPECT_EQ(accountTemplate->asDictionary(), templateBefore);
    EXPECT_EQ(accountTemplate->columnWithIdentifier("date", entryTable)->value(Keys::width), 80);
    // Compares pointers: the getter hands out the very object that was set, which is why a caller
    // who wants to change it has to copy it first.
    EXPECT_EQ(TLMAccountPreferences::defaultAccountPreferences(), accountTemplate);
    EXPECT_FALSE(TLMAccountPreferences::defaultAllAccountsPreferences());
    TLMAccountPreferences::setDefaultAccountPreferences(nullptr);
    EXPECT_FALSE(TLMAccountPreferences::defaultAccountPreferences());
}

TEST_F(AccountPreferences, MissingReminderStyleFollowsTheApplicationInterval)
{
    const struct
    {
        int seconds;
        qint64 style;
    } rows[] = {{300, 0}, {900, 1}, {1800, 2}, {3600, 3}, {86400, 1}};
    // 86400 seconds has no style of its own and falls back to 1, the style of 900 seconds. The
    // stored dictionary names an account because a missing one would be logged.
    for (const auto &row : rows) {
        applicationPreferences.scheduleReminderIntervalValue = row.seconds;
        const QVariantMap stored{{Keys::account, dataWithUIID(QVUIIDMake(1, 1))}};
        EXPECT_EQ(TLMAccountPreferences(stored).scheduleReminderIntervalStyle(), row.style) << row.seconds;
        const QVariantMap withStyle{{Keys::account, dataWithUIID(QVUIIDMake(1, 1))},
                                    {Keys::scheduleReminderIntervalStyle, 100}};
        // A stored style wins over the interval in each row, even though 100 is not among the
        // styles an interval gives.
        EXPECT_EQ(TLMAccountPreferences(withStyle).scheduleReminderIntervalStyle(), 100) << row.seconds;
    }
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(AccountPreferences, StoredDictionariesRebuildTablesWithAnIdentifier)
{
    const QVariantMap stored{
        {Keys::accountNumber, "0042"},
        {Keys::lastEntryDate, 20250630},
        {Keys::displayExpanded, true},
        {"unknown", "dropped"},
        {Keys::tables,
         QVariantList{
             QVariantMap{{Keys::columns, entryColumns}, {Keys::selectedRow, 3}},
             QVariantMap{{Keys::identifier, 7}, {Keys::sortDescending, true}},
             "not a table",
             QVariantMap{{Keys::identifier, entryTable},
                         {Keys::columns, entryColumns},
                         {Keys::selectedColumn, "amount"},
                         {Keys::sortDescending, true},
                         {Keys::selectedRow, -4},
                         {Keys::selectedEntryIndex, 9},
                         {"stale", 1}},
             QVariantMap{{Keys::identifier, "schedule"}, {Keys::selectedRow, 2}, {Keys::columns, "wrong"}},
         }},
    };
    TLMAccountPreferences preferences(stored);
    const QVariantList tables = preferences.asDictionary().value(Keys::tables).toList();
    // Two of the five entries remain. The first has no identifier, the second has a number for
    // one, and the third is no dictionary; all three go without a log line.
    ASSERT_EQ(tables.size(), 2);
    // A rebuilt table keeps just the known keys, so "stale" is gone. The row -4 becomes -1, no
    // selection, while the entry index 9 is kept.
    EXPECT_EQ(tables.at(0), (QVariantMap{{Keys::identifier, entryTable},
                                         {Keys::columns, entryColumns},
                                         {Keys::selectedColumn, "amount"},
                                         {Keys::sortDescending, true},
                                         {Keys::selectedRow, -1},
                                         {Keys::selectedEntryIndex, 9}}));
    EXPECT_EQ(tables.at(1).toMap().value(Keys::identifier), "schedule");
    EXPECT_EQ(preferences.selectedRowForTableIdentifier("schedule"), 2);
    // A string where the column list belongs counts as no columns, and the table itself is kept
    // with its row 2.
    EXPECT_TRUE(preferences.columnsForTableIdentifier("schedule").isEmpty());

    EXPECT_TRUE(QVUIIDIsNull(preferences.account()));
    EXPECT_EQ(preferences.objectForKey(Keys::accountNumber), "0042");
    EXPECT_EQ(preferences.objectForKey(Keys::lastEntryDate), 20250630);
    EXPECT_TRUE(preferences.displayExpanded());
    EXPECT_EQ(preferences.checkPrintingStartingCheckNumber(), 100);
    EXPECT_FALSE(preferences.asDictionary().contains("unknown"));
    // The last three lines come from the schedule table, which lacks a usable column list, a
    // selected column and a sort order. Its missing entry index is not logged, nor are the missing
    // check number and reminder style.
    EXPECT_EQ(log.lines(), (QStringList{"No Account defined for account preferences",
                                        "No columns defined for account preferences",
                                        "No selectedColumn defined for account preferences",
                                        "No sortDescending defined for account preferences"}));
}

TEST_F(AccountPreferences, ArchivedPreferencesReadBackEqual)
{
    const TLMAccountPreferences preferences = filledPreferences();
    const QByteArray data = preferences.archivedData();
    // These eight characters open every binary property list of this version, so the archive is in
    // the binary form and not in XML.
    ASSERT_TRUE(data.startsWith("bplist00"));
    const auto read = TLMAccountPreferences::accountPreferencesWithArchivedData(data);
    ASSERT_TRUE(read);
    // Comparing whole dictionaries covers keys that have no accessor of their own; the checks that
    // follow show that the accessors find their values as well.
    EXPECT_EQ(read->asDictionary(), preferences.asDictionary());
    EXPECT_EQ(read->account(), QVUIIDMake(3, 41));
    EXPECT_EQ(read->selectedEntryIndexForTableIdentifier(entryTable), 12);
    EXPECT_EQ(read->selectedRowForTableIdentifier("reconcile"), 4);
    EXPECT_EQ(read->scheduleReminderLastReminderDate(), QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    EXPECT_TRUE(log.lines().isEmpty());

    // The platform archiver's layout: the root a dictionary of keys and objects by reference.
    const QVariantMap archive = QVPropertyListFromData(data).toMap();
    EXPECT_EQ(archive.value("$archiver"), "NSKeyedArchiver");
    EXPECT_EQ(archive.value("$version").toLongLong(), 100000);
    const QVariantList objects = archive.value("$objects").toList();
    // Index 0 holds the null marker, so the root is the second object, as in the hand-made
    // archives.
    const QVariantMap root = objects.value(1).toMap();
    // The class is a reference too and has to be followed into the object list before its name can
    // be read.
    const quint64 rootClass = root.value("$class").value<QVPropertyListUID>().value;
    EXPECT_EQ(objects.value(qsizetype(rootClass)).toMap().value("$classname"), "NSDictionary");
    EXPECT_EQ(root.value("NS.keys").toList().size(), preferences.asDictionary().size());

    // A value with no property-list form gives no archive rather than a blob that reads as nothing.
    TLMAccountPreferences unstorable = preferences;
    // The identifier itself is a type of the program and has no property-list form, unlike the
    // bytes that dataWithUIID makes of it for the other values.
    unstorable.setObject(QVariant::fromValue(QVUIIDMake(1, 1)), "idee");
    QString error;
    // An empty result alone would not tell the caller why, so the error has to be filled along
    // with it.
    EXPECT_TRUE(unstorable.archivedData(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AccountPreferences, ArchivesOfTheMutableClassesRead)
{
    // As older documents hold them: mutable containers, a mutable string, nil members left out.
    const QVariantList objects{
        "$null",
        QVariantMap{{"NS.keys", QVariantList{uid(2), uid(3)}},
                    {"NS.objects", QVariantList{uid(4), uid(5)}},
                    {"$class", uid(10)}},
        Keys::account,
        Keys::tables,
        QByteArray("\x05\x00\x00\x00\x06\x00\x00\x00", 8),
        QVariantMap{{"NS.objects", QVariantList{uid(6)}}, {"$class", uid(9)}},
        QVariantMap{{"NS.keys", QVariantList{uid(7), uid(8)}},
                    {"NS.objects", QVariantList{uid(11), uid(0)}},
                    {"$class", uid(10)}},
        Keys::identifier,
        Keys::selectedColumn,
        QVariantMap{{"$classname", "NSMutableArray"},
                    {"$classes", QStringList{"NSMutableArray", "NSArray", "NSObject"}}},
        QVariantMap{{"$classname", "NSMutableDictionary"},
                    {"$classes", QStringList{"NSMutableDictionary", "NSDictionary", "NSObject"}}},
        QVariantMap{{"NS.string", "reconcile"}, {"$class", uid(12)}},
        QVariantMap{{"$classname", "NSMutableString"},
                    {"$classes", QStringList{"NSMutableString", "NSString", "NSObject"}}},
    };
    const auto read = TLMAccountPreferences::accountPreferencesWithArchivedData(archiveWithObjects(objects));
    ASSERT_TRUE(read);
    // The eight bytes hold two 32-bit numbers, low byte first: 05 00 00 00 is 5 and 06 00 00 00 is
    // 6.
    EXPECT_EQ(read->account(), QVUIIDMake(5, 6));
    EXPECT_EQ(read->scheduleReminderIntervalStyle(), TLMAccountPreferences::FifteenMinutes);
    EXPECT_EQ(tableCount(*read), 0);
    // A member that refers to the null marker counts as missing, so the selected column is logged
    // just like the columns and the sort order, which have no key at all.
    EXPECT_EQ(log.lines(), (QStringList{"No columns defined for account preferences",
                                        "No selectedColumn defined for account preferences",
                                        "No sortDescending defined for account preferences"}));
}

TEST_F(AccountPreferences, BadBlobsGiveNoObjectAndALogLine)
{
    // Used for the row in which a dictionary holds itself: the root at 1 holds the array at 3, and
    // that array refers back to 1. A reader that followed references without noticing the loop
    // would never finish.
    const QVariantMap arrayClass = classDescription("NSArray");
    // The rows fail at successive depths. First come blobs that can't be parsed, one of them with
    // the right opening characters, then a good property list without the archive's envelope. Next
    // are archives that name a class other than the plain containers, at the root or further in,
    // and one that loops. The last is a well-formed archive whose root is an array where a
    // dictionary is needed.
    const struct
    {
        const char *name;
        QByteArray data;
    } rows[] = {
        {"empty", QByteArray()},
        {"no archive", QByteArray("bplist00 but not really")},
        {"plain property list", QVPropertyListBinaryData(QVariantMap{{Keys::account, QByteArray(8, '\1')}})},
        {"foreign class at the root",
         archiveWithObjects({"$null", QVariantMap{{"NS.keys", QVariantList{}}, {"$class", uid(2)}},
                             classDescription("TLMAccountPreferences")})},
        {"foreign class inside",
         archiveWithObjects({"$null",
                             QVariantMap{{"NS.keys", QVariantList{uid(2)}},
                                         {"NS.objects", QVariantList{uid(3)}},
                                         {"$class", uid(5)}},
                             Keys::account, QVariantMap{{"NS.relative", "file:///etc"}, {"$class", uid(4)}},
                             classDescription("NSURL"), classDescription("NSDictionary")})},
        {"dictionary holding itself",
         archiveWithObjects({"$null",
                             QVariantMap{{"NS.keys", QVariantList{uid(2)}},
                                         {"NS.objects", QVariantList{uid(3)}},
                                         {"$class", uid(4)}},
                             Keys::tables,
                             QVariantMap{{"NS.objects", QVariantList{uid(1)}}, {"$class", uid(5)}},
                             classDescription("NSDictionary"), arrayClass})},
        {"array at the root", QVKeyedArchiveDataWithRootObject(QVariantList{QVariantMap{}})},
    };
    for (const auto &row : rows) {
        // The capture lasts for the whole test, so it is emptied for each row; otherwise the count
        // of one would hold for the first blob alone.
        log.clear();
        EXPECT_FALSE(TLMAccountPreferences::accountPreferencesWithArchivedData(row.data)) << row.name;
        ASSERT_EQ(log.lines().size(), 1) << row.name;
        // The fixed opening is followed by a reason that differs by blob, so just the opening is
        // compared.
        EXPECT_TRUE(log.lines().first().startsWith("Account preferences could not be read: ")) << row.name;
    }
}

// A blob from a damaged or hostile document may hold any double where a number belongs: each value
// that no integer or date of its field holds reads as the field's default, with one log line.
TEST_F(AccountPreferences, StoredNumbersOutOfRangeReadAsTheirDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both numbers here are doubles outside any integer: 1e300 is far above the 9.2e18 that 64
    // bits reach, and converting such a value directly is undefined in C++.
    const QVariantMap table{{Keys::identifier, entryTable},
                            {Keys::selectedRow, 1e300},
                            {Keys::selectedEntryIndex, -std::numeric_limits<double>::infinity()},
                            {Keys::selectedColumn, "date"},
                            {Keys::sortDescending, false},
                            {Keys::columns, QVariantList{}}};
    const QVariantMap stored{
        {Keys::account, dataWithUIID(QVUIIDMake(3, 41))},
        {Keys::tables, QVariantList{table}},
        {Keys::lastCheckNumber, 1e300},
        {Keys::lastEntryDate, nan},
        {Keys::checkPrintingStartingCheckNumber, std::numeric_limits<double>::infinity()},
        {Keys::scheduleReminderIntervalStyle, -1e300},
        {Keys::scheduleReminderLastReminderDate, 1e300}};
    // Goes through a real archive, because a binary property list can carry NaN and the infinities
    // and so deliver them to the reader.
    const auto read =
        TLMAccountPreferences::accountPreferencesWithArchivedData(QVKeyedArchiveDataWithRootObject(stored));
    ASSERT_TRUE(read);
    // Drops what reading the archive logged, so that the count below covers the accessor calls
    // alone.
    log.clear();
    EXPECT_EQ(read->lastCheckNumber(), 0);
    // The default is the fixture's today, as in new preferences; NaN is no day.
    EXPECT_EQ(read->lastEntryDate(), 20261214);
    EXPECT_EQ(read->checkPrintingStartingCheckNumber(), 100);
    EXPECT_EQ(read->scheduleReminderIntervalStyle(), 0);
    // The default here is the reference date itself, 0 seconds, although 1e300 is a finite number:
    // no date lies that far away.
    EXPECT_EQ(read->scheduleReminderLastReminderDate(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // One line for each of the five reads above. Another read of a bad value in between would
    // change the number.
    EXPECT_EQ(log.lines().size(), 5) << log.lines().join('\n').toStdString();
    // The table's numbers were refused as it was rebuilt: it keeps a new table's values.
    EXPECT_EQ(read->selectedRowForTableIdentifier(entryTable), -1);
    EXPECT_EQ(read->selectedEntryIndexForTableIdentifier(entryTable), 0);

    // Whole numbers past 32 bits are no check number or date number either.
    TLMAccountPreferences wide;
    // The low 32 bits hold 7, so an accessor that simply cut the number down would answer a
    // believable 7. The next value hides a valid day number in the same way.
    wide.setObject(qint64(1) << 40 | 7, Keys::lastCheckNumber);
    wide.setObject(qint64(1) << 40 | 20240131, Keys::lastEntryDate);
    EXPECT_EQ(wide.lastCheckNumber(), 0);
    EXPECT_EQ(wide.lastEntryDate(), 20261214);
    wide.setObject(20240131.0, Keys::lastEntryDate);
    // A double is accepted when it is whole and in range, so what matters is the value and not the
    // type it was stored as.
    EXPECT_EQ(wide.lastEntryDate(), 20240131);
}

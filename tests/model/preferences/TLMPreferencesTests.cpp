/*
 * Checks the preferences object and its dictionary form: default values, the limits its setters
 * keep, the migration of older dictionaries and the round trip to a dictionary and back. Reading
 * migrates a dictionary according to its version number, starts from the defaults and passes the
 * values through the setters, so the same limits hold for file data and for direct changes. Tests
 * that are not about migration mark their dictionaries as version 7 to keep those steps out. The
 * shared object and the update data outlive a single test, so the tests that touch them reset
 * them.
 */
#include "model/preferences/TLMPreferences.h"

#include "foundation/identifiers/QVUIID.h"
#include "platform/QVKeyedArchive.h"
#include "platform/QVPrintInfo.h"
#include "platform/QVPropertyList.h"
#include "support/TestLogCapture.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(Preferences, FreshObjectHoldsTheDefaults)
{
    TLMPreferences preferences;
    EXPECT_EQ(preferences.backupInterval(), 7);
    EXPECT_EQ(preferences.entryFontSize(), 12);
    EXPECT_EQ(preferences.scheduleReminderInterval(), 900);
    // Below the minimum the setter keeps, until something sets it.
    EXPECT_EQ(preferences.entrySplitSectionSize(), QSizeF(492, 242));
    EXPECT_EQ(preferences.entryNotesSectionSize(), QSizeF(492, 216));
    EXPECT_EQ(preferences.version(), 7);
    // The text form of a UUID has 32 hexadecimal digits and four hyphens, 36 characters in all;
    // two objects must not share one.
    EXPECT_EQ(preferences.uniqueID().size(), 36);
    EXPECT_NE(preferences.uniqueID(), TLMPreferences().uniqueID());
    EXPECT_EQ(preferences.QIFImportDecimalSeparator(), QStringLiteral("."));
    EXPECT_EQ(preferences.QIFImportThousandsSeparator(), QStringLiteral(","));
    EXPECT_EQ(preferences.printInfo(), QVPrintInfo::sharedPrintInfo());
    EXPECT_FALSE(preferences.listHighlightColor().has_value());
    EXPECT_EQ(preferences.lastAccountsFileBookmark(), QByteArray());

    const QVariantMap dictionary = preferences.asDictionary();
    // Colours are stored as text with red, green, blue and alpha from 0 to 1 and five decimals
    // each; 171 of 255, for example, gives 0.67059.
    EXPECT_EQ(dictionary.value("debitsColor"), QStringLiteral("0.67059,0.10980,0.00000,1.00000"));
    EXPECT_EQ(dictionary.value("depositsColor"), QStringLiteral("0.13333,0.56471,0.00000,1.00000"));
    EXPECT_EQ(dictionary.value("entryListsGridColor"), QStringLiteral("0.87000,0.87000,0.87000,1.00000"));
    EXPECT_EQ(dictionary.value("entrySplitSectionSize"), QStringLiteral("{492, 242}"));
    EXPECT_EQ(dictionary.value("listHighlightStyle").toUInt(), 0x51u);
    // An unset bookmark and an unset highlight colour leave their keys out altogether, so a reader
    // has to treat a missing key as nothing set.
    EXPECT_FALSE(dictionary.contains("lastAccountsFileBookmark"));
    EXPECT_FALSE(dictionary.contains("minPreferencesCategoriesSectionSize"));
    EXPECT_FALSE(dictionary.contains("listHighlightColor"));
    // The row colours are an archive of a list of colour texts, so they are unpacked before
    // comparing and the test does not depend on the archive's bytes.
    EXPECT_EQ(QVKeyedArchiveObjectWithData(dictionary.value("alternatingRowColors").toByteArray()),
              QVariantList({QStringLiteral("1.00000,1.00000,1.00000,1.00000"),
                            QStringLiteral("0.95686,0.96078,0.96078,1.00000")}));
}

TEST(Preferences, SharedObjectIsInstalledForTheModel)
{
    // Asking for the shared object also registers it with TLMModelPreferences, which is how model
    // code reaches it without knowing this class.
    TLMPreferences *shared = TLMPreferences::sharedPreferences();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, TLMPreferences::sharedPreferences());
    EXPECT_EQ(TLMModelPreferences::sharedPreferences(), shared);
    // The registration is global to the process; without this reset it would still be there for
    // tests that run later.
    TLMModelPreferences::setSharedPreferences(nullptr);
}

// One row of the table below: change runs on a fresh object, holds then judges the outcome, and
// name is printed when the judgement is false.
struct SetterCase
{
    const char *name;
    std::function<void(TLMPreferences &)> change;
    std::function<bool(const TLMPreferences &)> holds;
};

TEST(Preferences, SettersKeepTheirRules)
{
    const std::vector<SetterCase> cases = {
        {"backup interval 0 keeps the old value",
         [](TLMPreferences &p) {
             // 3 differs from the default 7, so the row tells keeping the old value apart from
             // falling back to the default.
             p.setBackupInterval(3);
             p.setBackupInterval(0);
             p.setBackupInterval(-2);
         },
         [](const TLMPreferences &p) { return p.backupInterval() == 3; }},
        {"reminder interval below 1 keeps the old value",
         [](TLMPreferences &p) {
             p.setScheduleReminderInterval(60);
             p.setScheduleReminderInterval(0);
         },
         [](const TLMPreferences &p) { return p.scheduleReminderInterval() == 60; }},
        {"font sizes outside 6 to 72 keep the old value",
         [](TLMPreferences &p) {
             // 6 and 72 are the ends of the accepted range, 5 and 73 the first values outside it.
             // A refused size is dropped, not clamped, so the two fonts set only to bad values
             // still hold their defaults 12 and 10.
             p.setEntryFontSize(6);
             p.setAccountsFontSize(72);
             p.setEntryFontSize(5);
             p.setAccountsFontSize(73);
             p.setOtherListsFontSize(0);
             p.setEntryPrintFontSize(400);
         },
         [](const TLMPreferences &p) {
             return p.entryFontSize() == 6 && p.accountsFontSize() == 72 && p.otherListsFontSize() == 12 &&
                    p.entryPrintFontSize() == 10;
         }},
        {"look-ahead clamps to the type's maximum",
         [](TLMPreferences &p) {
             // Type 1 allows at most 52, so 80 is stored as 52. Unlike a font size, a look-ahead
             // that is too large is cut to the limit and not refused.
             p.setScheduleLookAheadType(1);
             p.setScheduleLookAhead(80);
         },
         [](const TLMPreferences &p) { return p.scheduleLookAhead() == 52; }},
        {"negative look-ahead becomes 0", [](TLMPreferences &p) { p.setScheduleLookAhead(-3); },
         [](const TLMPreferences &p) { return p.scheduleLookAhead() == 0; }},
        {"a new type lowers the look-ahead and never raises it",
         [](TLMPreferences &p) {
             // Type 2 allows 24, so the stored 30 drops to 24. Type 0 then allows 90 again, but
             // the 24 stays, since the earlier value is not remembered.
             p.setScheduleLookAhead(30);
             p.setScheduleLookAheadType(2);
             p.setScheduleLookAheadType(0);
         },
         [](const TLMPreferences &p) {
             return p.scheduleLookAhead() == 24 && p.scheduleLookAheadMax() == 90;
         }},
        {"type 3 and unknown types look at today only",
         [](TLMPreferences &p) {
             // Type 9 gets the maximum 0, which pulls the stored 5 down to 0. Type 3 itself is
             // covered by the test that reads it from a dictionary.
             p.setScheduleLookAhead(5);
             p.setScheduleLookAheadType(9);
         },
         [](const TLMPreferences &p) { return p.scheduleLookAhead() == 0 && p.scheduleLookAheadMax() == 0; }},
        {"section sizes keep their minimums component by component",
         [](TLMPreferences &p) {
             // Width and height are raised separately. Against a minimum of 492 by 250, the size
             // 400 by 300 becomes 492 by 300; the notes section keeps its width of 600 and only
             // its height goes from 100 to 220. A zero size yields the minimum itself.
             p.setEntrySplitSectionSize(QSizeF(400, 300));
             p.setEntryNotesSectionSize(QSizeF(600, 100));
             p.setAllAccountsCategoriesSectionSize(QSizeF(0, 0));
         },
         [](const TLMPreferences &p) {
             return p.entrySplitSectionSize() == QSizeF(492, 300) &&
                    p.entryNotesSectionSize() == QSizeF(600, 220) &&
                    p.allAccountsCategoriesSectionSize() == QSizeF(452, 252);
         }},
        {"a new minimum raises its section",
         [](TLMPreferences &p) {
             // The minimum is in place before the size arrives, and the setter compares with the
             // current one: 480 is raised to 500, while 300 already exceeds 260 and stays.
             p.setMinPreferencesCategoriesSectionSize(QSizeF(500, 260));
             p.setPreferencesCategoriesSectionSize(QSizeF(480, 300));
         },
         [](const TLMPreferences &p) { return p.preferencesCategoriesSectionSize() == QSizeF(500, 300); }},
        {"nothing for a colour stores its default",
         [](TLMPreferences &p) {
             // Blue is set first, so that the default found afterwards shows that a missing colour
             // replaces the old value and does not merely leave it.
             p.setDebitsColor(QVRGBAColor{0, 0, 1, 1});
             p.setDebitsColor(std::nullopt);
             p.setEntryListsGridColor(std::nullopt);
         },
         [](const TLMPreferences &p) {
             return p.debitsColor() == TLMPreferences::defaultDebitsColor() &&
                    p.entryListsGridColor() == TLMPreferences::defaultEntryListsGridColor();
         }},
        {"null texts: fonts and sort key kept, separators empty, a new identifier",
         [](TLMPreferences &p) {
             // A known identifier comes first, because the 36 characters found later then prove
             // that the null text produced a new one and did not keep the old.
             p.setUniqueID(QStringLiteral("A"));
             p.setUniqueID(QString());
             p.setEntryFont(QString());
             p.setAccountListSortKey(QString());
             // The default separator is a full stop, so an empty result shows that the null text
             // was taken over, whereas the font and the sort key ignore it.
             p.setQIFImportDecimalSeparator(QString());
         },
         [](const TLMPreferences &p) {
             return p.uniqueID().size() == 36 && p.entryFont() == QStringLiteral("quorvex-default") &&
                    p.accountListSortKey() == QStringLiteral("accounts") &&
                    p.QIFImportDecimalSeparator() == QStringLiteral("");
         }},
        {"empty row colours and print settings store the defaults",
         [](TLMPreferences &p) {
             p.setAlternatingRowColors({});
             p.setPrintInfo({});
         },
         [](const TLMPreferences &p) {
             return p.alternatingRowColors() == TLMPreferences::defaultAlternatingRowColors() &&
                    p.printInfo() == QVPrintInfo::sharedPrintInfo();
         }},
    };
    for (const SetterCase &c : cases) {
        // A new object for each row keeps the rows independent, so they can be reordered or added
        // to freely.
        TLMPreferences preferences;
        c.change(preferences);
        EXPECT_TRUE(c.holds(preferences)) << c.name;
    }
}

// Marks a dictionary as current so that no migration step touches its other values. The insert
// replaces a version that is already there, which lets a test reuse the same contents as an old
// and as a current file.
QVariantMap versioned(QVariantMap dictionary)
{
    dictionary.insert(QStringLiteral("version"), 7);
    return dictionary;
}

TEST(Preferences, ValuesReadFromTheFileGoThroughTheSetters)
{
    TLMPreferences preferences;
    // A QVariantMap sorts its keys, so the order written here has no bearing on the order of
    // reading. The look-ahead must come out right for its type wherever the two keys stand.
    preferences.initWithDictionary(versioned({
        {"entrySplitSectionSize", QStringLiteral("{400, 100}")},
        {"scheduleLookAhead", 80},
        {"scheduleLookAheadType", 1},
        {"backupInterval", 0},
        {"scheduleReminderInterval", 0},
        {"entryFontSize", 100},
        {"accountsFontSize", 9},
        {"entryNotesSectionSize", QStringLiteral("not a size")},
        {"debitsColor", QStringLiteral("0.1,0.2")},
        {"futureEntriesAlpha", 0.25},
        {"QIFExportAccount", qint64(1) << 40},
        {"entryFont", QStringLiteral("DejaVu Sans")},
    }));
    // Both components lie below the minimum, so 400 by 100 becomes 492 by 250.
    EXPECT_EQ(preferences.entrySplitSectionSize(), QSizeF(492, 250));
    EXPECT_EQ(preferences.scheduleLookAhead(), 52);
    // The setters refuse 0 here, and as reading began from the defaults, the refused values leave
    // 7 and 900 in place.
    EXPECT_EQ(preferences.backupInterval(), 7);
    EXPECT_EQ(preferences.scheduleReminderInterval(), 900);
    EXPECT_EQ(preferences.entryFontSize(), 12);
    EXPECT_EQ(preferences.accountsFontSize(), 9);
    // The height is the setter's minimum 220 and not the 216 of a fresh object, so even a text
    // that is no size ended up in the setter.
    EXPECT_EQ(preferences.entryNotesSectionSize(), QSizeF(492, 220));
    // A colour text with too few components gives opaque black and not the default debit colour.
    EXPECT_EQ(preferences.debitsColor(), (QVRGBAColor{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(preferences.futureEntriesAlpha(), 0.25f);
    // This number needs more than 32 bits, so it would be cut short if an account passed through
    // an int on the way.
    EXPECT_EQ(preferences.QIFExportAccount(), qint64(1) << 40);
    EXPECT_EQ(preferences.entryFont(), QStringLiteral("DejaVu Sans"));

    // Type 3 shows today only, whatever the file's look-ahead; a negative one becomes 0 too.
    preferences.initWithDictionary(versioned({{"scheduleLookAhead", 80}, {"scheduleLookAheadType", 3}}));
    EXPECT_EQ(preferences.scheduleLookAhead(), 0);
    // No type is given here, and reading starts again from the defaults, so the 0 comes from the
    // negative number and not from type 3 in the read before.
    preferences.initWithDictionary(versioned({{"scheduleLookAhead", -3}}));
    EXPECT_EQ(preferences.scheduleLookAhead(), 0);
}

TEST(Preferences, ReadingStartsFromTheDefaults)
{
    TLMPreferences preferences;
    preferences.setBackupInterval(30);
    const QString before = preferences.uniqueID();
    // No dictionary at all resets the object: the interval 30 set above is lost, and even the
    // identifier is made anew.
    preferences.initWithDictionary(std::nullopt);
    EXPECT_EQ(preferences.backupInterval(), 7);
    EXPECT_NE(preferences.uniqueID(), before);
}

TEST(Preferences, CheckedKeysLogWhyTheyKeepTheirDefaults)
{
    // The capture has to exist before the first read, since the messages are written while the
    // dictionary is being read.
    TestLogCapture log;
    TLMPreferences preferences;
    preferences.initWithDictionary(QVariantMap());
    // An empty file is read as one without a version: every migration step runs.
    for (const char *line :
         {"No backupInterval defined for TLMPreferences.",
          "No showAccountsDrawer defined for TLMPreferences.",
          "No accountListSortKey defined for TLMPreferences.",
          "No QIFExportEncoding defined for TLMPreferences.", "debitsColor not defined for TLMPreferences.",
          "futureEntriesAlpha not defined for TLMPreferences."})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    // Set by the migration, or checked for their format only.
    for (const char *line :
         {"No dateFormat defined for TLMPreferences.", "No entryFontSize defined for TLMPreferences.",
          "No accountsDrawerEdge defined for TLMPreferences."})
        EXPECT_FALSE(log.contains(QString::fromLatin1(line))) << line;
    EXPECT_EQ(preferences.backupInterval(), 7);

    // Messages of the first read must not satisfy the checks on the second.
    log.clear();
    // Every value here has another kind than its key normally stores. Version 7 makes sure that
    // the checks see these values as given and not what a migration would turn them into.
    preferences.initWithDictionary(versioned({
        {"backupInterval", QStringLiteral("x")},
        {"accountListSortKey", 3},
        {"debitsColor", 1},
        {"entryFontSize", QStringLiteral("14")},
        {"scheduleLookAhead", QStringLiteral("5")},
        {"accountsDrawerEdge", QStringLiteral("1")},
        {"amountFormat", QStringLiteral("3")},
        {"uniqueID", 12},
    }));
    for (const char *line : {"backupInterval is in wrong format for TLMPreferences.",
                             "accountListSortKey is in wrong format for TLMPreferences.",
                             "debitsColor is in wrong format for TLMPreferences.",
                             "entryFontSize is in wrong format for TLMPreferences.",
                             "scheduleLookAhead is in wrong format for TLMAccount."})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    // This key keeps its default for a value of the wrong kind as well, but without a message, so
    // the log alone does not reveal every value that was passed over.
    EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("accountsDrawerEdge")));
    EXPECT_EQ(preferences.backupInterval(), 7);
    // The text 14 would be a valid size if converted, yet a checked key wants a real number and
    // stays at 12.
    EXPECT_EQ(preferences.entryFontSize(), 12);
    EXPECT_EQ(preferences.accountsDrawerEdge(), 2);
    // Keys that nothing checks read numbers from text as the platform's accessors do; a value of
    // another kind keeps the default.
    EXPECT_EQ(preferences.amountFormat(), 3);
    EXPECT_EQ(preferences.uniqueID().size(), 36);
}

TEST(Preferences, FilesWithoutAVersionRunEveryMigrationStep)
{
    TLMPreferences preferences;
    // Without a version each step applies: the date format and the identifier are discarded, and
    // the three older keys are turned into their successors.
    preferences.initWithDictionary(QVariantMap{{"dateFormat", 5},
                                               {"uniqueID", QStringLiteral("OLD")},
                                               {"liveUpdatingFilters", true},
                                               {"showAllItemsInEntryDetailMenus", true},
                                               {"accountsDrawerPreferredEdge", 0}});
    EXPECT_EQ(preferences.dateFormat(), 0);
    EXPECT_NE(preferences.uniqueID(), QStringLiteral("OLD"));
    EXPECT_EQ(preferences.uniqueID().size(), 36);
    EXPECT_EQ(preferences.filterBehaviorAfterChangingEntries(), 0);
    // The successor has the opposite sense: showing all items becomes not showing only the
    // matching ones.
    EXPECT_FALSE(preferences.showMatchingItemsInEntryDetailMenus());
    // 0 is not the default, which is 2, so the value must have been carried over from the older
    // key.
    EXPECT_EQ(preferences.accountsDrawerEdge(), 0);
    EXPECT_EQ(preferences.version(), 7);
}

TEST(Preferences, MigrationStepsApplyBelowTheirVersion)
{
    // The deposit colour has no alpha part. A colour is joined only when its parts are complete,
    // so version 2 gets a debitsColor but no depositsColor.
    const QVariantMap components = {{"debitColor_Red", 1.0},   {"debitColor_Green", 0.5},
                                    {"debitColor_Blue", 0.25}, {"debitColor_Alpha", 1.0},
                                    {"depositColor_Red", 0.5}, {"depositColor_Green", 0.5},
                                    {"depositColor_Blue", 0.5}};
    // One migration and what it must leave behind; the version that decides which steps run is
    // part of the given dictionary.
    struct Case
    {
        const char *name;
        QVariantMap given;
        QVariantMap expected;  // values the migrated dictionary holds
        QStringList absent;    // keys it no longer holds
        QStringList unchanged; // keys it keeps as given
    };
    // The same parts under versions 2 and 3 leave the version as the only difference between the
    // first two rows.
    QVariantMap v2 = components;
    v2.insert("version", 2);
    QVariantMap v3 = components;
    v3.insert("version", 3);
    // The rows stand on both sides of a step's limit. liveUpdatingFilters is replaced at version
    // 5, where false becomes behaviour 2, but stays as given at version 6. The menu key is
    // replaced, with its sense reversed, at version 6 but stays at version 9. A higher version is
    // written back as 7, so the result carries the current number whatever came in.
    const std::vector<Case> cases = {
        {"version 2 joins the colour components",
         v2,
         {{"debitsColor", QStringLiteral("1.00000,0.50000,0.25000,1.00000")}, {"version", 7}},
         {"depositsColor"},
         {}},
        {"version 3 keeps them apart", v3, {{"version", 7}}, {"debitsColor"}, {}},
        {"liveUpdatingFilters NO clears the whole quick filter",
         {{"version", 5}, {"liveUpdatingFilters", false}, {"accountsDrawerPreferredEdge", 1}},
         {{"filterBehaviorAfterChangingEntries", 2}, {"accountsDrawerEdge", 1}},
         {"liveUpdatingFilters"},
         {}},
        {"version 6 runs only the menu step",
         {{"version", 6},
          {"uniqueID", "KEPT"},
          {"liveUpdatingFilters", true},
          {"showAllItemsInEntryDetailMenus", false}},
         {{"showMatchingItemsInEntryDetailMenus", true}, {"version", 7}},
         {"showAllItemsInEntryDetailMenus", "accountsDrawerEdge", "filterBehaviorAfterChangingEntries"},
         {"uniqueID", "liveUpdatingFilters"}},
        {"version 7 and above only get version 7",
         {{"version", 9}, {"showAllItemsInEntryDetailMenus", true}, {"dateFormat", 5}},
         {{"version", 7}},
         {"showMatchingItemsInEntryDetailMenus"},
         {"showAllItemsInEntryDetailMenus", "dateFormat"}},
    };
    for (const Case &c : cases) {
        // The migration returns a new dictionary, so the given one is still at hand for comparing
        // the unchanged keys.
        const QVariantMap migrated = TLMPreferences::updatePreferencesDictionary(c.given);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(migrated.value(it.key()), it.value()) << c.name << ": " << qPrintable(it.key());
        for (const QString &key : c.absent)
            EXPECT_FALSE(migrated.contains(key)) << c.name << ": " << qPrintable(key);
        // A missing key yields an invalid value on both sides and would compare equal, so a key
        // listed as unchanged must be present in the given dictionary.
        for (const QString &key : c.unchanged)
            EXPECT_EQ(migrated.value(key), c.given.value(key)) << c.name << ": " << qPrintable(key);
    }
}

TEST(Preferences, OldAccountPreferencesAreKeptForTheFirstDocument)
{
    // The update data belongs to the class and not to an object, so an earlier migration in the
    // same process could have left entries here.
    TLMPreferences::updateData().clear();
    // The selected filter is dropped from each kept table while other entries, here the width,
    // survive.
    const QVariantMap table = {{"selectedFilterDictionary", QVariantMap{{"a", 1}}}, {"width", 5}};
    const QVariantMap given = {
        {"version", 1},
        {"accountPreferences", QVariantList{QVariantMap{{"tables", QVariantList{table}}}}},
        {"allAccountsPreferences", QVariantMap{{"tables", QVariantList()}}},
        {"selectedAccountNumber", 4},
    };
    // Only the side effect matters here: the old account settings are set aside in the update
    // data, where they outlast the returned dictionary.
    std::ignore = TLMPreferences::updatePreferencesDictionary(given);
    const QVariantMap kept = TLMPreferences::updateData().value("2.5").toMap();
    const QVariantList accounts = kept.value("accountPreferences").toList();
    // One entry from the list and one made from allAccountsPreferences. The assertion stops the
    // test here if either is missing, because the lines below index both.
    ASSERT_EQ(accounts.size(), 2);
    const QVariantMap keptTable = accounts[0].toMap().value("tables").toList().value(0).toMap();
    EXPECT_EQ(keptTable, QVariantMap({{"width", 5}}));
    // The settings for all accounts follow the real accounts in the same list and are told apart
    // by an account identifier made of two zeros.
    EXPECT_EQ(accounts[1].toMap().value("account"), QVUIIDAdditions::dataWithUIID(QVUIIDMake(0, 0)));
    EXPECT_EQ(kept.value("selectedAccountNumber"), 4);
    // This key was not in the given dictionary, and the migration does not invent an entry for it.
    EXPECT_FALSE(kept.contains("selectedSubAccountIndex"));

    // A current file leaves the update data alone.
    TLMPreferences::updateData().clear();
    // The contents are the same as above with version 1 replaced by 7, so the version alone
    // decides that nothing is set aside.
    std::ignore = TLMPreferences::updatePreferencesDictionary(versioned(given));
    EXPECT_TRUE(TLMPreferences::updateData().isEmpty());
}

// Gives every key a value other than its default.
void changeEverything(TLMPreferences &p)
{
    p.setUniqueID(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    p.setBackupInterval(14);
    p.setDateFormat(5);
    p.setAmountFormat(1);
    // Five decimals hold these components exactly, so rounding in the stored text cannot spoil the
    // later comparison. New colours added here should keep to that.
    p.setDebitsColor(QVRGBAColor{0.5, 0.25, 0.125, 1});
    p.setDepositsColor(QVRGBAColor{0, 0.5, 0.5, 0.75});
    p.setUseColorsForAccountBalancesAndTotals(false);
    p.setUseColorsForAccountSummaryBalancesAndTotals(false);
    p.setFutureEntriesAlpha(0.75f);
    p.setEntryFont(QStringLiteral("DejaVu Sans"));
    p.setEntryFontSize(14);
    p.setAccountsFont(QStringLiteral("DejaVu Serif"));
    p.setAccountsFontSize(15);
    p.setOtherListsFont(QStringLiteral("DejaVu Sans Mono"));
    p.setOtherListsFontSize(16);
    p.setShowAccountsDrawer(false);
    p.setAccountsDrawerEdge(0);
    p.setAccountsListBalanceMode(1);
    p.setSaveFilterSettings(true);
    p.setFilterBehaviorAfterChangingEntries(2);
    p.setCheckForUpdates(false);
    p.setEntryRemoveConfirm(false);
    p.setItalicizeFutureEntries(false);
    p.setScheduleRemoveConfirm(false);
    p.setNumberChecksAutomatically(false);
    p.setAskToChangeCaseInEntryDetails(true);
    p.setAutomaticallyEnterDecimalSeparator(false);
    p.setShowMatchingItemsInEntryDetailMenus(false);
    p.setAutomaticallyPopUpEntryDetailMenus(false);
    p.setExpandEntriesAfterSplitting(true);
    p.setAccountListSortDescending(true);
    p.setAccountListSortKey(QStringLiteral("balance"));
    p.setShowCurrencySymbol(false);
    p.setBalanceMode(3);
    p.setSelectWhichFieldFirstWhenAddingEntries(2);
    p.setSelectWhichFieldFirstWhenChangingEntries(3);
    p.setDefaultDateWhenAddingEntries(1);
    p.setScheduleReminderInterval(60);
    p.setSpeakEntriesStyle(1);
    p.setSpeakEntryAmounts(true);
    p.setPauseBetweenSpokenEntries(0.5f);
    p.setAccountsDrawerWidth(210.5f);
    p.setQIFExportDateFormat(QStringLiteral("yyyy-MM-dd"));
    p.setQIFExportAccount(-1);
    p.setQIFExportEncoding(5);
    p.setTextExportDataFormat(1);
    p.setTextExportDateFormat(QStringLiteral("d.M.yy"));
    p.setTextExportAccount(7);
    p.setTextExportEncoding(12);
    p.setTextExportIncludeSplitLineItems(false);
    p.setTextExportIncludeParentEntryAmounts(false);
    p.setQIFImportEncoding(30);
    p.setQIFImportDateFormat(2);
    p.setQIFImportDecimalSeparator(QStringLiteral(","));
    p.setQIFImportThousandsSeparator(QStringLiteral("."));
    p.setQIFImportZeroAmountsAsDeposits(true);
    p.setQIFImportAllCategories(true);
    p.setQIFImportSplitLineItems(false);
    p.setQIFImport_SwapOptions_ToFrom(2);
    p.setQIFImport_SwapOptions_Category(1);
    p.setQIFImport_SwapOptions_Description(0);
    // Type 2 allows up to 24, so the 6 set next is stored unchanged.
    p.setScheduleLookAheadType(2);
    p.setScheduleLookAhead(6);
    p.setScheduleReminderBalanceMode(1);
    // Sizes here must lie above the section's minimum, or the setter would store another value
    // than the one written. The half point checks that fractions survive the text form.
    p.setEntrySplitSectionSize(QSizeF(500, 260.5));
    p.setEntryNotesSectionSize(QSizeF(510, 230));
    p.setEntrySplitExchangedColumnWidth(120);
    p.setAllAccountsCategoriesSectionSize(QSizeF(460, 300));
    // The minimums come before the sizes they limit. The sizes chosen below exceed these minimums
    // and also the default ones of 467 by 252 and 467 by 315, which apply again on reading; a
    // smaller size would be raised there and break the round trip.
    p.setMinPreferencesCategoriesSectionSize(QSizeF(470, 260));
    p.setMinPreferencesCurrenciesSectionSize(QSizeF(480, 320));
    p.setPreferencesCategoriesSectionSize(QSizeF(490, 270));
    p.setPreferencesCurrenciesSectionSize(QSizeF(495, 330));
    p.setPreferencesCategoriesColumnWidths({{"category", 300}, {"inUse", 50}});
    p.setPreferencesCurrenciesColumnWidths({{"currency", 70}});
    p.setAccountsDrawerAmountsInBaseCurrency(false);
    p.setSummaryListWidth(250);
    p.setAllAccountsBalanceMode(2);
    p.setEntryPrintLayoutMode(1);
    p.setEntryPrintFontSize(11);
    p.setEntryPrintUseShortestDateFormat(true);
    p.setEntryPrintPrintSplitLineItems(false);
    p.setEntryPrintPrintHorizontalGridLines(true);
    p.setEntryPrintPrintVerticalGridLines(true);
    p.setAutofillCategories(false);
    // The path lies inside the home folder so that the round trip also covers its shortened form
    // with a tilde.
    p.setAccountsFileLocation(QDir::homePath() + QStringLiteral("/Documents/Money"));
    p.setLastAccountsFileBookmark(QByteArray("bookmark"));
    p.setHighestBundleVersion(1200);
    p.setListHighlightStyle(3);
    p.setEntryListsGridColor(QVRGBAColor{0.5, 0.5, 0.5, 1});
    p.setNonEntryListsGridColor(QVRGBAColor{0.25, 0.25, 0.25, 1});
    // Three colours where the default has two, so the number of rows is seen to survive as well.
    p.setAlternatingRowColors(
        {QVRGBAColor{1, 1, 1, 1}, QVRGBAColor{0.9, 0.95, 1, 1}, QVRGBAColor{0, 0, 0, 1}});
    // Starts from the shared settings and changes two of them, so the stored map stays complete.
    QVariantMap print = QVPrintInfo::sharedPrintInfo();
    print.insert(QVPrintInfo::orientationKey, 1);
    print.insert(QVPrintInfo::printerNameKey, QStringLiteral("Office"));
    p.setPrintInfo(print);
    p.setDontShowScheduleMayNotRepeatAsExpected(true);
    p.setQuitWhenDocumentIsClosed(false);
    p.setVersion(7);
}

void expectSameDictionaries(const QVariantMap &actual, const QVariantMap &expected)
{
    // The loop below visits only the expected keys, so this comparison is what catches a surplus
    // one. Both key lists come sorted from the map, which makes their order comparable.
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(actual.value(it.key()), it.value()) << qPrintable(it.key());
}

TEST(Preferences, WrittenAndReadBackEveryValueReturns)
{
    TLMPreferences changed;
    changeEverything(changed);
    const QVariantMap written = changed.asDictionary();
    // Taken from an untouched object, as the measure for whether each written value really
    // differs.
    const QVariantMap defaults = TLMPreferences().asDictionary();
    // Every key really moved away from its default, so that the round trip shows something.
    for (auto it = written.begin(); it != written.end(); ++it) {
        // The version is the exception: it is 7 both in a fresh object and after the changes. Any
        // other key that gets written needs a line in changeEverything, or the check below fails
        // for it.
        if (it.key() != QStringLiteral("version")) {
            EXPECT_NE(it.value(), defaults.value(it.key())) << qPrintable(it.key());
        }
    }
    // The home folder is replaced by a tilde in the stored text, while the object read back must
    // give the full path again, as checked below.
    EXPECT_EQ(written.value("accountsFileLocation"), QStringLiteral("~/Documents/Money"));

    TLMPreferences read;
    read.initWithDictionary(written);
    // Compares what the second object would write with what it was given, so a key that is written
    // but not read shows up with its default value.
    expectSameDictionaries(read.asDictionary(), written);
    EXPECT_EQ(read.accountsFileLocation(), changed.accountsFileLocation());
    // Compared as values too, since both are stored as archives and the check above sees only the
    // archived bytes.
    EXPECT_EQ(read.alternatingRowColors(), changed.alternatingRowColors());
    EXPECT_EQ(read.printInfo(), changed.printInfo());
    // The defaults too, but for the two entry-sheet sections: a fresh object starts below the
    // minimum their setters keep, and reading goes through the setters.
    TLMPreferences readDefaults;
    readDefaults.initWithDictionary(defaults);
    // Only two heights change on the way, 242 to 250 and 216 to 220; the width of 492 already
    // equals the minimum.
    QVariantMap raised = defaults;
    raised.insert("entrySplitSectionSize", QStringLiteral("{492, 250}"));
    raised.insert("entryNotesSectionSize", QStringLiteral("{492, 220}"));
    expectSameDictionaries(readDefaults.asDictionary(), raised);
    // The minimum sizes are not stored.
    EXPECT_EQ(read.minPreferencesCategoriesSectionSize(), QSizeF(467, 252));
    // These are the defaults and not the 470 by 260 and 480 by 320 that changeEverything had set
    // on the first object.
    EXPECT_EQ(read.minPreferencesCurrenciesSectionSize(), QSizeF(467, 315));
}

// A binary file may hold texts that the XML file cannot: kept, they would stop every later save.
TEST(Preferences, TextsTheFileCannotCarryKeepTheirDefaults)
{
    TLMPreferences preferences;
    // XML 1.0 does not allow the control character U+0010, not even as a character reference.
    const QString control = QStringLiteral("bad") + QChar(0x10);
    // In the categories map only the key is bad, which shows that map keys are examined as well as
    // values. The currencies map is sound and must be kept, so one bad entry does not discard its
    // neighbours.
    preferences.initWithDictionary(
        versioned({{"uniqueID", control},
                   {"entryFont", control},
                   {"accountsFileLocation", control},
                   {"preferencesCategoriesColumnWidths", QVariantMap{{control, 5}}},
                   {"preferencesCurrenciesColumnWidths", QVariantMap{{"currency", 70}}}}));
    EXPECT_EQ(preferences.uniqueID().size(), 36);
    EXPECT_EQ(preferences.entryFont(), QStringLiteral("quorvex-default"));
    EXPECT_EQ(preferences.accountsFileLocation(), TLMPreferences().accountsFileLocation());
    // The whole map returns to its default; the bad entry is not just removed from it.
    EXPECT_EQ(preferences.preferencesCategoriesColumnWidths(),
              TLMPreferences().preferencesCategoriesColumnWidths());
    EXPECT_EQ(preferences.preferencesCurrenciesColumnWidths(), QVariantMap({{"currency", 70}}));
    // Writing the object out again is the real test: a single text left with the character would
    // keep the XML from being made.
    EXPECT_FALSE(QVPropertyListXMLData(preferences.asDictionary()).isEmpty());
}

TEST(Preferences, UnreadableArchivesGiveTheDefaults)
{
    TLMPreferences preferences;
    // Two ways to fail: bytes that are no archive at all, and a readable archive whose root is a
    // number where a list of colours is needed. Both keys end at their defaults.
    preferences.initWithDictionary(
        versioned({{"printInfo", QByteArray("not an archive")},
                   {"alternatingRowColors", QVKeyedArchiveDataWithRootObject(42)}}));
    EXPECT_EQ(preferences.printInfo(), QVPrintInfo::sharedPrintInfo());
    EXPECT_EQ(preferences.alternatingRowColors(), TLMPreferences::defaultAlternatingRowColors());
}

} // namespace

// The summary options sheet offscreen: what it shows of a summary and stores back, its date
// ranges and enabling rules, the grouping choices, and the three checks that keep OK from closing.
#include "reports/TLMAccountSummaryOptionsController.h"

#include "foundation/dates/QVDateRange.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/summaries/TLMAccountSummary.h"
#include "support/TestPrompter.h"
#include "widgets/buttons/QVNSPopUpButtonAdditions.h"
#include "widgets/dates/ZARNDatePicker.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the sheet's owner. The counters tell whether the sheet reported OK or Cancel and
// how often, and the sibling list is what the check for a taken name compares against.
struct RecordingDelegate : TLMAccountSummaryOptionsDelegate
{
    // Plain pointers to summaries that the test owns, so those must outlive the sheet's use of the
    // list.
    QList<const TLMAccountSummary *> siblings;
    int oks = 0;
    int cancels = 0;
    void accountSummaryOptionsControllerDidOK(TLMAccountSummaryOptionsServices &) override { ++oks; }
    void accountSummaryOptionsControllerDidCancel(TLMAccountSummaryOptionsServices &) override { ++cancels; }
    QList<const TLMAccountSummary *>
    siblingAccountSummariesForAccountSummaryOptionsController(TLMAccountSummaryOptionsServices &) override
    {
        return siblings;
    }
};

// Opens the sheet on a summary with known values before the test body starts. The sheet is
// declared after the summary, the delegate and the host window, so it is destroyed before the
// objects it was given.
class TLMAccountSummaryOptionsTest : public ::testing::Test
{
protected:
    // The summary is filled before the sheet gets it, and the delegate is set before the sheet is
    // shown. runModalForWindow() returns while the sheet is still open; otherwise the test body
    // would not be reached.
    void SetUp() override
    {
        summary.setName(QStringLiteral("Monthly"));
        summary.setIdee(QVUIIDMake(7, 1));
        // The custom range makes the two dates below count as the user's own, so the pickers open
        // enabled.
        summary.setDateRangeStyle(TLMAccountSummaryOptionsController::customRange);
        summary.setStartDate(20240101);
        summary.setEndDate(20240331);
        sheet.setAccountSummary(&summary);
        sheet.setDelegate(&delegate);
        host.resize(700, 600);
        host.show();
        sheet.runModalForWindow(&host);
    }

    template <typename Control> Control *control(const char *name) const
    {
        // Matches both the widget type and the object name. If either is wrong, a failure with the
        // name is recorded and the result is null.
        auto *found = sheet.options_Window()->findChild<Control *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    int selectedTag(const char *popUp) const
    {
        // The tag is stored as item data and is not the position: in the date range pop-up the
        // item at position 12 has tag 15. With nothing selected this gives 0.
        return control<QComboBox>(popUp)->currentData(QVPopUpButtonTagRole).toInt();
    }
    void choose(const char *popUp, int tag) const
    {
        QComboBox *button = control<QComboBox>(popUp);
        // Setting the index from code does not emit activated(), which Qt keeps for choices by the
        // user. It is therefore emitted by hand on the next line, so that the sheet reacts as to a
        // real choice.
        button->setCurrentIndex(QVNSPopUpButtonAdditions::itemWithTag(button, tag));
        Q_EMIT button->activated(button->currentIndex());
    }
    QStringList titles(const char *popUp) const
    {
        // Items without text, such as separators, are left out, so that only the named choices are
        // compared.
        QStringList list;
        const QComboBox *button = control<QComboBox>(popUp);
        for (int index = 0; index < button->count(); ++index)
            if (!button->itemText(index).isEmpty())
                list << button->itemText(index);
        return list;
    }

    TLMAccountSummary summary;
    RecordingDelegate delegate;
    ZARNWindow host;
    TLMAccountSummaryOptionsController sheet;
    TestPrompter prompter;
};

} // namespace

// The three cases run on the same open sheet, which works because a refused OK neither closes it
// nor stores a value. Each case breaks one rule and meets the others, so exactly one alert is
// expected.
TEST_F(TLMAccountSummaryOptionsTest, EachCheckStopsOKWithTheFocusOnTheControlAndTheSummaryUnchanged)
{
    TLMAccountSummary taken;
    taken.setName(QStringLiteral("QUARTERLY"));
    taken.setIdee(QVUIIDMake(7, 2));
    // The edited summary is in the list as well, so the sheet has to tell it from a real rival.
    delegate.siblings = {&summary, &taken};
    struct Case
    {
        const char *name;
        QDate start;
        QDate end;
        const char *statement;
        const char *focused;
    };
    // The first case is one day out of order. The second has equal dates, which must pass so that
    // the blank name is what gets reported. The third differs from the taken name only in case,
    // and the alert quotes the other summary's spelling.
    const Case cases[] = {
        {"Start after end", QDate(2024, 4, 2), QDate(2024, 4, 1),
         "The Start date can't be after the End date.", "dateRange_Start_DatePicker"},
        {"", QDate(2024, 1, 1), QDate(2024, 1, 1), "Account Summary names can't be blank.", "name_Field"},
        {"quarterly", QDate(2024, 1, 1), QDate(2024, 3, 31),
         "The name \"QUARTERLY\" is already taken by another Account Summary.", "name_Field"},
    };
    for (const Case &test : cases) {
        // Drops the alert of the case before, so that the count below belongs to this click alone.
        prompter.asked.clear();
        control<QLineEdit>("name_Field")->setText(QString::fromUtf8(test.name));
        sheet.dateRange_Start_DatePicker()->setDateValue(test.start.startOfDay());
        sheet.dateRange_End_DatePicker()->setDateValue(test.end.startOfDay());
        control<QAbstractButton>("ok_Button")->click();
        // Stops the test here if there is no alert, because the lines that follow read the first
        // one.
        ASSERT_EQ(prompter.asked.size(), 1) << test.statement;
        EXPECT_EQ(prompter.asked.constFirst().statement, QString::fromUtf8(test.statement));
        EXPECT_EQ(prompter.asked.constFirst().iconName, QStringLiteral("alert_icon"));
        EXPECT_EQ(prompter.asked.constFirst().buttonTitles, QStringList({"OK"}));
        EXPECT_EQ(prompter.asked.constFirst().returnButton, 0);
        QWidget *focused = sheet.options_Window()->focusWidget();
        const QWidget *expected = control<QWidget>(test.focused);
        // A date picker is made of several widgets and the focus may sit in an inner one, so a
        // focused descendant is accepted too.
        EXPECT_TRUE(focused && (focused == expected || expected->isAncestorOf(focused))) << test.statement;
        EXPECT_TRUE(sheet.options_Window()->isVisible()) << test.statement;
        // The values from SetUp() are still there, so the checks come before anything is written
        // to the summary.
        EXPECT_EQ(summary.name(), QStringLiteral("Monthly"));
        EXPECT_EQ(summary.startDate(), 20240101);
        EXPECT_EQ(delegate.oks, 0);
    }
}

// The list of siblings contains the summary itself. Comparing names without regard to case would
// find \"MONTHLY\" taken by its own \"Monthly\" unless the summary is left out of the comparison.
TEST_F(TLMAccountSummaryOptionsTest, ItsOwnNameInAnotherCaseAndAOneDayPresetPass)
{
    delegate.siblings = {&summary};
    control<QLineEdit>("name_Field")->setText(QStringLiteral("MONTHLY"));
    choose("dateRange_Button", 2); // today: 00:00:00 to 23:59:59 of one day
    control<QAbstractButton>("ok_Button")->click();
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(delegate.oks, 1);
    EXPECT_FALSE(sheet.options_Window()->isVisible());
    EXPECT_EQ(summary.name(), QStringLiteral("MONTHLY"));
    EXPECT_EQ(summary.dateRangeStyle(), 2);
    // The summary stores a day as a number of the form 20240131. A one-day preset has to store the
    // same number for start and end.
    const int32_t today = QVNSDateAdditions::dateNumber(QDateTime::currentDateTime());
    EXPECT_EQ(summary.startDate(), today);
    EXPECT_EQ(summary.endDate(), today);
}

// Walks through the presets and compares the pickers with the range computed by the date
// functions, then looks at a range that depends on entries, and at last at the order of the items.
TEST_F(TLMAccountSummaryOptionsTest, APresetShowsItsDatesInDisabledPickersAndCustomKeepsTheTypedOnes)
{
    // As opened by SetUp(): the custom range leaves the pickers enabled and shows 20240101 and
    // 20240331 as dates.
    EXPECT_TRUE(sheet.dateRange_Start_DatePicker()->isEnabled());
    EXPECT_EQ(sheet.dateRange_Start_DatePicker()->dateValue().date(), QDate(2024, 1, 1));
    EXPECT_EQ(sheet.dateRange_End_DatePicker()->dateValue().date(), QDate(2024, 3, 31));
    struct Case
    {
        int tag;
        QVDateRangePreset preset;
    };
    // Tags and presets are both in rising order but not at a fixed distance: tags 2 to 11 are
    // presets 0 to 9, and after the gap tags 15 to 18 are presets 10 to 13.
    const Case cases[] = {{2, 0}, {3, 1},  {4, 2},  {5, 3},   {6, 4},   {7, 5},   {8, 6},
                          {9, 7}, {10, 8}, {11, 9}, {15, 10}, {16, 11}, {17, 12}, {18, 13}};
    for (const Case &test : cases) {
        choose("dateRange_Button", test.tag);
        QDateTime start, end;
        // Fills in both ends of the range. Just the dates are compared below, as the times of day
        // do not show in the stored numbers.
        QVDateRangeForPreset(test.preset, &start, &end);
        EXPECT_EQ(sheet.dateRange_Start_DatePicker()->dateValue().date(), start.date()) << test.tag;
        EXPECT_EQ(sheet.dateRange_End_DatePicker()->dateValue().date(), end.date()) << test.tag;
        EXPECT_FALSE(sheet.dateRange_Start_DatePicker()->isEnabled()) << test.tag;
        EXPECT_FALSE(sheet.dateRange_End_DatePicker()->isEnabled()) << test.tag;
    }
    // Without entries the entry ranges show today.
    choose("dateRange_Button", 0);
    EXPECT_EQ(sheet.dateRange_Start_DatePicker()->dateValue().date(), QDate::currentDate());
    EXPECT_EQ(sheet.dateRange_End_DatePicker()->dateValue().date(), QDate::currentDate());
    // The items keep the order of their tags.
    QList<int> tags;
    // An item without a tag would read as 0 here and break the comparison, so this also shows that
    // the list holds nothing but tagged items.
    const QComboBox *ranges = control<QComboBox>("dateRange_Button");
    for (int index = 0; index < ranges->count(); ++index)
        tags << ranges->itemData(index, QVPopUpButtonTagRole).toInt();
    EXPECT_EQ(tags, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 20}));
}

// A preset's dates can serve as the start of a custom range: clicking one disabled picker must
// enable both and leave the date that was shown, instead of going back to the summary's stored
// 20240331.
TEST_F(TLMAccountSummaryOptionsTest, AClickOnADisabledPickerChoosesTheCustomRangeAndKeepsItsDates)
{
    choose("dateRange_Button", 5);
    ZARNTextDatePicker *end = sheet.dateRange_End_DatePicker();
    const QDate shown = end->dateValue().date();
    ASSERT_FALSE(end->isEnabled());
    // The click goes to the inner picker widget, near its corner, since that is where a user would
    // hit the field.
    QTest::mouseClick(end->datePicker(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(selectedTag("dateRange_Button"), TLMAccountSummaryOptionsController::customRange);
    EXPECT_TRUE(end->isEnabled());
    EXPECT_TRUE(sheet.dateRange_Start_DatePicker()->isEnabled());
    EXPECT_EQ(end->dateValue().date(), shown);
}

// Grouping by account has tag 1 and makes no sense for a single account. The sheet then shows tag
// 0 in its place, but must not write that substitute back unless the user makes a choice.
TEST_F(TLMAccountSummaryOptionsTest, AccountIsAGroupingOnlyForTwoOrMoreAccountsAndAnUntouchedOneIsKept)
{
    TLMAccount first;
    TLMAccount second;
    // Show style 1 lists the entries, for which the grouping pop-up is enabled.
    summary.setShowStyle(1);
    summary.setGroupEntriesStyle(1);
    const QStringList choices = {"Description", "To/From", "Type", "Category", "None"};

    summary.setAccounts({&first});
    sheet.populate();
    EXPECT_EQ(titles("groupEntries_Button"), choices);
    EXPECT_EQ(selectedTag("groupEntries_Button"), 0);
    sheet.save();
    // The pop-up shows 0, yet the summary keeps 1, because the selection was not touched.
    EXPECT_EQ(summary.groupEntriesStyle(), 1);

    summary.setAccounts({&first, &second});
    sheet.populate();
    EXPECT_EQ(titles("groupEntries_Button"),
              QStringList({"Description", "To/From", "Type", "Category", "Account", "None"}));
    // With a second account the choice is offered again, and the kept style shows up as selected.
    EXPECT_EQ(selectedTag("groupEntries_Button"), 1);

    summary.setAccounts({&first});
    sheet.populate();
    choose("groupEntries_Button", 5);
    sheet.save();
    // This time the user did choose, so 5 replaces the style that was held back.
    EXPECT_EQ(summary.groupEntriesStyle(), 5);
}

// First populates the sheet with its switches off and finds the dependent controls disabled, then
// clicks the switches on and saves. A filter of unknown type counts as switched off even though
// the summary says it is on.
TEST_F(TLMAccountSummaryOptionsTest, TheControlsFollowTheirSwitchesAndAnUnknownFilterTypeTurnsTheFilterOff)
{
    summary.setShowStyle(0);
    summary.setSubtotalCategories(false);
    summary.setFilter(true);
    // No choice in the sheet matches this type.
    summary.setFilterType(13);
    summary.setFilterData(QStringLiteral("rent"));
    summary.setSubtotalPeriodStyle(3);
    sheet.populate();
    EXPECT_FALSE(control<QWidget>("groupEntries_Button")->isEnabled());
    EXPECT_FALSE(control<QWidget>("subtotalCategories_IncludeSubcategorySubtotals_Button")->isEnabled());
    EXPECT_FALSE(control<QAbstractButton>("filter_Button")->isChecked());
    EXPECT_FALSE(control<QWidget>("filterData_Field")->isEnabled());
    EXPECT_EQ(selectedTag("subtotalPeriodStyle_Button"), 3);

    // Choosing this cell turns the listing of entries on, which is what the grouping pop-up waits
    // for.
    control<QAbstractButton>("showStyle_Matrix_Cell1")->click();
    control<QAbstractButton>("subtotalCategories_Button")->click();
    control<QAbstractButton>("filter_Button")->click();
    EXPECT_TRUE(control<QWidget>("groupEntries_Button")->isEnabled());
    EXPECT_TRUE(control<QWidget>("subtotalCategories_IncludeSubcategorySubtotals_Button")->isEnabled());
    EXPECT_TRUE(control<QWidget>("filterData_Field")->isEnabled());
    sheet.save();
    EXPECT_EQ(summary.showStyle(), 1);
    EXPECT_TRUE(summary.subtotalCategories());
    EXPECT_TRUE(summary.filter());
    // The unknown type 13 is not written back; the filter switched on by hand gets type 0, while
    // the text \"rent\" has survived the time it was disabled.
    EXPECT_EQ(summary.filterType(), 0);
    EXPECT_EQ(summary.filterData(), QStringLiteral("rent"));
    // The dates went from number to picker and back without a shift.
    EXPECT_EQ(summary.startDate(), 20240101);
    EXPECT_EQ(summary.endDate(), 20240331);
}

// The typed name lives in the field alone until OK, so closing the sheet by Cancel is enough to
// drop it.
TEST_F(TLMAccountSummaryOptionsTest, CancelClosesAndChangesNothing)
{
    control<QLineEdit>("name_Field")->setText(QStringLiteral("Changed"));
    control<QAbstractButton>("cancel_Button")->click();
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(summary.name(), QStringLiteral("Monthly"));
    EXPECT_FALSE(sheet.options_Window()->isVisible());
}

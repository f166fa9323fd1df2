// The smart-folder editor: its rows driven through their real pop-ups, fields and buttons, offscreen.
// The sheet's own editor is checked for its sizes as rows come and go and for the order that a
// stored folder's conditions come back in; standalone editors show what each choice writes into
// the condition and what the row then shows.
#include "QuickFilterFixture.h"

#include "filters/TLMFilterConditionGroupView.h"
#include "filters/TLMFilterConditionView.h"
#include "filters/TLMFilterView.h"
#include "mainwindow/accountactions/TLMSmartFolderEditSheet.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "widgets/buttons/ZARNPopUpButton.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/drawing/ZARNNSMenuAdditions.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The fixture's clock stands on 10 December 2026.
const QString today = QStringLiteral("20261210");

// Chooses the item with the tag in the pop-up, as a click in its menu does.
void pick(ZARNPopUpButton *button, int32_t tag)
{
    ASSERT_NE(button, nullptr);
    QAction *item = ZARNNSMenuAdditions::itemWithTag(button->menu(), tag);
    ASSERT_NE(item, nullptr) << tag;
    // Runs the item's action at once, without opening the menu.
    item->trigger();
}

void typeAndLeave(QLineEdit *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    // With all text selected the first key replaces it: "12" typed over "7" gives "12", not "712".
    field->selectAll();
    QTest::keyClicks(field, text);
    // What leaving the field sends; Return in the sheet would also press OK.
    Q_EMIT field->editingFinished();
}

QString codes(const TLMFilterCondition &condition)
{
    // The data goes in last, so a percent sign in it is not taken for a place marker. The space
    // before it stays when the data is empty, which is why expected values such as "1/1/23 " end
    // in a space.
    return QStringLiteral("%1/%2/%3 %4")
        .arg(condition.category())
        .arg(condition.logic())
        .arg(condition.qualifier())
        .arg(condition.data());
}

QString codes(const TLMFilterConditionGroup &group)
{
    // Keeps the group's own order, so a comparison with this text also checks the order of the
    // conditions.
    QStringList each;
    for (const auto &condition : group.conditions())
        each << codes(*condition);
    return each.join(u';');
}

// What a row shows: its pop-ups' titles, then its inputs: a text, a count, a unit or dates. A
// control that is not visible is marked.
QString shows(const TLMFilterConditionView &row)
{
    QStringList parts{row.categoryButton()->text(), row.logicQualifierButton()->text()};
    // isVisibleTo() asks whether the control would show if the row did, which also works when no
    // window is on screen. The remove button is left out because a lone row hides it rightly.
    for (const QWidget *control : row.findChildren<QWidget *>())
        if (control->objectName().startsWith(u"filterConditionView_") && control != row.removeButton() &&
            !control->isVisibleTo(&row))
            parts << QStringLiteral("(hidden %1)").arg(control->objectName());
    // The inputs exist or not depending on the condition: "is today" has none, "is in the last"
    // has a count and a unit, "is between" has two dates. The accessors give null for an input
    // that the row does not have.
    if (row.dataField())
        parts << QStringLiteral("[%1]").arg(row.dataField()->text());
    if (row.subQualifierButton())
        parts << row.subQualifierButton()->text();
    for (const ZARNTextDatePicker *picker : {row.datePicker(), row.datePicker2()})
        if (picker)
            parts << picker->dateValue().date().toString(Qt::ISODate);
    return parts.join(u'|');
}

// Adds the conditions editor to the fixture in two settings: inside the smart-folder sheet of the
// real window, where resizing and storing can be seen, and standing alone on a filter the test
// owns, where one condition can be set to any start values.
class TLMFilterViewTest : public QuickFilterFixture
{
protected:
    void SetUp() override
    {
        QuickFilterFixture::SetUp();
        // Must come before a sheet is opened, as the tests expect the sheet to hold this editor.
        // TearDown takes the maker away again.
        TLMFilterView::install();
    }
    void TearDown() override
    {
        // Cancels a sheet that a test left open, before the window goes. The window is null if
        // SetUp stopped early.
        if (TLMSmartFolderEditSheet *sheet = window ? window->smartFolderEditSheet() : nullptr;
            sheet && sheet->isVisible())
            sheet->smartFolderEditSheet_Cancel_Button()->click();
        TLMFilterEditorView::setMaker(nullptr);
        QuickFilterFixture::TearDown();
    }

    // Goes through the menu command, as a user would. Null if no sheet came up or if it holds some
    // other view, so callers check the result before using it.
    TLMFilterView *openNewSmartFolder()
    {
        window->smartFolder_Add_MenuItem();
        TLMSmartFolderEditSheet *sheet = window->smartFolderEditSheet();
        return sheet ? dynamic_cast<TLMFilterView *>(sheet->filterView()) : nullptr;
    }
    // One editor of a filter with one group holding the condition, outside any sheet.
    TLMFilterConditionView *standaloneRow(const TLMFilterCondition &condition)
    {
        standalone = std::make_unique<TLMFilter>();
        auto group = std::make_shared<TLMFilterConditionGroup>();
        // Copies the four values into a new condition, so the table of cases is not changed by
        // what the test then does to the row.
        std::ignore = group->addConditionWithCategory(condition.category(), condition.logic(),
                                                      condition.qualifier(), condition.data());
        standalone->addConditionGroup(group);
        editor = std::make_unique<TLMFilterView>(QRect(), *standalone);
        editor->show();
        return editor->conditionGroupViews().value(0)->conditionViews().value(0);
    }
    // Reads the filter and not the row, which shows that a choice really reached the model. Needs
    // a preceding standaloneRow(), since first() requires a list that is not empty.
    TLMFilterCondition &standaloneCondition() const
    {
        return *standalone->conditionGroups().first()->conditions().first();
    }
    // The row that now shows the standalone condition: a rebuild keeps the row.
    TLMFilterConditionView *row() const
    {
        return editor->conditionGroupViews().value(0)->conditionViews().value(0);
    }

    std::unique_ptr<TLMFilter> standalone;
    // Edits *standalone in place. Declared after it, so at the end of the test the editor goes
    // first and the filter second.
    std::unique_ptr<TLMFilterView> editor;
};

QList<bool> removeButtonsShown(const TLMFilterConditionGroupView *box)
{
    QList<bool> shown;
    for (const TLMFilterConditionView *row : box->conditionViews())
        shown << !row->removeButton()->isHidden();
    return shown;
}

TEST_F(TLMFilterViewTest, ANewSmartFolderShowsTodaysDateInOneRowThatCannotBeRemoved)
{
    TLMFilterView *view = openNewSmartFolder();
    ASSERT_NE(view, nullptr) << "the sheet holds the conditions editor";
    // The name row and its gap take 38, and a box takes 4 plus 34 for each row. One row gives 38 +
    // 4 + 34 = 76.
    EXPECT_EQ(view->size(), QSize(678, 76));
    TLMSmartFolderEditSheet *sheet = window->smartFolderEditSheet();
    EXPECT_EQ(sheet->smartFolderEditSheet_Filter_View()->size(), view->size());
    EXPECT_GE(sheet->width(), 678) << "the add buttons at the editor's right edge are in the sheet";
    EXPECT_EQ(view->initialFirstResponder(), view->nameField());
    EXPECT_EQ(view->nameField()->text(), QStringLiteral("Smart Folder"));
    ASSERT_EQ(view->conditionGroupViews().size(), 1);
    TLMFilterConditionGroupView *box = view->conditionGroupViews().first();
    EXPECT_EQ(box->geometry(), QRect(0, 38, 678, 38)) << "below the name row and its gap";
    ASSERT_EQ(box->conditionViews().size(), 1);
    const TLMFilterConditionView *row = box->conditionViews().first();
    EXPECT_EQ(shows(*row), QStringLiteral("Date|is exactly|2026-12-10"));
    EXPECT_EQ(removeButtonsShown(box), QList<bool>{false});
    EXPECT_EQ(row->addButton()->geometry(), QRect(649, 4, 23, 23));

    // The folder belongs to Checking: Account Name conditions are said to be ignored.
    EXPECT_EQ(row->categoryButton()->toolTip(),
              QStringLiteral("Account Name conditions are ignored in Accounts."));
    // Tag 100 is Account Name. The item stays in the menu for an account's folder, marked by an
    // icon and a tool tip.
    const QAction *accountName = ZARNNSMenuAdditions::itemWithTag(row->categoryButton()->menu(), 100);
    ASSERT_NE(accountName, nullptr);
    EXPECT_EQ(accountName->toolTip(),
              QStringLiteral("Account Name conditions are only used in All Accounts."));
    EXPECT_FALSE(accountName->icon().isNull());

    // The lone row's own choices rebuild it without giving it a remove button.
    pick(row->logicQualifierButton(), 203);
    pick(box->conditionViews().first()->categoryButton(), 0);
    EXPECT_EQ(shows(*box->conditionViews().first()), QStringLiteral("Description|contains|[]"));
    EXPECT_EQ(removeButtonsShown(box), QList<bool>{false});
}

// Replacing the filter of an existing editor must tell its surroundings the size before and after,
// so that a sheet can grow with it. The two notices carry different sizes: the callback gets the
// new one, the signal the old one.
TEST_F(TLMFilterViewTest, ANewFilterIsAnnouncedAtItsFittedSize)
{
    TLMFilter first;
    first.addConditionGroup(std::make_shared<TLMFilterConditionGroup>());
    QList<QSize> announced;
    // The 10 by 10 rectangle is not kept: the editor fits itself to its content, here 38 for the
    // name row plus 4 for a box without rows, 42 in all.
    TLMFilterView view(QRect(0, 0, 10, 10), first);
    EXPECT_EQ(view.size(), QSize(678, 42)) << "the first build tells no one";
    view.setWillResize([&](const QSize &size) { announced << size; });
    TLMFilter second;
    auto group = std::make_shared<TLMFilterConditionGroup>();
    for (const char *text : {"a", "b"})
        std::ignore = group->addConditionWithCategory(0, 1, 6, QString::fromLatin1(text));
    second.addConditionGroup(group);
    QList<QSize> previous;
    QObject::connect(&view, &TLMFilterView::didResize, [&](const QSize &size) { previous << size; });
    view.setFilter(second);
    // Two rows give 38 + 4 + 2 * 34 = 110. Comparing whole lists also checks that each notice came
    // exactly once.
    EXPECT_EQ(announced, QList<QSize>{QSize(678, 110)});
    EXPECT_EQ(previous, QList<QSize>{QSize(678, 42)});
    EXPECT_EQ(view.size(), QSize(678, 110));
}

TEST_F(TLMFilterViewTest, AGroupWithoutConditionsShowsAnEmptyBox)
{
    TLMFilter filter;
    filter.addConditionGroup(std::make_shared<TLMFilterConditionGroup>());
    filter.addConditionGroup(std::make_shared<TLMFilterConditionGroup>());
    // Logic 0 reverses the comparison: 90/1/150 reads "is Void", so 90/0/150 reads "is Valid".
    std::ignore = filter.conditionGroups().last()->addConditionWithCategory(90, 0, 150, QStringLiteral(""));
    TLMFilterView view(QRect(0, 0, 10, 10), filter);
    ASSERT_EQ(view.conditionGroupViews().size(), 2);
    // Without rows just the 4 of the frame remain, so the second box starts at 38 + 4 = 42 and the
    // editor ends at 42 + 38 = 80.
    EXPECT_EQ(view.conditionGroupViews()[0]->geometry(), QRect(0, 38, 678, 4));
    EXPECT_TRUE(view.conditionGroupViews()[0]->conditionViews().isEmpty());
    EXPECT_EQ(view.conditionGroupViews()[1]->geometry(), QRect(0, 42, 678, 38))
        << "the second group below the first";
    EXPECT_EQ(view.size(), QSize(678, 80));
    EXPECT_EQ(shows(*view.conditionGroupViews()[1]->conditionViews().first()),
              QStringLiteral("Entry|is Valid"));
}

TEST_F(TLMFilterViewTest, RowsAddedAndRemovedResizeTheBoxAndTheSheet)
{
    TLMFilterView *view = openNewSmartFolder();
    ASSERT_NE(view, nullptr);
    TLMSmartFolderEditSheet *sheet = window->smartFolderEditSheet();
    TLMFilterConditionGroupView *box = view->conditionGroupViews().first();
    // The box and its group are held through the whole test: rows come and go, but both stay the
    // same objects.
    TLMFilterConditionGroup &group = *box->conditionGroup();
    const int sheetHeight = sheet->height();
    int changes = 0;
    QObject::connect(view, &TLMFilterView::filterDidChange, [&](TLMFilter *changed) {
        // The signal passes the editor's own filter and not a copy, so a listener may compare by
        // address.
        EXPECT_EQ(changed, &view->filter());
        ++changes;
    });

    box->conditionViews().first()->addButton()->click();
    EXPECT_EQ(changes, 1) << "every edit of a row reaches the editor's listeners";
    ASSERT_EQ(box->conditionViews().size(), 2);
    // 4 + 2 * 34 = 72. With two rows either may go, so both now have a remove button.
    EXPECT_EQ(box->height(), 72);
    EXPECT_EQ(removeButtonsShown(box), QList<bool>({true, true}));

    // The add button of the last row of a two-row box appends.
    box->conditionViews().last()->addButton()->click();
    ASSERT_EQ(group.conditions().size(), 3);
    // A new row starts as 0/1/6 with empty data, a description search for nothing yet, and leaves
    // the date condition before it as it was.
    EXPECT_EQ(codes(group), QStringLiteral("1/1/1 %1;0/1/6 ;0/1/6 ").arg(today));
    // Row and condition share their index; removing by row depends on it.
    EXPECT_EQ(box->conditionViews()[2]->condition(), group.conditions()[2]);
    EXPECT_EQ(box->height(), 106);
    EXPECT_EQ(view->size(), QSize(678, 144));
    // Two more rows of 34 each make 68, the same as the editor's growth from 76 to 144.
    EXPECT_EQ(sheet->height(), sheetHeight + 68) << "the sheet grew with the editor";
    EXPECT_EQ(sheet->smartFolderEditSheet_Filter_View()->size(), view->size());
    EXPECT_EQ(removeButtonsShown(box), QList<bool>({true, true, true}));
    EXPECT_EQ(box->conditionViews()[0]->y(), 2) << "the first condition stays on top";
    // Rows start at 2 and follow every 34: 2 + 2 * 34 = 70.
    EXPECT_EQ(box->conditionViews()[2]->y(), 70);

    // Removing rows down to one; the first row's date stays the lone condition.
    box->conditionViews()[1]->removeButton()->click();
    EXPECT_EQ(removeButtonsShown(box), QList<bool>({true, true}));
    // Index 1 again, because the third row moved up when the second went.
    box->conditionViews()[1]->removeButton()->click();
    EXPECT_EQ(codes(group), QStringLiteral("1/1/1 %1").arg(today));
    EXPECT_EQ(removeButtonsShown(box), QList<bool>{false});
    EXPECT_EQ(view->size(), QSize(678, 76));
    // Shrinks back to exactly the starting height, so adding and removing leaves no remainder
    // behind.
    EXPECT_EQ(sheet->height(), sheetHeight);
}

// Each case makes one choice in a fresh row. How much of the old condition survives depends on the
// two categories: Description to Notes keeps comparison and text, an amount carries its number
// over as text, while a date becomes an empty text. Some choices also set the logic, such as "is
// not during last", which gives 70/0/44.
TEST_F(TLMFilterViewTest, ChoicesWriteTheConditionAndShowItsInput)
{
    enum Control { category, comparison, unit };
    const struct
    {
        const char *name;
        // Category, logic, qualifier and data, in the order that codes() prints them.
        TLMFilterCondition start;
        Control control;
        // Tags are looked up in the menu of the chosen control: 1 is Date among the categories,
        // 203 is "is in the last" among the comparisons, 602 is month(s) among the units.
        int32_t tag;
        const char *codes;
        const char *shows;
    } cases[] = {
        {"Description to Date", {0, 6, 1, ""}, category, 1, "1/1/1 20261210", "Date|is exactly|2026-12-10"},
        {"is between repeats the date",
         {1, 1, 1, "20261201"},
         comparison,
         211,
         "1/1/70 20261201,20261201",
         "Date|is between|2026-12-01|2026-12-01"},
        {"is in the last from is exactly",
         {1, 1, 1, "20261201"},
         comparison,
         203,
         "1/1/20 7",
         "Date|is in the last|[7]|day(s)"},
        {"a unit keeps the count",
         {1, 20, 1, "7"},
         unit,
         602,
         "1/1/40 7",
         "Date|is in the last|[7]|month(s)"},
        {"is during this",
         {1, 1, 1, "20261201"},
         comparison,
         206,
         "1/1/43 20261201",
         "Date|is during this|month"},
        {"is not during last",
         {70, 1, 1, "20261201"},
         comparison,
         307,
         "70/0/44 20261201",
         "Date Created|is not during last|month"},
        {"is today", {1, 1, 1, "20261201"}, comparison, 209, "1/1/23 ", "Date|is today"},
        {"Entry to Amount", {90, 130, 1, ""}, category, 11, "11/1/1 0", "Amount|is equal to|[0.00]"},
        {"amount is less than to Description",
         {11, 4, 1, "12.50"},
         category,
         0,
         "0/1/6 12.50",
         "Description|contains|[12.50]"},
        {"Description to Notes keeps everything",
         {0, 8, 0, "rent"},
         category,
         30,
         "30/0/8 rent",
         "Notes|does not start with|[rent]"},
        {"Date to Description empties",
         {1, 1, 1, "20261201"},
         category,
         0,
         "0/1/6 ",
         "Description|contains|[]"},
        {"check number to Entry", {10, 3, 1, "100"}, category, 90, "90/1/130 ", "Entry|is Resolved"},
        {"amount contains to is greater than",
         {11, 6, 1, "50"},
         comparison,
         801,
         "11/1/3 50",
         "Amount|is greater than|[50.00]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter and editor for each case, so no choice builds on the one before.
        TLMFilterConditionView *shown = standaloneRow(c.start);
        ASSERT_NE(shown, nullptr);
        ZARNPopUpButton *button = c.control == category     ? shown->categoryButton()
                                  : c.control == comparison ? shown->logicQualifierButton()
                                                            : shown->subQualifierButton();
        pick(button, c.tag);
        // Stored and shown values are checked apart because they may differ: after "amount
        // contains" becomes "is greater than", the data is still "50" while the field reads 50.00.
        // Showing a value does not rewrite it.
        EXPECT_EQ(codes(standaloneCondition()), QString::fromUtf8(c.codes));
        EXPECT_EQ(shows(*row()), QString::fromUtf8(c.shows));
    }
}

// What the field stores on leaving depends on the category. An amount is worked out and written
// with grouping and two decimals, so "=2*3" becomes "6.00"; text that is no amount becomes "0.00".
// A bad count leaves the old 7 instead. Descriptions and check numbers keep what was typed,
// including a trailing space or a leading zero.
TEST_F(TLMFilterViewTest, TypedInputIsStoredInTheConditionsOwnForm)
{
    const struct
    {
        const char *name;
        TLMFilterCondition start;
        const char *typed;
        const char *data;
    } cases[] = {
        {"an amount gets its cents", {11, 1, 1, "0"}, "12.5", "12.50"},
        {"thousands are grouped", {11, 3, 1, "0"}, "1234.5", "1,234.50"},
        {"arithmetic is worked out", {11, 4, 1, "0"}, "=2*3", "6.00"},
        {"a negative amount", {11, 1, 0, "0"}, "-5", "-5.00"},
        {"text that is no amount", {11, 1, 1, "7"}, "abc", "0.00"},
        {"a description as typed", {0, 6, 1, ""}, "Rent ", "Rent "},
        {"a check number as typed", {10, 1, 1, "0"}, "0101", "0101"},
        {"a count", {1, 30, 1, "7"}, "12", "12"},
        {"a count refuses what is no whole number", {1, 30, 1, "7"}, "x", "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLMFilterConditionView *shown = standaloneRow(c.start);
        typeAndLeave(shown->dataField(), QString::fromUtf8(c.typed));
        // Read after the field was left, since that is the moment under test.
        EXPECT_EQ(standaloneCondition().data(), QString::fromUtf8(c.data));
    }
}

TEST_F(TLMFilterViewTest, DatesAreStoredAsDateNumbers)
{
    TLMFilterConditionView *shown = standaloneRow({1, 70, 1, "20261201,20261205"});
    EXPECT_EQ(shows(*shown), QStringLiteral("Date|is between|2026-12-01|2026-12-05"));
    // Called directly, as if the picker reported a new date. A valid date with an empty time means
    // midnight. Only the second half of the data may change: the first date stays 20261201.
    shown->datePicker2()->datePickerDateValueDidChange(QDateTime(QDate(2026, 12, 24), QTime()));
    EXPECT_EQ(standaloneCondition().data(), QStringLiteral("20261201,20261224"));

    shown = standaloneRow({80, 0, 1, "20260101"});
    EXPECT_EQ(shows(*shown), QStringLiteral("Date Modified|is before|2026-01-01"));
    // A comparison with one date stores a single number, without a comma.
    shown->datePicker()->datePickerDateValueDidChange(QDateTime(QDate(2026, 2, 3), QTime()));
    EXPECT_EQ(standaloneCondition().data(), QStringLiteral("20260203"));
}

// Building a row must not write to the condition, or merely opening a stored folder would alter
// it. "Is between" with one stored date shows that date twice but keeps the single number, whereas
// choosing the item in the menu writes "20261201,20261201".
TEST_F(TLMFilterViewTest, WhatNoItemOrPartShowsLeavesTheConditionAsStored)
{
    const struct
    {
        const char *name;
        TLMFilterCondition stored;
        const char *shows;
    } cases[] = {
        {"two dates without a second", {1, 70, 1, "20261201"}, "Date|is between|2026-12-01|2026-12-01"},
        {"units ago have no item", {1, 22, 1, "3,5"}, "Date|"},
        {"a split category is not offered", {20, 6, 1, "Food"}, "|contains|[Food]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = codes(c.stored);
        TLMFilterConditionView *shown = standaloneRow(c.stored);
        EXPECT_EQ(shows(*shown), QString::fromUtf8(c.shows));
        EXPECT_EQ(codes(standaloneCondition()), before);
    }
    TLMFilterConditionView *shown = standaloneRow({1, 22, 1, "3,5"});
    // No item is selected, rather than the first one, which would claim a comparison that the
    // condition does not have.
    EXPECT_EQ(shown->logicQualifierButton()->selectedItem(), nullptr);
}

TEST_F(TLMFilterViewTest, AnEmptyNameGivesTheOldNameBack)
{
    TLMFilterView *view = openNewSmartFolder();
    ASSERT_NE(view, nullptr);
    QLineEdit *name = view->nameField();
    name->setFocus();
    typeAndLeave(name, QStringLiteral("Big"));
    EXPECT_EQ(view->filter().name(), QStringLiteral("Big"));
    name->selectAll();
    // Emptied by key without leaving the field, to tell the two moments apart: the filter keeps
    // "Big" while the field is empty, and the field takes it back on leaving.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(view->filter().name(), QStringLiteral("Big")) << "an empty field renames nothing";
    Q_EMIT name->editingFinished();
    EXPECT_EQ(name->text(), QStringLiteral("Big"));
}

// Follows three conditions from the rows into the database and back into a reopened sheet. Their
// order is checked at each stop, as all three differ in category.
TEST_F(TLMFilterViewTest, AStoredFolderGivesItsConditionsBackInOrder)
{
    TLMFilterView *view = openNewSmartFolder();
    ASSERT_NE(view, nullptr);
    TLMFilterConditionGroupView *box = view->conditionGroupViews().first();
    box->conditionViews().first()->addButton()->click();
    box->conditionViews().last()->addButton()->click();
    // Category 11 is Amount and comparison 801 "is greater than", which together store 11/1/3. The
    // rows are fetched by index for each step, because a choice rebuilds what the row shows.
    pick(box->conditionViews()[0]->categoryButton(), 11);
    pick(box->conditionViews()[0]->logicQualifierButton(), 801);
    typeAndLeave(box->conditionViews()[0]->dataField(), QStringLiteral("50"));
    typeAndLeave(box->conditionViews()[1]->dataField(), QStringLiteral("rent"));
    pick(box->conditionViews()[2]->categoryButton(), 90);
    // Tag 603 is "is Void" in the Entry category, stored as 90/1/150.
    pick(box->conditionViews()[2]->logicQualifierButton(), 603);
    window->smartFolderEditSheet()->smartFolderEditSheet_OK_Button()->click();

    const QString stored = QStringLiteral("11/1/3 50.00;0/1/6 rent;90/1/150 ");
    QStringList rows;
    sqlite3_stmt *statement = nullptr;
    // Ordered by rowid, so the rows come in the order of their ids and the comparison below covers
    // the order as well as the values.
    ASSERT_EQ(sqlite3_prepare_v2(document->database(),
                                 "SELECT category,logic,qualifier,data FROM filterconditions ORDER BY rowid",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows << QStringLiteral("%1/%2/%3 %4")
                    .arg(sqlite3_column_int(statement, 0))
                    .arg(sqlite3_column_int(statement, 1))
                    .arg(sqlite3_column_int(statement, 2))
                    .arg(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3))));
    sqlite3_finalize(statement);
    EXPECT_EQ(rows.join(u';'), stored);

    // Edits the folder just stored, which has to be the selected one at this point.
    window->smartFolder_Edit_MenuItem();
    auto *again = dynamic_cast<TLMFilterView *>(window->smartFolderEditSheet()->filterView());
    ASSERT_NE(again, nullptr);
    // First the conditions as read back, then the rows made from them, so a failure tells whether
    // loading or showing went wrong.
    EXPECT_EQ(codes(*again->conditionGroupViews().first()->conditionGroup()), stored);
    QStringList shown;
    for (const TLMFilterConditionView *row : again->conditionGroupViews().first()->conditionViews())
        shown << shows(*row);
    EXPECT_EQ(shown, QStringList(
                         {"Amount|is greater than|[50.00]", "Description|contains|[rent]", "Entry|is Void"}));
}

} // namespace

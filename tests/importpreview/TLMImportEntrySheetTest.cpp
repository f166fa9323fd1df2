// The preview's debit and deposit sheets on the real window: what they show of an entry, the split
// total and its check, the check number, that OK changes the preview entry only, completion typed
// into the real boxes and cells, amounts typed into the split table, and a payee respelt across
// the account (read back with SQL), all or nothing.

#include "ImportWindowFixture.h"

#include "entries/TLMEntryDetailCaseVariants.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "importpreview/TLMImportEntrySheet.h"
#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMImportEntry.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "platform/QVUserDefaults.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/comboboxes/TLMEntryDetailComboBox.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/tables/ZARNViewBasedTableView.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/ZARNWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// In date order: a debit with a category, a split debit, a check, a deposit without category.
constexpr const char *fourSheetRecords = "!Type:Bank\n"
                                         "D01/01/2010\nT-10.00\nPShop\nLFood\n^\n"
                                         "D01/02/2010\nT-15.00\nPMarket\nSFood\n$-10.00\nSAuto\n$-5.00\n^\n"
                                         "D01/03/2010\nT-25.00\nN101\nPLandlord\n^\n"
                                         "D29/12/2010\nT30.00\nPWork\n^\n";

// Puts a file with one entry of each kind in place of the fixture's own and gives the tests two
// ways to fill a sheet: type() writes straight to the split model, typeInCell() goes through the
// real cell with the keyboard.
class PreviewSheets : public ImportWindowFixture
{
protected:
    void SetUp() override
    {
        ImportWindowFixture::SetUp();
        // Must follow the base SetUp(), which writes its three records to the same path and would
        // overwrite these.
        writeFile(qifPath, fourSheetRecords);
        // The preferences are one shared object that outlives the test, so the value found is kept
        // here and put back in TearDown().
        numberedBefore = TLMPreferences::sharedPreferences()->numberChecksAutomatically();
    }
    void TearDown() override
    {
        TLMPreferences::sharedPreferences()->setNumberChecksAutomatically(numberedBefore);
        ImportWindowFixture::TearDown();
    }
    // Runs the import with day-first dates, payees as payees, and `step` in the preview, which is then
    // cancelled.
    void inPreview(const std::function<void(TLMImportPreviewController &)> &step)
    {
        // The options step only sets choices and presses OK; with the dates readable as day first,
        // the preview follows without a question.
        onOptions({[](TLMQIFImportController &options) {
            QComboBox *formats = options.importOptions_DateFormat_Button();
            formats->setCurrentIndex(formats->findData(12));
            // Payees to the payee, memos to the description, with their split lines.
            options.importOptions_Payees_Button()->setCurrentIndex(1);
            options.importOptions_Memos_Button()->setCurrentIndex(2);
            options.importOptions_ImportSplitLineItems_Button()->setChecked(true);
            options.importOptions_OK_Button()->click();
        }});
        onPreview({[step](TLMImportPreviewController &preview) {
            step(preview);
            // A step may have closed the preview itself, so only one still open is cancelled.
            // Cancelling is what keeps the step's changes out of the document.
            if (preview.import_Window()->isVisible())
                preview.import_Cancel_Button()->click();
        }});
        // The steps run inside this call, so a test's lambda may capture its local variables by
        // reference.
        commands->QIFImport(qifPath);
        // Without this a preview that never came up would let the test pass with none of its
        // checks run.
        ASSERT_EQ(shownPreviews, 1);
    }
    // `place` counts from 0 in the order of the preview's entries and must exist, as at() does not
    // accept a place outside the list.
    static TLMImportEntry &entry(TLMImportPreviewController &preview, int place)
    {
        return *preview.preview().entries().at(place);
    }
    // Change on the entry at `place`; the sheet of its kind.
    static TLMImportEntrySheet *open(TLMImportPreviewController &preview, int place)
    {
        // Change is called without an argument and works on the selection, so the entry has to be
        // selected first.
        preview.importEntries_OutlineViewController()->selectEntry(&entry(preview, place));
        preview.ImportEntry_Change();
        return entry(preview, place).isDebit() ? preview.debitSheet() : preview.depositSheet();
    }
    // Skips the editor, so no completion or key handling takes part; the text is given as a user
    // would type it, before the table turns its sign.
    static void type(TLMImportEntrySheet *sheet, int row, int column, const QString &text)
    {
        sheet->Split_Model()->setData(sheet->Split_Model()->index(row, column), text);
    }
    // The sheet up, active and on its Split tab.
    static void showSplit(TLMImportEntrySheet *sheet)
    {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        // Focus and key handling depend on the active window, and showing the sheet does not
        // guarantee that it becomes the active one.
        QApplication::setActiveWindow(sheet);
        sheet->Mode_Control()->setCurrentIndex(TLMImportEntrySheet::splitTab);
        QCoreApplication::processEvents(); // the table places its rows' controls
    }
    // The answer is null if the table has placed no control in the cell or one of another class
    // than Control, so callers check it before use.
    template <class Control = QLineEdit> static Control *cell(TLMImportEntrySheet *sheet, int row, int column)
    {
        return qobject_cast<Control *>(
            sheet->Split_Table()->indexWidget(sheet->Split_Model()->index(row, column)));
    }
    // Into the cell as a user goes, its text replaced by `text`, then `key` (none: stays editing).
    static void typeInCell(TLMImportEntrySheet *sheet, int row, int column, const QString &text,
                           Qt::Key key = Qt::Key_Tab)
    {
        QApplication::setActiveWindow(sheet);
        // The row is scrolled into view and the events are run first, so that the table has its
        // controls in place before the edit begins.
        sheet->Split_Table()->scrollTo(sheet->Split_Model()->index(row, column));
        QCoreApplication::processEvents();
        // editColumn() wants the column's place among the table's columns and not its number in
        // the model; position() translates between them.
        ASSERT_TRUE(sheet->Split_Table()->editColumn(sheet->Split_Table()->columns().position(column), row));
        QLineEdit *field = cell(sheet, row, column);
        ASSERT_NE(field, nullptr);
        // Selecting and deleting is what a user would do. setText() would not emit textEdited,
        // which code that follows the typing may depend on.
        field->selectAll();
        field->del();
        QTest::keyClicks(field, text);
        // Tab or Return ends the edit and lets the line take the text; Key_unknown leaves the cell
        // in editing for a test that looks at it half typed.
        if (key != Qt::Key_unknown)
            QTest::keyClick(field, key);
    }

    bool numberedBefore = true;
};

TEST_F(PreviewSheets, PopulateShowsEachKindOfEntry)
{
    // `lines` is the number of split lines the sheet should hold; it also decides below whether
    // the amount may be edited.
    struct Row
    {
        const char *name;
        int place;
        bool debit;
        const char *amount;
        const char *payee;
        const char *category;
        bool check;
        const char *number;
        int lines;
    };
    const Row rows[] = {
        {"debit", 0, true, "10.00", "Shop", "Food", false, "", 0},
        {"split debit", 1, true, "15.00", "Market", "", false, "", 2},
        {"check", 2, true, "25.00", "Landlord", "", true, "101", 0},
        {"deposit without category", 3, false, "30.00", "Work", "", false, "", 0},
    };
    inPreview([&](TLMImportPreviewController &preview) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            TLMImportEntrySheet *sheet = open(preview, row.place);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->isDebit(), row.debit);
            EXPECT_TRUE(sheet->isVisible());
            // The two sheets name their amount fields differently, so finding the field by its
            // name proves that the right kind of sheet is up.
            EXPECT_EQ(sheet->findChild<QLineEdit *>(row.debit ? "debitSheet_Amount_Field"
                                                              : "depositSheet_Amount_Field"),
                      sheet->Amount_Field());
            // The amount is shown without its sign: the entry of -10.00 reads 10.00 in the debit
            // sheet. Looking for a part of the text leaves room for what the formatter sets around
            // the digits.
            EXPECT_TRUE(sheet->Amount_Field()->text().contains(QLatin1String(row.amount)))
                << sheet->Amount_Field()->text().toStdString();
            EXPECT_EQ(sheet->Payee_Box()->text(), QLatin1String(row.payee));
            EXPECT_EQ(QVNSDateAdditions::dateNumber(sheet->DatePicker()->dateValue()),
                      entry(preview, row.place).date());
            // The account has no types: the file's types are none the preview knows.
            EXPECT_EQ(sheet->Type_Button()->currentText(), QStringLiteral("None"));
            EXPECT_EQ(sheet->Category_Box()->text(), QLatin1String(row.category));
            EXPECT_EQ(sheet->splitLines().size(), row.lines);
            // Once there are split lines the amount is their total, so the field is locked and
            // cannot drift away from them.
            EXPECT_EQ(sheet->Amount_Field()->isEnabled(), row.lines == 0);
            // The check controls are looked at for debits only, as a deposit has no check number
            // to show.
            if (row.debit) {
                EXPECT_EQ(sheet->CheckNumber_Button()->isChecked(), row.check);
                EXPECT_EQ(sheet->CheckNumber_Field()->text(), QLatin1String(row.number));
            }
            // The sheet is closed before the next row, so that each kind of entry is populated
            // afresh and not over an open sheet.
            sheet->Cancel_Button()->click();
            EXPECT_FALSE(sheet->isVisible());
        }
    });
}

TEST_F(PreviewSheets, ASplitDebitTotalsItsLinesAndOKStoresTheTotalInThePreviewOnly)
{
    const qsizetype before = entriesInDatabase();
    inPreview([&](TLMImportPreviewController &preview) {
        // Taken before the sheet opens, to compare with the type after OK.
        const QVUIID typeBefore = entry(preview, 0).type();
        TLMImportEntrySheet *sheet = open(preview, 0);
        sheet->Mode_Control()->setCurrentIndex(TLMImportEntrySheet::splitTab);
        ASSERT_EQ(sheet->selectedTab(), TLMImportEntrySheet::splitTab);
        // Entering the tab split the whole amount into one line; it becomes two.
        ASSERT_EQ(sheet->splitLines().size(), 1);
        // In a debit's table money paid out is typed positive. This line is stored as -10.00 and
        // the next as -5.00, which gives the total of 15.00 checked below.
        type(sheet, 0, TLMSplitTableModel::amountColumn, QStringLiteral("10.00"));
        sheet->Split_AddLineItem_Button()->click();
        type(sheet, 1, TLMSplitTableModel::categoryColumn, QStringLiteral("Auto:Parts"));
        type(sheet, 1, TLMSplitTableModel::amountColumn, QStringLiteral("5.00"));
        EXPECT_DOUBLE_EQ(sheet->splitLines().at(1).value("amount").toDouble(), -5.0);
        EXPECT_TRUE(sheet->Split_Total_Field()->text().contains(QLatin1String("15.00")));
        EXPECT_TRUE(sheet->Amount_Field()->text().contains(QLatin1String("15.00")));
        EXPECT_FALSE(sheet->Amount_Field()->isEnabled());

        // OK writes to the preview's entry: its amount becomes the sum of the lines, -10 - 5 =
        // -15, and the two lines go with it.
        sheet->OK_Button()->click();
        EXPECT_FALSE(sheet->isVisible());
        TLMImportEntry &changed = entry(preview, 0);
        EXPECT_DOUBLE_EQ(changed.amount(), -15.0);
        // "None" stood for a type the preview does not know; left alone, the entry keeps it.
        EXPECT_EQ(changed.type(), typeBefore);
        ASSERT_EQ(changed.splitLineItems().size(), 2);
        // The new category lives in the preview's working copy.
        const auto parts = preview.preview().categoryWithFullName(QStringLiteral("Auto:Parts"));
        ASSERT_NE(parts, nullptr);
        // The line holds the category by its id, so the id must be that of the category just made
        // in the working copy.
        EXPECT_EQ(changed.splitLineItems().at(1)->category(), parts->idee());
    });
    // The preview was cancelled: nothing of it reached the document.
    EXPECT_EQ(entriesInDatabase(), before);
    EXPECT_EQ(text("SELECT COUNT(*) FROM categories WHERE name='Parts'"), QStringLiteral("0"));
}

TEST_F(PreviewSheets, ASplitTotalOfTheWrongSignKeepsTheSplitTabAndIsNotSaved)
{
    inPreview([&](TLMImportPreviewController &preview) {
        TLMImportEntrySheet *sheet = open(preview, 1);
        sheet->Mode_Control()->setCurrentIndex(TLMImportEntrySheet::splitTab);
        // Typed negative in the debit table: money coming in, a total below zero.
        type(sheet, 0, TLMSplitTableModel::amountColumn, QStringLiteral("-30.00"));
        // The lines are now +30 and -5, a sum of 25 coming in, which a debit shows as -25. Leaving
        // the tab is therefore refused and the control is set back to Split.
        sheet->Mode_Control()->setCurrentIndex(TLMImportEntrySheet::mainTab);
        EXPECT_EQ(sheet->selectedTab(), TLMImportEntrySheet::splitTab);
        EXPECT_EQ(sheet->Mode_Control()->currentIndex(), int(TLMImportEntrySheet::splitTab));
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked.at(0).statement,
                  QStringLiteral("Unable to proceed because the Split Total is less than zero."));

        // OK() is called directly for its answer: the same check stops it, and it reports false
        // with the sheet still up.
        EXPECT_FALSE(sheet->OK());
        EXPECT_TRUE(sheet->isVisible());
        // The preview's entry still has its -15 and its first line of -10, so the edits so far
        // live in the sheet alone.
        EXPECT_DOUBLE_EQ(entry(preview, 1).amount(), -15.0);
        EXPECT_DOUBLE_EQ(entry(preview, 1).splitLineItems().at(0)->amount(), -10.0);
        // The refused OK left the sheet open, so it has to be closed here before the preview is
        // cancelled.
        sheet->Cancel();
    });
}

TEST_F(PreviewSheets, TheCheckBoxFillsOnlyAnEmptyNumberField)
{
    struct Row
    {
        const char *name;
        bool numbered;
        const char *typed;
        const char *expected;
    };
    // The account has no checks yet, and the file's unchanged check does not count.
    const Row rows[] = {
        {"next number", true, "", "1"},
        {"no automatic numbering", false, "", "0"},
        {"a typed number stays", true, "7", "7"},
    };
    inPreview([&](TLMImportPreviewController &preview) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            TLMPreferences::sharedPreferences()->setNumberChecksAutomatically(row.numbered);
            TLMImportEntrySheet *sheet = open(preview, 0);
            // The text goes in before the click, since the click is the moment at which the field
            // is filled or left alone.
            sheet->CheckNumber_Field()->setText(QLatin1String(row.typed));
            QTest::mouseClick(sheet->CheckNumber_Button(), Qt::LeftButton);
            EXPECT_TRUE(sheet->CheckNumber_Field()->isEnabled());
            EXPECT_EQ(sheet->CheckNumber_Field()->text(), QLatin1String(row.expected));
            sheet->Cancel();
        }
    });
}

TEST_F(PreviewSheets, TabOutOfThePayeeFillsAnEmptyCategoryAndOKDoesNot)
{
    inPreview([&](TLMImportPreviewController &preview) {
        TLMImportEntrySheet *sheet = open(preview, 2);
        QTest::qWaitForWindowExposed(sheet);
        sheet->activateWindow();
        // The box needs the keyboard, so that Tab is a real departure from it; that departure is
        // what looks up the category.
        sheet->Payee_Box()->setFocus(Qt::OtherFocusReason);
        // Lower case on purpose: "shop" still finds the file's Shop entry, whose category is Food.
        sheet->Payee_Box()->setText(QStringLiteral("shop"));
        QTest::keyClick(sheet->Payee_Box(), Qt::Key_Tab);
        EXPECT_EQ(sheet->Category_Box()->text(), QStringLiteral("Food"));
        sheet->Cancel();

        sheet = open(preview, 2);
        sheet->Payee_Box()->setFocus(Qt::OtherFocusReason);
        sheet->Payee_Box()->setText(QStringLiteral("Shop"));
        // click() in code does not move the focus, so the payee box is never left and the category
        // stays empty, although the same payee filled it a moment ago.
        sheet->OK_Button()->click();
        EXPECT_EQ(entry(preview, 2).toFrom(), QStringLiteral("Shop"));
        EXPECT_EQ(entry(preview, 2).actualCategory(), nullptr);
    });
}

TEST_F(PreviewSheets, CopiedLinesPasteAfterTheLastSelectedRowAndHostileOnesAddNothing)
{
    inPreview([&](TLMImportPreviewController &preview) {
        TLMImportEntrySheet *sheet = open(preview, 1);
        sheet->Mode_Control()->setCurrentIndex(TLMImportEntrySheet::splitTab);
        // Two blank lines join the two from the file, which makes room for a selection with a gap.
        sheet->Split_AddLineItem_Button()->click();
        sheet->Split_AddLineItem_Button()->click();
        ASSERT_EQ(sheet->splitLines().size(), 4);
        QItemSelectionModel *selection = sheet->Split_Table()->selectionModel();
        // The old selection is cleared first, as Select alone would add to it and the paste
        // position would depend on an earlier step.
        const auto selectRows = [&](const QList<int> &rows) {
            selection->clearSelection();
            for (int row : rows)
                selection->select(sheet->Split_Model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        selectRows({0});
        QMimeData copied;
        ASSERT_TRUE(sheet->copySplitRows(copied));

        // Rows 1 and 3 are selected and the last of them counts: the copied Food line lands after
        // row 3, at index 4, and becomes the only selected row.
        selectRows({1, 3});
        ASSERT_TRUE(sheet->pasteSplitRows(copied));
        ASSERT_EQ(sheet->splitLines().size(), 5);
        EXPECT_EQ(sheet->splitLines().at(4).value("category").toString(), QStringLiteral("Food"));
        EXPECT_DOUBLE_EQ(sheet->splitLines().at(4).value("amount").toDouble(), -10.0);
        ASSERT_EQ(selection->selectedRows().size(), 1);
        EXPECT_EQ(selection->selectedRows().at(0).row(), 4);

        // Lines written as a register sheet writes them.
        QMimeData fromRegister;
        // Another document's name marks the lines as foreign. The row pasted before is still
        // selected at index 4, so this one goes to index 5.
        TLMEntryPasteboard::addSplitLineItems(
            {QVariantMap{{"category", "Gifts"}, {"toFrom", "Ann"}, {"description", ""}, {"amount", -2.5}}},
            QStringLiteral("Gifts"), QStringLiteral("other document"), QStringLiteral("1"), fromRegister);
        ASSERT_TRUE(sheet->pasteSplitRows(fromRegister));
        EXPECT_EQ(sheet->splitLines().at(5).value("toFrom").toString(), QStringLiteral("Ann"));

        struct Hostile
        {
            const char *name;
            QVariantMap row;
        };
        // An unknown key, a dictionary where a text belongs, and a text of 10 × 1024 × 1024 =
        // 10485760 characters. Each otherwise carries an amount, so the odd part is what makes
        // pasteSplitRows() answer false.
        const Hostile rows[] = {
            {"unknown key", {{"category", "Food"}, {"amount", -1.0}, {"script", "x"}}},
            {"nested dictionary", {{"category", QVariantMap{{"name", "Food"}}}, {"amount", -1.0}}},
            {"10 MB text", {{"description", QString(10 * 1024 * 1024, QLatin1Char('x'))}, {"amount", -1.0}}},
        };
        for (const Hostile &hostile : rows) {
            SCOPED_TRACE(hostile.name);
            QMimeData pasteboard;
            TLMEntryPasteboard::addSplitLineItems({hostile.row}, QString(), QStringLiteral("other document"),
                                                  QStringLiteral("1"), pasteboard);
            EXPECT_FALSE(sheet->pasteSplitRows(pasteboard));
            // Two lines from the file, two blank ones and two pasted make six; the number must not
            // move for a refused row, not even for a blank line in its place.
            EXPECT_EQ(sheet->splitLines().size(), 6);
        }
        sheet->Cancel();
    });
}

TEST_F(PreviewSheets, CtrlDeleteRemovesTheSelectedLineOnlyFromTheTableItself)
{
    inPreview([&](TLMImportPreviewController &preview) {
        TLMImportEntrySheet *sheet = open(preview, 1);
        sheet->Mode_Control()->setCurrentIndex(TLMImportEntrySheet::splitTab);
        QTest::qWaitForWindowExposed(sheet);
        sheet->activateWindow();
        ZARNViewBasedTableView *table = sheet->Split_Table();
        table->selectRow(1);
        // The keyboard in a cell that holds text: the keys edit the text, not the lines.
        ASSERT_TRUE(table->editColumn(table->columns().position(TLMSplitTableModel::categoryColumn), 1));
        QWidget *editor = sheet->focusWidget();
        // Makes sure that the keys below go to the cell's editor; had the table kept the focus,
        // the first part would test the wrong receiver.
        ASSERT_NE(editor, table);
        ASSERT_FALSE(qobject_cast<QLineEdit *>(editor)->text().isEmpty());
        // Row 1 is selected all the while, so the count of two shows that where the keyboard is
        // matters more than the selection.
        QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(sheet->splitLines().size(), 2);

        // Escape ends the edit. The table then takes the focus and the row is selected again, so
        // that the same keys now act on lines.
        QTest::keyClick(editor, Qt::Key_Escape);
        table->setFocus(Qt::OtherFocusReason);
        table->selectRow(1);
        ASSERT_EQ(sheet->focusWidget(), table);
        QTest::keyClick(table, Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(sheet->splitLines().size(), 1);
        EXPECT_EQ(sheet->splitLines().at(0).value("category").toString(), QStringLiteral("Food"));
        // The line left is selected again, so the keys go on removing.
        EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
        sheet->Cancel();
    });
}

TEST_F(PreviewSheets, LInTheDateGivesThePreviewsLastEntryDate)
{
    inPreview([&](TLMImportPreviewController &preview) {
        // Set before the sheet opens and different from every date in the file, so the value found
        // later can only have come from here.
        preview.preview().setLastEntryDate(20150704);
        TLMImportEntrySheet *sheet = open(preview, 0);
        QTest::qWaitForWindowExposed(sheet);
        sheet->activateWindow();
        // A picker may pass its focus on to an inner widget; the focus goes to that one if there
        // is a proxy and to the picker itself if not.
        QWidget *field =
            sheet->DatePicker()->focusProxy() ? sheet->DatePicker()->focusProxy() : sheet->DatePicker();
        field->setFocus(Qt::OtherFocusReason);
        // The key goes to the widget that really holds the focus in the sheet, as it would for a
        // user.
        QTest::keyClick(sheet->focusWidget(), Qt::Key_L);
        EXPECT_EQ(QVNSDateAdditions::dateNumber(sheet->DatePicker()->dateValue()), 20150704);
        sheet->OK_Button()->click();
        // The date reaches the preview's entry with OK, as a plain number made of year, month and
        // day.
        EXPECT_EQ(entry(preview, 0).date(), 20150704);
    });
}

// Lists pop up and follow the typing for these tests; the preferences come back afterwards.
class PreviewSheetCompletion : public PreviewSheets
{
protected:
    void SetUp() override
    {
        PreviewSheets::SetUp();
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // Filled by position, so the order has to match the members of `saved`: matching, popUp,
        // colors. Swapping two would compile and restore the wrong preference.
        saved = {preferences.showMatchingItemsInEntryDetailMenus(),
                 preferences.automaticallyPopUpEntryDetailMenus(),
                 preferences.useColorsForAccountBalancesAndTotals()};
        preferences.setShowMatchingItemsInEntryDetailMenus(true);
        preferences.setAutomaticallyPopUpEntryDetailMenus(true);
        preferences.setUseColorsForAccountBalancesAndTotals(true);
    }
    void TearDown() override
    {
        // The preferences are put back before the base class takes the window and the document
        // down.
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setShowMatchingItemsInEntryDetailMenus(saved.matching);
        preferences.setAutomaticallyPopUpEntryDetailMenus(saved.popUp);
        preferences.setUseColorsForAccountBalancesAndTotals(saved.colors);
        PreviewSheets::TearDown();
    }
    struct
    {
        bool matching, popUp, colors;
    } saved{};
};

TEST_F(PreviewSheetCompletion, AColonInASplitCategoryCellCompletesTheParentAndHowAnItemIsChosenKeepsOrDropsIt)
{
    inPreview([&](TLMImportPreviewController &preview) {
        // The file brings Food and Auto; the working copy gains Auto:Fuel.
        ASSERT_NE(preview.preview().addCategoryWithFullName(QStringLiteral("Auto:Fuel")), nullptr);
        TLMImportEntrySheet *sheet = open(preview, 1);
        showSplit(sheet);
        // No key follows the text, so the cell is still being edited and its list can be examined.
        typeInCell(sheet, 1, TLMSplitTableModel::categoryColumn, QStringLiteral("Auto:"), Qt::Key_unknown);
        auto *box = cell<QVComboBox>(sheet, 1, TLMSplitTableModel::categoryColumn);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Auto:"));
        // Five is the length of "Auto:". The cursor at the end and no selection mean that nothing
        // was completed behind the colon.
        EXPECT_EQ(box->cursorPosition(), 5);
        EXPECT_FALSE(box->hasSelectedText());
        ASSERT_EQ(box->cell()->numberOfItems(), 3); // the header, Auto and Auto:Fuel
        // Index 0 is the header, so the first real item is 1. It is the parent itself, and it is
        // also the one selected.
        EXPECT_EQ(box->cell()->itemStringAtIndex(1), QStringLiteral("Auto"));
        EXPECT_EQ(box->cell()->indexOfSelectedItem(), 1);

        // The arrow keys keep the colon typed; Return takes the bare name.
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->text(), QStringLiteral("Auto:Fuel:"));
        // The key is handed straight to the list's handler, the part that treats Return as
        // choosing the current item.
        box->cell()->listKeyPressed(Qt::Key_Return);
        EXPECT_EQ(box->text(), QStringLiteral("Auto:Fuel"));

        // Leaving the cell drops every trailing colon before the line takes the name.
        box->setText(QStringLiteral("Auto::"));
        // Tab leaves the cell, and only then does the line take the name: "Auto::" loses both
        // colons and is stored as "Auto".
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(sheet->splitLines().at(1).value("category").toString(), QStringLiteral("Auto"));
        sheet->Cancel();
    });
}

TEST_F(PreviewSheetCompletion, ThePayeeBoxCompletesFromTheAccountsListsAndThePreview)
{
    // The account's style and list are set before the import runs, so the preview works with them
    // from the start.
    checking().setToFromStyle(2);
    checking().setPreferredTos({QStringLiteral("Market Hall"), QStringLiteral("Bank")});
    inPreview([&](TLMImportPreviewController &preview) {
        TLMImportEntrySheet *sheet = open(preview, 2);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        QApplication::setActiveWindow(sheet);
        QVComboBox *box = sheet->Payee_Box();
        EXPECT_EQ(box->objectName(), QStringLiteral("debitSheet_To_Box"));
        box->setFocus(Qt::OtherFocusReason);
        box->clear();
        // The account's own list of payees; the file's unchanged entries add nothing.
        QTest::keyClicks(box, QStringLiteral("ma"));
        // The typed "ma" keeps its small m and the rest comes from "Market Hall". That added part
        // is selected, so typing on replaces it.
        EXPECT_EQ(box->text(), QStringLiteral("market Hall"));
        EXPECT_EQ(box->selectedText(), QStringLiteral("rket Hall"));
        // A box answers no completion for a text nothing begins with; a cell gives it back.
        EXPECT_EQ(sheet->comboBoxCellCompletedString(box->cell(), QStringLiteral("zz")), QString());
        sheet->Cancel();
    });
}

TEST_F(PreviewSheetCompletion, AnAmountTypedInTheDebitTableIsStoredNegativeAndShownInTheDebitsColour)
{
    inPreview([&](TLMImportPreviewController &preview) {
        TLMImportEntrySheet *sheet = open(preview, 1);
        showSplit(sheet);
        const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // The expected texts are made with the currency's own formatter, so the checks do not
        // depend on how it writes symbols and separators.
        const std::shared_ptr<TLMAmountFormatter> formatter =
            preview.preview().account().currency()->formatter();
        struct Row
        {
            const char *name;
            const char *typed;
            double stored;
            bool debitsColour;
        };
        // The sign is turned on the way in: 12.50 is paid out and stored as -12.5, while -3 is
        // money in and stored as 3. Zero has no side of its own and takes the colour of the table
        // it is in.
        const Row rows[] = {
            {"paid out", "12.50", -12.5, true},
            {"money in", "-3", 3, false},
            {"zero takes the debit table's colour", "0", 0, true},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            typeInCell(sheet, 0, TLMSplitTableModel::amountColumn, QLatin1String(row.typed), Qt::Key_Return);
            EXPECT_DOUBLE_EQ(sheet->splitLines().at(0).value("amount").toDouble(), row.stored);
            // Turned back for display: the cell shows the stored amount with its sign reversed, so
            // the user sees what was typed.
            EXPECT_EQ(cell(sheet, 0, TLMSplitTableModel::amountColumn)->text(),
                      formatter->stringForObjectValue(-row.stored));
            EXPECT_EQ(sheet->Split_Model()->lineColor(0),
                      ZARNNSColorAdditions::colorWithRGBAColor(
                          row.debitsColour ? preferences.debitsColor() : preferences.depositsColor()));
        }
        // A text that is no amount of the currency is not stored as a guess.
        typeInCell(sheet, 0, TLMSplitTableModel::amountColumn, QStringLiteral("12.5x"), Qt::Key_Return);
        // The row before left 0 here, so a 0 now means that "12.5x" was turned down and not read
        // as 12.5.
        EXPECT_DOUBLE_EQ(sheet->splitLines().at(0).value("amount").toDouble(), 0);

        // The total of lines paid out shows positive, its badge in the debits colour.
        typeInCell(sheet, 0, TLMSplitTableModel::amountColumn, QStringLiteral("12.50"), Qt::Key_Return);
        // The second line still has its -5.00 from the file: 12.50 + 5.00 = 17.50.
        EXPECT_EQ(sheet->Split_Total_Field()->text(), formatter->stringForObjectValue(17.5));
        QColor tint = ZARNNSColorAdditions::colorWithRGBAColor(preferences.debitsColor());
        // The badge uses the debits colour at an opacity of 0.95, so the plain preference colour
        // would not compare equal.
        tint.setAlphaF(0.95f);
        EXPECT_EQ(sheet->Split_Total_Scoop()->property("tint").value<QColor>(), tint);
        sheet->Cancel();
    });
}

TEST_F(PreviewSheetCompletion, TabOutOfTheLastCellAndADoubleClickBelowTheRowsAddALine)
{
    inPreview([&](TLMImportPreviewController &preview) {
        TLMImportEntrySheet *sheet = open(preview, 1);
        showSplit(sheet);
        ASSERT_EQ(sheet->splitLines().size(), 2);
        // Tab from the last cell of the last line goes on in the first cell of a new line.
        typeInCell(sheet, 1, TLMSplitTableModel::amountColumn, QStringLiteral("6.00"), Qt::Key_Tab);
        ASSERT_EQ(sheet->splitLines().size(), 3);
        EXPECT_DOUBLE_EQ(sheet->splitLines().at(1).value("amount").toDouble(), -6.0);
        // The keyboard must already be in the new line's category cell, so that entry goes on
        // without the mouse.
        EXPECT_EQ(sheet->focusWidget(), cell(sheet, 2, TLMSplitTableModel::categoryColumn));
        // Ends the edit that Tab began, so that the double click below meets a table at rest.
        QTest::keyClick(sheet->focusWidget(), Qt::Key_Escape);

        // A double click on a line edits its cell; below the lines it adds one.
        QTableView *table = sheet->Split_Table();
        // Item views receive the mouse on their viewport. The point is 5 pixels above its lower
        // edge, under the three lines, where no row lies.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(10, table->viewport()->height() - 5));
        EXPECT_EQ(sheet->splitLines().size(), 4);
        // value(0) gives an invalid index, whose row is -1, when nothing is selected; the check
        // then fails without reading past the list.
        EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 3);
        sheet->Cancel();
    });
}

TEST_F(PreviewSheetCompletion, LeavingALinesPayeeFillsItsEmptyCategory)
{
    struct Row
    {
        const char *name;
        const char *payee;
        const char *category;
    };
    const Row rows[] = {
        {"another line's payee", "Mechanic", "Auto"},
        {"a payee nothing knows", "Nobody", ""},
    };
    inPreview([&](TLMImportPreviewController &preview) {
        TLMImportEntrySheet *sheet = open(preview, 1);
        showSplit(sheet);
        // Gives the file's second line, of category Auto, a payee. No entry has this payee, so the
        // line is the one place where a match can come from.
        type(sheet, 1, TLMSplitTableModel::toFromColumn, QStringLiteral("Mechanic"));
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            sheet->Split_AddLineItem_Button()->click();
            // The new line is the last one, so its index is the count less one: 2 on the first
            // pass and 3 on the second.
            const int line = int(sheet->splitLines().size()) - 1;
            // Tab is needed, as leaving the payee cell is what looks up the category. Mechanic
            // brings Auto from the line above; Nobody matches nothing and the category stays
            // empty.
            typeInCell(sheet, line, TLMSplitTableModel::toFromColumn, QLatin1String(row.payee), Qt::Key_Tab);
            EXPECT_EQ(sheet->splitLines().at(line).value("category").toString(), QLatin1String(row.category));
        }
        sheet->Cancel();
    });
}

TEST_F(PreviewSheetCompletion, TheSplitTabKeepsTheSizeTheUserGaveItForTheNextSheet)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // The size is a shared preference that this test overwrites, so it is kept here and put back
    // at the end.
    const QSizeF before = preferences.entrySplitSectionSize();
    inPreview([&](TLMImportPreviewController &preview) {
        TLMImportEntrySheet *sheet = open(preview, 1);
        showSplit(sheet);
        // Taken with the Split tab up, before the resize; the last check uses it to show that the
        // next sheet does not open at this size.
        const QSize mainSize = sheet->size();
        sheet->resize(sheet->size() + QSize(60, 40));
        // The tab's page gets its share of the new size when the events are run; read earlier it
        // could still have the old one.
        QCoreApplication::processEvents();
        // The size remembered is that of the tab's page and not of the whole sheet, so the page is
        // what gets measured.
        const QSize chosen = sheet->Mode_Control()->currentWidget()->size();
        // The main tab cannot be resized; leaving the Split tab keeps its size.
        sheet->Mode_Control()->setCurrentIndex(TLMImportEntrySheet::mainTab);
        // Equal minimum and maximum sizes are what keeps a widget from being resized.
        EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize());
        EXPECT_EQ(preferences.entrySplitSectionSize().toSize(), chosen);
        sheet->Cancel();

        sheet = open(preview, 0);
        showSplit(sheet);
        // Another entry, opened after the first sheet was cancelled: the size survives because it
        // lives in the preferences and is not part of the entry's edits.
        EXPECT_EQ(sheet->Mode_Control()->currentWidget()->size(), chosen);
        EXPECT_NE(sheet->size(), mainSize);
        sheet->Cancel();
    });
    // Runs even if an ASSERT failed in the step, as that leaves the lambda only.
    preferences.setEntrySplitSectionSize(before);
}

// Checking holds ACME CORP in an entry, a schedule and its preferred payees of debits.
constexpr const char *acmeSQL =
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "toFrom,description,modifiedDate) VALUES (0,10001,0,20004,20091204,-40,1,2147483647,'ACME CORP','',5);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "description,modifiedDate,repeatIntervalType,repeatInterval,repeatUntilType) VALUES "
    "(0,10001,0,30001,20240201,-9,1,'ACME CORP','',5,4,1,1);"
    "INSERT INTO preferredtos (name,accountCreator,accountNumber) VALUES "
    "('ACME CORP',0,10001),('Bank',0,10001);";

// The account holds "ACME CORP" in three tables and the preview "acme corp", while the user types
// "Acme Corp": three spellings that differ in case alone. The question is answered by a runner, so
// no alert waits for a user.
class PreviewSheetRespelling : public PreviewSheets
{
protected:
    // The base SetUp() adds this to the SQL it loads, so the rows are there before the account is
    // first read.
    const char *additionalSQL() const override { return acmeSQL; }
    void SetUp() override
    {
        PreviewSheets::SetUp();
        // A stored wish not to be warned would skip the question and leave `asked` empty, so it is
        // removed before and after the test.
        QVUserDefaults::removeObject(TLMEntryDetailCaseVariants::dontShowEntryDetailReplaceWarningKey());
        TLMEntryDetailCaseVariants::setAlertRunner([this](QVAlert &alert) -> qint64 {
            asked << alert.statement();
            return 0; // OK
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture and must not stay installed once the fixture is gone.
        TLMEntryDetailCaseVariants::setAlertRunner(nullptr);
        QVUserDefaults::removeObject(TLMEntryDetailCaseVariants::dontShowEntryDetailReplaceWarningKey());
        PreviewSheets::TearDown();
    }
    // "Acme Corp" typed into the To box of the first entry, whose payee the preview holds as
    // "acme corp"; the offer taken when it is made.
    bool respell(TLMImportPreviewController &preview)
    {
        // Set directly on the preview's entry, before the sheet opens and reads it.
        entry(preview, 0).setToFrom(QStringLiteral("acme corp"));
        TLMImportEntrySheet *sheet = open(preview, 0);
        auto *box = static_cast<TLMEntryDetailComboBox *>(sheet->Payee_Box());
        box->setText(QStringLiteral("Acme Corp"));
        TLMEntryDetailComboBoxCell *cell = box->entryDetailCell();
        EXPECT_EQ(cell->editingDelegate(), sheet);
        // An optional without a value counts as no offer, and the caller's ASSERT then ends its
        // step.
        if (!sheet->shouldPresentReplaceOptionForString(QStringLiteral("Acme Corp"), cell).value_or(false))
            return false;
        // Stands for the user taking the offer: the sheet, as the cell's delegate, is told that
        // the text was replaced, and the rewrite follows from that.
        sheet->entryDetailComboBoxCellDidReplaceWithString(cell, QStringLiteral("Acme Corp"));
        return true;
    }
    QString rows()
    {
        // Joins the three places into one text: entry|schedule|payees, at first "ACME CORP|ACME
        // CORP|ACME CORP,Bank". The payees come in rowid order, so a row that was removed and
        // added again shows up at the end.
        return text(
            "SELECT (SELECT toFrom FROM entries WHERE number=20004) || '|' || "
            "(SELECT toFrom FROM schedules WHERE number=30001) || '|' || "
            "(SELECT group_concat(name) FROM (SELECT name FROM preferredtos WHERE accountNumber=10001 "
            "ORDER BY rowid))");
    }
    QStringList asked;
};

TEST_F(PreviewSheetRespelling, ASpellingHeldByTheAccountIsRewrittenEverywhereAndStaysAfterCancel)
{
    inPreview([&](TLMImportPreviewController &preview) {
        // The same spelling alone is no reason to ask.
        TLMImportEntrySheet *sheet = open(preview, 0);
        TLMEntryDetailComboBoxCell *cell =
            static_cast<TLMEntryDetailComboBox *>(sheet->Payee_Box())->entryDetailCell();
        // value_or(true) makes a missing answer fail as well. "Shop" is the spelling the entry
        // already has, and "ACME CORP" is the one the account already has, so neither leaves
        // anything to change.
        EXPECT_FALSE(sheet->shouldPresentReplaceOptionForString(QStringLiteral("Shop"), cell).value_or(true));
        EXPECT_FALSE(
            sheet->shouldPresentReplaceOptionForString(QStringLiteral("ACME CORP"), cell).value_or(true));
        sheet->Cancel();

        ASSERT_TRUE(respell(preview));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.at(0),
                  QStringLiteral("Are you sure you want to change all To/From Items spelled \"acme corp\" to "
                                 "\"Acme Corp\"?"));
        // The preferred payee now stands after Bank, where it was first before: the new spelling
        // has a later rowid than Bank.
        EXPECT_EQ(rows(), QStringLiteral("Acme Corp|Acme Corp|Bank,Acme Corp"));
        // The account's objects in memory have to follow the database, or the old spelling would
        // still show until the next load.
        EXPECT_EQ(checking().entryWithIdee(QVUIIDMake(0, 20004))->toFrom(), QStringLiteral("Acme Corp"));
        EXPECT_EQ(entry(preview, 0).toFrom(), QStringLiteral("Acme Corp"));
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();
    });
    // The preview was cancelled; the account's rewrite stays.
    EXPECT_EQ(rows(), QStringLiteral("Acme Corp|Acme Corp|Bank,Acme Corp"));
}

TEST_F(PreviewSheetRespelling, ARefusedWriteChangesNothingAnywhereAndShowsTheErrors)
{
    const QString before = rows();
    inPreview([&](TLMImportPreviewController &preview) {
        // Only updates of schedules are refused. The entry and the preferred payees could be
        // written by themselves, so finding them unchanged shows that the three writes stand or
        // fall together.
        exec("CREATE TEMP TRIGGER refuseSchedules BEFORE UPDATE ON schedules "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        // Read before the attempt, so that the comparison at the end shows whether the failed
        // rewrite marked the entry as modified.
        const double modified = entry(preview, 0).modifiedDate();
        // True means only that the offer was made and taken; the failure shows in the errors
        // collected by the fixture.
        ASSERT_TRUE(respell(preview));
        EXPECT_EQ(rows(), before);
        EXPECT_FALSE(shown.isEmpty());
        // The objects in memory are checked apart from the rows: changed too early, they would
        // differ from a database that kept the old spelling.
        EXPECT_EQ(checking().entryWithIdee(QVUIIDMake(0, 20004))->toFrom(), QStringLiteral("ACME CORP"));
        EXPECT_EQ(checking().schedules().first()->toFrom(), QStringLiteral("ACME CORP"));
        EXPECT_EQ(checking().tos_Specific(),
                  (QStringList{QStringLiteral("ACME CORP"), QStringLiteral("Bank")}));
        // Back at the spelling set by respell(), not at the typed one, so the preview's entry
        // shares the fate of the account's.
        EXPECT_EQ(entry(preview, 0).toFrom(), QStringLiteral("acme corp"));
        EXPECT_EQ(entry(preview, 0).modifiedDate(), modified);
    });
    EXPECT_EQ(rows(), before);
}

} // namespace

// The preview's debit and deposit sheets on the real window: what they show of an entry, the split
// total and its check, the check number, and that OK changes the preview entry only.

#include "ImportWindowFixture.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "importpreview/TLMImportEntrySheet.h"
#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMImportEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/dates/ZARNTextDatePicker.h"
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
constexpr const char *fourRecords = "!Type:Bank\n"
                                    "D01/01/2010\nT-10.00\nPShop\nLFood\n^\n"
                                    "D01/02/2010\nT-15.00\nPMarket\nSFood\n$-10.00\nSAuto\n$-5.00\n^\n"
                                    "D01/03/2010\nT-25.00\nN101\nPLandlord\n^\n"
                                    "D29/12/2010\nT30.00\nPWork\n^\n";

class PreviewSheets : public ImportWindowFixture
{
protected:
    void SetUp() override
    {
        ImportWindowFixture::SetUp();
        writeFile(qifPath, fourRecords);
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
            if (preview.import_Window()->isVisible())
                preview.import_Cancel_Button()->click();
        }});
        commands->QIFImport(qifPath);
        ASSERT_EQ(shownPreviews, 1);
    }
    static TLMImportEntry &entry(TLMImportPreviewController &preview, int place)
    {
        return *preview.preview().entries().at(place);
    }
    // Change on the entry at `place`; the sheet of its kind.
    static TLMImportEntrySheet *open(TLMImportPreviewController &preview, int place)
    {
        preview.importEntries_OutlineViewController()->selectEntry(&entry(preview, place));
        preview.ImportEntry_Change();
        return entry(preview, place).isDebit() ? preview.debitSheet() : preview.depositSheet();
    }
    static void type(TLMImportEntrySheet *sheet, int row, int column, const QString &text)
    {
        sheet->Split_Model()->setData(sheet->Split_Model()->index(row, column), text);
    }

    bool numberedBefore = true;
};

TEST_F(PreviewSheets, PopulateShowsEachKindOfEntry)
{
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
            EXPECT_EQ(sheet->findChild<QLineEdit *>(row.debit ? "debitSheet_Amount_Field"
                                                              : "depositSheet_Amount_Field"),
                      sheet->Amount_Field());
            EXPECT_TRUE(sheet->Amount_Field()->text().contains(QLatin1String(row.amount)))
                << sheet->Amount_Field()->text().toStdString();
            EXPECT_EQ(sheet->Payee_Box()->text(), QLatin1String(row.payee));
            EXPECT_EQ(QVNSDateAdditions::dateNumber(sheet->DatePicker()->dateValue()),
                      entry(preview, row.place).date());
            // The account has no types: the file's types are none the preview knows.
            EXPECT_EQ(sheet->Type_Button()->currentText(), QStringLiteral("None"));
            EXPECT_EQ(sheet->Category_Box()->text(), QLatin1String(row.category));
            EXPECT_EQ(sheet->splitLines().size(), row.lines);
            EXPECT_EQ(sheet->Amount_Field()->isEnabled(), row.lines == 0);
            if (row.debit) {
                EXPECT_EQ(sheet->CheckNumber_Button()->isChecked(), row.check);
                EXPECT_EQ(sheet->CheckNumber_Field()->text(), QLatin1String(row.number));
            }
            sheet->Cancel_Button()->click();
            EXPECT_FALSE(sheet->isVisible());
        }
    });
}

TEST_F(PreviewSheets, ASplitDebitTotalsItsLinesAndOKStoresTheTotalInThePreviewOnly)
{
    const qsizetype before = entriesInDatabase();
    inPreview([&](TLMImportPreviewController &preview) {
        const QVUIID typeBefore = entry(preview, 0).type();
        TLMImportEntrySheet *sheet = open(preview, 0);
        sheet->Mode_Control()->setCurrentIndex(TLMImportEntrySheet::splitTab);
        ASSERT_EQ(sheet->selectedTab(), TLMImportEntrySheet::splitTab);
        // Entering the tab split the whole amount into one line; it becomes two.
        ASSERT_EQ(sheet->splitLines().size(), 1);
        type(sheet, 0, TLMSplitTableModel::amountColumn, QStringLiteral("10.00"));
        sheet->Split_AddLineItem_Button()->click();
        type(sheet, 1, TLMSplitTableModel::categoryColumn, QStringLiteral("Auto:Parts"));
        type(sheet, 1, TLMSplitTableModel::amountColumn, QStringLiteral("5.00"));
        EXPECT_DOUBLE_EQ(sheet->splitLines().at(1).value("amount").toDouble(), -5.0);
        EXPECT_TRUE(sheet->Split_Total_Field()->text().contains(QLatin1String("15.00")));
        EXPECT_TRUE(sheet->Amount_Field()->text().contains(QLatin1String("15.00")));
        EXPECT_FALSE(sheet->Amount_Field()->isEnabled());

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
        sheet->Mode_Control()->setCurrentIndex(TLMImportEntrySheet::mainTab);
        EXPECT_EQ(sheet->selectedTab(), TLMImportEntrySheet::splitTab);
        EXPECT_EQ(sheet->Mode_Control()->currentIndex(), int(TLMImportEntrySheet::splitTab));
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked.at(0).statement,
                  QStringLiteral("Unable to proceed because the Split Total is less than zero."));

        EXPECT_FALSE(sheet->OK());
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_DOUBLE_EQ(entry(preview, 1).amount(), -15.0);
        EXPECT_DOUBLE_EQ(entry(preview, 1).splitLineItems().at(0)->amount(), -10.0);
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
        sheet->Payee_Box()->setFocus(Qt::OtherFocusReason);
        sheet->Payee_Box()->setText(QStringLiteral("shop"));
        QTest::keyClick(sheet->Payee_Box(), Qt::Key_Tab);
        EXPECT_EQ(sheet->Category_Box()->text(), QStringLiteral("Food"));
        sheet->Cancel();

        sheet = open(preview, 2);
        sheet->Payee_Box()->setFocus(Qt::OtherFocusReason);
        sheet->Payee_Box()->setText(QStringLiteral("Shop"));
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
        sheet->Split_AddLineItem_Button()->click();
        sheet->Split_AddLineItem_Button()->click();
        ASSERT_EQ(sheet->splitLines().size(), 4);
        QItemSelectionModel *selection = sheet->Split_Table()->selectionModel();
        const auto selectRows = [&](const QList<int> &rows) {
            selection->clearSelection();
            for (int row : rows)
                selection->select(sheet->Split_Model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        selectRows({0});
        QMimeData copied;
        ASSERT_TRUE(sheet->copySplitRows(copied));

        selectRows({1, 3});
        ASSERT_TRUE(sheet->pasteSplitRows(copied));
        ASSERT_EQ(sheet->splitLines().size(), 5);
        EXPECT_EQ(sheet->splitLines().at(4).value("category").toString(), QStringLiteral("Food"));
        EXPECT_DOUBLE_EQ(sheet->splitLines().at(4).value("amount").toDouble(), -10.0);
        ASSERT_EQ(selection->selectedRows().size(), 1);
        EXPECT_EQ(selection->selectedRows().at(0).row(), 4);

        // Lines written as a register sheet writes them.
        QMimeData fromRegister;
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
        QTableView *table = sheet->Split_Table();
        table->selectRow(1);
        table->edit(sheet->Split_Model()->index(1, TLMSplitTableModel::descriptionColumn));
        QWidget *editor = sheet->focusWidget();
        ASSERT_NE(editor, table);
        QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(sheet->splitLines().size(), 2);

        QTest::keyClick(editor, Qt::Key_Escape);
        table->setFocus(Qt::OtherFocusReason);
        table->selectRow(1);
        ASSERT_EQ(sheet->focusWidget(), table);
        QTest::keyClick(table, Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(sheet->splitLines().size(), 1);
        EXPECT_EQ(sheet->splitLines().at(0).value("category").toString(), QStringLiteral("Food"));
        sheet->Cancel();
    });
}

TEST_F(PreviewSheets, LInTheDateGivesThePreviewsLastEntryDate)
{
    inPreview([&](TLMImportPreviewController &preview) {
        preview.preview().setLastEntryDate(20150704);
        TLMImportEntrySheet *sheet = open(preview, 0);
        QTest::qWaitForWindowExposed(sheet);
        sheet->activateWindow();
        QWidget *field =
            sheet->DatePicker()->focusProxy() ? sheet->DatePicker()->focusProxy() : sheet->DatePicker();
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(sheet->focusWidget(), Qt::Key_L);
        EXPECT_EQ(QVNSDateAdditions::dateNumber(sheet->DatePicker()->dateValue()), 20150704);
        sheet->OK_Button()->click();
        EXPECT_EQ(entry(preview, 0).date(), 20150704);
    });
}

} // namespace

// The text import's options window: the field-kind pop-ups over the file's columns and their
// defaults, the rows shown as the skip field is typed, the entry-kind rule's items, what OK stores
// and Cancel leaves, and the text import command from a dropped file to the preview, with the
// files it refuses.

#include "ImportWindowFixture.h"

#include "importpreview/TLMTextImportController.h"
#include "importpreview/TLMTextImportTableViewScrollView.h"
#include "interchange/text/TLMTextImport.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/windows/ZARNWindow.h"

#include "TestSourcePaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Checks the text import's options at two levels. Several tests fill the window directly with
// ImportOptions_InitWithFile(), which takes its starting values from the account, and then look at
// the pop-ups, the table and the messages. Others run the window or the whole command, with a
// window-shown hook that makes the choices and clicks a button, and a preview runner or preview
// hook that receives the reader. SetUp() gives the controller its document and account because the
// direct calls bypass the command. Settings under test must be put on the account before the
// window is filled.
class TextImportOptions : public ImportWindowFixture
{
protected:
    void SetUp() override
    {
        ImportWindowFixture::SetUp();
        TLMImportCommands::setTextImportController(&textOptions);
        textOptions.setDocument(&document);
        textOptions.setAccount(&checking());
    }
    void TearDown() override
    {
        // The command keeps a pointer to textOptions, so it is cleared while that member still
        // exists.
        TLMImportCommands::setTextImportController(nullptr);
        ImportWindowFixture::TearDown();
    }
    // A file of `lines` lines of `columns` fields each, "r1c1,r1c2,…", with `header` as its first line
    // when one is given.
    QString writeCSV(const char *name, int lines, int columns, const QString &header = QString())
    {
        QStringList rows;
        if (!header.isEmpty())
            rows.append(header);
        // The count starts below the header, which comes on top of `lines`: four lines and a
        // header make a file of five, and "r1c1" is then on its second line.
        for (int line = 1; line <= lines; ++line) {
            QStringList fields;
            for (int column = 1; column <= columns; ++column)
                fields.append(QStringLiteral("r%1c%2").arg(line).arg(column));
            rows.append(fields.join(QLatin1Char(',')));
        }
        const QString path = folder.filePath(QString::fromLatin1(name));
        // The lines are joined without a final line end, so no empty last line adds to the count.
        writeFile(path, rows.join(QLatin1Char('\n')).toUtf8());
        return path;
    }
    // The kind numbers behind the pop-ups' current items, one for each file column from left to
    // right.
    QList<int> buttonTags() const
    {
        QList<int> tags;
        for (QComboBox *button : textOptions.dataLayout_Buttons())
            tags.append(button->currentData().toInt());
        return tags;
    }
    static QStringList items(QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }
    // Table column 0 holds the line's number in the file, so field n of the file stands in column
    // n: cell(0, 2) is the second field of the first row shown.
    QString cell(int row, int column) const
    {
        const QAbstractItemModel *model = textOptions.dataLayout_Table()->model();
        return model->data(model->index(row, column)).toString();
    }
    int rows() const { return textOptions.dataLayout_Table()->model()->rowCount(); }

    TLMTextImportController textOptions;
};

TEST_F(TextImportOptions, PopUpsFollowTheAccountsLayoutThenTheDefaultCycle)
{
    struct Row
    {
        const char *name;
        int columns;
        QList<int> expected;
    };
    // The first ten tags of the wide file, 0 to 90, come from the account's layout. From there on,
    // defaultFieldKind() is asked with the column's own position: 10 gives 130, and 15 gives 100.
    const Row rows[] = {
        {"ThreeColumns", 3, {0, 10, 20}},
        {"SixteenColumns", 16, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 130, 80, 90, 120, 0, 100}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(textOptions.ImportOptions_InitWithFile(writeCSV("columns.csv", 2, row.columns), 0, 4));
        EXPECT_EQ(buttonTags(), row.expected);
        // The extra column is the one with the line numbers.
        EXPECT_EQ(textOptions.dataLayout_Table()->model()->columnCount(), row.columns + 1);
    }
    // The controller still holds the sixteen-column file of the last row, and the size is asserted
    // before the buttons are indexed.
    ASSERT_EQ(textOptions.dataLayout_Buttons().size(), 16);
    EXPECT_EQ(textOptions.dataLayout_Buttons()[0]->currentText(), QStringLiteral("Amount"));
    EXPECT_EQ(textOptions.dataLayout_Buttons()[1]->currentText(), QStringLiteral("Check #"));
    EXPECT_EQ(textOptions.dataLayout_Buttons()[2]->currentText(), QStringLiteral("Date"));
    EXPECT_EQ(textOptions.importOptions_TallomirLabel_Field()->text(), QStringLiteral("Tallomir:"));
}

TEST_F(TextImportOptions, TheDefaultCycleSkipsTheSeparatedKinds)
{
    // The cycle has fourteen kinds. Position 14 is back at 0, and position 15 would give 100 like
    // position 1, as the sixteen-column file above shows.
    const QList<int> fifteen{0, 100, 10, 20, 30, 110, 40, 50, 60, 70, 130, 80, 90, 120, 0};
    for (int column = 0; column < fifteen.size(); ++column)
        EXPECT_EQ(TLMTextImportController::defaultFieldKind(column), fifteen[column]) << column;
}

TEST_F(TextImportOptions, AFileWithoutFieldsShowsNoData)
{
    const QString empty = folder.filePath(QStringLiteral("empty.csv"));
    // The file has separators and line ends but no text. It still loads, so the window must cope
    // with having no columns.
    writeFile(empty, ",,\n\n");
    ASSERT_TRUE(textOptions.ImportOptions_InitWithFile(empty, 0, 4));
    EXPECT_TRUE(textOptions.dataLayout_Buttons().isEmpty());
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for both
    // widgets here, as their window is not shown.
    EXPECT_FALSE(textOptions.dataLayout_NoData_Field()->isHidden());
    EXPECT_TRUE(textOptions.dataLayout_ScrollView()->isHidden());
}

TEST_F(TextImportOptions, RowsAndRuleValuesFollowTheSkipFieldAsItIsTyped)
{
    checking().setTextImportSkipFirstRows(2);
    // The first field differs on every line, so the number of rule values equals the number of
    // rows left.
    checking().setTextImportEntryKindRuleFieldIndex(0);
    ASSERT_TRUE(textOptions.ImportOptions_InitWithFile(writeCSV("ten.csv", 10, 2), 0, 4));
    QSpinBox *skip = textOptions.importOptions_SkipFirstRows_Field();
    EXPECT_TRUE(textOptions.importOptions_SkipFirstRows_Button()->isChecked());
    EXPECT_EQ(skip->maximum(), 10);
    ASSERT_EQ(rows(), 8);
    EXPECT_EQ(cell(0, 0), QStringLiteral("3"));
    EXPECT_EQ(cell(7, 0), QStringLiteral("10"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("r3c2"));
    EXPECT_EQ(textOptions.importOptions_EntryKindRule_Value_Button()->count(), 8);

    // The selection makes the typed digit replace the 2 instead of joining it.
    skip->selectAll();
    QTest::keyClicks(skip, QStringLiteral("7"));
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(cell(0, 0), QStringLiteral("8"));
    EXPECT_EQ(textOptions.importOptions_EntryKindRule_Value_Button()->count(), 3);
    // The reader follows each keystroke too, without waiting for OK.
    EXPECT_EQ(textOptions.reader()->skipFirstRows(), 7);
    // More rows than the file has are not taken.
    skip->selectAll();
    QTest::keyClicks(skip, QStringLiteral("12"));
    EXPECT_LE(skip->value(), 10);
    EXPECT_GE(rows(), 0);

    // The box was ticked, so this click unticks it: all ten lines return although the field had a
    // number in it.
    textOptions.importOptions_SkipFirstRows_Button()->click();
    EXPECT_FALSE(skip->isEnabled());
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
}

TEST_F(TextImportOptions, RuleFieldsComeFromTheFirstLine)
{
    struct Row
    {
        const char *name;
        const char *savedName;
        int savedIndex;
        const char *header; // of the file read
        int selected;
    };
    // The saved name wins when it is found, whatever its case: "kind" picks column 3 over the
    // saved index 0. If the name is gone, the saved index 1 is used. With no name and index 9
    // among four columns, the choice falls to 0.
    const Row rows[] = {
        {"SavedNameInAnotherCase", "kind", 0, "Date,Payee,Amount,Kind", 3},
        {"SavedNameGoneFallsBackToIndex", "Kind", 1, "Date,Payee,Amount,Sort", 1},
        {"IndexBeyondTheColumns", "", 9, "Date,Payee,Amount,Sort", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        checking().setTextImportEntryKindRuleFieldName(QString::fromUtf8(row.savedName));
        checking().setTextImportEntryKindRuleFieldIndex(row.savedIndex);
        // No rows are skipped here, so the first line gives the fields their names even while it
        // still counts as data.
        ASSERT_TRUE(textOptions.ImportOptions_InitWithFile(
            writeCSV("rule.csv", 3, 4, QString::fromUtf8(row.header)), 0, 4));
        QComboBox *fields = textOptions.importOptions_EntryKindRule_Field_Button();
        EXPECT_EQ(items(fields).join(QLatin1Char(',')), QString::fromUtf8(row.header));
        EXPECT_EQ(fields->currentIndex(), row.selected);
    }
    // A first line shorter than the widest is filled with ordinals.
    const QString ragged = folder.filePath(QStringLiteral("ragged.csv"));
    // The second line sets the width to three fields, so the two that the first line lacks need
    // names.
    writeFile(ragged, "Date\n1,2,3\n");
    ASSERT_TRUE(textOptions.ImportOptions_InitWithFile(ragged, 0, 4));
    EXPECT_EQ(items(textOptions.importOptions_EntryKindRule_Field_Button()),
              (QStringList{"Date", "2nd", "3rd"}));
}

TEST_F(TextImportOptions, RuleValuesAreTheFirst200DistinctOnesSorted)
{
    // Each number comes twice, with "x" and then "X", from 499 down to 0. The second column thus
    // has many lines but just two texts when case is ignored.
    QByteArray lines;
    for (int i = 499; i >= 0; --i)
        lines += QByteArray::number(i) + ",x\n" + QByteArray::number(i) + ",X\n";
    const QString path = folder.filePath(QStringLiteral("values.csv"));
    writeFile(path, "1,DEBIT\n" + lines + "1,debit\n");
    checking().setTextImportEntryKindRuleFieldIndex(1);
    checking().setTextImportEntryKindRuleValue(QStringLiteral("debit"));
    ASSERT_TRUE(textOptions.ImportOptions_InitWithFile(path, 0, 4));
    QComboBox *values = textOptions.importOptions_EntryKindRule_Value_Button();
    // The spelling met first is kept: "DEBIT" from the first line and "x" ahead of "X".
    EXPECT_EQ(items(values), (QStringList{"DEBIT", "x"}));
    EXPECT_EQ(values->currentText(), QStringLiteral("DEBIT")); // no exact match: the first

    QComboBox *fields = textOptions.importOptions_EntryKindRule_Field_Button();
    fields->setCurrentIndex(0);
    // The values are filled by hand for the column just chosen, since the field was set by code
    // and not picked by a user.
    textOptions.ImportOptions_EntryKindRule_ValueButton_Populate(0);
    // The limit applies in file order, before sorting: 1 and the 199 numbers from 499 to 301 make
    // 200. Sorting first would have let 0, 10 and 100 in.
    ASSERT_EQ(values->count(), TLMTextImportController::maximumRuleValues);
    // Met first: 1, then 499 down to 301; sorted as texts.
    EXPECT_EQ(values->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(values->itemText(1), QStringLiteral("301"));
    EXPECT_EQ(values->itemText(values->count() - 1), QStringLiteral("499"));
}

TEST_F(TextImportOptions, CancelLeavesTheAccountAndOKStoresIt)
{
    const QString path = writeCSV("store.csv", 4, 3, QStringLiteral("When,What,Kind"));
    const QList<int> layout = checking().textImportDataLayout();
    // Both runs make the same choices. The two option boxes are toggled by clicks, so the second
    // run depends on Cancel having left them off in the account.
    const auto choose = [](TLMTextImportController &options) {
        options.dataLayout_Buttons()[0]->setCurrentIndex(options.dataLayout_Buttons()[0]->findData(20));
        options.dataLayout_Buttons()[1]->setCurrentIndex(options.dataLayout_Buttons()[1]->findData(-10));
        options.dataLayout_Buttons()[2]->setCurrentIndex(options.dataLayout_Buttons()[2]->findData(0));
        options.importOptions_SkipFirstRows_Button()->click();
        // The skip must be set before the rule values are filled, or the header's "Kind" would be
        // among them.
        options.importOptions_SkipFirstRows_Field()->setValue(1);
        options.importOptions_EntryKindRule_Button()->click();
        QComboBox *fields = options.importOptions_EntryKindRule_Field_Button();
        fields->setCurrentIndex(2);
        options.ImportOptions_EntryKindRule_ValueButton_Populate(2);
        // With the header skipped, the values are r1c3 to r4c3 in order, so index 1 is "r2c3".
        // With "Kind" sorted ahead of them it would be "r1c3".
        options.importOptions_EntryKindRule_Value_Button()->setCurrentIndex(1);
        QComboBox *formats = options.importOptions_DateFormat_Button();
        // The format is found by its data, so the test does not depend on its place in the list.
        formats->setCurrentIndex(formats->findData(15));
    };
    // The hook acts while the window is shown, so its click on Cancel or OK is what ends the
    // choosing.
    textOptions.setWindowShownHook([&] {
        choose(textOptions);
        textOptions.importOptions_Cancel_Button()->click();
    });
    ASSERT_TRUE(textOptions.ImportOptions_InitWithFile(path, 0, 4));
    EXPECT_EQ(textOptions.Run(), 1); // the runner ends past its steps
    EXPECT_EQ(checking().textImportDataLayout(), layout);
    EXPECT_EQ(checking().textImportSkipFirstRows(), 0);
    EXPECT_FALSE(checking().textImportEntryKindRuleEnabled());

    QList<int> previewLayout;
    // Stands in for the preview and notes the layout the reader arrives with, which must be the
    // one just chosen. The cast holds because this controller's reader is a TLMTextImport.
    textOptions.setPreviewRunner([&](TLMImport &reader, TLMAccountsDocument &, TLMAccount &) {
        previewLayout = static_cast<TLMTextImport &>(reader).dataLayout();
        return 1;
    });
    textOptions.setWindowShownHook([&] {
        choose(textOptions);
        textOptions.importOptions_OK_Button()->click();
    });
    ASSERT_TRUE(textOptions.ImportOptions_InitWithFile(path, 0, 4));
    textOptions.Run();
    EXPECT_EQ(previewLayout, (QList<int>{20, -10, 0}));
    EXPECT_EQ(checking().textImportDataLayout(), (QList<int>{20, -10, 0}));
    // Reads the stored columns, so the settings must have reached the database and not just the
    // account in memory. The rule's field is stored by index and by name, the two ways the window
    // finds it again.
    EXPECT_EQ(text("SELECT textImportSkipFirstRows || '|' || textImportDateFormat || '|' || "
                   "textImportEntryKindRuleEnabled || '|' || textImportEntryKindRuleFieldIndex || '|' || "
                   "textImportEntryKindRuleFieldName || '|' || textImportEntryKindRuleValue FROM accounts"),
              QStringLiteral("1|15|1|2|Kind|r2c3"));
}

TEST_F(TextImportOptions, OKRefusesOneTextForBothSeparators)
{
    ASSERT_TRUE(textOptions.ImportOptions_InitWithFile(writeCSV("sep.csv", 2, 2), 0, 4));
    const QString decimal = checking().textImportDecimalSeparator();
    textOptions.importOptions_DecimalSeparator_ComboBox()->setCurrentText(QStringLiteral("'"));
    textOptions.importOptions_ThousandsSeparator_ComboBox()->setCurrentText(QStringLiteral("'"));
    // OK is called without running the window. The refusal leaves a message in the window, and the
    // check comes before anything is written to the account.
    textOptions.ImportOptions_OK();
    EXPECT_FALSE(textOptions.importOptions_Message_Field()->text().isEmpty());
    EXPECT_EQ(checking().textImportDecimalSeparator(), decimal);
}

TEST_F(TextImportOptions, TheCommandReadsTheFormatFromTheNameAndRefusesBrokenFiles)
{
    int previews = 0;
    int32_t format = -1;
    textOptions.setPreviewRunner([&](TLMImport &reader, TLMAccountsDocument &, TLMAccount &) {
        ++previews;
        format = static_cast<TLMTextImport &>(reader).dataFormat();
        return 1;
    });
    // Accepts the window as it opens, so the format seen by the preview runner comes from the file
    // and its name alone.
    textOptions.setWindowShownHook([&] { textOptions.importOptions_OK_Button()->click(); });
    struct Row
    {
        const char *file;
        const char *bytes;
        int32_t format;
        bool refused;
    };
    // The ending is read without regard to case, and ".txt" is taken as tab-separated like ".tsv".
    // In the last file a quote opens and never closes, which stops the import before any preview.
    const Row rows[] = {
        {"tabs.TSV", "a\tb\n", 10, false},
        {"tabs.txt", "a\tb\n", 10, false},
        {"commas.csv", "a,b\n", 0, false},
        {"open.csv", "a,\"b\nc,d\n", 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        shown.clear();
        previews = 0;
        const QString path = folder.filePath(QString::fromLatin1(row.file));
        writeFile(path, row.bytes);
        commands->TextImport(path);
        EXPECT_EQ(previews, row.refused ? 0 : 1);
        EXPECT_EQ(shown, row.refused ? QStringList{"unableToImport"} : QStringList{});
        // After a refusal the runner has not been called, and format would still hold the previous
        // row's value.
        if (!row.refused)
            EXPECT_EQ(format, row.format);
        EXPECT_TRUE(document.canSaveOrSync());
    }
}

TEST_F(TextImportOptions, AFileOfAnotherProgramIsImportedWhole)
{
    const QString path = folder.filePath(QStringLiteral("statement.csv"));
    QFile::copy(QStringLiteral(TALLOMIR_FIXTURES_DIR "/import/actual-data-payee-memo.csv"), path);
    textOptions.setWindowShownHook([&] {
        // One kind for each of the file's four columns: 20 is the date and 0 the amount, while 60
        // and 110 supply the toFrom and notes texts checked below.
        const QList<int> kinds{20, 0, 60, 110};
        for (qsizetype k = 0; k < kinds.size(); ++k)
            textOptions.dataLayout_Buttons()[k]->setCurrentIndex(
                textOptions.dataLayout_Buttons()[k]->findData(kinds[k]));
        textOptions.importOptions_SkipFirstRows_Button()->click();
        // Leaves out the line of column names, so four entries reach the preview.
        textOptions.importOptions_SkipFirstRows_Field()->setValue(1);
        QComboBox *formats = textOptions.importOptions_DateFormat_Button();
        formats->setCurrentIndex(formats->findData(15));
        textOptions.importOptions_OK_Button()->click();
    });
    // Starts at -1, so a preview that never opens cannot pass for one without rows.
    qsizetype rows = -1;
    onPreview({[&](TLMImportPreviewController &preview) {
        rows = preview.importEntries_OutlineView()->model()->rowCount();
        preview.import_OK_Button()->click();
        // The sheet has to appear for this import. A failed ASSERT leaves just the lambda, and the
        // checks after the command still run.
        ASSERT_TRUE(preview.importConfirmSheet()->isVisible());
        preview.importConfirmSheet_OK_Button()->click();
    }});
    commands->TextImport(path);
    EXPECT_EQ(rows, 4);
    // The amounts run from -10 down to -40, which fixes the order. Empty payees and notes must be
    // stored as empty texts: a NULL would make the joined text NULL, and group_concat would drop
    // that entry.
    EXPECT_EQ(text("SELECT group_concat(date || ' ' || amount || ' ' || toFrom || '|' || notes, ';') FROM "
                   "(SELECT * FROM entries ORDER BY amount DESC)"),
              QStringLiteral("20190123 -10.0 Payee Name|Note Text;20190123 -20.0 Payee Name Only|;"
                             "20190123 -30.0 |Note Only Text;20190123 -40.0 |"));
    EXPECT_EQ(text("SELECT textImportDataLayout FROM accounts"), QStringLiteral("20,0,60,110"));
    EXPECT_TRUE(document.canSaveOrSync());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char(',')).toStdString();
}

} // namespace

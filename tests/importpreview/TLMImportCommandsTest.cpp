// The QIF import command from the file to the commit: the document never saves while it runs and
// may save again after every way out, a refused file is said and shows no options, the date
// format question sends the user back to the options with the choices kept, and a failed commit
// leaves the preview open for another try.

#include "ImportWindowFixture.h"

#include "register/TLMAccountEntryOutlineView.h"
#include "widgets/windows/ZARNWindow.h"

#include <QComboBox>
#include <QPushButton>

namespace {

using ImportCommand = ImportWindowFixture;

// Finds the format by its item data and not by its place in the list, so a reordered list does no
// harm. The signature is that of an options step, which lets tests pass this function to
// onOptions() by name.
void chooseDayMonthYear(TLMQIFImportController &options)
{
    QComboBox *formats = options.importOptions_DateFormat_Button();
    formats->setCurrentIndex(formats->findData(12));
    options.importOptions_OK_Button()->click();
}

// Committing takes two presses: the preview's OK brings up the confirm sheet, and the OK of that
// sheet starts the commit. A failed ASSERT leaves this helper only; the calling step goes on.
void commit(TLMImportPreviewController &preview)
{
    preview.import_OK_Button()->click();
    ASSERT_TRUE(preview.importConfirmSheet()->isVisible());
    preview.importConfirmSheet_OK_Button()->click();
}

TEST_F(ImportCommand, ACancelledPanelImportsNothing)
{
    panelAnswer = QString();
    // Without a path the command asks the open panel, which the fixture answers with panelAnswer;
    // an empty answer is a cancel.
    commands->QIFImport(QString());
    EXPECT_EQ(shownOptions, 0);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(document.canSaveOrSync());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ImportCommand, ARefusedFileIsSaidAndShowsNoOptions)
{
    const QString refused = folder.filePath(QStringLiteral("nul.qif"));
    // The length is given because the text holds a NUL, at which a plain C string would end: 18
    // bytes before it, the NUL, and 5 after it make 24.
    writeFile(refused, QByteArray("!Type:Bank\nD1/1/20\0T5\n^\n", 24));
    // No step is expected to run, but this call also installs the hook that counts showings;
    // without it shownOptions would be 0 whatever happened.
    onOptions({});
    commands->QIFImport(refused);
    EXPECT_EQ(shownOptions, 0);
    EXPECT_EQ(shown, QStringList{"unableToImport"});
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(ImportCommand, CancelledOptionsKeepTheAccountsChoices)
{
    onOptions({[](TLMQIFImportController &options) {
        QComboBox *formats = options.importOptions_DateFormat_Button();
        formats->setCurrentIndex(formats->findData(12));
        options.importOptions_Cancel_Button()->click();
    }});
    commands->QIFImport(qifPath);
    EXPECT_EQ(shownOptions, 1);
    // Stays true only if canSaveOrSync() was false whenever the options came up, so it proves that
    // saving was blocked and not that something was saved.
    EXPECT_TRUE(savedWhileShown);
    EXPECT_EQ(shownPreviews, 0);
    // The list stood at 12 when Cancel was pressed; 0 on the account shows that the choice was not
    // carried over.
    EXPECT_EQ(checking().QIFImportDateFormat(), 0);
    EXPECT_TRUE(document.canSaveOrSync());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ImportCommand, TheDateFormatQuestionGoesBackWithTheChoicesKept)
{
    prompter.answers = {1}; // Go Back
    int formatShownAgain = -1;
    // OK with the format untouched cannot read 29/12/2010, so the prompter is asked; its answer 1
    // brings the options up again and runs the second step.
    onOptions({[](TLMQIFImportController &options) { options.importOptions_OK_Button()->click(); },
               [&](TLMQIFImportController &options) {
                   formatShownAgain = options.importOptions_DateFormat_Button()->currentData().toInt();
                   chooseDayMonthYear(options);
               }});
    // Starts at a value no row count can have, so a preview that never comes up fails the check
    // below.
    qsizetype rows = -1;
    onPreview({[&](TLMImportPreviewController &preview) {
        rows = preview.importEntries_OutlineView()->model()->rowCount();
        EXPECT_TRUE(preview.import_Window()->windowTitle().endsWith(QStringLiteral("three.qif")));
        commit(preview);
    }});
    commands->QIFImport(qifPath);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.at(0).statement,
              QStringLiteral("Are you sure you've selected the right date format?"));
    EXPECT_EQ(formatShownAgain, 0);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(entriesInDatabase(), 3);
    EXPECT_EQ(text("SELECT QIFImportDateFormat FROM accounts"), QStringLiteral("12"));
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(ImportCommand, GoBackThenCancelAndACancelledPreviewWriteNoEntries)
{
    // Go Back in the preview leads to the options a second time, where the second step cancels.
    onOptions({chooseDayMonthYear,
               [](TLMQIFImportController &options) { options.importOptions_Cancel_Button()->click(); }});
    onPreview({[](TLMImportPreviewController &preview) { preview.import_GoBack_Button()->click(); }});
    commands->QIFImport(qifPath);
    EXPECT_EQ(shownOptions, 2);
    EXPECT_EQ(entriesInDatabase(), 0);
    EXPECT_TRUE(document.canSaveOrSync());

    onOptions({chooseDayMonthYear});
    onPreview({[](TLMImportPreviewController &preview) { preview.import_Window()->close(); }});
    commands->QIFImport(qifPath);
    // The counters run on over both imports: one preview from the first and one from the second.
    EXPECT_EQ(shownPreviews, 2);
    EXPECT_EQ(entriesInDatabase(), 0);
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(ImportCommand, AFailedCommitKeepsThePreviewOpenAndASecondOKStoresOnce)
{
    // A temporary trigger belongs to this database connection alone. It makes any insert into
    // entries fail, and so the commit, without touching the code under test.
    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT,'refused'); END;");
    onOptions({chooseDayMonthYear});
    bool stayedOpen = false;
    std::string ticksAfter;
    onPreview({[&](TLMImportPreviewController &preview) {
        commit(preview);
        stayedOpen = preview.import_Window()->isVisible();
        // One letter for an entry, x if it is still marked for import; "xxx" means the failed
        // commit unticked none of the three.
        for (const auto &entry : preview.preview().entries())
            ticksAfter += entry->import() ? 'x' : '-';
        // The cause has to go before the second commit, which then runs in the same, still open
        // preview.
        exec("DROP TRIGGER refuse;");
        commit(preview);
    }});
    commands->QIFImport(qifPath);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(ticksAfter, "xxx");
    EXPECT_FALSE(shown.isEmpty());
    // Three and not six, in the database and in the account's own list: the failed try left
    // nothing behind in either.
    EXPECT_EQ(entriesInDatabase(), 3);
    EXPECT_EQ(checking().entries().size(), 3);
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(ImportCommand, EveryImportMenuItemsKindIsOffered)
{
    // The tags 1 to 5 are offered; 0 and 6 are the neighbours just outside that range.
    for (int tag : {1, 2, 3, 4, 5})
        EXPECT_TRUE(commands->importsKind(tag)) << tag;
    for (int tag : {0, 6})
        EXPECT_FALSE(commands->importsKind(tag)) << tag;
}

} // namespace

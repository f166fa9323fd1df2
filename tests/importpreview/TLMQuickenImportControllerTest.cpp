// The import of another finance program's document into an account: the options window lists the
// document's accounts and starts from debits and all categories, the chosen account's transactions
// reach the preview and the account, the all-categories box decides which unused categories the
// commit keeps, "Go Back" shows the choices again, and a file without accounts or one that does
// not read is said, never imported.

#include "ImportWindowFixture.h"

#include "importpreview/TLMQuickenImportController.h"
#include "interchange/documents/TLMQEMImport.h"
#include "interchange/documents/TestForeignStores.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/ZARNWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Runs the Essentials and Full import commands from end to end over small stores that the tests
// write. SetUp() registers both controllers and an alert recorder through static setters, and
// TearDown() takes them back before the fixture's members are destroyed. A test queues steps in
// documentSteps and onPreview(), then runs a command: each showing of an options window uses up
// the next step, whose click on OK leads to the preview and its hook. The outcome is read from the
// database, the entries and the records of what was shown.
class DocumentImportOptions : public ImportWindowFixture
{
protected:
    void SetUp() override
    {
        ImportWindowFixture::SetUp();
        TLMImportCommands::setQuickenImportControllers(&essentials, &full);
        // The alerts are kept as message texts, so a test can compare the exact wording. The
        // lambda holds this, which is why TearDown() must clear it.
        TLMImportCommands::setAlertRunner([this](QVAlert &alert) { alerts << alert.message(); });
        storePath = folder.filePath(QStringLiteral("Home.quickendata"));
        TestForeignStore store(storePath);
        store.addAccount(1, QStringLiteral("A"));
        store.addAccount(2, QStringLiteral("B"));
        store.addAccount(3, QStringLiteral("C"));
        store.addCategory(10, QStringLiteral("Travel"));
        store.addCategory(11, QStringLiteral("Unused"));
        store.addTransaction({.number = 1, .account = 1, .amount = -1.0, .note = QStringLiteral("in A")});
        store.addTransaction({.number = 2, .account = 2, .amount = -20.0, .note = QStringLiteral("Train")});
        // The cash flow ties transaction 2 to category 10, so "Travel" counts as used while
        // category 11 has no transaction at all.
        store.addCashFlow(1, 2, 10, QVariant(), -20.0, 0);
        store.addTransaction({.number = 3,
                              .account = 2,
                              .amount = 0.0,
                              .note = QStringLiteral("Nothing"),
                              .created = 600000001.0});
        for (TLMQuickenImportController *options : {&essentials, &full})
            options->setWindowShownHook([this, options] {
                shownOptions++;
                // Stays true as long as saving and syncing are blocked at every showing. One
                // showing with canSaveOrSync() true turns it false for the rest of the test.
                savedWhileShown = savedWhileShown && !document.canSaveOrSync();
                // takeFirst() removes the step before it runs, so a step that makes the window
                // open again leaves the following step for that next showing.
                if (!documentSteps.isEmpty())
                    documentSteps.takeFirst()(*options);
            });
    }
    void TearDown() override
    {
        // The commands keep plain pointers to members of this fixture, which would dangle in the
        // next test if they stayed registered.
        TLMImportCommands::setQuickenImportControllers(nullptr, nullptr);
        TLMImportCommands::setAlertRunner(nullptr);
        ImportWindowFixture::TearDown();
    }
    // Static, so that a preview hook can call it without capturing the fixture. The confirm sheet
    // does not have to appear, so its button is clicked only when the sheet is up.
    static void commitAll(TLMImportPreviewController &preview)
    {
        preview.import_OK_Button()->click();
        if (preview.importConfirmSheet_OK_Button()->isVisible())
            preview.importConfirmSheet_OK_Button()->click();
    }
    QStringList categoryNames()
    {
        // The inner SELECT fixes the order before group_concat joins the names. Names must hold no
        // comma, and an empty text gives an empty list instead of one empty name.
        return text("SELECT group_concat(name, ',') FROM (SELECT name FROM categories "
                    "ORDER BY name)")
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    TLMQuickenImportController essentials{TLMQuickenImportController::Kind::Essentials};
    TLMQuickenImportController full{TLMQuickenImportController::Kind::Full};
    QString storePath;
    QList<std::function<void(TLMQuickenImportController &)>> documentSteps;
    QStringList alerts;
};

TEST_F(DocumentImportOptions, TheWindowListsTheAccountsAndStartsFromDebitsAndAllCategories)
{
    for (TLMQuickenImportController *options : {&essentials, &full}) {
        // The window is filled without being run, so no step or hook takes part here.
        ASSERT_TRUE(options->importOptions_InitWithFile(storePath));
        QComboBox *accounts = options->importOptions_Account_Button();
        ASSERT_EQ(accounts->count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(accounts->itemText(i), QString(QChar('A' + i)));
            // The item data is the account's position from 0, not its number in the store: "A" has
            // number 1 there but data 0.
            EXPECT_EQ(accounts->itemData(i).toInt(), i);
        }
        EXPECT_TRUE(options->importOptions_ZeroAmounts_Debits_Radio()->isChecked());
        EXPECT_TRUE(options->importOptions_ImportAllCategories_Button()->isChecked());
        EXPECT_EQ(options->reader()->sourceName(), QStringLiteral("Home.quickendata"));
        EXPECT_FALSE(options->importOptions_Window()->accessibleName().isEmpty());
    }
}

TEST_F(DocumentImportOptions, TheChosenAccountIsImportedAndTheAllCategoriesBoxDecidesWhatStays)
{
    // Each row imports a store of its own, so that the second finds no duplicates of the first.
    const struct
    {
        const char *name;
        bool allCategories;
        double amount;
        // Names the commit should add. With all categories, the unused one arrives too; without,
        // just the one its transaction uses.
        QStringList added;
    } rows[] = {{"AllCategories", true, -20.0, {"Travel", "Unused"}},
                {"UsedOnly", false, -30.0, {"Travel 2"}}};
    QStringList expected = categoryNames();
    int row = 0;
    for (const auto &each : rows) {
        SCOPED_TRACE(each.name);
        // row is raised here, before its other uses in the pass, so it is 1 for the first store
        // and 2 for the second.
        const QString path = folder.filePath(QStringLiteral("Row%1.quickendata").arg(++row));
        {
            TestForeignStore store(path);
            store.addAccount(1, QStringLiteral("A"));
            store.addAccount(2, QStringLiteral("B"));
            store.addCategory(10, each.added.first());
            // Gives "Unused" in the first pass and "Unused2" in the second. "Unused2" is absent
            // from the expected names because the box is off in that pass.
            store.addCategory(11,
                              QStringLiteral("Unused%1").arg(row == 1 ? QString() : QString::number(row)));
            store.addTransaction(
                {.number = 2, .account = 2, .amount = each.amount, .note = QStringLiteral("Train")});
            store.addCashFlow(1, 2, 10, QVariant(), each.amount, 0);
            // The zero entry's enteredDate moves on by 86400 with each row, which keeps the second
            // store's entry from matching the first one's. The train entry differs by its amount
            // instead, -20 and then -30.
            store.addTransaction({.number = 3,
                                  .account = 2,
                                  .amount = 0.0,
                                  .note = QStringLiteral("Nothing"),
                                  .enteredDate = 732196800.0 + 86400.0 * row,
                                  .created = 600000001.0});
        }
        // The step refers to the loop's current row, which is sound because the command below runs
        // it within the same pass.
        documentSteps = {[&](TLMQuickenImportController &options) {
            options.importOptions_Account_Button()->setCurrentIndex(1);
            options.importOptions_ZeroAmounts_Deposits_Radio()->setChecked(true);
            options.importOptions_ImportAllCategories_Button()->setChecked(each.allCategories);
            options.importOptions_OK_Button()->click();
        }};
        onPreview({[](TLMImportPreviewController &preview) { commitAll(preview); }});
        const qsizetype entriesBefore = entriesInDatabase();
        commands->QEMImport(path);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
        // Two of the store's transactions belong to "B": the train and the zero amount.
        EXPECT_EQ(entriesInDatabase(), entriesBefore + 2);
        // The names add up over the passes, since the first import's categories are still in the
        // document during the second. Sorting again matches the order categoryNames() returns.
        expected += each.added;
        expected.sort();
        EXPECT_EQ(categoryNames(), expected);
    }
    // The zero amounts arrived as deposits, as chosen.
    int zeroDeposits = 0;
    // A zero amount has no sign to tell a deposit from a debit, so isDeposit() shows the radio
    // button's effect. Each matching entry adds 1, one from each row.
    for (const auto &entry : checking().entries())
        zeroDeposits += entry->description() == QStringLiteral("Nothing") && entry->isDeposit();
    EXPECT_EQ(zeroDeposits, 2);
    EXPECT_TRUE(savedWhileShown);
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(DocumentImportOptions, GoBackShowsTheChoicesAgainAndClosingTheWindowCancels)
{
    documentSteps = {[](TLMQuickenImportController &options) {
                         // Index 2 is "C", which has no transactions; the preview is still shown
                         // once for it.
                         options.importOptions_Account_Button()->setCurrentIndex(2);
                         options.importOptions_ImportAllCategories_Button()->setChecked(false);
                         options.importOptions_OK_Button()->click();
                     },
                     [](TLMQuickenImportController &options) {
                         // The second showing must keep what the first step set, not return to the
                         // first account and a ticked box.
                         EXPECT_EQ(options.importOptions_Account_Button()->currentIndex(), 2);
                         EXPECT_FALSE(options.importOptions_ImportAllCategories_Button()->isChecked());
                         options.importOptions_Window()->close();
                     }};
    onPreview({[](TLMImportPreviewController &preview) { preview.import_GoBack_Button()->click(); }});
    const qsizetype entriesBefore = entriesInDatabase();
    commands->QuickenImport(storePath);
    EXPECT_EQ(shownOptions, 2);
    EXPECT_EQ(shownPreviews, 1);
    EXPECT_EQ(entriesInDatabase(), entriesBefore);
    // Cancelling also drops the reader, so the controller keeps no hold on the store.
    EXPECT_EQ(full.reader(), nullptr);
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(DocumentImportOptions, AFileWithoutAccountsIsAlertedAndOneThatDoesNotReadIsSaid)
{
    // Both commands get this same file, which shows that the alert's list of endings depends on
    // the command and not on the file's name.
    const QString empty = folder.filePath(QStringLiteral("Empty.quickenessentials"));
    {
        TestForeignStore store(empty);
    }
    const QString notes = folder.filePath(QStringLiteral("notes.quicken"));
    // Makes 2300 bytes of text, so the reading fails on content and not on an empty file.
    writeFile(notes, QByteArray("plain words, not pages\n").repeated(100));
    const struct
    {
        const char *name;
        bool essentials;
        QString path;
        QStringList alerts;
        QStringList shown;
    } rows[] = {
        {"EssentialsWithoutAccounts",
         true,
         empty,
         {"Try importing another file whose name ends with \".quickendata\" or \".quickenessentials\"."},
         {}},
        {"FullWithoutAccounts",
         false,
         empty,
         {"Try importing another file whose name ends with \".quicken\", \".quicken2015\", \".quicken2016\", "
          "or \".quicken2017\"."},
         {}},
        {"NotADatabase", false, notes, {}, {"unableToImport"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both records grow across commands, so they are emptied to compare one row's outcome
        // alone.
        alerts.clear();
        shown.clear();
        row.essentials ? commands->QEMImport(row.path) : commands->QuickenImport(row.path);
        EXPECT_EQ(alerts, row.alerts);
        EXPECT_EQ(shown, row.shown);
        // The refusal comes before the options window opens, for an unreadable file as well as for
        // one without accounts.
        EXPECT_EQ(shownOptions, 0);
        EXPECT_TRUE(document.canSaveOrSync());
    }
}

} // namespace

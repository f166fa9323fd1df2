/*
 * Runs the two export commands of an open accounts window, QIF as `export_MenuItem(1)` and text as
 * `export_MenuItem(2)`, and checks the written file, the stored preferences and what the user is
 * told. A test first sets the export preferences, then calls `answerPanel`, which puts a function
 * in the save panel's place, and only then runs the command. That function copies what the
 * accessory view showed into the fixture's members and returns the path to write. Errors arrive in
 * `shown` through the display handler, while questions go to a `TestPrompter`. The export
 * preferences are shared by the whole process, so the fixture saves them before a test and puts
 * them back after it.
 */
#include "mainwindow/export/TLMExportSavePanel.h"
#include "mainwindow/export/TLMQIFExportAccessoryView.h"
#include "mainwindow/export/TLMTextExportAccessoryView.h"

#include "interchange/export/TLMExportAccountNumbers.h"
#include "mainwindow/TLMWindowSetUpFixture.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"

#include <QComboBox>

namespace {

// Checking (opening balance 0) with a deposit of 100.00 and a check of 25.50 to "Café", and a
// locked account "Secret".
constexpr const char *exportAccountsSQL =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1.0);"
    "UPDATE general SET currency='USD', selectedAccountCreator=0, selectedAccountNumber=10001;"
    "INSERT INTO accounts (name,creator,number,version,currency,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,'USD',0,0),('Savings',0,10002,28,'USD',0,0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,description,"
    "toFrom,folderCreator) VALUES "
    "(0,10001,0,20001,20260101,100,2,'Pay','Employer',2147483647),"
    "(0,10001,0,20002,20260102,-25.5,1,'Lunch','Caf\xc3\xa9',2147483647);";

class ExportCommands : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // Filled by position, so the order here must match the fields of `savedChoices`; two
        // swapped fields of one type would still compile. It is read before the assertions below,
        // because TearDown runs even when SetUp fails and then writes these values back.
        savedChoices = {preferences.QIFExportAccount(),     preferences.QIFExportDateFormat(),
                        preferences.QIFExportEncoding(),    preferences.textExportAccount(),
                        preferences.textExportDataFormat(), preferences.textExportDateFormat(),
                        preferences.textExportEncoding()};
        // Each error becomes one string, "name: details", which is why the failure test can look
        // for "unableToExport: " followed by the path.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &entry : errors.actualErrors())
                shown << entry->name() + QStringLiteral(": ") + entry->details();
            // Emptied once noted, so that the errors of one command are not listed again with
            // those of the next.
            errors.removeAllErrors();
        });
        window = open(exportAccountsSQL);
        ASSERT_NE(window, nullptr);
        // The stored number -5 means the current account, and an unknown number falls back to it,
        // so the tests need to know which account that is.
        window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
        ASSERT_EQ(window->currentAccount(), account(QStringLiteral("Checking")));
    }
    void TearDown() override
    {
        // The installed function holds `this`, so it has to go before the fixture does.
        TLMSetExportSavePanel(nullptr);
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setQIFExportAccount(savedChoices.account);
        preferences.setQIFExportDateFormat(savedChoices.dateFormat);
        preferences.setQIFExportEncoding(savedChoices.encoding);
        preferences.setTextExportAccount(savedChoices.textAccount);
        preferences.setTextExportDataFormat(savedChoices.textDataFormat);
        preferences.setTextExportDateFormat(savedChoices.textDateFormat);
        preferences.setTextExportEncoding(savedChoices.textEncoding);
        TLMWindowSetUpFixture::TearDown();
    }

    // The panel answers `path` (null: cancelled) and notes what the accessory showed.
    void answerPanel(const QString &path)
    {
        // The path is captured by value because the function runs later, inside the export
        // command, when the argument of `answerPanel` is gone.
        TLMSetExportSavePanel([this, path](QWidget *, const QString &title, const QString &extension,
                                           TLMExportAccessoryView &accessory) {
            panelTitle = title;
            panelExtension = extension;
            shownChoice = accessory.exportAccounts_Button()->currentText();
            shownDateFormat = accessory.exportDateFormat();
            shownEncoding = accessory.encoding();
            return path;
        });
    }

    CountingWindowController *window = nullptr;
    QStringList shown;
    QString panelTitle, panelExtension, shownChoice, shownDateFormat;
    QVStringEncodingNumber shownEncoding = 0;
    struct
    {
        qint64 account;
        QString dateFormat;
        int encoding;
        qint64 textAccount;
        int textDataFormat;
        QString textDateFormat;
        int textEncoding;
    } savedChoices{};
};

TEST_F(ExportCommands, TheChoicesArePreselectedFromThePreferences)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // Asked for at run time rather than written out, since a preference holds an account as the
    // number this function gives it.
    const qint64 savings = TLMExportAccountNumbers::numberOfAccount(*account(QStringLiteral("Savings")));
    struct Case
    {
        const char *name;
        qint64 stored;
        const char *shown;
    };
    // The negative numbers name the special choices: -10, -1 and -5. Other numbers are looked up
    // among the accounts, and 424242, which belongs to none, ends at the current account,
    // Checking.
    const Case cases[] = {
        {"All Accounts", -10, "All Accounts"},
        {"Current Search Results", -1, "Current Search Results"},
        {"the current account", -5, "Checking"},
        {"another account of this run", savings, "Savings"},
        {"a number that names no account", 424242, "Checking"},
    };
    // A null path cancels each export of the loop, so the stored number can be compared with the
    // one the case put there.
    answerPanel(QString());
    preferences.setQIFExportDateFormat(QStringLiteral("yyyy/M/d"));
    preferences.setQIFExportEncoding(int(QVISOLatin1StringEncoding));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setQIFExportAccount(c.stored);
        window->export_MenuItem(1);
        EXPECT_EQ(shownChoice, QLatin1String(c.shown));
        EXPECT_EQ(preferences.QIFExportAccount(), c.stored) << "a cancelled panel keeps the choice";
    }
    EXPECT_EQ(panelTitle, QStringLiteral("Export QIF"));
    EXPECT_EQ(panelExtension, QStringLiteral("qif"));
    EXPECT_EQ(shownDateFormat, QStringLiteral("yyyy/M/d"));
    EXPECT_EQ(shownEncoding, QVStringEncodingNumber(QVISOLatin1StringEncoding));

    // A locked account is not preselected.
    account(QStringLiteral("Savings"))->setAuthenticated(false);
    // The same number preselected Savings in the loop above, so the change to Checking comes from
    // the lock alone.
    preferences.setQIFExportAccount(savings);
    window->export_MenuItem(1);
    EXPECT_EQ(shownChoice, QStringLiteral("Checking"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
}

TEST_F(ExportCommands, AnAccountIsWrittenAndItsNumberStored)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // Stored as "the current account"; a finished export replaces it with the account's own
    // number, as the last check shows.
    preferences.setQIFExportAccount(-5);
    preferences.setQIFExportDateFormat(QStringLiteral("M/d/yy"));
    preferences.setQIFExportEncoding(int(QVUTF8StringEncoding));
    const QString path = folder.filePath(QStringLiteral("Checking.qif"));
    answerPanel(path);
    window->export_MenuItem(1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    // The balance in the heading is 0 + 100.00 - 25.50 = 74.50. The starting balance comes as an
    // entry of its own ahead of the two real ones, and 20260102 is written 1/2/26 by the format
    // M/d/yy.
    EXPECT_EQ(QString::fromUtf8(readTestFile(path)),
              QStringLiteral("!Account\nNChecking\nTBank\nB74.50\n^\n!Type:Bank\n"
                             "D1/1/26\nMStarting Balance\nT0.00\nC*\n^\n"
                             "D1/1/26\nPEmployer\nMPay\nT100.00\nL\n^\n"
                             "D1/2/26\nPCaf\u00e9\nMLunch\nT-25.50\nL\n^\n"));
    EXPECT_EQ(preferences.QIFExportAccount(), TLMExportAccountNumbers::numberOfAccount(*account("Checking")));
}

TEST_F(ExportCommands, CurrentSearchResultsAsTextAreTheRowsTheRegisterShows)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    preferences.setTextExportAccount(-1);
    preferences.setTextExportDataFormat(10);
    preferences.setTextExportDateFormat(QStringLiteral("yyyy/M/d"));
    preferences.setTextExportEncoding(int(QVUTF8StringEncoding));
    const QString path = folder.filePath(QStringLiteral("Search.txt"));
    answerPanel(path);
    window->export_MenuItem(2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    EXPECT_EQ(panelTitle, QStringLiteral("Export Text"));
    EXPECT_EQ(panelExtension, QStringLiteral("txt"));
    EXPECT_EQ(shownChoice, QStringLiteral("Current Search Results"));
    // Each row has the 14 columns of the heading, with empty ones kept as bare tabs. The balance
    // runs on from row to row: 0 + 100.00 = 100.00, then 100.00 - 25.50 = 74.50. The ID joins the
    // entry's creator and number, so 0 and 20001 give 0-20001.
    EXPECT_EQ(QString::fromUtf8(readTestFile(path)),
              QStringLiteral(
                  "Date\tAccount\tType\tDescription\tTo/From\tCategory\tNotes\tResolved\t"
                  "Tax-Deductible\tAmount\tKind\tCheck #\tID\tBalance\n"
                  "2026/1/1\tChecking\t\tPay\tEmployer\t\t\tNo\tNo\t100.00\tDeposit\t\t0-20001\t100.00\n"
                  "2026/1/2\tChecking\t\tLunch\tCaf\u00e9\t\t\tNo\tNo\t-25.50\tDebit\t\t0-20002\t74.50\n"));
}

TEST_F(ExportCommands, AFailedWriteIsShownAndLeavesTheEarlierFile)
{
    const QString path = folder.filePath(QStringLiteral("Earlier.qif"));
    ASSERT_TRUE(writeTestFile(path, "earlier\n"));
    answerPanel(path);
    {
        // Only the rename step fails, with EIO; 0 lets the other steps go on. That the earlier
        // file survives shows that new content does not reach the path before the rename. The
        // block ends the failures before the second half of the test.
        FileStepRecorder failing([](FileStepRecorder::FileStep step, const QString &) {
            return step == FileStepRecorder::FileStep::Rename ? EIO : 0;
        });
        window->export_MenuItem(1);
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("unableToExport: ") + path))
        << shown.first().toStdString();
    EXPECT_EQ(readTestFile(path), QByteArray("earlier\n"));

    shown.clear();
    // This failure needs no recorder: the folder "missing" does not exist. It goes through the
    // text command, so both commands are seen to report a failed write.
    const QString nowhere = folder.filePath(QStringLiteral("missing/Export.csv"));
    answerPanel(nowhere);
    window->export_MenuItem(2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("unableToExport: ") + nowhere))
        << shown.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(ExportCommands, CharactersLostToTheEncodingAreTold)
{
    TLMPreferences::sharedPreferences()->setQIFExportEncoding(int(QVASCIIStringEncoding));
    TLMPreferences::sharedPreferences()->setQIFExportAccount(-5);
    const QString path = folder.filePath(QStringLiteral("Ascii.qif"));
    answerPanel(path);
    // Made before the command runs, so that it is there to take the question.
    TestPrompter prompter;
    window->export_MenuItem(1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked.first().message.contains(QStringLiteral("line 19: \"PCaf\u00e9\"")))
        << prompter.asked.first().message.toStdString();
    // The loss is told but does not stop the export: the file is written with a question mark for
    // the letter ASCII lacks.
    EXPECT_TRUE(readTestFile(path).contains("PCaf?\n"));
}

} // namespace

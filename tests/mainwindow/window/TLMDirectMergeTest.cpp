// Merging into an open document's window without a peer: another document chosen through File >
// Merge with Document..., the document's own database, and a given database file. A merge that
// goes through replaces the working database whole and the document comes back with the merged
// data; a choice that is no document, or a copy that fails, leaves the working database as it was.

#include "app/TLMDocumentController.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMDirectMergeCommands.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFileSteps.h"
#include "support/TestLaunchedProgram.h"
#include "support/TestPrompter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>

namespace {

// "Checking" with a deposit of 10.00, in a package opened as the program opens one.
constexpr const char *householdRecords =
    "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
    "('Checking',0,10001,28,'USD',0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,description,"
    "folderCreator) VALUES (0,10001,0,20001,20260101,10,2,'From A',2147483647);";
// Another document: its own identity and creator, "Savings" with a deposit of 20.00.
constexpr const char *otherRecords =
    "INSERT INTO creators (creator,number) VALUES (x'00112233445566778899AABBCCDDEEFF',0);"
    "UPDATE general SET documentID='another document',creator=x'00112233445566778899AABBCCDDEEFF';"
    "INSERT INTO accounts (name,creator,number,version,currency,hidden,modifiedDate) VALUES "
    "('Savings',0,10001,28,'USD',0,1);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,description,"
    "folderCreator,modifiedDate) VALUES (0,10001,0,20001,20260102,20,2,'From B',2147483647,1);";

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row of every table of the database, by table, read through a connection of its own.
QMap<QString, QStringList> tablesOf(const QString &path)
{
    // The map is sorted by table name and the rows by rowid, so two snapshots can be compared
    // directly, whatever order SQLite lists the tables in.
    QMap<QString, QStringList> tables;
    for (const QString &table : rowsOnFile(path, "SELECT name FROM sqlite_master WHERE type='table'")) {
        const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY rowid";
        tables.insert(table, rowsOnFile(path, sql.constData()));
    }
    return tables;
}

// Each test starts with the household document open on its working database. The outcome is then
// read from three sides: the file at `working`, the document's own accounts, and the error names
// gathered in `shown`.
class TLMDirectMerge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the helper returns from the helper alone; this wrapper ends SetUp
        // as well.
        ASSERT_NO_FATAL_FAILURE(TestLaunchWithoutDocument(controller));
        // Errors are noted by name, and the list is emptied so that a later call does not report
        // the same entries again.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &entry : errors.actualErrors())
                shown << entry->name();
            errors.removeAllErrors();
        });
        // The document controller reopens a document's package as the program has it do.
        TLMAccountsDocumentController::setDocumentReopener([](const QString &packagePath) {
            // The handler does not store the document it opens: `document` keeps pointing to the
            // old one until waitForReopen() looks up its successor.
            documents().setOpeningViaOpenDocument(false);
            documents().openDocumentWithContentsOfURL(QUrl::fromLocalFile(packagePath), true, nullptr);
        });
        // The panel answers at once with `chosen`, which a test sets beforehand; an empty string
        // counts as cancelling.
        TLMSetMergeDocumentPanel([this](QWidget *, const QString &directory) {
            panelDirectories << directory;
            return chosen;
        });
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(household));
        // The records must be in the package before it is opened, because the document then goes
        // on with a working database of its own.
        execOnFile(QDir(household).filePath(QStringLiteral("Accounts.db")), householdRecords);
        document = documents().openDocumentWithContentsOfURL(QUrl::fromLocalFile(household), true);
        ASSERT_NE(document, nullptr);
        // Opening finishes in the event loop, which this wait keeps running. The working path is
        // read once the document is open.
        QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
        working = document->workingDatabasePath();
    }
    void TearDown() override
    {
        // The program closes its document while the handlers are still in place. They are cleared
        // afterwards because two of them hold `this` and would outlive the fixture.
        EXPECT_TRUE(controller.applicationShouldTerminate());
        TLMSetMergeDocumentPanel(nullptr);
        TLMAccountsDocumentController::setDocumentReopener(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(true);
    }

    static TLMDocumentController &documents() { return TLMDocumentController::sharedDocumentController(); }
    // Looked up through `document` each time, so after waitForReopen() it gives the new document's
    // window. The cast gives null for a controller of another type.
    TLMAccountsDocumentController *window() const
    {
        return dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    }
    // The account and entry numbers are the same as the household's, 10001 and 20001, so the merge
    // must tell the records apart by their creator and not by number alone.
    QString makeOtherDocument()
    {
        const QString other = folder.filePath(QStringLiteral("Other.tlaccounts"));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(other));
        execOnFile(QDir(other).filePath(QStringLiteral("Accounts.db")), otherRecords);
        return other;
    }
    // The working database as it is on disk, with the document's connection closed first.
    QByteArray workingBytes() const
    {
        // Closing is not final: the document can open its database again, as the test of the
        // failing copy checks with database().
        EXPECT_TRUE(document->closeDatabase());
        return bytesOf(working);
    }
    // Waits for the document controller to have opened the package again, with a working database
    // of its own; the reopened document then stands in for the old one. False when it never came.
    [[nodiscard]] bool waitForReopen()
    {
        // The working path is what tells the new document from the old one, which may also be
        // single and open. The size is tested first because first() needs a list that is not
        // empty.
        const auto reopened = [this] {
            const QList<TLMAccountsDocument *> open = documents().documents();
            return open.size() == 1 && open.first()->workingDatabasePath() != working &&
                   open.first()->openingState() == TLMAccountsDocument::openingStateOpen;
        };
        // At most 500 turns of 10 ms, about five seconds; qWait runs the events that the reopening
        // depends on.
        for (int turn = 0; turn < 500 && !reopened(); ++turn)
            QTest::qWait(10);
        if (!reopened())
            return false;
        // `working` is not updated here and still names the old file, so tests ask the document
        // for its new path.
        document = documents().documents().first();
        return true;
    }
    QStringList accountNames() const
    {
        QStringList names;
        for (const auto &account : document->accounts())
            names << account->name();
        // Sorted, so that the expected lists do not depend on the order in which the document
        // holds its accounts.
        names.sort();
        return names;
    }

    ZARNController controller;
    TestPrompter prompter;
    QTemporaryDir folder;
    // Must be declared after `folder`, since members are initialised in order of declaration and
    // this path is built from it.
    const QString household = folder.filePath(QStringLiteral("Household.tlaccounts"));
    TLMAccountsDocument *document = nullptr;
    QString working;
    QString chosen;
    QStringList panelDirectories;
    QStringList shown;
};

TEST_F(TLMDirectMerge, MergingTheDocumentWithItselfChangesNoTableButItsOwnSyncRecord)
{
    const QMap<QString, QStringList> before = tablesOf(working);
    // A journal of the old working file must not stay beside the merged one.
    QFile journal(working + QStringLiteral("-journal"));
    // Written after `before` was read and checked before `after` is, since SQLite may itself act
    // on a journal it finds when a connection reads the database.
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("left by the old working database");
    journal.close();
    ASSERT_TRUE(TLMSyncWithSelf(*window()));
    EXPECT_EQ(shown, QStringList());
    EXPECT_FALSE(QFileInfo::exists(working + QStringLiteral("-journal")));

    QMap<QString, QStringList> after = tablesOf(working);
    // The merge notes the document it took in, here the document itself, dated today.
    const QStringList synced = after.take(QStringLiteral("synceddocuments"));
    EXPECT_EQ(synced.size(), before.value(QStringLiteral("synceddocuments")).size() + 1);
    // In SQLite a blob never equals a text, so the cast lets the comparison hold whichever way the
    // identity was stored.
    EXPECT_EQ(textOnFile(working, "SELECT count(*) FROM synceddocuments WHERE "
                                  "CAST(documentID AS TEXT)=(SELECT documentID FROM general)"),
              QStringLiteral("1"));
    QMap<QString, QStringList> unchanged = before;
    unchanged.remove(QStringLiteral("synceddocuments"));
    for (auto table = unchanged.cbegin(); table != unchanged.cend(); ++table)
        EXPECT_EQ(after.value(table.key()), table.value()) << table.key().toStdString();
    // The loop goes through the old tables and would miss an added one; it would also pass a lost
    // table that had been empty. Comparing the keys catches both.
    EXPECT_EQ(after.keys(), unchanged.keys());

    ASSERT_TRUE(waitForReopen());
    EXPECT_EQ(accountNames(), QStringList{"Checking"});
    // An entry taken in twice would read "From A,From A".
    EXPECT_EQ(textOnFile(document->workingDatabasePath(), "SELECT group_concat(description) FROM entries"),
              QStringLiteral("From A"));
}

TEST_F(TLMDirectMerge, AChoiceThatIsNoDocumentDoesNothing)
{
    const QString empty = folder.filePath(QStringLiteral("Empty.tlaccounts"));
    const QString databaseFolder = folder.filePath(QStringLiteral("Odd.tlaccounts"));
    ASSERT_TRUE(QDir().mkpath(empty));
    // Here Accounts.db exists but is a directory, so a check for existence alone would accept it.
    ASSERT_TRUE(QDir().mkpath(QDir(databaseFolder).filePath(QStringLiteral("Accounts.db"))));
    const struct
    {
        const char *name;
        QString chosen;
    } cases[] = {
        {"the panel cancelled", QString()},
        {"a folder without Accounts.db", empty},
        {"a folder whose Accounts.db is a folder", databaseFolder},
    };
    const QByteArray before = workingBytes();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        chosen = c.chosen;
        panelDirectories.clear();
        EXPECT_FALSE(TLMSyncWithDocument(*window()));
        EXPECT_EQ(panelDirectories, QStringList{folder.path()}) << "the panel opens beside the document";
        // A refused choice is silent: the merge answers false and no error is shown.
        EXPECT_EQ(shown, QStringList());
        EXPECT_EQ(workingBytes(), before);
        // The same pointer shows that the document was neither closed nor opened again.
        EXPECT_EQ(documents().documents(), QList<TLMAccountsDocument *>{document});
        EXPECT_TRUE(document->canSaveOrSync());
    }
}

TEST_F(TLMDirectMerge, ACopyThatFailsShowsItAndLeavesTheWorkingDatabaseAsItWas)
{
    using Step = QVFileManagerPrivate::FileStep;
    const QString workingFolder = QFileInfo(working).absolutePath();
    const struct
    {
        const char *name;
        // Returns the errno a file step should fail with, or 0 to let it go ahead.
        std::function<int(Step, const QString &)> fail;
    } cases[] = {
        {"the merged copy cannot take the working database's name", refuseRenamesOnto(working)},
        // The hidden copy beside the working database is the one synced there before the rename.
        {"the merged copy cannot be made durable",
         [workingFolder](Step step, const QString &path) {
             const QFileInfo item(path);
             return step == Step::Sync && item.absolutePath() == workingFolder &&
                            item.fileName().startsWith(QLatin1Char('.'))
                        ? EIO
                        : 0;
         }},
    };
    const QByteArray before = workingBytes();
    // Listed after workingBytes() has closed the connection. QDir::Hidden is needed because the
    // merge's copy has a name starting with a dot and would otherwise be left out.
    const QStringList besideBefore =
        QDir(workingFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        {
            // The recorder's scope ends with the merge, so the checks that follow run without it.
            FileStepRecorder failing(c.fail);
            EXPECT_FALSE(TLMSyncWithSelf(*window()));
        }
        EXPECT_EQ(shown, QStringList{"unableToCopyFile"});
        EXPECT_EQ(workingBytes(), before);
        EXPECT_EQ(QDir(workingFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  besideBefore)
            << "neither the hidden copy nor a scratch copy stays";
        EXPECT_TRUE(document->canSaveOrSync());
    }
    // The window goes on with its document, which reads the working database again.
    EXPECT_EQ(documents().documents(), QList<TLMAccountsDocument *>{document});
    EXPECT_EQ(accountNames(), QStringList{"Checking"});
    EXPECT_NE(document->database(), nullptr);
}

TEST_F(TLMDirectMerge, MergeWithDocumentBringsTheOtherDocumentsEntriesAndLeavesItAsItWas)
{
    chosen = makeOtherDocument();
    const QString otherDatabase = QDir(chosen).filePath(QStringLiteral("Accounts.db"));
    const QByteArray otherBefore = bytesOf(otherDatabase);

    QMenu *fileMenu = controller.mainMenu().file_Menu();
    // Qt emits this signal before it shows a menu; emitting it by hand lets the menu prepare its
    // items before the item's state is read.
    Q_EMIT fileMenu->aboutToShow();
    QAction *item = ZARNMainMenu::itemWithTag(fileMenu, TLMMergeWithDocumentTag);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Merge with Document..."));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(panelDirectories.size(), 1);
    EXPECT_EQ(shown, QStringList());
    // Read before waitForReopen(), while `working` is still the current file. The inner ORDER BY
    // fixes the order in which group_concat joins the rows.
    EXPECT_EQ(textOnFile(working, "SELECT group_concat(description) FROM "
                                  "(SELECT description FROM entries ORDER BY description)"),
              QStringLiteral("From A,From B"));

    ASSERT_TRUE(waitForReopen());
    EXPECT_EQ(accountNames(), (QStringList{"Checking", "Savings"}));
    // The package took the merge in as the old document closed.
    EXPECT_EQ(textOnFile(QDir(household).filePath(QStringLiteral("Accounts.db")),
                         "SELECT group_concat(amount) FROM (SELECT amount FROM entries ORDER BY amount)"),
              QStringLiteral("10.0,20.0"));
    EXPECT_EQ(bytesOf(otherDatabase), otherBefore);
}

TEST_F(TLMDirectMerge, AGivenDatabaseIsMergedAndTheWindowReloadsOnlyWhenAsked)
{
    const QString otherDatabase = QDir(makeOtherDocument()).filePath(QStringLiteral("Accounts.db"));
    ASSERT_TRUE(TLMSyncWithDatabaseAtPath(*window(), otherDatabase, false));
    EXPECT_EQ(textOnFile(working, "SELECT count(*) FROM accounts"), QStringLiteral("2"));
    // Runs the events already waiting, so a reload that was queued against the caller's wish would
    // show in the next check.
    QTest::qWait(0);
    EXPECT_EQ(accountNames(), QStringList{"Checking"}) << "the window keeps what it showed";

    // The same database is merged a second time, and the list still ends with two accounts, not
    // three.
    ASSERT_TRUE(TLMSyncWithDatabaseAtPath(*window(), otherDatabase, true));
    EXPECT_EQ(accountNames(), QStringList{"Checking"}) << "the reload comes once the caller is done";
    // The reload comes through the event loop, so it is waited for. Unlike the merges through
    // TLMSyncWithSelf or the menu, `document` stays valid here.
    QTRY_COMPARE_WITH_TIMEOUT(accountNames(), (QStringList{"Checking", "Savings"}), 2000);
    EXPECT_EQ(documents().documents(), QList<TLMAccountsDocument *>{document}) << "reloaded in place";
    EXPECT_EQ(shown, QStringList());
}

TEST_F(TLMDirectMerge, AFileThatIsNoAccountsDatabaseIsRefusedAndShown)
{
    const QString notes = folder.filePath(QStringLiteral("notes.db"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These 14 bytes are shorter than the 16-byte header of an SQLite file. SQLite can open such a
    // file without complaint and report the error at the first read.
    file.write("not a database");
    file.close();
    const QByteArray before = workingBytes();
    // A reload is asked for, but the refusal comes first: the file and the accounts shown both
    // stay as they were.
    EXPECT_FALSE(TLMSyncWithDatabaseAtPath(*window(), notes, true));
    EXPECT_EQ(shown, QStringList{"unableToMergeForeignDatabase"}) << "shown once";
    EXPECT_EQ(workingBytes(), before);
    EXPECT_EQ(accountNames(), QStringList{"Checking"});
}

} // namespace

// Opening a package: the refusals and their alerts, the package left as it was after one, this
// session's creator, and the names that count as stray copies.

#include "store/TestAccountsDocumentWindow.h"

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "model/accounts/TLMAccount.h"
#include "platform/QVFileCoordinator.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/backup/TLMTrash.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/merging/TLMStrayCopies.h"
#include "store/opening/TLMPackageCheckAhead.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Every file of a folder with its contents, to tell a package left as it was.
QMap<QString, QByteArray> folderContents(const QString &path)
{
    // Looks at the top level only and leaves dates out, so a file rewritten with the same bytes
    // counts as unchanged. Hidden files are included, so a temporary file left in the package
    // shows up as an extra key.
    QMap<QString, QByteArray> contents;
    const QDir folder(path);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        contents.insert(name, readTestFile(folder.filePath(name)));
    return contents;
}

// Opens packages the way separate runs of the program would and records both ways a refusal can be
// told: alerts in the prompter, displayed errors in shownErrors and shownCount. The display
// handler, the access hook and the merger are program-wide, so TearDown clears them. Tests that
// loop over cases reset the records and remove the package themselves.
class TLMAccountsDocumentOpening : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // shownCount rises once for each display, while shownErrors takes the name of each error
        // in it. A single failure can therefore give a count of 1 and several names, which is why
        // many tests look for one name among them instead of comparing the whole list.
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            for (const auto &entry : controller.actualErrors())
                shownErrors.append(entry->name());
            ++shownCount;
        });
        // The merge engine lives above the store: here every merge is one that finds nothing new.
        TLMAccountsDocument::setDatabaseMerger(
            {[](TLMAccountsDocument &document, const QString &) { return document.closeDatabase(); },
             [](const QString &, const QString &) { return true; }});
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test at once and skips the resets in its body, so the hooks are
        // cleared here however far the test got.
        QVErrorController::setDisplayHandler(nullptr);
        QVFileManagerPrivate::setAccessHook(nullptr);
        TLMAccountsDocument::setDatabaseMerger({});
        TestErrorScopes::TearDown();
    }

    // The parent folders are made first because the trash cases lie several levels deep. The
    // checks are EXPECT and not ASSERT because GoogleTest's fatal assertions can be used only in
    // functions that return void.
    QString makePackage(const QString &path) const
    {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(path));
        return path;
    }
    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    static QString databaseOf(const QString &package)
    {
        return QDir(package).filePath(QStringLiteral("Accounts.db"));
    }

    // One open by a new document, as one run of the program makes it.
    bool open(TLMAccountsDocument &document, const QString &package, QVDocumentStatus *status = nullptr)
    {
        // Each call takes a new name, working-1, working-2 and so on, so an open never meets the
        // working database of an earlier one by accident. The repair test depends on the count
        // starting at 1: it puts a file at working-1 before its first open.
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working-%1").arg(++runs)));
        // Takes the outcome for callers that need only the returned bool.
        QVDocumentStatus ignored;
        return document.readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"),
                                    status ? status : &ignored);
    }

    QTemporaryDir folder;
    TestPrompter prompter;
    TestApplication application;
    QStringList shownErrors;
    int shownCount = 0;
    int runs = 0;
};

TEST(TLMTrash, TrashFoldersOfBothKindsAndNothingElse)
{
    const QString homeTrash = TLMContainerDataFolder() + QStringLiteral("Trash");
    // None of these paths has to exist, as only the text is judged. Appending "Can/" to the home
    // trash gives a neighbouring folder that starts with the same characters, so a match must end
    // at a separator or at the end of the path; a plain prefix comparison would fail here.
    const struct
    {
        const char *name;
        QString path;
        bool inTrash;
    } cases[] = {
        {"a .Trash folder", QStringLiteral("/home/me/.Trash/Accounts.tlaccounts"), true},
        {"a volume's .Trash-uid", QStringLiteral("/media/disk/.Trash-1000/files/Accounts.tlaccounts"), true},
        {"the home trash", homeTrash + QStringLiteral("/files/Accounts.tlaccounts"), true},
        {"the home trash itself", homeTrash, true},
        {"a folder named like it", homeTrash + QStringLiteral("Can/Accounts.tlaccounts"), false},
        {"a name with Trash in it", QStringLiteral("/home/me/Trash.tlaccounts"), false},
        {"an ordinary folder", QStringLiteral("/home/me/Documents/Accounts.tlaccounts"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLMPathIsInTrash(c.path), c.inTrash) << c.name;
}

TEST(TLMStrayCopies, NamesBeginningAccountsButNotTheDatabaseOrItsCompanions)
{
    // Letter case does not count, neither for the beginning nor for the exceptions: "accounts
    // 2.db" is a stray copy, "ACCOUNTS.DB" is the database. The -journal, -wal and -shm names are
    // SQLite's own companion files. The sync-conflict name also begins with Accounts.db and still
    // counts, so the exceptions must match whole names and not just their beginning.
    const struct
    {
        const char *name;
        bool stray;
    } cases[] = {
        {"accounts 2.db", true},
        {"Accounts (conflicted copy 2026-12-01).db", true},
        {"Accounts.db.sync-conflict-20261201-120000-ABCDEFG", true},
        {"Accounts.db", false},
        {"ACCOUNTS.DB", false},
        {"Accounts.db-journal", false},
        {"accounts.DB-WAL", false},
        {"Accounts.db-shm", false},
        {"Budget.db", false},
        {"My Accounts.db", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLMIsStrayCopyName(QString::fromUtf8(c.name)), c.stray) << c.name;
}

TEST_F(TLMAccountsDocumentOpening, PackageInATrashFolderIsRefusedWithTheTrashTextsAndNoWorkingCopy)
{
    // The third path lies in the program's own data folder and not in the fixture's temporary one,
    // so it would outlive the test if the loop did not remove each package.
    const QString trashes[] = {folder.filePath(QStringLiteral(".Trash/Accounts.tlaccounts")),
                               folder.filePath(QStringLiteral(".Trash-0/files/Accounts.tlaccounts")),
                               TLMContainerDataFolder() + QStringLiteral("Trash/files/Accounts.tlaccounts")};
    for (const QString &path : trashes) {
        const QString package = makePackage(path);
        const auto before = folderContents(package);
        // The prompter collects questions across opens. Clearing it makes asked[0] the question of
        // this case.
        prompter.asked.clear();
        TLMAccountsDocument document;
        QVDocumentStatus status;
        EXPECT_FALSE(open(document, package, &status)) << path.toStdString();
        EXPECT_TRUE(status.isUserCancelled()) << path.toStdString();
        ASSERT_EQ(prompter.asked.size(), 1) << path.toStdString();
        EXPECT_EQ(prompter.asked[0].statement,
                  QStringLiteral("The document \"Accounts\" can't be opened because it's in the Trash."));
        EXPECT_EQ(prompter.asked[0].message,
                  QStringLiteral("To use the document, first drag it out of the Trash and put it somewhere "
                                 "safe, like your Documents folder."));
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList{QStringLiteral("OK")});
        // The refusal comes before the copying: the document knows its working path, but nothing
        // was made there.
        EXPECT_FALSE(QFile::exists(document.workingDatabasePath())) << path.toStdString();
        EXPECT_EQ(folderContents(package), before) << path.toStdString();
        EXPECT_TRUE(document.canSaveOrSync());
        QDir(package).removeRecursively();
    }
    EXPECT_EQ(shownCount, 0);
}

TEST_F(TLMAccountsDocumentOpening, CurrentDataVersionOpensAndAllowsSavingAgain)
{
    const QString package = makePackage(packagePath());
    // A known document ID lets the end of the log line be compared exactly.
    execOnFile(databaseOf(package), "UPDATE general SET documentID='0123456789'");
    TestLogCapture log;
    TLMAccountsDocument document;
    QVDocumentStatus status;
    ASSERT_TRUE(open(document, package, &status));
    EXPECT_FALSE(status.isError());
    const QString expected = QStringLiteral("Opening document:  ") + package + QStringLiteral(" (");
    // Only the two ends of the line are fixed. What stands in the first pair of parentheses is
    // left open, so this test does not depend on it.
    const QStringList opening = log.lines().filter(expected);
    ASSERT_EQ(opening.size(), 1);
    EXPECT_TRUE(opening[0].startsWith(expected));
    EXPECT_TRUE(opening[0].endsWith(QStringLiteral(") (0123456789)"))) << opening[0].toStdString();
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(shownCount, 0);
    EXPECT_TRUE(document.canSaveOrSync());
    EXPECT_TRUE(QFile::exists(document.workingDatabasePath()));
    // Opening does write to the working copy, since it adds this session's creator, but that must
    // not count as a change to the document.
    EXPECT_EQ(document.lastModifiedDate(), 0);
    EXPECT_GE(document.documentID().size(), 8);
}

TEST_F(TLMAccountsDocumentOpening,
       NewerDataVersionIsRefusedWithTheVersionItNeedsAndThePackageStaysByteForByte)
{
    // Two values of the general row decide the outcome. A data version above 28 brings the
    // refusal, and the program version chooses the wording: the running one leads to Update, while
    // 7.2.1 makes the alert name Tallomir 7 and offer Upgrade. 2147483648 is one more than a
    // signed 32-bit integer holds; cut down to 32 bits it would turn negative and pass for an old
    // version.
    const struct
    {
        const char *name;
        QByteArray dataVersion;
        QByteArray appVersion;
        QString statement;
        QString message;
        QString offer;
    } cases[] = {
        {"the running major version", "29", QByteArray(TALLOMIR_VERSION),
         QStringLiteral(
             "The document \"Accounts\" has been modified by a newer version of Tallomir and can't be "
             "opened."),
         QStringLiteral("Install the most recent version of Tallomir, then try to open the document again."),
         QStringLiteral("Update")},
        {"a data version past 32 bits", "2147483648", QByteArray(TALLOMIR_VERSION),
         QStringLiteral(
             "The document \"Accounts\" has been modified by a newer version of Tallomir and can't be "
             "opened."),
         QStringLiteral("Install the most recent version of Tallomir, then try to open the document again."),
         QStringLiteral("Update")},
        {"a later major version", "29", QByteArray("7.2.1"),
         QStringLiteral("The document \"Accounts\" has been modified by Tallomir 7 and can't be opened."),
         QStringLiteral("Upgrade to Tallomir 7, then try to open the document again."),
         QStringLiteral("Upgrade")},
    };
    for (const auto &c : cases) {
        const QString package = makePackage(packagePath());
        // For the last case this reads UPDATE general SET dataVersion=29, appVersion='7.2.1'. The
        // temporary byte array lives until the whole call is over, so the pointer from constData()
        // stays valid while the statement runs.
        execOnFile(databaseOf(package), QByteArray("UPDATE general SET dataVersion=" + c.dataVersion +
                                                   ", appVersion='" + c.appVersion + "'")
                                            .constData());
        const auto before = folderContents(package);
        prompter.asked.clear();
        // Presses the second button, Update or Upgrade, so that the action behind the offer can be
        // checked as well as its title.
        prompter.answers = {1};
        application.updateChecks = 0;
        application.openedURLs.clear();

        TLMAccountsDocument document;
        QVDocumentStatus status;
        EXPECT_FALSE(open(document, package, &status)) << c.name;
        // Here the status carries no error although the open failed, so a caller learns of the
        // refusal from the returned false alone.
        EXPECT_FALSE(status.isError()) << c.name;
        ASSERT_EQ(prompter.asked.size(), 1) << c.name;
        EXPECT_EQ(prompter.asked[0].statement, c.statement);
        EXPECT_EQ(prompter.asked[0].message, c.message);
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({QStringLiteral("OK"), c.offer}));
        // Each offer must lead to its own action and not to the other: Update starts one check for
        // updates, Upgrade opens one URL.
        EXPECT_EQ(application.updateChecks, c.offer == QLatin1String("Update") ? 1 : 0) << c.name;
        EXPECT_EQ(application.openedURLs.size(), c.offer == QLatin1String("Upgrade") ? 1 : 0) << c.name;
        EXPECT_EQ(folderContents(package), before) << c.name;
        EXPECT_TRUE(document.canSaveOrSync());
        QDir(package).removeRecursively();
    }
    EXPECT_EQ(shownCount, 0);
}

TEST_F(TLMAccountsDocumentOpening, OlderAndUnreadableDatabasesAreRefusedAndThePackageStays)
{
    // A declined upgrade is a cancellation and displays no error; a damaged database is no
    // cancellation and displays one. The last case fixes the order of the checks: version 24 is
    // older than 28, yet the two general rows bring the damage alert and not the question about
    // upgrading.
    const struct
    {
        const char *name;
        const char *sql;
        bool cancelled;
        int shown;
        QString statement; // empty: no alert
    } cases[] = {
        {"an older data version whose upgrade is declined", "UPDATE general SET dataVersion=27", true, 0,
         QStringLiteral("This document needs to be updated to work with this version of Tallomir.")},
        {"a database without its creators", "DROP TABLE creators", false, 1,
         QStringLiteral("The document \"Accounts\" is damaged and can't be repaired.")},
        {"a database without its general row", "DELETE FROM general", false, 1,
         QStringLiteral("The document \"Accounts\" is damaged and can't be repaired.")},
        {"a database without a data version", "UPDATE general SET dataVersion=NULL", false, 1,
         QStringLiteral("The document \"Accounts\" is damaged and can't be repaired.")},
        {"a database with two general rows", "INSERT INTO general SELECT * FROM general", false, 1,
         QStringLiteral("The document \"Accounts\" is damaged and can't be repaired.")},
        {"an older database with two general rows",
         "INSERT INTO general SELECT * FROM general; UPDATE general SET dataVersion=24", false, 1,
         QStringLiteral("The document \"Accounts\" is damaged and can't be repaired.")},
    };
    for (const auto &c : cases) {
        const QString package = makePackage(packagePath());
        execOnFile(databaseOf(package), c.sql);
        const auto before = folderContents(package);
        prompter.asked.clear();
        prompter.answers = {1}; // Cancel, when the upgrade asks
        shownCount = 0;

        TLMAccountsDocument document;
        QVDocumentStatus status;
        EXPECT_FALSE(open(document, package, &status)) << c.name;
        EXPECT_EQ(status.isUserCancelled(), c.cancelled) << c.name;
        EXPECT_EQ(shownCount, c.shown) << c.name;
        ASSERT_EQ(prompter.asked.size(), c.statement.isEmpty() ? 0 : 1) << c.name;
        if (!c.statement.isEmpty()) {
            EXPECT_EQ(prompter.asked[0].statement, c.statement) << c.name;
        }
        EXPECT_EQ(folderContents(package), before) << c.name;
        EXPECT_TRUE(document.canSaveOrSync()) << c.name;
        QDir(package).removeRecursively();
    }
}

// One account with two entries of its own.
constexpr const char *kAccountWithEntries =
    "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
    "('Checking',0,10001,28,'USD',0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,folderCreator) VALUES "
    "(0,10001,0,20001,20260101,-12.5,2147483647),(0,10001,0,20002,20260102,40,2147483647);";

TEST_F(TLMAccountsDocumentOpening, TriggersAndViewsLeaveTheWorkingCopyBeforeAnythingWritesToIt)
{
    // The open itself writes to the working copy when it records its creator in the general row.
    // Removing these objects only before the user's first change would thus be too late: "newer"
    // could already have raised the data version to 29. "wipe" waits for a recorded modification,
    // which is why the test makes one after the open.
    const struct
    {
        const char *name;
        const char *object;
        const char *sql;
    } cases[] = {
        {"a trigger that empties the registers when a change is recorded", "wipe",
         "CREATE TRIGGER wipe AFTER INSERT ON modifications BEGIN DELETE FROM entries; END"},
        {"a trigger that makes the document newer", "newer",
         "CREATE TRIGGER newer AFTER UPDATE ON general BEGIN UPDATE general SET dataVersion=29; END"},
        {"a view", "everything", "CREATE VIEW everything AS SELECT * FROM entries"},
    };
    for (const auto &c : cases) {
        const QString package = makePackage(packagePath());
        execOnFile(databaseOf(package), kAccountWithEntries);
        execOnFile(databaseOf(package), c.sql);
        const auto before = folderContents(package);
        TestLogCapture log;

        TLMAccountsDocument document;
        ASSERT_TRUE(open(document, package)) << c.name;
        ASSERT_EQ(document.accounts().size(), 1) << c.name;
        EXPECT_EQ(document.accounts().first()->entries().size(), 2) << c.name;
        // A change recorded after the open leaves the entries where they are.
        document.updateLastModifiedDate();
        // The checks below read the working file from outside the document, so its own connection
        // is closed first.
        ASSERT_TRUE(document.closeDatabase());
        const QString working = document.workingDatabasePath();
        EXPECT_EQ(textOnFile(working, "SELECT count(*) FROM entries"), QStringLiteral("2")) << c.name;
        EXPECT_EQ(textOnFile(working, "SELECT dataVersion FROM general"), QStringLiteral("28")) << c.name;
        EXPECT_EQ(textOnFile(working, "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger','view')"),
                  QStringLiteral("0"))
            << c.name;
        // Each removed object is named in quotes in exactly one log line, so that the loss can be
        // traced later.
        EXPECT_EQ(log.lines().filter(QStringLiteral("\"%1\"").arg(QLatin1String(c.object))).size(), 1)
            << c.name << "\n"
            << log.lines().join('\n').toStdString();
        // The package keeps them until the working copy is first saved into it.
        EXPECT_EQ(folderContents(package), before) << c.name;
        ASSERT_TRUE(document._copyWorkingDatabaseToActualDatabaseWithCoordination(false)) << c.name;
        EXPECT_EQ(textOnFile(databaseOf(package),
                             "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger','view')"),
                  QStringLiteral("0"))
            << c.name;
        QDir(package).removeRecursively();
    }
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(shownCount, 0);
}

TEST_F(TLMAccountsDocumentOpening, EntriesThatCannotBeReadFailTheOpenWithTheErrorsShown)
{
    // Both databases are sound as SQLite files and differ only in their schema, so no damage alert
    // appears. The failure comes when the statement that reads the entries is prepared and names a
    // column that is not there.
    const struct
    {
        const char *name;
        const char *sql;
    } cases[] = {
        {"a missing column", "ALTER TABLE entries DROP COLUMN amount"},
        {"another table of the same name",
         "DROP TABLE entries; CREATE TABLE entries (accountCreator INTEGER)"},
    };
    for (const auto &c : cases) {
        const QString package = makePackage(packagePath());
        execOnFile(databaseOf(package), kAccountWithEntries);
        execOnFile(databaseOf(package), c.sql);
        const auto before = folderContents(package);
        shownErrors.clear();
        shownCount = 0;

        TLMAccountsDocument document;
        QVDocumentStatus status;
        EXPECT_FALSE(open(document, package, &status)) << c.name;
        EXPECT_FALSE(status.isUserCancelled()) << c.name;
        EXPECT_EQ(shownCount, 1) << c.name;
        EXPECT_TRUE(shownErrors.contains(QStringLiteral("unableToPrepareDatabaseStatement")))
            << c.name << ": " << shownErrors.join(", ").toStdString();
        EXPECT_EQ(folderContents(package), before) << c.name;
        EXPECT_TRUE(document.canSaveOrSync()) << c.name;
        QDir(package).removeRecursively();
    }
    EXPECT_TRUE(prompter.asked.isEmpty());
}

// Both runs hand out 10000 as their first number. What keeps the records of two sessions apart is
// the creator, whose value here is the position of the session's row among the creators: 0 in the
// first run, 1 in the second.
TEST_F(TLMAccountsDocumentOpening, EachOpenAddsItsOwnCreatorAndTheGeneratorStartsUnderIt)
{
    const QString package = makePackage(packagePath());
    QByteArray creators[2];
    for (int run = 0; run < 2; ++run) {
        TLMAccountsDocument document;
        ASSERT_TRUE(open(document, package)) << run;
        const QVUIID first = document.nextIdee();
        EXPECT_EQ(first.creator, run);
        EXPECT_EQ(first.number, 10000);
        // The pointer has to be checked first, because the next step reads 16 bytes from it.
        const uint8_t *creator = document.creatorsController().creatorAtIndex(run);
        ASSERT_NE(creator, nullptr);
        // This constructor copies the bytes, which is needed because the document that owns them
        // ends with this pass of the loop and both values are compared after it.
        creators[run] = QByteArray(reinterpret_cast<const char *>(creator), 16);
        // The end of the run: what its save leaves in the package.
        ASSERT_TRUE(document._copyWorkingDatabaseToActualDatabaseWithCoordination(false));
    }
    EXPECT_NE(creators[0], creators[1]);
    const QString database = databaseOf(package);
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM creators"), QStringLiteral("2"));
    // SQLite's hex() gives capital letters and Qt's toHex() small ones, hence toUpper(). OFFSET 1
    // skips the creator of the first run.
    EXPECT_EQ(textOnFile(database, "SELECT hex(creator) FROM creators ORDER BY number LIMIT 1 OFFSET 1"),
              QString::fromLatin1(creators[1].toHex().toUpper()));
    // The general row keeps one creator, that of the latest session, while the creators table
    // keeps them all.
    EXPECT_EQ(textOnFile(database, "SELECT hex(creator) FROM general"),
              QString::fromLatin1(creators[1].toHex().toUpper()));
}

// Changing the stored schema text adds a constraint without rebuilding the table. SQLite tests a
// CHECK only when a row is written, so the package can still be read and the failure comes at the
// step that records the session's creator.
TEST_F(TLMAccountsDocumentOpening, ACreatorThatCannotBeRecordedFailsTheOpen)
{
    const QString package = makePackage(packagePath());
    // The general table itself refuses any creator.
    execOnFile(
        databaseOf(package),
        "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql, "
        "'selectedSubAccountNumber INTEGER', 'selectedSubAccountNumber INTEGER, CHECK (creator IS NULL)') "
        "WHERE name='general'");
    TLMAccountsDocument document;
    QVDocumentStatus status;
    EXPECT_FALSE(open(document, package, &status));
    EXPECT_FALSE(status.isUserCancelled());
    EXPECT_EQ(shownCount, 1);
    EXPECT_TRUE(shownErrors.contains(QStringLiteral("unableToStepDatabaseStatement")))
        << shownErrors.join(", ").toStdString();
    // The failure stays in the working copy: the package has not received a creator without the
    // general row that goes with it.
    EXPECT_EQ(textOnFile(databaseOf(package), "SELECT count(*) FROM creators"), QStringLiteral("0"));
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(TLMAccountsDocumentOpening, PackageThatCannotBeWrittenOrHasNoDatabaseIsRefusedUntouched)
{
    const struct
    {
        const char *name;
        const char *deniedItem; // "" for the package folder
        bool removeDatabase;
        QString error;
    } cases[] = {
        {"read-only package folder", "", false, QStringLiteral("fileIsNotWritable")},
        {"read-only database", "Accounts.db", false, QStringLiteral("fileIsNotWritable")},
        {"no database", "", true, QStringLiteral("fileDoesNotExist")},
    };
    for (const auto &c : cases) {
        const QString package = makePackage(packagePath());
        if (c.removeDatabase) {
            ASSERT_TRUE(QFile::remove(databaseOf(package)));
        }
        // An empty item stands for the package folder itself. In the case without a database
        // nothing is to be denied, since there the missing file alone must cause the refusal.
        const QString denied =
            c.removeDatabase ? QString() : QDir(package).filePath(QString::fromLatin1(c.deniedItem));
        // cleanPath on both sides makes spellings such as a trailing slash equal. The hook refers
        // to the local variable denied, so it has to be cleared before this pass of the loop ends.
        QVFileManagerPrivate::setAccessHook([&](const QString &path, int mode) {
            return QDir::cleanPath(path) == QDir::cleanPath(denied) && (mode & W_OK) ? EACCES : 0;
        });
        const auto before = folderContents(package);
        shownErrors.clear();
        shownCount = 0;

        TLMAccountsDocument document;
        QVDocumentStatus status;
        EXPECT_FALSE(open(document, package, &status)) << c.name;
        EXPECT_FALSE(status.isUserCancelled()) << c.name;
        EXPECT_EQ(shownCount, 1) << c.name;
        // The whole list is compared here: a refusal found before any database work must not bring
        // further errors with it.
        EXPECT_EQ(shownErrors, QStringList{c.error}) << c.name;
        EXPECT_EQ(folderContents(package), before) << c.name;
        EXPECT_FALSE(QFile::exists(document.workingDatabasePath())) << c.name;
        QVFileManagerPrivate::setAccessHook(nullptr);
        QDir(package).removeRecursively();
    }
    EXPECT_TRUE(prompter.asked.isEmpty());
}

// A damaged package: its database fails the integrity check, the working copy is repaired with the
// user's agreement, and the repaired copy becomes the package's database.
class TLMAccountsDocumentOpeningDamaged : public TLMAccountsDocumentOpening
{
protected:
    // A package whose account and entries are whole and whose `damaged` table is not.
    QString makeDamagedPackage(const char *damaged)
    {
        // The rows go in before the damage, because a broken table could not be relied on to take
        // them. The folder row gives the folders table something that a repair can lose.
        const QString package = makePackage(packagePath());
        execOnFile(databaseOf(package), kAccountWithEntries);
        execOnFile(databaseOf(package),
                   "UPDATE general SET appVersion='" TALLOMIR_VERSION "';"
                   "INSERT INTO folders (name,creator,number) VALUES ('Archive',0,10009)");
        EXPECT_TRUE(corruptTableOnFile(databaseOf(package), damaged));
        return package;
    }
};

TEST_F(TLMAccountsDocumentOpeningDamaged,
       TheRepairedWorkingDatabaseBecomesThePackagesUnderItsCoordinatedWrite)
{
    const QString package = makeDamagedPackage("folders");
    // A working database kept from before (as a peer sync leaves one), older than the package:
    // the package's database has a record the working one lacks, so that a merge would be due.
    const QString working = folder.filePath(QStringLiteral("working-1"));
    // The order sets up the situation. The copy is taken after the damage, so the working database
    // needs repair as well, and the modification is inserted after the copy, so only the package
    // has it. The name working-1 is the one open() gives to the first document of a test.
    ASSERT_TRUE(QFile::copy(databaseOf(package), working));
    execOnFile(databaseOf(package), "INSERT INTO modifications VALUES ('elsewhere', 100)");
    // Both merge hooks write down the path they are given and report success, so the list shows
    // afterwards which databases were offered for merging.
    QStringList merged;
    TLMAccountsDocument::setDatabaseMerger({[&](TLMAccountsDocument &document, const QString &path) {
                                                merged << path;
                                                return document.closeDatabase();
                                            },
                                            [&](const QString &path, const QString &) {
                                                merged << path;
                                                return true;
                                            }});
    prompter.answers = {0, 0}; // Repair, then OK to the loss of the folders
    TestLogCapture log;

    // As the document controller opens it: the whole open under the package's coordinated write,
    // which the copy into the package must not ask for a second time.
    TLMAccountsDocument document;
    // The coordinator's own result says only that the write was coordinated. Whether the document
    // opened comes out through this variable.
    bool opened = false;
    ASSERT_TRUE(QVFileCoordinator::coordinateWritingItemAtURL(
        QUrl::fromLocalFile(package), [&](const QUrl &) { opened = open(document, package); }));
    ASSERT_TRUE(opened) << qPrintable(shownErrors.join(QLatin1Char(',')));
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_TRUE(prompter.asked[1].message.contains(QStringLiteral("Folders, where you've grouped")));
    // The package's damaged database was never merged: the repaired working database replaced it.
    EXPECT_FALSE(merged.contains(databaseOf(package))) << qPrintable(merged.join(QLatin1Char(',')));
    const QString database = databaseOf(package);
    EXPECT_EQ(textOnFile(database, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // The second amount was inserted as 40 and reads 40.0, SQLite's text for a real number. Both
    // entries came through the repair, while the folder, whose table was the damaged one, is gone.
    EXPECT_EQ(textOnFile(database, "SELECT group_concat(amount) FROM entries"), QStringLiteral("-12.5,40.0"));
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM folders"), QStringLiteral("0"));
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM creators"), QStringLiteral("1"));
    // No journal and no half-written copy may remain beside the replaced database.
    EXPECT_EQ(QDir(package).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("Accounts.db")}));
    // The open logs what the repaired document holds.
    EXPECT_TRUE(log.contains(QStringLiteral("Accounts:  1, Entries:  2, Last Entry Date:  20260102")));
    EXPECT_EQ(shownCount, 0);
}

TEST_F(TLMAccountsDocumentOpeningDamaged, DecliningOrFailingTheRepairLeavesThePackageAsItWas)
{
    // The answers are button positions, and their number follows how far each case gets: 2 cancels
    // at once, 0 and then 2 agrees to the repair but not to its losses, and a single 0 agrees to a
    // repair that fails before any losses are listed. Only that last case displays an error.
    const struct
    {
        const char *name;
        const char *damaged;
        QList<qint64> answers;
        int alerts;
        int shown;
    } cases[] = {
        {"cancel at the damage alert", "folders", {2}, 1, 0},
        {"cancel at the list of losses", "folders", {0, 2}, 2, 0},
        {"a required table that cannot be salvaged", "entries", {0}, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = makeDamagedPackage(c.damaged);
        const auto before = folderContents(package);
        prompter.asked.clear();
        prompter.answers = c.answers;
        shownErrors.clear();
        shownCount = 0;

        TLMAccountsDocument document;
        QVDocumentStatus status;
        EXPECT_FALSE(open(document, package, &status));
        // Even the repair that fails ends as a cancellation, because its error was already
        // displayed during the open.
        EXPECT_TRUE(status.isUserCancelled());
        EXPECT_EQ(prompter.asked.size(), c.alerts);
        EXPECT_EQ(shownCount, c.shown);
        if (c.shown) {
            EXPECT_TRUE(shownErrors.contains(QStringLiteral("unableToRepairDocument")))
                << qPrintable(shownErrors.join(QLatin1Char(',')));
        }
        EXPECT_EQ(folderContents(package), before);
        EXPECT_TRUE(document.canSaveOrSync());
        QDir(package).removeRecursively();
    }
}

// A check of the package begun at start, before the open: a damaged file, or one damaged after the
// check began, still reaches the damage alert.
TEST_F(TLMAccountsDocumentOpeningDamaged, ACheckBegunAtStartNeverPassesADamagedFile)
{
    // The two orders test different things. In the first the early check itself meets the damage.
    // In the second it may finish while the file is still whole, and that good result must not be
    // used for a file that has changed since.
    for (const bool damagedFirst : {true, false}) {
        SCOPED_TRACE(damagedFirst ? "damaged, then checked" : "checked, then damaged");
        QString package;
        if (damagedFirst) {
            package = makeDamagedPackage("folders");
            TLMPackageCheckAhead::start(package);
        } else {
            package = makePackage(packagePath());
            // The entries give the table content, so that there is something to corrupt after the
            // check has begun.
            execOnFile(databaseOf(package), kAccountWithEntries);
            TLMPackageCheckAhead::start(package);
            ASSERT_TRUE(corruptTableOnFile(databaseOf(package), "entries"));
        }
        prompter.asked.clear();
        prompter.answers = {2}; // cancel at the damage alert

        TLMAccountsDocument document;
        QVDocumentStatus status;
        EXPECT_FALSE(open(document, package, &status));
        EXPECT_TRUE(status.isUserCancelled());
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_NE(prompter.asked[0].statement.indexOf(QStringLiteral("damaged")), -1)
            << qPrintable(prompter.asked[0].statement);
        QDir(package).removeRecursively();
    }
}

// A database damaged beyond repair, as a file cut short leaves it, is offered the document's newest
// automatic backup: the restored database opens in its place.
TEST_F(TLMAccountsDocumentOpeningDamaged, ADocumentBeyondRepairIsOfferedItsNewestBackup)
{
    // The backups folder is shared and not the fixture's own, so backups from other tests could be
    // taken for the newest one. The result is ignored because the folder may not exist yet.
    std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
    application.makesFolders = true;
    const QString package = makePackage(packagePath());
    execOnFile(databaseOf(package), kAccountWithEntries);
    execOnFile(databaseOf(package), "UPDATE general SET documentID='0F2A6C1E-7B3D-4E59-A1C8-9D0E2F3A4B5C'");
    {
        // The open that made the backup.
        TLMAccountsDocument earlier;
        ASSERT_TRUE(open(earlier, package));
        ASSERT_TRUE(earlier.closeDatabase());
    }
    // The cases build on each other and share one package, unlike the loops above that make a new
    // one each time: the second case cuts short the database that the restore of the first put in
    // place. Their order and the successful end of each therefore matter.
    const struct
    {
        const char *name;
        std::function<void(const QString &)> damage;
    } cases[] = {
        {"its creators lost", [](const QString &database) { execOnFile(database, "DROP TABLE creators"); }},
        {"cut short",
         [](const QString &database) {
             QFile file(database);
             // A failed assertion here leaves only the lambda and not the test, whose loop would
             // go on to the open.
             ASSERT_TRUE(file.resize(file.size() / 2));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.damage(databaseOf(package));
        prompter.asked.clear();
        prompter.answers = {1, 0}; // Restore Backup..., then OK to the backup offered
        shownCount = 0;

        TLMAccountsDocument document;
        TestLogCapture log;
        ASSERT_TRUE(open(document, package)) << qPrintable(log.lines().join(QLatin1Char('\n')));
        ASSERT_EQ(prompter.asked.size(), 2);
        EXPECT_EQ(prompter.asked[0].statement,
                  QStringLiteral("The document \"Accounts\" is damaged and can't be repaired."));
        EXPECT_EQ(prompter.asked[0].buttonTitles,
                  QStringList({QStringLiteral("OK"), QStringLiteral("Restore Backup...")}));
        EXPECT_TRUE(prompter.asked[1].statement.contains(QStringLiteral("is the most recent backup")));
        EXPECT_EQ(shownCount, 0);
        // This reads the package's database and not the working copy: the backup has to be in the
        // package as soon as the open returns, without waiting for a save.
        EXPECT_EQ(textOnFile(databaseOf(package), "PRAGMA integrity_check"), QStringLiteral("ok"));
        EXPECT_EQ(textOnFile(databaseOf(package), "SELECT group_concat(amount) FROM entries"),
                  QStringLiteral("-12.5,40.0"));
        // The next case damages the package again, so this document must have let go of its
        // database by then.
        ASSERT_TRUE(document.closeDatabase());
    }
    // Removes the backups this test made, so that a later test cannot be offered one of them.
    std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
}

} // namespace

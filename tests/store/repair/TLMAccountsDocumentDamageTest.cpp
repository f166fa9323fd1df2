// Damaged documents: the damage alert, the repair of the working database with what it tells the
// user it could not keep, and the diagnostics line of a document.

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "foundation/identifiers/QVUIID.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The buttons of the damage alert and of the data-loss alert: the choice, then the other two.
enum DamageAnswer : qint64 { chosen = 0, restoreBackup = 1, cancelRepair = 2 };

// The %1 takes the package path with native separators. The text is compared whole, as the
// complete message when the running version wrote the document and as the tail of it when another
// version did.
const QString repairText = QStringLiteral(
    "Repairing may reset or remove some data.  You'll see a summary of what can't be preserved before any "
    "changes are made.\n\nClick the Repair button to try to repair the document, click the Restore Backup... "
    "button to restore a recent automatic backup, or click the Cancel button to close the document without "
    "making any changes.\n\nIf you'd like to restore your own backup, the full path to the document is "
    "\"%1\".");
// The first bullet of the data-loss alert. It stands before the sentence on Types even when the
// types table is damaged first, so the order of the bullets doesn't follow the order of the
// damage.
const QString foldersSentence = QStringLiteral(
    "Folders, where you've grouped or archived Entries, will be removed.  The Entries in each Folder will be "
    "moved back to their parent Account and won't be changed.");
const QString typesSentence =
    QStringLiteral("Types in each Account will be removed.  You'll need to re-create the Types in each of "
                   "your Accounts, and "
                   "any Entries that once had a Type will need to be assigned a new one.");

// A document whose package and working database exist, the connection closed as the open leaves
// it before the damage test.
class TLMAccountsDocumentDamage : public TestErrorScopes
{
protected:
    // Leaves one folder, 0-10009, and one entry, 0-20001 of -12.5, in the working database, stored
    // as written by the running version. The entry names account 0-10001, but no account row is
    // inserted: the diagnostics test counts on 0 accounts and 1 entry, and a test that needs the
    // account adds it itself.
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
        document.setFileURL(QUrl::fromLocalFile(packagePath()));
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working.db")));
        // The UPDATE and INSERTs below need a working database that already has its tables, so the
        // document's connection is opened once here and closed again before the file is written
        // from outside.
        ASSERT_NE(document.database(), nullptr);
        ASSERT_TRUE(document.closeDatabase());
        // TALLOMIR_VERSION is joined to the SQL by literal concatenation, so it has to be a string
        // literal. The entry gets no modifiedDate, which is why its diagnostics line shows no last
        // change.
        execOnFile(working(), "UPDATE general SET appVersion='" TALLOMIR_VERSION "';"
                              "INSERT INTO folders (name,creator,number) VALUES ('Archive',0,10009);"
                              "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount) "
                              "VALUES (0,10001,0,20001,20260101,-12.5);");
    }
    void TearDown() override
    {
        // The result is ignored because a test may have closed the connection already or never
        // opened it. The base fixture is torn down last, the reverse of SetUp, so closing still
        // happens within its error scopes.
        std::ignore = document.closeDatabase();
        TestErrorScopes::TearDown();
    }

    // The base name, Accounts, is what the alerts quote as the document's name, so renaming the
    // package changes the statements expected below.
    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString working() const { return folder.filePath(QStringLiteral("working.db")); }
    // Corrupts the named tables in the file itself, leaving the other tables usable: tests still
    // update general after damaging folders. A failed ASSERT leaves this helper but not the test
    // that called it; the streamed name tells which table it was.
    void damage(std::initializer_list<const char *> tables) const
    {
        for (const char *table : tables)
            ASSERT_TRUE(corruptTableOnFile(working(), table)) << table;
    }

    // Declared before the document so that it is destroyed after it: the folder holding the
    // working database outlives the object that may have it open.
    QTemporaryDir folder;
    // Alerts are read back from asked and answered from answers. A test that loops over cases
    // clears the first and sets the second in each round, so that asked[0] is that round's alert.
    TestPrompter prompter;
    TLMAccountsDocument document;
};

// The stored appVersion decides both texts. Equal to the running version, the alert is the plain
// repair text and the log says "probably"; with 0.9, a paragraph on the other version comes first
// and the log says "0.9 or earlier".
TEST_F(TLMAccountsDocumentDamage, TheAlertTellsOfAnotherVersionOnlyWhenAnotherWroteTheDocument)
{
    // The alert shows the path with native separators, while the log lines are expected with the
    // path as Qt holds it, so the two are built separately.
    const QString path = QDir::toNativeSeparators(packagePath());
    const QString otherVersion = QStringLiteral(
        "The damage in the document occurred while it was used with a different version of Tallomir.  This "
        "version may be able to repair the document.\n\n");
    const struct
    {
        const char *name;
        const char *version;
        QString message;
        QString log;
    } cases[] = {
        {"this version", TALLOMIR_VERSION, repairText.arg(path),
         QStringLiteral("The database in the document \"%1\" probably suffered damage in version %2.")
             .arg(packagePath(), TLMAppVersionString())},
        {"another version", "0.9", otherVersion + repairText.arg(path),
         QStringLiteral("The database in the document \"%1\" suffered damage in version 0.9 or earlier.")
             .arg(packagePath())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        execOnFile(working(),
                   qPrintable(QStringLiteral("UPDATE general SET appVersion='%1'").arg(c.version)));
        // Read after the version is written, so the comparison at the end of the round covers just
        // what the alert does to the file.
        const QByteArray before = readTestFile(working());
        prompter.asked.clear();
        prompter.answers = {cancelRepair};
        TestLogCapture log;

        // The results are told apart by their numbers: -1 when the user was asked and the document
        // is not to be opened, 0 when the alert couldn't be put at all, as with an unreadable
        // general table.
        EXPECT_EQ(document.presentDocumentIsDamaged(), -1);
        ASSERT_EQ(prompter.asked.size(), 1);
        const QVPrompt &alert = prompter.asked[0];
        EXPECT_EQ(alert.statement,
                  QStringLiteral("The document \"Accounts\" is damaged.  Would you like to try to repair the "
                                 "document?"));
        EXPECT_EQ(alert.message, c.message);
        EXPECT_EQ(alert.buttonTitles,
                  QStringList({QStringLiteral("Repair"), QStringLiteral("Restore Backup..."),
                               QStringLiteral("Cancel")}));
        // Both are indexes into buttonTitles: Return picks Repair and Escape picks Cancel, the
        // same positions that DamageAnswer uses.
        EXPECT_EQ(alert.returnButton, 0);
        EXPECT_EQ(alert.escapeButton, 2);
        EXPECT_TRUE(log.contains(c.log));
        EXPECT_EQ(readTestFile(working()), before);
    }
}

// A new document damaged before its first save stores no version yet: it was made by this one,
// and whether it can be repaired is for its data version to say.
TEST_F(TLMAccountsDocumentDamage, ADocumentThatNoVersionHasSavedIsOfferedTheRepair)
{
    // Once is enough for both rounds, since each changes just the general table, which stays
    // readable and writable.
    damage({"folders"});
    // These are pieces of SQL, put in without quotes of their own, so that a real NULL and an
    // empty string are both tried.
    for (const char *version : {"NULL", "''"}) {
        SCOPED_TRACE(version);
        execOnFile(working(), qPrintable(QStringLiteral("UPDATE general SET appVersion=%1").arg(version)));
        prompter.asked.clear();
        prompter.answers = {cancelRepair};
        TestLogCapture log;

        EXPECT_EQ(document.presentDocumentIsDamaged(), -1);
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked[0].message, repairText.arg(QDir::toNativeSeparators(packagePath())));
        EXPECT_TRUE(log.contains(
            QStringLiteral("The database in the document \"%1\" probably suffered damage in version %2.")
                .arg(packagePath(), TLMAppVersionString())));
    }
}

// The general row holds the version the alert's wording depends on. Without it the result is 0 and
// the user sees nothing, unlike the -1 of a cancelled alert.
TEST_F(TLMAccountsDocumentDamage, AnUnreadableGeneralRowAsksNothing)
{
    damage({"general"});
    EXPECT_EQ(document.presentDocumentIsDamaged(), 0);
    EXPECT_TRUE(prompter.asked.isEmpty());
}

// No backup has been made in this fixture, so choosing Restore Backup... leads to a second alert
// that says so. The result is then -1, as for Cancel, and the file keeps its bytes.
TEST_F(TLMAccountsDocumentDamage, RestoringWithoutAnyBackupChangesNothing)
{
    damage({"folders"});
    const QByteArray before = readTestFile(working());
    prompter.answers = {restoreBackup};
    EXPECT_EQ(document.presentDocumentIsDamaged(), -1);
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(
        prompter.asked[1].statement,
        QStringLiteral("Tallomir can't find a recent automatic backup of the document \"Accounts\" that "
                       "can be restored."));
    EXPECT_EQ(prompter.asked[1].message,
              QStringLiteral("Try repairing the document or restoring your own backup instead."));
    EXPECT_EQ(readTestFile(working()), before);
}

// The refusal comes before any question: the result is 0, both the database and the document error
// are reported, and not a byte of the working database changes.
TEST_F(TLMAccountsDocumentDamage, DataVersionsTheRepairDoesNotKnowAreNotRepaired)
{
    damage({"folders"});
    for (const int version : {10, 29}) {
        SCOPED_TRACE(version);
        // Errors of the round before would otherwise satisfy the checks of this one.
        errors().removeAllErrors();
        execOnFile(working(), qPrintable(QStringLiteral("UPDATE general SET dataVersion=%1").arg(version)));
        const QByteArray before = readTestFile(working());

        EXPECT_EQ(document.repairDocument(), 0);
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToRepairDatabase")));
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToRepairDocument")));
        EXPECT_TRUE(prompter.asked.isEmpty());
        EXPECT_EQ(readTestFile(working()), before);
    }
}

// Entries can't be given up as folders or types can. Losing them ends the repair with 0 instead of
// a data-loss alert, and the damaged file is left as it was.
TEST_F(TLMAccountsDocumentDamage, ARepairThatLosesARequiredTableFails)
{
    damage({"entries"});
    const QByteArray before = readTestFile(working());
    EXPECT_EQ(document.repairDocument(), 0);
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToRepairDatabase")));
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToRepairDocument")));
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(readTestFile(working()), before);
}

// With nothing of the user's lost there is no choice to offer: the alert has a single OK button
// and the result is 1.
TEST_F(TLMAccountsDocumentDamage, LosingOnlyTheBookkeepingTablesLosesNoData)
{
    damage({"modifications", "synceddocuments"});
    prompter.answers = {chosen};
    EXPECT_EQ(document.repairDocument(), 1);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement, QStringLiteral("The document \"Accounts\" has been repaired."));
    EXPECT_EQ(prompter.asked[0].message, QStringLiteral("No data was lost during the repair."));
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({QStringLiteral("OK")}));
    // SQLite answers with the one word "ok" when it finds no damage, so this shows that the
    // corrupted tables are gone from the file. The count after it shows that the undamaged folder
    // row was carried over.
    EXPECT_EQ(textOnFile(working(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(textOnFile(working(), "SELECT count(*) FROM folders"), QStringLiteral("1"));
}

// Three tables are damaged but the message has two bullets: the loss of modifications is not told,
// as it is bookkeeping.
TEST_F(TLMAccountsDocumentDamage, TheUserSeesEveryLossBeforeTheRepairIsKept)
{
    const QString message =
        QStringLiteral("The following can't be preserved:\n\n\u2022 %1\n\n\u2022 %2\n\nClick "
                       "the OK button to complete the repairs and open the document, click "
                       "the Restore Backup... button to restore a recent automatic backup, "
                       "or click the Cancel button to close the document without making any "
                       "changes.")
            .arg(foldersSentence, typesSentence);
    // Restore Backup... counts two alerts because no backup exists: the data-loss alert, then the
    // one saying that none was found. It ends in -1 like Cancel.
    const struct
    {
        const char *name;
        qint64 answer;
        int32_t result;
        int alerts;
    } cases[] = {
        {"OK", chosen, 1, 1},
        {"Cancel", cancelRepair, -1, 1},
        {"Restore Backup...", restoreBackup, -1, 2},
    };
    // The damage is done once and its bytes kept, so that the cases start from the same file.
    const QByteArray damaged = [&] {
        damage({"types", "modifications", "folders"});
        return readTestFile(working());
    }();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The repair has already rewritten the working database by the time the user answers, so
        // even after Cancel the next case needs the damaged bytes put back.
        ASSERT_TRUE(writeTestFile(working(), damaged));
        prompter.asked.clear();
        prompter.answers = {c.answer};

        EXPECT_EQ(document.repairDocument(), c.result);
        ASSERT_EQ(prompter.asked.size(), c.alerts);
        const QVPrompt &alert = prompter.asked[0];
        EXPECT_EQ(alert.statement,
                  QStringLiteral("The document \"Accounts\" can be repaired with some data loss.  "
                                 "Are you sure you want to continue?"));
        EXPECT_EQ(alert.message, message);
        EXPECT_EQ(alert.buttonTitles, QStringList({QStringLiteral("OK"), QStringLiteral("Restore Backup..."),
                                                   QStringLiteral("Cancel")}));
        EXPECT_EQ(alert.returnButton, 0);
        EXPECT_EQ(alert.escapeButton, 2);
        // The repair is in the working database only; the entries came through whole.
        EXPECT_EQ(textOnFile(working(), "SELECT group_concat(amount) FROM entries"), QStringLiteral("-12.5"));
        // Checked for Cancel and Restore too: the folders table can be read again, but the Archive
        // row is gone. What a refusal changes is the result, not this file.
        EXPECT_EQ(textOnFile(working(), "SELECT count(*) FROM folders"), QStringLiteral("0"));
    }
}

// An account lists only the entries in no folder: those of a lost folder must be moved out of it
// for the register to show them, and those of a folder that was kept stay in it.
TEST_F(TLMAccountsDocumentDamage, TheEntriesOfALostFolderGoBackToTheirAccount)
{
    // An identifier is a creator and a number. The archive is the folder SetUp inserted; the
    // account row is added below.
    const QVUIID checking{0, 10001}, archive{0, 10009};
    // Makes entries 20001 to 20100 of -1 each. The first three are in folder 0-10009; the others
    // have folder creator 2147483647, which the account's listing counts as no folder, with a
    // differing folder number: entry 20004 has 4. SetUp's own entry is deleted first to keep the
    // total at 100.
    execOnFile(
        working(),
        "DELETE FROM entries;"
        "INSERT INTO accounts (name,creator,number,foldersOrder) VALUES ('Checking',0,10001,'0-10009');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100) "
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,folderCreator,"
        "folderNumber) SELECT 0,10001,0,20000+i,20260101,-1,"
        "CASE WHEN i<=3 THEN 0 ELSE 2147483647 END,CASE WHEN i<=3 THEN 10009 ELSE i END FROM n;");
    // With the folders lost, all 100 entries are listed in the account and its foldersOrder is
    // cleared. Damaging types instead also makes a repair run, but the folder survives: 97 entries
    // in the account, 3 in the folder, and the order kept.
    const struct
    {
        const char *name;
        std::initializer_list<const char *> damaged;
        qsizetype inAccount, inFolder;
        const char *foldersOrderCleared;
    } cases[] = {
        {"the folders lost", {"folders"}, 100, 0, "1"},
        {"the folders kept", {"types"}, 97, 3, "0"},
    };
    const QByteArray intact = readTestFile(working());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeTestFile(working(), intact));
        damage(c.damaged);
        prompter.asked.clear();
        prompter.answers = {chosen};

        ASSERT_EQ(document.repairDocument(), 1);
        sqlite3 *database = document.database();
        ASSERT_NE(database, nullptr);
        // The null identifier as the folder asks for the entries in no folder, which is what the
        // register lists.
        const auto inAccount = TLMAccountEntry::entriesOfAccountWithSQLite3(database, checking, QVUIIDNull());
        const auto inFolder = TLMAccountEntry::entriesOfAccountWithSQLite3(database, checking, archive);
        ASSERT_TRUE(inAccount && inFolder);
        EXPECT_EQ(inAccount->size(), c.inAccount);
        EXPECT_EQ(inFolder->size(), c.inFolder);
        // The connection must be closed before the next round overwrites the file beneath it.
        ASSERT_TRUE(document.closeDatabase());
        // Moved, not changed.
        EXPECT_EQ(
            textOnFile(working(), "SELECT sum(amount) || ' ' || max(modifiedDate IS NULL) FROM entries"),
            QStringLiteral("-100.0 1"));
        // SQLite gives the test for NULL as 1 or 0, hence the text values in the cases. There is a
        // single account row, so one value comes back.
        EXPECT_EQ(textOnFile(working(), "SELECT foldersOrder IS NULL FROM accounts"),
                  QLatin1String(c.foldersOrderCleared));
    }
}

TEST_F(TLMAccountsDocumentDamage, TheDiagnosticsLineCountsAccountsAndEntries)
{
    // SetUp's data as it stands: no account row, and one entry without a modifiedDate, so the part
    // on the last change is left out.
    ASSERT_EQ(document.diagnosticsStringForSupport(), QStringLiteral("Accounts:  0, Entries:  1, Last Entry "
                                                                     "Date:  20260101"));
    std::ignore = document.closeDatabase();

    // Two accounts, one hidden, and 120 entries, the last changed on 2 March 2026 in New York.
    const double changed = QVTimeIntervalSinceReferenceDate(
        QDateTime(QDate(2026, 3, 2), QTime(23, 30), QTimeZone(QByteArrayLiteral("America/New_York"))));
    // The SQL holds "%28", which QString::arg would also take for a place marker. One arg call
    // fills the lowest, %1, and leaves the modulo alone; a second call would overwrite it. The 'f'
    // format writes the time without an exponent.
    execOnFile(
        working(),
        qPrintable(QStringLiteral("DELETE FROM entries;"
                                  "INSERT INTO accounts (name,creator,number,hidden) VALUES "
                                  "('Checking',0,10001,0),('Old',0,10002,1);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<120) "
                                  "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,"
                                  "modifiedDate) SELECT 0,10001,0,20000+i,20260100+i%28+1,i FROM n;"
                                  "UPDATE entries SET modifiedDate=%1 WHERE number=20007;")
                       .arg(changed, 0, 'f', 3)));
    // The dates run from 20260101 to 20260128, as i = 27 gives 20260100+27+1. The latest date
    // comes from the whole table, not from the entry last changed: 20007 is dated 20260108. Its
    // change at 23:30 in New York is 04:30 on 3 March in UTC, so 20260302 shows that the day isn't
    // taken in UTC.
    EXPECT_EQ(
        document.diagnosticsStringForSupport(),
        QStringLiteral("Accounts:  2 (1 hidden), Entries:  120, Last Entry Change:  20260302, Last Entry "
                       "Date:  20260128"));
    std::ignore = document.closeDatabase();

    // With no entries left, both the last change and the last date drop out of the line instead of
    // showing an empty value.
    execOnFile(working(), "DELETE FROM accounts; DELETE FROM entries");
    EXPECT_EQ(document.diagnosticsStringForSupport(), QStringLiteral("Accounts:  0, Entries:  0"));
    EXPECT_TRUE(actual().isEmpty());
}

// A failure gives a null string, which can be told from the line of an empty document with its
// zero counts. The first case fails on preparing a statement, the second on opening the file.
TEST_F(TLMAccountsDocumentDamage, NoDiagnosticsWithoutADatabaseOrItsTables)
{
    execOnFile(working(), "DROP TABLE entries");
    EXPECT_TRUE(document.diagnosticsStringForSupport().isNull());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    std::ignore = document.closeDatabase();

    // A second document with a path of its own. SQLite creates a database file but not the folder
    // it is to lie in, so the open fails.
    TLMAccountsDocument unopenable;
    unopenable.setWorkingDatabasePath(folder.filePath(QStringLiteral("missing/working.db")));
    EXPECT_TRUE(unopenable.diagnosticsStringForSupport().isNull());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToOpenDatabase")));
}

} // namespace

// Restoring the most recent usable backup: backups that cannot be restored are skipped in turn
// (listed only, no package, beyond repair, writing outside their folder, another data version,
// not decompressed), the newest that remains is offered, Cancel changes nothing and OK puts its
// database in place of both the working and the package's database, or answers 0 when a copy fails.

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

// Goes into the general row of every database made here and into the folder name in
// backupFolder(), so the backups and the document under test share one identity.
const QString restoreIdentity = QStringLiteral("5B8E0C2D-1A4F-4C7B-9E3D-6F2A8B1C0D9E");
// The values are positions in the question's button titles, {"OK", "Cancel"}: 0 picks the first
// title and 1 the second. TestPrompter takes them as its prepared answers.
enum RestoreAnswer : qint64 { ok = 0, cancel = 1 };

// Sets access and modification time alike, in whole seconds. The assertion needs a void function
// and on failure leaves this helper alone; its caller goes on.
void setModificationTime(const QString &path, const QDateTime &time)
{
    const qint64 seconds = time.toSecsSinceEpoch();
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << qPrintable(path);
}

// A document's database holding one account of that name, at a data version.
void makeRestoreDatabase(const QString &path, const QString &account, int dataVersion = 28)
{
    // A failure here returns from this helper and not from the test, which then goes on with
    // whatever is at the path.
    ASSERT_TRUE(TLMCopyTemplateDatabaseToPath(path));
    // The update has no WHERE, so it reaches any row general holds. The account name is pasted
    // between single quotes: a name with an apostrophe would break the statement. The account's
    // own version stays 28 even when dataVersion is lower.
    execOnFile(path,
               qPrintable(QStringLiteral("UPDATE general SET appVersion='" TALLOMIR_VERSION
                                         "', documentID='%1', dataVersion=%2;"
                                         "INSERT INTO accounts (name,creator,number,version,currency,hidden) "
                                         "VALUES ('%3',0,10001,28,'USD',0);")
                              .arg(restoreIdentity)
                              .arg(dataVersion)
                              .arg(account)));
}

// Gives each test an empty backups folder and a document whose package and working database start
// with the same bytes. A restore must therefore show in both files, and a refusal or Cancel in
// neither. The document is not read from its package; it is just told the two paths.
class TLMAccountsDocumentBackupRestore : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // The backups folder lies outside the fixture's temporary folders and so outlasts a test.
        // It is emptied here as well as in TearDown, in case an earlier run ended before its own
        // clean-up.
        std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
        ASSERT_TRUE(QDir().mkpath(backupFolder()));
        ASSERT_TRUE(QDir().mkpath(packagePath()));
        makeRestoreDatabase(packageDatabase(), QStringLiteral("Current"));
        // Copied and not made a second time, so that both databases are the same byte for byte.
        ASSERT_TRUE(QFile::copy(packageDatabase(), working()));
        document.setFileURL(QUrl::fromLocalFile(packagePath()));
        document.setWorkingDatabasePath(working());
        // Read once the setup has finished writing. Tests compare the files with these bytes,
        // which also shows changes that a query for the account name would miss.
        packageBefore = readTestFile(packageDatabase());
        workingBefore = readTestFile(working());
    }
    void TearDown() override
    {
        // Closed while the temporary folder still exists; the members, and the folder with them,
        // go after TearDown.
        std::ignore = document.closeDatabase();
        std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
        TestErrorScopes::TearDown();
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString packageDatabase() const { return QDir(packagePath()).filePath(QStringLiteral("Accounts.db")); }
    QString working() const { return folder.filePath(QStringLiteral("working.db")); }
    static QString backupFolder()
    {
        // The form is the document's name followed by its identity in brackets. The name must
        // match the package's base name, "Accounts".
        return QDir(TLMBackupsFolder()).filePath(QStringLiteral("Accounts (%1)").arg(restoreIdentity));
    }
    static QString backup(const QString &name) { return QDir(backupFolder()).filePath(name); }
    // The backups are dated a day apart, the first listed the newest.
    static QDateTime dated(int daysBefore)
    {
        // dated(0) is 20 July 2026 at 9:00 and dated(4) is 16 July, which the question shows as
        // "7/16/26". The file names in the tests carry the same days.
        return QDateTime(QDate(2026, 7, 20), QTime(9, 0)).addDays(-daysBefore);
    }

    // A zip archive of a folder made in a scratch place: "<name>.tlaccounts.zip" in the backups.
    QString zipFolder(const QString &name, const QString &staged, int daysBefore) const
    {
        const QString archive = backup(name + QStringLiteral(".tlaccounts.zip"));
        QVError error;
        EXPECT_TRUE(QVNSFileManagerAdditions::createFileArchiveOfItemAtPath(staged, archive, &error))
            << qPrintable(error.description());
        // Has to follow the writing of the archive, which would otherwise leave it with the
        // present time.
        setModificationTime(archive, dated(daysBefore));
        return archive;
    }
    // A backup made by the program: the package with its database, zipped.
    QString zipPackage(const QString &name, const QString &account, int daysBefore, int dataVersion = 28,
                       const char *damagedTable = nullptr) const
    {
        // Staged in the scratch folder so that the backups folder receives just the archive. The
        // folder's name becomes the top entry: "Accounts_7_16_2026_1.0" gives
        // "Accounts_7_16_2026_1.0.tlaccounts" inside the zip of that name.
        const QString package = scratch.filePath(name + QStringLiteral(".tlaccounts"));
        EXPECT_TRUE(QDir().mkpath(package));
        const QString database = QDir(package).filePath(QStringLiteral("Accounts.db"));
        makeRestoreDatabase(database, account, dataVersion);
        // The rows must be in the file before it is damaged, since SQL on a damaged file could
        // fail. Both steps come before the dating, because files that SQLite creates and deletes
        // beside the database change the folder's modification time.
        if (damagedTable)
            EXPECT_TRUE(corruptTableOnFile(database, damagedTable));
        // The version's date is its package's.
        setModificationTime(package, dated(daysBefore));
        return zipFolder(name, package, daysBefore);
    }
    QString plainFile(const QString &name, const QByteArray &contents, int daysBefore) const
    {
        // The name is taken whole, extension included, unlike in zipFolder and zipPackage, which
        // add their own.
        EXPECT_TRUE(writeTestFile(backup(name), contents));
        setModificationTime(backup(name), dated(daysBefore));
        return backup(name);
    }
    // An archive whose one entry would land beside the folder it is extracted into.
    QString evilZip(const QString &name, int daysBefore) const
    {
        const QString path = backup(name);
        int status = 0;
        // ZIP_EXCL makes the open fail if the file already exists, so the archive holds no entry
        // but the one added below.
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &status);
        static const char evil[] = "evil";
        // The length 4 leaves out the terminating zero. The last argument 0 keeps the buffer the
        // caller's: libzip reads it as late as zip_close and does not free it, hence the static
        // array.
        zip_source_t *source = zip_source_buffer(archive, evil, 4, 0);
        EXPECT_GE(zip_file_add(archive, "../evil", source, 0), 0);
        // The archive reaches the disk at the close, so the date can be set only after it.
        EXPECT_EQ(zip_close(archive), 0);
        setModificationTime(path, dated(daysBefore));
        return path;
    }
    static QString accountIn(const QString &database)
    {
        // The account name tells the databases apart: "Current" is the document's own, and the
        // tests give their backups other names.
        return textOnFile(database, "SELECT name FROM accounts");
    }
    // The alert that no backup can be restored, the only question asked, and both databases left
    // byte for byte.
    void expectNothingRestoredAndTheDocumentAsItWas() const
    {
        // Must be an assertion that returns, because the next line indexes the list. A test that
        // calls this in a loop has to clear prompter.asked before each pass.
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked[0].message, QStringLiteral("Try repairing the document instead."));
        EXPECT_EQ(readTestFile(packageDatabase()), packageBefore);
        EXPECT_EQ(readTestFile(working()), workingBefore);
    }
    QString question() const
    {
        // A single arg() call fills both places, since it replaces every occurrence of the
        // lowest-numbered marker. The two spaces between the sentences are part of the expected
        // text.
        return QStringLiteral(
            "A version of the document \"Accounts\" from %1 is the most recent backup that can be "
            "restored.  Would you like to restore the backup from %1?");
    }

    // Members are destroyed in reverse order, so the document goes first, while the prompter and
    // its files still exist. The scratch folder keeps staged material apart from both the package
    // and the backups.
    QTemporaryDir folder, scratch;
    TestPrompter prompter;
    TLMAccountsDocument document;
    QByteArray packageBefore, workingBefore;
};

TEST_F(TLMAccountsDocumentBackupRestore, SkipsEachUnusableBackupInTurnAndOffersTheNewestThatRemains)
{
    // Two letters that are no gzip data. The file must appear in the list and be tried, then be
    // passed over.
    const QString listedOnly = plainFile(QStringLiteral("Accounts_7_20_2026_1.0.tlaccounts.gz"), "gz", 0);
    const QString notes = scratch.filePath(QStringLiteral("Notes"));
    ASSERT_TRUE(QDir().mkpath(notes));
    ASSERT_TRUE(writeTestFile(QDir(notes).filePath(QStringLiteral("readme.txt")), "no package here"));
    const QString noPackage = zipFolder(QStringLiteral("Accounts_7_19_2026_1.0"), notes, 1);
    // The damage to the entries table has to defeat the repair, so that this backup is given up
    // and not offered in a repaired state. The data version is spelled out just to reach the last
    // parameter.
    const QString beyondRepair =
        zipPackage(QStringLiteral("Accounts_7_18_2026_1.0"), QStringLiteral("Lost"), 2, 28, "entries");
    const QString hostile = evilZip(QStringLiteral("Accounts_7_17_2026_1.0.tlaccounts.zip"), 3);
    const QString usable = zipPackage(QStringLiteral("Accounts_7_16_2026_1.0"), QStringLiteral("Backup"), 4);
    // Listed but not tried: the search has to stop at the usable backup, which is a day newer.
    const QString older = zipPackage(QStringLiteral("Accounts_7_15_2026_1.0"), QStringLiteral("Older"), 5);
    // What the usable backup holds, as its archive has it.
    QVError error;
    // With true the archive is unpacked, and the first path is the package folder inside it. Its
    // database gives the exact bytes that a restore has to produce.
    const auto extracted = QVNSFileManagerAdditions::contentsOfFileArchiveAtPath(usable, true, &error);
    ASSERT_EQ(extracted->count(), 1);
    const QByteArray backupDatabase =
        readTestFile(QDir(extracted->filePathAtIndex(0)).filePath(QStringLiteral("Accounts.db")));
    // Taken after the unpacking above, so that anything this test's own extraction keeps in the
    // temporary folder counts as already there and is not blamed on the restore.
    const QStringList temporaryBefore =
        QDir(QVTemporaryDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // The expected order is newest first and still includes the unusable backups: finding out
    // which can be restored is left to the restore itself.
    EXPECT_EQ(document.backupFilePaths(),
              QStringList({listedOnly, noPackage, beyondRepair, hostile, usable, older}));
    // Cancel has to come first. It is checked against the untouched databases, which the OK pass
    // replaces.
    for (const RestoreAnswer answer : {cancel, ok}) {
        SCOPED_TRACE(answer == ok ? "OK" : "Cancel");
        prompter.asked.clear();
        prompter.answers = {answer};
        TestLogCapture log;

        // The result is 1 for a completed restore and -1 for a canceled one. -1 also stands for
        // finding nothing to restore, and 0 for a failed copy, as the tests below show.
        EXPECT_EQ(document.restoreRecentAutomaticBackup(), answer == ok ? 1 : -1);

        QStringList attempted;
        for (const QString &line : log.lines()) {
            if (line.startsWith(QLatin1String("Attempting to restore ")))
                attempted.append(line);
        }
        QStringList expectedAttempts;
        // Five of the six listed paths: the comparison is of the whole list, so it fails on a
        // skipped attempt, a different order or an attempt at the older backup.
        for (const QString &path : {listedOnly, noPackage, beyondRepair, hostile, usable})
            expectedAttempts.append(
                QStringLiteral("Attempting to restore %1 for the document \"%2\"").arg(path, packagePath()));
        EXPECT_EQ(attempted, expectedAttempts);
        // Exactly one, from the damaged entries table. The other rejected backups must be dropped
        // for their own reasons without a repair being reported.
        EXPECT_EQ(
            std::count_if(log.lines().cbegin(), log.lines().cend(),
                          [](const QString &l) { return l.startsWith(QLatin1String("Couldn't repair ")); }),
            1);
        EXPECT_TRUE(log.contains(QStringLiteral("Couldn't decompress %1.").arg(hostile)));
        ASSERT_EQ(prompter.asked.size(), 1);
        // The usable backup is dated(4), four days before 20 July.
        EXPECT_EQ(prompter.asked[0].statement, question().arg(QStringLiteral("7/16/26")));
        EXPECT_EQ(prompter.asked[0].message, QStringLiteral("This action can't be undone."));
        EXPECT_EQ(prompter.asked[0].buttonTitles,
                  QStringList({QStringLiteral("OK"), QStringLiteral("Cancel")}));
        // Positions in the titles above: Return picks OK at 0 and Escape picks Cancel at 1.
        EXPECT_EQ(prompter.asked[0].returnButton, 0);
        EXPECT_EQ(prompter.asked[0].escapeButton, 1);
        EXPECT_EQ(prompter.asked[0].parentWindow, nullptr);
        if (answer == cancel) {
            EXPECT_TRUE(
                log.contains(QStringLiteral("The backup restore for the document \"%1\" has been canceled.")
                                 .arg(packagePath())));
            EXPECT_EQ(readTestFile(packageDatabase()), packageBefore);
            EXPECT_EQ(readTestFile(working()), workingBefore);
        } else {
            EXPECT_TRUE(
                log.contains(QStringLiteral("The backup \"%1\" has been restored in place of the document "
                                            "\"%2\".")
                                 .arg(usable, packagePath())));
            // The backup is already at data version 28, so its bytes arrive unchanged in both
            // places.
            EXPECT_EQ(readTestFile(packageDatabase()), backupDatabase);
            EXPECT_EQ(readTestFile(working()), backupDatabase);
            EXPECT_EQ(accountIn(working()), QStringLiteral("Backup"));
        }
        EXPECT_TRUE(actual().isEmpty()) << "the skipped backups are log lines only";
        // Every attempt's folder is gone, and nothing was written beside them.
        EXPECT_EQ(QDir(QVTemporaryDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  temporaryBefore);
        // From an attempt's own folder "../evil" would land in the temporary folder, where the
        // listing above shows it. This looks one level higher, for an entry unpacked straight into
        // the temporary folder.
        EXPECT_FALSE(QFileInfo::exists(QDir(QVTemporaryDirectory()).filePath(QStringLiteral("../evil"))));
    }
}

TEST_F(TLMAccountsDocumentBackupRestore,
       ANewerBackupIsSkippedLikeOneThatCannotBeUpgradedAndAnOlderOneIsUpgraded)
{
    // A newer one would put a database that this program refuses in the document's place.
    zipPackage(QStringLiteral("Accounts_7_20_2026_1.0"), QStringLiteral("Newer"), 0, 29);
    // Version 27 is one behind and has to be upgraded before it is offered. The current backup
    // after it is there to be passed by: were "Older" skipped too, "Usable" would be restored and
    // the account checks would fail.
    zipPackage(QStringLiteral("Accounts_7_19_2026_1.0"), QStringLiteral("Older"), 1, 27);
    zipPackage(QStringLiteral("Accounts_7_18_2026_1.0"), QStringLiteral("Usable"), 2);
    prompter.answers = {ok};
    TestLogCapture log;

    EXPECT_EQ(document.restoreRecentAutomaticBackup(), 1);

    // The one line belongs to the version 29 backup; a second would mean that version 27 had been
    // turned down as well.
    EXPECT_EQ(
        std::count_if(log.lines().cbegin(), log.lines().cend(),
                      [](const QString &l) { return l.startsWith(QLatin1String("Couldn't upgrade ")); }),
        1);
    EXPECT_EQ(accountIn(packageDatabase()), QStringLiteral("Older"));
    EXPECT_EQ(accountIn(working()), QStringLiteral("Older"));
    // The backup was stored with 27, so 28 in the package shows that the upgraded copy was put in
    // place and not the file as archived.
    EXPECT_EQ(textOnFile(packageDatabase(), "SELECT dataVersion FROM general"), QStringLiteral("28"));
}

TEST_F(TLMAccountsDocumentBackupRestore, ACopyIntoThePackageThatFailsAnswers0AndLeavesThePackagesDatabase)
{
    zipPackage(QStringLiteral("Accounts_7_20_2026_1.0"), QStringLiteral("Backup"), 0);
    prompter.answers = {ok};
    // Makes the last step of the copy fail, the rename onto the package's database. The recorder
    // has to stay alive across the restore call.
    const FileStepRecorder steps(refuseRenamesOnto(packageDatabase()));
    TestLogCapture log;

    // 0 sets this apart from -1: a backup was found and accepted, and the failure came while
    // copying.
    EXPECT_EQ(document.restoreRecentAutomaticBackup(), 0);

    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToCopyFile")));
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToRestoreAutomaticBackup")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("The backup restore for the document \"%1\" failed because a file couldn't be copied.")
            .arg(packagePath())));
    EXPECT_EQ(readTestFile(packageDatabase()), packageBefore);
}

TEST_F(TLMAccountsDocumentBackupRestore, ABackupThatCannotBeUnpackedLeavesNothingToRestore)
{
    // The hex escape ends at the "g" of "garbage", which is no hex digit, so the literal needs no
    // splitting.
    const QString compressed = plainFile(QStringLiteral("Accounts_7_20_2026_1.0.tlaccounts.Z"),
                                         QByteArray("\x1f\x9d\x90garbage"), 0);
    // The environment belongs to the whole process, so the real value is kept here and put back
    // after each call.
    const QByteArray path = qgetenv("PATH");
    const struct
    {
        const char *name;
        QByteArray path;
        // The line that says why, the failed copy's in the attempt's folder for gzip's failure.
        QString start, end;
    } cases[] = {
        {"without gzip", QByteArray(""),
         QStringLiteral("Couldn't decompress %1 because /usr/bin/uncompress isn't available.")
             .arg(compressed),
         QString()},
        {"a damaged compressed file", path,
         QStringLiteral("Couldn't decompress %1/").arg(QVTemporaryDirectory()),
         QStringLiteral("/Accounts_7_20_2026_1.0.tlaccounts.Z.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompter.asked.clear();
        qputenv("PATH", c.path);
        TestLogCapture log;

        const int32_t result = document.restoreRecentAutomaticBackup();
        // Restored before any check, so that a failing one cannot leave the altered PATH to later
        // tests.
        qputenv("PATH", path);

        EXPECT_EQ(result, -1);
        // In the second case the line names the attempt's own folder, which can't be known
        // beforehand, so the text is matched around it.
        EXPECT_TRUE(std::any_of(log.lines().cbegin(), log.lines().cend(), [&](const QString &line) {
            return line.startsWith(c.start) && line.endsWith(c.end);
        })) << qPrintable(log.lines().join(QLatin1Char('\n')));
        EXPECT_TRUE(log.contains(
            QStringLiteral("Unable to find a backup of the document \"%1\" that can be restored.")
                .arg(packagePath())));
        expectNothingRestoredAndTheDocumentAsItWas();
    }
}

// A backup kept as a plain package whose database is a link: the checks and the upgrade would write
// through it, and the restore would put the link in the document's place. Each is refused like a
// backup that cannot be restored, the document and the file the link names left byte for byte.
TEST_F(TLMAccountsDocumentBackupRestore, ABackupWhoseDatabaseIsALinkIsRefusedAndChangesNothing)
{
    const QString outside = scratch.filePath(QStringLiteral("Outside.db"));
    // Version 24 leaves the upgrade something to write. A restore that followed the link would
    // therefore change these bytes.
    makeRestoreDatabase(outside, QStringLiteral("Outside"), 24);
    const QByteArray outsideBefore = readTestFile(outside);
    const QString outsidePackage = scratch.filePath(QStringLiteral("Outside.tlaccounts"));
    ASSERT_TRUE(QDir().mkpath(outsidePackage));
    makeRestoreDatabase(QDir(outsidePackage).filePath(QStringLiteral("Accounts.db")),
                        QStringLiteral("Elsewhere"), 24);
    const QByteArray elsewhereBefore =
        readTestFile(QDir(outsidePackage).filePath(QStringLiteral("Accounts.db")));
    const struct
    {
        const char *name;
        QString linkTo;
        // Says which level is the link: the package folder itself when true, otherwise the
        // database within a real folder.
        bool packageIsLink;
    } cases[] = {
        {"a database outside", outside, false},
        {"the document's own database", packageDatabase(), false},
        {"a missing file", scratch.filePath(QStringLiteral("Missing.db")), false},
        {"a package outside", outsidePackage, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString plain = backup(QStringLiteral("Accounts_7_20_2026_1.0.tlaccounts"));
        ASSERT_TRUE(QDir().mkpath(backupFolder()));
        if (c.packageIsLink) {
            ASSERT_TRUE(QFile::link(c.linkTo, plain));
        } else {
            ASSERT_TRUE(QDir().mkpath(plain));
            ASSERT_TRUE(QFile::link(c.linkTo, QDir(plain).filePath(QStringLiteral("Accounts.db"))));
        }
        prompter.asked.clear();
        // OK is prepared so that a backup offered by mistake would go through and show in the
        // files, where Cancel would hide it.
        prompter.answers = {ok};

        EXPECT_EQ(document.restoreRecentAutomaticBackup(), -1);

        expectNothingRestoredAndTheDocumentAsItWas();
        // The bytes alone would not tell: reading through a link to a file with the same contents
        // gives an equal result.
        EXPECT_FALSE(QFileInfo(packageDatabase()).isSymLink());
        EXPECT_EQ(readTestFile(outside), outsideBefore);
        EXPECT_EQ(readTestFile(QDir(outsidePackage).filePath(QStringLiteral("Accounts.db"))),
                  elsewhereBefore);
        // The order matters. QFile::remove takes away a link without touching its target and fails
        // on a real folder, which is then removed with its contents. Removing recursively first
        // could empty the outside package through the link.
        ASSERT_TRUE(QFile::remove(plain) || QDir(plain).removeRecursively());
    }
}

// A zipped backup whose database is stored as a link, a pipe or a device is refused whole by the
// archive reader, the document left as it was.
TEST_F(TLMAccountsDocumentBackupRestore, AZippedBackupWhoseDatabaseIsNoPlainFileIsRefused)
{
    const struct
    {
        const char *name;
        mode_t type;
    } cases[] = {{"a link", S_IFLNK}, {"a pipe", S_IFIFO}, {"a device", S_IFCHR}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = backup(QStringLiteral("Accounts_7_20_2026_1.0.tlaccounts.zip"));
        int status = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &status);
        ASSERT_NE(archive, nullptr);
        // A link's entry holds its target as its contents, here the document's own database. The
        // array must live until zip_close, when libzip reads it.
        const QByteArray target = QFile::encodeName(packageDatabase());
        zip_source_t *source = zip_source_buffer(archive, target.constData(), zip_uint64_t(target.size()), 0);
        const zip_int64_t index = zip_file_add(archive, "Accounts.tlaccounts/Accounts.db", source, 0);
        ASSERT_GE(index, 0);
        // Zip keeps a Unix mode in the upper 16 bits of the external attributes. For the link the
        // mode is 0120000 | 0644 = 0120644, shifted left by 16.
        ASSERT_EQ(zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                   zip_uint32_t(c.type | 0644) << 16),
                  0);
        ASSERT_EQ(zip_close(archive), 0);
        setModificationTime(path, dated(0));
        prompter.asked.clear();
        prompter.answers = {ok};

        EXPECT_EQ(document.restoreRecentAutomaticBackup(), -1);

        expectNothingRestoredAndTheDocumentAsItWas();
        // Needed before the next case, which creates the same path with ZIP_EXCL and would fail on
        // a file left there.
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(TLMAccountsDocumentBackupRestore, APlainPackageCopyIsRestoredLikeAnArchive)
{
    // What a backup whose compression failed leaves.
    const QString plain = backup(QStringLiteral("Accounts_7_20_2026_1.0.tlaccounts"));
    ASSERT_TRUE(QDir().mkpath(plain));
    makeRestoreDatabase(QDir(plain).filePath(QStringLiteral("Accounts.db")), QStringLiteral("Plain"));
    // Dated last, because creating Accounts.db in the folder renews the folder's modification
    // time.
    setModificationTime(plain, dated(0));
    prompter.answers = {ok};

    EXPECT_EQ(document.restoreRecentAutomaticBackup(), 1);

    // A plain package is dated by the folder itself: dated(0) gives 20 July.
    EXPECT_EQ(prompter.asked[0].statement, question().arg(QStringLiteral("7/20/26")));
    EXPECT_EQ(accountIn(packageDatabase()), QStringLiteral("Plain"));
    EXPECT_EQ(accountIn(working()), QStringLiteral("Plain"));
}

} // namespace

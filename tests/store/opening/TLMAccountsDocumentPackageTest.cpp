// The package on disk and the working database: making packages, copying the package's database
// to the working file, the vacuum rule, the damage test and the last document's location.

#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "platform/QVFileCoordinator.h"
#include "platform/QVFileModificationDate.h"
#include "platform/QVUserDefaults.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMAccountsDocumentPreferences.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Keeps the recorded order, so one comparison against a whole list fails on a wrong name as well
// as on an extra, missing or reordered error.
QStringList packageErrorNames(const QVErrorEntryList &entries)
{
    QStringList names;
    for (const auto &entry : entries)
        names.append(entry->name());
    return names;
}

// Nothing exists at packagePath() when a test starts: each test makes the package, or whatever
// stands in its place, itself. GoogleTest builds a new fixture for every test, so no test sees
// another's folder.
class TLMAccountsDocumentPackage : public TestErrorScopes
{
protected:
    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }
    QString packagePath() const { return path("Money.tlaccounts"); }
    QString packageDatabasePath() const
    {
        return QDir(packagePath()).filePath(QStringLiteral("Accounts.db"));
    }
    QStringList names() const { return packageErrorNames(actual()); }

    // Deleted with all its contents when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(TLMAccountsDocumentPackage, NewPackageGetsTheTemplate)
{
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
    EXPECT_TRUE(QFileInfo(packagePath()).isDir());
    // Compares bytes, so the new database has to be an exact copy of the template resource, not
    // merely one with the same tables.
    EXPECT_EQ(readTestFile(packageDatabasePath()), readTestFile(QStringLiteral(":/Accounts.db")));
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMAccountsDocumentPackage, ExistingFolderIsCompletedAndExistingDatabaseKept)
{
    ASSERT_TRUE(QDir().mkdir(packagePath()));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
    EXPECT_EQ(readTestFile(packageDatabasePath()), readTestFile(QStringLiteral(":/Accounts.db")));

    // Deliberately not a database: the second call must succeed and keep the file whatever it
    // contains, and an overwrite by the template would show at once.
    ASSERT_TRUE(writeTestFile(packageDatabasePath(), "the user's data"));
    EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
    EXPECT_EQ(readTestFile(packageDatabasePath()), QByteArray("the user's data"));
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMAccountsDocumentPackage, PlainFileInTheWayIsLeftUntouched)
{
    ASSERT_TRUE(writeTestFile(packagePath(), "not a package"));
    TestLogCapture log;
    EXPECT_FALSE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
    EXPECT_EQ(names(), QStringList{QStringLiteral("folderIsAFile")});
    EXPECT_EQ(readTestFile(packagePath()), QByteArray("not a package"));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Unable to create Accounts package folder because there's already a file with that name.")));
}

TEST_F(TLMAccountsDocumentPackage, FolderThatCannotBeMadeFails)
{
    // No intermediate folders are made.
    const QString nested = path("missing/Money.tlaccounts");
    EXPECT_FALSE(TLMAccountsDocument::createAccountsPackageAtPath(nested));
    EXPECT_EQ(names(), QStringList{QStringLiteral("unableToCreateDocument")});
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

TEST_F(TLMAccountsDocumentPackage, FailedTemplateCopyFailsAndKeepsTheFolder)
{
    // A dangling link where the database goes: nothing readable is there, and nothing may be
    // written through it.
    ASSERT_TRUE(QDir().mkdir(packagePath()));
    // symlink() takes the target first. The link occupies the database's name although
    // QFileInfo::exists(), which follows links, would report nothing there.
    ASSERT_EQ(::symlink(qPrintable(path("nowhere")), qPrintable(packageDatabasePath())), 0);
    TestLogCapture log;
    EXPECT_FALSE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
    EXPECT_EQ(names(), QStringList{QStringLiteral("unableToCreateDocumentDatabase")});
    // The failure doesn't roll back the folder step.
    EXPECT_TRUE(QFileInfo(packagePath()).isDir());
    // A copy that followed the link would have created this file.
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
}

TEST_F(TLMAccountsDocumentPackage, PackagesAreMarkedByBeingFolders)
{
    // Nothing has been made at this path, so success can't depend on a package being there.
    EXPECT_TRUE(TLMAccountsDocument::setPackageBitForDocumentAtURL(QUrl::fromLocalFile(packagePath())));
}

TEST_F(TLMAccountsDocumentPackage, DeferredPathsAreKeptUntilReplaced)
{
    TLMAccountsDocument::setDeferredWorkingDatabasePath(path("merged"), packageDatabasePath());
    EXPECT_EQ(TLMAccountsDocument::deferredWorkingDatabasePath(), path("merged"));
    EXPECT_EQ(TLMAccountsDocument::deferredActualDatabasePath(), packageDatabasePath());
    // The paths are static and outlive this test, so emptying them also keeps them from reaching
    // later tests in the same process.
    TLMAccountsDocument::setDeferredWorkingDatabasePath(QString(), QString());
    EXPECT_TRUE(TLMAccountsDocument::deferredWorkingDatabasePath().isEmpty());
    EXPECT_TRUE(TLMAccountsDocument::deferredActualDatabasePath().isEmpty());
}

// A document on a package whose database holds `contents`, with its working file at a known path.
class TLMAccountsDocumentWorkingCopy : public TLMAccountsDocumentPackage
{
protected:
    // The package database is plain text here, enough for tests that just compare bytes; a test
    // that opens it must put a real database there first. Setting the working path creates no
    // file, so each test decides what the copy finds at that path.
    void SetUp() override
    {
        TLMAccountsDocumentPackage::SetUp();
        ASSERT_TRUE(QDir().mkdir(packagePath()));
        ASSERT_TRUE(writeTestFile(packageDatabasePath(), "package database"));
        document.setFileURL(QUrl::fromLocalFile(packagePath()));
        document.setWorkingDatabasePath(path("working"));
    }

    // Used after failed copies too: the document must then hold the date of whatever is still at
    // the working path. The assertion inside ends this helper, not the calling test.
    void expectRecordedDateIsTheWorkingFiles()
    {
        const std::optional<double> date = QVFileModificationDateAtPath(path("working"));
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(document.workingDatabaseModifiedDateBeforeUserInteraction(), *date);
    }

    // Belongs to the derived fixture, so it is destroyed before the base's temporary folder is
    // removed from under it.
    TLMAccountsDocument document;
};

TEST_F(TLMAccountsDocumentWorkingCopy, CopyReplacesAnExistingWorkingFile)
{
    // At 49 bytes against the package's 16, this text would leave a tail behind if the copy wrote
    // over it without truncating.
    ASSERT_TRUE(writeTestFile(path("working"), "stale working database, longer than the package's"));
    ASSERT_TRUE(document._copyActualDatabaseToWorkingDatabase());
    EXPECT_EQ(readTestFile(path("working")), QByteArray("package database"));
    // Read and write for the owner, nothing for group or others.
    EXPECT_EQ(testPermissions(path("working")), 0600);
    expectRecordedDateIsTheWorkingFiles();
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMAccountsDocumentWorkingCopy, WorkingFileThatCannotBeRemovedStaysAsItWas)
{
    // A folder (not empty) at the working path cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(path("working/inside")));
    // Taken after the inner folder is made, since adding an entry changes the modification date of
    // the folder that holds it.
    const std::optional<double> before = QVFileModificationDateAtPath(path("working"));
    EXPECT_FALSE(document._copyActualDatabaseToWorkingDatabase());
    EXPECT_EQ(names(), QStringList{QStringLiteral("unableToRemoveFile")});
    EXPECT_TRUE(QFileInfo(path("working/inside")).isDir());
    EXPECT_EQ(QVFileModificationDateAtPath(path("working")), before);
    expectRecordedDateIsTheWorkingFiles();
}

TEST_F(TLMAccountsDocumentWorkingCopy, UnreadablePackageDatabaseLeavesTheWorkingFile)
{
    // A folder under the database's name exists but can't be read as a file, even by root, whom
    // permission bits wouldn't stop. This differs from a missing database, which is not reported
    // as an error.
    ASSERT_TRUE(QFile::remove(packageDatabasePath()));
    ASSERT_TRUE(QDir().mkdir(packageDatabasePath()));
    ASSERT_TRUE(writeTestFile(path("working"), "working database"));
    EXPECT_FALSE(document._copyActualDatabaseToWorkingDatabase());
    EXPECT_EQ(names(), QStringList{QStringLiteral("unableToReadDatabase")});
    // The source has to prove readable before the old working file is given up.
    EXPECT_EQ(readTestFile(path("working")), QByteArray("working database"));
    expectRecordedDateIsTheWorkingFiles();
}

TEST_F(TLMAccountsDocumentWorkingCopy, CopyThatCannotBeMadeDurableLeavesTheWorkingFileAsItWas)
{
    ASSERT_TRUE(writeTestFile(path("working"), "working database"));
    // The callback answers EIO for every sync step and 0 for the others. The recorder is a named
    // object so that it lives through the copy; a temporary would be gone at the end of this
    // statement.
    const FileStepRecorder failing([](FileStepRecorder::FileStep step, const QString &) {
        return step == FileStepRecorder::FileStep::Sync ? EIO : 0;
    });
    TestLogCapture log;
    EXPECT_FALSE(document._copyActualDatabaseToWorkingDatabase());
    EXPECT_EQ(names(), QStringList{QStringLiteral("unableToCopyFile")});
    EXPECT_EQ(readTestFile(path("working")), QByteArray("working database"));
    // Nothing is left beside it under a hidden name.
    EXPECT_EQ(QDir(folder.path())
                  .entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(TLMAccountsDocumentWorkingCopy, NothingToCopyFromIsNoError)
{
    // Two cases follow: a package without a database, then a document without a URL. Both return
    // false, but neither records an error, so callers can't take false alone as a reported
    // failure.
    ASSERT_TRUE(QFile::remove(packageDatabasePath()));
    EXPECT_FALSE(document._copyActualDatabaseToWorkingDatabase());
    document.setFileURL(QUrl());
    EXPECT_FALSE(document._copyActualDatabaseToWorkingDatabase());
    EXPECT_TRUE(actual().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("working")));
}

TEST_F(TLMAccountsDocumentWorkingCopy, OpenDocumentCopiesUnderCoordination)
{
    document.setOpeningState(TLMAccountsDocument::openingStateOpen);
    // With no other holder the copy goes through. It also puts "package database" into the working
    // file, the content the last check expects to find unchanged.
    EXPECT_TRUE(document._copyActualDatabaseToWorkingDatabase());

    // Another holder's exclusive lock on the package keeps the copy from running.
    const int holder = ::open(qPrintable(packagePath()), O_RDONLY);
    ASSERT_GE(holder, 0);
    // A flock lock belongs to the open file description, so it conflicts with a separate open of
    // the same folder even within one process.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // The wait is a static setting shared by the whole process, so it is saved here and put back
    // after the blocked copy. The 50 ms keeps the test from sitting out the normal wait.
    const int wait = QVFileCoordinator::waitMilliseconds();
    QVFileCoordinator::setWaitMilliseconds(50);
    // Makes a copy that ignored the lock visible: the working file would then read "changed
    // elsewhere".
    ASSERT_TRUE(writeTestFile(packageDatabasePath(), "changed elsewhere"));
    EXPECT_FALSE(document._copyActualDatabaseToWorkingDatabase());
    QVFileCoordinator::setWaitMilliseconds(wait);
    ::close(holder);

    EXPECT_EQ(names(), QStringList{QStringLiteral("unableToPerformCoordinatedFileOperation")});
    EXPECT_EQ(readTestFile(path("working")), QByteArray("package database"));
}

TEST_F(TLMAccountsDocumentWorkingCopy, DatabaseIsClosedBeforeTheCopyAndOpensTheNewFile)
{
    // createAccountsPackageAtPath() keeps an existing database, so the plain text from SetUp() has
    // to go before the template can take its place.
    ASSERT_TRUE(QFile::remove(packageDatabasePath()));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(packagePath()));
    ASSERT_NE(document.database(), nullptr);
    // The edit goes to the working file alone; the package keeps the template's value, which lets
    // the query below tell the two files apart.
    ASSERT_EQ(
        QVsqlite3_exec(document.database(), "UPDATE general SET documentID='edited in the working file'"),
        SQLITE_OK);
    ASSERT_TRUE(document._copyActualDatabaseToWorkingDatabase());

    sqlite3_stmt *statement = nullptr;
    // Asks the document for the database again instead of reusing an earlier pointer, because the
    // copy closes that connection.
    ASSERT_EQ(QVsqlite3_prepare_v2(document.database(), "SELECT documentID FROM general", -1, &statement),
              SQLITE_OK);
    ASSERT_EQ(QVsqlite3_step(statement), SQLITE_ROW);
    // A connection left open on the replaced file would still read the removed file's data on a
    // POSIX system, and the edited value would come back.
    EXPECT_NE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))),
              QStringLiteral("edited in the working file"));
    // Finalizing also frees the column's text, so the QString had to be made from it before this
    // point.
    QVsqlite3_finalize(statement);
}

// A database of the template's layout with `creators` rows; `sql` runs on it afterwards.
QString makePackageDatabase(const QString &path, int creators, const char *sql = nullptr)
{
    // Failure is reported as a null string, which callers test with isEmpty(); success returns the
    // path that was passed in.
    if (!TLMCopyTemplateDatabaseToPath(path))
        return QString();
    sqlite3 *database = nullptr;
    if (sqlite3_open(qPrintable(path), &database) != SQLITE_OK)
        return QString();
    // Each row gets a random 16-byte blob and its index, so 2 creators give rows numbered 0 and 1.
    // Any rows in the template itself would come on top of this count.
    for (int i = 0; i < creators; ++i) {
        const QByteArray insert =
            QByteArray("INSERT INTO creators VALUES (randomblob(16),") + QByteArray::number(i) + ")";
        sqlite3_exec(database, insert.constData(), nullptr, nullptr, nullptr);
    }
    if (sql)
        sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
    sqlite3_close(database);
    return path;
}

qint64 freePages(const QString &path)
{
    sqlite3 *database = nullptr;
    sqlite3_open(qPrintable(path), &database);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(database, "PRAGMA freelist_count", -1, &statement, nullptr);
    const qint64 pages = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return pages;
}

class TLMAccountsDocumentVacuum : public TestErrorScopes, public ::testing::WithParamInterface<int>
{
};

TEST_P(TLMAccountsDocumentVacuum, CompactsWhenTheCreatorCountIs5Modulo6)
{
    const int creators = GetParam();
    QTemporaryDir folder;
    // Pages freed by a removal stay in the file until a vacuum.
    const QString database =
        makePackageDatabase(folder.filePath(QStringLiteral("Accounts.db")), creators,
                            "CREATE TABLE filler (data BLOB); "
                            "INSERT INTO filler VALUES (zeroblob(200000)); DROP TABLE filler;");
    ASSERT_FALSE(database.isEmpty());
    // Without free pages to begin with, the comparison after the vacuum would hold for no rule at
    // all. The 200000-byte blob exceeds SQLite's largest page size, 65536, so dropping its table
    // frees several pages.
    ASSERT_GT(freePages(database), 0);

    // Expected to be true for every count: leaving the file as it is under the rule counts as
    // success.
    EXPECT_TRUE(TLMAccountsDocument::vacuumDatabaseAtFilePath(database));
    EXPECT_EQ(freePages(database) == 0, creators % 6 == 5);
    EXPECT_TRUE(actual().isEmpty());
}

// The remainders modulo 6 are 0, 5, 0, 5 and 5, so 5, 11 and 17 must compact while 0 and 6 must
// keep their free pages.
INSTANTIATE_TEST_SUITE_P(Counts, TLMAccountsDocumentVacuum, ::testing::Values(0, 5, 6, 11, 17));

TEST_F(TLMAccountsDocumentPackage, VacuumFailsWithoutACreatorsTable)
{
    const QString database = makePackageDatabase(path("Accounts.db"), 0, "DROP TABLE creators");
    EXPECT_FALSE(TLMAccountsDocument::vacuumDatabaseAtFilePath(database));
    // The parent folder is missing too, so SQLite can't simply create an empty database at this
    // path.
    EXPECT_FALSE(TLMAccountsDocument::vacuumDatabaseAtFilePath(path("missing/Accounts.db")));
    EXPECT_FALSE(actual().isEmpty());
}

// The fields apply in a fixed order: `fileBytes` replaces everything else; otherwise `sql` runs on
// the template copy first and `corrupt` is applied to the result.
struct DamageCase
{
    // Becomes part of the test's name, so it must be unique and limited to letters, digits and
    // underscores.
    const char *name;
    const char *sql;       // run on a template copy; null: see `corrupt` and `fileBytes`
    const char *corrupt;   // the table whose first page is overwritten
    const char *fileBytes; // the whole file instead of a database
    bool damaged;
};

class TLMAccountsDocumentPackageDamage : public TestErrorScopes,
                                         public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(TLMAccountsDocumentPackageDamage, GeneralAndCreatorsMustOpenCheckAndRead)
{
    const DamageCase &c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Accounts.db"));
    if (c.fileBytes) {
        ASSERT_TRUE(writeTestFile(path, c.fileBytes));
    } else {
        ASSERT_FALSE(makePackageDatabase(path, 2, c.sql).isEmpty());
        if (c.corrupt) {
            ASSERT_TRUE(corruptTableOnFile(path, c.corrupt));
        }
    }
    // Read after the damage is done, so the last comparison shows that the check itself neither
    // repairs nor alters the file.
    const QByteArray before = readTestFile(path);
    EXPECT_EQ(TLMAccountsDocument::_databaseAtPathIsDamagedBeyondRepair(path), c.damaged);
    // Errors are tied to the verdict both ways: a damaged file must record at least one, a usable
    // file none.
    EXPECT_EQ(!actual().isEmpty(), c.damaged);
    EXPECT_EQ(readTestFile(path), before);
}

// Damage in another table, such as accounts, doesn't count. The general table must hold exactly
// one row: the DELETE leaves 0 and the INSERT from itself makes 2, and both are damage. Its
// dataVersion must be a number, so NULL and 'new' fail as well.
const DamageCase damageCases[] = {
    {"Intact", "", nullptr, nullptr, false},
    {"OtherTableDamaged", nullptr, "accounts", nullptr, false},
    {"GeneralPageDamaged", nullptr, "general", nullptr, true},
    {"GeneralMissing", "DROP TABLE general", nullptr, nullptr, true},
    // It passes its check, but reading it fails.
    {"GeneralUnreadable",
     "CREATE TABLE gone (x); DROP TABLE general; CREATE VIEW general AS SELECT * FROM gone; DROP TABLE gone",
     nullptr, nullptr, true},
    {"GeneralRowMissing", "DELETE FROM general", nullptr, nullptr, true},
    {"TwoGeneralRows", "INSERT INTO general SELECT * FROM general", nullptr, nullptr, true},
    {"DataVersionMissing", "UPDATE general SET dataVersion=NULL", nullptr, nullptr, true},
    {"DataVersionNotANumber", "UPDATE general SET dataVersion='new'", nullptr, nullptr, true},
    {"CreatorsPageDamaged", nullptr, "creators", nullptr, true},
    {"CreatorsMissing", "DROP TABLE creators", nullptr, nullptr, true},
    {"NotADatabase", nullptr, nullptr, "plain text, no database", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, TLMAccountsDocumentPackageDamage, ::testing::ValuesIn(damageCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TLMAccountsDocumentPackage, MissingDatabaseIsDamagedBeyondRepair)
{
    EXPECT_TRUE(TLMAccountsDocument::_databaseAtPathIsDamagedBeyondRepair(path("Accounts.db")));
    // SQLite's plain open creates a missing file, so the check must not leave an empty database
    // behind.
    EXPECT_FALSE(QFileInfo::exists(path("Accounts.db")));
}

// Installs itself as the shared preferences while it lives and resets them to null when destroyed,
// so no dangling pointer stays behind. Two instances at once would interfere: the second replaces
// the first, and either one's end clears the setting.
class RecordingPreferences : public TLMAccountsDocumentPreferences
{
public:
    RecordingPreferences() { setSharedPreferences(this); }
    ~RecordingPreferences() override { setSharedPreferences(nullptr); }
    void setAccountsFileLocation(const QString &path) override { location = path; }
    int backupInterval() const override { return 7; }
    QString location;
};

TEST_F(TLMAccountsDocumentPackage, LastDocumentIsRememberedByItsPath)
{
    // Declared before the document, so it is destroyed after it and stays installed for the
    // document's whole life.
    RecordingPreferences preferences;
    TLMAccountsDocument document;
    document.setFileURL(QUrl::fromLocalFile(packagePath()));
    document.updateLastAccountsFileBookmark();
    EXPECT_EQ(preferences.location, packagePath());
    // The path must arrive in two places: the preferences object and the user defaults, under a
    // key that starts with the bundle identifier.
    EXPECT_EQ(QVUserDefaults::objectForKey(QVTemporaryDirectoryManager::bundleIdentifier() +
                                           QStringLiteral("-lastAccountsFileLocation"))
                  .toString(),
              packagePath());

    // Every save remembers the document again: the unchanged path leaves the settings file alone
    // (it is rewritten whole, as a new file, when written).
    const QString settingsFile = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("Quorvex"), QStringLiteral("Tallomir"))
                                     .fileName();
    // A file rewritten as a new one gets another inode, which makes the number a sign of writing
    // that doesn't depend on timestamp resolution. A failed stat() gives 0.
    const auto inode = [&] {
        struct stat status = {};
        return ::stat(QFile::encodeName(settingsFile).constData(), &status) == 0 ? status.st_ino : 0;
    };
    const auto before = inode();
    // Rules out a missing settings file, for which two results of 0 would compare equal and prove
    // nothing.
    ASSERT_NE(before, 0u);
    document.updateLastAccountsFileBookmark();
    EXPECT_EQ(inode(), before);
}

} // namespace

// Opening a package with stray copies of its database beside "Accounts.db", with the program's own
// merge engine: what they hold reaches the document and the package, and they go only once merged.

#include "foundation/diagnostics/QVErrorController.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/TestUpgradeFixtures.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One entry in an account of its own, and a record of a change made on another machine.
constexpr const char *strayRecords =
    "INSERT INTO accounts (name,creator,number,currency,modifiedDate) VALUES ('Savings',0,2,'USD',1);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) VALUES "
    "(0,2,0,5,3,1);"
    "INSERT INTO modifications (clientID,modifiedDate) VALUES ('another machine',100);";

// Gives each test a new package in a temporary folder, with the real merger installed. Tests make
// stray copies in it first and open it afterwards, since the merge happens during the open; shown
// counts the errors displayed and prompter.asked holds the questions put to the user.
class TLMOpeningStrayCopies : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        QVErrorController::setDisplayHandler([this](QVErrorController &, QObject *) { ++shown; });
        TLMInstallDatabaseMerger();
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
    }
    void TearDown() override
    {
        // The merger and the display handler are set for the whole process and the handler
        // captures this fixture, so both are cleared before it goes away.
        TLMAccountsDocument::setDatabaseMerger({});
        QVErrorController::setDisplayHandler(nullptr);
        TestErrorScopes::TearDown();
    }

    QString inPackage(const char *name) const { return QDir(package).filePath(QString::fromUtf8(name)); }

    // A copy of the package's database under another name, with `sql` run on it.
    QString makeStrayCopy(const char *name, const char *sql) const
    {
        const QString path = inPackage(name);
        // EXPECT is used because an ASSERT needs a function that returns void.
        EXPECT_TRUE(QFile::copy(inPackage("Accounts.db"), path));
        execOnFile(path, sql);
        return path;
    }

    bool open(TLMAccountsDocument &document)
    {
        // The working database lies outside the package, so a test can check the merge there and
        // the copying back to Accounts.db separately.
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working")));
        QVDocumentStatus status;
        return document.readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status);
    }

    QTemporaryDir folder;
    // Built from folder, which must therefore stay declared before it.
    const QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
    TestPrompter prompter;
    int shown = 0;
};

TEST_F(TLMOpeningStrayCopies, AStrayCopyIsMergedCopiedBackAndRemovedAndTheDatabaseInOtherLettersStays)
{
    // The small first letter doesn't keep this from counting as a stray copy; ACCOUNTS.DB below
    // differs from the database's name in letter case alone and must be left as it is. The two can
    // lie side by side only where file names are case-sensitive; elsewhere the copying in
    // makeStrayCopy fails.
    const QString stray = makeStrayCopy("accounts 2.db", strayRecords);
    const QString otherCase =
        makeStrayCopy("ACCOUNTS.DB", "UPDATE general SET documentID='another document'");
    // Read after the SQL ran, so that the later comparison covers just what the open does.
    const QByteArray otherCaseBytes = readTestFile(otherCase);

    TLMAccountsDocument document;
    ASSERT_TRUE(open(document));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(stray));
    EXPECT_EQ(readTestFile(otherCase), otherCaseBytes);
    for (const QString &database : {document.workingDatabasePath(), inPackage("Accounts.db")}) {
        EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM entries WHERE number=5"), QStringLiteral("1"))
            << database.toStdString();
        // ACCOUNTS.DB is the one file that was given this identifier, so finding it here would
        // mean that the file was merged or took the database's place.
        EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM general WHERE documentID='another document'"),
                  QStringLiteral("0"))
            << database.toStdString();
    }
    // The merges keep this opening's creator in the general row.
    const uint8_t *creator = document.creatorsController().creatorAtIndex(document.ideeGenerator().creator());
    ASSERT_NE(creator, nullptr);
    // SQLite's hex() writes capitals and toHex() small letters, hence toUpper(); the 16 bytes give
    // 32 digits.
    EXPECT_EQ(textOnFile(inPackage("Accounts.db"), "SELECT hex(creator) FROM general"),
              QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(creator), 16).toHex().toUpper()));
}

TEST_F(TLMOpeningStrayCopies, AStrayCopyThatChangesWhileTheOpenMergesItStays)
{
    const QString stray = makeStrayCopy("accounts 2.db", strayRecords);
    // A syncing service writes the stray copy again just after the merge read it.
    TLMAccountsDocument::setDatabaseMerger({[&](TLMAccountsDocument &document, const QString &path) {
                                                // The real merge runs first, so the copy is read
                                                // before it grows by four bytes. A call for the
                                                // package's own Accounts.db leaves the stray copy
                                                // alone, so the change follows a merge of the copy
                                                // itself. The lambda refers to the local stray,
                                                // which is another reason why TearDown must replace
                                                // the merger.
                                                const bool merged = TLMSyncWithDatabaseAtPath(document, path);
                                                QFile file(stray);
                                                if (path != inPackage("Accounts.db") &&
                                                    file.open(QIODevice::Append))
                                                    file.write("more");
                                                return merged;
                                            },
                                            TLMMergeIntoWorkingDatabase});

    TLMAccountsDocument document;
    ASSERT_TRUE(open(document));
    // Its entry has reached the document, but the file now differs from what was merged, and
    // removing it could lose the later change.
    EXPECT_TRUE(QFile::exists(stray));
    EXPECT_EQ(textOnFile(inPackage("Accounts.db"), "SELECT count(*) FROM entries WHERE number=5"),
              QStringLiteral("1"));
}

TEST_F(TLMOpeningStrayCopies, LinksAndPipesUnderAStrayCopyNameAreLeftAloneAndTheOpenGoesOn)
{
    // A database outside the package with entries of its own, which no merge may take or remove.
    const QString outside = folder.filePath(QStringLiteral("outside.db"));
    ASSERT_TRUE(QFile::copy(inPackage("Accounts.db"), outside));
    execOnFile(outside, strayRecords);
    const QByteArray outsideBytes = readTestFile(outside);
    // The name would count as a stray copy, and the target holds the same document with one more
    // entry, so a merge that followed the link would show as entry 5 below.
    const QString link = inPackage("Accounts 2.db");
    const QString pipe = inPackage("Accounts 3.db");
    ASSERT_TRUE(QFile::link(outside, link));
    // Opening a pipe for reading waits for a writer, and none comes here, so an open that tried to
    // read this one would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    TLMAccountsDocument document;
    ASSERT_TRUE(open(document));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(pipe));
    EXPECT_EQ(readTestFile(outside), outsideBytes);
    EXPECT_EQ(textOnFile(inPackage("Accounts.db"), "SELECT count(*) FROM entries WHERE number=5"),
              QStringLiteral("0"));
}

TEST_F(TLMOpeningStrayCopies, AStrayCopyFromANewerVersionRefusesTheOpenAndStays)
{
    // 29 is one above the version 28 that upgraded databases end at, so the program can't read
    // this copy.
    const QString stray = makeStrayCopy("Accounts (conflicted copy).db", "UPDATE general SET dataVersion=29");
    const QByteArray strayBytes = readTestFile(stray);

    TLMAccountsDocument document;
    EXPECT_FALSE(open(document));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(
        prompter.asked[0].statement.endsWith(QStringLiteral("on another device and can't be opened.")))
        << prompter.asked[0].statement.toStdString();
    EXPECT_EQ(readTestFile(stray), strayBytes);
}

TEST_F(TLMOpeningStrayCopies, AStrayCopyOfAnOlderDataVersionIsUpgradedMergedAndRemoved)
{
    const QString stray = inPackage("accounts 2.db");
    // Builds a database of data version 27 straight at the stray path, so the open has to upgrade
    // it before the merge can take it.
    buildTestUpgradeFixture(27, stray);

    TLMAccountsDocument document;
    ASSERT_TRUE(open(document));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(stray));
    for (const QString &database : {document.workingDatabasePath(), inPackage("Accounts.db")}) {
        EXPECT_EQ(
            textOnFile(database, "SELECT group_concat(name) FROM (SELECT name FROM accounts ORDER BY name)"),
            QStringLiteral("Cash Box,Checking,Savings"))
            << database.toStdString();
        EXPECT_EQ(textOnFile(database, "SELECT dataVersion FROM general"), QStringLiteral("28"));
        // Step 27 put the entry of shifted values right before the merge took it.
        EXPECT_EQ(textOnFile(database, "SELECT checkAddressNumber FROM entries WHERE amount=-7.25"),
                  QStringLiteral("4242"));
    }
}

TEST_F(TLMOpeningStrayCopies, AStrayCopyWhoseUpgradeFailsRefusesTheOpenAndEveryFileStays)
{
    const QString stray = inPackage("accounts 2.db");
    // The upgrade from version 22 fails once the folders table is missing. Both files are read
    // beforehand, as the failed open must leave each of them byte for byte.
    buildTestUpgradeFixture(22, stray, "DROP TABLE folders");
    const QByteArray strayBytes = readTestFile(stray);
    const QByteArray packageBytes = readTestFile(inPackage("Accounts.db"));

    TLMAccountsDocument document;
    EXPECT_FALSE(open(document));
    // The merge shows its errors, and the open the same ones again.
    EXPECT_GE(shown, 1);
    EXPECT_EQ(readTestFile(stray), strayBytes);
    EXPECT_EQ(readTestFile(inPackage("Accounts.db")), packageBytes);
}

// A stray copy with a damaged table: one the repair may empty (its change records) is repaired and
// merged whole, since its records say nothing of what it holds; one that holds entries cannot be
// repaired, so it is moved beside the package as it was and the user is told where.
struct DamagedStrayCopyCase
{
    const char *name;
    const char *damagedTable;
    // True if the repaired copy is expected to be merged, false if it is moved out of the package.
    bool merged;
};

// A class of its own adds the parameter, so the tests above can stay plain TEST_F tests on the
// base.
class TLMOpeningDamagedStrayCopies : public TLMOpeningStrayCopies,
                                     public testing::WithParamInterface<DamagedStrayCopyCase>
{
};

TEST_P(TLMOpeningDamagedStrayCopies, IsMergedAfterARepairOrKeptBesideThePackage)
{
    const QString stray = makeStrayCopy("accounts 2.db", strayRecords);
    ASSERT_TRUE(corruptTableOnFile(stray, GetParam().damagedTable));
    // Taken after the damage, because the copy kept beside the package must equal the damaged
    // file, not a half-repaired one.
    const QByteArray strayBytes = readTestFile(stray);
    // The stray copy's base name, accounts 2, goes into the name of the kept file.
    const QString kept = QDir(folder.path()).filePath(QStringLiteral("Accounts (accounts 2, not merged).db"));

    TLMAccountsDocument document;
    // The open succeeds in both cases; a copy that can't be repaired doesn't stop it, unlike one
    // whose upgrade fails.
    ASSERT_TRUE(open(document));
    EXPECT_FALSE(QFile::exists(stray));
    const QString entries = GetParam().merged ? QStringLiteral("1") : QStringLiteral("0");
    for (const QString &database : {document.workingDatabasePath(), inPackage("Accounts.db")})
        EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM entries WHERE number=5"), entries)
            << database.toStdString();
    if (GetParam().merged) {
        EXPECT_FALSE(QFile::exists(kept));
        EXPECT_TRUE(prompter.asked.isEmpty());
        return;
    }
    EXPECT_EQ(readTestFile(kept), strayBytes);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement,
              QStringLiteral("Tallomir couldn't merge a damaged copy of \"Accounts\" that was found in the "
                             "document."));
    EXPECT_EQ(prompter.asked[0].message,
              QStringLiteral("The copy is kept in \"%1\", beside the document.").arg(kept));
}

INSTANTIATE_TEST_SUITE_P(Tables, TLMOpeningDamagedStrayCopies,
                         testing::Values(DamagedStrayCopyCase{"ChangeRecords", "modifications", true},
                                         DamagedStrayCopyCase{"Entries", "entries", false}),
                         [](const testing::TestParamInfo<DamagedStrayCopyCase> &info) {
                             // GoogleTest builds the test name from this, so names may hold only
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace

/*
 * Plays both sides of a sync between two documents on local files. The responder prepares a copy
 * of its database as the actual data, the initiator merges it into its own working database and
 * returns the final data, and the responder installs that while keeping its own document row and
 * secrets. The fixture's helpers run these steps, which must come in this order, as each takes the
 * file the previous one made. Other tests spoil a file in transit, or kill the install part of the
 * way, and check what the working database then holds.
 */
#include "sync/TLMSyncExchangedData.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "support/TestClock.h"
#include "support/TestDatabase.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestLogCapture.h"
#include "sync/TLMSyncDatabaseInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Two documents of two computers, each with one account and one entry of its own. Their pair
// secret is "P" repeated; each also shares a secret with a third document.
constexpr const char *responderID = "BBBBBBBB-0000-4000-8000-000000000002";
constexpr const char *initiatorID = "AAAAAAAA-0000-4000-8000-000000000001";

// The account and the entry have the keys 0-1 and 0-10 in both documents, but creator 0 is aaaa…
// here and bbbb… in the other. They are different things with equal numbers, so the merge has to
// renumber one side. The row for the responder carries the pair's secret, the other row a secret
// that must not leave this side.
constexpr const char *initiatorDocument = R"sql(
UPDATE general SET documentID='AAAAAAAA-0000-4000-8000-000000000001', currency='EUR';
INSERT INTO creators VALUES (x'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 0);
INSERT INTO accounts (name,creator,number,currency,modifiedDate) VALUES ('Checking',0,1,'EUR',100);
INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) VALUES (0,1,0,10,10,100);
INSERT INTO synceddocuments VALUES (CAST('BBBBBBBB-0000-4000-8000-000000000002' AS BLOB),20250101,
    x'5050505050505050505050505050505050505050505050505050505050505050');
INSERT INTO synceddocuments VALUES (CAST('CCCCCCCC-initiator-third' AS BLOB),20250202,
    x'4141414141414141414141414141414141414141414141414141414141414141');
)sql";

constexpr const char *responderDocument = R"sql(
UPDATE general SET documentID='BBBBBBBB-0000-4000-8000-000000000002', currency='CHF',
    selectedAccountCreator=0, selectedAccountNumber=1;
INSERT INTO creators VALUES (x'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', 0);
INSERT INTO accounts (name,creator,number,currency,modifiedDate) VALUES ('Savings',0,1,'CHF',100);
INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) VALUES (0,1,0,10,20,100);
INSERT INTO synceddocuments VALUES (CAST('AAAAAAAA-0000-4000-8000-000000000001' AS BLOB),20250101,
    x'5050505050505050505050505050505050505050505050505050505050505050');
INSERT INTO synceddocuments VALUES (CAST('DDDDDDDD-responder-third' AS BLOB),20250303,
    x'4242424242424242424242424242424242424242424242424242424242424242');
)sql";

const QByteArray pairSecret(32, 'P');
const QByteArray initiatorThirdSecret(32, 'A');
const QByteArray responderThirdSecret(32, 'B');

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

// The list of `synceddocuments`, ordered: documentID@syncedDate#the secret's first byte, or "-".
QStringList syncedDocuments(const QString &path)
{
    // The secret is cut to one character, enough to tell the test secrets apart, and coalesce
    // shows a NULL one as a dash.
    return rowsOnFile(path, "SELECT CAST(documentID AS TEXT) || '@' || syncedDate || '#' || "
                            "coalesce(substr(CAST(pairSecret AS TEXT),1,1),'-') FROM synceddocuments "
                            "ORDER BY documentID");
}

// Leaves the database at `path` as a write cut short leaves it: changed pages in the file and the
// journal that takes them back beside it.
void leaveHotJournal(const QString &path)
{
    const QString cut = path + ".cut";
    sqlite3 *database = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &database), SQLITE_OK);
    // A cache of two pages can't hold the 200000-byte blob, so SQLite writes changed pages to the
    // file before the commit, after saving the old ones in the journal. That is the state to copy,
    // while the transaction is still open.
    ASSERT_EQ(
        sqlite3_exec(database,
                     "PRAGMA cache_size=2; BEGIN; UPDATE entries SET amount=99; "
                     "INSERT INTO checkaddresses (creator,number,address) VALUES (0,1,zeroblob(200000));",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    ASSERT_TRUE(QFile::copy(path, cut) && QFile::copy(path + "-journal", cut + "-journal"));
    sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(database);
    // SQLite finds a journal by the database's name plus -journal, so both copies have to be
    // renamed together; the connection is closed by then.
    ASSERT_TRUE(QFile::remove(path) && QFile::rename(cut, path) &&
                QFile::rename(cut + "-journal", path + "-journal"));
}

// Holds one database file for each side and the paths of the two files sent between them. The
// tests work on closed files, as the exchange functions take paths, and each displayed error adds
// to shown.
class TLMSyncExchangedDataTest : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        QVErrorController::setDisplayHandler([this](QVErrorController &, QObject *) { ++shown; });
        // The fixture's own connections are closed, so they hold no locks and the files on disk
        // are complete for the byte comparisons.
        initiator.close();
        responder.close();
    }
    void TearDown() override
    {
        QVErrorController::setDisplayHandler(nullptr);
        for (const QString &path : {actualData, finalData}) {
            if (!path.isEmpty())
                QFile::remove(path);
        }
        TestErrorScopes::TearDown();
    }

    // The names of the errors collected at any depth.
    static QStringList errorNames()
    {
        QStringList names;
        // A std::function, since a lambda can't call itself by name otherwise. Scopes are entered
        // but not named, so a test sees just the errors inside them.
        std::function<void(const QVErrorEntryList &)> collect = [&](const QVErrorEntryList &entries) {
            for (const QVErrorEntryRef &entry : entries) {
                if (entry->isScope())
                    collect(*entry->errors);
                else
                    names.append(entry->name());
            }
        };
        collect(errors().errors());
        return names;
    }

    // The responder's data as it sends it, received whole.
    void prepareActualData()
    {
        actualData = TLMSyncPrepareActualData(responder.path());
        ASSERT_FALSE(actualData.isEmpty());
    }
    QString processActualData() const
    {
        return TLMSyncProcessActualData(initiator.path(), actualData, sizeOf(actualData),
                                        QString::fromLatin1(responderID));
    }
    bool processFinalData() const
    {
        return TLMSyncProcessFinalData(responder.path(), finalData, sizeOf(finalData),
                                       QString::fromLatin1(responderID), QString::fromLatin1(initiatorID));
    }

    // Fixes today at 17 December 2026, which appears as 20261217 in the expected lists.
    const TestClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 0))};
    TestDatabase initiator{TestDatabase::TemplateLayout{}, initiatorDocument};
    TestDatabase responder{TestDatabase::TemplateLayout{}, responderDocument};
    QString actualData, finalData;
    int shown = 0;
    TestLogCapture log;
};

TEST_F(TLMSyncExchangedDataTest, bothSidesEndWithBothEntriesAndEachKeepsItsOwnDocumentRowAndSecrets)
{
    const QByteArray responderBefore = bytesOf(responder.path());
    prepareActualData();
    EXPECT_EQ(bytesOf(responder.path()), responderBefore) << "the working database is only read";
    // The raw bytes are searched, since a secret removed by an UPDATE could still lie in unused
    // parts of the file, where no query sees it.
    EXPECT_EQ(bytesOf(actualData).count(pairSecret), 0);
    EXPECT_EQ(bytesOf(actualData).count(responderThirdSecret), 0);
    EXPECT_EQ(textOnFile(actualData, "SELECT count(*) FROM synceddocuments WHERE pairSecret IS NOT NULL"),
              "0");

    // This step also installs the merged data in the initiator's own database, so the initiator
    // has both entries before the responder gets the final data.
    finalData = processActualData();
    ASSERT_FALSE(finalData.isEmpty());
    ASSERT_TRUE(processFinalData()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(actual().isEmpty());

    for (const QString &path : {initiator.path(), responder.path()}) {
        EXPECT_EQ(rowsOnFile(path, "SELECT amount FROM entries ORDER BY amount"),
                  (QStringList{"10.0", "20.0"}));
        EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), "ok");
    }
    EXPECT_EQ(textOnFile(initiator.path(), "SELECT documentID || currency FROM general"),
              QString::fromLatin1(initiatorID) + "EUR");
    EXPECT_EQ(textOnFile(responder.path(), "SELECT documentID || currency FROM general"),
              QString::fromLatin1(responderID) + "CHF");
    // The merged file numbers the creators as the initiator's does; the selected account is still
    // the responder's own.
    EXPECT_EQ(textOnFile(responder.path(),
                         "SELECT hex(creators.creator) || '/' || selectedAccountNumber FROM "
                         "general JOIN creators ON creators.number=selectedAccountCreator"),
              QString(32, 'B') + "/1");
    // The row for the partner moves from 20250101 to today's date, and the third document of each
    // side stays known to that side alone.
    EXPECT_EQ(syncedDocuments(initiator.path()),
              (QStringList{QString::fromLatin1(responderID) + "@20261217#P",
                           "CCCCCCCC-initiator-third@20250202#A"}));
    EXPECT_EQ(syncedDocuments(responder.path()),
              (QStringList{QString::fromLatin1(initiatorID) + "@20261217#P",
                           "DDDDDDDD-responder-third@20250303#B"}));
    const QByteArray sent = bytesOf(finalData);
    EXPECT_EQ(sent.count(initiatorThirdSecret), 0) << "another pair's secret left this computer";
    EXPECT_EQ(sent.count(responderThirdSecret), 0);
    // The pair's secret is in the file once, in the row for the initiator that the responder is to
    // keep.
    EXPECT_EQ(sent.count(pairSecret), 1);
    for (const QString &path : {initiator.path(), responder.path()})
        EXPECT_FALSE(QFile::exists(path + "-journal"));
}

TEST_F(TLMSyncExchangedDataTest, aJournalLeftBesideTheWorkingDatabaseIsRolledBackBeforeItIsCopied)
{
    // The cut-short write set the amounts to 99 and added a check address, so 20.0 and a count of
    // 0 below show that the journal was played back before the copying.
    leaveHotJournal(responder.path());
    ASSERT_FALSE(HasFatalFailure());
    prepareActualData();
    EXPECT_EQ(textOnFile(actualData, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(rowsOnFile(actualData, "SELECT amount FROM entries"), QStringList{"20.0"});
    EXPECT_EQ(textOnFile(actualData, "SELECT count(*) FROM checkaddresses"), "0");
}

struct PeerListCase
{
    const char *name;
    // Runs on the responder before it prepares its data; it starts by emptying the list, so a case
    // doesn't depend on the one before.
    const char *responderSQL;
    QStringList expected;
};

// The row for the initiator shows P even when the responder lists nobody, so the secret comes from
// the initiator's own list. Two older rows for the initiator become one. The third document keeps
// its date, but its secret was left out when the responder prepared the data.
const PeerListCase peerListCases[] = {
    {"anEmptyListGainsOnlyThisDocument",
     "DELETE FROM synceddocuments",
     {QString::fromLatin1(initiatorID) + "@20261217#P"}},
    {"anOlderRowOfThisDocumentIsReplaced",
     "DELETE FROM synceddocuments; INSERT INTO synceddocuments (documentID,syncedDate) VALUES "
     "(CAST('AAAAAAAA-0000-4000-8000-000000000001' AS BLOB),20200101),"
     "(CAST('AAAAAAAA-0000-4000-8000-000000000001' AS BLOB),20210101)",
     {QString::fromLatin1(initiatorID) + "@20261217#P"}},
    {"theOtherRowsStayWithoutSecrets",
     "DELETE FROM synceddocuments; INSERT INTO synceddocuments VALUES (CAST('DDDDDDDD-responder-third' AS "
     "BLOB),20250303,x'4242424242424242424242424242424242424242424242424242424242424242')",
     {QString::fromLatin1(initiatorID) + "@20261217#P", "DDDDDDDD-responder-third@20250303#-"}},
};

TEST_F(TLMSyncExchangedDataTest, theFinalDataListsTheOtherSidesDocumentsAndThisOneDatedToday)
{
    for (const PeerListCase &test : peerListCases) {
        SCOPED_TRACE(test.name);
        execOnFile(responder.path(), test.responderSQL);
        prepareActualData();
        finalData = processActualData();
        ASSERT_FALSE(finalData.isEmpty());
        EXPECT_EQ(syncedDocuments(finalData), test.expected);
        QFile::remove(actualData);
        QFile::remove(finalData);
    }
}

TEST_F(TLMSyncExchangedDataTest, theOtherSidesGeneralRowIsCopiedColumnByColumnWhateverTheirNames)
{
    // Names that would end or change an unquoted or badly quoted column list.
    for (const QString &path : {initiator.path(), responder.path()})
        execOnFile(path, "ALTER TABLE general ADD COLUMN \"select\" TEXT;"
                         "ALTER TABLE general ADD COLUMN \"odd\"\",name\" TEXT;");
    execOnFile(initiator.path(), "UPDATE general SET \"select\"='mine', \"odd\"\",name\"='mine'");
    execOnFile(responder.path(), "UPDATE general SET \"select\"='theirs', \"odd\"\",name\"='x\"y', "
                                 "selectedAccountNumber=7, appVersion='9.9'");
    prepareActualData();

    finalData = processActualData();
    ASSERT_FALSE(finalData.isEmpty());
    // As the merge left the received file: its creators numbered as in the final data.
    EXPECT_EQ(rowsOnFile(finalData, "SELECT * FROM general"),
              rowsOnFile(actualData, "SELECT * FROM general"));
    // The whole row is the responder's: its odd values, the quote inside x"y included, and its
    // currency.
    EXPECT_EQ(textOnFile(finalData, "SELECT \"select\" || \"odd\"\",name\" || currency FROM general"),
              "theirsx\"yCHF");
    EXPECT_EQ(textOnFile(initiator.path(), "SELECT \"select\" || currency FROM general"), "mineEUR");
}

TEST_F(TLMSyncExchangedDataTest, aGeneralColumnTheOtherSideLacksFailsAfterTheMergedDataIsInstalled)
{
    // The initiator's general table has a column that the received one lacks, so copying the row
    // column by column fails. The merge is installed by then, so the result is empty although the
    // initiator already has both entries.
    execOnFile(initiator.path(), "ALTER TABLE general ADD COLUMN newerSetting TEXT;");
    prepareActualData();

    EXPECT_TRUE(processActualData().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errorNames().contains("unableToExecDatabaseStatement"))
        << errorNames().join(',').toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rowsOnFile(initiator.path(), "SELECT amount FROM entries ORDER BY amount"),
              (QStringList{"10.0", "20.0"}));
    EXPECT_EQ(textOnFile(initiator.path(), "SELECT documentID FROM general"),
              QString::fromLatin1(initiatorID));
}

TEST_F(TLMSyncExchangedDataTest, finalDataShorterThanTheWorkingDatabaseLeavesNoStaleTail)
{
    // Free pages make the responder's file far longer than the rebuilt data it gets back.
    execOnFile(responder.path(), "INSERT INTO checkaddresses (creator,number,address) VALUES "
                                 "(0,1,zeroblob(2000000)); DELETE FROM checkaddresses;");
    // Nothing to put back, so that the installed file is the final data itself.
    execOnFile(responder.path(), "DELETE FROM synceddocuments WHERE pairSecret IS NOT NULL AND "
                                 "documentID<>CAST('AAAAAAAA-0000-4000-8000-000000000001' AS BLOB)");
    prepareActualData();
    finalData = processActualData();
    ASSERT_FALSE(finalData.isEmpty());
    // Without this the test would prove nothing, since writing over a shorter file leaves no tail.
    ASSERT_LT(sizeOf(finalData), sizeOf(responder.path()));

    ASSERT_TRUE(processFinalData()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sizeOf(responder.path()), sizeOf(finalData));
    EXPECT_EQ(textOnFile(responder.path(), "PRAGMA integrity_check"), "ok");
}

TEST_F(TLMSyncExchangedDataTest, theResponderPutsBackItsOwnSecretsAndTakesOnlyThePairsFromTheFinalData)
{
    prepareActualData();
    finalData = processActualData();
    ASSERT_FALSE(finalData.isEmpty());
    // What a careless or hostile initiator could add: secrets for the responder's other documents.
    execOnFile(finalData,
               "UPDATE synceddocuments SET pairSecret=x'5858585858585858585858585858585858585858585858"
               "585858585858585858' WHERE documentID=CAST('DDDDDDDD-responder-third' AS BLOB);"
               "INSERT INTO synceddocuments VALUES (CAST('EEEEEEEE-planted' AS BLOB),20261217,"
               "x'5959595959595959595959595959595959595959595959595959595959595959');");
    // A document the responder synced with after it sent its data.
    execOnFile(responder.path(),
               "INSERT INTO synceddocuments VALUES (CAST('FFFFFFFF-later' AS BLOB),20261216,"
               "x'4343434343434343434343434343434343434343434343434343434343434343');");

    ASSERT_TRUE(processFinalData()) << log.lines().join(QLatin1Char('\n')).toStdString();
    // D gets its own secret back in place of the added one, E is listed but its secret is dropped,
    // and F, which the final data doesn't know, is kept with its date and secret. The row for the
    // initiator carries the pair's secret.
    EXPECT_EQ(
        syncedDocuments(responder.path()),
        (QStringList{QString::fromLatin1(initiatorID) + "@20261217#P", "DDDDDDDD-responder-third@20250303#B",
                     "EEEEEEEE-planted@20261217#-", "FFFFFFFF-later@20261216#C"}));
}

// Each spoils the received file; the receiving side must refuse it, name what failed, tell its
// user and leave its working database as it was.
struct ExchangeRefusalCase
{
    const char *name;
    // Spoils the file and answers the size the sender announced.
    std::function<qint64(const QString &path)> spoil;
    const char *error;
};

// The spoiling SQL, announced as the file then is.
std::function<qint64(const QString &)> withSQL(const char *sql)
{
    return [sql](const QString &path) {
        execOnFile(path, sql);
        // Measured after the SQL, so the size check passes and the refusal comes from what the SQL
        // changed.
        return sizeOf(path);
    };
}

qint64 damageTablePage(const QString &path)
{
    // Pages are counted from 1, so page 3 of 4096 bytes begins at byte 8192. Overwriting its first
    // 64 bytes spoils the header of the table's root page, while the file's length and the schema
    // stay as they were.
    const qint64 page =
        textOnFile(path, "SELECT rootpage FROM sqlite_master WHERE name='entries'").toLongLong();
    const qint64 pageSize = textOnFile(path, "PRAGMA page_size").toLongLong();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize) &&
                file.write(QByteArray(64, char(0xA5))) == 64);
    return file.size();
}

// Half of the file arrived.
qint64 cutShort(const QString &path)
{
    QFile file(path);
    // Taken before the file is cut, so a file of 80 KB is announced as 80 KB and arrives with 40.
    const qint64 announced = file.size();
    EXPECT_TRUE(file.resize(announced / 2));
    return announced;
}

// The cases fall into four kinds, told apart by their errors: a database of the wrong make, one of
// another document, one that is damaged, and one whose length isn't the length announced. The
// journal mode WAL is recorded in the database file, so it lasts after the connection that set it
// is closed.
const ExchangeRefusalCase exchangeRefusalCases[] = {
    {"aTrigger", withSQL("CREATE TRIGGER wipe AFTER INSERT ON entries BEGIN DELETE FROM accounts; END;"),
     "unableToSyncForeignDatabase"},
    {"aView", withSQL("CREATE VIEW everything AS SELECT * FROM entries;"), "unableToSyncForeignDatabase"},
    {"dataVersion27", withSQL("UPDATE general SET dataVersion=27;"), "unableToSyncForeignDatabase"},
    {"aWriteAheadLog", withSQL("PRAGMA journal_mode=WAL;"), "unableToSyncForeignDatabase"},
    {"anotherDocumentIdentifier",
     withSQL("UPDATE general SET documentID='CCCCCCCC-0000-4000-8000-000000000003';"),
     "unableToSyncOtherDocumentDatabase"},
    {"theIdentifierCutShort", withSQL("UPDATE general SET documentID=substr(documentID,1,20);"),
     "unableToSyncOtherDocumentDatabase"},
    {"twoGeneralRows", withSQL("INSERT INTO general SELECT * FROM general;"), "unableToSyncForeignDatabase"},
    {"aDamagedPage", damageTablePage, "unableToSyncDamagedDatabase"},
    {"aShortFile", cutShort, "unableToSyncIncompleteDatabase"},
    {"oneByteMoreAnnounced", [](const QString &path) { return sizeOf(path) + 1; },
     "unableToSyncIncompleteDatabase"},
    // Equal to the file's size in 32 bits.
    {"fourGiBMoreAnnounced", [](const QString &path) { return sizeOf(path) + (qint64(1) << 32); },
     "unableToSyncIncompleteDatabase"},
};

TEST_F(TLMSyncExchangedDataTest, aSpoiledActualDataFileIsRefusedAndTheWorkingDatabaseStays)
{
    const QByteArray before = bytesOf(initiator.path());
    for (const ExchangeRefusalCase &test : exchangeRefusalCases) {
        SCOPED_TRACE(test.name);
        // Errors and the count add up over the fixture's life, so they are cleared for each case.
        errors().removeAllErrors();
        shown = 0;
        prepareActualData();
        const qint64 announced = test.spoil(actualData);
        EXPECT_TRUE(TLMSyncProcessActualData(initiator.path(), actualData, announced,
                                             QString::fromLatin1(responderID))
                        .isEmpty());
        EXPECT_EQ(errorNames(), QStringList{test.error});
        EXPECT_EQ(shown, 1);
        // Equal bytes, not just equal rows: a refused file must not cause a write. The next case
        // relies on it too, as it starts from the same database.
        EXPECT_EQ(bytesOf(initiator.path()), before);
        QFile::remove(actualData);
    }
}

TEST_F(TLMSyncExchangedDataTest, aSpoiledFinalDataFileIsRefusedAndTheWorkingDatabaseStays)
{
    prepareActualData();
    // Made once, because processActualData also changes the initiator; the cases spoil copies of
    // this file instead.
    const QString merged = processActualData();
    ASSERT_FALSE(merged.isEmpty());
    const QByteArray before = bytesOf(responder.path());
    for (const ExchangeRefusalCase &test : exchangeRefusalCases) {
        SCOPED_TRACE(test.name);
        errors().removeAllErrors();
        shown = 0;
        finalData = merged + ".received";
        // QFile::copy doesn't overwrite, so the copy of the case before has to go first.
        QFile::remove(finalData);
        ASSERT_TRUE(QFile::copy(merged, finalData));
        const qint64 announced = test.spoil(finalData);
        EXPECT_FALSE(TLMSyncProcessFinalData(responder.path(), finalData, announced,
                                             QString::fromLatin1(responderID),
                                             QString::fromLatin1(initiatorID)));
        EXPECT_EQ(errorNames(), QStringList{test.error});
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(bytesOf(responder.path()), before);
    }
    QFile::remove(merged);
}

TEST_F(TLMSyncExchangedDataTest, aMissingWorkingDatabaseIsNamedAndNothingIsSentOrMade)
{
    prepareActualData();
    finalData = processActualData();
    ASSERT_FALSE(finalData.isEmpty());
    QFile::remove(responder.path());
    EXPECT_TRUE(TLMSyncPrepareActualData(responder.path()).isEmpty());
    EXPECT_FALSE(processFinalData());
    EXPECT_EQ(errorNames(), (QStringList{"fileDoesNotExist", "fileDoesNotExist"}));
    EXPECT_EQ(shown, 2);
    // SQLite by default creates a missing database when it opens one, so a plain open would show
    // here as a new file.
    EXPECT_FALSE(QFile::exists(responder.path()));
}

} // namespace

// Where the installing child is killed: before the step of that kind on that path.
struct KillPoint
{
    const char *name;
    QVFileManagerPrivate::FileStep step;
    // Whether the step concerns the working database's folder (else any other path).
    bool onFolder;
    // Whether the working database then holds the final data.
    bool installed;
    // Whether the old working database was left with the rollback journal of a write cut short,
    // and the install runs on its own, as the initiator's does (with nothing that reads the old
    // file first).
    bool hotJournal = false;
};

// The rename is the turning point: before it the working path names the old file, after it the new
// one, so the last two cases expect the final data. An old hot journal left beside the new file
// would be rolled back into it and spoil it, so the install has to deal with that journal first.
const KillPoint killPoints[] = {
    {"beforeTheCopyIsSynced", QVFileManagerPrivate::FileStep::Sync, false, false},
    {"beforeTheCopyIsRenamedOverTheWorkingDatabase", QVFileManagerPrivate::FileStep::Rename, false, false},
    {"beforeTheFolderIsSynced", QVFileManagerPrivate::FileStep::Sync, true, true},
    {"beforeTheFolderIsSyncedWithAHotJournal", QVFileManagerPrivate::FileStep::Sync, true, true, true},
};

// Installs the final data, stopping at the kill point to tell the parent, which kills it.
[[noreturn]] void installUntilKilled(const KillPoint &point, const QString &workingPath,
                                     const QString &finalData, int reached)
{
    const QString folder = QFileInfo(workingPath).absolutePath();
    QVFileManagerPrivate::setFileStepHook([&](QVFileManagerPrivate::FileStep step, const QString &path) {
        // The copy and the folder are both synced, so the kind of step alone doesn't pick the
        // point; the second comparison is true when the path is the folder exactly if the case
        // asks for the folder.
        if (step == point.step && (path == folder) == point.onFolder) {
            // One byte tells the parent that the point is reached. The child then waits in a loop,
            // since pause() returns after a handled signal, and the step itself isn't run.
            if (::write(reached, "k", 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        }
        return 0;
    });
    // Installing directly skips the reading of the responder's own rows, which would open the old
    // database and clear its journal before the install saw it.
    const bool done = point.hotJournal ? TLMSyncInstallDatabase(finalData, workingPath)
                                       : TLMSyncProcessFinalData(workingPath, finalData, sizeOf(finalData),
                                                                 QString::fromLatin1(responderID),
                                                                 QString::fromLatin1(initiatorID));
    ::_exit(done ? 3 : 4);
}

TEST_F(TLMSyncExchangedDataTest, anInstallKilledAtAnyStepLeavesTheWorkingDatabaseWholeOldOrNew)
{
    prepareActualData();
    finalData = processActualData();
    ASSERT_FALSE(finalData.isEmpty());
    const QByteArray old = bytesOf(responder.path());
    const QString folder = QFileInfo(responder.path()).absolutePath();
    for (const KillPoint &point : killPoints) {
        SCOPED_TRACE(point.name);
        // An earlier case may have installed the final data, so the old bytes are put back each
        // time.
        QFile::remove(responder.path());
        {
            // The end of the block closes the file, which flushes it before the child reads it.
            QFile restored(responder.path());
            ASSERT_TRUE(restored.open(QIODevice::WriteOnly) && restored.write(old) == old.size());
        }
        if (point.hotJournal)
            leaveHotJournal(responder.path());
        if (HasFatalFailure())
            return;
        int reached[2];
        ASSERT_EQ(::pipe(reached), 0);
        // The child gets a copy of this process and goes straight into the install, which doesn't
        // return, so the rest of the test runs in the parent.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            installUntilKilled(point, responder.path(), finalData, reached[1]);
        char signal = 0;
        ASSERT_EQ(::read(reached[0], &signal, 1), 1);
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(reached[0]);
        ::close(reached[1]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the installing child ended by itself: " << WEXITSTATUS(status);

        // Opening the file also plays back a journal lying beside it, so a wrong one would show
        // here or in the amounts.
        EXPECT_EQ(textOnFile(responder.path(), "PRAGMA integrity_check"), "ok");
        // The old database has just its own 20, the merged one both entries.
        const QStringList amounts = point.installed ? QStringList{"10.0", "20.0"} : QStringList{"20.0"};
        EXPECT_EQ(rowsOnFile(responder.path(), "SELECT amount FROM entries ORDER BY amount"), amounts);
        // What the kill left beside the working database is hidden, never a second database.
        const QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // This covers journals too: one named after the working database has no leading dot and
        // would fail the check.
        for (const QString &name : beside) {
            if (name != QFileInfo(responder.path()).fileName())
                EXPECT_TRUE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
        }
    }
}

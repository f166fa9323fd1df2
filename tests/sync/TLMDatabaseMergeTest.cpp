/*
 * Merges an incoming document file into a receiving one and checks the result, the errors, how
 * often they were shown and what the files hold afterwards. Many tests fill the fixture's two
 * databases and call merge(); those that compare spoiled or older files build their own pair and
 * pass the paths to syncDatabase. The error list and the shown counter outlast one merge, so loops
 * that check them reset both before each case. Refusals are proved by comparing file bytes,
 * successful merges by table dumps or queries.
 */
#include "TestMergeFiles.h"

#include "store/TestUpgradeFixtures.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestTableDump.h"
#include "sync/TLMMergeKinds.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One record of every kind, with child rows, tombstones and the references between them.
constexpr const char *wholeDocument = R"sql(
INSERT INTO creators VALUES (x'00112233445566778899aabbccddeeff', 0);
INSERT INTO accounts (name,creator,number,currency,modifiedDate,defaultDebitTypeCreator,defaultDebitTypeNumber)
    VALUES ('Checking',0,1,'USD',100,0,20);
INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,categoryCreator,categoryNumber,
                     typeCreator,typeNumber,modifiedDate,checkAddressCreator,checkAddressNumber)
    VALUES (0,1,0,10,-5.25,0,30,0,20,100,0,80);
INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,amount)
    VALUES (0,10,0,30,-2.25),(0,10,0,29,-3);
INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate)
    VALUES (0,1,'Fee',0,20,0,0,100);
INSERT INTO schedules (accountCreator,accountNumber,creator,number,modifiedDate) VALUES (0,1,0,40,100);
INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,amount)
    VALUES (0,40,0,30,1);
INSERT INTO summaries (accountCreator,accountNumber,name,creator,number,modifiedDate) VALUES (0,1,'Year',0,50,100);
INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber)
    VALUES ('Home',0,29,100,2147483647,0),('Rent',0,30,100,0,29);
INSERT INTO currencies (code,description,rate,modifiedDate) VALUES ('USD','Dollar',1,100);
INSERT INTO folders (name,creator,number,modifiedDate,accountCreator,accountNumber) VALUES ('Bills',0,60,100,0,1);
INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES ('Big',0,70,0,1,100);
INSERT INTO filterconditiongroups (creator,number,logic,qualifier,filterCreator,filterNumber) VALUES (0,71,0,0,0,70);
INSERT INTO filterconditions (category,logic,qualifier,data,conditiongroupCreator,conditiongroupNumber)
    VALUES (1,0,0,'100',0,71);
INSERT INTO checkaddresses (creator,number,address,checkTo,modifiedDate) VALUES (0,80,'1 Main St','Landlord',100);
INSERT INTO removedentries VALUES (0,11,90);
INSERT INTO removedcategories VALUES (0,31,90);
INSERT INTO removedcurrencies VALUES ('EUR',90);
)sql";

// The tables a dump compares. A table left out, as creators is, can change without the dumps
// noticing. removedtypes gets no row from wholeDocument, so a tombstone the merge adds there would
// show.
constexpr const char *recordTables[] = {"accounts",          "entries",
                                        "splitlineitems",    "types",
                                        "schedules",         "schedulesplitlineitems",
                                        "summaries",         "categories",
                                        "currencies",        "folders",
                                        "filters",           "filterconditiongroups",
                                        "filterconditions",  "checkaddresses",
                                        "removedentries",    "removedcategories",
                                        "removedcurrencies", "removedtypes"};

// Gives one text per table, headed by the table's name, so that a failed comparison of two lists
// tells which table differs.
QStringList tableDumps(const TestDatabase &database)
{
    QStringList dumps;
    for (const char *table : recordTables)
        dumps.append(QString::fromLatin1(table) + QLatin1Char('\n') +
                     TestTableDump(database.handle(), table));
    return dumps;
}

// The inner query sorts the names, so the result does not depend on the order in which the indexes
// were created.
QString indexesOf(const TestDatabase &database)
{
    return database.text("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type='index' "
                         "ORDER BY name)");
}

using TLMDatabaseMergeTest = TestMergeFiles;

// Both files hold the same records with the same dates, so neither side is newer anywhere. The
// merge has to treat a tie as nothing to do: tables, indexes and counters must all show it.
TEST_F(TLMDatabaseMergeTest, aCopyMergedIntoItselfChangesNoRecordAndDecidesNothing)
{
    execBoth(wholeDocument);
    const QStringList before = tableDumps(receiving);
    const QString indexesBefore = indexesOf(receiving);
    TestLogCapture log;

    EXPECT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(tableDumps(receiving), before);
    EXPECT_EQ(indexesOf(receiving), indexesBefore) << "the run's work indexes are gone, the document's stay";
    for (const char *list : {"new", "changed", "removed"}) {
        for (const char *kind : {"Accounts", "Entries", "Types", "Schedules", "Summaries", "Categories",
                                 "Currencies", "Folders", "SmartFolders", "CheckAddresses"}) {
            // Gives lines such as "newAccounts:  0", thirty in all from three lists and ten kinds.
            // A kind the merge stops logging fails here as much as one with a count above zero.
            const QString line = QStringLiteral("%1%2:  0").arg(QLatin1String(list), QLatin1String(kind));
            EXPECT_TRUE(log.contains(line)) << line.toStdString();
        }
    }
    EXPECT_TRUE(actual().isEmpty());
    EXPECT_EQ(shown, 0);
}

// Each spoils one of the two files; the merge must refuse it before writing to either.
struct MergeRefusalCase
{
    const char *name;
    // Gets both files although a case spoils one, so that the same signature serves either side.
    std::function<void(TestDatabase &receiving, TestDatabase &incoming)> spoil;
    // The error name that has to be among those of the merge; others may stand beside it.
    const char *error;
};

// Leaves 4800 bytes of plain text, 400 times 12, where SQLite expects its file header. The
// database is closed first, so that no open connection has its file truncated underneath it. A
// failed open ends just this helper, not the test that called it.
void overwriteWithText(TestDatabase &database)
{
    database.close();
    QFile file(database.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("name,amount\n").repeated(400));
}

// Damage and foreignness are told apart by the error: an index at odds with its table is damage,
// whereas unexpected schema objects, versions or identifiers make a file foreign. For the
// versions, 28 is what an upgrade ends with in a later test, so 29 is one step too new.
const MergeRefusalCase mergeRefusalCases[] = {
    {"incomingIndexDisagreesWithItsTable",
     [](TestDatabase &, TestDatabase &incoming) {
         // The row's creator 1 and number 2 differ on purpose. Its index key was stored under the
         // former definition, and the rewritten one reads keys as number, then creator; with two
         // equal values the swap would go unnoticed.
         incoming.exec("INSERT INTO entries (accountCreator,accountNumber,creator,number) VALUES (0,1,1,2);"
                       "PRAGMA writable_schema=ON;"
                       "UPDATE sqlite_master SET sql='CREATE INDEX entriesIdee on entries(number,creator)' "
                       "WHERE name='entriesIdee';");
         // A connection keeps the schema it has already parsed, so the edited index definition
         // takes effect when the file is opened again.
         incoming.reopen();
     },
     "unableToMergeDamagedDatabase"},
    {"incomingTrigger",
     [](TestDatabase &, TestDatabase &incoming) {
         // SQLite fires a trigger by itself on a write to its table; this one would empty accounts
         // at the first entry inserted.
         incoming.exec("CREATE TRIGGER wipe AFTER INSERT ON entries BEGIN DELETE FROM accounts; END;");
     },
     "unableToMergeForeignDatabase"},
    {"incomingView",
     [](TestDatabase &, TestDatabase &incoming) {
         incoming.exec("CREATE VIEW everything AS SELECT * FROM entries;");
     },
     "unableToMergeForeignDatabase"},
    {"incomingDataVersionTooOldToUpgrade",
     [](TestDatabase &, TestDatabase &incoming) { incoming.exec("UPDATE general SET dataVersion=8;"); },
     "unableToMergeForeignDatabase"},
    {"incomingNewerDataVersion",
     [](TestDatabase &, TestDatabase &incoming) { incoming.exec("UPDATE general SET dataVersion=29;"); },
     "unableToMergeForeignDatabase"},
    {"incomingWithoutGeneralRow",
     [](TestDatabase &, TestDatabase &incoming) { incoming.exec("DELETE FROM general;"); },
     "unableToMergeForeignDatabase"},
    {"incomingTableMissing",
     [](TestDatabase &, TestDatabase &incoming) { incoming.exec("DROP TABLE removedcheckaddresses;"); },
     "unableToMergeForeignDatabase"},
    {"incomingCreatorOfFiveBytes",
     [](TestDatabase &, TestDatabase &incoming) {
         // The identifier in wholeDocument has sixteen bytes, this one five, so the value itself
         // is wrong although the table's layout is right.
         incoming.exec("INSERT INTO creators VALUES (x'0011223344', 1);");
     },
     "unableToMergeForeignDatabase"},
    {"incomingNotADatabase", [](TestDatabase &, TestDatabase &incoming) { overwriteWithText(incoming); },
     "unableToMergeForeignDatabase"},
    {"receivingTrigger",
     [](TestDatabase &receiving, TestDatabase &) {
         // The receiving file is held to the same rule: deleting one type during a merge would
         // otherwise take every account with it.
         receiving.exec("CREATE TRIGGER wipe AFTER DELETE ON types BEGIN DELETE FROM accounts; END;");
     },
     "unableToMergeForeignDatabase"},
};

// Two whole documents, the incoming one changed by `change`, then spoiled, closed and their bytes
// kept, to tell that a refused merge left both files as they were.
struct SpoiledFiles
{
    TestDatabase receiving{TestDatabase::TemplateLayout{}, wholeDocument};
    TestDatabase incoming{TestDatabase::TemplateLayout{}, wholeDocument};
    QByteArray receivingBytes;
    QByteArray incomingBytes;

    // The change goes in before the spoiling, because a spoiled file may no longer accept SQL.
    // Both files are closed before their bytes are read, so that the bytes are those at rest on
    // disk and the merge can open the paths on its own.
    SpoiledFiles(const char *change, const std::function<void(TestDatabase &, TestDatabase &)> &spoil)
    {
        incoming.exec(change);
        spoil(receiving, incoming);
        receiving.close();
        incoming.close();
        receivingBytes = readTestFile(receiving.path());
        incomingBytes = readTestFile(incoming.path());
    }
    void expectUnchanged() const
    {
        // Comparing bytes is stricter than comparing rows: a committed write that put back equal
        // values would still alter the file's pages or header.
        EXPECT_EQ(readTestFile(receiving.path()), receivingBytes);
        EXPECT_EQ(readTestFile(incoming.path()), incomingBytes);
    }
};

TEST_F(TLMDatabaseMergeTest, aForeignOrDamagedFileIsRefusedBeforeEitherFileIsWritten)
{
    for (const MergeRefusalCase &refusal : mergeRefusalCases) {
        SCOPED_TRACE(refusal.name);
        // Gives the merge something to write if it were not refused: categories dated 200 against
        // the receiving 100, and a tombstone dated 300 for the type 20 dated 100. Without such
        // work, unchanged bytes would prove little.
        const SpoiledFiles files("UPDATE categories SET modifiedDate=200, name='Renamed';"
                                 "INSERT INTO removedtypes VALUES (0,20,300);",
                                 refusal.spoil);
        // Errors and the counter are left over from the previous case, whose error could otherwise
        // satisfy the check below.
        errors().removeAllErrors();
        shown = 0;

        EXPECT_EQ(TLMDatabaseMerge::syncDatabase(files.receiving.path(), files.incoming.path()),
                  TLMDatabaseMergeResult::failed);

        EXPECT_TRUE(errorsOfMerge().contains(QString::fromLatin1(refusal.error)))
            << errorsOfMerge().join(' ').toStdString();
        // However many errors a refusal collects, they are shown to the user in one go.
        EXPECT_EQ(shown, 1);
        files.expectUnchanged();
    }
}

// Makes the index of categories by parent list its rows in another order than the table's.
void damageCategoriesIndex(TestDatabase &database)
{
    // Home has the parent (2147483647, 0) and Rent (0, 29). Sorted by creator first, Rent comes
    // first; by number first, Home does, since 0 is below 29. The rewritten definition therefore
    // contradicts the order in which the index is stored.
    database.exec("PRAGMA writable_schema=ON;"
                  "UPDATE sqlite_master SET sql='CREATE INDEX categoriesParentIdee on "
                  "categories(parentNumber,parentCreator)' WHERE name='categoriesParentIdee';");
    // Reopening makes SQLite parse the edited definition; the old connection would go on using the
    // one it knows.
    database.reopen();
}

// Two of the three cases pair the damage with another reason to stop, an unreadable table or a
// cancelled run. The damage has to win over both and be the one error reported.
struct DamagedBesideWorkCase
{
    const char *name;
    std::function<void(TestDatabase &receiving, TestDatabase &incoming)> spoil;
    // Whether the caller's generation is stale from the first checkpoint on.
    bool cancels;
};

const DamagedBesideWorkCase damagedBesideWorkCases[] = {
    {"receivingDamaged", [](TestDatabase &receiving, TestDatabase &) { damageCategoriesIndex(receiving); },
     false},
    {"incomingDamagedAndItsEntriesUnreadable",
     [](TestDatabase &, TestDatabase &incoming) {
         // The new table lacks columns such as accountCreator, so statements that read entries
         // cannot be prepared. On an undamaged file that gives unableToPrepareDatabaseStatement,
         // as a later test shows; here that error must not surface.
         incoming.exec("DROP TABLE entries;"
                       "CREATE TABLE entries (creator integer, number integer, note TEXT);"
                       "INSERT INTO entries VALUES (0,12,'other columns');");
         damageCategoriesIndex(incoming);
     },
     false},
    {"incomingDamagedAndTheRunCancelled",
     [](TestDatabase &, TestDatabase &incoming) { damageCategoriesIndex(incoming); }, true},
};

TEST_F(TLMDatabaseMergeTest, aDamagedFileIsRefusedAloneWhateverTheWorkBesideItsCheckDid)
{
    for (const DamagedBesideWorkCase &damage : damagedBesideWorkCases) {
        SCOPED_TRACE(damage.name);
        // The incoming file gets a creator the receiving one lacks and a newer entry that refers
        // to it. Work done beside the check thus has something to write, and any write that
        // reached the disk would change the bytes.
        const SpoiledFiles files("INSERT INTO creators VALUES (x'ffeeddccbbaa99887766554433221100', 1);"
                                 "UPDATE entries SET modifiedDate=200, creator=1;",
                                 damage.spoil);
        errors().removeAllErrors();
        shown = 0;
        // With generation 7 the checkpoints are asked, and a callback that returns false from the
        // start would end a sound run as cancelled. The expected result is failed all the same, so
        // the damage is not hidden by the cancellation.
        TLMDatabaseMergeOptions options;
        if (damage.cancels)
            options = {7, [](qint64) { return false; }};

        EXPECT_EQ(TLMDatabaseMerge::syncDatabase(files.receiving.path(), files.incoming.path(), options),
                  TLMDatabaseMergeResult::failed);

        // The whole list is compared, not just searched as in the refusal test, so an extra error
        // from the interrupted work fails the case.
        EXPECT_EQ(errorsOfMerge(), QStringList{QStringLiteral("unableToMergeDamagedDatabase")});
        EXPECT_EQ(shown, 1);
        files.expectUnchanged();
    }
}

TEST_F(TLMDatabaseMergeTest, aFileOfAnOlderDataVersionIsUpgradedInPlaceFirstAndMerged)
{
    // Both versions lie below 28, the one the file must have after its upgrade.
    for (const int version : {21, 27}) {
        SCOPED_TRACE(version);
        errors().removeAllErrors();
        shown = 0;
        // Each version gets a fresh pair, since a merge changes the receiving file and would leave
        // the next turn with accounts already in it. The older file is placed in the same folder.
        TestDatabase receivingFile{TestDatabase::TemplateLayout{}, wholeDocument};
        receivingFile.close();
        const QString incomingPath = receivingFile.folder() + QStringLiteral("/older.db");
        buildTestUpgradeFixture(version, incomingPath);

        EXPECT_EQ(TLMDatabaseMerge::syncDatabase(receivingFile.path(), incomingPath),
                  TLMDatabaseMergeResult::merged);

        // The upgrade is made in the incoming file itself, not in a copy, so a successful merge
        // does alter that file on disk.
        EXPECT_EQ(textOnFile(incomingPath, "SELECT dataVersion FROM general"), QStringLiteral("28"));
        // One Checking comes from wholeDocument and the other from the older file: two accounts of
        // equal name stay two records.
        EXPECT_EQ(textOnFile(receivingFile.path(),
                             "SELECT group_concat(name) FROM (SELECT name FROM accounts "
                             "ORDER BY name)"),
                  QStringLiteral("Cash Box,Checking,Checking,Savings"));
        // wholeDocument sets no toFrom, so both entries found here were brought over from the
        // upgraded file.
        EXPECT_EQ(textOnFile(receivingFile.path(), "SELECT count(*) FROM entries WHERE toFrom='Market'"),
                  QStringLiteral("2"));
        EXPECT_TRUE(actual().isEmpty());
        EXPECT_EQ(shown, 0);
    }
}

TEST_F(TLMDatabaseMergeTest, anOlderFileWhoseUpgradeFailsFailsTheMergeWithTheUpgradesErrorsShownOnce)
{
    // The older file takes over the path of the fixture's incoming one, so that merge() picks it
    // up without being told of another path.
    incoming.close();
    QFile::remove(incoming.path());
    buildTestUpgradeFixture(22, incoming.path(), "DROP TABLE folders");
    incoming.reopen();
    const QByteArray receivingBytes = bytesOf(receiving.path());

    EXPECT_EQ(merge(), TLMDatabaseMergeResult::failed);

    EXPECT_FALSE(errorsOfMerge().isEmpty());
    // A failed upgrade has to be reported with its own errors, not reworded as a refusal of a
    // foreign file.
    EXPECT_FALSE(errorsOfMerge().contains(QStringLiteral("unableToMergeForeignDatabase")));
    EXPECT_EQ(shown, 1);
    // The upgrade comes before the first write to the receiving file, so its failure must leave
    // that file byte for byte as it was.
    EXPECT_EQ(bytesOf(receiving.path()), receivingBytes);
}

TEST_F(TLMDatabaseMergeTest, aFailedStepFailsTheMergeAndLeavesNoHalfOfItsTransaction)
{
    // The receiving file refuses a split line without a description: the new entry is copied,
    // then its split line cannot be.
    receiving.exec(
        "DROP TABLE splitlineitems;"
        "CREATE TABLE splitlineitems (entryCreator integer, entryNumber integer, categoryCreator integer,"
        " categoryNumber integer, toFrom TEXT, description TEXT NOT NULL, amount double,"
        " exchangedAmount double);");
    // The split line gives no description, so its column is NULL and breaks the receiving table's
    // NOT NULL rule, while the entry it belongs to can be inserted without trouble.
    incoming.exec(
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,modifiedDate) VALUES (0,1,0,10,1);"
        "INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (0,10,5);");
    TestLogCapture log;

    EXPECT_EQ(merge(), TLMDatabaseMergeResult::failed);

    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
    EXPECT_EQ(shown, 1);
    // The entry had been copied before its split line failed. A count of 0 shows that it was
    // rolled back with it; 1 would mean an entry that has lost its split line.
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM entries"), 0);
    EXPECT_FALSE(receiving.inTransaction());
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().last().endsWith(QStringLiteral(") (0)"))) << log.lines().last().toStdString();
}

TEST_F(TLMDatabaseMergeTest, aMergeThatFailsHalfwayNamesItsErrorInTheMergeScope)
{
    execBoth(wholeDocument);
    // The file is intact as a database but its entries table has other columns, so the failure
    // comes from preparing a statement and not from the damage check.
    incoming.exec("DROP TABLE entries;"
                  "CREATE TABLE entries (creator integer, number integer, note TEXT);"
                  "INSERT INTO entries VALUES (0,12,'other columns');");

    EXPECT_EQ(merge(), TLMDatabaseMergeResult::failed);

    EXPECT_TRUE(errorsOfMerge().contains(QStringLiteral("unableToPrepareDatabaseStatement")))
        << errorsOfMerge().join(' ').toStdString();
    EXPECT_EQ(shown, 1);
}

TEST_F(TLMDatabaseMergeTest, aGenerationThatChangesDuringTheRunCancelsItQuietly)
{
    execBoth(wholeDocument);
    // The date 200 against 100 makes the incoming entry newer, so there is a pending change when
    // the run is cancelled.
    incoming.exec("UPDATE entries SET modifiedDate=200;");
    int asked = 0;
    TestLogCapture log;

    // The third checkpoint finds another generation current.
    const TLMDatabaseMergeResult result = merge({7, [&](qint64 generation) {
                                                     EXPECT_EQ(generation, 7);
                                                     // Returns true at the first and second question and
                                                     // false at the third. The count of exactly 3 below
                                                     // then shows that the run asks nothing more once it
                                                     // has been told to stop.
                                                     return ++asked < 3;
                                                 }});

    EXPECT_EQ(result, TLMDatabaseMergeResult::cancelled);
    EXPECT_EQ(asked, 3);
    // Being overtaken by a newer generation is no error, so nothing is shown to the user.
    EXPECT_EQ(shown, 0);
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_EQ(log.lines().last(),
              QStringLiteral("Canceled syncDatabaseAtPath:%1 withDatabaseAtPath:%2 options:")
                  .arg(receiving.path(), incoming.path()));
    EXPECT_FALSE(receiving.inTransaction());
}

// A generation of -1 or 0 means that the run cannot become stale, so the callback is left alone
// even though one is supplied. It answers true, so the merge completes in each case and the
// callback count is the one difference.
TEST_F(TLMDatabaseMergeTest, checkpointsAreAskedOnlyForAGenerationAboveZero)
{
    const struct
    {
        const char *name;
        qint64 generation;
        bool asked;
    } cases[] = {{"noGeneration", -1, false}, {"generationZero", 0, false}, {"generationSeven", 7, true}};
    for (const auto &options : cases) {
        SCOPED_TRACE(options.name);
        int asked = 0;
        EXPECT_EQ(merge({options.generation,
                         [&](qint64) {
                             ++asked;
                             return true;
                         }}),
                  TLMDatabaseMergeResult::merged);
        EXPECT_EQ(asked > 0, options.asked);
    }
    const QVariantMap job{{QStringLiteral("saveOrSyncID"), 12}};
    EXPECT_EQ(TLMDatabaseMergeOptions::withJob(job, nullptr).saveOrSyncID, 12);
    // A job without the key falls back to -1, which turns the checkpoints off; 0 would do so as
    // well, but the default is fixed here.
    EXPECT_EQ(TLMDatabaseMergeOptions::withJob({}, nullptr).saveOrSyncID, -1);
}

// Guards the hand-written column lists against the schema. A column added to a template table but
// not to its list would otherwise be dropped silently when records are copied.
TEST_F(TLMDatabaseMergeTest, everyCopiedColumnListNamesExactlyTheTemplateTablesColumns)
{
    auto columnsOf = [&](const char *table) {
        const QByteArray sql =
            QByteArray("SELECT group_concat(name) FROM pragma_table_info('") + table + QByteArray("')");
        const QStringList names = receiving.text(sql.constData()).split(QLatin1Char(','));
        return QSet<QString>(names.begin(), names.end());
    };
    // Turns a list into a set, since the order of columns does not matter here. A set swallows
    // repeats, so the sizes are compared first: "a,b,a" has three names but a set of two.
    auto listed = [](const char *columns) {
        const QStringList names = QString::fromLatin1(columns).split(QLatin1Char(','));
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "a column named twice";
        return QSet<QString>(names.begin(), names.end());
    };
    for (const TLMMergeKindDescription &kind : TLMMergeKinds)
        EXPECT_EQ(listed(kind.columns), columnsOf(kind.table)) << kind.table;
    // One list serves the split lines of entries and of schedules, so the two tables must keep
    // identical columns; a column added to one of them fails one of these checks.
    EXPECT_EQ(listed(TLMMergeSplitLineItemColumns), columnsOf("splitlineitems"));
    EXPECT_EQ(listed(TLMMergeSplitLineItemColumns), columnsOf("schedulesplitlineitems"));
    EXPECT_EQ(listed(TLMMergeConditionGroupColumns), columnsOf("filterconditiongroups"));
    EXPECT_EQ(listed(TLMMergeConditionColumns), columnsOf("filterconditions"));
}

} // namespace

/*
 * Runs the database code of an entry against a real SQLite document and checks the rows, the
 * reported errors and the statements executed. An entry is spread over its own row, its split line
 * rows and, once removed, a tombstone, and the tests require these to change together or not at
 * all. Reading is checked one entry at a time, as a whole account and in the older column layout.
 * Later tests cover what an entry object remembers about its stored row on one connection, and how
 * it recovers when that memory no longer matches the tables.
 */
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QRegularExpression>

#include <functional>
#include <utility>

namespace {

// With the clock fixed here, removal dates and touched modification times can be compared with
// exactly 86400.0.
const QDateTime kEntryRowsNow(QDate(2001, 1, 2), QTime(0, 0),
                              Qt::UTC); // 86400 seconds after the reference date

// A document from the template, one account, and an entry of that account with every field set.
class EntryRows : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    EntryRows() : TestDocumentQueries(document) {}

    void SetUp() override
    {
        TestErrorScopes::SetUp();
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
        entry = makeEntry(QVUIIDMake(0, 10000));
    }

    // Apart from the identifier, every entry made here has the same contents, so tests with
    // several entries tell them apart by number. The dates end in .5, which a double holds
    // exactly, so they compare equal after a trip through the database.
    std::shared_ptr<TLMAccountEntry> makeEntry(const QVUIID &idee)
    {
        auto made = std::make_shared<TLMAccountEntry>();
        made->setAccount(&account);
        made->setIdee(idee);
        made->setDate(20240131);
        made->setAmount(-12.5);
        made->setCheckNumber(1001);
        made->setIsDebit(true);
        made->setCategory(QVUIIDMake(3, 4));
        made->setType(QVUIIDMake(5, 6));
        made->setDescription(QStringLiteral("Groceries"));
        made->setToFrom(QStringLiteral("Market"));
        made->setNotes(QStringLiteral("weekly"));
        made->setLinkedExchangedAmount(7.25);
        made->setCheckAddress(QVUIIDMake(9, 10));
        made->setModifiedDate(100.5);
        made->setUserModifiedDate(101.5);
        made->setCreatedDate(99.5);
        // This object is gone when the function returns, yet tests later find its values in the
        // stored row. The entry therefore has to keep the data itself and not this pointer.
        TLMImportIdentificationData import;
        import.setVersion(TLMImportIdentificationData::OFX);
        import.setImportedDate(20240201);
        import.setOriginalDate(20240130);
        import.setOriginalAmount(-12.5);
        import.setOriginalDataHash(QByteArray("\x01\x02\x03", 3));
        made->setImportIdentificationData(&import);
        return made;
    }

    // Every table an entry's writers touch.
    QString tables() const
    {
        // The dumps are joined into one string, so a single comparison shows whether a failed
        // write changed any of the three tables.
        return TestTableDump(db(), "entries") + TestTableDump(db(), "splitlineitems") +
               TestTableDump(db(), "removedentries");
    }

    // The entry read back from its row.
    std::shared_ptr<TLMAccountEntry> readBack(const QVUIID &idee)
    {
        // The reader takes columns by their place, so the query must select exactly the column
        // list that belongs to entryWithSQLite3.
        const QByteArray sql = QByteArray("SELECT ") + TLMAccountEntry::SQLite3ColumnList +
                               " FROM entries WHERE creator=" + QByteArray::number(idee.creator) +
                               " AND number=" + QByteArray::number(idee.number);
        sqlite3_stmt *statement = nullptr;
        // EXPECT is used here because the ASSERT macros return without a value and only compile in
        // functions returning void.
        EXPECT_EQ(sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        // Only the statement is passed in, yet an entry whose split bit is set also comes back
        // with its lines. The statement must stand on a row here and may be finalized only
        // afterwards.
        auto read = TLMAccountEntry::entryWithSQLite3(statement);
        sqlite3_finalize(statement);
        return read;
    }

    // Members are built in this order, so the clock exists before the document is opened. They are
    // destroyed in reverse, so the fixture lets go of its entry before the account and the
    // document disappear.
    TestClock clock{kEntryRowsNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
    std::shared_ptr<TLMAccountEntry> entry;
};

TEST_F(EntryRows, WritingInsertsOneRowThenUpdatesIt)
{
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    // In SQL, joining anything with NULL gives NULL, so one column left unset would spoil the
    // whole string and fail the comparison. The entry has no link and no lines, so its flags are
    // just the debit bit, 1.
    EXPECT_EQ(
        text("SELECT accountCreator||','||accountNumber||','||creator||','||number||','||date||','||"
             "amount||','||checkNumber||','||entryFlags||','||categoryCreator||','||categoryNumber||','||"
             "typeCreator||','||typeNumber||','||description||','||toFrom||','||notes||','||"
             "linkedExchangedAmount||','||folderCreator||','||modifiedDate||','||userModifiedDate||','||"
             "checkAddressCreator||','||checkAddressNumber||','||createdDate||','||"
             "importIdentificationDataVersion||','||importIdentificationDataImportedDate||','||"
             "importIdentificationDataOriginalDate||','||importIdentificationDataOriginalAmount||','||"
             "hex(importIdentificationDataOriginalDataHash) FROM entries"),
        QStringLiteral("1,2,0,10000,20240131,-12.5,1001,1,3,4,5,6,Groceries,Market,weekly,7.25,2147483647,"
                       "100.5,101.5,9,10,99.5,3001,20240201,20240130,-12.5,010203"));
    // Numbers stored as text could give the same joined string above, so the storage class is
    // checked separately.
    EXPECT_EQ(integer("SELECT typeof(amount)='real' AND typeof(modifiedDate)='real' FROM entries"), 1);

    entry->setDescription(QStringLiteral("Groceries and more"));
    // Dropping the import data must also clear its columns in the existing row: the version goes
    // back to 0 and the hash to NULL, and no old value stays behind.
    entry->setImportIdentificationData(nullptr);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    EXPECT_EQ(integer("SELECT count(*) FROM entries"), 1);
    EXPECT_EQ(text("SELECT description||','||importIdentificationDataVersion||','||"
                   "typeof(importIdentificationDataOriginalDataHash) FROM entries"),
              QStringLiteral("Groceries and more,0,null"));
    EXPECT_FALSE(document.file().inTransaction());
    EXPECT_FALSE(errors().hasActualErrors());
}

TEST_F(EntryRows, SplitLinesAreStoredInOrderWithTheRoundedSum)
{
    // A leftover line under this identifier, with no entry row to go with it. The first write of
    // the entry must remove it, or it would show up among the three lines below.
    document.file().exec("INSERT INTO splitlineitems (entryCreator,entryNumber,description) "
                         "VALUES (0,10000,'stale')");
    // This amount must not reach the row: once the entry has lines, their sum is what gets stored.
    entry->setAmount(99);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QStringLiteral("A"), 0.1);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("two"), QStringLiteral("B"), 0.2);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 3), QStringLiteral("three"), QString(), 0.3);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    // The inner query sorts by rowid, which here follows the order of insertion, so the string
    // shows the order in which the lines were written.
    EXPECT_EQ(text("SELECT group_concat(categoryNumber||':'||description||':'||toFrom||':'||amount, ' ') "
                   "FROM (SELECT * FROM splitlineitems ORDER BY rowid)"),
              QStringLiteral("1:one:A:0.1 2:two:B:0.2 3:three::0.3"));
    EXPECT_EQ(text("SELECT amount FROM entries"), QStringLiteral("0.6"));

    const auto read = readBack(entry->idee());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->splitLineItems().size(), 3);
    EXPECT_EQ(read->splitLineItems()[2]->description(), QStringLiteral("three"));
    EXPECT_EQ(read->splitLineItems()[0]->entry(), read.get());
    // Added as doubles, 0.1 + 0.2 + 0.3 gives 0.6000000000000001, which this exact comparison
    // would reject. The sum has to be rounded before it is stored.
    EXPECT_EQ(read->storedAmount(), 0.6);
}

TEST_F(EntryRows, ReadingARowGivesBackTheEntry)
{
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    const auto read = readBack(entry->idee());
    ASSERT_NE(read, nullptr);
    // The two dictionaries are compared whole, so a field that is lost or altered on the way
    // through the row shows up without a check of its own.
    EXPECT_EQ(read->asDictionary(), entry->asDictionary());
    // The reader does not attach an account, so whoever loads an entry this way has to set it.
    EXPECT_EQ(read->account(), nullptr);
    EXPECT_EQ(TLMAccountEntry::entryWithSQLite3(nullptr), nullptr);
}

// Rows written by hand, as older documents and other writers leave them.
TEST_F(EntryRows, ReadingRowsOfEveryShape)
{
    // 512 is the split bit. Row 1 has a line but not the bit, so the line is ignored and 5.5
    // stays. Row 2 has the bit but no line and keeps 7.5. Row 3 has both, so 1.25 + 2 = 3.25
    // replaces its stored 7.5.
    document.file().exec(
        "INSERT INTO entries (creator,number,amount,entryFlags,description,toFrom,notes,"
        "importIdentificationDataVersion,importIdentificationDataImportedDate,"
        "importIdentificationDataOriginalAmount,importIdentificationDataOriginalDataHash) VALUES "
        "(0,1,5.5,0,'plain',NULL,NULL,0,20240101,3.5,x'01'),"
        "(0,2,7.5,512,'split without lines','x','n',NULL,NULL,NULL,NULL),"
        "(0,3,7.5,512,'split','x','n',4001,20240101,3.5,NULL);"
        "INSERT INTO splitlineitems (entryCreator,entryNumber,amount,exchangedAmount) VALUES "
        "(0,1,1,1),(0,3,1.25,1.25),(0,3,2,2)");
    struct Case
    {
        const char *name;
        int number;
        int lines;
        double amount;
        QString notes;
        bool imported;
    };
    const Case cases[] = {
        {"split bit clear ignores line rows; NULL notes read empty; version 0 is no import", 1, 0, 5.5, "",
         false},
        {"split bit set without lines keeps the row's amount", 2, 0, 7.5, "n", false},
        {"split lines give the amount", 3, 2, 3.25, "n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readBack(QVUIIDMake(0, c.number));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->splitLineItems().size(), c.lines);
        EXPECT_EQ(read->amount(), c.amount);
        EXPECT_EQ(read->notes(), c.notes);
        // A null QString compares equal to an empty one, so the comparison above cannot tell them
        // apart. These checks require a NULL column to be read as an empty string that is not
        // null.
        EXPECT_FALSE(read->notes().isNull());
        EXPECT_FALSE(read->toFrom().isNull());
        EXPECT_EQ(read->importIdentificationData() != nullptr, c.imported);
    }
    // The version of row 3 is not 0, so it has import data, although its hash column is NULL. That
    // hash must read as empty and not make the whole import data vanish.
    const auto imported = readBack(QVUIIDMake(0, 3));
    EXPECT_EQ(imported->importIdentificationData()->originalDataHash(), QByteArray());
}

// Older documents keep entries without the folder pair; their rows read into the dictionary form.
TEST_F(EntryRows, RowsOfTheOlderLayoutReadIntoTheDictionaryForm)
{
    // The link fields are set so that they take part in the key by key comparison below.
    entry->setIsLinked(true);
    entry->setLinkedEntry(QVUIIDMake(11, 12));
    entry->setLinkedAccount(QVUIIDMake(13, 14));
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QStringLiteral("A"), -2);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("two"), QStringLiteral("B"), -3);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    // Imitates the older layout on a current table by leaving the folder pair out of the query.
    // Every column after the pair then moves two places forward, which is what the dictionary
    // reader expects.
    const QByteArray sql =
        QByteArray("SELECT ") +
        QByteArray(TLMAccountEntry::SQLite3ColumnList).replace("folderCreator,folderNumber,", "") +
        " FROM entries";
    // Prepares a fresh statement on each call, because the last check calls it again after a table
    // has been dropped.
    const auto readDictionary = [&] {
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        const QVariantMap read = TLMAccountEntry::SQLite3ToEntryDictionary(statement);
        sqlite3_finalize(statement);
        return read;
    };

    const QVariantMap read = readDictionary();
    EXPECT_EQ(read.value(QStringLiteral("account")), QVariant(QVUIIDAdditions::dataWithUIID(account.idee())));
    // The entry was never given a schedule, and the key is still present, holding the identifier
    // 0,0.
    EXPECT_EQ(read.value(QStringLiteral("schedule")),
              QVariant(QVUIIDAdditions::dataWithUIID(QVUIIDMake(0, 0))));
    // Every key the entry's own dictionary holds comes back with the same value.
    const QVariantMap expected = entry->asDictionary();
    // Only the keys of the entry's own dictionary are looped over and the maps are not compared
    // whole, so extra keys in the one read from the row do no harm.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(TLMAccountEntry::SQLite3ToEntryDictionary(nullptr).isEmpty());

    // Without its split lines the dictionary would carry a wrong amount: nothing is read.
    document.file().exec("DROP TABLE splitlineitems");
    // The query on entries still prepares and finds its row, so the failure arises inside the
    // reader when it goes for the split lines. It answers with an empty map and reports the error.
    EXPECT_TRUE(readDictionary().isEmpty());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
}

// The two readers of `entries` take two lists: from the folder pair on, a column stands two places
// earlier in the older one. Each list's enum must name the column its list has at that place.
TEST_F(EntryRows, EachEntryColumnListHasItsOwnNumbers)
{
    // Ties the two lists together: a column added to or moved in one of them must be changed in
    // the other as well.
    EXPECT_EQ(QByteArray(TLMAccountEntry::SQLite3OlderLayoutColumnList),
              QByteArray(TLMAccountEntry::SQLite3ColumnList).replace("folderCreator,folderNumber,", ""));
    using Current = TLMAccountEntry::SQLite3Column;
    using Older = TLMAccountEntry::SQLite3OlderLayoutColumn;
    struct Case
    {
        const char *name;
        int current;
        int older;
    };
    const Case cases[] = {
        {"linkedExchangedAmount", int(Current::linkedExchangedAmount), int(Older::linkedExchangedAmount)},
        {"modifiedDate", int(Current::modifiedDate), int(Older::modifiedDate)},
        {"userModifiedDate", int(Current::userModifiedDate), int(Older::userModifiedDate)},
        {"checkAddressCreator", int(Current::checkAddressCreator), int(Older::checkAddressCreator)},
        {"createdDate", int(Current::createdDate), int(Older::createdDate)},
        {"importIdentificationDataVersion", int(Current::importIdentificationDataVersion),
         int(Older::importIdentificationDataVersion)},
        {"importIdentificationDataOriginalDataHash", int(Current::importIdentificationDataOriginalDataHash),
         int(Older::importIdentificationDataOriginalDataHash)},
    };
    // The statement is prepared but never stepped. Column names are known after preparing, so the
    // check needs no rows in the table.
    const auto columnNames = [&](const char *list) {
        const QByteArray sql = QByteArray("SELECT ") + list + " FROM entries";
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            names.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
        sqlite3_finalize(statement);
        return names;
    };
    const QStringList current = columnNames(TLMAccountEntry::SQLite3ColumnList);
    const QStringList older = columnNames(TLMAccountEntry::SQLite3OlderLayoutColumnList);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each enum number is used as an index into the names SQLite reports. For a number outside
        // the list, value() returns an empty string, so a bad number fails the comparison and does
        // not crash the test.
        EXPECT_EQ(current.value(c.current), QString::fromLatin1(c.name));
        EXPECT_EQ(older.value(c.older), QString::fromLatin1(c.name));
    }
}

TEST_F(EntryRows, RemovingDeletesRowAndLinesAndLeavesATombstone)
{
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QString(), 1);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    // This entry is never written. Removing it must succeed all the same and leave a tombstone,
    // just as for an entry that had a row.
    const auto unstored = makeEntry(QVUIIDMake(0, 20000));
    ASSERT_TRUE(entry->removeFromSQLite3(db()));
    ASSERT_TRUE(unstored->removeFromSQLite3(db()));
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(integer("SELECT count(*) FROM entries") + integer("SELECT count(*) FROM splitlineitems"), 0);
    EXPECT_EQ(text("SELECT group_concat(creator||'-'||number||'@'||removedDate, ' ') FROM removedentries"),
              QStringLiteral("0-10000@86400.0 0-20000@86400.0"));
}

TEST_F(EntryRows, RemovingManyAtOnceIsRemovingEachAlone)
{
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QString(), 1);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    const auto other = makeEntry(QVUIIDMake(0, 20000));
    ASSERT_TRUE(other->writeToSQLite3(db()));
    // A bystander that is not in the list. Its row must survive and it must get no tombstone.
    const auto kept = makeEntry(QVUIIDMake(0, 30000));
    ASSERT_TRUE(kept->writeToSQLite3(db()));
    ASSERT_TRUE(TLMAccountEntry::removeEntriesFromSQLite3({entry, other}, db()));
    EXPECT_EQ(text("SELECT group_concat(number) FROM entries"), QStringLiteral("30000"));
    EXPECT_EQ(integer("SELECT count(*) FROM splitlineitems"), 0);
    EXPECT_EQ(text("SELECT group_concat(creator||'-'||number||'@'||removedDate, ' ') FROM removedentries"),
              QStringLiteral("0-10000@86400.0 0-20000@86400.0"));
    // An empty list leaves nothing to do and counts as success.
    EXPECT_TRUE(TLMAccountEntry::removeEntriesFromSQLite3({}, db()));
}

// A large batch finds the stored lines either from one pass over them or by a look-up per entry,
// by how many lines there are; both remove every line of a removed entry, even lines stored
// behind its back, and keep every other.
TEST_F(EntryRows, RemovingABatchTakesEveryLineOfItsEntriesAndNoOther)
{
    struct Case
    {
        const char *name;
        int keptLines;
    };
    const Case cases[] = {{"few lines stored", 1}, {"many lines stored", 2000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        document.file().exec("DELETE FROM entries; DELETE FROM splitlineitems; DELETE FROM removedentries");
        // One transaction around all the preparation spares a commit per entry. The writers can
        // run inside it because they use savepoints, which nest in an open transaction.
        document.file().exec("BEGIN");
        QList<std::shared_ptr<TLMAccountEntry>> removed;
        for (int number = 1; number <= 100; ++number) {
            removed.append(makeEntry(QVUIIDMake(0, number)));
            // One entry in the middle of the batch has a line that it wrote itself, in contrast to
            // the line added below by plain SQL.
            if (number == 50)
                removed.back()->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("own"), QString(), 1);
            ASSERT_TRUE(removed.back()->writeToSQLite3(db()));
        }
        const auto kept = makeEntry(QVUIIDMake(0, 500));
        ASSERT_TRUE(kept->writeToSQLite3(db()));
        // A line the first entry does not know of, and the kept entry's lines.
        document.file().exec("INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (0,1,2)");
        // The recursive query counts from 1 up to keptLines and inserts one line per number. With
        // 1 only the starting row is produced, since 1 < 1 is false; with 2000 there are 2000
        // lines.
        document.file().exec(QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<")
                                 .append(QByteArray::number(c.keptLines))
                                 .append(") INSERT INTO splitlineitems (entryCreator,entryNumber,amount) "
                                         "SELECT 0,500,1 FROM n")
                                 .constData());
        document.file().exec("COMMIT");
        ASSERT_TRUE(TLMAccountEntry::removeEntriesFromSQLite3(removed, db()));
        EXPECT_EQ(text("SELECT group_concat(DISTINCT entryNumber) FROM splitlineitems"), QStringLiteral("500"));
        EXPECT_EQ(integer("SELECT count(*) FROM splitlineitems"), c.keptLines);
        EXPECT_EQ(text("SELECT group_concat(number) FROM entries"), QStringLiteral("500"));
        // 100 different numbers here and 100 rows in total below mean exactly one tombstone per
        // removed entry and none for entry 500.
        EXPECT_EQ(integer("SELECT count(DISTINCT number) FROM removedentries WHERE number <= 100"), 100);
        EXPECT_EQ(integer("SELECT count(*) FROM removedentries"), 100);
    }
    EXPECT_FALSE(errors().hasActualErrors());
}

TEST_F(EntryRows, TouchingStoresOnlyTheModificationTime)
{
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    // Changes the row without the entry knowing. If touching rewrote the whole row, the
    // description would turn back into the one held in memory.
    document.file().exec("UPDATE entries SET description='changed elsewhere'");
    ASSERT_TRUE(entry->updateModifiedDateWithSQLite3(db()));
    EXPECT_EQ(entry->modifiedDate(), 86400.0);
    EXPECT_EQ(text("SELECT description||','||modifiedDate FROM entries"),
              QStringLiteral("changed elsewhere,86400.0"));

    const auto unstored = makeEntry(QVUIIDMake(0, 20000));
    // With no row to touch, the whole entry is stored, so a touched entry is never lost for want
    // of a row.
    ASSERT_TRUE(unstored->updateModifiedDateWithSQLite3(db()));
    EXPECT_EQ(text("SELECT description FROM entries WHERE number=20000"), QStringLiteral("Groceries"));
}

TEST_F(EntryRows, NoDatabaseAnswersNo)
{
    EXPECT_FALSE(entry->writeToSQLite3(nullptr));
    EXPECT_FALSE(entry->updateModifiedDateWithSQLite3(nullptr));
    // The date in memory may only move together with the row, so a refused touch leaves the 100.5
    // set by the fixture.
    EXPECT_EQ(entry->modifiedDate(), 100.5);
    EXPECT_FALSE(entry->removeFromSQLite3(nullptr));
    EXPECT_FALSE(entry->writeSplitLineItemsToSQLite3(nullptr));
    EXPECT_FALSE(entry->removeSplitLineItemsFromSQLite3(nullptr));
}

// A trigger makes one kind of statement fail inside a writer; the tables must come out as they
// went in, with no transaction left open, and the same write must commit once the trigger is gone.
TEST_F(EntryRows, AFailedWriteLeavesTheTablesAsTheyWere)
{
    const auto stored = makeEntry(QVUIIDMake(0, 500));
    stored->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("old"), QString(), 1);
    ASSERT_TRUE(stored->writeToSQLite3(db()));
    // Added in memory only. The stored rows and the object now differ, so a write that goes
    // through is bound to change the tables, which the loop checks after dropping the trigger.
    stored->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("new"), QString(), 2);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QString(), 1);

    struct Case
    {
        const char *failing; // the trigger's event
        std::function<bool()> write;
        const char *error;
    };
    const Case cases[] = {
        {"INSERT ON entries", [&] { return entry->writeToSQLite3(db()); }, "unableToStepDatabaseStatement"},
        {"INSERT ON splitlineitems", [&] { return entry->writeToSQLite3(db()); },
         "unableToStepDatabaseStatement"},
        {"UPDATE ON entries", [&] { return stored->writeToSQLite3(db()); }, "unableToStepDatabaseStatement"},
        {"DELETE ON splitlineitems", [&] { return stored->writeToSQLite3(db()); },
         "unableToStepDatabaseStatement"},
        {"INSERT ON splitlineitems", [&] { return stored->writeSplitLineItemsToSQLite3(db()); },
         "unableToStepDatabaseStatement"},
        {"UPDATE ON entries", [&] { return stored->updateModifiedDateWithSQLite3(db()); },
         "unableToStepDatabaseStatement"},
        {"DELETE ON entries", [&] { return stored->removeFromSQLite3(db()); },
         "unableToStepDatabaseStatement"},
        {"DELETE ON splitlineitems", [&] { return stored->removeFromSQLite3(db()); },
         "unableToStepDatabaseStatement"},
        {"INSERT ON removedentries", [&] { return stored->removeFromSQLite3(db()); },
         "unableToStepDatabaseStatement"},
        // Many at once: the tombstone of the entry without a row goes back too.
        {"DELETE ON entries",
         [&] {
             // The delete trigger fires per deleted row, so the entry without a row passes it and
             // the stored one fails.
             return TLMAccountEntry::removeEntriesFromSQLite3({entry, stored}, db());
         },
         "unableToStepDatabaseStatement"},
        {"INSERT ON removedentries",
         [&] {
             // Here the stored entry comes first, and it is the writing of tombstones that fails.
             return TLMAccountEntry::removeEntriesFromSQLite3({stored, entry}, db());
         },
         "unableToStepDatabaseStatement"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        // Clears the errors of earlier cases, so that the one looked for below was reported by
        // this write.
        errors().removeAllErrors();
        const QString before = tables();
        const double modified = stored->modifiedDate();
        // ABORT takes back only the statement that failed and leaves earlier changes of the same
        // transaction in place. The tables therefore come out unchanged only if the writer itself
        // rolls back to where it began.
        document.file().exec((QByteArray("CREATE TRIGGER fail BEFORE ") + c.failing +
                              " BEGIN SELECT RAISE(ABORT,'injected'); END")
                                 .constData());
        EXPECT_FALSE(c.write());
        EXPECT_EQ(tables(), before);
        EXPECT_FALSE(document.file().inTransaction());
        EXPECT_TRUE(errors().containsErrorNamed(QString::fromLatin1(c.error)));
        // The object must be restored too: if it kept a new modification time after a failed
        // write, it would no longer agree with its row.
        EXPECT_EQ(stored->modifiedDate(), modified);
        document.file().exec("DROP TRIGGER fail");
        EXPECT_TRUE(c.write());
        EXPECT_NE(tables(), before);
        // Back to the starting rows for the next case.
        document.file().exec("DELETE FROM entries; DELETE FROM splitlineitems; DELETE FROM removedentries");
        // Rebuilds the starting state for the next case: one stored line, and a second that exists
        // only in memory. The rows were just deleted by plain SQL, so the write must also cope
        // with a row it knew being gone.
        stored->removeAllSplitLineItems();
        stored->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("old"), QString(), 1);
        ASSERT_TRUE(stored->writeToSQLite3(db()));
        stored->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("new"), QString(), 2);
    }
}

// The statements a piece of work runs on a connection, each as its verb and table ("SELECT
// entries", "DELETE splitlineitems"; savepoints as their verb alone), joined by commas.
class StatementLog
{
public:
    // Passes its own address to SQLite as the callback context, so the log must stay where it was
    // built while tracing is on. A connection has one trace callback, so a second log on the same
    // connection would replace this one.
    explicit StatementLog(sqlite3 *database) : m_database(database)
    {
        sqlite3_trace_v2(database, SQLITE_TRACE_STMT, &StatementLog::record, this);
    }
    // Switches tracing off. Otherwise the connection would go on calling back with the address of
    // a destroyed object.
    ~StatementLog() { sqlite3_trace_v2(m_database, 0, nullptr, nullptr); }
    // Empties the list while returning it, so each call covers only the statements run since the
    // previous one.
    QString take() { return std::exchange(m_statements, {}).join(','); }

private:
    static int record(unsigned, void *log, void *statement, void *)
    {
        // Splitting at single spaces relies on how the statements are written: the table name must
        // stand as a word of its own, as in "INSERT INTO entries (...". Without the space before
        // the bracket, the columns would stick to the name.
        const QStringList words =
            QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))).split(' ');
        const QString verb = words.value(0).toUpper();
        const qsizetype table = words.indexOf(
            QRegularExpression(QStringLiteral("^(into|FROM)$"), QRegularExpression::CaseInsensitiveOption));
        // An UPDATE names its table in the second word, the others right after INTO or FROM.
        // "DELETE FROM splitlineitems WHERE ..." is logged as "DELETE splitlineitems". SAVEPOINT
        // and RELEASE have neither word and are logged as the verb alone.
        const QString name = verb == QLatin1String("UPDATE") ? words.value(1)
                             : table >= 0                    ? words.value(table + 1)
                                                             : QString();
        static_cast<StatementLog *>(log)->m_statements.append(name.isEmpty() ? verb : verb + ' ' + name);
        return 0;
    }

    sqlite3 *m_database;
    QStringList m_statements;
};

// An entry that knows its row updates it without looking it up first, and deletes split lines only
// where some may be stored: after a read or a write of its row, on that same connection.
TEST_F(EntryRows, AnEntryThatKnowsItsRowRewritesItWithoutLookingItUp)
{
    const auto split = makeEntry(QVUIIDMake(0, 500));
    split->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QString(), 1);
    split->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("two"), QString(), 2);
    StatementLog log(db());
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    EXPECT_EQ(log.take(), QStringLiteral("SAVEPOINT,SELECT entries,INSERT entries,RELEASE"));
    // The first write has taught the entry that its row exists and that it has no lines, so the
    // second needs neither the look-up nor a delete of lines.
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    EXPECT_EQ(log.take(), QStringLiteral("SAVEPOINT,UPDATE entries,RELEASE"));
    // Lines are never inserted over rows that may be stored under the identifier.
    ASSERT_TRUE(split->writeToSQLite3(db()));
    EXPECT_EQ(log.take(), QStringLiteral("SAVEPOINT,SELECT entries,INSERT entries,DELETE splitlineitems,"
                                         "INSERT splitlineitems,INSERT splitlineitems,RELEASE"));

    // Read back, one by one or as the account's register, the rows are known the same way.
    const auto one = readBack(entry->idee());
    const auto read = TLMAccountEntry::entriesOfAccountWithSQLite3(db(), account.idee());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2);
    // Throws away the statements run by the two reads, so the next take holds only the write.
    log.take();
    for (const auto &loaded : {one, read->at(0)}) {
        ASSERT_TRUE(loaded->writeToSQLite3(db()));
        EXPECT_EQ(log.take(), QStringLiteral("SAVEPOINT,UPDATE entries,RELEASE"));
    }
    // The register comes back in the order of storing, so this is the entry with two lines.
    // Reading it showed that lines are stored, so they are deleted before being inserted again.
    ASSERT_TRUE(read->at(1)->writeToSQLite3(db()));
    EXPECT_EQ(log.take(), QStringLiteral("SAVEPOINT,UPDATE entries,DELETE splitlineitems,"
                                         "INSERT splitlineitems,INSERT splitlineitems,RELEASE"));

    // Its lines all removed, the entry deletes them once and then knows there are none.
    split->removeAllSplitLineItems();
    ASSERT_TRUE(split->writeToSQLite3(db()));
    EXPECT_EQ(log.take(), QStringLiteral("SAVEPOINT,UPDATE entries,DELETE splitlineitems,RELEASE"));
    ASSERT_TRUE(split->writeToSQLite3(db()));
    EXPECT_EQ(log.take(), QStringLiteral("SAVEPOINT,UPDATE entries,RELEASE"));
    EXPECT_EQ(integer("SELECT count(*) FROM splitlineitems"), 0);

    // A new identifier, or a copy (a new object with the same identifier), knows nothing.
    const auto copy = entry->copy();
    entry->setIdee(QVUIIDMake(0, 600));
    log.take();
    for (const auto &unknown : {entry, copy}) {
        ASSERT_TRUE(unknown->writeToSQLite3(db()));
        const QString ran = log.take();
        EXPECT_TRUE(ran.startsWith(QStringLiteral("SAVEPOINT,SELECT entries,"))) << ran.toStdString();
    }
    // The rows are 500, 10000 and 600. Giving the entry a new identifier adds a row and leaves the
    // one under the old identifier alone.
    EXPECT_EQ(integer("SELECT count(*) FROM entries"), 3);
    EXPECT_FALSE(errors().hasActualErrors());
}

// Rows removed by the program's other removers while the entry kept what it knew: the next write
// stores the whole entry again, with exactly its own lines.
TEST_F(EntryRows, ARowRemovedBehindTheEntrysBackIsWrittenAgain)
{
    // The copy is a separate object, so its removal deletes the row while the original still
    // believes it is there.
    const auto copyRemoves = [&] { return entry->copy()->removeFromSQLite3(db()); };
    const auto accountRemoval = [&] { return account.removeFromSQLite3(db()); };
    const auto rolledBack = [&] {
        // The entry's first write undone by the transaction around it.
        document.file().exec("DELETE FROM entries; DELETE FROM splitlineitems; SAVEPOINT outer");
        // The result is handed back, so a write that failed by itself is noticed and not mistaken
        // for one that was rolled back.
        const bool written = entry->writeToSQLite3(db());
        document.file().exec("ROLLBACK TO outer; RELEASE outer");
        return written;
    };
    const std::pair<const char *, std::function<bool()>> removers[] = {
        {"a copy of the entry removed", copyRemoves},
        {"its account removed", accountRemoval},
        {"its insert rolled back", rolledBack},
    };
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QString(), 1);
    for (const auto &[name, remove] : removers) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(entry->writeToSQLite3(db()));
        ASSERT_TRUE(remove());
        ASSERT_EQ(integer("SELECT count(*) FROM entries"), 0);
        // The entry still thinks its row exists, but an update now matches nothing. The writer has
        // to notice this and insert the full entry again.
        ASSERT_TRUE(entry->writeToSQLite3(db()));
        EXPECT_EQ(integer("SELECT count(*) FROM entries WHERE description='Groceries'"), 1);
        EXPECT_EQ(integer("SELECT count(*) FROM splitlineitems"), 1);
        const auto read = readBack(entry->idee());
        ASSERT_NE(read, nullptr);
        // The amount comes from the single line, 1.0. A line stored twice would give 2.0, and a
        // lost one would leave nothing to add up.
        EXPECT_EQ(read->amount(), 1.0);
        document.file().exec("DELETE FROM entries; DELETE FROM splitlineitems");
    }
}

// Lines that came back in a rolled-back transaction, after the entry had deleted them, never add
// to the lines it writes next.
TEST_F(EntryRows, LinesBroughtBackByARollbackAreReplaced)
{
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("old"), QString(), 1);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("old"), QString(), 2);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    document.file().exec("SAVEPOINT outer");
    entry->removeAllSplitLineItems();
    // Deletes both stored lines, after which the entry believes there are none. The rollback that
    // follows brings them back without the entry being told.
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    document.file().exec("ROLLBACK TO outer; RELEASE outer");
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 3), QStringLiteral("new"), QString(), 5);
    // Trusting its memory, the entry would skip the delete and leave "old,old,new" with a sum of
    // 8. Writing lines must therefore always be preceded by deleting those under the identifier.
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    EXPECT_EQ(text("SELECT group_concat(description) FROM splitlineitems"), QStringLiteral("new"));
    EXPECT_EQ(readBack(entry->idee())->amount(), 5.0);
}

// A failed write keeps what the entry knew, so that the retry deletes what it has to and looks up
// a row that the failure took back.
TEST_F(EntryRows, AFailedWriteKeepsWhatTheEntryKnew)
{
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QString(), 1);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("two"), QString(), 2);
    const auto fresh = makeEntry(QVUIIDMake(0, 700));
    fresh->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QString(), 1);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    // The two lines are gone in memory but still stored, so the next write has a delete to do,
    // which the first trigger makes fail.
    entry->removeAllSplitLineItems();

    const char *trigger = "CREATE TRIGGER fail BEFORE %1 BEGIN SELECT RAISE(ABORT,'injected'); END";
    document.file().exec(
        QString::fromLatin1(trigger).arg(QLatin1String("DELETE ON splitlineitems")).toUtf8().constData());
    EXPECT_FALSE(entry->writeToSQLite3(db()));
    document.file().exec("DROP TRIGGER fail");
    document.file().exec(
        QString::fromLatin1(trigger).arg(QLatin1String("INSERT ON splitlineitems")).toUtf8().constData());
    // The failing statement is the insert of the line, which comes after the entry's own row was
    // inserted. The rollback takes that row back, so the entry must not remember it as stored.
    EXPECT_FALSE(fresh->writeToSQLite3(db()));
    document.file().exec("DROP TRIGGER fail");
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));

    StatementLog log(db());
    // Had the failed attempt recorded the lines as deleted, this retry would skip the delete and
    // both lines would stay in the table.
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    EXPECT_EQ(log.take(), QStringLiteral("SAVEPOINT,UPDATE entries,DELETE splitlineitems,RELEASE"));
    ASSERT_TRUE(fresh->writeToSQLite3(db()));
    EXPECT_TRUE(log.take().startsWith(QStringLiteral("SAVEPOINT,SELECT entries,INSERT entries,")));
    EXPECT_EQ(integer("SELECT count(*) FROM splitlineitems WHERE entryNumber=10000"), 0);
    EXPECT_EQ(integer("SELECT count(*) FROM entries"), 2);
}

// What the entry learned on one connection is not trusted on another: there it looks its row up
// and deletes the lines stored under its identifier.
TEST_F(EntryRows, AnotherDatabaseLearnsNothingFromTheFirst)
{
    TestAccountsDocument other{TestDatabase::TemplateLayout{}};
    // A separate object with the same identifier puts a row and a line into the second document.
    // The fixture's entry knows nothing of either.
    const auto elsewhere = makeEntry(entry->idee());
    elsewhere->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QString(), 1);
    ASSERT_TRUE(elsewhere->writeToSQLite3(other.database()));
    // Teaches the entry that its row exists in the first document and has no lines. Neither fact
    // may be carried over to the second.
    ASSERT_TRUE(entry->writeToSQLite3(db()));

    StatementLog log(other.database());
    ASSERT_TRUE(entry->writeToSQLite3(other.database()));
    // The look-up finds the row, so it is updated and not inserted. The lines are deleted although
    // this entry has none, because the existing row may have some.
    EXPECT_EQ(log.take(),
              QStringLiteral("SAVEPOINT,SELECT entries,UPDATE entries,DELETE splitlineitems,RELEASE"));
    EXPECT_EQ(other.file().text("SELECT count(*) FROM splitlineitems"), QStringLiteral("0"));
    EXPECT_EQ(other.file().text("SELECT count(*) FROM entries"), QStringLiteral("1"));
}

TEST_F(EntryRows, AMissingTableIsAPrepareError)
{
    document.file().exec("DROP TABLE removedentries");
    // Storing an entry does not need the table of tombstones, so this still succeeds.
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    const QString before = TestTableDump(db(), "entries");
    // Without a tombstone the removal would go unrecorded, so the entry's row must stay as well.
    EXPECT_FALSE(entry->removeFromSQLite3(db()));
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    EXPECT_EQ(TestTableDump(db(), "entries"), before);
    EXPECT_FALSE(document.file().inTransaction());
}

// An account's register read in two statements holds exactly what reading each entry alone gives:
// the same entries, lines and amounts, in the order they were stored, and no other account's.
TEST_F(EntryRows, AnAccountsEntriesReadTogetherAsEachAlone)
{
    TLMAccount other;
    other.setAccountsController(&document);
    other.setIdee(QVUIIDMake(1, 3));
    QList<std::shared_ptr<TLMAccountEntry>> written;
    // The numbers are deliberately out of order, so a result sorted by number would differ from
    // the order of storing.
    for (int number : {30, 10, 20, 40}) {
        auto made = makeEntry(QVUIIDMake(0, number));
        if (number != 20) {
            made->setSplit(true);
            // An entry gets one line per ten of its number: 30 has three, 10 has one and 40 has
            // four. Differing counts and descriptions reveal a line handed to the wrong entry.
            for (int line = 1; line <= number / 10; ++line)
                made->addSplitLineItemWithCategory(QVUIIDMake(3, line), QString::number(number + line),
                                                   QStringLiteral("P"), -line * 1.25);
        }
        // Moves the last entry, lines included, to the other account. Neither it nor its lines may
        // turn up in the register read below.
        if (number == 40)
            made->setAccount(&other);
        ASSERT_TRUE(made->writeToSQLite3(db()));
        written.append(made);
    }

    const auto read = TLMAccountEntry::entriesOfAccountWithSQLite3(db(), account.idee());
    ASSERT_TRUE(read.has_value());
    QStringList order;
    for (const auto &each : *read) {
        order.append(QString::number(each->idee().number));
        const QByteArray sql = QByteArray("SELECT ") + TLMAccountEntry::SQLite3ColumnList +
                               " FROM entries WHERE number=" + QByteArray::number(each->idee().number);
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        // Reads the same row through the single-entry reader, which serves as the standard for the
        // entry read with the whole account.
        const auto alone = TLMAccountEntry::entryWithSQLite3(statement);
        sqlite3_finalize(statement);
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(each->asDictionary(), alone->asDictionary()) << each->idee().number;
        for (const auto &line : each->splitLineItems())
            EXPECT_EQ(line->entry(), each.get());
    }
    EXPECT_EQ(order.join(','), QStringLiteral("30,10,20"));
    // Entry 30 was stored first and has the lines -1.25, -2.5 and -3.75, which add up to -7.5.
    EXPECT_DOUBLE_EQ(read->at(0)->amount(), -7.5);

    document.file().exec("DROP TABLE splitlineitems");
    // A failed read gives no value at all, so a caller cannot take it for an account without
    // entries.
    EXPECT_FALSE(TLMAccountEntry::entriesOfAccountWithSQLite3(db(), account.idee()).has_value());
    EXPECT_FALSE(TLMAccountEntry::entriesOfAccountWithSQLite3(nullptr, account.idee()).has_value());
}

} // namespace

// The document's batch writers of entries and its removal rows: the columns each batch stores, one
// modification time per batch, and batches that fail part-way leaving the tables, the transaction
// state and the records' times as they were.

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMImportIdentificationData.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/saving/TLMModificationData.h"
#include "support/TestClock.h"
#include "support/TestDatabase.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestPreferences.h"
#include "support/TestTableDump.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string_view>

namespace {

// Midnight UTC one day after 1 January 2001. Times count in seconds from that reference date, so
// this moment is the 86400 below, and a stored time of 86400.0 in an expectation means "stamped by
// the batch".
const QDateTime kEntryBatchesNow(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
constexpr double kNowSeconds = 86400;
// The same 500 stands in the rows of kStored and is put on the records entries() builds, so a time
// left alone can be told from a stamped one both in the tables and in memory.
constexpr double kEntryBatchesOld = 500;

// Rows of three stored entries (10001 to 10003, the first split) and a schedule.
constexpr const char *kStored =
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,toFrom,modifiedDate) "
    "VALUES "
    "(0,1,0,10001,20000101,-1,'Old',500),(0,1,0,10002,20000101,-2,'Old',500),"
    "(0,1,0,10003,20000101,-3,'Old',500);"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (0,10001,-0.5),(0,10001,-0.5);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number,toFrom,modifiedDate) VALUES "
    "(0,1,0,20001,'Old',500);";

// Keeps the order of the list, so the tests that compare the result check the number and order of
// the errors as well as their names.
QStringList batchErrorNames(const QVErrorEntryList &entries)
{
    QStringList names;
    for (const auto &entry : entries)
        names.append(entry->name());
    return names;
}

// Each test calls open() itself, because the starting rows differ from test to test. The document
// then works on its own connection to the file, and db() hands out that same connection, so
// triggers, dumps and transaction checks see what the document sees. Members are destroyed in
// reverse order: the document goes before the account and the database file, the clock last.
class EntryBatches : public TestErrorScopes
{
protected:
    // The test's own handle on the file is closed before the document is given the path, which
    // leaves the document's connection as the one in use. Passing nullptr starts without the
    // kStored rows, as the insert tests need for their new numbers.
    void open(const char *sql = kStored)
    {
        file = std::make_unique<TestDatabase>(TestDatabase::TemplateLayout{}, sql);
        file->close();
        document.setWorkingDatabasePath(file->path());
        // An ASSERT in a helper returns from the helper alone; the calling test would still go on
        // to its next line.
        ASSERT_NE(document.database(), nullptr);
        // Matches accountCreator 0 and accountNumber 1 of the rows in kStored, so records built on
        // this account and the stored rows belong together.
        account.setIdee(QVUIIDMake(0, 1));
    }
    sqlite3 *db() { return document.database(); }
    // Answers the first column of the first row, which is why the queries gather their rows with
    // group_concat. No row or a NULL gives an empty string, while SQL that does not compile gives
    // "<unprepared>", so a mistyped query cannot pass for an empty result.
    QString text(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db(), sql, -1, &statement, nullptr) != SQLITE_OK)
            return QStringLiteral("<unprepared>");
        QString value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // Must follow the copy into value: the text pointer belongs to the statement and is no
        // longer valid once it is finalized.
        sqlite3_finalize(statement);
        return value;
    }
    void exec(const char *sql)
    {
        ASSERT_EQ(sqlite3_exec(db(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // SQLite's autocommit is on exactly when no transaction is open, hence the negation.
    bool inTransaction() { return !sqlite3_get_autocommit(db()); }
    QString dump() { return TestTableDump(db(), "entries") + TestTableDump(db(), "splitlineitems"); }

    // Entries 10001 to 10000 + count of the account, with their times at kEntryBatchesOld.
    TLMAccountEntryList entries(int count)
    {
        TLMAccountEntryList list;
        for (int i = 1; i <= count; ++i) {
            auto entry = std::make_shared<TLMAccountEntry>();
            // The entry refers to the fixture's account, which outlives the lists the tests hold.
            entry->setAccount(&account);
            entry->setIdee(QVUIIDMake(0, 10000 + i));
            entry->setDate(20010101 + i);
            // For i = 3 the record is 10003 with date 20010104, amount -30 and payee "Payee 3",
            // all different from the stored row of that number, so an update that reaches the row
            // is visible.
            entry->setAmount(-10.0 * i);
            entry->setToFrom(QStringLiteral("Payee %1").arg(i));
            entry->setModifiedDates(kEntryBatchesOld);
            entry->setCreatedDate(kEntryBatchesOld);
            list.append(entry);
        }
        return list;
    }
    static QList<double> modifiedDates(const TLMAccountEntryList &list)
    {
        QList<double> dates;
        for (const auto &entry : list)
            dates.append(entry->modifiedDate());
        return dates;
    }

    // Declared first so that the test time is in place before the document is constructed.
    TestClock clock{kEntryBatchesNow};
    std::unique_ptr<TestDatabase> file;
    TLMAccount account;
    TLMAccountsDocument document;
};

// An empty batch counts as success. The transaction check matters because a batch that began one
// and then returned early for lack of entries would leave it open for the next writer.
TEST_F(EntryBatches, EmptyListsAnswerYesAndLeaveNoTransaction)
{
    open();
    const QString before = dump();
    EXPECT_TRUE(document.writeEntries({}, db()));
    EXPECT_TRUE(document.updateEntries({}, db()));
    EXPECT_TRUE(document.updateEntryFlagsInEntries({}));
    EXPECT_TRUE(document.updateToFrom(QString(), {}, {}, nullptr));
    EXPECT_TRUE(document.addEntities({}, QStringLiteral("removedentries"), db()));
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(inTransaction());
    EXPECT_TRUE(actual().isEmpty());
}

// An insert stores the records as given, their times included: they stay at 500, where an update
// batch would stamp them with the current time.
TEST_F(EntryBatches, InsertedEntriesCarryEveryColumnAsTheyAre)
{
    open(nullptr);
    auto list = entries(3);
    // Split in two lines, stored in the entry's order.
    list[0]->setSplit(true);
    // The lines of -4 and -6 add up to the entry's own amount of -10.
    list[0]->addSplitLineItemWithCategory(QVUIIDMake(0, 7), QStringLiteral("first"), QStringLiteral("A"), -4);
    list[0]->addSplitLineItemWithCategory(QVUIIDMake(0, 8), QStringLiteral("second"), QStringLiteral("B"),
                                          -6);
    // Imported without a hash; linked entry numbered 0 kept as it is.
    TLMImportIdentificationData import;
    import.setVersion(2);
    import.setImportedDate(20010102);
    import.setOriginalDate(20010101);
    import.setOriginalAmount(-20.004);
    // The same import object gets its hash after this call, yet the row of 10002 is expected to
    // keep a null hash, so the entry must not share the object with the caller. The original
    // amount of -20.004 is expected in the row as -20.0.
    list[1]->setImportIdentificationData(&import);
    list[1]->setLinkedEntry(QVUIIDMake(3, 0));
    // Imported with a hash.
    import.setOriginalDataHash(QByteArray("\x01\x02", 2));
    list[2]->setImportIdentificationData(&import);

    ASSERT_TRUE(document.writeEntries(list, db()));
    // Joining with a NULL gives NULL, and group_concat skips it, so a row appears here only when
    // each joined column has a value. The hash may be NULL and is therefore read through typeof
    // and hex: "null" followed by nothing for a missing hash, "blob0102" for the two bytes. The
    // inner ORDER BY gives the rows in the order they were inserted. The linked numbers of
    // unlinked entries are taken from the records, so row and record are compared without fixing
    // the number here.
    EXPECT_EQ(
        text("SELECT group_concat(number||':'||accountCreator||'/'||accountNumber||':'||folderCreator||'/'||"
             "folderNumber||':'||modifiedDate||':'||createdDate||':'||linkedEntryCreator||'/'||"
             "linkedEntryNumber||':'||importIdentificationDataVersion||'/'||"
             "importIdentificationDataImportedDate||'/'||importIdentificationDataOriginalDate||'/'||"
             "importIdentificationDataOriginalAmount||'/'||"
             "typeof(importIdentificationDataOriginalDataHash)||hex(importIdentificationDataOriginalDataHash)"
             ",' ') FROM "
             "(SELECT * FROM entries ORDER BY rowid)"),
        QStringLiteral("10001:0/1:2147483647/0:500.0:500.0:2147483647/%1:0/0/0/0.0/null "
                       "10002:0/1:2147483647/0:500.0:500.0:3/0:2/20010102/20010101/-20.0/null "
                       "10003:0/1:2147483647/0:500.0:500.0:2147483647/%2:2/20010102/20010101/-20.0/blob0102")
            .arg(list[0]->linkedEntry().number)
            .arg(list[2]->linkedEntry().number));
    EXPECT_EQ(
        text("SELECT group_concat(entryNumber||':'||categoryNumber||':'||description||':'||toFrom||':'||"
             "amount,' ') FROM (SELECT * FROM splitlineitems ORDER BY rowid)"),
        QStringLiteral("10001:7:first:A:-4.0 10001:8:second:B:-6.0"));
    EXPECT_EQ(modifiedDates(list), QList<double>({kEntryBatchesOld, kEntryBatchesOld, kEntryBatchesOld}));
    EXPECT_FALSE(inTransaction());
}

// Updating rewrites the entry's row, replaces its split lines and stamps the record in memory,
// with one time for the whole batch.
TEST_F(EntryBatches, AnUpdateBatchGivesEveryEntryTheTimeOfItsStart)
{
    open();
    auto list = entries(3);
    list[1]->setSplit(true);
    list[1]->addSplitLineItemWithCategory(QVUIIDMake(0, 9), QStringLiteral("new"), QStringLiteral("N"), -20);
    // An entry without a row: no entry row appears, but its lines are written all the same.
    auto unstored = entries(4).last();
    // Number 10004 has no row in kStored. An UPDATE that matches no row is not an error in SQLite,
    // so the batch succeeds and this record is stamped like the others.
    unstored->setSplit(true);
    unstored->addSplitLineItemWithCategory(QVUIIDMake(0, 9), QStringLiteral("x"), QStringLiteral("X"), -1);
    list.append(unstored);

    ASSERT_TRUE(document.updateEntries(list, db()));
    EXPECT_EQ(modifiedDates(list), QList<double>({kNowSeconds, kNowSeconds, kNowSeconds, kNowSeconds}));
    // Three rows and no 10004: the batch updates and does not insert missing entries.
    EXPECT_EQ(
        text("SELECT group_concat(number||':'||toFrom||':'||amount||':'||modifiedDate,' ') FROM entries"),
        QStringLiteral(
            "10001:Payee 1:-10.0:86400.0 10002:Payee 2:-20.0:86400.0 10003:Payee 3:-30.0:86400.0"));
    // The old lines of 10001 are gone; 10002 and the unstored entry have their new ones.
    EXPECT_EQ(text("SELECT group_concat(entryNumber||':'||description,' ') FROM splitlineitems"),
              QStringLiteral("10002:new 10004:x"));
    EXPECT_FALSE(inTransaction());
    EXPECT_TRUE(actual().isEmpty());
}

// Both batches here write a narrow set of columns, so whatever else differs between record and row
// must stay as stored.
TEST_F(EntryBatches, FlagsAndOneFieldAreStoredWithOneNewTime)
{
    open();
    auto list = entries(2);
    list[0]->setCleared(true);
    ASSERT_TRUE(document.updateEntryFlagsInEntries(list));
    // The records say "Payee 1" and "Payee 2" while the rows still say Old, which shows that the
    // flags and the time were written and the payee was not.
    EXPECT_EQ(
        text("SELECT group_concat(number||':'||entryFlags||':'||modifiedDate||':'||toFrom,' ') FROM entries "
             "WHERE number<10003"),
        QStringLiteral("10001:%1:86400.0:Old 10002:%2:86400.0:Old")
            .arg(list[0]->entryFlags())
            .arg(list[1]->entryFlags()));

    auto schedule = std::make_shared<TLMAccountSchedule>();
    schedule->setIdee(QVUIIDMake(0, 20001));
    schedule->setToFrom(QStringLiteral("Landlord"));
    list[0]->setToFrom(QStringLiteral("Landlord"));
    list[1]->setToFrom(QStringLiteral("Landlord"));
    // The value written comes from each record, not from the first argument: the rows end up with
    // Landlord and not with "ignored".
    ASSERT_TRUE(document.updateToFrom(QStringLiteral("ignored"), list, {schedule}, nullptr));
    EXPECT_EQ(
        text("SELECT group_concat(number||':'||toFrom||':'||modifiedDate,' ') FROM (SELECT number,toFrom,"
             "modifiedDate FROM entries WHERE number<10003 UNION ALL SELECT number,toFrom,modifiedDate FROM "
             "schedules)"),
        QStringLiteral("10001:Landlord:86400.0 10002:Landlord:86400.0 20001:Landlord:86400.0"));
    EXPECT_EQ(schedule->modifiedDate(), kNowSeconds);
    // A batch that succeeds also moves the document's own last modified time to the batch's time;
    // after a failed one it is still 0, as the next test checks.
    EXPECT_EQ(document.lastModifiedDate(), kNowSeconds);
    EXPECT_TRUE(actual().isEmpty());
}

// Each case refuses the third of four entries, so two have gone through and one is still to come
// when the batch fails. RAISE(ABORT) undoes the failing statement alone and leaves the transaction
// open, so the first two entries disappear only if the batch itself rolls back.
TEST_F(EntryBatches, AFailureOnTheThirdEntryLeavesEverythingAsItWas)
{
    struct Case
    {
        // Labels the failure messages and also picks the starting rows: "insert" begins without
        // stored entries. The comparison goes through string_view because == on two char pointers
        // would compare addresses.
        const char *name;
        const char *trigger;
        std::function<bool(TLMAccountsDocument &, const TLMAccountEntryList &)> batch;
    };
    const Case cases[] = {
        {"insert", "BEFORE INSERT ON entries WHEN NEW.number=10003",
         [](TLMAccountsDocument &d, const TLMAccountEntryList &l) {
             return d.writeEntries(l, d.database());
         }},
        {"update", "BEFORE UPDATE ON entries WHEN NEW.number=10003",
         [](TLMAccountsDocument &d, const TLMAccountEntryList &l) {
             return d.updateEntries(l, d.database());
         }},
        {"flags", "BEFORE UPDATE ON entries WHEN NEW.number=10003",
         [](TLMAccountsDocument &d, const TLMAccountEntryList &l) { return d.updateEntryFlagsInEntries(l); }},
        {"one field", "BEFORE UPDATE ON entries WHEN NEW.number=10003",
         [](TLMAccountsDocument &d, const TLMAccountEntryList &l) {
             return d.updateDescription(QString(), l, {}, nullptr);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The errors of the previous case must go first, since each case expects exactly one.
        errors().removeAllErrors();
        // Inserted entries are new numbers; the others update the stored rows.
        open(std::string_view(c.name) == "insert" ? nullptr : kStored);
        // A TEMP trigger lives in the connection, not in the file. Closing the database at the end
        // of the case removes it, so the next case can create one under the same name.
        exec(("CREATE TEMP TRIGGER injected " + QByteArray(c.trigger) +
              " BEGIN SELECT RAISE(ABORT,'injected'); END")
                 .constData());
        auto list = entries(4);
        list[0]->setSplit(true);
        // Gives 10001 a new line in place of its two stored ones, so the dump also shows whether
        // split lines written before the failure are taken back.
        list[0]->addSplitLineItemWithCategory(QVUIIDMake(0, 9), QStringLiteral("l"), QStringLiteral("L"), -1);
        const QString before = dump();

        EXPECT_FALSE(c.batch(document, list));
        EXPECT_EQ(dump(), before);
        EXPECT_FALSE(inTransaction());
        // The records must keep 500 too: a new time in memory beside an old row would claim a
        // change that was not stored.
        EXPECT_EQ(modifiedDates(list),
                  QList<double>({kEntryBatchesOld, kEntryBatchesOld, kEntryBatchesOld, kEntryBatchesOld}));
        EXPECT_EQ(batchErrorNames(actual()), QStringList{QStringLiteral("unableToStepDatabaseStatement")});
        EXPECT_EQ(document.lastModifiedDate(), 0);
        // The document has to let go of this file before the next open() replaces it with a fresh
        // one.
        ASSERT_TRUE(document.closeDatabase());
    }
}

// Table and column names cannot be bound as SQL parameters, so a name has to be checked against a
// known list before it becomes part of a statement.
TEST_F(EntryBatches, NamesOutsideTheFixedListsFailBeforeAnySQL)
{
    open();
    auto list = entries(1);
    // Taken before the trace is set, because reading the tables runs SQL itself and would trip it.
    const QString before = dump() + TestTableDump(db(), "removedentries");
    // Reports a failure for each statement that starts on this connection, so the refusals below
    // must come before any SQL.
    sqlite3_trace_v2(
        db(), SQLITE_TRACE_STMT,
        [](unsigned, void *, void *, void *) {
            ADD_FAILURE() << "SQL ran";
            return 0;
        },
        nullptr);
    EXPECT_FALSE(
        document.updateEntryDetail(QString(), list, {}, QStringLiteral("notes=NULL,toFrom"), nullptr));
    // The table exists, but it is not one that holds removal rows, so existing is not enough to be
    // accepted.
    EXPECT_FALSE(document.addEntities({QVUIIDMake(0, 1)}, QStringLiteral("entries"), db()));
    EXPECT_FALSE(document.addEntity(QVUIIDMake(0, 1), QStringLiteral("removedcurrencies"), db()));
    // The answer 0.0 is the same as for something never removed; the recorded error is what tells
    // the two apart.
    EXPECT_EQ(document.removedDateForIdee(QVUIIDMake(0, 1), QStringLiteral("x; DROP TABLE entries"), db()),
              0.0);
    // Switched off before the comparison at the end, which reads the tables again.
    sqlite3_trace_v2(db(), 0, nullptr, nullptr);
    // The newest error comes first: the refused field was the first call above and stands last
    // here.
    EXPECT_EQ(
        batchErrorNames(actual()),
        QStringList({QStringLiteral("unknownRemovedTableName"), QStringLiteral("unknownRemovedTableName"),
                     QStringLiteral("unknownRemovedTableName"), QStringLiteral("unknownEntryDetailField")}));
    EXPECT_EQ(list[0]->modifiedDate(), kEntryBatchesOld);
    EXPECT_EQ(dump() + TestTableDump(db(), "removedentries"), before);
}

// A removal row records the identifier and the time, and does not depend on an entry: 1-5 has no
// row in entries and is written all the same.
TEST_F(EntryBatches, RemovalRowsCarryTheTimeOfRemoval)
{
    open();
    ASSERT_TRUE(document.addEntities({QVUIIDMake(0, 10001), QVUIIDMake(1, 5)},
                                     QStringLiteral("removedentries"), db()));
    ASSERT_TRUE(document.addEntity(QVUIIDMake(0, 30), QStringLiteral("removedschedules"), db()));
    EXPECT_EQ(text("SELECT group_concat(creator||'-'||number||'@'||removedDate,' ') FROM removedentries"),
              QStringLiteral("0-10001@86400.0 1-5@86400.0"));
    EXPECT_EQ(document.removedDateForIdee(QVUIIDMake(0, 30), QStringLiteral("removedschedules"), db()),
              kNowSeconds);
    // Never removed, and the null identifier: 0.0 without an error.
    EXPECT_EQ(document.removedDateForIdee(QVUIIDMake(0, 10002), QStringLiteral("removedentries"), db()), 0.0);
    EXPECT_EQ(document.removedDateForIdee(QVUIIDNull(), QStringLiteral("removedentries"), db()), 0.0);
    EXPECT_TRUE(actual().isEmpty());

    // A failing row takes the whole batch back.
    exec("CREATE TEMP TRIGGER injected BEFORE INSERT ON removedentries WHEN NEW.number=7 BEGIN "
         "SELECT RAISE(ABORT,'injected'); END");
    // Holds the two rows written above, so the comparison also shows that a failed batch leaves
    // earlier removals alone.
    const QString before = TestTableDump(db(), "removedentries");
    // The row for 6 goes in before 7 is refused, and must be gone afterwards.
    EXPECT_FALSE(
        document.addEntities({QVUIIDMake(0, 6), QVUIIDMake(0, 7)}, QStringLiteral("removedentries"), db()));
    EXPECT_EQ(TestTableDump(db(), "removedentries"), before);
    EXPECT_FALSE(inTransaction());
}

// A peer's copy taken before a batch rewrote the entries must see this machine's change: without a
// newer record of this machine it would find nothing to merge, and a copy of its own database over
// the package would drop the rewrite.
TEST_F(EntryBatches, AnUpdatedBatchReachesAPeerThroughTheMerge)
{
    TestPreferences preferences;
    open();
    // Closed before copying, so the copy is made from a file the document is no longer writing to.
    std::ignore = document.closeDatabase();
    const QString peer = file->folder() + QStringLiteral("/peer.db");
    ASSERT_TRUE(QFile::copy(file->path(), peer));
    // Gives the peer a change record of its own, under another client's name, so the two files
    // have different histories to compare.
    execOnFile(peer, "INSERT INTO modifications (clientID,modifiedDate) VALUES ('peer machine',100)");

    TLMAccountEntryList list = entries(1);
    list[0]->setAmount(-42);
    // The database was closed above; db() asks the document for it again, which opens it anew at
    // the path it still holds.
    ASSERT_TRUE(document.updateEntries(list, db()));
    ASSERT_TRUE(document.closeDatabase());

    // The result is a set of bits, so the one of interest is tested with & rather than by
    // equality.
    const int necessity = TLMAccountsDocument::_syncIsNecessaryBetweenDatabaseAtPath(peer, file->path());
    EXPECT_TRUE(necessity & TLMSyncNecessaryForOtherChanges);
    if (necessity & TLMSyncNecessaryForOtherChanges)
        ASSERT_TRUE(TLMMergeIntoWorkingDatabase(peer, file->path()));
    // The copy was made while the row held -1, so -42.0 can only have come from the merge.
    EXPECT_EQ(textOnFile(peer, "SELECT amount FROM entries WHERE number=10001"), QStringLiteral("-42.0"));
}

} // namespace

/*
 * Runs a schedule's SQLite writers and its reader against a real document database and checks the
 * rows they leave. A schedule spans three tables, its own row, its split lines and its committed
 * occurrences, and removal adds a record to a fourth. The tests write through the schedule, then
 * look at the tables with plain SQL or read the row back into a dictionary and build a new
 * schedule from it. The last test makes single statements fail inside the writers to show that a
 * write takes effect whole or not at all. A fixed clock makes the stored modification and removal
 * times predictable.
 */
#include "model/accounts/TLMAccount.h"
#include "model/schedules/TLMAccountSchedule.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace QVUIIDAdditions;

namespace {

const QDateTime kScheduleRowsNow(QDate(2001, 1, 2), QTime(0, 0),
                                 Qt::UTC); // 86400 seconds after the reference date

// The number serves both identifiers, with creator 0 for the entry and 7 for the linked entry, so
// a mix-up of the two columns shows in the stored rows.
QVariantMap committedRow(int32_t date, int32_t entryNumber)
{
    return {{QStringLiteral("entry"), dataWithUIID(QVUIIDMake(0, entryNumber))},
            {QStringLiteral("linkedEntry"), dataWithUIID(QVUIIDMake(7, entryNumber))},
            {QStringLiteral("committedDate"), date}};
}

// A document from the template, one account, and a schedule of that account with every stored
// field set, two split lines and two committed occurrences.
class ScheduleRows : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    // The base is constructed before the document member it refers to, so no query may run until
    // the fixture itself is complete.
    ScheduleRows() : TestDocumentQueries(document) {}

    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // The account's identifier (1,2) is what the tests later expect in accountCreator and
        // accountNumber.
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
        schedule = makeSchedule(QVUIIDMake(0, 10000));
    }

    // Each call gives an independent schedule with the same contents under the given identifier,
    // so a test can compare a stored one with a changed, new or untouched one.
    std::shared_ptr<TLMAccountSchedule> makeSchedule(const QVUIID &idee)
    {
        TLMAccountSchedule made;
        made.setIdee(idee);
        made.setDate(20240131);
        // Equals the sum of the two split lines below, -5 and -7.5, so adding them leaves the
        // total consistent with the amount.
        made.setAmount(-12.5);
        made.setCheckNumber(1001);
        made.setIsDebit(true);
        made.setIsLinked(true);
        made.setLinkedAccount(QVUIIDMake(1, 3));
        // The linked entry, the check address and the created date have no column in the table.
        // They are set to non-default values so that the reading test can see them missing after a
        // round trip.
        made.setLinkedEntry(QVUIIDMake(11, 12));
        made.setCheckAddress(QVUIIDMake(9, 10));
        made.setCreatedDate(99.5);
        made.setCategory(QVUIIDMake(3, 4));
        made.setType(QVUIIDMake(5, 6));
        made.setDescription(QStringLiteral("Rent"));
        made.setToFrom(QStringLiteral("Landlord"));
        made.setNotes(QStringLiteral("monthly"));
        made.setLinkedExchangedAmount(7.25);
        made.setModifiedDate(100.5);
        made.setUserModifiedDate(101.5);
        made.setRepeatIntervalType(22);
        made.setRepeatInterval(2);
        made.setCustomIntervalType(0);
        // This and the next value are written in hex here but come back from SQL in decimal:
        // 0x8000 as 32768 and 0x20 as 32.
        made.setCustomIntervalQualifier(0x8000);
        made.setCustomIntervalData(0x20);
        made.setRepeatUntilType(3);
        made.setRepeatUntil(20251231);
        made.setAlternateDayStyle(1);
        made.addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QStringLiteral("A"), -5);
        made.addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("two"), QStringLiteral("B"), -7.5);
        // The committed occurrences go in through the dictionary, so the schedule is taken apart,
        // given the two rows and built again. The account isn't part of that trip here and has to
        // be set on the result.
        QVariantMap dictionary = made.asDictionary();
        dictionary.insert(QStringLiteral("committedEntries"),
                          QVariantList{committedRow(20240131, 1), committedRow(20240331, 2)});
        auto result = std::make_shared<TLMAccountSchedule>(dictionary);
        result->setAccount(&account);
        return result;
    }

    // Every table a schedule's writers touch.
    QString tables() const
    {
        // One string for all four tables, so that a single comparison before and after a write
        // shows a change in any of them.
        return TestTableDump(db(), "schedules") + TestTableDump(db(), "schedulesplitlineitems") +
               TestTableDump(db(), "schedulecommittedentries") + TestTableDump(db(), "removedschedules");
    }

    // The dictionary the account loader makes of the schedule's row.
    QVariantMap readBack(const QVUIID &idee)
    {
        // The column list has to be the loader's own, because the reader takes the values by their
        // position in it.
        const QByteArray sql = QByteArray("SELECT ") + TLMAccountSchedule::SQLite3ColumnList +
                               " FROM schedules WHERE creator=" + QByteArray::number(idee.creator) +
                               " AND number=" + QByteArray::number(idee.number);
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        // The values belong to the statement's current row, so they must be read after the step
        // and before the statement is finalized.
        const QVariantMap read = TLMAccountSchedule::SQLite3ToScheduleDictionary(statement);
        sqlite3_finalize(statement);
        return read;
    }

    // Members are destroyed in reverse order: the schedule goes before the account it points to,
    // then the document, and the clock last.
    TestClock clock{kScheduleRowsNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
    std::shared_ptr<TLMAccountSchedule> schedule;
};

TEST_F(ScheduleRows, WritingInsertsOneRowThenUpdatesItAndReplacesItsRowsWhole)
{
    // Written through the entry's interface, the schedule still goes to its own tables.
    const std::shared_ptr<TLMAccountEntry> asEntry = schedule;
    ASSERT_TRUE(asEntry->writeToSQLite3(db()));
    // The sum is 0 only if both tables of ordinary entries stayed empty.
    EXPECT_EQ(integer("SELECT count(*) FROM entries") + integer("SELECT count(*) FROM splitlineitems"), 0);
    // Joining with || gives NULL as soon as one column is NULL, so this one comparison also proves
    // that each of the columns was filled.
    EXPECT_EQ(
        text(
            "SELECT "
            "accountCreator||','||accountNumber||','||creator||','||number||','||date||','||amount||','||"
            "checkNumber||','||entryFlags||','||categoryCreator||','||categoryNumber||','||typeCreator||','||"
            "typeNumber||','||description||','||toFrom||','||notes||','||linkedAccountCreator||','||"
            "linkedAccountNumber||','||linkedExchangedAmount||','||modifiedDate||','||userModifiedDate||','||"
            "repeatIntervalType||','||repeatInterval||','||customIntervalType||','||customIntervalQualifier||"
            "','||customIntervalData||','||repeatUntilType||','||repeatUntil||','||alternateDayStyle "
            "FROM schedules"),
        QStringLiteral(
            "1,2,0,10000,20240131,-12.5,1001,517,3,4,5,6,Rent,Landlord,monthly,1,3,7.25,100.5,101.5,"
            "22,2,0,32768,32,3,20251231,1"));
    // The joined text above would look the same for a number stored as text, so the storage type
    // is checked separately.
    EXPECT_EQ(integer("SELECT typeof(amount)='real' AND typeof(modifiedDate)='real' FROM schedules"), 1);
    // The inner query hands the rows to group_concat in the order they were inserted, which shows
    // that the lines keep their order. Here entryNumber holds the schedule's number, and each
    // exchanged amount equals the line's amount.
    EXPECT_EQ(
        text("SELECT group_concat(entryNumber||':'||categoryNumber||':'||description||':'||toFrom||':'||"
             "amount||':'||exchangedAmount, ' ') FROM (SELECT * FROM schedulesplitlineitems ORDER BY rowid)"),
        QStringLiteral("10000:1:one:A:-5.0:-5.0 10000:2:two:B:-7.5:-7.5"));
    EXPECT_EQ(text("SELECT group_concat(scheduleCreator||'-'||scheduleNumber||':'||entryNumber||':'||"
                   "linkedEntryCreator||'-'||linkedEntryNumber||':'||committedDate, ' ') "
                   "FROM (SELECT * FROM schedulecommittedentries ORDER BY rowid)"),
              QStringLiteral("0-10000:1:7-1:20240131 0-10000:2:7-2:20240331"));
    const qint64 rowid = integer("SELECT rowid FROM schedules");

    // Written again with one line and one occurrence fewer: the same row, the other rows replaced.
    const auto changed = makeSchedule(schedule->idee());
    // Dropping the line of -5 leaves only -7.5, and the schedule's amount follows it down from
    // -12.5, as the row read below shows.
    changed->removeSplitLineItemAtIndex(0);
    QVariantMap dictionary = changed->asDictionary();
    dictionary.insert(QStringLiteral("committedEntries"), QVariantList{committedRow(20240531, 3)});
    dictionary.insert(QStringLiteral("description"), QStringLiteral("Rent, raised"));
    // The dictionary carries the identifier (0,10000) along, so this separate object writes to the
    // row stored before.
    TLMAccountSchedule rewritten(dictionary);
    rewritten.setAccount(&account);
    ASSERT_TRUE(rewritten.writeToSQLite3(db()));
    EXPECT_EQ(integer("SELECT count(*) FROM schedules"), 1);
    EXPECT_EQ(integer("SELECT rowid FROM schedules"), rowid);
    EXPECT_EQ(text("SELECT description||','||amount FROM schedules"), QStringLiteral("Rent, raised,-7.5"));
    EXPECT_EQ(text("SELECT group_concat(description, ' ') FROM schedulesplitlineitems"),
              QStringLiteral("two"));
    EXPECT_EQ(text("SELECT group_concat(entryNumber||':'||committedDate, ' ') FROM schedulecommittedentries"),
              QStringLiteral("3:20240531"));

    // Without split lines: the old ones go and none come.
    rewritten.removeAllSplitLineItems();
    ASSERT_TRUE(rewritten.writeToSQLite3(db()));
    EXPECT_EQ(integer("SELECT count(*) FROM schedulesplitlineitems"), 0);
    // The writers open and close their own transaction; one left open here would swallow the
    // writes that follow.
    EXPECT_FALSE(document.file().inTransaction());
    EXPECT_FALSE(errors().hasActualErrors());
}

TEST_F(ScheduleRows, ReadingARowGivesBackTheStoredSchedule)
{
    ASSERT_TRUE(schedule->writeToSQLite3(db()));
    const QVariantMap read = readBack(schedule->idee());
    QStringList keys = read.keys();
    keys.sort();
    // A fixed list of keys makes an added or lost key fail here, before the values are compared.
    EXPECT_EQ(keys.join(','),
              QStringLiteral("account,alternateDayStyle,amount,category,checkNumber,committedEntries,"
                             "customIntervalData,customIntervalQualifier,customIntervalType,date,description,"
                             "entryFlags,idee,linkedAccount,linkedExchangedAmount,modifiedDate,notes,"
                             "repeatInterval,repeatIntervalType,repeatUntil,repeatUntilType,splitLineItems,"
                             "toFrom,type,userModifiedDate"));
    EXPECT_EQ(read.value(QStringLiteral("account")), QVariant(dataWithUIID(account.idee())));

    // Everything but what has no column: the check address, the created date, the linked entry.
    TLMAccountSchedule loaded(read);
    loaded.setAccount(&account);
    QVariantMap expected = schedule->asDictionary();
    QVariantMap actual = loaded.asDictionary();
    // take removes the key from both maps while comparing, so the three values are shown to differ
    // and the rest can then be compared as a whole.
    for (const char *unstored : {"checkAddress", "createdDate", "linkedEntry"}) {
        EXPECT_NE(actual.take(QString::fromLatin1(unstored)), expected.take(QString::fromLatin1(unstored)));
    }
    EXPECT_EQ(actual, expected);
    // With no column behind it the created date reads as 0, not as the time of the load.
    EXPECT_EQ(loaded.createdDate(), 0);
    // Without a statement there is no row to read, and the answer is an empty map.
    EXPECT_TRUE(TLMAccountSchedule::SQLite3ToScheduleDictionary(nullptr).isEmpty());
}

// Rows written by hand, as other writers and older documents leave them.
TEST_F(ScheduleRows, ReadingTakesRowsInStoredOrderAndLeavesNullTextsOut)
{
    // The rows are out of date order on purpose, and rows of another schedule, (0,2), stand
    // between them: the reader must skip those without disturbing the order of the rest.
    document.file().exec(
        "INSERT INTO schedules (creator,number,description,toFrom,notes) VALUES (0,1,NULL,NULL,NULL);"
        "INSERT INTO schedulecommittedentries (scheduleCreator,scheduleNumber,entryNumber,committedDate) "
        "VALUES (0,1,3,20240310),(0,1,1,20240110),(0,2,9,20240101),(0,1,2,20240210);"
        "INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,description,amount) "
        "VALUES (0,1,'b',2),(0,2,'x',9),(0,1,'a',1)");
    const QVariantMap read = readBack(QVUIIDMake(0, 1));
    // A NULL text leaves its key out of the map altogether, instead of giving an empty string.
    for (const char *text : {"description", "toFrom", "notes"})
        EXPECT_FALSE(read.contains(QString::fromLatin1(text))) << text;
    QStringList order;
    for (const QVariant &record : read.value(QStringLiteral("committedEntries")).toList())
        order.append(record.toMap().value(QStringLiteral("committedDate")).toString());
    EXPECT_EQ(order.join(','), QStringLiteral("20240310,20240110,20240210"));
    order.clear();
    for (const QVariant &line : read.value(QStringLiteral("splitLineItems")).toList())
        order.append(line.toMap().value(QStringLiteral("description")).toString());
    EXPECT_EQ(order.join(','), QStringLiteral("b,a"));

    // The reader keeps the stored order, but the schedule built from the map sorts its occurrences
    // by date: stored as March, January, February, they come out with January first and March
    // last.
    const TLMAccountSchedule loaded(read);
    // Stops the test on a wrong size, since the lines below index into the list.
    ASSERT_EQ(loaded.committedEntries().size(), 3);
    EXPECT_EQ(loaded.committedEntries()[0].committedDate(), 20240110);
    EXPECT_EQ(loaded.committedEntries()[2].committedDate(), 20240310);
}

// A schedule read without its committed occurrences would offer them again, and one without its
// split lines would carry a wrong amount: the reader answers nothing.
TEST_F(ScheduleRows, AReadThatCannotTakeEveryRowAnswersNothing)
{
    ASSERT_TRUE(schedule->writeToSQLite3(db()));
    for (const char *table : {"schedulecommittedentries", "schedulesplitlineitems"}) {
        SCOPED_TRACE(table);
        // Cleared on each round, so the error expected below must come from this table and not
        // from the one before.
        errors().removeAllErrors();
        // With the table renamed, the query for its rows can't be prepared, while the row in
        // schedules still reads normally. The failure therefore arises inside the reader and not
        // in readBack's own query.
        document.file().exec((QByteArray("ALTER TABLE ") + table + " RENAME TO hidden").constData());
        EXPECT_TRUE(readBack(schedule->idee()).isEmpty());
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
        document.file().exec((QByteArray("ALTER TABLE hidden RENAME TO ") + table).constData());
        // Reading again with the name restored shows that the empty answer came from the missing
        // table alone.
        EXPECT_FALSE(readBack(schedule->idee()).isEmpty());
    }
}

// The loader's list names each of the table's 28 columns once, and its enum counts them. The
// table holds them in the order an upgraded document has (userModifiedDate last); the loader
// takes them in its own list's order.
TEST_F(ScheduleRows, TheLoadersColumnListNamesEveryColumnOfTheTable)
{
    const QByteArray sql = QByteArray("SELECT ") + TLMAccountSchedule::SQLite3ColumnList + " FROM schedules";
    sqlite3_stmt *statement = nullptr;
    // Column names are known once the statement is prepared, so it needs neither a step nor a row
    // in the table.
    ASSERT_EQ(sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    QStringList selected;
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        selected.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
    sqlite3_finalize(statement);
    // The enum counts from 0 and alphabetically named alternateDayStyle is its last value, so that
    // value plus one is the number of columns.
    EXPECT_EQ(selected.size(), int(TLMAccountSchedule::SQLite3Column::alternateDayStyle) + 1);
    EXPECT_EQ(QString::fromLatin1(TLMAccountSchedule::SQLite3ColumnList).count(QLatin1String("schedules.")),
              28);
    QStringList columns = text("SELECT group_concat(name) FROM pragma_table_info('schedules')").split(',');
    // Both lists are sorted because only the names must agree, not their order. A name listed
    // twice or left out still makes them differ.
    selected.sort();
    columns.sort();
    EXPECT_EQ(selected, columns);
}

TEST_F(ScheduleRows, RemovingLeavesOneTombstoneAndTheCommittedRows)
{
    ASSERT_TRUE(schedule->writeToSQLite3(db()));
    // A second schedule with the same contents shows that the removal is limited to one
    // identifier.
    const auto other = makeSchedule(QVUIIDMake(0, 20000));
    ASSERT_TRUE(other->writeToSQLite3(db()));
    ASSERT_TRUE(schedule->removeFromSQLite3(db()));
    EXPECT_EQ(text("SELECT group_concat(number) FROM schedules"), QStringLiteral("20000"));
    EXPECT_EQ(text("SELECT group_concat(DISTINCT entryNumber) FROM schedulesplitlineitems"),
              QStringLiteral("20000"));
    // The committed rows outlive their schedule, unlike its split lines, which are deleted with
    // it.
    EXPECT_EQ(integer("SELECT count(*) FROM schedulecommittedentries WHERE scheduleNumber=10000"), 2);
    // The removal time comes from the fixed clock, one day or 86400 seconds after the reference
    // date.
    EXPECT_EQ(text("SELECT group_concat(creator||'-'||number||'@'||removedDate, ' ') FROM removedschedules"),
              QStringLiteral("0-10000@86400.0"));
}

TEST_F(ScheduleRows, TouchingStoresOnlyTheModificationTime)
{
    ASSERT_TRUE(schedule->writeToSQLite3(db()));
    // The object in memory still says Rent. If touching wrote the whole row, this text would be
    // overwritten, so its survival shows that only the time was stored.
    document.file().exec("UPDATE schedules SET description='changed elsewhere'");
    ASSERT_TRUE(schedule->updateModifiedDateWithSQLite3(db()));
    EXPECT_EQ(schedule->modifiedDate(), 86400.0);
    EXPECT_EQ(text("SELECT description||','||modifiedDate FROM schedules"),
              QStringLiteral("changed elsewhere,86400.0"));

    // A schedule with no row yet has nothing to update, so touching it stores it in full, with its
    // occurrences and the new time.
    const auto unstored = makeSchedule(QVUIIDMake(0, 20000));
    ASSERT_TRUE(unstored->updateModifiedDateWithSQLite3(db()));
    EXPECT_EQ(text("SELECT description||','||modifiedDate FROM schedules WHERE number=20000"),
              QStringLiteral("Rent,86400.0"));
    EXPECT_EQ(integer("SELECT count(*) FROM schedulecommittedentries WHERE scheduleNumber=20000"), 2);
}

// Without a database each writer returns false, and a failed touch leaves the modification time in
// memory at its old 100.5.
TEST_F(ScheduleRows, NoDatabaseAnswersNo)
{
    EXPECT_FALSE(schedule->writeToSQLite3(nullptr));
    EXPECT_FALSE(schedule->updateModifiedDateWithSQLite3(nullptr));
    EXPECT_EQ(schedule->modifiedDate(), 100.5);
    EXPECT_FALSE(schedule->removeFromSQLite3(nullptr));
    EXPECT_FALSE(schedule->writeSplitLineItemsToSQLite3(nullptr));
    EXPECT_FALSE(schedule->removeSplitLineItemsFromSQLite3(nullptr));
    EXPECT_FALSE(schedule->writeCommittedEntriesToSQLite3(nullptr));
    EXPECT_FALSE(schedule->removeCommittedEntriesFromSQLite3(nullptr));
}

// A trigger makes one kind of statement fail inside a writer; the four tables must come out as they
// went in, with no transaction left open, and the same write must commit once the trigger is gone.
TEST_F(ScheduleRows, AFailureInAnyTableLeavesTheFourTablesAsTheyWere)
{
    // `stored` is a changed form of `original`, whose rows every case starts from: each write
    // changes all three tables of the schedule.
    const auto original = makeSchedule(QVUIIDMake(0, 500));
    QVariantMap changed = original->asDictionary();
    changed.insert(QStringLiteral("description"), QStringLiteral("changed"));
    changed.insert(
        QStringLiteral("committedEntries"),
        QVariantList{committedRow(20240131, 1), committedRow(20240331, 2), committedRow(20240531, 3)});
    QVariantList lines = changed.value(QStringLiteral("splitLineItems")).toList();
    // Repeating the first line gives three lines against two stored ones, as the third occurrence
    // above does for the committed rows. A successful write thus visibly changes both tables.
    lines.append(lines.first());
    changed.insert(QStringLiteral("splitLineItems"), lines);
    const auto stored = std::make_shared<TLMAccountSchedule>(changed);
    stored->setAccount(&account);
    // Every case needs the same start, but a successful write at its end changes the tables, so
    // they are emptied and filled again from original. ASSERT_TRUE leaves only this lambda when it
    // fails, not the test.
    const auto storeStartingRows = [&] {
        document.file().exec("DELETE FROM schedules; DELETE FROM schedulesplitlineitems; "
                             "DELETE FROM schedulecommittedentries; DELETE FROM removedschedules");
        ASSERT_TRUE(original->writeToSQLite3(db()));
    };
    storeStartingRows();

    // These are named objects because Case keeps only a reference to them, so they have to live as
    // long as the table of cases. Here schedule, number 10000, has no row yet, while stored shares
    // number 500 with the rows of original.
    const std::function<bool()> writeNew = [&] { return schedule->writeToSQLite3(db()); };
    const std::function<bool()> writeStored = [&] { return stored->writeToSQLite3(db()); };
    const std::function<bool()> remove = [&] { return stored->removeFromSQLite3(db()); };
    const std::function<bool()> touch = [&] { return stored->updateModifiedDateWithSQLite3(db()); };
    const std::function<bool()> touchNew = [&] { return schedule->updateModifiedDateWithSQLite3(db()); };
    const std::function<bool()> writeCommitted = [&] { return stored->writeCommittedEntriesToSQLite3(db()); };
    const std::function<bool()> writeLines = [&] { return stored->writeSplitLineItemsToSQLite3(db()); };
    struct Case
    {
        const char *failing; // the trigger's event
        const std::function<bool()> &write;
        const char *name;
    };
    // SQLite fires a trigger once per affected row, so a DELETE trigger can't fail the write of a
    // new schedule, which has no old rows to delete. Such cases are therefore listed only for the
    // stored one.
    const Case cases[] = {
        {"INSERT ON schedules", writeNew, "writing a new schedule"},
        {"INSERT ON schedulecommittedentries", writeNew, "writing a new schedule"},
        {"INSERT ON schedulesplitlineitems", writeNew, "writing a new schedule"},
        {"UPDATE ON schedules", writeStored, "writing a stored schedule"},
        {"DELETE ON schedulecommittedentries", writeStored, "writing a stored schedule"},
        {"INSERT ON schedulecommittedentries", writeStored, "writing a stored schedule"},
        {"DELETE ON schedulesplitlineitems", writeStored, "writing a stored schedule"},
        {"INSERT ON schedulesplitlineitems", writeStored, "writing a stored schedule"},
        {"DELETE ON schedules", remove, "removing"},
        {"DELETE ON schedulesplitlineitems", remove, "removing"},
        {"INSERT ON removedschedules", remove, "removing"},
        {"UPDATE ON schedules", touch, "touching"},
        {"INSERT ON schedulesplitlineitems", touchNew, "touching an unstored schedule"},
        {"DELETE ON schedulecommittedentries", writeCommitted, "writing the committed rows"},
        {"INSERT ON schedulecommittedentries", writeCommitted, "writing the committed rows"},
        {"DELETE ON schedulesplitlineitems", writeLines, "writing the split rows"},
        {"INSERT ON schedulesplitlineitems", writeLines, "writing the split rows"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((QByteArray(c.name) + ", failing " + c.failing).toStdString());
        errors().removeAllErrors();
        const QString before = tables();
        // The times in memory are noted as well, since a touch that fails in the database must not
        // leave the object with a newer time than its row.
        const double modified = stored->modifiedDate();
        const double modifiedNew = schedule->modifiedDate();
        // ABORT undoes only the statement that failed and leaves the transaction open with its
        // earlier changes. The tables can match the earlier dump only if the writer rolls back by
        // itself.
        document.file().exec((QByteArray("CREATE TRIGGER fail BEFORE ") + c.failing +
                              " BEGIN SELECT RAISE(ABORT,'injected'); END")
                                 .constData());
        EXPECT_FALSE(c.write());
        EXPECT_EQ(tables(), before);
        EXPECT_FALSE(document.file().inTransaction());
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        EXPECT_EQ(stored->modifiedDate(), modified);
        EXPECT_EQ(schedule->modifiedDate(), modifiedNew);
        // The trigger has to go before the write is repeated, and before the starting rows are
        // restored, since it would fail those statements too.
        document.file().exec("DROP TRIGGER fail");
        // The same objects are used again, so this also shows that the failed attempt left nothing
        // behind in them that prevents a later write.
        EXPECT_TRUE(c.write());
        EXPECT_NE(tables(), before);
        EXPECT_FALSE(document.file().inTransaction());
        storeStartingRows();
    }
}

} // namespace

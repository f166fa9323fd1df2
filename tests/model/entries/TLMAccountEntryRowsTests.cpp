#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

const QDateTime kNow(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC); // 86400 seconds after the reference date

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
        return TestTableDump(db(), "entries") + TestTableDump(db(), "splitlineitems") +
               TestTableDump(db(), "removedentries");
    }

    // The entry read back from its row.
    std::shared_ptr<TLMAccountEntry> readBack(const QVUIID &idee)
    {
        const QByteArray sql = QByteArray("SELECT ") + TLMAccountEntry::SQLite3ColumnList +
                               " FROM entries WHERE creator=" + QByteArray::number(idee.creator) +
                               " AND number=" + QByteArray::number(idee.number);
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        auto read = TLMAccountEntry::entryWithSQLite3(statement);
        sqlite3_finalize(statement);
        return read;
    }

    TestClock clock{kNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
    std::shared_ptr<TLMAccountEntry> entry;
};

TEST_F(EntryRows, WritingInsertsOneRowThenUpdatesIt)
{
    ASSERT_TRUE(entry->writeToSQLite3(db()));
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
    EXPECT_EQ(integer("SELECT typeof(amount)='real' AND typeof(modifiedDate)='real' FROM entries"), 1);

    entry->setDescription(QStringLiteral("Groceries and more"));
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
    document.file().exec("INSERT INTO splitlineitems (entryCreator,entryNumber,description) "
                         "VALUES (0,10000,'stale')");
    entry->setAmount(99);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QStringLiteral("A"), 0.1);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("two"), QStringLiteral("B"), 0.2);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 3), QStringLiteral("three"), QString(), 0.3);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    EXPECT_EQ(text("SELECT group_concat(categoryNumber||':'||description||':'||toFrom||':'||amount, ' ') "
                   "FROM (SELECT * FROM splitlineitems ORDER BY rowid)"),
              QStringLiteral("1:one:A:0.1 2:two:B:0.2 3:three::0.3"));
    EXPECT_EQ(text("SELECT amount FROM entries"), QStringLiteral("0.6"));

    const auto read = readBack(entry->idee());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->splitLineItems().size(), 3);
    EXPECT_EQ(read->splitLineItems()[2]->description(), QStringLiteral("three"));
    EXPECT_EQ(read->splitLineItems()[0]->entry(), read.get());
    EXPECT_EQ(read->storedAmount(), 0.6);
}

TEST_F(EntryRows, ReadingARowGivesBackTheEntry)
{
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    const auto read = readBack(entry->idee());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->asDictionary(), entry->asDictionary());
    EXPECT_EQ(read->account(), nullptr);
    EXPECT_EQ(TLMAccountEntry::entryWithSQLite3(nullptr), nullptr);
}

// Rows written by hand, as older documents and other writers leave them.
TEST_F(EntryRows, ReadingRowsOfEveryShape)
{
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
        EXPECT_FALSE(read->notes().isNull());
        EXPECT_FALSE(read->toFrom().isNull());
        EXPECT_EQ(read->importIdentificationData() != nullptr, c.imported);
    }
    const auto imported = readBack(QVUIIDMake(0, 3));
    EXPECT_EQ(imported->importIdentificationData()->originalDataHash(), QByteArray());
}

// Older documents keep entries without the folder pair; their rows read into the dictionary form.
TEST_F(EntryRows, RowsOfTheOlderLayoutReadIntoTheDictionaryForm)
{
    entry->setIsLinked(true);
    entry->setLinkedEntry(QVUIIDMake(11, 12));
    entry->setLinkedAccount(QVUIIDMake(13, 14));
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QStringLiteral("A"), -2);
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("two"), QStringLiteral("B"), -3);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    const QByteArray sql =
        QByteArray("SELECT ") +
        QByteArray(TLMAccountEntry::SQLite3ColumnList).replace("folderCreator,folderNumber,", "") +
        " FROM entries";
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
    EXPECT_EQ(read.value(QStringLiteral("schedule")),
              QVariant(QVUIIDAdditions::dataWithUIID(QVUIIDMake(0, 0))));
    // Every key the entry's own dictionary holds comes back with the same value.
    const QVariantMap expected = entry->asDictionary();
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(TLMAccountEntry::SQLite3ToEntryDictionary(nullptr).isEmpty());

    // Without its split lines the dictionary would carry a wrong amount: nothing is read.
    document.file().exec("DROP TABLE splitlineitems");
    EXPECT_TRUE(readDictionary().isEmpty());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
}

// The two readers of `entries` take two lists: from the folder pair on, a column stands two places
// earlier in the older one. Each list's enum must name the column its list has at that place.
TEST_F(EntryRows, EachEntryColumnListHasItsOwnNumbers)
{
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
        EXPECT_EQ(current.value(c.current), QString::fromLatin1(c.name));
        EXPECT_EQ(older.value(c.older), QString::fromLatin1(c.name));
    }
}

TEST_F(EntryRows, RemovingDeletesRowAndLinesAndLeavesATombstone)
{
    entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("one"), QString(), 1);
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    const auto unstored = makeEntry(QVUIIDMake(0, 20000));
    ASSERT_TRUE(entry->removeFromSQLite3(db()));
    ASSERT_TRUE(unstored->removeFromSQLite3(db()));
    EXPECT_EQ(integer("SELECT count(*) FROM entries") + integer("SELECT count(*) FROM splitlineitems"), 0);
    EXPECT_EQ(text("SELECT group_concat(creator||'-'||number||'@'||removedDate, ' ') FROM removedentries"),
              QStringLiteral("0-10000@86400.0 0-20000@86400.0"));
}

TEST_F(EntryRows, TouchingStoresOnlyTheModificationTime)
{
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    document.file().exec("UPDATE entries SET description='changed elsewhere'");
    ASSERT_TRUE(entry->updateModifiedDateWithSQLite3(db()));
    EXPECT_EQ(entry->modifiedDate(), 86400.0);
    EXPECT_EQ(text("SELECT description||','||modifiedDate FROM entries"),
              QStringLiteral("changed elsewhere,86400.0"));

    const auto unstored = makeEntry(QVUIIDMake(0, 20000));
    ASSERT_TRUE(unstored->updateModifiedDateWithSQLite3(db()));
    EXPECT_EQ(text("SELECT description FROM entries WHERE number=20000"), QStringLiteral("Groceries"));
}

TEST_F(EntryRows, NoDatabaseAnswersNo)
{
    EXPECT_FALSE(entry->writeToSQLite3(nullptr));
    EXPECT_FALSE(entry->updateModifiedDateWithSQLite3(nullptr));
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        errors().removeAllErrors();
        const QString before = tables();
        const double modified = stored->modifiedDate();
        document.file().exec((QByteArray("CREATE TRIGGER fail BEFORE ") + c.failing +
                              " BEGIN SELECT RAISE(ABORT,'injected'); END")
                                 .constData());
        EXPECT_FALSE(c.write());
        EXPECT_EQ(tables(), before);
        EXPECT_FALSE(document.file().inTransaction());
        EXPECT_TRUE(errors().containsErrorNamed(QString::fromLatin1(c.error)));
        EXPECT_EQ(stored->modifiedDate(), modified);
        document.file().exec("DROP TRIGGER fail");
        EXPECT_TRUE(c.write());
        EXPECT_NE(tables(), before);
        // Back to the starting rows for the next case.
        document.file().exec("DELETE FROM entries; DELETE FROM splitlineitems; DELETE FROM removedentries");
        stored->removeAllSplitLineItems();
        stored->addSplitLineItemWithCategory(QVUIIDMake(3, 1), QStringLiteral("old"), QString(), 1);
        ASSERT_TRUE(stored->writeToSQLite3(db()));
        stored->addSplitLineItemWithCategory(QVUIIDMake(3, 2), QStringLiteral("new"), QString(), 2);
    }
}

TEST_F(EntryRows, AMissingTableIsAPrepareError)
{
    document.file().exec("DROP TABLE removedentries");
    ASSERT_TRUE(entry->writeToSQLite3(db()));
    const QString before = TestTableDump(db(), "entries");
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
    for (int number : {30, 10, 20, 40}) {
        auto made = makeEntry(QVUIIDMake(0, number));
        if (number != 20) {
            made->setSplit(true);
            for (int line = 1; line <= number / 10; ++line)
                made->addSplitLineItemWithCategory(QVUIIDMake(3, line), QString::number(number + line),
                                                   QStringLiteral("P"), -line * 1.25);
        }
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
        const auto alone = TLMAccountEntry::entryWithSQLite3(statement);
        sqlite3_finalize(statement);
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(each->asDictionary(), alone->asDictionary()) << each->idee().number;
        for (const auto &line : each->splitLineItems())
            EXPECT_EQ(line->entry(), each.get());
    }
    EXPECT_EQ(order.join(','), QStringLiteral("30,10,20"));
    EXPECT_DOUBLE_EQ(read->at(0)->amount(), -7.5);

    document.file().exec("DROP TABLE splitlineitems");
    EXPECT_FALSE(TLMAccountEntry::entriesOfAccountWithSQLite3(db(), account.idee()).has_value());
    EXPECT_FALSE(TLMAccountEntry::entriesOfAccountWithSQLite3(nullptr, account.idee()).has_value());
}

} // namespace

// The document's All Accounts smart folders and summaries: adding and removing them in memory, the
// summary selection after removals, and the summaries' rows: one written, all rewritten, touched,
// and removed with or without a tombstone, all or nothing.

#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryRows.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// 86400 seconds after the reference date.
const QDateTime kListsNow(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);

// Two of the document's summaries and one of an account.
constexpr const char *kSummaries =
    "INSERT INTO summaries (accountCreator,accountNumber,name,creator,number,modifiedDate) VALUES "
    "(0,0,'Zed',3,80,5),(0,0,'Alpha',3,81,5),(0,10001,'Acct',3,82,5);";

// The creator is fixed at 3, so two calls with one number give distinct objects with equal
// identifiers. The removal test relies on that.
template <typename Record> std::shared_ptr<Record> record(int32_t number, const char *name = "")
{
    auto made = std::make_shared<Record>();
    made->setIdee(QVUIIDMake(3, number));
    made->setName(QString::fromUtf8(name));
    return made;
}

template <typename Record> QStringList listNamesOf(const QList<std::shared_ptr<Record>> &records)
{
    QStringList names;
    for (const auto &each : records)
        names.append(each->name());
    return names;
}

class DocumentLists : public TestErrorScopes
{
protected:
    // The test database closes its connection before the document opens the same path. The load
    // takes the two summaries with account number 0, sorted by name, so Alpha is at index 0 and
    // Zed at 1 although Zed was inserted first.
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        file = std::make_unique<TestDatabase>(TestDatabase::TemplateLayout{}, kSummaries);
        file->close();
        document.setWorkingDatabasePath(file->path());
        ASSERT_NE(db(), nullptr);
        ASSERT_TRUE(document.summaries_Load());
    }
    sqlite3 *db() { return document.database(); }
    // Runs on the document's own connection, after its opening dropped the triggers it found.
    void exec(const QByteArray &sql)
    {
        // sqlite3_exec runs several statements from one string, which the tombstone test uses to
        // reset two tables at once.
        ASSERT_EQ(sqlite3_exec(db(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sql.constData();
    }
    QString text(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db(), sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }
    // Rows are listed by rowid, which shows whether a write updated a row in place or added one.
    // The form is account number, name, number and date: 10001/Acct/82/5.0 is the account's
    // summary, and a leading 0 marks one of the document's.
    QString summaryRows()
    {
        return text("SELECT group_concat(row, ' ') FROM (SELECT accountNumber||'/'||name||'/'||number||'/'||"
                    "modifiedDate AS row FROM summaries ORDER BY rowid)");
    }
    // Comparing the raw bytes before and after shows whether a writer touched the file, even where
    // the tables read the same. A file that cannot be opened gives an empty array.
    QByteArray fileBytes() const
    {
        QFile working(file->path());
        return working.open(QIODevice::ReadOnly) ? working.readAll() : QByteArray();
    }
    // The reference is to the object that the document's list holds, so it must not be used once
    // that summary has been removed, unless something else owns it.
    TLMAccountSummary &summaryNamed(const char *name)
    {
        for (const auto &summary : document.summaries()) {
            if (summary->name() == QLatin1String(name))
                return *summary;
        }
        // A reference has to be returned even when the name is unknown, so the failure is recorded
        // and the first summary stands in; this needs a list that is not empty.
        ADD_FAILURE() << "no summary " << name;
        return *document.summaries().first();
    }

    // The clock is declared before the document, so the fixed time is in force when the document
    // is built and until it is destroyed.
    TestClock clock{kListsNow};
    std::unique_ptr<TestDatabase> file;
    TLMAccountsDocument document;
};

TEST_F(DocumentLists, SmartFoldersAreAddedOnceAndRemovedWithTheirOrder)
{
    auto first = record<TLMFilter>(10001, "First"), second = record<TLMFilter>(10002, "Second");
    // Of the four calls two count: the repeated folder and the null pointer are passed over.
    document.addSmartFolder(first);
    document.addSmartFolder(second);
    document.addSmartFolder(first);
    document.addSmartFolder(nullptr);
    EXPECT_EQ(listNamesOf(document.smartFolders()), QStringList({"First", "Second"}));
    ASSERT_TRUE(document.writeSmartFoldersToSQLite3(db()));
    ASSERT_TRUE(document.writeSmartFoldersOrderToSQLite3(db()));
    EXPECT_EQ(text("SELECT group_concat(name) FROM filters"), QStringLiteral("First,Second"));
    EXPECT_EQ(text("SELECT smartFoldersOrder FROM general"), QStringLiteral("3-10001,3-10002"));

    // Out of range and unknown folders change nothing.
    document.removeSmartFolderAtIndex(-1);
    document.removeSmartFolderAtIndex(2);
    // This folder has the identifier 3-10001 of the first one but is another object, so nothing
    // goes: a removal looks for the object and not for its identifier. Index 2 above is just past
    // the last of two.
    document.removeSmartFolder(record<TLMFilter>(10001).get());
    document.removeSmartFolder(nullptr);
    EXPECT_EQ(listNamesOf(document.smartFolders()), QStringList({"First", "Second"}));

    document.removeSmartFolderAtIndex(0);
    EXPECT_EQ(listNamesOf(document.smartFolders()), QStringList({"Second"}));
    document.removeSmartFolder(second.get());
    EXPECT_TRUE(document.smartFolders().isEmpty());
    ASSERT_TRUE(document.writeSmartFoldersOrderToSQLite3(db()));
    // quote() shows that an emptied list is stored as the empty text and not as NULL.
    EXPECT_EQ(text("SELECT quote(smartFoldersOrder) FROM general"), QStringLiteral("''"));
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(DocumentLists, SummariesAreAddedOnceInNameOrderWithoutEntries)
{
    // The leading space sorts before letters, which puts this summary ahead of Alpha. It is given
    // an entry so that the check below can show that adding it clears its entries.
    auto custom = record<TLMAccountSummary>(10001, " Custom...");
    custom->setEntries({std::make_shared<TLMAccountEntry>()});
    document.addSummary(custom);
    document.addSummary(custom);
    document.addSummary(nullptr);
    EXPECT_EQ(listNamesOf(document.summaries()), QStringList({" Custom...", "Alpha", "Zed"}));
    EXPECT_TRUE(custom->entries().isEmpty());

    // Rewritten whole: the document's rows in list order, the account's kept. A new summary was
    // made now.
    ASSERT_TRUE(document.writeSummaries());
    // The account's row was not rewritten and keeps its lower rowid, so it comes first. The loaded
    // summaries keep their date 5, and the new one has the clock's 86400.
    EXPECT_EQ(summaryRows(),
              QStringLiteral("10001/Acct/82/5.0 0/ Custom.../10001/86400.0 0/Alpha/81/5.0 0/Zed/80/5.0"));

    // One summary: a known row is updated where it is, a new one inserted as the document's.
    summaryNamed("Alpha").setName(QStringLiteral("Beta"));
    // The renamed row stays in its place and keeps 5.0: writing a summary stores the date it has
    // and does not renew it.
    ASSERT_TRUE(document.writeSummary(summaryNamed("Beta")));
    auto added = record<TLMAccountSummary>(10002, "New");
    // This summary was not added to the document's list; the writer works on the object it is
    // given and stores it with account number 0.
    ASSERT_TRUE(document.writeSummary(*added, db()));
    EXPECT_EQ(summaryRows(),
              QStringLiteral("10001/Acct/82/5.0 0/ Custom.../10001/86400.0 0/Beta/81/5.0 0/Zed/80/5.0 "
                             "0/New/10002/86400.0"));

    // Only the document's rows go.
    ASSERT_TRUE(document.removeSummariesFromSQLite3(db()));
    EXPECT_EQ(summaryRows(), QStringLiteral("10001/Acct/82/5.0"));
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(DocumentLists, TheSelectionFallsBackToTheFirstSummaryWhenItsSummaryIsRemoved)
{
    TLMAccountSummary &alpha = summaryNamed("Alpha"), &zed = summaryNamed("Zed");
    // Nothing has been selected yet, so the first summary in name order is the answer.
    EXPECT_EQ(document.selectedSummary(), &alpha);
    // Index 1 selects Zed. Neither 2, just past the end, nor -1 changes that.
    document.selectSummaryAtIndex(1);
    document.selectSummaryAtIndex(2);
    document.selectSummaryAtIndex(-1);
    EXPECT_EQ(document.selectedSummary(), &zed);

    // Removing another summary keeps the selection; removing the selected one lets it go.
    document.removeSummary(&alpha);
    EXPECT_EQ(document.selectedSummary(), &zed);
    // Beta is added so that a summary remains to fall back to when Zed goes. Once the list is
    // empty the answer is null.
    document.addSummary(record<TLMAccountSummary>(10001, "Beta"));
    document.removeSummary(&zed);
    EXPECT_EQ(listNamesOf(document.summaries()), QStringList({"Beta"}));
    EXPECT_EQ(document.selectedSummary(), document.summaries().first().get());
    document.removeSummary(document.summaries().first().get());
    EXPECT_EQ(document.selectedSummary(), nullptr);
}

TEST_F(DocumentLists, ReloadingTheSummariesDropsASelectionOfTheOldList)
{
    // Holding the old summary keeps its memory in use, so no summary made by the reload can have
    // the same address and pass for the selected one.
    auto old = document.summaries().at(1);
    document.selectSummary(old.get());
    ASSERT_TRUE(document.summaries_Load());
    EXPECT_EQ(document.selectedSummary(), document.summaries().first().get());
}

TEST_F(DocumentLists, ARemovalLeavesATombstoneOnlyWithStyleBitOne)
{
    const struct
    {
        int32_t style;
        const char *tombstones;
    } cases[] = {{0, ""}, {TLMSummaryTrackRemovesRecord, "3-80@86400.0"}, {0x2, ""}, {0x3, "3-80@86400.0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        // The case before deleted Zed's row and may have left a tombstone, so both tables are
        // reset. In the first case the row from SetUp is still there.
        exec("DELETE FROM removedsummaries; INSERT OR IGNORE INTO summaries (accountCreator,accountNumber,"
             "name,creator,number) VALUES (0,0,'Zed',3,80)");
        // The object stays in the list after its row is gone, so summaryNamed finds it again in
        // the next case.
        ASSERT_TRUE(document.removeSummary(summaryNamed("Zed"), db(), c.style));
        EXPECT_EQ(text("SELECT count(*) FROM summaries WHERE number=80"), QStringLiteral("0"));
        EXPECT_EQ(text("SELECT group_concat(creator||'-'||number||'@'||removedDate) FROM removedsummaries"),
                  QString::fromLatin1(c.tombstones));
        // The writer leaves the list to its caller.
        EXPECT_EQ(document.summaries().size(), 2);
    }
    EXPECT_TRUE(actual().isEmpty());
}

// A removal or touch that fails answers no and changes nothing: not the rows, not the file, not
// the summary in memory, and no transaction stays open.
TEST_F(DocumentLists, AFailedSummaryWriterChangesNothing)
{
    // A removal with a tombstone makes two changes. Each is made to fail in turn, so that neither
    // a deleted row without its tombstone nor a tombstone for a row still present can remain.
    const struct
    {
        const char *name;
        const char *trigger;
        std::function<bool(TLMAccountsDocument &, TLMAccountSummary &)> write;
    } cases[] = {
        {"the delete of a removal", "BEFORE DELETE ON summaries",
         [](auto &d, auto &s) { return d.removeSummary(s, d.database(), TLMSummaryTrackRemovesRecord); }},
        {"the tombstone of a removal", "BEFORE INSERT ON removedsummaries",
         [](auto &d, auto &s) { return d.removeSummary(s, d.database(), TLMSummaryTrackRemovesRecord); }},
        {"a touch", "BEFORE UPDATE ON summaries",
         [](auto &d, auto &s) { return d.updateSummaryModifiedDate(s); }},
        {"a write", "BEFORE UPDATE ON summaries", [](auto &d, auto &s) { return d.writeSummary(s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errors().removeAllErrors();
        exec(QByteArray("CREATE TRIGGER injected ") + c.trigger +
             " BEGIN SELECT RAISE(ABORT,'injected'); END");
        const QString rows = TestTableDump(db(), "summaries") + TestTableDump(db(), "removedsummaries");
        // The bytes are read after the trigger is created, because creating it changes the file
        // too.
        const QByteArray bytes = fileBytes();
        TLMAccountSummary &zed = summaryNamed("Zed");

        EXPECT_FALSE(c.write(document, zed));
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        EXPECT_EQ(TestTableDump(db(), "summaries") + TestTableDump(db(), "removedsummaries"), rows);
        // ABORT undoes the failing statement but leaves a surrounding transaction open, so this
        // checks that the writer ended its own.
        EXPECT_TRUE(sqlite3_get_autocommit(db()));
        EXPECT_EQ(fileBytes(), bytes);
        EXPECT_EQ(listNamesOf(document.summaries()), QStringList({"Alpha", "Zed"}));
        // A touch may change the date in memory only once the row is stored; a failed one would
        // otherwise leave 86400 here against 5 in the table.
        EXPECT_EQ(zed.modifiedDate(), 5);
        exec("DROP TRIGGER injected");
    }

    // Once nothing refuses it, the touch stores now in memory and in the row.
    ASSERT_TRUE(document.updateSummaryModifiedDate(summaryNamed("Zed")));
    EXPECT_EQ(summaryNamed("Zed").modifiedDate(), 86400);
    EXPECT_EQ(text("SELECT modifiedDate FROM summaries WHERE number=80"), QStringLiteral("86400.0"));
}

TEST_F(DocumentLists, WritersWithoutADatabaseAnswerNo)
{
    TLMAccountsDocument closed;
    // SQLite creates a missing file but not a missing folder, so this document cannot get a
    // database.
    closed.setWorkingDatabasePath(QDir::temp().filePath(QStringLiteral("no-such-folder/Accounts.db")));
    // The summary is borrowed from the fixture's open document, so its date of 5 can show that the
    // failed touch left it alone.
    TLMAccountSummary &zed = summaryNamed("Zed");
    EXPECT_FALSE(closed.writeSummaries());
    EXPECT_FALSE(closed.writeSummary(zed));
    EXPECT_FALSE(closed.updateSummaryModifiedDate(zed));
    // The last two writers take a handle from the caller, and null must give the same answer as a
    // database that did not open.
    EXPECT_FALSE(closed.removeSummariesFromSQLite3(nullptr));
    EXPECT_FALSE(closed.removeSummary(zed, nullptr, TLMSummaryTrackRemovesRecord));
    EXPECT_EQ(zed.modifiedDate(), 5);
}

} // namespace

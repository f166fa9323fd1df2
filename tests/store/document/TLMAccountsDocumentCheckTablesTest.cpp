// The document's lists of check addresses and check payees: loaded whole in their sort orders,
// saved whole in one savepoint each, and a failed save leaves the database as it was.
#include "model/checks/TLMCheckAddress.h"
#include "model/checks/TLMCheckTo.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

using namespace QVUIIDAdditions;

namespace {

// Loads and saves of the two lists run against a real database file that the document opens
// itself. Raw SQL puts the rows in place through the document's own connection, or through a
// second database passed to a saver by handle. After a load, each list is flattened into one
// string, so a single comparison checks order and content together. After a save, the tables are
// read back with SQL or dumped whole, and the autocommit flag shows whether a transaction was left
// open. SetUp must succeed before the helpers are used, since they all work on the open connection
// or the lists.
class DocumentCheckTables : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // The fixture's own connection to the file ends here, before the document opens one on the
        // same path.
        file.close();
        document.setWorkingDatabasePath(file.path());
        ASSERT_NE(document.database(), nullptr);
    }

    // Runs several statements separated by semicolons and stops at the first that fails. A failed
    // ASSERT leaves only this helper, so the calling test still goes on to its next line.
    void exec(const char *sql)
    {
        ASSERT_EQ(sqlite3_exec(document.database(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // SQLite turns autocommit off inside a transaction, and also inside a savepoint opened outside
    // one, so a savepoint that a saver never released shows up here too.
    bool inTransaction() { return !sqlite3_get_autocommit(document.database()); }
    // Every table of the database, byte for byte.
    QString everyTable()
    {
        sqlite3_stmt *statement = nullptr;
        // Ordering by name keeps two dumps comparable. Triggers are not rows of type 'table', so a
        // dump taken while a test's trigger exists can still equal one taken before it was
        // created.
        EXPECT_EQ(sqlite3_prepare_v2(document.database(),
                                     "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1,
                                     &statement, nullptr),
                  SQLITE_OK);
        QString dump;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            // The name belongs to the statement and is valid only until the next step or finalize,
            // so it is used up within this pass.
            dump += QString::fromUtf8(name) + ":\n" + TestTableDump(document.database(), name);
        }
        sqlite3_finalize(statement);
        return dump;
    }
    // Gives "name/address/creator-number" for each record in list order, separated by spaces, as
    // in "Grocer/2 Elm/1-1".
    QString loadedAddresses()
    {
        QStringList names;
        for (const auto &address : document.checkAddresses())
            names << address->to() + "/" + address->address() + "/" + stringFromUIID(address->idee());
        return names.join(' ');
    }
    // The same for payees, with the identifier of the last check address after the name, as in
    // "grocer/1-1".
    QString loadedPayees()
    {
        QStringList names;
        for (const auto &payee : document.checkTos())
            names << payee->to() + "/" + stringFromUIID(payee->lastCheckAddress());
        return names.join(' ');
    }
    // Creator is always 1 here, so tests tell records apart by number. The date 7.0 differs from
    // the 1 in the rows inserted with SQL, which shows which of the two a stored row came from.
    static std::shared_ptr<TLMCheckAddress> address(const char *to, const char *lines, int number)
    {
        return std::make_shared<TLMCheckAddress>(QVariantMap{{"to", to},
                                                             {"address", lines},
                                                             {"idee", dataWithUIID(QVUIIDMake(1, number))},
                                                             {"modifiedDate", 7.0}});
    }
    // Uses 8.0 as its date, apart from both the addresses' 7.0 and the inserted rows' 1.
    static std::shared_ptr<TLMCheckTo> payee(const char *to, int number)
    {
        return std::make_shared<TLMCheckTo>(QVariantMap{
            {"to", to}, {"lastCheckAddress", dataWithUIID(QVUIIDMake(1, number))}, {"modifiedDate", 8.0}});
    }

    // Declared before the document and so destroyed after it: the file's owner outlives the object
    // that has the file open.
    TestDatabase file{TestDatabase::TemplateLayout{}};
    TLMAccountsDocument document;
};

TEST_F(DocumentCheckTables, LoadersReadEveryRowInSortOrder)
{
    // Address columns are creator, number, address, name, date; payee columns are name, creator,
    // number, date. The rows go in out of order, with mixed case, numbers inside the text and
    // NULLs, so that insertion order cannot pass for sort order.
    exec("INSERT INTO checkaddresses VALUES (1,3,'9 Oak','landlord',1),(1,1,'2 Elm','Grocer',1),"
         "(0,7,'10 Oak','Landlord',1),(1,2,'9 Oak','Landlord',1),(1,4,NULL,NULL,1);"
         "INSERT INTO checktos VALUES ('Landlord',1,3,1),('grocer',1,1,1),(NULL,1,4,1),('Box 10',0,0,1),"
         "('Box 9',0,1,1)");
    // Records already in the lists must vanish, which proves that a load replaces the list and
    // does not append to it.
    document.checkAddresses() = {address("Stale", "Gone", 99)};
    document.checkTos() = {payee("Stale", 99)};
    ASSERT_TRUE(document.checkAddresses_Load());
    ASSERT_TRUE(document.checkTos_Load());
    // Names compare without regard to case, then addresses with their numbers taken as numbers: 9
    // Oak comes before 10 Oak, where plain text order would reverse them. The two 9 Oak rows come
    // out as 1-2, 1-3 although 1-3 was inserted first. NULL name and address read as Someone and
    // Somewhere.
    EXPECT_EQ(loadedAddresses(), "Grocer/2 Elm/1-1 Landlord/9 Oak/1-2 landlord/9 Oak/1-3 "
                                 "Landlord/10 Oak/0-7 Someone/Somewhere/1-4");
    // Box 9 before Box 10 shows the same numeric order for payees, and grocer before Landlord the
    // same disregard of case.
    EXPECT_EQ(loadedPayees(), "Box 9/0-1 Box 10/0-0 grocer/1-1 Landlord/1-3 Someone/1-4");
    EXPECT_EQ(document.checkToWithTo("LANDLORD")->lastCheckAddress(), QVUIIDMake(1, 3));
    // Matches 1-2, 1-3 and 0-7: both spellings of the name count, whatever the address.
    EXPECT_EQ(document.checkAddressesWithTo("LANDLORD").size(), 3);
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(DocumentCheckTables, ALoaderThatFailsKeepsTheRowsReadBeforeIt)
{
    // A view that fails on its third row ("integer overflow") stands in for a table that cannot be read.
    exec("INSERT INTO checkaddresses VALUES (1,1,'A','A',1),(1,2,'B','B',1),(1,3,'C','C',1);"
         "INSERT INTO checktos VALUES ('A',1,1,1),('B',1,2,1),('C',1,3,1);"
         "ALTER TABLE checkaddresses RENAME TO storedaddresses;"
         "CREATE VIEW checkaddresses AS SELECT creator,number,CASE number WHEN 3 THEN "
         "abs(-9223372036854775808 + 0 * number) ELSE address END AS address,checkTo,modifiedDate FROM "
         "storedaddresses;"
         "ALTER TABLE checktos RENAME TO storedpayees;"
         "CREATE VIEW checktos AS SELECT CASE checkTo WHEN 'C' THEN abs(-9223372036854775808 + 0 * "
         "lastCheckAddressNumber) ELSE checkTo "
         "END AS checkTo,lastCheckAddressCreator,lastCheckAddressNumber,modifiedDate FROM storedpayees");
    // The most negative 64-bit integer has no positive counterpart, so abs() raises an error on
    // row 3. Adding 0 times a column ties the expression to the row, so A and B are read first and
    // stay in the list although the load answers false.
    EXPECT_FALSE(document.checkAddresses_Load());
    EXPECT_FALSE(document.checkTos_Load());
    EXPECT_EQ(document.checkAddresses().size(), 2);
    EXPECT_EQ(document.checkTos().size(), 2);
    EXPECT_TRUE(errors().containsErrorNamed("unableToStepDatabaseStatement"));

    // Cleared so that the next check can only be met by the error of the failed prepare.
    errors().removeAllErrors();
    // The real table was renamed, so without the view nothing is called checktos and the SELECT
    // cannot even be prepared.
    exec("DROP VIEW checktos");
    EXPECT_FALSE(document.checkTos_Load());
    // The two payees kept from the previous load are gone: the list is emptied even when no row
    // can be read.
    EXPECT_TRUE(document.checkTos().isEmpty());
    EXPECT_TRUE(errors().containsErrorNamed("unableToPrepareDatabaseStatement"));
}

// The addresses replace their table; the payees update their rows by name (keeping the stored
// spelling) or add rows, and never delete one.
TEST_F(DocumentCheckTables, SaversWriteTheListsWhole)
{
    TestDatabase other{TestDatabase::TemplateLayout{}};
    // Both databases start with the same rows, so the saves with a handle and those without one
    // meet the same conditions.
    for (sqlite3 *target : {document.database(), other.handle()}) {
        SCOPED_TRACE(target == other.handle() ? "another database" : "the document's");
        ASSERT_EQ(sqlite3_exec(target,
                               "INSERT INTO checkaddresses VALUES (1,50,'Old','Old',1),(1,2,'Was','Was',1);"
                               "INSERT INTO checktos VALUES ('Old',1,50,1),('Landlord',1,50,1)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // Neither list is in sort order, and LANDLORD differs in case from the stored Landlord.
    // Address 1-2 reuses the identifier of the stored row 'Was'.
    document.checkAddresses() = {address("Landlord", "9 Oak", 2), address("Grocer", "2 Elm", 1)};
    document.checkTos() = {payee("LANDLORD", 2), payee("Grocer", 1)};

    ASSERT_TRUE(document.checkAddresses_Save(other.handle()));
    ASSERT_TRUE(document.checkTos_Save(other.handle()));
    // Rows 1-50 and 1-2 'Was' are gone, and the new ones stand in list order, not sorted.
    EXPECT_EQ(
        other.text("SELECT group_concat(creator||'-'||number||'/'||address||'/'||checkTo||'@'||modifiedDate, "
                   "' ') FROM checkaddresses"),
        "1-2/9 Oak/Landlord@7.0 1-1/2 Elm/Grocer@7.0");
    // Old is not in the list and keeps its date 1.0. Landlord takes the new identifier and date
    // under its stored spelling, and Grocer is added after them.
    EXPECT_EQ(
        other.text("SELECT group_concat(checkTo||'/'||lastCheckAddressCreator||'-'||lastCheckAddressNumber||"
                   "'@'||modifiedDate, ' ') FROM checktos"),
        "Old/1-50@1.0 Landlord/1-2@8.0 Grocer/1-1@8.0");
    EXPECT_FALSE(other.inTransaction());

    // Without an argument the savers write to the document's own database.
    ASSERT_TRUE(document.checkAddresses_Save());
    ASSERT_TRUE(document.checkTos_Save());
    // A copy taken before the load, which replaces the list.
    const auto savedAddresses = document.checkAddresses();
    ASSERT_TRUE(document.checkAddresses_Load());
    ASSERT_TRUE(document.checkTos_Load());
    EXPECT_EQ(loadedAddresses(), "Grocer/2 Elm/1-1 Landlord/9 Oak/1-2");
    // Grocer was saved last and loads first. Comparing dictionaries also covers fields that the
    // flattened string leaves out, such as the modified date.
    EXPECT_EQ(document.checkAddresses().first()->asDictionary(), savedAddresses.last()->asDictionary());
    // Old comes back from the table although it was never in the list that was saved.
    EXPECT_EQ(loadedPayees(), "Grocer/1-1 Landlord/1-2 Old/1-50");
    EXPECT_FALSE(inTransaction());
}

// A trigger makes one statement of a saver fail: every table comes out byte for byte as it went
// in, no transaction stays open, and the same save succeeds once the trigger is gone.
TEST_F(DocumentCheckTables, AFailedSaveLeavesEveryTableAsItWas)
{
    exec("INSERT INTO checkaddresses VALUES (1,50,'Old','Old',1);"
         "INSERT INTO checktos VALUES ('Old',1,50,1),('Landlord',1,50,1)");
    document.checkAddresses() = {address("Landlord", "9 Oak", 2), address("Grocer", "2 Elm", 1)};
    document.checkTos() = {payee("Landlord", 2), payee("Grocer", 1)};
    struct Case
    {
        const char *name;
        const char *trigger;
        std::function<bool()> save;
    };
    // Each trigger strikes at a different depth. The second address fails after the old rows were
    // deleted and Landlord was added, and the second payee after Landlord was updated, so those
    // finished steps have to be undone as well. Two cases pass the handle and two leave it out,
    // which covers both ways to call.
    const Case cases[] = {
        {"the old addresses cannot go", "BEFORE DELETE ON checkaddresses",
         [&] { return document.checkAddresses_Save(); }},
        {"the second address cannot be added", "BEFORE INSERT ON checkaddresses WHEN NEW.number=1",
         [&] { return document.checkAddresses_Save(document.database()); }},
        {"the first payee cannot be updated", "BEFORE UPDATE ON checktos",
         [&] { return document.checkTos_Save(); }},
        {"the second payee cannot be added", "BEFORE INSERT ON checktos",
         [&] { return document.checkTos_Save(document.database()); }},
    };
    const QString before = everyTable();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        errors().removeAllErrors();
        // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the surrounding
        // transaction open, so undoing the earlier statements is left to the saver.
        exec((QByteArray("CREATE TRIGGER fail ") + c.trigger + " BEGIN SELECT RAISE(ABORT,'injected'); END")
                 .constData());
        EXPECT_FALSE(c.save());
        EXPECT_FALSE(actual().isEmpty());
        EXPECT_FALSE(inTransaction());
        EXPECT_EQ(everyTable(), before);
        // Each case creates its trigger under the same name, so the name must be free again.
        exec("DROP TRIGGER fail");
    }
    ASSERT_TRUE(document.checkAddresses_Save());
    ASSERT_TRUE(document.checkTos_Save());
    // The saves do change the tables, so the equal dumps above were not equal merely because there
    // was nothing to write.
    EXPECT_NE(everyTable(), before);
}

TEST_F(DocumentCheckTables, SaversWithoutADatabaseAnswerNo)
{
    TLMAccountsDocument closed;
    // The folder "missing" does not exist and SQLite creates no folders, so no database can be
    // opened at this path.
    closed.setWorkingDatabasePath(QDir(file.folder()).filePath("missing/Accounts.db"));
    closed.checkTos() = {payee("Landlord", 2)};
    // The address list is empty here, yet the save still answers false: having nothing to write
    // does not count as success without a database.
    EXPECT_FALSE(closed.checkAddresses_Save());
    EXPECT_FALSE(closed.checkTos_Save());
    EXPECT_FALSE(closed.checkTos_Save(nullptr));
    EXPECT_FALSE(closed.checkTos_Load());
}

} // namespace

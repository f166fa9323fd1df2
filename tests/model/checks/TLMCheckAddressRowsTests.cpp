// Rows of check addresses (`checkaddresses`, by identifier) and check payees (`checktos`, by name
// ignoring letter case, never as a pattern).
#include "model/checks/TLMCheckAddress.h"
#include "model/checks/TLMCheckTo.h"

#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace QVUIIDAdditions;

namespace {

// Puts check addresses and payees through a test database and looks at what the tables hold
// afterwards. Rows arrive through a record's own writer or through plain SQL, and come back
// through `read`, which hands each row of a select to the reader of its record type. Where a test
// must show that nothing else moved, it compares text dumps of the tables taken before and after.
// Googletest makes a new fixture object for each test, so no test sees rows left by another.
class CheckRows : public TestErrorScopes
{
protected:
    // The records the reader makes of every row of `table`, in table order.
    template <typename Record>
    QList<std::shared_ptr<Record>> read(const char *table, std::shared_ptr<Record> (*reader)(sqlite3_stmt *))
    {
        // The record type names its own columns, so the select and the reader that takes values
        // from it stay in step.
        const QByteArray sql = QByteArray("SELECT ") + Record::SQLite3ColumnList + " FROM " + table;
        sqlite3_stmt *statement = nullptr;
        // ASSERT cannot be used in a function that returns a value. After a failed prepare the
        // statement is null, the step then answers no row, and the caller gets an empty list
        // beside the reported failure.
        EXPECT_EQ(sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        QList<std::shared_ptr<Record>> records;
        while (sqlite3_step(statement) == SQLITE_ROW)
            records.append(reader(statement));
        sqlite3_finalize(statement);
        return records;
    }
    TLMCheckAddressList addresses()
    {
        return read("checkaddresses", &TLMCheckAddress::checkAddressWithSQLite3);
    }
    TLMCheckToList payees() { return read("checktos", &TLMCheckTo::checkToWithSQLite3); }
    QString tables() const
    {
        // Both tables go into one text, so a write to one that also touched the other shows as a
        // difference.
        return TestTableDump(db.handle(), "checkaddresses") + TestTableDump(db.handle(), "checktos");
    }

    // The tests insert into both tables without creating them, so this layout must already hold
    // them.
    TestDatabase db{TestDatabase::TemplateLayout{}};
};

TEST_F(CheckRows, AnAddressIsWrittenByIdentifierAndReadBack)
{
    TLMCheckAddress address(QVariantMap{{"idee", dataWithUIID(QVUIIDMake(1, 80))},
                                        {"address", "1 Main St\nSpringfield"},
                                        {"to", "Landlord"},
                                        {"modifiedDate", 100.5}});
    ASSERT_TRUE(address.writeToSQLite3(db.handle()));
    address.setAddress("2 Elm St");
    address.setTo("New Landlord");
    address.setModifiedDate(200.0);
    // Carries the same identifier 1-80 as the first write, so it must change that row rather than
    // add one; the size check below tells the two apart.
    ASSERT_TRUE(address.writeToSQLite3(db.handle()));
    const auto stored = addresses();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->asDictionary(), address.asDictionary());

    // Names neither address nor payee, so the two texts expected below can only come from
    // defaults.
    db.exec("INSERT INTO checkaddresses (creator,number,modifiedDate) VALUES (1,81,3)");
    const auto defaults = addresses().last();
    EXPECT_EQ(defaults->idee(), QVUIIDMake(1, 81));
    EXPECT_EQ(defaults->address(), "Somewhere");
    EXPECT_EQ(defaults->to(), "Someone");

    // Row 81 has to survive this, which shows that the removal goes by identifier.
    ASSERT_TRUE(address.removeFromSQLite3(db.handle()));
    EXPECT_EQ(db.text("SELECT group_concat(number) FROM checkaddresses"), "81");
    EXPECT_FALSE(TLMCheckAddress::checkAddressWithSQLite3(nullptr));
    EXPECT_TRUE(TLMCheckAddress::SQLite3ToCheckAddressDictionary(nullptr).isEmpty());
}

TEST_F(CheckRows, APayeeUpdatesTheRowOfItsNameAndKeepsItsSpelling)
{
    // Stored with a capital S while the record below says "someone": the write has to find this
    // row, move its address from 1-10 to 2-20 and leave the spelling alone.
    db.exec("INSERT INTO checktos VALUES ('Someone',1,10,5)");
    TLMCheckTo lower(QVariantMap{
        {"to", "someone"}, {"lastCheckAddress", dataWithUIID(QVUIIDMake(2, 20))}, {"modifiedDate", 6.0}});
    ASSERT_TRUE(lower.writeToSQLite3(db.handle()));
    // A second row would add a comma and more text, so this one string also proves that no row was
    // added. The date is stored as a real number, hence "6.0".
    EXPECT_EQ(
        db.text("SELECT group_concat(checkTo||'/'||lastCheckAddressCreator||'-'||lastCheckAddressNumber||"
                "'@'||modifiedDate) FROM checktos"),
        "Someone/2-20@6.0");
    const auto stored = payees();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->to(), "Someone");
    EXPECT_EQ(stored.first()->lastCheckAddress(), QVUIIDMake(2, 20));

    // Removal ignores letter case too: "someone" takes away the row spelled "Someone".
    ASSERT_TRUE(lower.removeFromSQLite3(db.handle()));
    EXPECT_EQ(db.integer("SELECT count(*) FROM checktos"), 0);
    db.exec(
        "INSERT INTO checktos (lastCheckAddressCreator,lastCheckAddressNumber,modifiedDate) VALUES (1,2,3)");
    EXPECT_EQ(payees().first()->to(), "Someone");
    EXPECT_FALSE(TLMCheckTo::checkToWithSQLite3(nullptr));
}

// Names holding the pattern characters of LIKE match only themselves: writing or removing one
// leaves every other payee's row as it was.
TEST_F(CheckRows, APayeeNameIsNeverAPattern)
{
    // The C++ text 'A\\ice' reaches SQLite as A\ice, with a single backslash.
    db.exec("INSERT INTO checktos VALUES ('Alice',1,1,1),('Bob',1,2,1),('A\\ice',1,3,1)");
    const QString others = TestTableDump(db.handle(), "checktos");
    // Taken as LIKE patterns without an escape character, "%" would match all three rows, "A%"
    // both Alice and A\ice, "_lice" Alice, "Bo_" Bob and the last one A\ice.
    for (const char *name : {"%", "_lice", "A%", "Bo_", "A\\ice%"}) {
        SCOPED_TRACE(name);
        TLMCheckTo payee(QVariantMap{{"to", name}, {"lastCheckAddress", dataWithUIID(QVUIIDMake(9, 9))}});
        ASSERT_TRUE(payee.writeToSQLite3(db.handle()));
        // The second write must find the row the first one added: three rows and one new one make
        // 4, where a missed match would give 5.
        ASSERT_TRUE(payee.writeToSQLite3(db.handle()));
        EXPECT_EQ(db.integer("SELECT count(*) FROM checktos"), 4);
        ASSERT_TRUE(payee.removeFromSQLite3(db.handle()));
        EXPECT_EQ(TestTableDump(db.handle(), "checktos"), others);
    }
}

// A trigger makes the one statement of a writer fail: the answer is NO with the named error, and
// the rows stay as they were.
TEST_F(CheckRows, AFailedWriteLeavesTheRowAsItWas)
{
    db.exec("INSERT INTO checkaddresses VALUES (1,80,'1 Main St','Landlord',5);"
            "INSERT INTO checktos VALUES ('Landlord',1,80,5)");
    // The records are chosen by the statement they cause: 1-80 and "LANDLORD" meet existing rows
    // and so update, while 1-81 and "Grocer" meet none and so insert.
    TLMCheckAddress stored(QVariantMap{{"idee", dataWithUIID(QVUIIDMake(1, 80))}, {"address", "Elsewhere"}});
    TLMCheckAddress added(QVariantMap{{"idee", dataWithUIID(QVUIIDMake(1, 81))}});
    TLMCheckTo payee(QVariantMap{{"to", "LANDLORD"}, {"lastCheckAddress", dataWithUIID(QVUIIDMake(1, 81))}});
    TLMCheckTo newPayee(QVariantMap{{"to", "Grocer"}});
    struct Case
    {
        const char *name;
        const char *trigger;
        // The lambdas hold the records by reference, so the records must be declared before the
        // table and outlive it.
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"address update", "BEFORE UPDATE ON checkaddresses",
         [&] { return stored.writeToSQLite3(db.handle()); }},
        {"address insert", "BEFORE INSERT ON checkaddresses",
         [&] { return added.writeToSQLite3(db.handle()); }},
        {"address removal", "BEFORE DELETE ON checkaddresses",
         [&] { return stored.removeFromSQLite3(db.handle()); }},
        {"payee update", "BEFORE UPDATE ON checktos", [&] { return payee.writeToSQLite3(db.handle()); }},
        {"payee insert", "BEFORE INSERT ON checktos", [&] { return newPayee.writeToSQLite3(db.handle()); }},
        {"payee removal", "BEFORE DELETE ON checktos", [&] { return payee.removeFromSQLite3(db.handle()); }},
    };
    const QString before = tables();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Errors pile up in the scope; without this, an error from an earlier case could satisfy
        // the check below.
        errors().removeAllErrors();
        // A row trigger fires only when its statement reaches a row, so the update and removal
        // cases fail only if the stored row was really matched. ABORT undoes the statement and
        // makes the step, not the prepare, report the error.
        db.exec(
            (QByteArray("CREATE TRIGGER fail ") + c.trigger + " BEGIN SELECT RAISE(ABORT,'injected'); END")
                .constData());
        EXPECT_FALSE(c.write());
        EXPECT_TRUE(errors().containsErrorNamed("unableToStepDatabaseStatement"));
        EXPECT_EQ(tables(), before);
        // A transaction left open here would swallow the writes of the following cases.
        EXPECT_FALSE(db.inTransaction());
        // Every case uses the same trigger name, so the next CREATE needs this one gone.
        db.exec("DROP TRIGGER fail");
    }
    EXPECT_EQ(stored.address(), "Elsewhere");
    EXPECT_EQ(payee.to(), "LANDLORD");

    errors().removeAllErrors();
    // Without its table the statement cannot even be prepared, so the error name differs from the
    // one in the loop above.
    db.exec("DROP TABLE checktos");
    EXPECT_FALSE(payee.writeToSQLite3(db.handle()));
    EXPECT_TRUE(errors().containsErrorNamed("unableToPrepareDatabaseStatement"));
}

TEST_F(CheckRows, NoDatabaseAnswersNo)
{
    EXPECT_FALSE(TLMCheckAddress().writeToSQLite3(nullptr));
    EXPECT_FALSE(TLMCheckAddress().removeFromSQLite3(nullptr));
    EXPECT_FALSE(TLMCheckTo().writeToSQLite3(nullptr));
    EXPECT_FALSE(TLMCheckTo().removeFromSQLite3(nullptr));
}

} // namespace

/*
 * Tests the controller that keeps an ordered list of 16-byte creator UUIDs, stores it in the
 * creators table, and translates between two forms of an identifier: a short one with the
 * creator's index and a number, and an encoded one with the UUID itself. Because the short form
 * depends on the position in the list, a write must replace the table completely or not at all,
 * and a read must follow the number column. Each test uses its own temporary database, and the
 * fixture collects the errors that are reported.
 */
#include "sqlite/QVUIIDCreatorsController.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The columns have no constraints, so the tests can insert duplicates, short values and NULL.
const char *const kCreatorsTable = "CREATE TABLE creators (creator blob, number integer);";

// The length is passed because a UUID may contain zero bytes, where a plain C string would end.
QByteArray bytesOf(const uint8_t *creator)
{
    return QByteArray(reinterpret_cast<const char *>(creator), 16);
}

using CreatorsController = TestErrorScopes;

// A new controller already has one creator of its own. Writing it removes the two old rows and
// leaves a single row numbered 0, with no transaction open.
TEST_F(CreatorsController, FreshControllerWritesExactlyOneRow)
{
    TestDatabase db(kCreatorsTable);
    db.exec("INSERT INTO creators VALUES (zeroblob(16), 0), (zeroblob(16), 1)");
    QVUIIDCreatorsController controller;
    ASSERT_EQ(controller.creators().size(), 1u);
    EXPECT_TRUE(controller.writeToSQLite3(db.handle()));
    EXPECT_EQ(db.integer("SELECT count(*) FROM creators"), 1);
    // SQLite's hex() gives capitals and toHex() small letters, hence toUpper().
    EXPECT_EQ(db.text("SELECT hex(creator) || ':' || number FROM creators"),
              QString::fromLatin1(bytesOf(controller.creatorAtIndex(0)).toHex().toUpper()) +
                  QStringLiteral(":0"));
    EXPECT_FALSE(db.inTransaction());
}

// Each obstacle stops the write at a later or different step, and each time the old row must
// survive. The second is the hardest: the DELETE and the first INSERT have already gone through
// when number 1 is refused, so both must be undone.
TEST_F(CreatorsController, FailedWriteLeavesTheTableAndNoTransaction)
{
    struct Case
    {
        const char *name;
        const char *obstacle;
    };
    const std::vector<Case> cases = {
        {"fails at the DELETE",
         "CREATE TRIGGER keep BEFORE DELETE ON creators BEGIN SELECT RAISE(ABORT, 'no'); END;"},
        {"fails at the second INSERT", "CREATE TRIGGER one BEFORE INSERT ON creators WHEN NEW.number > 0 "
                                       "BEGIN SELECT RAISE(ABORT, 'no'); END;"},
        {"fails at the prepare", "DROP TABLE creators; CREATE TABLE creators (creator blob);"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db(kCreatorsTable);
        db.exec("INSERT INTO creators VALUES (x'000102030405060708090a0b0c0d0e0f', 0)");
        db.exec(c.obstacle);
        const QString before = db.text("SELECT group_concat(hex(creator)) FROM creators");
        QVUIIDCreatorsController controller;
        // Adds a second creator, without which the trigger on numbers above 0 would never fire.
        controller.newCreator();
        EXPECT_FALSE(controller.writeToSQLite3(db.handle()));
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.text("SELECT group_concat(hex(creator)) FROM creators"), before);
        EXPECT_TRUE(errors().hasActualErrors());
        // A later write on the same connection commits: another connection sees it.
        db.exec("CREATE TABLE later (a); INSERT INTO later VALUES (1);");
        sqlite3 *other = nullptr;
        // A second connection sees committed data only. If the failed write had left a transaction
        // open, the table "later" would not exist for it and the SELECT would fail.
        ASSERT_EQ(sqlite3_open_v2(db.path().toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "SELECT a FROM later", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
}

// Of six rows three are kept: aa, bb and dd, sorted by number and not by insertion. The repeated
// aa, the two-byte value and the NULL are dropped, and the gaps close, so dd with number 5 ends up
// at index 2.
TEST_F(CreatorsController, ReadingTakesEachUUIDOnceInNumberOrder)
{
    TestDatabase db(kCreatorsTable);
    db.exec("INSERT INTO creators VALUES (x'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', 1), "
            "(x'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 0), (x'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 2), "
            "(x'cccc', 3), (NULL, 4), (x'dddddddddddddddddddddddddddddddd', 5)");
    auto controller = QVUIIDCreatorsController::initWithSQLite3(db.handle());
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->creators().size(), 3u);
    EXPECT_EQ(bytesOf(controller->creatorAtIndex(0)), QByteArray(16, '\xaa'));
    EXPECT_EQ(bytesOf(controller->creatorAtIndex(1)), QByteArray(16, '\xbb'));
    EXPECT_EQ(bytesOf(controller->creatorAtIndex(2)), QByteArray(16, '\xdd'));
    // An index past the end gives null instead of reading beyond the list.
    EXPECT_EQ(controller->creatorAtIndex(3), nullptr);

    TestDatabase noTable;
    // A missing table makes the whole controller fail, whereas a null database handle, as below,
    // counts as success with nothing to add.
    EXPECT_EQ(QVUIIDCreatorsController::initWithSQLite3(noTable.handle()), nullptr);
    EXPECT_TRUE(QVUIIDCreatorsController().addCreatorsFromSQLite3(nullptr));
}

TEST_F(CreatorsController, AddingAndTranslating)
{
    QVUIIDCreatorsController controller;
    const QByteArray known(16, '\x11');
    // The controller starts with its own creator at index 0, so this one gets index 1.
    const uint8_t *stored = controller.addCreator(reinterpret_cast<const uint8_t *>(known.constData()));
    // Adding the same bytes again returns the pointer already stored and does not lengthen the
    // list; null adds nothing either, so the size stays 2.
    EXPECT_EQ(controller.addCreator(reinterpret_cast<const uint8_t *>(known.constData())), stored);
    EXPECT_EQ(controller.addCreator(nullptr), nullptr);
    EXPECT_EQ(controller.creators().size(), 2u);
    EXPECT_EQ(controller.indexOfCreator(stored), 1);

    const QByteArray unknown(16, '\x22');
    EXPECT_EQ(controller.indexOfCreator(reinterpret_cast<const uint8_t *>(unknown.constData())),
              QVUIIDNullCreator);
    EXPECT_EQ(controller.indexOfCreator(nullptr), QVUIIDNullCreator);

    // An unknown creator is not added while decoding. The number 7 is kept and the index becomes
    // QVUIIDNullCreator.
    const QVUIID fromUnknown = controller.encodedUIIDToUIID(
        QVEncodedUIIDMake(reinterpret_cast<const uint8_t *>(unknown.constData()), 7));
    EXPECT_EQ(fromUnknown, QVUIIDMake(QVUIIDNullCreator, 7));
    const QVEncodedUIID encoded = controller.UIIDToEncodedUIID(QVUIIDMake(1, 42));
    EXPECT_EQ(bytesOf(encoded.creatorUUID), known);
    EXPECT_EQ(controller.encodedUIIDToUIID(encoded), QVUIIDMake(1, 42));

    // The null identifier, an index past the end and a negative index are all encoded with a UUID
    // of zero bytes.
    for (const QVUIID &nowhere : {QVUIIDNull(), QVUIIDMake(5, 1), QVUIIDMake(-1, 1)})
        EXPECT_TRUE(QVUUIDBytesAreZero(controller.UIIDToEncodedUIID(nowhere).creatorUUID));
}

} // namespace

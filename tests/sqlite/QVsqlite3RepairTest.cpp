// The repair of a damaged database file: which tables it salvages, skips or refuses, what a failure
// leaves behind, and files that try to make the repair run SQL of their own.

#include "sqlite/QVsqlite3Repair.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Three small tables; `notes` and `labels` are the ones the cases damage or leave out.
constexpr const char *kSmallDatabase = "CREATE TABLE entries (id INTEGER PRIMARY KEY, amount REAL);"
                                       "CREATE INDEX entriesAmount ON entries(amount);"
                                       "INSERT INTO entries (amount) VALUES (1.5),(-2),(30);"
                                       "CREATE TABLE Notes (text TEXT); INSERT INTO Notes VALUES ('a'),('b');"
                                       "CREATE TABLE labels (text TEXT); INSERT INTO labels VALUES ('x');";

// Gives every test a folder of its own, so that listing the folder shows whatever a repair leaves
// behind, and wraps the result map in short readers.
class QVsqlite3Repair : public TestErrorScopes
{
protected:
    QString makeDatabase(const char *sql, const QString &name = QStringLiteral("Accounts.db")) const
    {
        const QString path = folder.filePath(name);
        execOnFile(path, sql);
        return path;
    }

    // Options naming the tables whose loss the repair may accept. Damage to any other table makes
    // it fail.
    static QVariantMap optional(const QStringList &tables)
    {
        return {{k_QVsqlite3_DatabaseRepair_OptionalTables, tables}};
    }

    // A missing key reads as false, so an empty result counts as a failure.
    static bool succeeded(const QVariantMap &result)
    {
        return result.value(k_QVsqlite3_DatabaseRepair_Succeeded).toBool();
    }
    static QStringList skipped(const QVariantMap &result)
    {
        return result.value(k_QVsqlite3_DatabaseRepair_SkippedOptionalTables).toStringList();
    }

    // Hidden files are included, so that a leftover whose name starts with a dot is noticed too.
    static QStringList entriesOf(const QString &path)
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Whether a scope titled as "repairingDatabase" holds the named error, at any depth.
    static bool scopeHoldsError(const QVErrorEntryList &entries, const QString &name, bool inside = false)
    {
        // The heading's title is looked up, not written out here, so a reworded or translated
        // title does not break the search.
        const QString heading = QVErrorController::errorScopeNamed(QStringLiteral("repairingDatabase"))
                                    .value_or(QVariantMap())
                                    .value(QStringLiteral("title"))
                                    .toString();
        for (const QVErrorEntryRef &entry : entries) {
            if (entry->isScope()) {
                // Once the heading has been passed, "inside" stays true for everything nested
                // below it. An invisible scope cannot count as the heading, but its contents are
                // still searched.
                if (scopeHoldsError(*entry->errors, name,
                                    inside || (!entry->isInvisibleScope() && entry->title() == heading)))
                    return true;
            } else if (inside && entry->name() == name) {
                return true;
            }
        }
        return false;
    }

    // Deleted together with the test, including everything the repair put there.
    QTemporaryDir folder;
};

// An optional table that is damaged or absent does not stop the repair; it is reported as skipped.
// The report keeps the order and spelling of the option, so asking for "labels", "gone", "NOTES"
// gives back "gone", "NOTES": the healthy labels table is copied and not listed.
TEST_F(QVsqlite3Repair, DamagedOptionalTablesAreEmptiedAndListedInTheOrderTried)
{
    const struct
    {
        const char *name;
        const char *damaged; // null: nothing damaged
        QStringList optional;
        QStringList skipped;
        // An emptied table still exists but has no rows, so group_concat gives NULL, read here as
        // an empty string.
        QString notes; // the rows of Notes afterwards
    } cases[] = {
        {"a missing optional table",
         nullptr,
         {QStringLiteral("missing")},
         {QStringLiteral("missing")},
         QStringLiteral("a,b")},
        {"an optional name in other letter case",
         "Notes",
         {QStringLiteral("notes")},
         {QStringLiteral("notes")},
         QString()},
        {"several, in the order given",
         "Notes",
         {QStringLiteral("labels"), QStringLiteral("gone"), QStringLiteral("NOTES")},
         {QStringLiteral("gone"), QStringLiteral("NOTES")},
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeDatabase(kSmallDatabase);
        if (c.damaged) {
            ASSERT_TRUE(corruptTableOnFile(path, c.damaged));
        }

        const QVariantMap result = QVSQLite3RepairDatabase(path, optional(c.optional));
        EXPECT_TRUE(succeeded(result));
        EXPECT_EQ(skipped(result), c.skipped);
        // The file must be sound as a whole, not just readable in the tables compared below.
        EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        EXPECT_EQ(textOnFile(path, "SELECT group_concat(amount) FROM entries"),
                  QStringLiteral("1.5,-2.0,30.0"));
        EXPECT_EQ(textOnFile(path, "SELECT group_concat(text) FROM Notes"), c.notes);
        EXPECT_EQ(textOnFile(path, "SELECT group_concat(text) FROM labels"), QStringLiteral("x"));
        // The index came along and serves its table.
        EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM sqlite_master WHERE name='entriesAmount'"),
                  QStringLiteral("1"));
        // No journal, backup or half-built copy may remain beside the database.
        EXPECT_EQ(entriesOf(folder.path()), QStringList({QStringLiteral("Accounts.db")}));
        // The next case creates the same tables under the same name, which would fail on an
        // existing file.
        QFile::remove(path);
    }
}

// The statements given for a lost table make the other rows agree with its loss, in the one
// transaction that finishes the repaired file: a statement that fails fails the whole repair.
TEST_F(QVsqlite3Repair, StatementsForALostTableRunOnlyWhenItIsLostAndWithTheRepair)
{
    // Hits one row only, -2, so a change from -2.0 to 0.0 shows whether the statement ran.
    const QStringList markEntries = {QStringLiteral("UPDATE entries SET amount=0 WHERE amount<0")};
    const struct
    {
        const char *name;
        QStringList statements;
        bool damageNotes, succeeded;
        QString amounts;
    } cases[] = {
        {"the table lost", markEntries, true, true, QStringLiteral("1.5,0.0,30.0")},
        {"the table kept", markEntries, false, true, QStringLiteral("1.5,-2.0,30.0")},
        {"a statement that fails", markEntries + QStringList{QStringLiteral("UPDATE missing SET x=1")}, true,
         false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeDatabase(kSmallDatabase);
        if (c.damageNotes) {
            ASSERT_TRUE(corruptTableOnFile(path, "Notes"));
        }
        // Kept as raw bytes, because a failed repair must not alter the file even in ways a query
        // would not show.
        const QByteArray before = readTestFile(path);
        QVariantMap options = optional({QStringLiteral("notes")});
        // The table is Notes, the option says "notes" and the key here "NOTES": letter case must
        // not matter for the statements either.
        options.insert(k_QVsqlite3_DatabaseRepair_StatementsForSkippedTables,
                       QVariantMap{{QStringLiteral("NOTES"), c.statements}});

        const QVariantMap result = QVSQLite3RepairDatabase(path, options);

        EXPECT_EQ(succeeded(result), c.succeeded);
        if (c.succeeded) {
            EXPECT_EQ(textOnFile(path, "SELECT group_concat(amount) FROM entries"), c.amounts);
        } else {
            // In this case the first statement succeeds and the second names a table that does not
            // exist, so the first one's effect must be lost along with the repair.
            EXPECT_EQ(readTestFile(path), before) << "the damaged file stays as it was";
        }
        EXPECT_EQ(entriesOf(folder.path()), QStringList({QStringLiteral("Accounts.db")}));
        QFile::remove(path);
        // The last case fails on purpose; its errors must not carry over beyond it.
        errors().removeAllErrors();
    }
}

// The name sqlcache starts with "sql" but is an ordinary table. Its definition is carried over and
// its row is not, and although it was named as optional it is not reported as skipped. The second
// table shows that an AUTOINCREMENT counter comes out right without sqlite_sequence being copied.
TEST_F(QVsqlite3Repair, TablesNamedLikeSQLitesOwnAreNeverCopied)
{
    const QString path = makeDatabase("CREATE TABLE sqlcache (x); INSERT INTO sqlcache VALUES (1);"
                                      "CREATE TABLE counted (id INTEGER PRIMARY KEY AUTOINCREMENT, x);"
                                      "INSERT INTO counted (x) VALUES ('a'),('b');");

    const QVariantMap result = QVSQLite3RepairDatabase(path, optional({QStringLiteral("sqlcache")}));
    EXPECT_TRUE(succeeded(result));
    EXPECT_EQ(skipped(result), QStringList());
    EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM sqlcache"), QStringLiteral("0"));
    EXPECT_EQ(textOnFile(path, "SELECT group_concat(x) FROM counted"), QStringLiteral("a,b"));
    // SQLite keeps its own counter as the rows arrive.
    EXPECT_EQ(textOnFile(path, "SELECT seq FROM sqlite_sequence WHERE name='counted'"), QStringLiteral("2"));
}

// Copying the index as it stands would carry the mismatch into the new file, so it has to be built
// again from the rows.
TEST_F(QVsqlite3Repair, IndexesAreBuiltFromTheSalvagedRowsNotCopied)
{
    // An index whose entries no longer match its table: its definition was changed underneath it.
    const QString path = makeDatabase("CREATE TABLE pairs (a, b); CREATE INDEX pairsIndex ON pairs(a);"
                                      "INSERT INTO pairs VALUES (1,'x'),(2,'y');"
                                      "PRAGMA writable_schema=ON;"
                                      "UPDATE sqlite_master SET sql='CREATE INDEX pairsIndex ON pairs(b)' "
                                      "WHERE name='pairsIndex'");
    // Proves that the file really is inconsistent beforehand; otherwise the "ok" after the repair
    // would mean nothing.
    ASSERT_NE(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));

    EXPECT_TRUE(succeeded(QVSQLite3RepairDatabase(path, {})));
    EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // INDEXED BY makes SQLite use this index or refuse the query. Finding a=2 through b='y' shows
    // that the index now holds the values of b, as its definition says.
    EXPECT_EQ(textOnFile(path, "SELECT a FROM pairs INDEXED BY pairsIndex WHERE b='y'"), QStringLiteral("2"));
}

// The damaged table is one the options do not name, so the repair must give up, remove its working
// files and report the cause.
TEST_F(QVsqlite3Repair, AFailureLeavesTheDamagedFileAsItWasAndNothingBehind)
{
    const QString path = makeDatabase(kSmallDatabase);
    ASSERT_TRUE(corruptTableOnFile(path, "labels"));
    const QByteArray before = readTestFile(path);
    // The temporary directory may already hold other things, so its contents are compared before
    // and after, not expected to be empty.
    const QStringList temporary = entriesOf(QVTemporaryDirectory());

    // `labels` is required; `Notes` would have been optional.
    const QVariantMap result = QVSQLite3RepairDatabase(path, optional({QStringLiteral("Notes")}));
    EXPECT_FALSE(succeeded(result));
    EXPECT_EQ(readTestFile(path), before);
    // The folder is checked as well, since a working copy could be left next to the database
    // instead of in the temporary directory.
    EXPECT_EQ(entriesOf(folder.path()), QStringList({QStringLiteral("Accounts.db")}));
    EXPECT_EQ(entriesOf(QVTemporaryDirectory()), temporary);
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToExecDatabaseStatement")));
    // The failure is told under the repair's own heading.
    EXPECT_TRUE(scopeHoldsError(errors().errors(), QStringLiteral("unableToExecDatabaseStatement")));
}

// The rename is made to fail at the last moment, and the folder is inspected at that instant. The
// name must never be without a file: the old one stays in place until the new one takes over, and
// a second name keeps it reachable.
TEST_F(QVsqlite3Repair, TheRepairedFileReplacesTheDamagedOneInOneRename)
{
    const QString path = makeDatabase(kSmallDatabase);
    ASSERT_TRUE(corruptTableOnFile(path, "Notes"));
    const QByteArray before = readTestFile(path);

    // At the moment the repaired file takes the name, the damaged one is still there, and also
    // kept under a second name.
    bool pathHeldAFile = false;
    QStringList besideIt;
    {
        // The recorder calls this for each file step. Returning an error number makes the step
        // fail with it; returning 0 lets the step go ahead.
        FileStepRecorder steps([&](FileStepRecorder::FileStep step, const QString &destination) {
            if (step == FileStepRecorder::FileStep::Rename && destination == path) {
                pathHeldAFile = readTestFile(path) == before;
                besideIt = entriesOf(folder.path());
                return EIO;
            }
            return 0;
        });
        const QVariantMap failed = QVSQLite3RepairDatabase(path, optional({QStringLiteral("notes")}));
        EXPECT_FALSE(succeeded(failed));
        // One rename only, straight onto the path. Moving the damaged file aside first would show
        // up here as another one, and would leave a moment with no file under that name.
        EXPECT_EQ(steps.paths(FileStepRecorder::FileStep::Rename), QStringList({path}));
    }
    EXPECT_TRUE(pathHeldAFile);
    // The damaged file, its second name and the repaired file waiting to replace it.
    EXPECT_EQ(besideIt.size(), 3) << qPrintable(besideIt.join(QLatin1Char(' ')));
    EXPECT_EQ(readTestFile(path), before);
    // After the failure the second name and the repaired file are both cleared away.
    EXPECT_EQ(entriesOf(folder.path()), QStringList({QStringLiteral("Accounts.db")}));
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToMoveFile")));

    // Without the injected failure the same repair goes through and keeps the file's access.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(succeeded(QVSQLite3RepairDatabase(path, optional({QStringLiteral("notes")}))));
    // The repaired file is a new one, so the owner-only access has to be carried over from the
    // file it replaces.
    EXPECT_EQ(testPermissions(path), 0600);
    EXPECT_EQ(entriesOf(folder.path()), QStringList({QStringLiteral("Accounts.db")}));
}

// Rows and table definitions are carried over; triggers and views are not, and nothing in them may
// run. The odd table name must be handled as a name throughout, whatever quotes and semicolons it
// contains.
TEST_F(QVsqlite3Repair, HostileFilesAreSalvagedAsRowsOnly)
{
    // A name that would end a badly quoted identifier, a trigger and a view that would run if
    // anything of the file's own were executed, all in a folder and file whose names hold quotes.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("a\"b")));
    const QString path = makeDatabase(
        "CREATE TABLE entries (id INTEGER PRIMARY KEY, amount REAL);"
        "INSERT INTO entries (amount) VALUES (1),(2);"
        "CREATE TABLE \"x\"\"; DROP TABLE entries; --\" (v); INSERT INTO \"x\"\"; DROP TABLE entries; --\" "
        "VALUES ('kept');"
        "CREATE TABLE fired (what);"
        "CREATE TABLE Notes (text); INSERT INTO Notes VALUES ('n');"
        "CREATE TRIGGER onEntry AFTER INSERT ON entries BEGIN INSERT INTO fired VALUES ('entries'); END;"
        "CREATE TRIGGER onNotes AFTER DELETE ON Notes BEGIN DELETE FROM entries; END;"
        "CREATE VIEW everything AS SELECT * FROM entries;",
        QStringLiteral("a\"b/Acc\"ounts.db"));
    // Damage to Notes forces the repair to empty that table. If this were done by deleting rows
    // with the file's triggers in place, onNotes would delete every entry.
    ASSERT_TRUE(corruptTableOnFile(path, "Notes"));

    const QVariantMap result = QVSQLite3RepairDatabase(path, optional({QStringLiteral("Notes")}));
    ASSERT_TRUE(succeeded(result));
    EXPECT_EQ(skipped(result), QStringList({QStringLiteral("Notes")}));
    // Inside a quoted identifier a doubled quote stands for one quote, so the table is found under
    // its full odd name, and its row was copied.
    EXPECT_EQ(textOnFile(path, "SELECT v FROM \"x\"\"; DROP TABLE entries; --\""), QStringLiteral("kept"));
    EXPECT_EQ(textOnFile(path, "SELECT group_concat(amount) FROM entries"), QStringLiteral("1.0,2.0"));
    // The trigger onEntry would have added a row here for every entry copied.
    EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM fired"), QStringLiteral("0"));
    EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger','view')"),
              QStringLiteral("0"));
    EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // The folder's name holds a quote as well, and nothing else may be left in it.
    EXPECT_EQ(entriesOf(folder.filePath(QStringLiteral("a\"b"))),
              QStringList({QStringLiteral("Acc\"ounts.db")}));
}

// A file without SQLite's header offers nothing to salvage, and a file that does not exist is a
// failure too, not an empty database.
TEST_F(QVsqlite3Repair, AFileThatIsNoDatabaseIsNotRepaired)
{
    const QString path = folder.filePath(QStringLiteral("Accounts.db"));
    ASSERT_TRUE(writeTestFile(path, QByteArray(4096, 'z')));
    const QVariantMap result = QVSQLite3RepairDatabase(path, {});
    EXPECT_FALSE(succeeded(result));
    // The content is left alone, so whatever the file really is stays usable.
    EXPECT_EQ(readTestFile(path), QByteArray(4096, 'z'));
    EXPECT_FALSE(actual().isEmpty());
    EXPECT_FALSE(succeeded(QVSQLite3RepairDatabase(folder.filePath(QStringLiteral("missing.db")), {})));
    // SQLite normally creates a missing file when it opens one for writing, so the failed repair
    // must not leave a new one behind.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("missing.db"))));
}

} // namespace

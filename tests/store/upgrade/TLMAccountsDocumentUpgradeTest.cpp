// The upgrade of older data versions: the fixtures of versions 9 to 27 built from their scripts,
// the layout every one of them ends with, what each step changes in their rows, the versions that
// need nothing and those that are refused, the question, the failures, and the statements the steps
// run.

#include "store/TestUpgradeFixtures.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "model/accounts/TLMAccount.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "store/upgrade/TLMUpgradeConnection.h"
#include "store/upgrade/TLMUpgradeSteps.h"
#include "support/TestClock.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

// Every table of a database file (names in lower case) with its columns in order, each as
// "name type notnull default primary-key" from PRAGMA table_info.
QMap<QString, QStringList> layoutOf(const QString &path)
{
    // The map is sorted by its lower-case keys, so two layouts compare equal whatever the order or
    // spelling in which their tables were created. The columns stay in a list, so their order does
    // count.
    QMap<QString, QStringList> layout;
    for (const QString &table : rowsOnFile(path, "SELECT name FROM sqlite_master WHERE type='table'")) {
        // Joining with || gives NULL as soon as one operand is NULL, so a column without a default
        // writes '-' instead of losing its whole line. A column declared "createdDate double"
        // reads "createdDate double 0 - 0". The table's name goes between single quotes as it
        // stands, so it must hold no apostrophe.
        const QByteArray sql = "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                               "coalesce(dflt_value, '-') || ' ' || pk FROM pragma_table_info('" +
                               table.toUtf8() + "') ORDER BY cid";
        layout.insert(table.toLower(), rowsOnFile(path, sql.constData()));
    }
    return layout;
}

// Records every statement that any connection runs while it lives: its text (parameters as
// written, never their values) and how many rows of a table it stepped through by scanning the
// whole table.
class TestStatementRecorder
{
public:
    struct Run
    {
        // The text comes from sqlite3_sql, which keeps the placeholders: a lookup bound to two
        // different accounts gives the same text twice.
        QString sql;
        // Counts the steps of this one run, not of all runs of a reused statement, because the
        // counter is reset each time it is read.
        int fullScanSteps;
    };

    TestStatementRecorder()
    {
        // The pointer is set before the hook is registered, so that a statement profiled on a new
        // connection finds its recorder. The hook reaches connections opened from here on; one
        // that is open already is not traced, so create the recorder before the upgrade it is to
        // watch.
        current() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
    }
    ~TestStatementRecorder()
    {
        // Cancelling keeps later connections from being traced. A connection that is still open
        // keeps its callback, which then finds a null pointer and records nothing.
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install));
        current() = nullptr;
    }
    // The shared pointer holds the address of one recorder. A copy's destructor would cancel the
    // hook and clear that pointer while the first recorder is still in use, so copying is ruled
    // out. For the same reason only one recorder may live at a time.
    TestStatementRecorder(const TestStatementRecorder &) = delete;
    TestStatementRecorder &operator=(const TestStatementRecorder &) = delete;

    // Runs are appended as statements finish, from whichever thread ran them, so with work on
    // several threads their order is not fixed. The tests read the list after the upgrade has
    // returned.
    QList<Run> runs;

    // Compares the whole text, so a statement that differs by a single space counts as another
    // one. A test that names a statement must spell it just as the upgrade does.
    int runsOf(const QString &sql) const
    {
        return int(std::count_if(runs.cbegin(), runs.cend(), [&](const Run &run) { return run.sql == sql; }));
    }
    // A set drops order and repetition. Two documents that make the same statement run 2 and 200
    // times still give equal sets, which is what a comparison of wording alone needs.
    QSet<QString> texts() const
    {
        QSet<QString> texts;
        for (const Run &run : runs)
            texts.insert(run.sql);
        return texts;
    }

private:
    // SQLite calls the two static callbacks without any recorder to work on, so they find the
    // living one here. The result is a reference to the pointer, which lets the constructor and
    // destructor assign to it.
    static TestStatementRecorder *&current()
    {
        static TestStatementRecorder *recorder = nullptr;
        return recorder;
    }
    // SQLite calls this for each connection it opens, with the signature of an extension's entry
    // point; that is why the constructor casts it to the plain function type that the registration
    // takes. Any result but SQLITE_OK would make the opening of the connection fail.
    static int install(sqlite3 *database, const char **, const void *)
    {
        sqlite3_trace_v2(database, SQLITE_TRACE_PROFILE, &profile, nullptr);
        return SQLITE_OK;
    }
    // For a profile event the third argument is the finished statement and the fourth points to
    // its running time, which is not used. The last argument of sqlite3_stmt_status, 1, resets the
    // counter: a prepared statement that scans 8 rows in each of two runs records 8 and 8, not 8
    // and 16.
    static int profile(unsigned, void *, void *statement, void *)
    {
        auto *handle = static_cast<sqlite3_stmt *>(statement);
        // The upgrade checks a copy of the file on a thread of its own meanwhile.
        static std::mutex appending;
        const std::lock_guard lock(appending);
        if (TestStatementRecorder *recorder = current())
            recorder->runs.append({QString::fromUtf8(sqlite3_sql(handle)),
                                   sqlite3_stmt_status(handle, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1)});
        return 0;
    }
};

// Gives each test a temporary folder, a prompter in place of the real question, and a count of how
// often errors were shown. Fixtures go into new files of that folder, so a test can upgrade
// several in a row without one touching another. The counts and the recorded errors run on through
// a test; loops that check them per case must clear them first.
class TLMAccountsDocumentUpgrade : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // Takes the place of the display of errors and only counts the calls. The handler holds a
        // pointer to this test object, so it must be removed again before the object goes.
        QVErrorController::setDisplayHandler([this](QVErrorController &, QObject *) { ++shown; });
    }
    void TearDown() override
    {
        // Done before the base class tears down, so that no later error can call a handler whose
        // test is ending.
        QVErrorController::setDisplayHandler(nullptr);
        TestErrorScopes::TearDown();
    }

    // A fixture built into a new file of its own, with `sql` run on it.
    QString fixture(int version, const char *sql = nullptr)
    {
        // The running number keeps the names apart when a test asks for the same version twice:
        // the first two fixtures of version 9 become v9-1.db and v9-2.db.
        const QString path = folder.filePath(QStringLiteral("v%1-%2.db").arg(version).arg(++files));
        buildTestUpgradeFixture(version, path, sql);
        return path;
    }
    // Opens `connection` and runs steps 9 to `last` (at most 15) on it, each expected to succeed.
    static void runStepsThrough(TLMUpgradeConnection &connection, int last)
    {
        // A failed ASSERT only leaves this function, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a
        // connection whose steps did not run.
        ASSERT_TRUE(connection.open());
        constexpr bool (*steps[])(TLMUpgradeConnection &) = {
            TLMUpgradeStep9,  TLMUpgradeStep10, TLMUpgradeStep11, TLMUpgradeStep12,
            TLMUpgradeStep13, TLMUpgradeStep14, TLMUpgradeStep15};
        // Keeps the index inside the table, where step 9 has index 0. With seven steps the
        // greatest index is 6, so 15 is the last version allowed (15 - 9 = 6); `last` = 13 runs
        // the first five.
        ASSERT_LE(last - 9, qsizetype(std::size(steps)) - 1);
        for (int version = 9; version <= last; ++version)
            ASSERT_TRUE(steps[version - 9](connection)) << "step " << version;
    }
    // The layout that an upgraded file must match is read from a fresh copy of the template
    // database, so a change of the template moves the expectation with it and the steps then have
    // to follow.
    QMap<QString, QStringList> templateLayout()
    {
        const QString path = folder.filePath(QStringLiteral("template-%1.db").arg(++files));
        EXPECT_TRUE(TLMCopyTemplateDatabaseToPath(path));
        return layoutOf(path);
    }
    // Gives the names of the recorded errors, both for comparing and for the message of a failed
    // expectation, where they tell which error stopped an upgrade.
    static QStringList errorNames()
    {
        QStringList names;
        for (const QVErrorEntryRef &entry : errors().actualErrors())
            names.append(entry->name());
        return names;
    }

    // Removes itself with everything in it when the test ends. Files that SQLite or the upgrade
    // put beside a fixture go with it.
    QTemporaryDir folder;
    // Its `answers` are the button numbers to give and `asked` collects the questions put. Where a
    // test sets no answer, the upgrade goes ahead as if Update had been chosen.
    TestPrompter prompter;
    // Counts how often recorded errors were brought before the user, which is not the number of
    // errors: the upgrade shows what it collected at most once.
    int shown = 0;
    int files = 0;
};

// Checks the fixtures before any upgrade. A failure here means that the failures of the later
// tests say nothing about the steps.
TEST_F(TLMAccountsDocumentUpgrade, EveryFixtureBuildsIntoAnIntactDatabaseOfItsVersion)
{
    for (const int version : testUpgradeFixtureVersions) {
        SCOPED_TRACE(version);
        const QString path = fixture(version);
        EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        EXPECT_EQ(textOnFile(path, "SELECT dataVersion FROM general"), QString::number(version));
        EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM general"), QStringLiteral("1"));
    }
}

TEST_F(TLMAccountsDocumentUpgrade, EveryVersionEndsWithTheTemplatesTablesColumnsAndDeclaredTypes)
{
    const QMap<QString, QStringList> expected = templateLayout();
    // A template that could not be copied or read would give an empty map, and an upgraded file
    // could then be compared with nothing. The accounts table shows that a real layout was read.
    ASSERT_TRUE(expected.contains(QStringLiteral("accounts")));
    // Versions 24 and 25 start at the same step.
    const struct
    {
        // The version whose script is built, which is not always the version upgraded from: the
        // extra statement turns one fixture of version 24 into a file of version 25.
        int fixture;
        const char *sql;
    } cases[] = {{9, nullptr},  {18, nullptr}, {21, nullptr},
                 {22, nullptr}, {24, nullptr}, {24, "UPDATE general SET dataVersion=25"},
                 {27, nullptr}};
    for (const auto &c : cases) {
        // The statement names the case when there is one, otherwise the version does. The trace
        // copies its text at once, so the temporary byte array behind constData() lives long
        // enough.
        SCOPED_TRACE(c.sql ? c.sql : QByteArray::number(c.fixture).constData());
        const QString path = fixture(c.fixture, c.sql);
        ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false)) << errorNames().join(' ').toStdString();
        const QMap<QString, QStringList> layout = layoutOf(path);
        // Comparing the names of the tables finds those that a step left over as well as those it
        // never made. The loop below goes by the template's tables alone and would not notice an
        // extra one.
        EXPECT_EQ(layout.keys(), expected.keys());
        for (auto table = expected.cbegin(); table != expected.cend(); ++table)
            EXPECT_EQ(layout.value(table.key()), table.value()) << table.key().toStdString();
        EXPECT_EQ(textOnFile(path, "SELECT dataVersion FROM general"), QStringLiteral("28"));
        EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        // Not reset between the cases, so a single display in any of them fails this and each
        // later case.
        EXPECT_EQ(shown, 0);
    }
}

TEST_F(TLMAccountsDocumentUpgrade, TheRegisterWrittenAfreshKeepsItsRowidsAndIndexes)
{
    // Registers whose rowids have gaps where entries went: the first, a few among long runs, one
    // just before the last, and one in three, which leaves only short runs; and rowids that run
    // from below zero, or up to the greatest there is. The large ones are written in parts by
    // other threads, whose shares may start or end anywhere among them.
    constexpr const char *moreEntries =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<40000) "
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,modifiedDate) "
        "SELECT 0,10001,1,i,20250101+i%28,-i,700000000+i FROM n;";
    // The fixture's 9 entries and 40000 more give rowids 1 to 40009. Deleting 40008 leaves a gap
    // just before the last. Subtracting 20000 turns 1 into -19999 and 40009 into 20009; adding
    // 9223372036854775807 - 40009 moves 40009 to exactly the greatest rowid, where one more would
    // overflow. The dates run from 20250101 to 20250128 and so stay valid days of January.
    const QByteArray removals[] = {
        "DELETE FROM entries WHERE rowid = (SELECT min(rowid) FROM entries)",
        moreEntries + QByteArray("DELETE FROM entries WHERE rowid IN (1, 3, 5, 120, 121, 122, 250, 12000, "
                                 "20000, 20001, 27003, 31000, 39999)"),
        moreEntries + QByteArray("DELETE FROM entries WHERE rowid = 40008"),
        moreEntries + QByteArray("DELETE FROM entries WHERE rowid % 3 = 0"),
        moreEntries +
            QByteArray(
                "DELETE FROM entries WHERE rowid IN (2, 200); UPDATE entries SET rowid = rowid - 20000"),
        moreEntries + QByteArray("DELETE FROM entries WHERE rowid = 40000; "
                                 "UPDATE entries SET rowid = rowid + (9223372036854775807 - 40009)"),
    };
    for (const QByteArray &removal : removals) {
        SCOPED_TRACE(removal.constData());
        // The index is made before the rows change, so that it exists when the register is written
        // afresh and has to be made again with the new table.
        const QByteArray sql = "CREATE INDEX entriesByDate ON entries(date); " + removal;
        const QString path = fixture(9, sql.constData());
        // The inner query sorts the rows before they are joined into one text such as "5:0/20005
        // 6:0/20006". Each item ties a rowid to its record, so an entry that came back under
        // another rowid shows even when the counts agree.
        const char *identities = "SELECT group_concat(rowid || ':' || creator || '/' || number, ' ') FROM "
                                 "(SELECT rowid, creator, number FROM entries ORDER BY rowid)";
        // Read from the same file before the upgrade. The expectation therefore follows whatever
        // gaps the case has made and needs no list of its own.
        QStringList expected = textOnFile(path, identities).split(u' ');
        ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false));
        // The steps remove the entries of missing accounts; every one left keeps its rowid.
        expected.removeIf([](const QString &entry) { return entry.endsWith(QLatin1String(":0/20009")); });
        EXPECT_EQ(textOnFile(path, identities).split(u' '), expected);
        // The definition must come back letter for letter, not merely as an index that covers the
        // same column.
        EXPECT_EQ(textOnFile(path, "SELECT sql FROM sqlite_master WHERE name='entriesByDate'"),
                  QStringLiteral("CREATE INDEX entriesByDate ON entries(date)"));
        // The tables that the rewriting uses for its own work must be gone: one left behind would
        // be an extra table in the document and could stand in the way of a later upgrade.
        EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'upgrade%Entries'"),
                  QStringLiteral("0"));
        EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    }
}

namespace {

// A register large enough to be written in parts: every entry of the fixture but the orphan again
// and again, with gaps, and every fiftieth copy marked for step 27; the transfers between dollars
// and euros keep their exchange, and their split lines with them.
constexpr const char *largeRegister =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
    "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,linkedEntryCreator,"
    "linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,folderCreator,"
    "folderNumber,modifiedDate) "
    "SELECT accountCreator,accountNumber,1,number+100000*i,date+i%28,amount,checkNumber,entryFlags,"
    "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,linkedEntryCreator,"
    "linkedEntryNumber+100000*i,linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,folderCreator,"
    "folderNumber,CASE WHEN i%50=0 THEN 2147483647 ELSE modifiedDate END FROM n, entries "
    "WHERE creator=0 AND number<20009 ORDER BY i, number;"
    "INSERT INTO splitlineitems SELECT creator,number,0,2100,'','Line',amount,NULL FROM entries "
    "WHERE creator=1 AND number%100000 IN (20003,20004,20005);"
    "DELETE FROM entries WHERE rowid % 4099 = 7 OR rowid BETWEEN 30000 AND 30100;";

// Every entry as the upgrade leaves it, but the random number of its check address, which step 27
// moves into the creation date of a marked entry.
constexpr const char *markedCopy = "(creator=1 AND (number/100000)%50=0)";
// Leaves out checkAddressNumber, which is drawn at random and so differs between two upgrades of
// the same file. For marked copies the creation date is blanked too. A copy's number tells whether
// it is marked: entry 20003 copied with i = 50 has number 5020003, divided by 100000 that is 50,
// and 50 % 50 = 0; with i = 51 the remainder is 1 and its creation date is compared.
const QByteArray entriesButCheckAddressNumbers =
    QByteArray("SELECT rowid, accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
               "linkedExchangedAmount, folderCreator, folderNumber, modifiedDate, checkAddressCreator, "
               "CASE WHEN ") +
    markedCopy +
    " THEN NULL ELSE createdDate END, userModifiedDate, importIdentificationDataVersion FROM entries "
    "ORDER BY rowid";

// The first row where two lists of rows differ, with both; empty when they do not.
std::string firstDifference(const QStringList &rows, const QStringList &expected)
{
    // Goes on to the end of the longer list, so surplus rows on either side are found and shown
    // against "(none)". Reporting one row keeps a failure readable where a comparison of the lists
    // would print tens of thousands.
    for (qsizetype i = 0; i < std::max(rows.size(), expected.size()); ++i) {
        const QString row = rows.value(i, QStringLiteral("(none)"));
        const QString wanted = expected.value(i, QStringLiteral("(none)"));
        // Both texts are put in by one call of arg(). A row whose own text holds something like %3
        // is then left as it is, which would not be so if the second text were put in by a call of
        // its own.
        if (row != wanted)
            return QStringLiteral("row %1: %2, expected %3").arg(i).arg(row, wanted).toStdString();
    }
    return {};
}

// The name of the attached part goes on after this prefix, so only the beginning is compared. The
// test counts these statements to learn whether the parts were really used; if the upgrade words
// its statement differently, this has to change with it.
bool isPartStatement(const QString &sql)
{
    return sql.startsWith(QLatin1String("INSERT INTO main.entries SELECT * FROM upgradePart"));
}

} // namespace

// The two results can only be compared row by row if everything but the random numbers is the
// same. Both files start from the same bytes, and the clock stands still, so the change dates that
// step 27 writes are equal as well.
TEST_F(TLMAccountsDocumentUpgrade, PartsOfThePassWrittenAsideGiveTheSameRegister)
{
    // The same file upgraded with the pass in parts, and beside a journal, which leaves its bytes
    // unread and the whole pass to the upgrade's connection.
    const TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone(QByteArrayLiteral("UTC"))));
    const QString inParts = fixture(9, largeRegister);
    // The copy is made before either file is upgraded, so the rows and rowids that the two
    // upgrades start from are identical.
    const QString whole = folder.filePath(QStringLiteral("whole.db"));
    ASSERT_TRUE(QFile::copy(inParts, whole));
    // Opening the file for writing creates it, and its being there is enough. It stays empty, and
    // SQLite rolls nothing back from an empty journal, so the database's content is not affected.
    QFile journal(whole + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    // Index 0 counts for the file upgraded in parts and index 1 for the one beside a journal, as
    // `path == whole` gives 0 or 1.
    int partStatements[2] = {};
    for (const QString &path : {inParts, whole}) {
        // A recorder for each upgrade, made before it opens its connections. The statements of the
        // first file are therefore not counted for the second.
        TestStatementRecorder recorder;
        ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false)) << errorNames().join(' ').toStdString();
        partStatements[path == whole] =
            int(std::count_if(recorder.runs.cbegin(), recorder.runs.cend(),
                              [](const auto &run) { return isPartStatement(run.sql); }));
    }
    // On a machine with a single hardware thread nothing is expected of the parts.
    // hardware_concurrency() may also answer 0 when it cannot tell, and the check is left out then
    // too.
    if (std::thread::hardware_concurrency() >= 2)
        EXPECT_GT(partStatements[0], 0);
    EXPECT_EQ(partStatements[1], 0);
    const QStringList entries = rowsOnFile(whole, entriesButCheckAddressNumbers.constData());
    // Eight entries copied 5000 times make 40000, and the deletions take little more than a
    // hundred of them. The limit makes sure that two large registers are compared and not two
    // empty or stunted ones.
    ASSERT_GT(entries.size(), 30000);
    // The register written in one pass is the measure; the one put together from parts must equal
    // it row for row, rowids and order included.
    EXPECT_EQ(firstDifference(rowsOnFile(inParts, entriesButCheckAddressNumbers.constData()), entries), "");
    const char *lines =
        "SELECT rowid, entryNumber, amount, exchangedAmount FROM splitlineitems ORDER BY rowid";
    // Split lines belong to the check because their exchanged amounts depend on the entries of the
    // register: a part that treated a transfer wrongly would show in its lines too.
    EXPECT_EQ(firstDifference(rowsOnFile(inParts, lines), rowsOnFile(whole, lines)), "");
    // Kept exchanges and entries put right by step 27 come from every part.
    EXPECT_EQ(textOnFile(inParts, "SELECT count(*) FROM splitlineitems WHERE exchangedAmount IS NULL"),
              textOnFile(inParts,
                         "SELECT count(*) FROM splitlineitems JOIN entries ON creator=entryCreator AND "
                         "number=entryNumber WHERE number%100000 IN (20004,20005)"));
    // Every fiftieth copy went in with 2147483647 as its last change, and step 26 copies the last
    // change into this column. That none is left shows that step 27 found the marked entries of
    // each part.
    EXPECT_EQ(textOnFile(inParts, "SELECT count(*) FROM entries WHERE userModifiedDate=2147483647"),
              QStringLiteral("0"));
    // Each part draws its check addresses' numbers from a generator of its own.
    const QByteArray distinctNumbers =
        QByteArray("SELECT count(DISTINCT checkAddressNumber) = count(*) FROM entries WHERE NOT ") +
        markedCopy;
    // Two parts that started from the same seed would draw the same numbers. Marked copies are
    // left out because their drawn number no longer stands in this column.
    EXPECT_EQ(textOnFile(inParts, distinctNumbers.constData()), QStringLiteral("1"));
    EXPECT_EQ(textOnFile(inParts, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

TEST_F(TLMAccountsDocumentUpgrade, APartWhoseRowsTheBytesLackIsWrittenByTheConnection)
{
    // Bytes that lack rows of the register, as a file changed after they were read would: the
    // parts that miss a row are not used, and the connection writes their rows itself.
    const TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone(QByteArrayLiteral("UTC"))));
    const QString path = fixture(9, largeRegister);
    // This copy is changed and serves only as a source of bytes; it is not upgraded itself. The
    // file at `path` keeps all its rows.
    const QString older = folder.filePath(QStringLiteral("older.db"));
    ASSERT_TRUE(QFile::copy(path, older));
    sqlite3 *database = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(older).constData(), &database), SQLITE_OK);
    // The two rowids are among those that the script leaves in place, and they lie 10000 rows
    // apart in a register of about 40000.
    EXPECT_EQ(sqlite3_exec(database, "DELETE FROM entries WHERE rowid IN (29000, 39000)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // Closed before the file is read, so that the deletions are complete in the bytes that are
    // taken from it.
    sqlite3_close(database);
    QFile bytes(older);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    const QString whole = folder.filePath(QStringLiteral("whole.db"));
    ASSERT_TRUE(QFile::copy(path, whole));
    // The empty journal makes this upgrade write the register in one pass on its own connection,
    // which gives the result to compare with.
    QFile journal(whole + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    ASSERT_TRUE(TLMAccountsDocument::upgrade(whole, false));

    // The steps are run by hand here, because TLMAccountsDocument::upgrade takes only a path and a
    // flag and leaves no way to hand it the bytes of another file. The bytes are set before the
    // connection opens and the steps begin.
    TLMUpgradeConnection connection(path);
    connection.setFileBytesBeforeSteps(bytes.readAll());
    ASSERT_TRUE(connection.open());
    ASSERT_TRUE(connection.beginSteps());
    // The steps must run in the order of their versions, as each builds on the layout the last one
    // left. There is no step 25 in the chain: files of versions 24 and 25 start at the same step.
    for (const auto step :
         {TLMUpgradeStep9, TLMUpgradeStep10, TLMUpgradeStep11, TLMUpgradeStep12, TLMUpgradeStep13,
          TLMUpgradeStep14, TLMUpgradeStep15, TLMUpgradeStep16, TLMUpgradeStep17, TLMUpgradeStep18,
          TLMUpgradeStep19, TLMUpgradeStep20, TLMUpgradeStep21, TLMUpgradeStep22, TLMUpgradeStep23,
          TLMUpgradeStep24, TLMUpgradeStep26, TLMUpgradeStep27})
        ASSERT_TRUE(step(connection)) << errorNames().join(' ').toStdString();
    // Commit and close come before the file is read, since the queries below go through a
    // connection of their own and see only what has been committed.
    ASSERT_TRUE(connection.commitSteps());
    ASSERT_TRUE(connection.close());
    EXPECT_EQ(firstDifference(rowsOnFile(path, entriesButCheckAddressNumbers.constData()),
                              rowsOnFile(whole, entriesButCheckAddressNumbers.constData())),
              "");
    EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

TEST_F(TLMAccountsDocumentUpgrade, TheRegisterHoldsTheSameRowsWhetherItsDefaultsAreWrittenOutOrNot)
{
    // The pass writes out the defaults of the columns it adds when every column of the register
    // has a literal default or none; a column of the file's own whose default is an expression
    // leaves them to the table. Either way every entry gets the same values, of the same types.
    const struct
    {
        // Each pair describes the same default in two ways: lower('X') is 'x', -3 / 2.0 is -1.5, 3
        // + 4 is 7 and zeroblob(2) is X'0000'. The last pair sets a column with no default against
        // one whose default is a name in double quotes, which is no literal either.
        const char *literal;
        const char *expression;
    } cases[] = {
        {"TEXT DEFAULT 'x'", "TEXT DEFAULT (lower('X'))"},
        {"REAL DEFAULT -1.5", "REAL DEFAULT (-3 / 2.0)"},
        {"INTEGER DEFAULT '7'", "INTEGER DEFAULT (3 + 4)"},
        {"BLOB DEFAULT X'0000'", "BLOB DEFAULT (zeroblob(2))"},
        {"NUMERIC", "NUMERIC DEFAULT \"y\""},
    };
    // The typeof() columns catch what the printed values hide: a number stored as text can print
    // just like the number itself, and would pass a comparison of the values alone.
    const char *registerRows = "SELECT *, typeof(extra), typeof(createdDate), typeof(userModifiedDate), "
                               "typeof(importIdentificationDataVersion) FROM entries ORDER BY rowid";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.literal);
        QList<QStringList> rows;
        for (const char *type : {c.literal, c.expression}) {
            // The fixture's text ends with the last column's line and the closing parenthesis.
            const QString path = fixture(9);
            const QString columns =
                textOnFile(path, "SELECT sql FROM sqlite_master WHERE name='entries'").chopped(1);
            // The table is built anew from its own definition, because ALTER TABLE cannot add a
            // column with a default in parentheses to a table that has rows. Every entry gets 'v'
            // in the extra column, so the default under test never appears in a row; it only
            // decides how the pass words its INSERT.
            execOnFile(path,
                       ("ALTER TABLE entries RENAME TO formerEntries; " + columns + ", extra " +
                        QString::fromLatin1(type) +
                        "); INSERT INTO entries SELECT *, 'v' FROM formerEntries; DROP TABLE formerEntries")
                           .toUtf8()
                           .constData());
            // Made after the table has been rebuilt, so the INSERT that filled it above is not
            // taken for one of the upgrade's.
            TestStatementRecorder recorder;
            ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false)) << errorNames().join(' ').toStdString();
            // The searched text is the defaults of five added columns in their order: 0 for
            // importIdentificationDataVersion and NULL for the four import columns after it. If
            // the columns change their order or number, this text has to follow.
            const bool written =
                std::any_of(recorder.runs.cbegin(), recorder.runs.cend(), [](const auto &run) {
                    return run.sql.startsWith(QLatin1String("INSERT INTO entries")) &&
                           run.sql.contains(QLatin1String("(0),(NULL),(NULL),(NULL),(NULL)"));
                });
            // Compares pointers, not texts. That is enough, as `type` is always one of the two
            // pointers of this case.
            EXPECT_EQ(written, type == c.literal);
            // The check addresses are drawn at random.
            execOnFile(path, "UPDATE entries SET checkAddressNumber=0");
            rows.append(rowsOnFile(path, registerRows));
        }
        // Makes sure that the equality below is not one between two empty lists.
        EXPECT_EQ(rows[0].size(), 8);
        EXPECT_EQ(rows[0], rows[1]);
    }
}

TEST_F(TLMAccountsDocumentUpgrade, AddedColumnsEndTheDefinitionsAsTheStepsAddThemAndFailWhereTheyWould)
{
    // The columns that steps add are made later, with each table's final form: the definitions
    // end as the steps' own statements would have left them, in their order, after the last
    // column and before any constraint of the table.
    const QString added = QStringLiteral(
        "checkAddressCreator integer, checkAddressNumber integer, createdDate double, "
        "importIdentificationDataVersion INTEGER DEFAULT 0, importIdentificationDataImportedDate INTEGER, "
        "importIdentificationDataOriginalDate INTEGER, importIdentificationDataOriginalAmount DOUBLE, "
        "importIdentificationDataOriginalDataHash BLOB DEFAULT NULL, userModifiedDate double");
    // SQLite keeps the text of a table's definition as it was written, so the test sees the order
    // and spelling of the columns and not only their effect.
    const char *const definitionSQL = "SELECT sql FROM sqlite_master WHERE name='entries'";
    // Declared outside the loop because the checks after it read the last file, the one whose
    // table ends with a constraint.
    QString upgraded;
    for (const QString &constraint : {QString(), QStringLiteral(",\n  UNIQUE (creator, number) )")}) {
        SCOPED_TRACE(constraint.toStdString());
        upgraded = fixture(9);
        // The fixture's text ends with the last column's line and the closing parenthesis.
        const QString columns = textOnFile(upgraded, definitionSQL).chopped(1);
        // A constraint of the table cannot be added to a table that exists, so the table is
        // renamed, made again with the constraint, filled and the former one dropped.
        if (!constraint.isEmpty())
            execOnFile(upgraded,
                       ("ALTER TABLE entries RENAME TO formerEntries; " + columns + constraint +
                        "; INSERT INTO entries SELECT * FROM formerEntries; DROP TABLE formerEntries")
                           .toUtf8()
                           .constData());
        ASSERT_TRUE(TLMAccountsDocument::upgrade(upgraded, false)) << errorNames().join(' ').toStdString();
        // In SQL the columns of a table come before its constraints. The added ones must therefore
        // stand between the last column and ", UNIQUE (...)"; put after the constraint, the
        // definition would not parse.
        EXPECT_EQ(textOnFile(upgraded, definitionSQL),
                  columns + QStringLiteral(", ") + added +
                      (constraint.isEmpty() ? QStringLiteral(")") : constraint));
        EXPECT_EQ(textOnFile(upgraded, "SELECT count(*) FROM entries"), QStringLiteral("8"));
    }
    EXPECT_EQ(textOnFile(upgraded, "SELECT databaseChecksum FROM general"),
              QStringLiteral("<quorvexDatabaseChecksum>00000000000000000000</quorvexDatabaseChecksum>"
                             "<quorvexDatabaseChecksum>00000000000000000000</quorvexDatabaseChecksum>"));
    // One item for each of the three accounts: 1 and 0 are the defaults of the added columns, and
    // '-' stands for a template that is NULL. Without coalesce that NULL would make the whole item
    // NULL, and group_concat would pass over it.
    EXPECT_EQ(textOnFile(upgraded, "SELECT group_concat(OFXImport_FindDuplicates || '/' || "
                                   "textImportFindDuplicatesCompareTo || '/' || "
                                   "coalesce(checkPrintingTemplateID, '-')) FROM accounts"),
              QStringLiteral("1/0/-,1/0/-,1/0/-"));

    // A column that the file has already fails its step, which names it, as the statement would.
    const struct
    {
        int version;
        // The second case differs from the step's column in the case of its letters and in its
        // type. SQLite compares column names without regard to case, so CREATEDdate still collides
        // with createdDate.
        const char *sql;
        // The statement as the step would have run it, not the one that made the column
        // beforehand: the third case adds a plain "integer" column, and the error must quote
        // "INTEGER DEFAULT 1".
        const char *failed;
    } cases[] = {
        {9, "ALTER TABLE entries ADD COLUMN createdDate double",
         "ALTER TABLE entries ADD COLUMN createdDate double"},
        {9, "ALTER TABLE entries ADD COLUMN CREATEDdate text",
         "ALTER TABLE entries ADD COLUMN createdDate double"},
        {18, "ALTER TABLE accounts ADD COLUMN QIFImport_FindDuplicates integer",
         "ALTER TABLE accounts ADD COLUMN QIFImport_FindDuplicates INTEGER DEFAULT 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // Errors collect over the cases, and each case must give exactly one, so the earlier ones
        // are taken away first.
        errors().removeAllErrors();
        const QString path = fixture(c.version, c.sql);
        EXPECT_FALSE(TLMAccountsDocument::upgrade(path, false));
        const QVErrorEntryList failed = errors().actualErrors();
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed[0]->name(), QStringLiteral("unableToExecDatabaseStatement"));
        EXPECT_TRUE(failed[0]->details().contains(QLatin1String(c.failed)))
            << failed[0]->details().toStdString();
        EXPECT_TRUE(failed[0]->details().contains(QLatin1String("duplicate column name")));
        // Whatever earlier steps did, the file must still carry its old version, so that it is not
        // taken for an upgraded one.
        EXPECT_EQ(textOnFile(path, "SELECT dataVersion FROM general"), QString::number(c.version));
    }
}

TEST_F(TLMAccountsDocumentUpgrade, TheOldestVersionComesOutWithWhatEveryStepChanges)
{
    const QString path = fixture(9);
    ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false)) << errorNames().join(' ').toStdString();
    // Worked out with the program's own date function, because entry 20003 gets the start of its
    // day and not a constant of the fixture. It is printed with one decimal below, as SQLite
    // writes a whole real number.
    const double startOf20250111 =
        QVTimeIntervalSinceReferenceDate(QVNSDateAdditions::dateWithDateNumber(20250111));
    // All the queries read the result of a single upgrade from version 9 and change nothing, so
    // they can be added, removed or moved freely. A value that two steps touch is seen as the
    // later one leaves it.
    const struct
    {
        const char *what;
        // In these tables 2147483647 is the number of the null creator. Step 22 renumbers the
        // folders but leaves alone the one of the null creator, so entry 20008 stays in folder 7.
        // In an account's folders order every element is raised, and the same folder reads
        // 2147483647-1000007 there.
        const char *sql;
        // One text for each row, its columns joined by '|': entry 20001 with its creation date
        // reads "20001|780000000.0". The order of the rows counts.
        QStringList rows;
    } expectations[] = {
        {"step 12 renames the skipped rows and drops what it does not know",
         "SELECT name, textImportSkipFirstRows FROM accounts ORDER BY number",
         {"Checking|1", "Savings|2", "Cash Box|0"}},
        {"step 13 keeps the records of existing accounts and of the whole document",
         "SELECT 'e' || group_concat(number) FROM entries UNION ALL "
         "SELECT 's' || group_concat(number) FROM schedules UNION ALL "
         "SELECT 'm' || group_concat(number) FROM summaries UNION ALL "
         "SELECT 't' || group_concat(number) FROM types UNION ALL "
         "SELECT 'f' || group_concat(number) FROM filters UNION ALL "
         "SELECT 'g' || group_concat(number) FROM filterconditiongroups UNION ALL "
         "SELECT 'o' || group_concat(number) FROM folders",
         {"e20001,20002,20003,20004,20005,20006,20007,20008", "s30001", "m2010,2011,2012,2020,2021",
          "t2030,2032", "f2000,2002", "g2001,2003", "o1010060,7"}},
        {"step 13 takes the lines of the records it removes",
         "SELECT count(*) FROM splitlineitems WHERE entryNumber=20009 UNION ALL "
         "SELECT count(*) FROM schedulesplitlineitems UNION ALL "
         "SELECT count(*) FROM filterconditions WHERE conditiongroupNumber=2041",
         {"0", "0", "0"}},
        {"step 13 empties the completion lists of the missing account",
         "SELECT count(*) FROM preferredtos WHERE accountNumber=10009 UNION ALL "
         "SELECT count(*) FROM preferredfroms WHERE accountNumber=10009 UNION ALL "
         "SELECT count(*) FROM preferreddebitdescriptions WHERE accountNumber=10009 UNION ALL "
         "SELECT count(*) FROM preferredtos",
         {"0", "0", "0", "2"}},
        {"step 16 gives every entry a null check address",
         "SELECT count(*) FROM entries WHERE checkAddressCreator != 2147483647",
         {"0"}},
        {"step 16 draws each entry's check address number on its own",
         "SELECT count(DISTINCT checkAddressNumber) FROM entries",
         {"8"}},
        {"step 17 takes the earlier of the last change and the start of the day",
         "SELECT number, createdDate FROM entries WHERE number IN (20001, 20002, 20003) ORDER BY number",
         {"20001|780000000.0", "20002|0.0",
          QStringLiteral("20003|%1").arg(QString::number(startOf20250111, 'f', 1))}},
        {"step 21 moves the retired categories to the Entry category",
         "SELECT category || '/' || qualifier FROM filterconditions ORDER BY rowid",
         {"90/130", "90/140", "90/160", "90/150", "10/5"}},
        {"step 22 renumbers folders but those of the null creator",
         "SELECT number, folderNumber FROM entries WHERE number IN (20005, 20008) ORDER BY number",
         {"20005|1010060", "20008|7"}},
        {"step 22 raises every element of a folders order",
         "SELECT foldersOrder FROM accounts WHERE number=10002",
         {"0-1010060,2147483647-1000007"}},
        {"step 22 selects Cash of Cash, bills and Audit at position 2, then Savings and its Archive",
         "SELECT selectedSummaryCreator, selectedSummaryNumber, selectedAccountCreator, "
         "selectedAccountNumber, selectedSubAccountCreator, selectedSubAccountNumber FROM general",
         {"0|2010|0|10002|0|1010060"}},
        {"step 22 selects each account's summary by name, or none out of range",
         "SELECT number, selectedSummaryCreator, CASE WHEN selectedSummaryCreator = 2147483647 THEN '' "
         "ELSE selectedSummaryNumber END FROM accounts ORDER BY number",
         {"10001|0|2021", "10002|2147483647|", "10003|2147483647|"}},
        {"step 23 leaves transfers between two currencies and fills in the others",
         "SELECT number, linkedExchangedAmount FROM entries ORDER BY number",
         {"20001|-12.5", "20002|40.0", "20003|-30.0", "20004|-90.0", "20005|100.0", "20006|-20.0",
          "20007|20.0", "20008|5.0"}},
        {"step 23 fills in the split lines",
         "SELECT count(*) FROM splitlineitems WHERE exchangedAmount IS NOT amount",
         {"0"}},
        {"step 24 gives every summary the chart style 1",
         "SELECT DISTINCT subtotalChartStyle FROM summaries",
         {"1"}},
        {"step 26 copies the last change",
         "SELECT count(*) FROM entries WHERE userModifiedDate IS NOT modifiedDate UNION ALL "
         "SELECT count(*) FROM schedules WHERE userModifiedDate IS NOT modifiedDate",
         {"0", "0"}},
    };
    // Uses EXPECT, so that one run lists each step whose result is wrong instead of ending at the
    // first.
    for (const auto &e : expectations)
        EXPECT_EQ(rowsOnFile(path, e.sql), e.rows) << e.what;
}

TEST_F(TLMAccountsDocumentUpgrade, StepTwentyTwoTakesTheDocumentsSmartFoldersWithoutASelectedAccount)
{
    // With -1 no account is selected. Position 1 is then looked up among the document's own smart
    // folders and gives 2002, while the account's creator becomes the null one.
    const QString path = fixture(22, "UPDATE general SET selectedAccount=-1, selectedSubAccount=1");
    ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false));
    EXPECT_EQ(rowsOnFile(path, "SELECT selectedAccountCreator, selectedSubAccountCreator, "
                               "selectedSubAccountNumber FROM general"),
              QStringList{QStringLiteral("2147483647|0|2002")});
}

TEST_F(TLMAccountsDocumentUpgrade, StepEighteenAddsAnEmptyCreationDateOnlyWhereItIsMissing)
{
    // The two files differ only in the column: one has creation dates already, the other has lost
    // them, so any difference in the results comes from the step.
    const QString with = fixture(18);
    const QString without = fixture(18, "ALTER TABLE entries DROP COLUMN createdDate");
    ASSERT_TRUE(TLMAccountsDocument::upgrade(with, false));
    ASSERT_TRUE(TLMAccountsDocument::upgrade(without, false));
    // The dates that were there must survive; a step that added or filled the column regardless
    // would lose them or fail.
    EXPECT_EQ(textOnFile(with, "SELECT group_concat(createdDate) FROM entries WHERE number < 20003"),
              QStringLiteral("780000000.0,0.0"));
    // Counts the NULLs because group_concat, used for the other file, passes over them and could
    // not show that they are there.
    EXPECT_EQ(textOnFile(without, "SELECT count(*) FROM entries WHERE createdDate IS NULL"),
              QStringLiteral("8"));
    EXPECT_EQ(
        textOnFile(without, "SELECT count(*) FROM pragma_table_info('entries') WHERE name='createdDate'"),
        QStringLiteral("1"));
}

TEST_F(TLMAccountsDocumentUpgrade, StepThirteenRemovesTheSameEntriesWhetherFoundAsideOrOnTheFile)
{
    // Accounts that read as numbers only once converted: a text, a real, nothing (the account
    // 0/0, which no account has); and one of a missing account.
    constexpr const char *oddEntries =
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,modifiedDate) VALUES "
        "(0,'10001x',0,20101,20250101,-1,700000000),(0,10001.5,0,20102,20250101,-1,700000000),"
        "(NULL,NULL,0,20103,20250101,-1,700000000),(0,10009,0,20104,20250101,-1,700000000);"
        "INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (0,20101,-1),(0,20103,-1),"
        "(0,20104,-1),(0,'20104x',-1);";
    const QByteArray aside = oddEntries;
    // A tenth or more of the file free makes step 13 compact it first, which may renumber rows.
    const QByteArray compacted =
        aside + "CREATE TABLE filler AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                "i+1 FROM n WHERE i<1000) SELECT randomblob(2000) FROM n; DROP TABLE filler;";
    // Dropping the filler frees about 1000 times 2000 bytes, some two million, which is far more
    // than a tenth of so small a file. The cases that share the odd entries must end with the same
    // rows whichever way those were found.
    const struct
    {
        const char *what;
        const char *sql;
        bool journalBeside; // no reading aside: the file is checked on the upgrade's own connection
    } cases[] = {
        {"read aside before the steps", aside.constData(), false},
        {"read by the step after compacting", compacted.constData(), false},
        {"read by the step beside a journal", aside.constData(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = fixture(9, c.sql);
        if (c.journalBeside) {
            QFile journal(path + QStringLiteral("-journal"));
            ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false)) << errorNames().join(' ').toStdString();
        // '10001x' and 10001.5 both convert to 10001, an existing account, so 20101 and 20102
        // stay. NULL converts to 0, and there is no account 0/0, so 20103 goes, as does 20104 of
        // the account 10009. The sorted inner query makes the order hold after compacting too.
        EXPECT_EQ(
            textOnFile(path, "SELECT group_concat(number) FROM (SELECT number FROM entries ORDER BY rowid)"),
            QStringLiteral("20001,20002,20003,20004,20005,20006,20007,20008,20101,20102"));
        // The line of '20104x' stays although its text begins with the number of a removed entry:
        // the removal does not convert the numbers of split lines. It passes the filter because
        // SQLite sorts any text after any number.
        EXPECT_EQ(textOnFile(
                      path, "SELECT group_concat(entryNumber) FROM splitlineitems WHERE entryNumber > 20100"),
                  QStringLiteral("20101,20104x"));
    }
}

TEST_F(TLMAccountsDocumentUpgrade, StepThirteensEntriesGoEvenWhenNoPassFollows)
{
    // The entries of missing accounts wait for the pass over every entry; a connection that
    // closes after step 13, with no change of every entry left, still removes them.
    const QString path = fixture(9);
    TLMUpgradeConnection connection(path);
    // Stops at step 13 on purpose. The steps that change every entry come later, so nothing but
    // the closing of the connection is left to carry out the pending removal.
    ASSERT_NO_FATAL_FAILURE(runStepsThrough(connection, 13));
    // The rows may only be counted after this call, since it does the removal.
    ASSERT_TRUE(connection.close());
    EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM entries WHERE number=20009"), QStringLiteral("0"));
    EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM splitlineitems WHERE entryNumber=20009"),
              QStringLiteral("0"));
    // The other side of the check: entry 20003 belongs to an existing account and must keep both
    // its lines.
    EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM splitlineitems WHERE entryNumber=20003"),
              QStringLiteral("2"));
}

TEST_F(TLMAccountsDocumentUpgrade, StepSixteenKeepsTheLatestTombstoneOfEachRecord)
{
    const QString path = fixture(9);
    TLMUpgradeConnection connection(path);
    ASSERT_NO_FATAL_FAILURE(runStepsThrough(connection, 15));
    // Added between steps 15 and 16, so that the tables are in the shape that step 16 expects. The
    // latest date of 0/1 stands in the middle, which tells keeping the greatest date from keeping
    // the first or last row. The two equal rows of 3/4 must leave one, although neither is later
    // than the other.
    ASSERT_TRUE(connection.exec("INSERT INTO removedaccounts VALUES (0,1,10),(0,1,30),(0,1,20),(0,2,5);"
                                "INSERT INTO removedtypes VALUES (3,4,1),(3,4,1)"));
    ASSERT_TRUE(TLMUpgradeStep16(connection));
    ASSERT_TRUE(connection.close());
    EXPECT_EQ(rowsOnFile(path, "SELECT creator, number, removedDate FROM removedaccounts ORDER BY number"),
              (QStringList{QStringLiteral("0|1|30.0"), QStringLiteral("0|2|5.0")}));
    EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM removedtypes"), QStringLiteral("1"));
}

TEST_F(TLMAccountsDocumentUpgrade, StepTwentySevenPutsRowsOneColumnToTheLeftRightAsChangedNow)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone(QByteArrayLiteral("UTC")));
    // Holds the time still, so that the moment which step 27 writes as the change date can be
    // compared exactly.
    const TestClock clock(now);
    const QString path = fixture(27);
    // Read before the upgrade. SELECT * can be compared with the result afterwards because step 27
    // moves values within rows and adds no column.
    const QStringList ordinary =
        rowsOnFile(path, "SELECT * FROM entries WHERE number != 20010 ORDER BY rowid");
    const QStringList ordinarySchedules =
        rowsOnFile(path, "SELECT * FROM schedules WHERE number != 30003 ORDER BY rowid");
    ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false));

    const QString changed = QString::number(QVTimeIntervalSinceReferenceDate(now), 'f', 1);
    // The expected text starts with the moment of the upgrade twice, as both change dates get it.
    // The values after it must stand under their own columns again: 2147483647 as the creator of
    // the check address, 4242 as its number, 770000000.0 as the creation date. The hash is a blob
    // and is read through hex().
    EXPECT_EQ(rowsOnFile(path,
                         "SELECT modifiedDate, userModifiedDate, checkAddressCreator, checkAddressNumber, "
                         "createdDate, importIdentificationDataVersion, "
                         "importIdentificationDataImportedDate, importIdentificationDataOriginalDate, "
                         "importIdentificationDataOriginalAmount, "
                         "hex(importIdentificationDataOriginalDataHash) FROM entries WHERE number=20010"),
              QStringList{changed + QLatin1Char('|') + changed +
                          QStringLiteral("|2147483647|4242|770000000.0|1|20250101|20241230|-12.5|CAFE")});
    EXPECT_EQ(rowsOnFile(path,
                         "SELECT modifiedDate, userModifiedDate, repeatIntervalType, repeatInterval, "
                         "customIntervalType, customIntervalQualifier, customIntervalData, "
                         "repeatUntilType, repeatUntil, alternateDayStyle FROM schedules WHERE number=30003"),
              QStringList{changed + QLatin1Char('|') + changed + QStringLiteral("|3|1|0|0|0|1|20261231|2")});
    // Every other row must come out as it went in; a condition that caught too much would shift
    // rows that were right.
    EXPECT_EQ(rowsOnFile(path, "SELECT * FROM entries WHERE number != 20010 ORDER BY rowid"), ordinary);
    EXPECT_EQ(rowsOnFile(path, "SELECT * FROM schedules WHERE number != 30003 ORDER BY rowid"),
              ordinarySchedules);
}

TEST_F(TLMAccountsDocumentUpgrade, StepTwentySevenFindsTheRowsToPutRightAmongThoseThePassWrites)
{
    // Files that run step 26 take their user-modification dates from the last change, in the same
    // pass that writes every entry; a last change of 2147483647, however it was stored, marks an
    // entry that step 27 puts right.
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone(QByteArrayLiteral("UTC")));
    const TestClock clock(now);
    const QString changed = QString::number(QVTimeIntervalSinceReferenceDate(now), 'f', 1);
    for (const int version : {9, 24}) {
        SCOPED_TRACE(version);
        // Spreads three values over the entries by their rowid: the mark as an integer, the mark
        // as a real, and 2147483646, just one below it. The last must not be taken for a mark.
        const QString path = fixture(version, "UPDATE entries SET modifiedDate=CASE rowid % 3 WHEN 0 THEN "
                                              "2147483647 WHEN 1 THEN 2147483647.0 ELSE 2147483646 END");
        ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false));
        // Entries of accounts that no longer exist are gone; every other one is marked or not.
        const QStringList marked =
            rowsOnFile(path, "SELECT rowid FROM entries WHERE rowid % 3 != 2 ORDER BY rowid");
        // Without marked entries the comparisons below would hold for two empty lists.
        ASSERT_GE(marked.size(), 2);
        // Finds the entries that were put right by their result: both change dates equal and the
        // null creator back in its own column. Their rowids must be exactly those that were
        // marked, no more and no fewer.
        EXPECT_EQ(rowsOnFile(path,
                             "SELECT rowid FROM entries WHERE modifiedDate=userModifiedDate AND "
                             "checkAddressCreator=2147483647 AND modifiedDate != 2147483646 ORDER BY rowid"),
                  marked);
        // DISTINCT must leave a single value, so all the marked entries got the same moment, the
        // one of the stopped clock.
        EXPECT_EQ(rowsOnFile(path, "SELECT DISTINCT modifiedDate FROM entries WHERE rowid % 3 != 2"),
                  QStringList{changed});
        EXPECT_EQ(rowsOnFile(path, "SELECT DISTINCT modifiedDate || '|' || userModifiedDate FROM entries "
                                   "WHERE rowid % 3 = 2"),
                  QStringList{QStringLiteral("2147483646.0|2147483646.0")});
    }
}

TEST_F(TLMAccountsDocumentUpgrade, OnlyADamagedFileIsRepairedAndNoTriggerRunsInTheSteps)
{
    // A file is checked aside while the steps run; one beside a journal, whose pages its bytes may
    // lack, first on the upgrade's own connection.
    const QByteArray wipe = "CREATE TRIGGER wipe AFTER UPDATE ON entries BEGIN DELETE FROM accounts; END;";
    const struct
    {
        const char *name;
        // The trigger would delete the accounts at the first update of an entry. If it ran during
        // the steps, the count of accounts at the end would fall from 3 to 0.
        const char *sql;
        const char *damagedTable;
        // Tells whether the log must hold one repair or none. A repair of a sound file counts as a
        // failure here, even if its result is right.
        bool repaired;
        bool journalBeside;
    } cases[] = {
        {"a sound file", nullptr, nullptr, false, false},
        {"a damaged table the repair may empty", nullptr, "modifications", true, false},
        {"a trigger that would empty the accounts", wipe.constData(), nullptr, false, false},
        {"a sound file beside a journal", nullptr, nullptr, false, true},
        {"a damaged table beside a journal", nullptr, "modifications", true, true},
        {"a trigger beside a journal", wipe.constData(), nullptr, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fixture(21, c.sql);
        // The damage is done after the fixture is complete, as the last change to the file before
        // the upgrade.
        if (c.damagedTable) {
            ASSERT_TRUE(corruptTableOnFile(path, c.damagedTable));
        }
        if (c.journalBeside) {
            QFile journal(path + QStringLiteral("-journal"));
            ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        }
        TestLogCapture log;
        // Errors are not cleared between the cases, so the list after the upgrade is compared with
        // the one before it and not with an empty one.
        const QStringList before = errorNames();
        ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false)) << errorNames().join(' ').toStdString();
        // Whatever failed on the damaged file before its repair is not reported.
        EXPECT_EQ(errorNames(), before);
        EXPECT_EQ(log.lines().filter(QStringLiteral("Attempting to repair database")).size(),
                  c.repaired ? 1 : 0);
        EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM accounts"), QStringLiteral("3"));
        // The upgraded document holds no trigger and no view any more, the added trigger included.
        EXPECT_EQ(textOnFile(path, "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"),
                  QStringLiteral("0"));
        EXPECT_EQ(textOnFile(path, "SELECT dataVersion FROM general"), QStringLiteral("28"));
    }
}

// The steps end by stamping the one general row: with more than one the stamp cannot say which
// layout the file has, and a failed upgrade must leave the file at the version it had.
TEST_F(TLMAccountsDocumentUpgrade, AFileWithMoreThanOneGeneralRowIsLeftAsItWas)
{
    for (const int version : {9, 24, 27}) {
        for (const int extraRows : {1, 999}) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", " << extraRows + 1 << " rows");
            // The recursion counts from 1 to `extraRows`, so with the fixture's own row the table
            // has 2 or 1000 rows, all of the same version. The number alone must lead to the
            // refusal, not rows that disagree.
            const QByteArray sql =
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                QByteArray::number(extraRows) + ") INSERT INTO general (dataVersion) SELECT " +
                QByteArray::number(version) + " FROM n";
            const QString path = fixture(version, sql.constData());
            const QByteArray before = readTestFile(path);
            EXPECT_FALSE(TLMAccountsDocument::upgrade(path, false));
            // Compares the whole file byte for byte. Checking the version would not be enough,
            // since steps that had run before the refusal would leave their changes behind.
            EXPECT_EQ(readTestFile(path), before);
            EXPECT_TRUE(prompter.asked.isEmpty());
        }
    }
}

// Damage in a table that the repair cannot mend and no step reads: the upgrade answers no, however
// its steps went.
TEST_F(TLMAccountsDocumentUpgrade, AFileTheRepairLeavesDamagedIsNoUpgradedDocument)
{
    // One table after another, each in a new file, so that none of them can owe its refusal to the
    // damage in another.
    for (const char *table : {"creators", "categories", "removedentries", "checkaddresses"}) {
        SCOPED_TRACE(table);
        const QString path = fixture(18);
        ASSERT_TRUE(corruptTableOnFile(path, table));
        EXPECT_FALSE(TLMAccountsDocument::upgrade(path, false));
        // Confirms that the damage was still there when the upgrade answered no. If the repair
        // learned to mend such a table, this would fail and the case would have lost its point.
        EXPECT_NE(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        EXPECT_FALSE(errorNames().isEmpty());
    }
}

TEST_F(TLMAccountsDocumentUpgrade, CurrentAndNewerVersionsAnswerYesUntouchedAndUnrepaired)
{
    for (const int version : {28, 29}) {
        SCOPED_TRACE(version);
        // Only the number is raised; the layout stays that of version 27. The yes therefore rests
        // on the version alone, and a version above the current 28 is treated just like it.
        const QString path = fixture(
            27, QByteArray("UPDATE general SET dataVersion=" + QByteArray::number(version)).constData());
        const QByteArray before = readTestFile(path);
        TestLogCapture log;
        // Asks for the question to be put, so that the empty list of questions below means
        // something.
        EXPECT_TRUE(TLMAccountsDocument::upgrade(path, true));
        EXPECT_EQ(readTestFile(path), before);
        EXPECT_TRUE(log.lines().filter(QStringLiteral("repair")).isEmpty())
            << log.lines().join('\n').toStdString();
        EXPECT_TRUE(prompter.asked.isEmpty());
        EXPECT_TRUE(errorNames().isEmpty());
    }
}

TEST_F(TLMAccountsDocumentUpgrade, VersionsBelowNineAndUnreadableOnesAreRefusedUntouched)
{
    const struct
    {
        const char *name;
        const char *sql;
        // The version that the error must name. A NULL in the row and a table without a row both
        // count as 0, and so fall below 9 like the real old versions.
        const char *version;
    } cases[] = {
        {"version 5", "UPDATE general SET dataVersion=5", "5"},
        {"version 8", "UPDATE general SET dataVersion=8", "8"},
        {"no version", "UPDATE general SET dataVersion=NULL", "0"},
        {"no general row", "DELETE FROM general", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errors().removeAllErrors();
        shown = 0;
        const QString path = fixture(9, c.sql);
        const QByteArray before = readTestFile(path);
        EXPECT_FALSE(TLMAccountsDocument::upgrade(path, true));
        EXPECT_EQ(readTestFile(path), before);
        // The refusal comes before the question: there is no point in asking whether to update a
        // file that cannot be updated.
        EXPECT_TRUE(prompter.asked.isEmpty());
        // No question came up, but the errors were still shown once, since the caller had allowed
        // the upgrade to speak to the user.
        EXPECT_EQ(shown, 1);
        const QVErrorEntryList refused = errors().actualErrors();
        ASSERT_EQ(refused.size(), 1);
        EXPECT_EQ(refused[0]->name(), QStringLiteral("unableToUpgradeDataVersion"));
        EXPECT_EQ(refused[0]->details(), QStringLiteral("Data version:  ") + QLatin1String(c.version));
    }
}

TEST_F(TLMAccountsDocumentUpgrade, TheQuestionNamesTheProgramAndDecliningChangesNothing)
{
    const QString path = fixture(21);
    const QByteArray before = readTestFile(path);
    // Button 1 is the second one, Cancel; the buttons are numbered from 0 in the order of their
    // titles.
    prompter.answers = {1};
    TestLogCapture log;

    EXPECT_FALSE(TLMAccountsDocument::upgrade(path, true));

    ASSERT_EQ(prompter.asked.size(), 1);
    const QVPrompt &question = prompter.asked[0];
    EXPECT_EQ(question.statement,
              QStringLiteral("This document needs to be updated to work with this version of Tallomir."));
    EXPECT_EQ(
        question.message,
        QStringLiteral("<html>Click the <strong>Update</strong> button to safely update the document, or "
                       "click the <strong>Cancel</strong> button to close the document without making any "
                       "changes."));
    EXPECT_EQ(question.buttonTitles, (QStringList{QStringLiteral("Update"), QStringLiteral("Cancel")}));
    // Return chooses button 0, Update, and Escape button 1, Cancel. The numbers depend on the
    // order of the titles and must change with it.
    EXPECT_EQ(question.returnButton, 0);
    EXPECT_EQ(question.escapeButton, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Asking if it's OK to update from version 21.")));
    EXPECT_EQ(readTestFile(path), before);
    // Declining is a choice and no failure: the upgrade answers no, yet it neither records an
    // error nor shows one.
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(errorNames().isEmpty());
}

TEST_F(TLMAccountsDocumentUpgrade, AFailedStepEndsTheChainKeepsTheVersionAndShowsItsErrorsOnlyWhenItAsked)
{
    // The steps before the failure stay done; the unfinished work of the one that failed goes back.
    const struct
    {
        int version;
        // In the second case `entryFlags & 0` gives 0 for every entry that has flags, so the
        // unique index allows only one such entry with equal amounts. Version 22 starts with few
        // enough of them for the index to be made; once the exchanged amounts are filled in there
        // are several, and the index cannot be made again.
        const char *sql;
        const char *doneBefore; // what a step before the failed one wrote
        const char *expected;
    } cases[] = {
        // Step 22 renumbers the folders first; step 21 has changed the filter conditions.
        {21, "DROP TABLE folders", "SELECT group_concat(DISTINCT category) FROM filterconditions", "90,10"},
        // The entries' pass of step 27 cannot make this index again once it has written the
        // exchanged amounts, after the register was renamed, copied and dropped; step 22 has
        // renumbered the folders.
        {22,
         "CREATE UNIQUE INDEX upgradeTestOnce ON entries(entryFlags & 0) WHERE linkedExchangedAmount=amount",
         "SELECT group_concat(number) FROM folders WHERE creator=0", "1010060"},
    };
    // Shows the rowids and the column that the failed pass was writing. NULL is printed as '-', as
    // joining with it would make the whole item disappear and hide the very rows that had no
    // amount yet.
    const char *entries =
        "SELECT group_concat(rowid || ':' || ifnull(linkedExchangedAmount, '-')) FROM entries";
    for (const auto &c : cases) {
        for (const bool ask : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.version << (ask ? " asked" : ""));
            errors().removeAllErrors();
            shown = 0;
            const QString path = fixture(c.version, c.sql);
            const QString entriesBefore = textOnFile(path, entries);
            EXPECT_FALSE(TLMAccountsDocument::upgrade(path, ask));
            // The prompter has no answers set, so the asked upgrade goes on and meets the same
            // failure as the one that did not ask.
            EXPECT_EQ(prompter.asked.size(), ask ? 1 : 0);
            prompter.asked.clear();
            // The errors are recorded either way. A caller that did not let the upgrade ask gets
            // them without a display and has to show them itself.
            EXPECT_EQ(shown, ask ? 1 : 0);
            EXPECT_FALSE(errorNames().isEmpty());
            // The version does not change.
            EXPECT_EQ(textOnFile(path, "SELECT dataVersion FROM general"), QString::number(c.version));
            // What the earlier steps wrote is still there under the old version number: the
            // version is only raised at the end of the chain, not step by step.
            EXPECT_EQ(textOnFile(path, c.doneBefore), QLatin1String(c.expected));
            EXPECT_EQ(textOnFile(path, entries), entriesBefore);
            // The former register keeps this name while the new one is written. Had the unfinished
            // work not gone back, the table would still be there.
            EXPECT_EQ(
                textOnFile(path, "SELECT count(*) FROM sqlite_master WHERE name='upgradeFormerEntries'"),
                QStringLiteral("0"));
            EXPECT_EQ(textOnFile(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        }
    }
}

TEST_F(TLMAccountsDocumentUpgrade, StepTwentyTwoNeedsTheGeneralRowToReadTheSelections)
{
    const QString path = fixture(22);
    TLMUpgradeConnection connection(path);
    ASSERT_TRUE(connection.open());
    // The row is removed after the connection is open and the step is called directly, so it is
    // the step itself that meets the empty table and not the reading of the version.
    ASSERT_TRUE(connection.exec("DELETE FROM general"));
    EXPECT_FALSE(TLMUpgradeStep22(connection));
    EXPECT_EQ(errorNames(), QStringList{QStringLiteral("unableToReadDatabase")});
}

TEST_F(TLMAccountsDocumentUpgrade, PerRowStatementsOfTheStepsFindTheirRowsThroughIndexes)
{
    // Statements that run once per entry, schedule or split line: each must find its rows without
    // reading the whole table, or a large register's upgrade takes hours.
    int perRow = 0;
    for (const int version : {9, 27}) {
        SCOPED_TRACE(version);
        const QString path = fixture(version);
        TestStatementRecorder recorder;
        ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false));
        for (const TestStatementRecorder::Run &run : recorder.runs) {
            // Everything after the first WHERE. A statement without one gives an empty text and is
            // passed over, and so is an INSERT whose placeholders stand only among its values:
            // neither looks up a record.
            const QString condition = run.sql.section(QLatin1String(" WHERE "), 1);
            const bool looksUpOneRecord =
                condition.contains(QLatin1Char('?')) &&
                (run.sql.contains(QLatin1String("entries")) || run.sql.contains(QLatin1String("schedules")) ||
                 run.sql.contains(QLatin1String("splitlineitems")));
            if (!looksUpOneRecord)
                continue;
            // Counts the statements examined. If a change of wording made the filter miss them
            // all, the check would otherwise pass without having looked at anything.
            ++perRow;
            // A lookup through an index or by rowid takes no full-scan step. Even on these small
            // tables a scan gives a count above 0, so the test needs no large register.
            EXPECT_EQ(run.fullScanSteps, 0) << run.sql.toStdString();
        }
        // Only the chain from version 9 contains step 13; a file of version 27 never runs these
        // removals.
        if (version == 9) {
            // Three rows of one missing account: one DELETE.
            EXPECT_EQ(recorder.runsOf(QStringLiteral(
                          "DELETE FROM preferredtos WHERE accountCreator=? AND accountNumber=?")),
                      1);
            // The split lines of the entries removed: one pass over their table.
            EXPECT_EQ(recorder.runsOf(QStringLiteral("DELETE FROM splitlineitems WHERE "
                                                     "upgradeIsRemovedRecord(entryCreator,entryNumber)")),
                      1);
        }
    }
    // The removals of step 13 and the rows that step 27 puts right.
    EXPECT_GE(perRow, 4);
}

TEST_F(TLMAccountsDocumentUpgrade, TheStatementsAreTheSameWhateverTheDocumentHolds)
{
    // Values go in bound: another document's selections and records give no statement of their own.
    QList<QSet<QString>> texts;
    // The two documents select different positions, so the steps find and write different numbers.
    // A value pasted into a statement's text would give each document a text of its own.
    for (const char *sql : {"UPDATE general SET selectedSummary=0, selectedAccount=0, selectedSubAccount=1",
                            "UPDATE general SET selectedSummary=1, selectedAccount=2, selectedSubAccount=0;"
                            "UPDATE accounts SET selectedSummary=1"}) {
        const QString path = fixture(9, sql);
        TestStatementRecorder recorder;
        ASSERT_TRUE(TLMAccountsDocument::upgrade(path, false));
        texts.append(recorder.texts());
    }
    // Equal sets mean the same wording, not the same number of runs: one document may have needed
    // a statement more often than the other.
    EXPECT_EQ(texts[0], texts[1]);
}

// Opening a package of an older data version: the open asks first.
class TLMAccountsDocumentUpgradeOpening : public TLMAccountsDocumentUpgrade
{
protected:
    void SetUp() override
    {
        TLMAccountsDocumentUpgrade::SetUp();
        // The merge engine lives above the store; these packages have nothing to merge.
        TLMAccountsDocument::setDatabaseMerger(
            {[](TLMAccountsDocument &document, const QString &) { return document.closeDatabase(); },
             [](const QString &, const QString &) { return true; }});
    }
    void TearDown() override
    {
        // The merger is set for the whole class of documents, not for one of them, so it would
        // stay in force for later tests if it were not taken back.
        TLMAccountsDocument::setDatabaseMerger({});
        TLMAccountsDocumentUpgrade::TearDown();
    }

    // A package whose database is the fixture of `version`, with `sql` run on it.
    QString package(int version, const char *sql = nullptr)
    {
        // A package is a folder with the database inside it. The running number gives each one a
        // path of its own within the test.
        const QString path = folder.filePath(QStringLiteral("Accounts%1.tlaccounts").arg(++files));
        EXPECT_TRUE(QDir().mkpath(path));
        buildTestUpgradeFixture(version, QDir(path).filePath(QStringLiteral("Accounts.db")), sql);
        return path;
    }
    static QString databaseOf(const QString &package)
    {
        return QDir(package).filePath(QStringLiteral("Accounts.db"));
    }

    // Opens the package the way a document is read from a URL, with the outcome left in `status`.
    // The caller owns the document and must keep it alive while it looks at its accounts.
    bool open(TLMAccountsDocument &document, const QString &package, QVDocumentStatus &status)
    {
        // Set before reading, with a new name for each call, so that no two documents of a test
        // share a working copy.
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working-%1").arg(++files)));
        return document.readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status);
    }
};

TEST_F(TLMAccountsDocumentUpgradeOpening, CancelKeepsThePackageAndUpdateOpensTheCurrentLayout)
{
    const QString cancelled = package(21);
    const QByteArray before = readTestFile(databaseOf(cancelled));
    prompter.answers = {1};
    {
        // The block ends the first document before the package is examined, so a file that it
        // ought to have removed by then would be seen.
        TLMAccountsDocument document;
        QVDocumentStatus status;
        EXPECT_FALSE(open(document, cancelled, status));
        // The refusal is passed on as a cancelled opening, which lets the caller tell it from a
        // failure that still has to be reported.
        EXPECT_TRUE(status.isUserCancelled());
    }
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].buttonTitles.value(0), QStringLiteral("Update"));
    EXPECT_EQ(readTestFile(databaseOf(cancelled)), before);
    // Hidden files are listed too: neither a journal nor a working file may be left beside the
    // database.
    EXPECT_EQ(QDir(cancelled).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Accounts.db")});
    EXPECT_EQ(shown, 0);

    // Only the list of questions is cleared. The one answer set above served the first opening,
    // and the second goes on as if Update had been chosen.
    prompter.asked.clear();
    const QString updated = package(21);
    TLMAccountsDocument document;
    QVDocumentStatus status;
    ASSERT_TRUE(open(document, updated, status)) << errorNames().join(' ').toStdString();
    EXPECT_EQ(prompter.asked.size(), 1);
    QStringList names;
    for (const auto &account : document.accounts())
        names.append(account->name());
    // Sorted because the order in which the document gives its accounts is not what is tested
    // here.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cash Box"), QStringLiteral("Checking"),
                                  QStringLiteral("Savings")}));
    // Reads the database inside the package, not the working copy, so the upgrade must have
    // reached the package itself by the time the document is open.
    const QString database = databaseOf(updated);
    EXPECT_EQ(textOnFile(database, "SELECT dataVersion FROM general"), QStringLiteral("28"));
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM pragma_table_info('general')"),
              QStringLiteral("29"));
    // Sorting by column number downwards and taking three gives the last three columns, the last
    // one first. It shows that they stand at the end in the right order.
    EXPECT_EQ(
        rowsOnFile(database, "SELECT name FROM pragma_table_info('accounts') ORDER BY cid DESC LIMIT 3"),
        (QStringList{QStringLiteral("schedulesDisabled"), QStringLiteral("excludedFromAllAccounts"),
                     QStringLiteral("hidden")}));
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM entries WHERE userModifiedDate IS NOT modifiedDate"),
              QStringLiteral("0"));
    EXPECT_EQ(shown, 0);
}

TEST_F(TLMAccountsDocumentUpgradeOpening, AFailedOrRefusedUpgradeShowsItsErrorsOnceAndLeavesThePackage)
{
    const struct
    {
        const char *name;
        int version;
        const char *sql;
        // A step can only fail after the user has agreed, hence one question. Version 5 is refused
        // before anything is asked, hence none.
        qsizetype questions;
    } cases[] = {
        {"a step fails", 21, "DROP TABLE folders", 1},
        {"version 5", 9, "UPDATE general SET dataVersion=5", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errors().removeAllErrors();
        shown = 0;
        prompter.asked.clear();
        const QString path = package(c.version, c.sql);
        const QByteArray before = readTestFile(databaseOf(path));
        TLMAccountsDocument document;
        QVDocumentStatus status;
        EXPECT_FALSE(open(document, path, status));
        // A failed upgrade also ends as a cancelled opening. Its errors have been shown already,
        // and reporting a failure here would show them a second time; the count of exactly one
        // display checks this.
        EXPECT_TRUE(status.isUserCancelled());
        EXPECT_EQ(prompter.asked.size(), c.questions);
        EXPECT_EQ(shown, 1);
        // The direct upgrade leaves the work of earlier steps in its file when a later one fails.
        // Opening a package must not let that through: its database stays as it was, byte for
        // byte.
        EXPECT_EQ(readTestFile(databaseOf(path)), before);
        // The failed opening must not leave the document in a state that blocks saving or syncing.
        EXPECT_TRUE(document.canSaveOrSync());
    }
}

} // namespace

// The document's working-database handle and its general row: opening once and again from the same
// working file, refusing a package it may not write, the identifier, the row read into the
// document and written back whole, and the order and selection writers.

#include "foundation/collections/QVNSDataAdditions.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVKeyedArchive.h"
#include "platform/QVPrintInfo.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestErrorScopes.h"
#include "support/TestLogCapture.h"
#include "support/TestPreferences.h"
#include "support/TestTableDump.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// Makes access(2) deny writing to one path, as it would to a user without the right; the tests run
// as root, to whom it grants everything.
class ScopedWriteDenied
{
public:
    // The path is compared as a plain string, so it must be spelled exactly as the code under test
    // passes it to the check. A request without the W_OK bit, or for another path, gets 0 and
    // counts as granted. The hook holds its own copy of the path.
    explicit ScopedWriteDenied(const QString &path)
    {
        QVFileManagerPrivate::setAccessHook([path](const QString &checked, int mode) {
            return checked == path && (mode & W_OK) ? EACCES : 0;
        });
    }
    // The destructor installs an empty hook and does not restore an earlier one, so two of these
    // scopes must not overlap: the end of the inner one would lift the outer denial as well.
    ~ScopedWriteDenied() { QVFileManagerPrivate::setAccessHook({}); }
    // A copy's destructor would clear the hook while the original still counts on it, hence no
    // copying.
    ScopedWriteDenied(const ScopedWriteDenied &) = delete;
    ScopedWriteDenied &operator=(const ScopedWriteDenied &) = delete;
};

// The creator comes first and the number second, as in the text form: recordWithIdee(3, 10001) is
// the record that the order columns call 3-10001.
template <typename Record> std::shared_ptr<Record> recordWithIdee(int32_t creator, int32_t number)
{
    auto record = std::make_shared<Record>();
    record->setIdee(QVUIIDMake(creator, number));
    return record;
}

// The list's order is kept, so comparing the result checks the order of the records as well as
// which ones are there.
template <typename Record> QStringList ideesOf(const QList<std::shared_ptr<Record>> &records)
{
    QStringList idees;
    for (const auto &record : records)
        idees.append(QVUIIDAdditions::stringFromUIID(record->idee()));
    return idees;
}

class TLMAccountsDocumentGeneral : public TestErrorScopes
{
protected:
    // The package is an empty folder when the document is made. The database is opened by the
    // first db() call, so the last assertion does the opening that the tests build on.
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        ASSERT_TRUE(QDir().mkdir(packagePath()));
        document = makeDocument(QStringLiteral("working"));
        ASSERT_NE(db(), nullptr);
    }

    // A second document on the same package needs its own working name, or it would find the
    // working file that an earlier one left. Only paths are set here; nothing is opened until
    // database() is called.
    std::unique_ptr<TLMAccountsDocument> makeDocument(const QString &workingName) const
    {
        auto made = std::make_unique<TLMAccountsDocument>();
        made->setFileURL(QUrl::fromLocalFile(packagePath()));
        made->setWorkingDatabasePath(folder.filePath(workingName));
        return made;
    }
    QString packagePath() const { return folder.filePath(QStringLiteral("Money.tlaccounts")); }
    QString packageDatabasePath() const
    {
        return QDir(packagePath()).filePath(QStringLiteral("Accounts.db"));
    }

    // The handle is asked for on every call and not kept, because a test may close the database
    // and the next call then has to open it again.
    sqlite3 *db() { return document->database(); }
    // A failed assertion here leaves this helper but not the calling test, which goes on with its
    // next line.
    void exec(const char *sql) { ASSERT_EQ(QVsqlite3_exec(db(), sql), SQLITE_OK) << sql; }
    // Gives the first column of the first row. A statement that does not compile, a result without
    // rows and an SQL NULL all come back as the empty string, so tests that must tell NULL from ''
    // select quote(column).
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
    // NULL and a zero-length blob both come back as an empty array, because SQLite returns a null
    // pointer for either.
    QByteArray generalBlob(const char *column)
    {
        const QByteArray sql = QByteArray("SELECT ") + column + " FROM general";
        sqlite3_stmt *statement = nullptr;
        QByteArray value;
        if (sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, 0));
            // The bytes belong to the statement and are gone once it is finalized, so they are
            // copied first.
            value = QByteArray(bytes ? bytes : "", sqlite3_column_bytes(statement, 0));
        }
        sqlite3_finalize(statement);
        return value;
    }
    // Stores a blob (or NULL for a null array) in one column of the general row.
    void setGeneralBlob(const char *column, const QByteArray &value)
    {
        // A column name cannot be bound as a parameter, so it is joined into the text, while the
        // value is bound. Without a WHERE clause the update reaches whatever rows general has,
        // which is one here.
        const QByteArray sql = QByteArray("UPDATE general SET ") + column + "=?";
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        // QByteArray() is null and stores NULL; QByteArray("", 0) is empty but not null and stores
        // a zero-length blob. The password and print settings cases need both.
        if (value.isNull())
            sqlite3_bind_null(statement, 1);
        else
            sqlite3_bind_blob(statement, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        // This is an EXPECT so that a failed step still reaches the finalize below; an open
        // statement would get in the way of closing the connection.
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    // The lookup goes by name alone and not by type, so it finds an index as well as a table.
    bool hasTable(const char *name)
    {
        return !text(QByteArray("SELECT name FROM sqlite_master WHERE name='") + name + "'").isEmpty();
    }
    QString text(const QByteArray &sql) { return text(sql.constData()); }

    // Members are destroyed in reverse order, so the document goes first, while its folder and the
    // preferences still exist.
    QTemporaryDir folder;
    TestPreferences preferences;
    std::unique_ptr<TLMAccountsDocument> document;
};

TEST_F(TLMAccountsDocumentGeneral, OneHandleReopenedFromTheSameWorkingFile)
{
    sqlite3 *handle = db();
    EXPECT_EQ(db(), handle);
    // This table exists in the working file alone, so finding it later proves that the same file
    // was opened again.
    exec("CREATE TABLE editedHere (x)");

    // The package changes behind the document's back: the working file is not copied again.
    sqlite3 *package = nullptr;
    // A separate connection changes the package's own database. The document's connection is on
    // the working file and does not see this.
    ASSERT_EQ(sqlite3_open(qPrintable(packageDatabasePath()), &package), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(package, "CREATE TABLE packageOnly (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(package);

    // Closing forces the next db() to open again. A fresh copy from the package would bring
    // packageOnly and lose editedHere; the two checks below expect the opposite.
    ASSERT_TRUE(document->closeDatabase());
    ASSERT_NE(db(), nullptr);
    EXPECT_TRUE(hasTable("editedHere"));
    EXPECT_FALSE(hasTable("packageOnly"));
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMAccountsDocumentGeneral, PackageItMayNotWriteOpensNothing)
{
    // Each case denies one path and leaves the other writable, so the two checks are told apart by
    // the error they report.
    const struct
    {
        const char *name;
        QString denied;
        const char *error;
    } cases[] = {
        {"read-only package folder, writable database", packagePath(), "documentNotWritable"},
        {"read-only database file", packageDatabasePath(), "databaseNotWritable"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case could find errors left by the first.
        errors().removeAllErrors();
        const QString workingName = QStringLiteral("working-%1").arg(c.error);
        // The fixture's document is already open since SetUp, so a new one is needed to go through
        // the opening checks. The error's name in the file name gives each case a working file
        // that does not exist yet.
        auto other = makeDocument(workingName);
        const ScopedWriteDenied denied(c.denied);
        EXPECT_EQ(other->database(), nullptr);
        EXPECT_TRUE(errors().containsErrorNamed(QString::fromLatin1(c.error)));
        // A refusal has to come before the copy is made, or leave none behind.
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(workingName)));
    }
}

TEST_F(TLMAccountsDocumentGeneral, ShortIdentifierIsReplacedAndWrittenBack)
{
    // The stored values are SQL literals, quotes included, so that NULL can stand in the same
    // column. Seven and eight characters lie on the two sides of the limit: 'ABCDEFG' is replaced,
    // 'ABCDEFGH' is kept.
    const struct
    {
        const char *name;
        const char *stored;
        bool kept;
    } cases[] = {
        {"seven characters", "'ABCDEFG'", false},
        {"none", "NULL", false},
        {"eight characters", "'ABCDEFGH'", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QByteArray("UPDATE general SET documentID=") + c.stored);
        ASSERT_TRUE(document->documentID_Load());
        const QString identifier = document->documentID();
        if (c.kept) {
            EXPECT_EQ(identifier, QStringLiteral("ABCDEFGH"));
        } else {
            // 36 characters are 32 hex digits and 4 hyphens, which rules out the 38-character form
            // with braces. The parse below gives a null QUuid if the text is not a UUID.
            EXPECT_EQ(identifier.size(), 36);
            EXPECT_FALSE(QUuid::fromString(identifier).isNull());
        }
        // The row must agree with the document in both outcomes; for a replaced identifier this
        // shows that the new one was written back, so the next load finds the same one.
        EXPECT_EQ(text("SELECT documentID FROM general"), identifier);
    }
    // A quote in the identifier is a value like any other.
    exec("UPDATE general SET documentID='it''s an identifier'");
    // The text has 18 characters, so it passes the length rule and has to come through the load
    // unchanged.
    ASSERT_TRUE(document->documentID_Load());
    EXPECT_EQ(text("SELECT documentID FROM general"), QStringLiteral("it's an identifier"));
}

TEST_F(TLMAccountsDocumentGeneral, StoredOrdersMoveTheNamedRecordsToTheFront)
{
    for (int32_t number : {10001, 10002, 10003})
        document->accounts().append(recordWithIdee<TLMAccount>(0, number));
    for (int32_t number : {1, 2, 3})
        document->smartFolders().append(recordWithIdee<TLMFilter>(3, number));
    // From 10001, 10002, 10003 the stored order takes 10003, finds no record for 9-9 and passes
    // over it, then takes 10001. The unnamed 10002 follows at the end. For the smart folders '3-2'
    // moves one record, and 3-1 and 3-3 keep their order behind it.
    exec("UPDATE general SET accountsOrder='0-10003,9-9,0-10001', smartFoldersOrder='3-2'");

    ASSERT_TRUE(document->general_Load());
    EXPECT_EQ(ideesOf(document->accounts()), QStringList({"0-10003", "0-10001", "0-10002"}));
    EXPECT_EQ(ideesOf(document->smartFolders()), QStringList({"3-2", "3-1", "3-3"}));
    // The lookup is made after the reordering, when 0-10002 has moved from index 1 to index 2, so
    // an answer based on the old positions would fail here.
    EXPECT_EQ(document->accountWithIdee(QVUIIDMake(0, 10002)), document->accounts().at(2));
    EXPECT_EQ(document->accountWithIdee(QVUIIDMake(9, 9)), nullptr);
}

TEST_F(TLMAccountsDocumentGeneral, PasswordDigestOfTheEmptyTextLeavesTheDocumentUnlocked)
{
    // The SHA-1 of no bytes is itself a 20-byte value, so a check for an empty column alone would
    // take the third case for a locked document.
    const struct
    {
        const char *name;
        QByteArray stored;
        bool unlocked;
    } cases[] = {
        {"no password (NULL)", QByteArray(), true},
        {"no password (empty)", QByteArray("", 0), true},
        {"digest of the empty text", QVNSDataAdditions::SHA1(QByteArray()), true},
        {"digest of a password", QVNSDataAdditions::SHA1(QByteArray("secret")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setGeneralBlob("password", c.stored);
        // The same document is loaded for each case, so the state must be set anew each time: the
        // last case has to turn it from unlocked back to locked.
        ASSERT_TRUE(document->general_Load());
        EXPECT_EQ(document->authenticated(), c.unlocked);
        // Qt compares a null and an empty array as equal, so this does not tell the first two
        // cases apart. The digest of the empty text is kept as it was stored, though it locks
        // nothing.
        EXPECT_EQ(document->password(), c.stored.isNull() ? QByteArray() : c.stored);
    }
}

TEST_F(TLMAccountsDocumentGeneral, FilterSettingsAreReadBackOnlyWhenThePreferencesSaveThem)
{
    exec("UPDATE general SET allAccountsFilterType=11, allAccountsFilterData='rent', "
         "allAccountsResolvedFilterType=80, allAccountsTaxDeductibleFilterType=90, "
         "allAccountsReconciledFilterType=100, allAccountsDateFilterType=61, "
         "allAccountsDateFilterStartDate=20260101, allAccountsDateFilterEndDate=20260131");
    // The columns are joined into one string for a single comparison. In SQL, joining with NULL
    // gives NULL, so the filter text, which may be NULL, goes through ifnull.
    const char *filterColumns =
        "SELECT allAccountsFilterType||','||ifnull(allAccountsFilterData,'')||','||"
        "allAccountsResolvedFilterType||','||allAccountsTaxDeductibleFilterType||','||"
        "allAccountsReconciledFilterType||','||allAccountsDateFilterType||','||"
        "allAccountsDateFilterStartDate||','||allAccountsDateFilterEndDate FROM general";
    // This reads 11,rent,80,90,100,61,20260101,20260131.
    const QString stored = text(filterColumns);

    // With the preference off, the load passes over the row's filter columns and the document
    // holds 0, 82 and 60 where the row has 11, 80 and 61.
    preferences.saveFilterSettingsValue = false;
    ASSERT_TRUE(document->general_Load());
    EXPECT_EQ(document->allAccountsFilterType(), 0);
    EXPECT_EQ(document->allAccountsResolvedFilterType(), 82);
    EXPECT_EQ(document->allAccountsDateFilterType(), 60);
    // Still written: the document's own settings replace the stored ones.
    ASSERT_TRUE(document->general_Save());
    const QString written = text(filterColumns);
    EXPECT_NE(written, stored);
    // The two commas after the 0 enclose the empty filter text, where 'rent' was. The two dates
    // that follow are left out of the comparison.
    EXPECT_TRUE(written.startsWith(QStringLiteral("0,,82,92,102,60,"))) << qPrintable(written);

    // The save above replaced these values, so they are put back before the load that is meant to
    // read them.
    exec("UPDATE general SET allAccountsFilterType=11, allAccountsFilterData='rent', "
         "allAccountsResolvedFilterType=80, allAccountsTaxDeductibleFilterType=90, "
         "allAccountsReconciledFilterType=100, allAccountsDateFilterType=61, "
         "allAccountsDateFilterStartDate=20260101, allAccountsDateFilterEndDate=20260131");
    preferences.saveFilterSettingsValue = true;
    ASSERT_TRUE(document->general_Load());
    EXPECT_EQ(document->allAccountsFilterData(), QStringLiteral("rent"));
    EXPECT_EQ(document->allAccountsDateFilterEndDate(), 20260131);
    ASSERT_TRUE(document->general_Save());
    EXPECT_EQ(text(filterColumns), stored);
}

// A new document's All Accounts filter text is the empty text, which the row stores as '' like
// every other document's, not as NULL.
TEST_F(TLMAccountsDocumentGeneral, ANewDocumentStoresTheEmptyFilterText)
{
    ASSERT_TRUE(document->general_Save());
    // text() gives an empty string for NULL and for '' alike; quote() makes them the distinct
    // texts NULL and ''.
    EXPECT_EQ(text("SELECT quote(allAccountsFilterData) FROM general"), QStringLiteral("''"));
}

TEST_F(TLMAccountsDocumentGeneral, SaveStampsTheVersionsAndKeepsPlatformPrinterKeysOut)
{
    auto euro = std::make_shared<TLMCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    auto dollar = std::make_shared<TLMCurrency>();
    dollar->setCode(QStringLiteral("USD"));
    // The lists are filled before general_Load, which resolves the row's currency and selected
    // summary against the records in memory. The chosen currency and summary stand second in their
    // lists, so falling back to the first would show.
    document->currencies() = {dollar, euro};
    auto summary = recordWithIdee<TLMAccountSummary>(3, 7);
    document->summaries() = {recordWithIdee<TLMAccountSummary>(3, 6), summary};
    auto account = recordWithIdee<TLMAccount>(3, 10001);
    document->accounts() = {account};
    // The saved accounts order is built from the visible and hidden lists, which is why the
    // account is put here as well as in accounts().
    document->accounts_Visible() = {account};

    const QVariantMap printInfo{{QVPrintInfo::paperNameKey, QStringLiteral("iso-a4")},
                                {QStringLiteral("PMPrintSettings"), QByteArray("opaque")},
                                {QStringLiteral("PMTiogaRange"), 2}};
    setGeneralBlob("printInfo", QVKeyedArchiveDataWithRootObject(printInfo));
    // The two versions differ from what a save stamps, 'eur' differs in case from the currency's
    // code, and no record has the identifier 4-5. The identifier's ten characters keep it from
    // being replaced.
    exec("UPDATE general SET dataVersion=9, appVersion='0.9', currency='eur', "
         "selectedSummaryCreator=3, selectedSummaryNumber=7, selectedAccountCreator=3, "
         "selectedAccountNumber=10001, selectedSubAccountCreator=4, selectedSubAccountNumber=5, "
         "documentID='0123456789'");

    ASSERT_TRUE(document->general_Load());
    EXPECT_EQ(document->selectedSummary(), summary.get());
    EXPECT_EQ(document->summaryWithIdee(QVUIIDMake(3, 6)), document->summaries().at(0).get());
    ASSERT_TRUE(document->general_Save());

    EXPECT_EQ(text("SELECT dataVersion FROM general"), QStringLiteral("28"));
    EXPECT_EQ(text("SELECT appVersion FROM general"), QStringLiteral(TALLOMIR_VERSION));
    EXPECT_EQ(document->databaseAppVersion(), QStringLiteral(TALLOMIR_VERSION));
    EXPECT_EQ(document->databaseDataVersion(), 28);
    // The currency comes back with the code's own spelling, and the sub-account selection 4-5
    // survives although nothing in memory matches it.
    EXPECT_EQ(text("SELECT currency||' '||selectedSummaryCreator||'-'||selectedSummaryNumber||' '||"
                   "selectedAccountCreator||'-'||selectedAccountNumber||' '||selectedSubAccountCreator||'-'||"
                   "selectedSubAccountNumber||' '||accountsOrder||' '||documentID FROM general"),
              QStringLiteral("EUR 3-7 3-10001 4-5 3-10001 0123456789"));

    const QVariantMap stored = QVKeyedArchiveObjectWithData(generalBlob("printInfo")).toMap();
    // The paper name is the one entry left of three; both keys beginning with PM are gone from the
    // row and, as the next check shows, from the document.
    EXPECT_EQ(stored, QVariantMap({{QVPrintInfo::paperNameKey, QStringLiteral("iso-a4")}}));
    EXPECT_EQ(document->printInfo(), stored);
}

TEST_F(TLMAccountsDocumentGeneral, UnreadablePrintSettingsGiveTheDefaults)
{
    // A missing or empty value is the normal state and is not logged. The last two hold bytes that
    // cannot be used: one does not decode, the other decodes to a list where a map is needed.
    const struct
    {
        const char *name;
        QByteArray stored;
        bool logged;
    } cases[] = {
        {"none", QByteArray(), false},
        {"empty", QByteArray("", 0), false},
        {"not an archive", QByteArray("bplist00 but not really"), true},
        {"an archive of a list", QVKeyedArchiveDataWithRootObject(QVariantList{1, 2}), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A capture made inside the loop starts without the lines of the case before.
        TestLogCapture log;
        setGeneralBlob("printInfo", c.stored);
        ASSERT_TRUE(document->general_Load());
        EXPECT_EQ(document->printInfo(), QVPrintInfo::sharedPrintInfo());
        EXPECT_EQ(!log.lines().filter(QStringLiteral("Print settings could not be read")).isEmpty(),
                  c.logged);
    }
}

TEST_F(TLMAccountsDocumentGeneral, FailedSaveLeavesTheRowAsItWasAndNoTransactionOpen)
{
    auto account = recordWithIdee<TLMAccount>(3, 10001);
    // With no accounts the stored order stays as it is, as OrderAndSelectionWriters shows, so the
    // second case needs one for its trigger to fire.
    document->accounts_Visible() = {account};
    // These values differ from what the save would write, such as 28 for 27 and 3-10001 for 0-1,
    // so a step that was not undone shows in the table dump.
    exec("UPDATE general SET accountsOrder='0-1', smartFoldersOrder='0-2', dataVersion=27");
    // A trigger on UPDATE OF a column fires when a statement sets that column, so the cases stop
    // the save at different steps. ABORT undoes the failing statement only; the steps before it
    // are undone only if the save rolls its transaction back.
    const struct
    {
        const char *name;
        const char *trigger;
    } cases[] = {
        {"the row", "BEFORE UPDATE OF dataVersion"},
        {"the accounts order", "BEFORE UPDATE OF accountsOrder"},
        {"the smart folders order", "BEFORE UPDATE OF smartFoldersOrder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errors().removeAllErrors();
        exec(QByteArray("CREATE TRIGGER injected ") + c.trigger +
             " ON general BEGIN SELECT RAISE(ABORT, 'injected'); END");
        const QString before = TestTableDump(db(), "general");
        EXPECT_FALSE(document->general_Save());
        EXPECT_EQ(TestTableDump(db(), "general"), before);
        // Autocommit is on again only when no transaction is open.
        EXPECT_TRUE(sqlite3_get_autocommit(db()));
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        // The next case creates a trigger of the same name, which would fail while this one
        // exists.
        exec("DROP TRIGGER injected");
    }

    // The smart folders' rows go back with their order.
    document->smartFolders() = {recordWithIdee<TLMFilter>(3, 10001)};
    exec("CREATE TRIGGER injected BEFORE UPDATE OF smartFoldersOrder ON general "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    EXPECT_FALSE(document->writePostSmartFolderEditDataToSQLite3());
    // The folder's row and the order are one unit: a row left behind would mean that the two were
    // committed apart.
    EXPECT_EQ(text("SELECT count(*) FROM filters"), QStringLiteral("0"));
    EXPECT_TRUE(sqlite3_get_autocommit(db()));
}

TEST_F(TLMAccountsDocumentGeneral, OrderAndSelectionWriters)
{
    exec("UPDATE general SET accountsOrder='0-1'");
    // With no accounts in memory the writer reports success and leaves the stored order alone.
    EXPECT_TRUE(document->writeAccountsOrderToSQLite3());
    EXPECT_EQ(text("SELECT accountsOrder FROM general"), QStringLiteral("0-1"));

    document->accounts_Visible() = {recordWithIdee<TLMAccount>(3, 10002),
                                    recordWithIdee<TLMAccount>(3, 10001)};
    // The hidden account has the lowest number and still comes last: visible accounts go first in
    // their own order, then the hidden ones.
    document->accounts_Hidden() = {recordWithIdee<TLMAccount>(3, 10000)};
    EXPECT_TRUE(document->writeAccountsOrderToSQLite3());
    EXPECT_EQ(text("SELECT accountsOrder FROM general"), QStringLiteral("3-10002,3-10001,3-10000"));

    exec("UPDATE general SET selectedAccountCreator=-1, selectedAccountNumber=2147483647, "
         "selectedSubAccountCreator=6, selectedSubAccountNumber=7");
    ASSERT_TRUE(document->general_Load());
    // The load has put the selection in memory. Zeroing the row afterwards means that the values
    // read below can only have come from the document. They include a negative creator and the
    // largest 32-bit number.
    exec("UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=0, "
         "selectedSubAccountCreator=0, selectedSubAccountNumber=0");
    EXPECT_TRUE(document->writeSelectedAccountToSQLite3());
    EXPECT_EQ(
        text("SELECT selectedAccountCreator||' '||selectedAccountNumber||' '||selectedSubAccountCreator||"
             "' '||selectedSubAccountNumber FROM general"),
        QStringLiteral("-1 2147483647 6 7"));

    document->smartFolders() = {recordWithIdee<TLMFilter>(3, 10001), recordWithIdee<TLMFilter>(3, 10002)};
    EXPECT_TRUE(document->writePostSmartFolderEditDataToSQLite3());
    EXPECT_EQ(text("SELECT smartFoldersOrder FROM general"), QStringLiteral("3-10001,3-10002"));
    EXPECT_EQ(text("SELECT count(*) FROM filters WHERE creator=3"), QStringLiteral("2"));
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMAccountsDocumentGeneral, ReadsOfAMissingRowAnswerNothingWithoutAnError)
{
    exec("DROP INDEX IF EXISTS removedEntriesIdee");
    // The index dropped above must be back after this call; hasTable finds it because it asks for
    // the name alone.
    document->manageDatabaseIndexes();
    EXPECT_TRUE(hasTable("removedEntriesIdee"));
    // Here the row still exists, so an empty version is also the answer for a row that holds none.
    EXPECT_EQ(document->databaseAppVersion(), QString());

    // Without its row the table is still readable, so the readers answer 0, an empty string or
    // false, and a missing row is not reported as an error.
    exec("DELETE FROM general");
    EXPECT_EQ(document->databaseDataVersion(), 0);
    EXPECT_EQ(document->databaseAppVersion(), QString());
    EXPECT_FALSE(document->documentID_Load());
    EXPECT_FALSE(document->general_Load());
    EXPECT_TRUE(actual().isEmpty());
    EXPECT_EQ(document->selectedSummary(), nullptr);
}

} // namespace

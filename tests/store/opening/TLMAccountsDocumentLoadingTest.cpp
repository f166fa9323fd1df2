// Loading the document's data: every table into the model, the general row stamped on the way, the
// accounts sorted into visible and hidden ones, a failing loader stopping the load, and the files
// that are neither a package nor an Accounts file of an earlier version refused without anything
// written.

#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "platform/QVPropertyList.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/upgrade/TLMDataVersion.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestLogCapture.h"
#include "support/TestQueryPlan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Two accounts are visible and two hidden, one of each in EUR and one in USD, and the single entry
// belongs to account 10001. The general row starts at data version 27, so a test can tell whether
// the load rewrote it.
constexpr const char *kLoadingAccounts =
    "INSERT INTO currencies (code,description,rate) VALUES ('EUR','Euro',1),('USD','US Dollar',0.9);"
    "UPDATE general SET currency='EUR',dataVersion=27,appVersion='1.0';"
    "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
    "('Checking',0,10001,28,'EUR',0),('Old Card',0,10002,28,'EUR',1),('Savings',0,10003,28,'USD',0),"
    "('Closed',0,10004,28,'USD',1);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,folderCreator) VALUES "
    "(0,10001,0,20001,20260101,-12.5,2147483647);";

// Callback for sqlite3_trace_v2: under SQLITE_TRACE_STMT the last argument is the statement's SQL
// text. The bytes are copied because the text belongs to SQLite, and the set keeps one copy of a
// statement that runs many times.
int collectStatement(unsigned, void *context, void *, void *text)
{
    static_cast<QSet<QByteArray> *>(context)->insert(QByteArray(static_cast<const char *>(text)));
    return 0;
}

// The plan's steps that scan the entries or their split lines, under their names or the aliases the
// register read gives them.
QStringList entryScans(sqlite3 *database, const QByteArray &sql)
{
    // The anchor and the word boundary matter: "SCAN e USING INDEX x" matches, while "SEARCH e
    // USING INDEX x" and "SCAN expenses" do not. A scan that walks a whole index counts as a scan
    // too.
    static const QRegularExpression scan(QStringLiteral("^SCAN (entries|splitlineitems|e|s)\\b"));
    QStringList found;
    for (const QString &detail : TestQueryPlanDetails(database, sql)) {
        if (scan.match(detail).hasMatch())
            found.append(detail);
    }
    return found;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// membership.
QStringList loadedNamesOf(const QList<std::shared_ptr<TLMAccount>> &accounts)
{
    QStringList names;
    for (const auto &account : accounts)
        names.append(account->name());
    return names;
}

// Each test calls open() first, which puts a prepared database behind the document's working path.
// Members are destroyed in reverse order, so the document goes before the TestDatabase whose file
// it uses.
class DocumentLoading : public TestErrorScopes
{
protected:
    void open(const char *sql)
    {
        file = std::make_unique<TestDatabase>(TestDatabase::TemplateLayout{}, sql);
        // The fixture's own connection is closed before the document gets the path, so the
        // document is the one working on the file.
        file->close();
        document.setWorkingDatabasePath(file->path());
    }
    // Reads through the document's own connection, so it sees what the load wrote there. A failed
    // prepare and an empty result both give -1, which therefore can't serve as an expected value.
    int64_t integer(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(document.database(), sql, -1, &statement, nullptr) != SQLITE_OK)
            return -1;
        const int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }
    QStringList errorNames()
    {
        QStringList names;
        // An error without a name still adds an empty string, so an empty list really means that
        // no error was recorded.
        for (const auto &error : actual())
            names.append(error->values.value(QStringLiteral("name")).toString());
        return names;
    }

    std::unique_ptr<TestDatabase> file;
    TLMAccountsDocument document;
    QTemporaryDir folder;
};

TEST_F(DocumentLoading, LoadsEveryTableSortsAccountsAndStampsTheGeneralRow)
{
    open(kLoadingAccounts);
    const QString package = folder.filePath(QStringLiteral("Money.tlaccounts"));
    // The package is an empty folder: the rows come from the working database that open()
    // prepared.
    ASSERT_TRUE(QDir().mkdir(package));

    ASSERT_EQ(document.openAccountsFileAtPath(package), 1);

    EXPECT_TRUE(errorNames().isEmpty()) << errorNames().join(u',').toStdString();
    // The expected order is that of the inserts, not the alphabet, and the visible and hidden
    // lists each keep it.
    EXPECT_EQ(loadedNamesOf(document.accounts()), QStringList({"Checking", "Old Card", "Savings", "Closed"}));
    EXPECT_EQ(loadedNamesOf(document.accounts_Visible()), QStringList({"Checking", "Savings"}));
    EXPECT_EQ(loadedNamesOf(document.accounts_Hidden()), QStringList({"Old Card", "Closed"}));
    EXPECT_EQ(document.accountWithIdee(QVUIIDMake(0, 10001))->entries().size(), 1);
    ASSERT_NE(document.currency(), nullptr);
    EXPECT_EQ(document.currency()->code(), QStringLiteral("EUR"));
    EXPECT_TRUE(document.authenticated());
    EXPECT_EQ(integer("SELECT dataVersion FROM general"), TLMCurrentDataVersion);

    // A second load (the reload in place after a sync) gives the same lists, not doubled ones.
    ASSERT_TRUE(document.loadAccountsData());
    // Lists that were appended to without being emptied first would hold four names here.
    EXPECT_EQ(loadedNamesOf(document.accounts_Visible()), QStringList({"Checking", "Savings"}));
    EXPECT_EQ(loadedNamesOf(document.accounts_Hidden()), QStringList({"Old Card", "Closed"}));
}

TEST_F(DocumentLoading, ADocumentWithoutTheOpeningIndexesGetsThoseTheLoadReadsThrough)
{
    // Entry 20002 has two split lines, -2 and -3, adding up to its -5, so the load has to read
    // both tables. The joined SQL is a temporary that lives until this whole call ends, long
    // enough for the pointer handed to open().
    open((QByteArray(kLoadingAccounts) +
          "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,"
          "amount,entryFlags,folderCreator) VALUES (0,10003,0,20002,20260102,"
          "-5,512,2147483647);INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES "
          "(0,20002,-2),(0,20002,-3);DROP INDEX entriesIdee;DROP INDEX "
          "splitLineItemsEntryIdee;DROP INDEX entriesAccountIdee;")
             .constData());
    sqlite3 *database = document.database();
    ASSERT_NE(database, nullptr);

    // Runs before the trace starts, so the statements collected are the load's alone, and before
    // the load, which needs the indexes dropped above.
    document.manageDatabaseIndexes();
    QSet<QByteArray> statements;
    sqlite3_trace_v2(database, SQLITE_TRACE_STMT, collectStatement, &statements);
    ASSERT_TRUE(document.loadAccountsData());
    // Tracing stops before the plans are read on this same connection; otherwise those statements
    // would be inserted into the set while the loop below walks it. The callback also must not
    // outlive the local set.
    sqlite3_trace_v2(database, 0, nullptr, nullptr);

    EXPECT_TRUE(errorNames().isEmpty()) << errorNames().join(u',').toStdString();
    // Asserted rather than expected, because the next check takes the first entry.
    ASSERT_EQ(document.accountWithIdee(QVUIIDMake(0, 10003))->entries().size(), 1);
    EXPECT_EQ(document.accountWithIdee(QVUIIDMake(0, 10003))->entries().first()->splitLineItems().size(), 2);
    for (const QByteArray &sql : std::as_const(statements))
        EXPECT_EQ(entryScans(database, sql), QStringList()) << sql.constData();
}

TEST_F(DocumentLoading, AFailingLoaderStopsTheLoadBeforeTheGeneralRowIsWritten)
{
    // The payees table is read after the categories, currencies, smart folders, summaries and check
    // addresses and before the accounts and the general row.
    open("UPDATE general SET dataVersion=27; DROP TABLE checktos;");
    const QString package = folder.filePath(QStringLiteral("Money.tlaccounts"));
    ASSERT_TRUE(QDir().mkdir(package));

    EXPECT_EQ(document.openAccountsFileAtPath(package), 0);

    EXPECT_FALSE(errorNames().isEmpty());
    EXPECT_TRUE(document.accounts().isEmpty());
    EXPECT_TRUE(document.accounts_Visible().isEmpty());
    // Still the 27 set above: the load stopped before its stamp. A closed or unreadable database
    // would give -1 and fail here.
    EXPECT_EQ(integer("SELECT dataVersion FROM general"), 27);
}

TEST_F(DocumentLoading, FilesThatAreNoPackageAreRefusedAndNothingIsWritten)
{
    struct Case
    {
        const char *name;
        QVariant content; // null: bytes that are no property list
        const char *log;
    };
    // A plausible account, so that the cases using it are wrong only in what surrounds it.
    const QVariantMap account{{QStringLiteral("version"), 9},
                              {QStringLiteral("name"), QStringLiteral("Checking")}};
    const Case cases[] = {
        {"no property list", QVariant(), "not valid"},
        {"no dictionary", QVariantList{account}, "not valid"},
        {"no accounts", QVariantMap{{QStringLiteral("currency"), QStringLiteral("USD")}}, "not valid"},
        {"an empty accounts list", QVariantMap{{QStringLiteral("accounts"), QVariantList()}}, "not valid"},
        {"accounts that are no dictionaries",
         QVariantMap{{QStringLiteral("accounts"), QVariantList{QVariantList{account}, 7}}}, "not valid"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir here;
        const QString path = here.filePath(QStringLiteral("Accounts"));
        if (test.content.isNull()) {
            // The file closes at the end of this block, which flushes the text before it is read
            // back below.
            QFile plain(path);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
            plain.write("plain text\n");
        } else {
            ASSERT_TRUE(QVPropertyListWriteXMLToFile(test.content, path, true));
        }
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        // The cases share one error scope; without this the second case would find two errors.
        errors().removeAllErrors();
        TestLogCapture log;
        TLMAccountsDocument refused;
        // The working path lies in the same folder as the refused file, so the listing below also
        // shows that no working database was left behind.
        refused.setWorkingDatabasePath(here.filePath(QStringLiteral("working")));

        EXPECT_EQ(refused.openAccountsFileAtPath(path), 0);

        ASSERT_EQ(errorNames(), QStringList{QStringLiteral("unableToOpenDocument")});
        EXPECT_EQ(actual().first()->values.value(QStringLiteral("details")).toString(),
                  QStringLiteral("The document %1 is not a valid Accounts document.").arg(path));
        EXPECT_TRUE(log.contains(QString::fromLatin1(test.log).replace(QStringLiteral("%1"), path)))
            << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(QDir(here.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{"Accounts"});
        // Opened afresh, since the first handle already stands at the end of the file.
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes);
    }
}

} // namespace

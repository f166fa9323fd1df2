// Unifying the letter case of a payee or description in one account, headless: whether there is a
// spelling to unify, the rows and records rewritten (entries, split lines, schedules and theirs,
// preferred lists, the account's row), nothing in other accounts, and a failed write anywhere that
// leaves every table and every record as it was.

#include "store/TestLoadedDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "model/accounts/TLMAccountCaseVariants.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "store/rows/TLMCaseVariantReplace.h"
#include "support/TestShownErrors.h"
#include "support/TestTableDump.h"

namespace {

// Checking (10001): payees ACME, Acme, acme (split into an "ACME" and a "Bread" line), Grocer (with
// an "aCME" line), Employer; descriptions Rent and RENT; a schedule "ACME" with an "acme" line and
// one "Dentist"; preferred payees of debits Acme, Bank, ACME and of deposits Landlord.
// Savings (10002): EMPLOYER and ACME.
constexpr const char *kCaseVariantAccounts =
    "INSERT INTO accounts (name,creator,number,version,modifiedDate) VALUES "
    "('Checking',0,10001,28,7),('Savings',0,10002,28,7);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "description,folderCreator,modifiedDate) VALUES "
    "(0,10001,0,20001,20240101,100,2,'ACME','Rent',2147483647,5),"
    "(0,10001,0,20002,20240102,-10,1,'Acme','RENT',2147483647,5),"
    "(0,10001,0,20003,20240103,-20,513,'acme','',2147483647,5),"
    "(0,10001,0,20004,20240104,-30,513,'Grocer','',2147483647,5),"
    "(0,10001,0,20005,20240105,40,2,'Employer','',2147483647,5),"
    "(0,10002,0,20010,20240106,50,2,'EMPLOYER','',2147483647,5),"
    "(0,10002,0,20011,20240107,-5,1,'ACME','rent',2147483647,5);"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
    "amount,exchangedAmount) VALUES "
    "(0,20003,2147483647,0,'ACME','',-15,-15),(0,20003,2147483647,0,'Bread','',-5,-5),"
    "(0,20004,2147483647,0,'aCME','',-30,-30);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "description,modifiedDate,repeatIntervalType,repeatInterval,repeatUntilType) VALUES "
    "(0,10001,0,30001,20240201,-9,513,'ACME','',5,4,1,1),"
    "(0,10001,0,30002,20240201,-9,1,'Dentist','',5,4,1,1);"
    "INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
    "description,amount,exchangedAmount) VALUES (0,30001,2147483647,0,'acme','',-9,-9);"
    "INSERT INTO preferredtos (name,accountCreator,accountNumber) VALUES "
    "('Acme',0,10001),('Bank',0,10001),('ACME',0,10001);"
    "INSERT INTO preferredfroms (name,accountCreator,accountNumber) VALUES ('Landlord',0,10001);";

// Payee and description both have their preferred lists here, so a write that strays into the
// other detail's tables shows up in the dump as well.
const char *const kCaseVariantTables[] = {"entries",
                                          "splitlineitems",
                                          "schedules",
                                          "schedulesplitlineitems",
                                          "preferredtos",
                                          "preferredfroms",
                                          "accounts",
                                          "preferreddebitdescriptions",
                                          "preferreddepositdescriptions"};

// Every payee and description of an account's records in memory, split lines and schedules
// included, and its preferred lists and modification time.
QStringList memoryOf(TLMAccount &account)
{
    // The result is a flat list of text that can be compared before and after a replace. A record
    // reads like "Acme/RENT@5", and its split lines follow it, indented and without a time.
    QStringList values;
    // Takes the entry type, which schedules can be passed as too, so one lambda serves both loops
    // below.
    const auto add = [&](const TLMAccountEntry &record) {
        values << record.toFrom() + u'/' + record.description() + u'@' +
                      QString::number(record.modifiedDate());
        for (const auto &line : record.splitLineItems())
            values << QStringLiteral("  ") + line->toFrom() + u'/' + line->description();
    };
    for (const auto &entry : account.allEntries())
        add(*entry);
    for (const auto &schedule : account.schedules())
        add(*schedule);
    // Joining keeps the order of the preferred names, so a list that was merely reordered counts
    // as changed.
    values << account.tos_Specific().join(u',') << account.froms_Specific().join(u',')
           << QString::number(account.modifiedDate());
    return values;
}

// Loads the two accounts for each test and counts the errors shown to the user. The tests compare
// two sides: the tables, through dump() and column(), and the records in memory, through
// memoryOf() and entry().
class CaseVariantReplace : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        // The base class comes first, since load() and the document it fills belong to it.
        TestLoadedDocument::SetUp();
        load(kCaseVariantAccounts);
        TestCountShownErrors(shownErrors);
    }
    void TearDown() override
    {
        // The handler is set on the class, not on an object, so it would outlast this fixture and
        // its counter if it were not cleared here.
        QVErrorController::setDisplayHandler(nullptr);
        TestLoadedDocument::TearDown();
    }
    // One string per table, so a failed comparison points to the table that differs.
    QStringList dump()
    {
        QStringList tables;
        for (const char *table : kCaseVariantTables)
            tables << TestTableDump(db(), table);
        return tables;
    }
    QString column(const char *sql) { return TestQueryColumn(db(), sql); }
    // Runs the replace on one account, Checking unless another is named, and answers whether it
    // was stored.
    bool replace(TLMCompletionDetail detail, const QString &spelling, const char *name = "Checking")
    {
        return TLMReplaceCaseVariants(document, account(name), detail, spelling, nullptr, QString());
    }

    int shownErrors = 0;
};

// A spelling is offered for unifying when the account holds one that differs from the typed text
// in letter case alone. Checking has "acme" itself, but ACME and Acme beside it still make the
// answer yes. "acme " matches nothing, as the trailing space is not trimmed, and a payee does not
// count when descriptions are asked about.
TEST_F(CaseVariantReplace, OffersOnlyWhatTheAccountItselfSpellsOtherwise)
{
    using Detail = TLMCompletionDetail;
    const struct
    {
        const char *account;
        Detail detail;
        const char *typed;
        bool offered;
    } cases[] = {
        {"Checking", Detail::toFrom, "acme", true},
        {"Savings", Detail::toFrom, "ACME", false}, // the one spelling there is the typed one
        {"Savings", Detail::toFrom, "Acme", true},
        {"Checking", Detail::toFrom, "employer", true},  // Checking's own Employer
        {"Checking", Detail::toFrom, "Employer", false}, // EMPLOYER is Savings'
        {"Checking", Detail::toFrom, "BREAD", true},     // a split line only
        {"Checking", Detail::toFrom, "DENTIST", true},   // a schedule only
        {"Checking", Detail::toFrom, "LANDLORD", true},  // a preferred list only
        {"Checking", Detail::toFrom, "Bank", false},
        {"Checking", Detail::toFrom, "acme ", false},
        {"Checking", Detail::toFrom, "", false},
        {"Checking", Detail::description, "rent", true},
        {"Checking", Detail::description, "acme", false},
        {"Savings", Detail::description, "rent", false},
        {"Checking", Detail::category, "acme", false},
    };
    for (const auto &c : cases) {
        // Names the account and the typed text in a failure message, since one loop runs all the
        // cases.
        SCOPED_TRACE(std::string(c.account) + " " + c.typed);
        EXPECT_EQ(TLMAccountCaseVariants::hasCaseVariantsOfString(account(c.account), c.detail,
                                                                  QString::fromUtf8(c.typed)),
                  c.offered);
    }
}

// Follows one replace through the tables, then the records in memory, and then repeats it for
// descriptions to show that the two details do not touch each other.
TEST_F(CaseVariantReplace, RewritesEverySpellingOfTheAccountOnceAndNothingElsewhere)
{
    ASSERT_TRUE(replace(TLMCompletionDetail::toFrom, QStringLiteral("Acme")));

    EXPECT_EQ(column("SELECT toFrom FROM entries WHERE accountNumber=10001 ORDER BY number"),
              "Acme,Acme,Acme,Grocer,Employer");
    EXPECT_EQ(column("SELECT toFrom FROM entries WHERE accountNumber=10002 ORDER BY number"),
              "EMPLOYER,ACME");
    // Entry 20004 keeps its payee Grocer but its line turns from aCME into Acme. That is enough to
    // count as a change, so 20004 gets a new time and is missing from the unchanged entries listed
    // below, while 20002, already spelled Acme, is among them.
    EXPECT_EQ(column("SELECT toFrom FROM splitlineitems ORDER BY entryNumber,rowid"), "Acme,Bread,Acme");
    EXPECT_EQ(column("SELECT toFrom FROM schedules ORDER BY number"), "Acme,Dentist");
    EXPECT_EQ(column("SELECT toFrom FROM schedulesplitlineitems"), "Acme");
    // The list held Acme, Bank, ACME. The two spellings would now be the same name twice, so one
    // Acme remains, and it stands after Bank.
    EXPECT_EQ(column("SELECT name FROM preferredtos WHERE accountNumber=10001 ORDER BY rowid"), "Bank,Acme");
    EXPECT_EQ(column("SELECT name FROM preferredfroms WHERE accountNumber=10001"), "Landlord");
    // Only the records that changed got a new time; the account took theirs.
    EXPECT_EQ(column("SELECT number FROM entries WHERE modifiedDate=5 ORDER BY number"),
              "20002,20005,20010,20011");
    EXPECT_EQ(column("SELECT number FROM schedules WHERE modifiedDate=5"), "30002");
    // The account's row and the changed entry carry the same time, so the replace counts as a
    // single change.
    EXPECT_EQ(column("SELECT modifiedDate FROM accounts WHERE number=10001"),
              column("SELECT modifiedDate FROM entries WHERE number=20001"));
    EXPECT_EQ(column("SELECT modifiedDate FROM accounts WHERE number=10002"), "7.0");

    TLMAccount &checking = account("Checking");
    EXPECT_EQ(entry(20001)->toFrom(), "Acme");
    // The lines in memory must match those just read from the table; otherwise a later save of the
    // entry would bring the old spelling back.
    EXPECT_EQ(entry(20003)->splitLineItems().value(0)->toFrom(), "Acme");
    EXPECT_EQ(entry(20004)->splitLineItems().value(0)->toFrom(), "Acme");
    EXPECT_EQ(checking.schedules().value(0)->toFrom(), "Acme");
    EXPECT_EQ(checking.schedules().value(0)->splitLineItems().value(0)->toFrom(), "Acme");
    EXPECT_EQ(checking.tos_Specific(), QStringList({"Bank", "Acme"}));
    EXPECT_EQ(entry(20011)->toFrom(), "ACME");
    // With one spelling left there is nothing more to offer, so a second replace with the same
    // text has no work.
    EXPECT_FALSE(TLMAccountCaseVariants::hasCaseVariantsOfString(checking, TLMCompletionDetail::toFrom,
                                                                 QStringLiteral("Acme")));
    EXPECT_EQ(shownErrors, 0);

    // Descriptions are a detail of their own.
    ASSERT_TRUE(replace(TLMCompletionDetail::description, QStringLiteral("RENT")));
    // Rent of 20001 becomes RENT like that of 20002. The four empty descriptions stay empty, and
    // the last value is the "rent" of Savings, which is left alone.
    EXPECT_EQ(column("SELECT description FROM entries ORDER BY number"), "RENT,RENT,,,,,rent");
}

// Landlord occurs in the list for deposits and in no entry or schedule. With no changed record to
// take a time from, the account's row gets the current one.
TEST_F(CaseVariantReplace, AVariantOnlyInAPreferredListWritesTheAccountAtTheCurrentTime)
{
    const QString entriesBefore = TestTableDump(db(), "entries");
    ASSERT_TRUE(replace(TLMCompletionDetail::toFrom, QStringLiteral("LANDLORD")));
    EXPECT_EQ(column("SELECT name FROM preferredfroms"), "LANDLORD");
    // The other list has no variant of this name and keeps both its order and its two spellings of
    // Acme.
    EXPECT_EQ(column("SELECT name FROM preferredtos ORDER BY rowid"), "Acme,Bank,ACME");
    EXPECT_EQ(TestTableDump(db(), "entries"), entriesBefore);
    // One decimal, to match how SQLite turns a whole number stored as REAL into text, as in 7.0.
    EXPECT_EQ(column("SELECT modifiedDate FROM accounts WHERE number=10001"), QString::number(now(), 'f', 1));
}

// Looks at the document from inside the write: a trigger on entries calls back into the test for
// each updated row, at a moment the test could not reach from outside.
TEST_F(CaseVariantReplace, HoldsSavingAndStopsASaveInFlightWhileItWrites)
{
    // Static because the callback is passed as a plain C function pointer, and a lambda with
    // captures does not convert to one.
    static bool savingAllowedDuringWrite = true;
    // Set again here since a static is initialised once, and the test may run repeatedly in one
    // process.
    savingAllowedDuringWrite = true;
    static TLMAccountsDocument *observed = nullptr;
    observed = &document;
    ASSERT_EQ(sqlite3_create_function(
                  db(), "observeSaving", 0, SQLITE_UTF8, nullptr,
                  [](sqlite3_context *context, int, sqlite3_value **) {
                      // Combined with the earlier value, so a single row written while saving is
                      // held leaves it false. If the trigger did not fire at all, it would stay
                      // true and the check below would fail.
                      savingAllowedDuringWrite = savingAllowedDuringWrite && observed->canSaveOrSync();
                      sqlite3_result_null(context);
                  },
                  nullptr, nullptr),
              SQLITE_OK);
    exec("CREATE TEMP TRIGGER observe AFTER UPDATE ON entries BEGIN SELECT observeSaving(); END;");
    // Stands in for a save already under way: it takes an ID and makes it the document's current
    // one.
    const qint64 inFlight = document.nextSaveOrSyncID();
    document.setSaveOrSyncID(inFlight);
    ASSERT_TRUE(replace(TLMCompletionDetail::toFrom, QStringLiteral("Acme")));
    EXPECT_FALSE(savingAllowedDuringWrite);
    // Holding new saves is not enough. One that started earlier has to learn that it must stop, or
    // it could store a state from the middle of the replace.
    EXPECT_FALSE(document.saveOrSyncShouldContinue(inFlight));
    // The hold ends with the replace, so saving is possible again.
    EXPECT_TRUE(document.canSaveOrSync());
    exec("DROP TRIGGER observe;");
}

// Refuses a different kind of write in each case, so the failure comes at different points of the
// replace. Whatever was written before it has to be taken back, in the tables and in memory.
TEST_F(CaseVariantReplace, AFailedWriteAnywhereLeavesEveryTableAndRecordAsItWas)
{
    // Two triggers refuse an INSERT, because split lines and preferred names are stored by
    // inserting rows. "last entry" lets other entries pass and refuses 20003 alone, so the update
    // of 20001 is not what fails.
    const struct
    {
        const char *name;
        const char *trigger;
    } cases[] = {
        {"entries", "CREATE TEMP TRIGGER refuse BEFORE UPDATE OF toFrom ON entries "
                    "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"last entry", "CREATE TEMP TRIGGER refuse BEFORE UPDATE OF toFrom ON entries WHEN NEW.number=20003 "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"split lines", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON splitlineitems "
                        "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"schedules", "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON schedules "
                      "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"account", "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON accounts "
                    "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"preferred list", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON preferredtos "
                           "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(c.trigger);
        // Read again for each case, so a case is compared with the state it started from.
        const QStringList before = dump();
        const QStringList checkingBefore = memoryOf(account("Checking"));
        // Savings has an ACME of its own, so a replace or an undo that reached beyond the chosen
        // account would show here.
        const QStringList savingsBefore = memoryOf(account("Savings"));
        shownErrors = 0;
        EXPECT_FALSE(replace(TLMCompletionDetail::toFrom, QStringLiteral("Acme")));
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(memoryOf(account("Checking")), checkingBefore);
        EXPECT_EQ(memoryOf(account("Savings")), savingsBefore);
        // The number of errors shown is left open; what matters is that the user hears of the
        // failure.
        EXPECT_GE(shownErrors, 1);
        // The hold on saving must be released on the failing path as well, or the document could
        // no longer be saved.
        EXPECT_TRUE(document.canSaveOrSync());
        // The connection stays open between cases, so the trigger has to go before the next one
        // can be created under the same name.
        exec("DROP TRIGGER refuse;");
    }
    // The same replace goes through once nothing refuses it.
    EXPECT_TRUE(replace(TLMCompletionDetail::toFrom, QStringLiteral("Acme")));
}

} // namespace

// Writing back a confirmed print of checks: numbers, flags and addresses on the entries, a
// reconciled check kept void beside its reprinted copy, and the next check number, all stored
// together or not at all.

#include "store/TestLoadedDocument.h"

#include "checks/TLMCheckPrintWriteBack.h"
#include "model/checks/TLMCheckChooserEntry.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "support/TestShownErrors.h"
#include "support/TestTableDump.h"

#include <QObject>

namespace {

// Checking (10001): three debits to print, and a reconciled check #57 (flags 1|0x10|0x4000).
constexpr const char *kAccounts =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "checkNumber,folderCreator,modifiedDate) VALUES "
    "(0,10001,0,20001,20240501,-10,1,'Grocer',-1,2147483647,5),"
    "(0,10001,0,20002,20240502,-20,1,'Power Co',-1,2147483647,5),"
    "(0,10001,0,20003,20240503,-30,1,'Water Co',-1,2147483647,5),"
    "(0,10001,0,20004,20240401,-40,16401,'Landlord',57,2147483647,5);";

// The failure test compares these tables whole before and after, so a change left behind in any of
// them shows up, even in a column no test names.
const char *const kTables[] = {"entries", "accounts", "accountPreferences"};

// Loads the account above into a real document and counts the errors shown. The tests build
// chooser rows from its entries, pass them to writeBack with a first number, and then check the
// tables as well as the objects in memory, since the two have to agree after a success and after a
// failure.
class CheckPrintWriteBack : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kAccounts);
        TestCountShownErrors(shownErrors);
    }
    void TearDown() override
    {
        // The display handler is static and would outlive the fixture with its counter, so it is
        // taken out before the rest is torn down.
        QVErrorController::setDisplayHandler(nullptr);
        TestLoadedDocument::TearDown();
    }
    // Makes fresh chooser rows at each call, in the order given. That order decides the numbering:
    // the row at index i gets the first number plus i.
    TLMCheckPrintWriteBack::Rows rows(std::initializer_list<int32_t> numbers)
    {
        TLMCheckPrintWriteBack::Rows made;
        for (int32_t number : numbers)
            made.append(TLMCheckChooserEntry::chooserEntryWithEntry(*entry(number)));
        return made;
    }
    QStringList dump()
    {
        QStringList tables;
        for (const char *table : kTables)
            tables << TestTableDump(db(), table);
        return tables;
    }
    // Gives the check number and the masked flags as one text. The mask 0xC011 keeps 0x8000,
    // 0x4000, 0x10 and 1, so 32785, which is 0x8000 + 0x10 + 1, means printed, a check and not
    // reconciled.
    QString row(int32_t number)
    {
        return text(QStringLiteral("SELECT checkNumber || '/' || (entryFlags & 0xC011) FROM entries "
                                   "WHERE number=%1")
                        .arg(number)
                        .toUtf8()
                        .constData());
    }
    qint64 startingNumber()
    {
        return document.accountPreferencesForAccountWithIdee(account("Checking").idee())
            ->checkPrintingStartingCheckNumber();
    }
    int shownErrors = 0;
};

TEST_F(CheckPrintWriteBack, NumbersFlagsAddressesAndTheNextNumberAreStored)
{
    auto printed = rows({20001, 20002, 20003});
    // Only the middle row gets an address, so the numbering is also tested over rows with and
    // without one.
    printed[1]->setCheckAddress(QVUIIDMake(0, 777));
    ASSERT_TRUE(TLMCheckPrintWriteBack::writeBack(document, nullptr, printed, 100));
    // Printed 0x8000 and check 0x10 on the debits.
    EXPECT_EQ(row(20001), QStringLiteral("100/32785"));
    EXPECT_EQ(row(20002), QStringLiteral("101/32785"));
    EXPECT_EQ(row(20003), QStringLiteral("102/32785"));
    EXPECT_EQ(text("SELECT checkAddressNumber FROM entries WHERE number=20002"), QStringLiteral("777"));
    EXPECT_EQ(entry(20002)->checkNumber(), 101);
    // Three checks from 100 use 100 to 102, which makes 103 the next number.
    EXPECT_EQ(startingNumber(), 103);
    EXPECT_EQ(shownErrors, 0);
}

TEST_F(CheckPrintWriteBack, AReconciledCheckStaysVoidBesideANewReconciledPrintedEntry)
{
    const qsizetype before = account("Checking").entries().size();
    ASSERT_TRUE(TLMCheckPrintWriteBack::writeBack(document, nullptr, rows({20004}), 120));
    // The original keeps #57, reconciled, and is now void (0x80).
    EXPECT_EQ(text("SELECT checkNumber || '/' || (entryFlags & 0x80) || '/' || (entryFlags & 0x4000) "
                   "FROM entries WHERE number=20004"),
              QStringLiteral("57/128/16384"));
    // 0xC010 asks for printed, reconciled and check together. With the void bit clear and another
    // entry number, exactly one row may match: the reprinted copy, not the original.
    EXPECT_EQ(text("SELECT count(*) FROM entries WHERE checkNumber=120 AND (entryFlags & 0xC010)=0xC010 "
                   "AND (entryFlags & 0x80)=0 AND number<>20004 AND toFrom='Landlord'"),
              QStringLiteral("1"));
    EXPECT_EQ(account("Checking").entries().size(), before + 1);
    EXPECT_EQ(startingNumber(), 121);
}

TEST_F(CheckPrintWriteBack, AFailedWriteLeavesTablesEntriesListsAndTheNextNumberAsTheyWere)
{
    // The debit 20001 is updated in place, while the reconciled 20004 also needs a row inserted
    // for its copy. Each trigger thus stops the write at a different statement, and both must undo
    // the whole of it.
    const struct
    {
        const char *name;
        const char *trigger;
    } cases[] = {
        {"entries update", "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON entries "
                           "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"copy insert", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON entries "
                        "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(c.trigger);
        const QStringList before = dump();
        // Keeps the account's entries as they stood, so a copy left in the list in memory is
        // noticed even when the table was rolled back.
        const TLMAccountEntryList entries = account("Checking").entries();
        shownErrors = 0;
        EXPECT_FALSE(TLMCheckPrintWriteBack::writeBack(document, nullptr, rows({20001, 20004}), 100));
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(account("Checking").entries(), entries);
        EXPECT_EQ(entry(20001)->checkNumber(), -1);
        EXPECT_FALSE(entry(20001)->printed());
        EXPECT_FALSE(entry(20004)->isVoid());
        EXPECT_EQ(entry(20004)->checkNumber(), 57);
        // A stored write of two checks would have moved this to 102.
        EXPECT_EQ(startingNumber(), 100);
        EXPECT_GE(shownErrors, 1);
        // The next case creates a trigger with the same name, and the write after the loop must
        // meet none.
        exec("DROP TRIGGER refuse;");
    }
    // The same entries now print from the same number, so the failed attempts left nothing behind
    // that blocks a retry. 100 goes to the debit and 101 to the copy of the reconciled check.
    ASSERT_TRUE(TLMCheckPrintWriteBack::writeBack(document, nullptr, rows({20001, 20004}), 100));
    EXPECT_EQ(text("SELECT count(*) FROM entries WHERE checkNumber IN (100,101)"), QStringLiteral("2"));
    EXPECT_EQ(startingNumber(), 102);
}

TEST(CheckReprintStart, OnlyANumberThatWasPrintedCanStartTheReprint)
{
    // With 100 as the first number and 3 checks, 100 to 102 are accepted. The last case does not
    // fit in 32 bits, which is why the number is passed as int64_t.
    const struct
    {
        const char *name;
        int64_t number;
        bool accepted;
    } cases[] = {
        {"below the first", 99, false}, {"the first", 100, true},          {"the last", 102, true},
        {"past the last", 103, false},  {"far past", 100000000000, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLMCheckPrintWriteBack::isReprintStart(c.number, 100, 3), c.accepted) << c.name;
}

} // namespace

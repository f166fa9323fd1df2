// A pasted entry's category and type found in the document pasted into: by identifier within the
// document copied from, else by full name and by name and kind; nothing when there is none yet.

#include "store/TestLoadedDocument.h"

#include "interchange/TLMEntryPasteMatching.h"
#include "interchange/TLMEntryPasteboard.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"

#include <QMimeData>

namespace {

// Checking (10001) with the debit type ATM (30001); categories Cash (40001) and Cash:ATM (40002).
// Entry 20001 is a debit of type ATM and category Cash:ATM.
constexpr const char *kSource =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
    "VALUES (0,10001,'ATM',0,30001,0,0,5);"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Cash',0,40001,5,2147483647,0),('ATM',0,40002,5,0,40001);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,typeCreator,typeNumber,folderCreator) VALUES "
    "(0,10001,0,20001,20240105,-40,1,0,40002,0,30001,2147483647);";

// Another document: Cash:ATM under other identifiers, and ATM only as a deposit type in Wallet, as a
// debit type in Purse.
constexpr const char *kOther =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Wallet',0,10001,28,'USD'),"
    "('Purse',0,10002,28,'USD');"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
    "VALUES (0,10001,'ATM',0,30001,0,1,5),(0,10002,'ATM',0,30002,0,0,5);"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Cash',0,50001,5,2147483647,0),('ATM',0,50002,5,0,50001);";

class EntryPasteMatching : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kSource);
        QMimeData pasteboard;
        TLMEntryPasteboard::addEntries({entry(20001).get()}, document, {QStringLiteral("run"), 0, false},
                                       pasteboard);
        copied = TLMEntryPasteboard::entryPayload(pasteboard)->entries.first().toMap();
    }
    QVariantMap categoryValue() const { return copied.value(QStringLiteral("category")).toMap(); }
    QVariantMap typeValue() const { return copied.value(QStringLiteral("type")).toMap(); }

    QVariantMap copied;
};

TEST_F(EntryPasteMatching, WithinTheDocumentByIdentifierWhateverTheNamesBecame)
{
    const auto category = document.categoryWithIdee(QVUIIDMake(0, 40002));
    category->setName(QStringLiteral("Teller"));
    EXPECT_EQ(TLMEntryPasteMatching::category(categoryValue(), true, document), category);
    // Taken as another document's, the old full name is gone.
    EXPECT_EQ(TLMEntryPasteMatching::category(categoryValue(), false, document), nullptr);

    TLMAccount &checking = account("Checking");
    checking.types().first()->setName(QStringLiteral("Machine"));
    EXPECT_EQ(TLMEntryPasteMatching::type(typeValue(), true, checking, document), checking.types().first());
    EXPECT_EQ(TLMEntryPasteMatching::type(typeValue(), false, checking, document), nullptr);
}

TEST_F(EntryPasteMatching, FromAnotherDocumentByFullNameAndByNameOfTheSameKind)
{
    TestDatabase otherFile(TestDatabase::TemplateLayout{}, kOther);
    otherFile.close();
    TLMAccountsDocument other;
    other.setWorkingDatabasePath(otherFile.path());
    ASSERT_TRUE(other.loadAccountsData());

    const auto found = TLMEntryPasteMatching::category(categoryValue(), false, other);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->fullName(), QStringLiteral("Cash:ATM"));
    // The other document does not know the copy's creator: no match by identifier, even if asked.
    EXPECT_EQ(TLMEntryPasteMatching::category(categoryValue(), true, other), found);

    // A debit's type: Wallet's ATM is for deposits, Purse's for debits.
    EXPECT_EQ(TLMEntryPasteMatching::type(typeValue(), false,
                                          *other.accountWithName(QStringLiteral("Wallet")), other),
              nullptr);
    const auto purse = other.accountWithName(QStringLiteral("Purse"));
    EXPECT_EQ(TLMEntryPasteMatching::type(typeValue(), false, *purse, other), purse->types().first());

    // Nothing of that name: the paste makes it.
    QVariantMap missing = categoryValue();
    missing.insert(QStringLiteral("fullName"), QStringLiteral("Cash:Bank"));
    EXPECT_EQ(TLMEntryPasteMatching::category(missing, false, other), nullptr);
}

} // namespace

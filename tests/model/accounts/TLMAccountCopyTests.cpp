/*
 * Checks how one TLMAccount takes over content from another, either whole through copy() or in
 * parts through the import calls for entry types, descriptions and to/from texts. The fixture owns
 * a document with a database, and accounts join it through setAccountsController, so stored
 * entries reach an account from the database and not from the test's own objects. Helpers build
 * types and folders with fixed identifiers, which lets a test tell a kept identifier from a new
 * one. Locked and null sources must leave the target as it was.
 */
#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/summaries/TLMAccountSummary.h"

#include "support/TestAccountsDocument.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

// Every type made here has creator 5 and the modified date 12.5. The import test relies on both: a
// creator other than 5 shows a new identifier, and 12.5 shows that the date came along.
std::shared_ptr<TLMAccountEntryType> makeCopyType(const char *name, bool deposit, int32_t number,
                                                  bool check = false)
{
    auto type = std::make_shared<TLMAccountEntryType>();
    type->setName(QString::fromUtf8(name));
    type->setIsDeposit(deposit);
    type->setIsCheck(check);
    type->setIdee(QVUIIDMake(5, number));
    type->setModifiedDate(12.5);
    return type;
}

// Each call gives a new object with the same identifier (3,18). The copy test files an entry under
// one such folder and finds it again through another, so the match rests on the identifier, not on
// the pointer.
std::shared_ptr<TLMAccountFolder> makeCopyFolder()
{
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setIdee(QVUIIDMake(3, 18));
    folder->setName(QStringLiteral("Trips"));
    return folder;
}

// Joins name and kind, "Check-" for a debit and "Check+" for a deposit, so that one list
// comparison covers names, kinds and order.
QStringList signedTypeNames(const TLMAccountEntryTypeList &types)
{
    QStringList list;
    for (const auto &type : types)
        list.append(type->name() + (type->isDeposit() ? QStringLiteral("+") : QStringLiteral("-")));
    return list;
}

class AccountCopy : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    // Bases are built before members, so TestDocumentQueries gets document before its constructor
    // has run and must not use it yet at this point.
    AccountCopy() : TestDocumentQueries(document) {}

    // Accounts keep a pointer to this document. They are locals of the test bodies, so they are
    // gone before the fixture destroys it.
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
};

// The account (1,2) is stored with an entry of its own and one in its folder; the account copied is
// read back from the document, as at an opening, so its own entries are not read yet.
TEST_F(AccountCopy, ACopyHoldsNewObjectsWithTheSameIdentifiersAndEachEntryOnce)
{
    {
        // Lives only in this block: whatever source finds later comes from the database rows, not
        // from these objects.
        TLMAccount stored;
        stored.setAccountsController(&document);
        stored.setIdee(QVUIIDMake(1, 2));
        const auto folder = makeCopyFolder();
        stored.addFolder(folder);
        ASSERT_TRUE(stored.writeToSQLite3(db()));
        const auto own = makeRegisterEntry(1, 20200101, 5), filed = makeRegisterEntry(2, 20200102, -3);
        stored.addNewEntry(own);
        // Decides where the next new entry goes. Entry 1 was added before this call and belongs to
        // the account itself, entry 2 comes after it and lands in the folder.
        stored.setSubAccount(folder.get());
        stored.addNewEntry(filed);
        ASSERT_TRUE(own->writeToSQLite3(db()));
        ASSERT_TRUE(filed->writeToSQLite3(db()));
    }
    TLMAccount source;
    source.setAccountsController(&document);
    // The identifier (1,2) ties source to the stored rows. No entry is ever added to source by
    // hand.
    source.setIdee(QVUIIDMake(1, 2));
    source.setName(QStringLiteral("Checking"));
    source.addFolder(makeCopyFolder());
    source.setTypes({makeCopyType("Check", false, 1, true)});
    source.addSchedule(std::make_shared<TLMAccountSchedule>());
    auto summary = std::make_shared<TLMAccountSummary>();
    summary->setIdee(QVUIIDMake(3, 9));
    source.setSummaries({summary});
    auto smartFolder = std::make_shared<TLMFilter>();
    smartFolder->setIdee(QVUIIDMake(6, 1));
    source.addSmartFolder(smartFolder);

    // Nothing has asked source for its entries yet, so copy() itself has to see that they are read
    // before it duplicates them.
    const std::shared_ptr<TLMAccount> copy = source.copy();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(QVUIIDEqual(copy->idee(), source.idee()));
    EXPECT_EQ(copy->accountsController(), &document);
    EXPECT_EQ(copy->name(), QStringLiteral("Checking"));

    // The copy reads nothing of its own: it does not hold the stored entries twice.
    ASSERT_EQ(copy->entries().size(), 1);
    // Compares the pointers, so it proves a separate object; the next line shows that the
    // identifier is nevertheless the same.
    EXPECT_NE(copy->entries().first(), source.entries().first());
    EXPECT_EQ(copy->entries().first()->idee().number, 1);
    EXPECT_EQ(copy->entries().first()->account(), copy.get());
    ASSERT_EQ(copy->folders().size(), 1);
    const auto &copiedFolder = copy->folders().first();
    EXPECT_NE(copiedFolder, source.folders().first());
    EXPECT_TRUE(QVUIIDEqual(copiedFolder->idee(), QVUIIDMake(3, 18)));
    ASSERT_EQ(copiedFolder->entries().size(), 1);
    EXPECT_NE(copiedFolder->entries().first(), source.folders().first()->entries().first());
    EXPECT_EQ(copiedFolder->entries().first()->idee().number, 2);
    // An entry in a folder also names the account, not the folder, as its owner, and it has to be
    // the copy rather than source.
    EXPECT_EQ(copiedFolder->entries().first()->account(), copy.get());

    // A failed ASSERT leaves only this lambda, so the remaining lists are still checked. It also
    // keeps first() from being called on an empty list.
    const auto sameIdeeNewObject = [](const auto &copied, const auto &original) {
        ASSERT_EQ(copied.size(), 1);
        EXPECT_NE(copied.first(), original.first());
        EXPECT_TRUE(QVUIIDEqual(copied.first()->idee(), original.first()->idee()));
    };
    sameIdeeNewObject(copy->types(), source.types());
    sameIdeeNewObject(copy->schedules(), source.schedules());
    sameIdeeNewObject(copy->summaries(), source.summaries());
    sameIdeeNewObject(copy->smartFolders(), source.smartFolders());
    EXPECT_EQ(copy->schedules().first()->account(), copy.get());
    EXPECT_FALSE(errors().hasActualErrors());
}

// A type is skipped when the target already has one of the same kind whose name matches without
// regard to case. Of the four offered only the debit "CHECK" is skipped, so 2 + 3 gives 5 types.
TEST_F(AccountCopy, TypesAreImportedByNameAndKindWithNewIdentifiers)
{
    TLMAccount account, other;
    account.setAccountsController(&document);
    account.setTypes({makeCopyType("Check", false, 1, true), makeCopyType("Zelle", true, 2)});
    const auto upperCheck = makeCopyType("CHECK", false, 11),
               depositCheck = makeCopyType("Check", true, 12, true);
    other.setTypes(
        {upperCheck, makeCopyType("ATM", false, 13), makeCopyType("atm", false, 14), depositCheck});

    account.importTypesFromAccount(&other);
    // "CHECK" meets the debit "Check"; the deposit "Check" has no deposit type of that name here.
    // "ATM" and "atm" are both taken: the names compared are those this account had before.
    EXPECT_EQ(signedTypeNames(account.types()), (QStringList{"ATM-", "atm-", "Check-", "Check+", "Zelle+"}));
    // Compares each identifier with all those before it, which catches a new one that clashes with
    // a type already held as well as two equal new ones.
    QList<QVUIID> seen;
    for (const auto &type : account.types()) {
        EXPECT_FALSE(QVUIIDIsNull(type->idee()));
        for (const QVUIID &idee : seen)
            EXPECT_FALSE(QVUIIDEqual(idee, type->idee())) << type->name().toStdString();
        seen.append(type->idee());
    }
    // Position 3 is "Check+" in the order checked above, the counterpart of depositCheck.
    const auto imported = account.types().value(3);
    EXPECT_NE(imported, depositCheck);
    EXPECT_NE(imported->idee().creator, 5);
    EXPECT_TRUE(imported->isCheck());
    EXPECT_EQ(imported->modifiedDate(), 12.5);
    // The import must not touch its source: the original keeps its identifier and the other
    // account its four types.
    EXPECT_TRUE(QVUIIDEqual(depositCheck->idee(), QVUIIDMake(5, 12)));
    EXPECT_EQ(other.types().size(), 4);

    // From a locked account, from none, or into an account without a document: nothing.
    TLMAccount locked, orphan;
    locked.setTypes({makeCopyType("Fee", false, 20)});
    // Locked only after the types are set, so there is something the import has to refuse.
    locked.setAuthenticated(false);
    account.importTypesFromAccount(&locked);
    account.importTypesFromAccount(nullptr);
    orphan.importTypesFromAccount(&other);
    EXPECT_EQ(account.types().size(), 5);
    EXPECT_TRUE(orphan.types().isEmpty());
}

// Texts are compared without regard to case: "rent" meets "Rent" and "WORK" meets "Work". The
// spelling already in the account stays.
TEST_F(AccountCopy, ListsTakeTheOtherAccountsTextsTheyLack)
{
    TLMAccount account, other;
    account.setPreferredDebitDescriptions({QStringLiteral("Rent")});
    account.setPreferredFroms({QStringLiteral("Work")});
    other.setDescriptionsStyle(2);
    other.setToFromStyle(2);
    other.setPreferredDebitDescriptions({"rent", "Gas", "food", "FOOD"});
    other.setPreferredDepositDescriptions({"Pay"});
    other.setPreferredTos({"Shop"});
    other.setPreferredFroms({"WORK", "Gift"});

    TLMAccount locked;
    locked.setDescriptionsStyle(2);
    locked.setPreferredDebitDescriptions({"Hidden"});
    locked.setAuthenticated(false);
    account.importDescriptionsFromAccount(&locked);
    account.importToFromsFromAccount(&locked);
    account.importDescriptionsFromAccount(nullptr);
    EXPECT_EQ(account.debitDescriptions_Specific(), QStringList{"Rent"});

    account.importDescriptionsFromAccount(&other);
    const QStringList debits = account.debitDescriptions_Specific();
    ASSERT_EQ(debits.size(), 3);
    EXPECT_EQ(debits.first(), QStringLiteral("Rent"));
    EXPECT_TRUE(debits.contains(QStringLiteral("Gas")));
    // "food" and "FOOD" count as one text. Either spelling may be the one kept, so only the number
    // of matches is checked.
    EXPECT_EQ(debits.filter(QStringLiteral("food"), Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(account.depositDescriptions_Specific(), QStringList{"Pay"});
    // The two imports are independent: descriptions are in by now, but "Shop" arrives only with
    // the to/from import below.
    EXPECT_TRUE(account.tos_Specific().isEmpty());

    account.importToFromsFromAccount(&other);
    EXPECT_EQ(account.tos_Specific(), QStringList{"Shop"});
    EXPECT_EQ(account.froms_Specific(), (QStringList{"Work", "Gift"}));
}

} // namespace

// The questions a paste of copied entries asks before it changes anything, in the order the entries
// call for them, their texts, and which pasted transfers get a new other half.

#include "store/TestLoadedDocument.h"

#include "interchange/TLMEntryPasteQuestions.h"
#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "platform/QVPropertyList.h"
#include "sqlite/QVUIIDCreatorsController.h"

#include <QMimeData>

namespace {

// Checking (10001) and Savings (10002). Checking's entries: 20001 a transfer to Savings (other half
// 20002); 20003 a resolved deposit; 20004 a reconciled debit; 20005 a plain debit; 20006 a resolved
// transfer to Savings (other half 20007).
constexpr const char *kQuestionEntries =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES "
    "('Checking',0,10001,28,'USD'),('Savings',0,10002,28,'USD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
    "linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,folderCreator) VALUES "
    "(0,10001,0,20001,20240105,-100,5,0,20002,0,10002,2147483647),"
    "(0,10002,0,20002,20240105,100,6,0,20001,0,10001,2147483647),"
    "(0,10001,0,20003,20240106,5,258,0,0,0,0,2147483647),"
    "(0,10001,0,20004,20240107,-6,16385,0,0,0,0,2147483647),"
    "(0,10001,0,20005,20240108,-7,1,0,0,0,0,2147483647),"
    "(0,10001,0,20006,20240109,-8,261,0,20007,0,10002,2147483647),"
    "(0,10002,0,20007,20240109,8,262,0,20006,0,10001,2147483647);";

using Question = TLMEntryPasteQuestions::Question;

// The tests hand the question functions what a real copy holds, not dictionaries built by hand:
// entries are looked up in the loaded document, written to a pasteboard and read back. A change to
// the payload's keys or encodings therefore reaches these tests too.
class EntryPasteQuestions : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kQuestionEntries);
    }
    // The entries' dictionaries as a copy carries them.
    QVariantList copied(std::initializer_list<int32_t> numbers)
    {
        // The list only borrows the entries, which stay owned elsewhere.
        QList<TLMAccountEntry *> list;
        for (const int32_t number : numbers)
            list.append(entry(number).get());
        QMimeData pasteboard;
        TLMEntryPasteboard::addEntries(list, document, {QStringLiteral("run"), 0, false}, pasteboard);
        // The payload is used without a check, so `numbers` must not be empty: with nothing to
        // copy the pasteboard stays bare and there is no payload to read.
        return TLMEntryPasteboard::entryPayload(pasteboard)->entries;
    }
    QVUIID idee(const char *name) { return account(name).idee(); }
};

// The entries are taken in turn and each question is added the first time an entry calls for it. A
// transfer calls for one only when its other half lies in the target account; a resolved or
// reconciled entry calls for the other whatever the target.
TEST_F(EntryPasteQuestions, EachQuestionOnceInTheOrderTheEntriesCallForIt)
{
    struct Case
    {
        const char *name;
        // The numbers live in arrays that last as long as `cases`, because brace initialization of
        // the aggregate extends them. A Case copied out and kept longer would point at arrays that
        // are gone.
        std::initializer_list<int32_t> entries;
        const char *target;
        QList<Question> expected;
    };
    // Entry 20006 has the flags 261 = 256 + 4 + 1: it shares the 256 with the resolved deposit
    // 20003 (258) and the 4 with the transfer 20001 (5), so pasted into Savings it raises both
    // questions. In the last case 20001 has already asked about the transfer, so 20006 adds just
    // the status and the repeated 20001 adds nothing.
    const Case cases[] = {
        {"plain entries", {20005}, "Checking", {}},
        {"transfer to another account", {20001}, "Checking", {}},
        {"transfer to the target", {20001}, "Savings", {Question::Transfer}},
        {"resolved and reconciled", {20003, 20004}, "Checking", {Question::Status}},
        {"resolved first", {20003, 20001}, "Savings", {Question::Status, Question::Transfer}},
        {"one entry needs both: its transfer first",
         {20006},
         "Savings",
         {Question::Transfer, Question::Status}},
        {"many transfers ask once", {20001, 20006, 20001}, "Savings", {Question::Transfer, Question::Status}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TLMEntryPasteQuestions::questions(copied(test.entries), idee(test.target),
                                                    document.creatorsController()),
                  test.expected);
    }
}

TEST_F(EntryPasteQuestions, OnlyATransferOfTheSameDocumentToAnotherLivingAccountGetsANewOtherHalf)
{
    // Taken before Savings is removed further down, so the dictionary goes on naming an account
    // that the document no longer has.
    const QVariantMap transfer = copied({20001}).first().toMap();
    // Addresses are compared: the result is the document's own account, not a copy of it.
    EXPECT_EQ(TLMEntryPasteQuestions::mirrorAccount(transfer, true, idee("Checking"), document).get(),
              &account("Savings"));
    // The dictionary and target are unchanged here, so the flag alone decides.
    EXPECT_EQ(TLMEntryPasteQuestions::mirrorAccount(transfer, false, idee("Checking"), document), nullptr);
    // Here the target is the account that would hold the other half, so there is nowhere else to
    // put one.
    EXPECT_EQ(TLMEntryPasteQuestions::mirrorAccount(transfer, true, idee("Savings"), document), nullptr);
    EXPECT_EQ(TLMEntryPasteQuestions::mirrorAccount(copied({20005}).first().toMap(), true, idee("Checking"),
                                                    document),
              nullptr);

    // Savings is removed after the copy: the transfer is pasted as a plain entry.
    exec("DELETE FROM accounts WHERE number=10002");
    // The account leaves the loaded list as well as the table, so neither still knows it. No
    // reference to Savings may be used after this.
    document.accounts().removeIf([](const auto &each) { return each->name() == QLatin1String("Savings"); });
    EXPECT_EQ(TLMEntryPasteQuestions::mirrorAccount(transfer, true, idee("Checking"), document), nullptr);
}

// Each text is asked for with a count, which picks the singular or plural wording.
TEST_F(EntryPasteQuestions, TextsNameTheAccountAndFollowTheCount)
{
    // The full text is compared, including the curly apostrophe and the two spaces between
    // sentences.
    EXPECT_EQ(TLMEntryPasteQuestions::transferMessage(1, QStringLiteral("Savings")),
              QStringLiteral(
                  "The Entry you’re adding transfers funds to or from the Account \"Savings\".  To add it "
                  "anyway and remove the transfer details, click the OK button.  To cancel without "
                  "changing anything, click the Cancel button."));
    // From two entries on the sentence says "Some of the Entries", since the others pasted with
    // them need not be transfers to that account.
    EXPECT_TRUE(
        TLMEntryPasteQuestions::transferMessage(2, QStringLiteral("Savings"))
            .startsWith(QStringLiteral("Some of the Entries you’re adding transfer funds to or from the "
                                       "Account \"Savings\".")));
    EXPECT_EQ(
        TLMEntryPasteQuestions::statusStatement(3, QStringLiteral("Checking")),
        QStringLiteral("Adding these Entries may change the Resolved balance and Reconciled status of the "
                       "Account \"Checking\"."));
    // Only the difference between one and two is checked here, so the wording itself can change
    // without touching these lines.
    EXPECT_NE(TLMEntryPasteQuestions::transferStatement(1), TLMEntryPasteQuestions::transferStatement(2));
    EXPECT_NE(TLMEntryPasteQuestions::statusMessage(1), TLMEntryPasteQuestions::statusMessage(2));
    // Cancel is first in this list and last in the transfer question's, so a button's index in one
    // means nothing in the other.
    EXPECT_EQ(TLMEntryPasteQuestions::statusButtons(),
              (QStringList{QStringLiteral("Cancel"), QStringLiteral("Add & Clear"),
                           QStringLiteral("Add & Preserve")}));
    EXPECT_EQ(TLMEntryPasteQuestions::transferButtons(),
              (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
}

} // namespace

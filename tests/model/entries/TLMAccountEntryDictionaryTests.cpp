/*
 * Writes entries and split lines out as dictionaries, builds new ones from them and compares the
 * two. Reading is forgiving: a required key that is missing, or a value of the wrong type, is
 * logged and leaves the field at its starting value, while the remaining keys are still read. A
 * TestLog gathers those messages, so the tests can ask for silence as well as for an exact text.
 * Amounts take a detour, since an entry with split lines reports and writes their total instead of
 * its stored amount.
 */
#include "foundation/diagnostics/QVLog.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"

#include "support/TestLog.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An entry with every field of the dictionary set to something other than its starting value.
std::unique_ptr<TLMAccountEntry> fullEntry(bool linked)
{
    auto entry = std::make_unique<TLMAccountEntry>();
    entry->setIdee(QVUIIDMake(1, 2));
    entry->setDate(20240315);
    entry->setAmount(-12.34);
    entry->setCheckNumber(101);
    entry->setIsDebit(true);
    entry->setIsCheck(true);
    entry->setCleared(true);
    entry->setCategory(QVUIIDMake(3, 4));
    entry->setType(QVUIIDMake(5, 6));
    entry->setDescription(QStringLiteral("Groceries"));
    entry->setToFrom(QStringLiteral("Market"));
    entry->setNotes(QStringLiteral("weekly"));
    entry->setCheckAddress(QVUIIDMake(7, 8));
    // Links belong to transfers. The other case leaves them unset, and they have to come back as
    // null.
    if (linked) {
        entry->setIsLinked(true);
        entry->setLinkedEntry(QVUIIDMake(9, 10));
        entry->setLinkedAccount(QVUIIDMake(11, 12));
    }
    entry->setLinkedExchangedAmount(-10.5);
    // The three dates all differ, so a mix-up between their keys would show in the round trip.
    entry->setModifiedDate(100.25);
    entry->setUserModifiedDate(90.5);
    entry->setCreatedDate(80.75);
    // This local is gone when the function returns, so the entry has to keep a copy of its own
    // rather than the address.
    TLMImportIdentificationData data;
    data.setVersion(TLMImportIdentificationData::QIF);
    data.setOriginalAmount(-12.34);
    data.setOriginalDataHash(QByteArray(20, 'x'));
    entry->setImportIdentificationData(&data);
    return entry;
}

} // namespace

TEST(TLMAccountEntryDictionary, RoundTripKeepsEveryCarriedField)
{
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "transfer" : "not a transfer");
        // A fresh log for each pass keeps the messages of one case out of the other.
        TestLog log;
        const auto entry = fullEntry(linked);
        // The two lines add up to -12, unlike the stored -12.34, so the copy's stored amount tells
        // which of them was written.
        entry->addSplitLineItemWithCategory(QVUIIDMake(13, 14), QStringLiteral("d"), QStringLiteral("t"), -5);
        entry->addSplitLineItemWithCategory(QVUIIDMake(15, 16), QString(), QString(), -7);
        // The running balance is given a value just to show that the dictionary does not carry it:
        // the copy starts again at 0.
        entry->setCachedRunningBalance(500);
        const TLMAccountEntry copy(entry->asDictionary());

        EXPECT_EQ(copy.idee(), entry->idee());
        EXPECT_EQ(copy.date(), entry->date());
        EXPECT_EQ(copy.storedAmount(), -12); // the split total, not the stored -12.34
        EXPECT_EQ(copy.checkNumber(), entry->checkNumber());
        EXPECT_EQ(copy.entryFlags(), entry->entryFlags());
        EXPECT_EQ(copy.category(), entry->category());
        EXPECT_EQ(copy.type(), entry->type());
        EXPECT_EQ(copy.description(), entry->description());
        EXPECT_EQ(copy.toFrom(), entry->toFrom());
        EXPECT_EQ(copy.notes(), entry->notes());
        EXPECT_EQ(copy.checkAddress(), entry->checkAddress());
        if (linked) {
            EXPECT_EQ(copy.linkedEntry(), entry->linkedEntry());
            EXPECT_EQ(copy.linkedAccount(), entry->linkedAccount());
        } else {
            EXPECT_TRUE(QVUIIDIsNull(copy.linkedEntry()));
            EXPECT_TRUE(QVUIIDIsNull(copy.linkedAccount()));
        }
        EXPECT_EQ(copy.linkedExchangedAmount(), entry->linkedExchangedAmount());
        EXPECT_EQ(copy.modifiedDate(), entry->modifiedDate());
        EXPECT_EQ(copy.userModifiedDate(), entry->userModifiedDate());
        EXPECT_EQ(copy.createdDate(), entry->createdDate());
        ASSERT_NE(copy.importIdentificationData(), nullptr);
        // The data is compared by content, because each entry holds its own object.
        EXPECT_TRUE(copy.importIdentificationData()->isEqualToImportIdentificationData(
            *entry->importIdentificationData()));
        EXPECT_EQ(copy.cachedRunningBalance(), 0);
        // The account is not part of the dictionary, so whoever rebuilds an entry has to set it
        // again.
        EXPECT_EQ(copy.account(), nullptr);
        ASSERT_EQ(copy.splitLineItems().size(), 2);
        for (qsizetype i = 0; i < 2; ++i) {
            const auto &a = entry->splitLineItems().at(i);
            const auto &b = copy.splitLineItems().at(i);
            // The dictionaries are equal although the two lines belong to different entries, so a
            // line does not write its owner. The constructor sets the owner afresh, which the next
            // check confirms.
            EXPECT_EQ(b->asDictionary(), a->asDictionary());
            EXPECT_EQ(b->entry(), &copy);
        }
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(TLMAccountEntryDictionary, OptionalKeysAreLeftOut)
{
    TLMAccountEntry entry;
    const QVariantMap dictionary = entry.asDictionary();
    // These keys are left out when there is nothing to write.
    for (const char *key :
         {"notes", "linkedEntry", "linkedAccount", "splitLineItems", "importIdentificationData"})
        EXPECT_FALSE(dictionary.contains(QString::fromLatin1(key))) << key;

    TestLog log;
    // Reading has to accept what writing leaves out, so the absence of these keys logs nothing,
    // unlike a missing date or amount.
    const TLMAccountEntry copy(dictionary);
    EXPECT_TRUE(copy.notes().isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(TLMAccountEntryDictionary, ProblemsAreLoggedAndKeepStartingValues)
{
    // Serves as the sound starting point; each row spoils a single key of it.
    const QVariantMap good = fullEntry(false)->asDictionary();
    using Entry = TLMAccountEntry;
    struct Row
    {
        const char *key;
        QVariant value; // invalid: the key is removed
        const char *message;
        std::function<bool(const Entry &)> keptStartingValue;
    };
    // The rows cover both kinds of trouble, a value of the wrong type and a missing key. The text
    // 20240315 is refused as a date although QVariant could convert it to a number. Messages are
    // compared word for word, so a change of wording in the model has to be made here too.
    const Row rows[] = {
        {"date", QStringLiteral("20240315"),
         "date is in the wrong format in -[TLMAccountEntry initWithDictionary:]",
         [](const Entry &e) { return e.date() == 0; }},
        {"date",
         {},
         "No date defined for theDictionary in -[TLMAccountEntry initWithDictionary:]",
         [](const Entry &e) { return e.date() == 0; }},
        {"idee", 5, "idee is in the wrong format in -[TLMAccountEntry initWithDictionary:]",
         [](const Entry &e) { return e.idee() == QVUIIDMake(0, 0); }},
        {"amount",
         {},
         "No amount defined for theDictionary in -[TLMAccountEntry initWithDictionary:]",
         [](const Entry &e) { return e.amount() == 0; }},
        {"toFrom", 3, "toFrom is in the wrong format in -[TLMAccountEntry initWithDictionary:]",
         [](const Entry &e) { return e.toFrom().isEmpty(); }},
        {"type", QStringLiteral("5-6"),
         "type is in the wrong format in -[TLMAccountEntry initWithDictionary:]",
         [](const Entry &e) { return QVUIIDIsNull(e.type()); }},
        {"notes", 1, "notes are in the wrong format in -[TLMAccountEntry initWithDictionary:]",
         [](const Entry &e) { return e.notes().isEmpty(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        // Each row works on its own copy, so one row's damage does not reach the next.
        QVariantMap dictionary = good;
        if (row.value.isValid())
            dictionary.insert(QString::fromLatin1(row.key), row.value);
        else
            dictionary.remove(QString::fromLatin1(row.key));
        TestLog log;
        const Entry entry(dictionary);
        // Comparing the whole list also proves that one bad key gives exactly one message.
        EXPECT_EQ(log.lines, QStringList{QString::fromLatin1(row.message)});
        EXPECT_TRUE(row.keptStartingValue(entry));
        EXPECT_EQ(entry.description(), QStringLiteral("Groceries")); // the other keys are still read
    }
}

TEST(TLMAccountEntryDictionary, LinksAreReadOnlyForTransfers)
{
    QVariantMap dictionary = fullEntry(false)->asDictionary();
    // The value is well formed, so it is not the format that keeps it out: the entry is not marked
    // as linked, and the key is passed over.
    dictionary.insert(QStringLiteral("linkedEntry"), QVUIIDAdditions::dataWithUIID(QVUIIDMake(9, 10)));
    const TLMAccountEntry entry(dictionary);
    EXPECT_TRUE(QVUIIDIsNull(entry.linkedEntry()));
}

TEST(TLMAccountEntryDictionary, OnlyDictionariesBecomeSplitLines)
{
    QVariantMap dictionary = fullEntry(false)->asDictionary();
    dictionary.insert(
        QStringLiteral("splitLineItems"),
        QVariantList{QStringLiteral("not a line"), QVariantMap{{QStringLiteral("amount"), -4.5}}});
    const TLMAccountEntry entry(dictionary);
    ASSERT_EQ(entry.splitLineItems().size(), 1);
    // A single line is enough to make the entry split, so its -4.5 replaces the stored -12.34.
    EXPECT_EQ(entry.amount(), -4.5);
    EXPECT_TRUE(entry.isSplit());
}

TEST(TLMSplitLineItem, DictionaryAndCopy)
{
    // Both amounts are rounded to cents when read: 1.006 becomes 1.01 and 1.004 becomes 1.
    QVariantMap dictionary{{QStringLiteral("amount"), 1.006}, {QStringLiteral("exchangedAmount"), 1.004}};
    TLMAccountEntry owner;
    // The owner travels as a plain pointer inside the QVariant, so it must outlive the line that
    // is built from it.
    dictionary.insert(QStringLiteral("entry"), QVariant::fromValue(&owner));
    const TLMAccountEntrySplitLineItem item(dictionary);
    EXPECT_EQ(item.amount(), QVRoundToCents(1.01));
    EXPECT_EQ(item.exchangedAmount(), 1.0);
    EXPECT_EQ(item.entry(), &owner);
    EXPECT_TRUE(QVUIIDIsNull(item.category()));

    TLMAccountEntrySplitLineItem blank;
    blank.setToFrom(QString());
    const QVariantMap written = blank.asDictionary();
    // A null text is still written under its key, whereas a line without an owner leaves out the
    // entry key altogether.
    EXPECT_EQ(written.value(QStringLiteral("toFrom")), QVariant(QString()));
    EXPECT_FALSE(written.contains(QStringLiteral("entry")));

    // A copied line names the same owner as the original. Adding it to another entry changes the
    // owner of the copy and leaves the original's alone.
    const auto copy = item.copy();
    EXPECT_EQ(copy->entry(), &owner);
    TLMAccountEntry other;
    other.addSplitLineItem(copy);
    EXPECT_EQ(copy->entry(), &other);
    EXPECT_EQ(item.entry(), &owner);
}

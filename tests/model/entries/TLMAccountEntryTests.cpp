/*
 * Pins down the rules of a single TLMAccountEntry in memory, with no database involved. The tests
 * go from the state of a new entry through its flags and plain setters to amounts, split lines,
 * copies and type names. Flags and split lines hang together: operations on the list switch the
 * split flag, and the lines, once present, decide the amount in place of the stored one. Copies
 * and type names bring in an account, which the entry refers to by pointer.
 */
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

using Entry = TLMAccountEntry;

// Gives a split line without category, texts or owner, with the exchanged amount equal to the
// amount. The null owner lets the tests below see when an entry adopts the line.
std::shared_ptr<TLMAccountEntrySplitLineItem> line(double amount)
{
    return std::make_shared<TLMAccountEntrySplitLineItem>(QVUIIDNull(), QString(), QString(), amount, amount,
                                                          nullptr);
}

// A record built on the entry, as schedules and preview entries are.
class DerivedEntry : public TLMAccountEntry
{
public:
    // Creates the derived object first and lets initWithEntry fill it from this one, so a copy
    // asked for through the base class still has the derived type.
    std::shared_ptr<TLMAccountEntry> copy() const override
    {
        auto result = std::make_shared<DerivedEntry>();
        result->initWithEntry(*this);
        return result;
    }
};

} // namespace

TEST(TLMAccountEntry, StartsEmptyWithOneReadingOfTheClock)
{
    // The clock stands one day after the reference date of 1 January 2001 UTC, which makes the
    // expected stamps 24 × 3600 = 86400 seconds.
    const TestClock clock(QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC));
    const Entry entry;
    EXPECT_EQ(entry.idee(), QVUIIDMake(0, 0));
    EXPECT_EQ(entry.schedule(), QVUIIDMake(0, 0));
    // Minus one stands for no check number, because zero is a number a check can have.
    EXPECT_EQ(entry.checkNumber(), -1);
    EXPECT_EQ(entry.entryFlags(), 0);
    for (const QVUIID &uiid :
         {entry.category(), entry.type(), entry.checkAddress(), entry.linkedEntry(), entry.linkedAccount()})
        EXPECT_TRUE(QVUIIDIsNull(uiid));
    // Qt tells a null string from an empty one, and a new entry must hold the empty kind.
    EXPECT_TRUE(entry.description().isEmpty() && !entry.description().isNull());
    EXPECT_TRUE(entry.notes().isEmpty() && !entry.notes().isNull());
    EXPECT_EQ(entry.modifiedDate(), 86400.0);
    EXPECT_EQ(entry.userModifiedDate(), 86400.0);
    EXPECT_EQ(entry.createdDate(), 86400.0);
    EXPECT_EQ(entry.importIdentificationData(), nullptr);
}

TEST(TLMAccountEntry, DebitAndDepositExcludeEachOther)
{
    Entry entry;
    entry.setIsDeposit(true);
    // Setting one kind has to drop the other. If the deposit bit stayed, the flags would differ
    // from DebitFlag alone.
    entry.setIsDebit(true);
    EXPECT_EQ(entry.entryFlags(), Entry::DebitFlag);
    entry.setIsDebit(false);
    EXPECT_EQ(entry.entryFlags(), 0);

    // Clearing a kind the entry does not have leaves the other one.
    entry.setIsDeposit(true);
    entry.setIsDebit(false);
    EXPECT_TRUE(entry.isDeposit());
}

TEST(TLMAccountEntry, ClearingLinkedForgetsTheOtherHalf)
{
    Entry entry;
    entry.setIsLinked(true);
    entry.setLinkedEntry(QVUIIDMake(3, 4));
    entry.setLinkedAccount(QVUIIDMake(3, 5));
    // Setting the flag a second time must leave the identifiers alone. Clearing it is what wipes
    // them both.
    entry.setIsLinked(true);
    EXPECT_EQ(entry.linkedEntry(), QVUIIDMake(3, 4));
    entry.setIsLinked(false);
    EXPECT_FALSE(entry.isLinked());
    EXPECT_TRUE(QVUIIDIsNull(entry.linkedEntry()));
    EXPECT_TRUE(QVUIIDIsNull(entry.linkedAccount()));
}

TEST(TLMAccountEntry, EachFlagAccessorOwnsItsBit)
{
    struct Row
    {
        const char *name;
        // The bits are spelled out as numbers instead of using the flag constants, so changing a
        // constant's value makes this table fail.
        int32_t bit;
        void (Entry::*set)(bool);
        bool (Entry::*get)() const;
    };
    const Row rows[] = {
        {"check", 0x10, &Entry::setIsCheck, &Entry::isCheck},
        {"scheduled", 0x20, &Entry::setScheduled, &Entry::isScheduled},
        {"taxDeductible", 0x40, &Entry::setTaxDeductible, &Entry::isTaxDeductible},
        {"void", 0x80, &Entry::setVoid, &Entry::isVoid},
        {"cleared", 0x100, &Entry::setCleared, &Entry::cleared},
        {"split", 0x200, &Entry::setSplit, &Entry::isSplit},
        {"expandedInEntry", 0x400, &Entry::setIsExpandedInEntry, &Entry::isExpandedInEntry},
        {"expandedInReconcile", 0x800, &Entry::setIsExpandedInReconcile, &Entry::isExpandedInReconcile},
        {"expandedInAllAccounts", 0x1000, &Entry::setIsExpandedInAllAccounts,
         &Entry::isExpandedInAllAccounts},
        {"imported", 0x2000, &Entry::setIsImported, &Entry::isImported},
        {"reconciled", 0x4000, &Entry::setReconciled, &Entry::reconciled},
        {"printed", 0x8000, &Entry::setPrinted, &Entry::printed},
        {"excluded", 0x10000, &Entry::setExcludedFromAutomaticCheckNumbering,
         &Entry::excludedFromAutomaticCheckNumbering},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Entry entry;
        (entry.*row.set)(true);
        // Comparing the whole flag word, not just the one bit, also shows that the setter touches
        // no neighbouring flag.
        EXPECT_EQ(entry.entryFlags(), row.bit);
        EXPECT_TRUE((entry.*row.get)());
        (entry.*row.set)(false);
        EXPECT_EQ(entry.entryFlags(), 0);
    }

    Entry entry;
    EXPECT_FALSE(entry.entryFlag(Entry::CheckAddressChosenFlag));
    entry.setEntryFlag(Entry::CheckAddressChosenFlag, true);
    EXPECT_TRUE(entry.entryFlag(Entry::CheckAddressChosenFlag));
    EXPECT_EQ(entry.entryFlags(), 0x20000);
    // A mask may carry several bits. Here 0x10 and 0x80 join the 0x20000 already set, giving
    // 0x20090.
    entry.setEntryFlag(Entry::CheckFlag | Entry::VoidFlag, true);
    // One matching bit is enough for a true answer: void is set and printed is not.
    EXPECT_TRUE(entry.entryFlag(Entry::VoidFlag | Entry::PrintedFlag));
    entry.setEntryFlag(Entry::CheckFlag | Entry::VoidFlag | Entry::CheckAddressChosenFlag, false);
    EXPECT_EQ(entry.entryFlags(), 0);
}

TEST(TLMAccountEntry, SettersKeepTheirRules)
{
    Entry entry;
    entry.setDate(20240131);
    // A negative date is ignored and the earlier one stays, while zero below is accepted as a
    // value. Dates are numbers of the form year, month, day.
    entry.setDate(-1);
    EXPECT_EQ(entry.date(), 20240131);
    entry.setDate(0);
    EXPECT_EQ(entry.date(), 0);

    entry.setDescription(QStringLiteral("Rent"));
    entry.setToFrom(QStringLiteral("Landlord"));
    entry.setNotes(QStringLiteral("March"));
    // A null string is treated differently by field. Description and payee keep their old text,
    // whereas the notes are emptied, though not to a null string.
    entry.setDescription(QString());
    entry.setToFrom(QString());
    entry.setNotes(QString());
    EXPECT_EQ(entry.description(), QStringLiteral("Rent"));
    EXPECT_EQ(entry.toFrom(), QStringLiteral("Landlord"));
    EXPECT_TRUE(entry.notes().isEmpty() && !entry.notes().isNull());

    entry.setModifiedDates(42.5);
    EXPECT_EQ(entry.modifiedDate(), 42.5);
    EXPECT_EQ(entry.userModifiedDate(), 42.5);

    TLMImportIdentificationData data;
    data.setVersion(TLMImportIdentificationData::OFX);
    entry.setImportIdentificationData(&data);
    // The caller's object changes after it was handed over. The entry still reports OFX, so it
    // holds a copy rather than the pointer.
    data.setVersion(TLMImportIdentificationData::QIF);
    ASSERT_NE(entry.importIdentificationData(), nullptr);
    EXPECT_EQ(entry.importIdentificationData()->version(), TLMImportIdentificationData::OFX);
    entry.setImportIdentificationData(nullptr);
    EXPECT_EQ(entry.importIdentificationData(), nullptr);
}

TEST(TLMAccountEntry, AmountsAreRoundedToCents)
{
    struct Row
    {
        double in, out;
    };
    // Halves go away from zero on both sides: 10.005 becomes 10.01 and -10.005 becomes -10.01,
    // while 1.004 drops to 1.0. The expectation runs through QVRoundToCents as well, so exact
    // comparison of doubles is possible.
    for (const Row row : {Row{10.005, 10.01}, Row{-10.005, -10.01}, Row{1.004, 1.0}}) {
        SCOPED_TRACE(row.in);
        Entry entry;
        entry.setAmount(row.in);
        entry.setLinkedExchangedAmount(row.in);
        entry.setCachedRunningBalance(row.in);
        EXPECT_EQ(entry.amount(), QVRoundToCents(row.out));
        EXPECT_EQ(entry.linkedExchangedAmount(), QVRoundToCents(row.out));
        EXPECT_EQ(entry.cachedRunningBalance(), QVRoundToCents(row.out));
    }
}

TEST(TLMAccountEntry, SplitLinesDecideTheAmount)
{
    Entry entry;
    entry.setAmount(99);
    entry.addSplitLineItemWithCategory(QVUIIDMake(1, 2), QStringLiteral("a"), QStringLiteral("b"), 1.10);
    entry.addSplitLineItem(line(2.205));
    // The lines add up to 1.10 + 2.205 = 3.305, rounded to 3.31. The 99 set before is hidden by
    // them but survives as the stored amount.
    EXPECT_EQ(entry.amount(), QVRoundToCents(3.31));
    EXPECT_EQ(entry.storedAmount(), 99);
    EXPECT_TRUE(entry.isSplit());
    EXPECT_EQ(entry.splitLineItems().first()->exchangedAmount(), 1.10);
    // The second line began without an owner, so finding the entry here shows that adding a line
    // adopts it.
    for (const auto &item : entry.splitLineItems())
        EXPECT_EQ(item->entry(), &entry);

    Entry tenths;
    // Added as doubles in this order, the three give 0.6000000000000001. The exact comparison with
    // 0.6 therefore holds only because the total is rounded.
    for (double amount : {0.1, 0.2, 0.3})
        tenths.addSplitLineItem(line(amount));
    EXPECT_EQ(tenths.splitTotal(), 0.6);
    EXPECT_EQ(Entry().splitTotal(), 0);
}

TEST(TLMAccountEntry, SplitListOperationsKeepTheSplitFlag)
{
    Entry entry;
    const auto first = line(1);
    entry.insertSplitLineItem(first, 1); // past the end: ignored
    entry.insertSplitLineItem(nullptr, 0);
    EXPECT_FALSE(entry.isSplit());
    // The amounts go from [1] to [1, 2] and, with the insertion at the front, to [3, 1, 2].
    entry.insertSplitLineItem(first, 0); // index == count appends
    entry.insertSplitLineItem(line(2), 1);
    entry.insertSplitLineItem(line(3), 0);
    ASSERT_EQ(entry.splitLineItems().size(), 3);
    EXPECT_EQ(entry.splitLineItems().at(0)->amount(), 3);
    EXPECT_EQ(entry.splitLineItems().at(2)->amount(), 2);

    // With three lines the valid indexes are 0 to 2, so both calls fall outside and must do
    // nothing.
    entry.removeSplitLineItemAtIndex(3);
    entry.removeSplitLineItemAtIndex(-1);
    EXPECT_EQ(entry.splitLineItems().size(), 3);
    entry.removeSplitLineItem(first.get());
    // The line is already gone by now. Removing it again must not take out another one, which
    // leaves [3, 2].
    entry.removeSplitLineItem(first.get());
    EXPECT_EQ(entry.splitLineItems().size(), 2);
    entry.removeSplitLineItemAtIndex(0);
    EXPECT_TRUE(entry.isSplit());
    // The flag outlives the first removal and goes with the last line.
    entry.removeSplitLineItemAtIndex(0);
    EXPECT_FALSE(entry.isSplit());

    // Replacing the whole list sets the flag by whether the new list has lines, as the empty list
    // below shows.
    entry.setSplitLineItems({line(1), line(2)});
    EXPECT_TRUE(entry.isSplit());
    EXPECT_EQ(entry.splitLineItems().first()->entry(), nullptr); // setting a list does not adopt
    entry.setSplitLineItems({});
    EXPECT_FALSE(entry.isSplit());
    entry.addSplitLineItem(line(1));
    entry.removeAllSplitLineItems();
    EXPECT_FALSE(entry.isSplit());
    EXPECT_TRUE(entry.splitLineItems().isEmpty());
}

TEST(TLMAccountEntry, CopiesKeepTheirClassAndAccount)
{
    TLMAccount account;
    DerivedEntry entry;
    entry.setAccount(&account);
    entry.setIdee(QVUIIDMake(5, 6));
    entry.addSplitLineItem(line(4));
    entry.setCachedRunningBalance(12);

    const auto copy = entry.copy();
    EXPECT_NE(dynamic_cast<DerivedEntry *>(copy.get()), nullptr);
    EXPECT_EQ(copy->idee(), QVUIIDMake(5, 6));
    EXPECT_EQ(copy->account(), &account);
    // The running balance of 12 is left behind: a copy starts again from zero, although
    // identifier, account and lines come along.
    EXPECT_EQ(copy->cachedRunningBalance(), 0);
    ASSERT_EQ(copy->splitLineItems().size(), 1);
    // The copied line must name the copy as its owner. A link back to the original would tie it to
    // the wrong entry.
    EXPECT_EQ(copy->splitLineItems().first()->entry(), copy.get());

    // Unlike copy(), this gives a plain entry whatever the class of its source. The amount of 4
    // comes from the split line, as no amount was ever stored.
    const auto plain = Entry::entryWithEntry(entry);
    EXPECT_EQ(dynamic_cast<DerivedEntry *>(plain.get()), nullptr);
    EXPECT_EQ(plain->amount(), 4);
}

TEST(TLMAccountEntry, TypeNameComesFromTheAccount)
{
    TLMAccount account;
    auto check = std::make_shared<TLMAccountEntryType>();
    check->setName(QStringLiteral("Check"));
    check->setIdee(QVUIIDMake(1, 100));
    account.setTypes({check});

    Entry entry;
    EXPECT_EQ(entry.typeName(), QString());
    entry.setType(QVUIIDMake(9, 100));
    EXPECT_EQ(entry.typeName(), QStringLiteral("Transfer")); // no account: a transfer's type
    // Giving the entry an account must not hide the transfer type, even though that type is absent
    // from the account's list.
    entry.setAccount(&account);
    EXPECT_EQ(entry.typeName(), QStringLiteral("Transfer"));
    entry.setType(QVUIIDMake(1, 100));
    EXPECT_EQ(entry.typeName(), QStringLiteral("Check"));
    // This identifier is neither the transfer type nor in the account's list, and the name comes
    // out empty instead of failing.
    entry.setType(QVUIIDMake(1, 101));
    EXPECT_EQ(entry.typeName(), QString());
}

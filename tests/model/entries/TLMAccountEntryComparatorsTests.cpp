/*
 * Checks the comparators that order entries by column, along with the score that says how alike
 * two entries are. A comparator returns -1, 0 or 1 for the receiver against its argument, and its
 * reversed partner gives the opposite sign. Most tests hand such a pair to TLMSortEntries and read
 * the result back as identifier numbers, so an expected list like 1, 2, 4, 3 is the order of the
 * entries. Equal keys fall back on the identifier, except in the import data columns.
 */
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Entry = TLMAccountEntry;
using Entries = QList<std::shared_ptr<Entry>>;

// The tests for sorting keep the creator at 1, so the number alone tells their entries apart and
// decides ties.
std::shared_ptr<Entry> entryWithIdee(int32_t creator, int32_t number)
{
    auto entry = std::make_shared<Entry>();
    entry->setIdee(QVUIIDMake(creator, number));
    return entry;
}

QList<int32_t> sortedNumbers(const Entries &entries)
{
    QList<int32_t> result;
    for (const auto &entry : entries)
        result.append(entry->idee().number);
    return result;
}

} // namespace

// For each column: three entries whose keys ascend as their identifier numbers 1, 2, 3, and a
// fourth (number 4) whose key equals the second's, so that the tie-break shows. Ascending order
// is then 1, 2, 4, 3 and descending 3, 4, 2, 1.
TEST(TLMAccountEntryComparators, EveryColumnSortsBothWaysWithTieBreak)
{
    TLMAccount accountA, accountB, accountC;
    // The lower-case savings belongs between the other two only when letter case is ignored; by
    // character code it would come after Visa.
    accountA.setName(QStringLiteral("Checking"));
    accountB.setName(QStringLiteral("savings"));
    accountC.setName(QStringLiteral("Visa"));
    TLMAccount *accounts[] = {&accountA, &accountB, &accountC, &accountB};

    struct Row
    {
        const char *name;
        Entry::Comparator ascending;
        Entry::Comparator descending;
        std::function<void(Entry &, int)> setKey; // rank 0, 1, 2
    };
    // Makes a key setter for any text column from a pointer to its member function. The inner
    // lambda captures that pointer by value because it is called after the outer one has returned.
    // A plain character comparison would give Item 11, Item 9, item 10; the expected order needs
    // digits read as numbers and letter case ignored.
    const auto text = [](void (Entry::*set)(const QString &)) {
        return [set](Entry &e, int rank) {
            const char *texts[] = {"Item 9", "item 10", "Item 11"};
            (e.*set)(QString::fromLatin1(texts[rank]));
        };
    };
    // Ranks 0, 1 and 2 give -100, -39.5 and 21, so the keys cross zero and an order by size
    // without the sign would show.
    const auto number = [](void (Entry::*set)(double)) {
        return [set](Entry &e, int rank) { (e.*set)(-100.0 + rank * 60.5); };
    };
    // A new column needs both directions and a setter whose keys ascend with the rank. The date
    // row gives 20231230, 20231240 and 20231250, where just the ascending order counts, not
    // whether the days exist.
    const Row rows[] = {
        {"account", &Entry::accountIsGreaterThan, &Entry::accountIsGreaterThan_Reversed,
         [&](Entry &e, int rank) { e.setAccount(accounts[rank]); }},
        {"date", &Entry::dateIsGreaterThan, &Entry::dateIsGreaterThan_Reversed,
         [](Entry &e, int rank) { e.setDate(20231230 + rank * 10); }},
        {"description", &Entry::descriptionIsGreaterThan, &Entry::descriptionIsGreaterThan_Reversed,
         text(&Entry::setDescription)},
        {"toFrom", &Entry::toFromIsGreaterThan, &Entry::toFromIsGreaterThan_Reversed,
         text(&Entry::setToFrom)},
        {"notes", &Entry::notesIsGreaterThan, &Entry::notesIsGreaterThan_Reversed, text(&Entry::setNotes)},
        {"amount", &Entry::amountIsGreaterThan, &Entry::amountIsGreaterThan_Reversed,
         number(&Entry::setAmount)},
        {"balance", &Entry::balanceIsGreaterThan, &Entry::balanceIsGreaterThan_Reversed,
         number(&Entry::setCachedRunningBalance)},
        {"modifiedDate", &Entry::modifiedDateIsGreaterThan, &Entry::modifiedDateIsGreaterThan_Reversed,
         number(&Entry::setModifiedDate)},
        {"userModifiedDate", &Entry::userModifiedDateIsGreaterThan,
         &Entry::userModifiedDateIsGreaterThan_Reversed, number(&Entry::setUserModifiedDate)},
        {"createdDate", &Entry::createdDateIsGreaterThan, &Entry::createdDateIsGreaterThan_Reversed,
         number(&Entry::setCreatedDate)},
        {"checkNumber", &Entry::checkNumberIsGreaterThan, &Entry::checkNumberIsGreaterThan_Reversed,
         [](Entry &e, int rank) {
             // Rank 2 is not a check, so it sorts after the checks 99 and 105 even though it
             // carries the number 105 as well.
             e.setIsCheck(rank < 2);
             e.setCheckNumber(rank == 0 ? 99 : 105);
         }},
        {"datePrimaryCheckSecondary", &Entry::datePrimaryCheckSecondaryIsGreaterThan,
         &Entry::datePrimaryCheckSecondaryIsGreaterThan_Reversed,
         [](Entry &e, int rank) {
             // Ranks 0 and 1 share a date, so the check numbers 99 and 105 decide between them.
             // Rank 2 has the same check number as rank 1 and comes later by its date alone.
             e.setDate(rank == 2 ? 20240102 : 20240101);
             e.setIsCheck(true);
             e.setCheckNumber(rank == 0 ? 99 : 105);
         }},
        {"cleared", &Entry::clearedIsGreaterThan, &Entry::clearedIsGreaterThan_Reversed,
         [](Entry &e, int rank) { e.setCleared(rank > 0); }},
        {"taxDeductible", &Entry::taxDeductibleIsGreaterThan, &Entry::taxDeductibleIsGreaterThan_Reversed,
         [](Entry &e, int rank) { e.setTaxDeductible(rank > 0); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Entries entries;
        for (int i = 0; i < 4; ++i) {
            auto entry = entryWithIdee(1, i + 1);
            // The fourth entry gets rank 1, the key of the second.
            row.setKey(*entry, i == 3 ? 1 : i);
            entries.append(entry);
        }
        // The cleared and tax-deductible columns have only two keys: 2, 3 and 4 tie.
        const bool twoKeys = QByteArray(row.name) == "cleared" || QByteArray(row.name) == "taxDeductible";
        // Starting from 4, 3, 2, 1 makes the tie-break visible: a stable sort without it would
        // leave 4 ahead of 2.
        std::reverse(entries.begin(), entries.end());
        TLMSortEntries(entries, row.ascending);
        EXPECT_EQ(sortedNumbers(entries),
                  twoKeys ? QList<int32_t>({1, 2, 3, 4}) : QList<int32_t>({1, 2, 4, 3}));
        // This sort starts from the ascending result, where 2 stands before 4. Getting 4 before 2
        // shows that the reversed comparator turns the tie-break round too.
        TLMSortEntries(entries, row.descending);
        EXPECT_EQ(sortedNumbers(entries),
                  twoKeys ? QList<int32_t>({4, 3, 2, 1}) : QList<int32_t>({3, 4, 2, 1}));
    }
}

TEST(TLMAccountEntryComparators, TypeAndCategoryColumnsBreakTiesByDate)
{
    TLMAccount account;
    auto atm = std::make_shared<TLMAccountEntryType>();
    atm->setName(QStringLiteral("ATM"));
    atm->setIdee(QVUIIDMake(1, 50));
    account.setTypes({atm});
    Entries entries;
    // Entries 1 and 2 share a type but not a date, and entries 2 and 3 share a date but not a
    // type, so each part of the key is decisive once.
    const struct
    {
        QVUIID type;
        int32_t date;
    } keys[] = {{QVUIIDMake(1, 50), 20240105}, {QVUIIDMake(1, 50), 20240101}, {QVUIIDMake(2, 100), 20240101}};
    for (int i = 0; i < 3; ++i) {
        auto entry = entryWithIdee(1, i + 1);
        entry->setAccount(&account);
        entry->setType(keys[i].type);
        entry->setDate(keys[i].date);
        entries.append(entry);
    }
    TLMSortEntries(entries, &Entry::typePrimaryDateSecondaryIsGreaterThan);
    // The type weighs first: entry 3 is as early as entry 2 and still comes last. Within the
    // shared type, 20240101 puts entry 2 before entry 1.
    EXPECT_EQ(sortedNumbers(entries), QList<int32_t>({2, 1, 3})); // ATM, ATM, Transfer
    TLMSortEntries(entries, &Entry::typePrimaryDateSecondaryIsGreaterThan_Reversed);
    // Both parts are reversed, so entry 1 with the later date now comes before entry 2.
    EXPECT_EQ(sortedNumbers(entries), QList<int32_t>({3, 1, 2}));

    // No document: every category name is empty, so the date decides.
    TLMSortEntries(entries, &Entry::categoryPrimaryDateSecondaryIsGreaterThan);
    // Entries 2 and 3 share 20240101 and are ordered by identifier; entry 1 follows with 20240105.
    EXPECT_EQ(sortedNumbers(entries), QList<int32_t>({2, 3, 1}));
}

TEST(TLMAccountEntryComparators, IdentifiersAndChecks)
{
    const auto a = entryWithIdee(1, 7), b = entryWithIdee(1, 12), c = entryWithIdee(2, 1),
               d = entryWithIdee(1, 900);
    // Neither entry has been given a date, so they tie and the identifiers decide. The numbers
    // compare by value: 7 comes before 12.
    EXPECT_EQ(a->dateIsGreaterThan(*b), -1);
    EXPECT_EQ(a->dateIsGreaterThan_Reversed(*b), 1);
    // The creator weighs more than the number, so 2, 1 is greater than 1, 900.
    EXPECT_EQ(c->ideeIsGreaterThan(*d), 1);
    EXPECT_EQ(c->ideeIsGreaterThan_Reversed(*d), -1);
    EXPECT_EQ(a->ideeIsGreaterThan(*a), 0);

    auto check105 = entryWithIdee(1, 1), check99 = entryWithIdee(1, 2), deposit = entryWithIdee(1, 3);
    check105->setIsCheck(true);
    check105->setCheckNumber(105);
    check99->setIsCheck(true);
    check99->setCheckNumber(99);
    deposit->setIsDeposit(true);
    // The deposit's number 1 would put it first if it counted. Being no check, it goes after the
    // checks in ascending order and before them in descending order.
    deposit->setCheckNumber(1);
    Entries entries{deposit, check105, check99};
    TLMSortEntries(entries, &Entry::checkNumberIsGreaterThan);
    EXPECT_EQ(sortedNumbers(entries), QList<int32_t>({2, 1, 3}));
    TLMSortEntries(entries, &Entry::checkNumberIsGreaterThan_Reversed);
    EXPECT_EQ(sortedNumbers(entries), QList<int32_t>({3, 1, 2}));
}

TEST(TLMAccountEntryComparators, AmountUsesTheSplitTotal)
{
    auto debit = entryWithIdee(1, 1), deposit = entryWithIdee(1, 2), split = entryWithIdee(1, 3);
    debit->setAmount(-100);
    deposit->setAmount(5);
    // The stored -1000 would put this entry first. Its two lines add up to 7, which places it
    // after -100 and 5.
    split->setAmount(-1000);
    split->addSplitLineItemWithCategory(QVUIIDNull(), QString(), QString(), 3);
    split->addSplitLineItemWithCategory(QVUIIDNull(), QString(), QString(), 4);
    Entries entries{split, deposit, debit};
    TLMSortEntries(entries, &Entry::amountIsGreaterThan);
    EXPECT_EQ(sortedNumbers(entries), QList<int32_t>({1, 2, 3}));
}

TEST(TLMAccountEntryComparators, ImportDataHasNoTieBreak)
{
    auto a = entryWithIdee(1, 1), b = entryWithIdee(1, 2);
    TLMImportIdentificationData data;
    data.setOriginalDate(20240101);
    data.setOriginalAmount(5);
    a->setImportIdentificationData(&data);
    b->setImportIdentificationData(&data);
    // The identifiers differ, so a tie-break would have given -1 here.
    EXPECT_EQ(a->importIdentificationDataOriginalDateIsGreaterThan(*b), 0);
    EXPECT_EQ(a->importIdentificationDataOriginalAmountIsGreaterThan(*b), 0);
    // Changing data leaves a as it was, because an entry keeps its own copy; b sees the new values
    // once they are set again. The dates then give 1 and the amounts, 5 against 7, give -1.
    data.setOriginalDate(20231231);
    data.setOriginalAmount(7);
    b->setImportIdentificationData(&data);
    EXPECT_EQ(a->importIdentificationDataOriginalDateIsGreaterThan(*b), 1);
    EXPECT_EQ(a->importIdentificationDataOriginalAmountIsGreaterThan(*b), -1);
}

TEST(TLMAccountEntryComparators, SimilarityScore)
{
    Entry entry;
    entry.setDescription(QStringLiteral("Rent"));
    EXPECT_EQ(entry.compareToEntry(entry), 1.0f);

    const auto copy = entry.copy(); // fresh null links: two points lost
    copy->setNotes(QStringLiteral("other"));
    // Of 13 points, the two links and the changed notes cost three.
    EXPECT_FLOAT_EQ(copy->compareToEntry(entry), 10.0f / 13.0f);

    Entry checkA, checkB;
    // Setting the same identifiers on both checks makes these fields match, so the check number is
    // the one difference left.
    for (Entry *check : {&checkA, &checkB}) {
        check->setIsCheck(true);
        check->setLinkedEntry(QVUIIDMake(0, 0));
        check->setLinkedAccount(QVUIIDMake(0, 0));
        check->setCategory(QVUIIDMake(0, 0));
        check->setType(QVUIIDMake(0, 0));
    }
    checkA.setCheckNumber(5);
    checkB.setCheckNumber(6);
    // Two checks are scored out of 14, and the numbers 5 and 6 cost one point.
    EXPECT_FLOAT_EQ(checkA.compareToEntry(checkB), 13.0f / 14.0f);

    // The lines add up to 3 for checkA and 12 for checkB. The divisor grows to 14 + 2 for checkA's
    // two lines, and the check number and the total each cost a point, leaving 12.
    for (double amount : {1.0, 2.0})
        checkA.addSplitLineItemWithCategory(QVUIIDMake(0, 0), QString(), QString(), amount);
    for (double amount : {2.0, 9.0, 1.0})
        checkB.addSplitLineItemWithCategory(QVUIIDMake(0, 0), QString(), QString(), amount);
    // Line counts differ: no line points, but the receiver's lines count in the divisor.
    EXPECT_FLOAT_EQ(checkA.compareToEntry(checkB), 12.0f / 16.0f); // the totals differ too
    // Taking out the 9 leaves 2 and 1 against 1 and 2, so the totals agree again. The 13 points
    // from before plus two for the matched lines make 15 of 16.
    checkB.removeSplitLineItemAtIndex(1);
    // Same count: each of checkA's lines finds its match in any order.
    EXPECT_FLOAT_EQ(checkA.compareToEntry(checkB), 15.0f / 16.0f);
}

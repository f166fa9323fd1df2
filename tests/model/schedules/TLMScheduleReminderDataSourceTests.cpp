/*
 * Exercises the list behind a reminder of due schedule entries: which entries start marked for
 * committing, what skipping does, how totals convert between currencies and how cell edits are
 * taken or refused. The tests share a fixture with a fixed day and two accounts in different
 * currencies. Each fills a list with setEntries(), which marks entries by comparing their dates
 * with that day, and then reads or edits it by row.
 */
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/schedules/TLMScheduleReminderDataSource.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

using Entries = TLMScheduleReminderDataSource::Entries;

// Wednesday 17 January 2024, midday in New York.
const QDateTime kReminderToday(QDate(2024, 1, 17), QTime(17, 0), Qt::UTC);

// The sign of the amount decides the kind: negative is a debit, zero or more a deposit. Edits
// later depend on this, since a typed amount takes the sign of the entry's kind.
std::shared_ptr<TLMAccountEntry> occurrence(TLMAccount &account, int32_t date, double amount)
{
    auto entry = TLMAccountEntry::make();
    entry->setAccount(&account);
    entry->setDate(date);
    entry->setIsDebit(amount < 0);
    entry->setIsDeposit(amount >= 0);
    entry->setAmount(amount);
    return entry;
}

// The clock is the first member, so the day is fixed before the currencies and accounts are made.
class ReminderList : public testing::Test
{
protected:
    ReminderList() : clock(kReminderToday)
    {
        euro->setCode(QStringLiteral("EUR"));
        // At rate 2 one euro counts as two of the default currency that the dollar account gets.
        std::ignore = euro->setRate(2);
        euros.setCurrency(euro);
        dollars.setCurrency(std::make_shared<TLMCurrency>());
    }
    TestClock clock;
    std::shared_ptr<TLMCurrency> euro = std::make_shared<TLMCurrency>();
    TLMAccount dollars, euros;
};

TEST_F(ReminderList, EntriesDatedTodayOrEarlierStartMarked)
{
    const Entries entries{occurrence(dollars, 20240116, -1), occurrence(dollars, 20240117, -2),
                          occurrence(dollars, 20240118, -3)};
    TLMScheduleReminderDataSource list;
    list.setEntries(entries);
    // Today itself counts as due: the 16th and 17th are marked, the 18th is not.
    EXPECT_TRUE(list.IsEntryCommitted(entries[0].get()));
    EXPECT_TRUE(list.IsEntryCommitted(entries[1].get()));
    EXPECT_FALSE(list.IsEntryCommitted(entries[2].get()));
    // Marked entries give -1 - 2 = -3, while the full total also takes in the -3 of the 18th and
    // gives -6.
    EXPECT_EQ(list.entriesToCommitTotal(), -3);
    EXPECT_EQ(list.entriesTotal(), -6);
    // Rows run from 0 to 2; one past the end and a negative row both give null.
    EXPECT_EQ(list.rowToEntry(3), nullptr);
    EXPECT_EQ(list.rowToEntry(-1), nullptr);

    // Setting a new list also drops the old marks.
    list.setEntries({});
    EXPECT_TRUE(list.entriesToCommit().isEmpty());
}

TEST_F(ReminderList, ASkippedEntryLeavesTheListAndBothTotalsButStaysInTheCommitSet)
{
    // The entry to be skipped is dated tomorrow and so starts unmarked, which shows that skipping
    // itself puts it in the commit set.
    const Entries entries{occurrence(dollars, 20240118, -3), occurrence(dollars, 20240116, -1)};
    TLMScheduleReminderDataSource list;
    list.setEntries(entries);
    list.RemoveEntry(entries[0]);
    EXPECT_EQ(list.entries(), Entries{entries[1]});
    // The due entry was marked by setEntries() and the skipped one was appended on removal, hence
    // the reversed order.
    EXPECT_EQ(list.entriesToCommit(), (Entries{entries[1], entries[0]}));
    EXPECT_TRUE(list.isSkipped(entries[0].get()));
    EXPECT_FALSE(list.isSkipped(entries[1].get()));
    // The skipped -3 is in the commit set but is not summed, so the result is -1 and not -4.
    EXPECT_EQ(list.entriesToCommitTotal(), -1);
    EXPECT_EQ(list.entriesTotal(), -1);
}

TEST_F(ReminderList, TotalsAreInTheBaseCurrency)
{
    const Entries entries{occurrence(dollars, 20240116, -10), occurrence(euros, 20240116, -10)};
    TLMScheduleReminderDataSource list;
    list.setEntries(entries);
    // Ten dollars and ten euros at rate 2 make -10 - 20 = -30; with the euro as base the same sum
    // is halved to -15.
    EXPECT_EQ(list.entriesTotal(), -30);
    list.setBaseCurrency(euro);
    EXPECT_EQ(list.entriesTotal(), -15);
}

struct EditCase
{
    const char *name;
    double amount;
    const char *identifier;
    QVariant value;
    // The expected return value of setObjectValue(); a refused edit must also leave the amount as
    // it was.
    bool accepted;
    double expectedAmount;
};

class ReminderListEdits : public ReminderList, public testing::WithParamInterface<EditCase>
{
};

TEST_P(ReminderListEdits, AmountsTakeTheEntrysSignAndRefusedTextChangesNothing)
{
    const EditCase &test = GetParam();
    TLMScheduleReminderDataSource list;
    list.setEntries({occurrence(dollars, 20240116, test.amount)});
    EXPECT_EQ(list.setObjectValue(test.value, QString::fromLatin1(test.identifier), 0), test.accepted);
    // Checked after refusals too: "12.50" on a debit gives -12.5, while "12,5x" leaves -5.
    EXPECT_EQ(list.rowToEntry(0)->amount(), test.expectedAmount);
}

// The case names become part of the test names, where GoogleTest takes letters, digits and
// underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cells, ReminderListEdits,
    testing::Values(EditCase{"TypedAmountOfADebit", -5, "amount", QStringLiteral("12.50"), true, -12.5},
                    EditCase{"TypedAmountOfADeposit", 5, "amount", QStringLiteral("$12.50"), true, 12.5},
                    EditCase{"NumberOfADebit", -5, "amount", QVariant(7.25), true, -7.25},
                    EditCase{"UnreadableAmount", -5, "amount", QStringLiteral("12,5x"), false, -5},
                    EditCase{"EmptyAmount", -5, "amount", QString(), false, -5},
                    EditCase{"TheDateIsNotEdited", -5, "date", QStringLiteral("1/1/24"), false, -5}),
    [](const testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

TEST_F(ReminderList, TheCheckCellMakesOrUnmakesACheck)
{
    TLMScheduleReminderDataSource list;
    list.setEntries({occurrence(dollars, 20240116, -5)});
    const auto entry = list.rowToEntry(0);
    EXPECT_TRUE(list.setObjectValue(QStringLiteral("104"), QStringLiteral("check"), 0));
    EXPECT_TRUE(entry->isCheck());
    EXPECT_EQ(entry->checkNumber(), 104);
    // A number with trailing text is refused as a whole, not read as 10.
    EXPECT_FALSE(list.setObjectValue(QStringLiteral("10x"), QStringLiteral("check"), 0));
    EXPECT_EQ(entry->checkNumber(), 104);
    // An empty cell is accepted here, unlike an empty amount. It takes the check mark off but
    // keeps the number 104.
    EXPECT_TRUE(list.setObjectValue(QString(), QStringLiteral("check"), 0));
    EXPECT_FALSE(entry->isCheck());
    EXPECT_EQ(entry->checkNumber(), 104);
    EXPECT_TRUE(list.setObjectValue(QStringLiteral("Bread"), QStringLiteral("description"), 0));
    EXPECT_EQ(entry->description(), QStringLiteral("Bread"));
}

} // namespace

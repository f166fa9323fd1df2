// Whether the check printing commands find something to print: an unvoided debit that moves money,
// from the account within the last twelve months, from the selection at any date.

#include "model/checks/TLMCheckPrintingEligibility.h"

#include "model/entries/TLMAccountEntry.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace TLMCheckPrintingEligibility;

// Asks both eligibility questions of small sets of entries, most of them failing for a single
// reason so that a wrong answer points at one rule. Entries are built with debit and deposit as
// opposites, and a flag is set only when one is given. Dates are whole numbers of year, month and
// day, so 20260215 is 15 February 2026.
std::shared_ptr<TLMAccountEntry> checkEntry(int32_t date, double amount, bool debit, int32_t flags = 0)
{
    auto made = std::make_shared<TLMAccountEntry>();
    made->setDate(date);
    made->setAmount(amount);
    made->setIsDebit(debit);
    made->setIsDeposit(!debit);
    if (flags)
        made->setEntryFlag(flags, true);
    return made;
}

TEST(CheckPrintingEligibility, TheAccountNeedsAnUnvoidedDebitWithAnAmountOfTheLastTwelveMonths)
{
    // Today is 15 March 2026, local time: the cutoff is 15 March 2025.
    const QDateTime now(QDate(2026, 3, 15), QTime(10, 0));
    // The cutoff day itself still counts: 20250315 is printable and 20250314 is not. In the last
    // case one fitting debit is enough, and the old one beside it does no harm.
    const struct
    {
        const char *name;
        QList<std::shared_ptr<TLMAccountEntry>> entries;
        bool printable;
    } cases[] = {
        {"no entries", {}, false},
        {"one unvoided debit of 10.00 dated last month", {checkEntry(20260215, -10, true)}, true},
        {"the only debit is void", {checkEntry(20260215, -10, true, TLMAccountEntry::VoidFlag)}, false},
        {"the only debit is zero", {checkEntry(20260215, 0, true)}, false},
        {"the only debit is 13 months old", {checkEntry(20250215, -10, true)}, false},
        {"a debit dated on the cutoff day", {checkEntry(20250315, -10, true)}, true},
        {"a debit a day before the cutoff", {checkEntry(20250314, -10, true)}, false},
        {"a deposit only", {checkEntry(20260215, 10, false)}, false},
        {"an old debit and a new one",
         {checkEntry(20240101, -3, true), checkEntry(20260301, -4, true)},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The current time is passed in, so the answers do not depend on the day the test runs.
        EXPECT_EQ(canPrintChecks(c.entries, now), c.printable);
    }
}

TEST(CheckPrintingEligibility, TheSelectionNeedsAnUnvoidedDebitWithAnAmountAtAnyDate)
{
    // The selection holds plain pointers, so these shared pointers must stay alive until the loop
    // is done.
    const auto deposit = checkEntry(20260215, 10, false);
    const auto voided = checkEntry(20260215, -10, true, TLMAccountEntry::VoidFlag);
    const auto zero = checkEntry(20260215, 0, true);
    // Far outside the twelve months that the account question allows, so it is accepted only
    // because a selection has no date limit.
    const auto old = checkEntry(19990101, -10, true);
    const struct
    {
        const char *name;
        QList<TLMAccountEntry *> selected;
        bool printable;
    } cases[] = {
        {"nothing selected", {}, false},
        {"a deposit only", {deposit.get()}, false},
        {"a void debit and a zero debit", {voided.get(), zero.get()}, false},
        {"a deposit and a debit of long ago", {deposit.get(), old.get()}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canPrintChecksFromSelection(c.selected), c.printable);
    }
}

} // namespace

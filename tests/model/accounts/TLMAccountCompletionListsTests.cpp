#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"

#include <gtest/gtest.h>

namespace {

// A debit (negative amount) or deposit with a description and payee, changed by the user at
// `edited`; split lines as (payee, amount) pairs.
std::shared_ptr<TLMAccountEntry> edited(int32_t number, double amount, const char *description,
                                        const char *toFrom, double when,
                                        QList<std::pair<const char *, double>> lines = {})
{
    auto entry = makeRegisterEntry(number, 20200101, amount);
    entry->setDescription(QString::fromUtf8(description));
    entry->setToFrom(QString::fromUtf8(toFrom));
    entry->setUserModifiedDate(when);
    for (const auto &[payee, lineAmount] : lines)
        entry->addSplitLineItemWithCategory(QVUIIDMake(3, 1),
                                            QStringLiteral("line ") + QString::fromUtf8(payee),
                                            QString::fromUtf8(payee), lineAmount);
    if (!lines.isEmpty()) {
        // A split entry keeps its kind whatever its lines add up to.
        entry->setIsDebit(amount < 0);
        entry->setIsDeposit(amount >= 0);
    }
    return entry;
}

QString joinedList(const std::optional<QStringList> &list)
{
    return list ? list->join(QLatin1Char('|')) : QStringLiteral("<none>");
}

// Three debits edited newest first: Rent/Landlord, rent/landlord, Food/Market. The second adds
// nothing new ignoring case, so it is not counted, and the walk stops after the third.
TEST(AccountCompletionLists, SomeCountsTheEntriesThatAddAText)
{
    TLMAccount account;
    account.setDescriptionsSomeSelectionCount(2);
    account.setToFromSomeSelectionCount(2);
    account.setEntries({edited(1, -1, "Food", "Market", 10), edited(2, -1, "rent", "landlord", 20),
                        edited(3, -1, "Rent", "Landlord", 30), edited(4, -1, "Older", "Older", 5)});
    EXPECT_EQ(joinedList(account.preferredDebitDescriptions()), QStringLiteral("Food|Rent"));
    EXPECT_EQ(joinedList(account.preferredTos()), QStringLiteral("Landlord|Market"));
    EXPECT_EQ(joinedList(account.preferredFroms()), QString());
    EXPECT_EQ(account.tos_Some(1).join(QLatin1Char('|')), QStringLiteral("Landlord"));
}

// What each list takes from split entries: lines that take money out go to the debit lists, those
// that bring it in to the deposit lists, a zero line to its entry's kind. A split entry counts once.
TEST(AccountCompletionLists, SplitLinesFeedTheListOfTheirSign)
{
    TLMAccount account;
    account.setEntries({
        edited(1, -30, "Bills", "Bank", 30, {{"Power", -10}, {"Water", -10}, {"Gas", -10}}),
        edited(2, 80, "Pay", "Employer", 20, {{"Fee", -20}, {"Bonus", 100}, {"Nil", 0}}),
        edited(3, -5, "", "Corner shop", 10),
    });
    EXPECT_EQ(account.tos_Some(1).join(QLatin1Char('|')), QStringLiteral("Bank|Power|Water|Gas"));
    EXPECT_EQ(account.tos_All().join(QLatin1Char('|')),
              QStringLiteral("Bank|Corner shop|Fee|Gas|Power|Water"));
    EXPECT_EQ(account.froms_All().join(QLatin1Char('|')), QStringLiteral("Bonus|Employer|Nil"));
    EXPECT_EQ(account.debitDescriptions_All().join(QLatin1Char('|')),
              QStringLiteral("|Bills|line Fee|line Gas|line Power|line Water"));
    EXPECT_EQ(account.debitDescriptions_Some(5).join(QLatin1Char('|')),
              QStringLiteral("Bills|line Power|line Water|line Gas|line Fee"));
    EXPECT_EQ(account.toFroms_All().join(QLatin1Char('|')),
              QStringLiteral("Bank|Bonus|Corner shop|Employer|Fee|Gas|Nil|Power|Water"));
    EXPECT_EQ(account.descriptions_All().join(QLatin1Char('|')), QStringLiteral("|Bills|Pay"));
}

TEST(AccountCompletionLists, AllKeepsOneOfTextsThatDifferInCase)
{
    TLMAccount account;
    account.setEntries({edited(1, -1, "", "market", 1), edited(2, -1, "", "Market", 2),
                        edited(3, -1, "", "Item 10", 3), edited(4, -1, "", "item 9", 4)});
    account.setToFromStyle(0);
    EXPECT_EQ(account.tos_All().size(), 3);
    EXPECT_EQ(joinedList(account.preferredTos()).toLower(), QStringLiteral("item 9|item 10|market"));
}

// The cache is handed out until invalidated; a locked account offers no All or Some texts but
// keeps its Specific lists; an unknown style offers nothing and caches nothing.
TEST(AccountCompletionLists, StylesCachesAndLockedAccounts)
{
    TLMAccount account;
    account.setEntries({edited(1, -1, "Rent", "Landlord", 1)});
    EXPECT_EQ(joinedList(account.preferredTos()), QStringLiteral("Landlord"));
    account.addNewEntry(edited(2, -1, "Food", "Market", 2));
    EXPECT_EQ(joinedList(account.preferredTos()), QStringLiteral("Landlord"));
    account.invalidateCachedPreferredTos();
    EXPECT_EQ(joinedList(account.preferredTos()), QStringLiteral("Landlord|Market"));

    account.setPreferredTos({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B")});
    account.setToFromStyle(2);
    EXPECT_EQ(account.tos_Specific().size(), 3);
    EXPECT_EQ(joinedList(account.preferredTos()).toLower(), QStringLiteral("a|b|b"));

    account.setToFromStyle(3);
    account.invalidateCachedPreferredTos();
    EXPECT_EQ(joinedList(account.preferredTos()), QStringLiteral("<none>"));
    account.setToFromStyle(2);
    EXPECT_EQ(account.preferredTos()->size(), 3);

    account.setAuthenticated(false);
    account.setDescriptionsStyle(0);
    account.setPreferredDebitDescriptions({QStringLiteral("Kept")});
    account.setDescriptionsStyle(1);
    account.invalidateCachedPreferredDebitDescriptions();
    EXPECT_EQ(joinedList(account.preferredDebitDescriptions()), QString());
    EXPECT_TRUE(account.debitDescriptions_All().isEmpty());
    EXPECT_TRUE(account.toFroms_All().isEmpty());
    account.setDescriptionsStyle(2);
    account.invalidateCachedPreferredDebitDescriptions();
    EXPECT_EQ(joinedList(account.preferredDebitDescriptions()), QStringLiteral("Kept"));
}

} // namespace

/*
 * Checks the account comparators, which answer below, at or above zero, by sorting one list with
 * each of them and by comparing pairs directly. The sorting helper takes a pointer to the
 * comparator, so every case runs through the same code. A last test covers two plain properties of
 * an account.
 */
#include "model/accounts/TLMAccount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The creator is signed, so that a negative one can be tested.
std::shared_ptr<TLMAccount> makeAccount(const char *name, int32_t creator, int32_t number, double balance)
{
    auto account = std::make_shared<TLMAccount>();
    account->setName(QString::fromUtf8(name));
    account->setIdee(QVUIIDMake(creator, number));
    account->setCachedBalance(balance);
    return account;
}

using Comparator = int (TLMAccount::*)(const TLMAccount &) const;

// The list is taken by value, so each case starts from the same unsorted order.
QStringList sortedNames(QList<std::shared_ptr<TLMAccount>> accounts, Comparator compare)
{
    // Only a result below zero means "before". Counting zero as well would break the strict
    // ordering that the sort requires.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [compare](const auto &a, const auto &b) { return ((*a).*compare)(*b) < 0; });
    QStringList names;
    for (const auto &account : accounts)
        names.append(account->name());
    return names;
}

TEST(AccountComparators, ListsSortByNameIdentifierAndBalance)
{
    const QList<std::shared_ptr<TLMAccount>> accounts = {
        makeAccount("Account 10", 2, 1, 5.00),
        makeAccount("account 2", 1, 7, -3.50),
        makeAccount("Savings", -1, 9, 250.00),
        makeAccount("Account 2b", 1, 3, 0.01),
    };
    struct Case
    {
        const char *name;
        Comparator compare;
        QStringList order;
    };
    // By name, 2 comes before 10 because digit runs compare as numbers. By identifier, creator -1
    // comes before 1, where an unsigned comparison would put it last; within creator 1, number 3
    // comes before 7.
    const Case cases[] = {
        {"names, digit runs by value and letter case ignored",
         &TLMAccount::nameIsGreaterThan,
         {"account 2", "Account 2b", "Account 10", "Savings"}},
        {"names reversed",
         &TLMAccount::nameIsGreaterThan_Reversed,
         {"Savings", "Account 10", "Account 2b", "account 2"}},
        {"identifiers, creators as signed numbers, then numbers",
         &TLMAccount::ideeIsGreaterThan,
         {"Savings", "Account 2b", "account 2", "Account 10"}},
        {"identifiers reversed",
         &TLMAccount::ideeIsGreaterThan_Reversed,
         {"Account 10", "account 2", "Account 2b", "Savings"}},
        {"balances", &TLMAccount::balanceIsGreaterThan, {"account 2", "Account 2b", "Account 10", "Savings"}},
        {"balances reversed",
         &TLMAccount::balanceIsGreaterThan_Reversed,
         {"Savings", "Account 10", "Account 2b", "account 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sortedNames(accounts, c.compare), c.order);
    }
}

TEST(AccountComparators, EqualKeysAnswerZeroAndALockedAccountCountsNoBalance)
{
    // The names differ only in letter case, while identifier and balance are identical, so each
    // comparison must give zero.
    const auto a = makeAccount("Checking", 1, 1, 10.00), b = makeAccount("CHECKING", 1, 1, 10.00);
    EXPECT_EQ(a->nameIsGreaterThan(*b), 0);
    EXPECT_EQ(a->ideeIsGreaterThan(*b), 0);
    EXPECT_EQ(a->balanceIsGreaterThan_Reversed(*b), 0);

    const auto negative = makeAccount("Card", 1, 2, -5.00);
    EXPECT_EQ(a->balanceIsGreaterThan(*negative), 1);
    // From here on the account counts as 0.00 instead of its cached 10.00. That is still above
    // -5.00, but now equal to 0.00 and below the 10.00 of the other account. With the cached
    // balance the last two answers would be 1 and 0.
    a->setAuthenticated(false);
    EXPECT_EQ(a->balanceIsGreaterThan(*negative), 1);
    EXPECT_EQ(a->balanceIsGreaterThan(*makeAccount("Empty", 1, 3, 0.00)), 0);
    EXPECT_EQ(a->balanceIsGreaterThan(*b), -1);
}

// The plain accessors that sit beside the comparators: the drawer image is kept as given, and a
// null check template identifier is stored as the empty text, never as a null one.
TEST(AccountAccessors, TheDrawerImageAndTheCheckTemplateIdentifier)
{
    TLMAccount account;
    EXPECT_TRUE(account.accountsDrawerImage().isEmpty());
    account.setAccountsDrawerImage(QByteArray("png"));
    EXPECT_EQ(account.accountsDrawerImage(), QByteArray("png"));
    // A real identifier is set first, so the null one has to replace it and not merely leave a
    // default in place.
    account.setCheckPrintingTemplateID(QStringLiteral("template"));
    account.setCheckPrintingTemplateID(QString());
    // Tested separately because QString treats a null and an empty text as equal, so the
    // comparison below would pass for either.
    EXPECT_FALSE(account.checkPrintingTemplateID().isNull());
    EXPECT_EQ(account.checkPrintingTemplateID(), QStringLiteral(""));
}

} // namespace

/*
 * Checks that an account's export number follows its identifier: it stays the same when asked for
 * again, differs between accounts and finds the account again only in a list that holds it.
 */
#include "interchange/export/TLMExportAccountNumbers.h"

#include "foundation/identifiers/QVUIID.h"
#include "model/accounts/TLMAccount.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TLMAccount> accountWithIdee(int32_t creator, int32_t number)
{
    auto account = std::make_shared<TLMAccount>();
    account->setIdee(QVUIIDMake(creator, number));
    return account;
}

TEST(ExportAccountNumbers, NumbersFollowTheAccountNotItsAddress)
{
    auto first = accountWithIdee(77, 1);
    auto second = accountWithIdee(77, 2);
    // The first call gives the number; the later one must repeat it.
    const qint64 firstNumber = TLMExportAccountNumbers::numberOfAccount(*first);
    const qint64 secondNumber = TLMExportAccountNumbers::numberOfAccount(*second);
    EXPECT_GT(firstNumber, 0);
    EXPECT_NE(firstNumber, secondNumber);
    EXPECT_EQ(TLMExportAccountNumbers::numberOfAccount(*first), firstNumber);
    EXPECT_EQ(TLMExportAccountNumbers::accountWithNumber(secondNumber, {first, second}), second);

    // An account made where a removed one lived is another account.
    first.reset();
    // Made after the reset, so that it may get the memory just freed; a number tied to the address
    // would then find it.
    auto newcomer = accountWithIdee(77, 3);
    EXPECT_EQ(TLMExportAccountNumbers::accountWithNumber(firstNumber, {newcomer, second}), nullptr);
    // Numbers never given, and the choices' own values, name no account.
    for (const qint64 number : {qint64(-10), qint64(-5), qint64(-1), qint64(0), qint64(1'000'000)})
        EXPECT_EQ(TLMExportAccountNumbers::accountWithNumber(number, {newcomer, second}), nullptr) << number;
}

} // namespace

// A document for the benchmarks of work across accounts: 20 accounts, every other one in euros at
// a rate of 1.1 against the document's US dollar, holding `count` entries between them, one in ten
// a half of a transfer whose other half is in the next account. Every to/from already names the
// other half's account, so a repair of transfers finds nothing to change. The entries live in
// memory only; the balances are cached as a load leaves them.
#pragma once

#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"

#include <memory>
#include <vector>

namespace BenchAccounts {

constexpr int accountCount = 20;

inline void fill(TLMAccountsDocument &document, int count)
{
    auto dollar = std::make_shared<TLMCurrency>();
    dollar->setCode(QStringLiteral("USD"));
    auto euro = std::make_shared<TLMCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    if (!euro->setRate(1.1))
        qFatal("the rate was refused");
    document.currencies() = {dollar, euro};
    document.setCurrency(dollar);
    document.setAuthenticated(true);

    for (int a = 0; a < accountCount; ++a) {
        auto account = std::make_shared<TLMAccount>();
        account->setIdee(QVUIIDMake(0, 10000 + a));
        account->setName(QStringLiteral("Account %1").arg(a));
        account->setAccountsController(&document);
        account->setCurrency(a % 2 ? euro : dollar);
        account->setStartingBalance(100.0 * a);
        document.accounts().append(account);
    }
    // Made account by account, as a load reads them. In each register every twentieth entry sends
    // a transfer to the next account and every twentieth, ten places on, receives one from the one
    // before: one entry in ten is half of a transfer.
    const int perAccount = count / accountCount;
    std::vector<TLMAccountEntryList> sent(accountCount), received(accountCount);
    for (int a = 0; a < accountCount; ++a) {
        TLMAccount &account = *document.accounts().at(a);
        TLMAccountEntryList entries;
        entries.reserve(perAccount);
        for (int i = 0; i < perAccount; ++i) {
            const int number = a * perAccount + i;
            auto entry = TLMAccountEntry::make();
            entry->setAccount(&account);
            entry->setIdee(QVUIIDMake(0, 100000 + number));
            entry->setDate(20200101 + number % 1000);
            entry->setToFrom(QStringLiteral("Market %1").arg(number % 13));
            entry->setAmount(number % 3 ? -(12.25 + number % 100) : 40.5 + number % 50);
            entry->setIsDebit(number % 3 != 0);
            entry->setIsDeposit(number % 3 == 0);
            entry->setCleared(number % 2 == 0);
            entry->setVoid(number % 97 == 0);
            if (i % 20 == 0)
                sent[size_t(a)].append(entry);
            else if (i % 20 == 10)
                received[size_t(a)].append(entry);
            entries.append(entry);
        }
        account.setEntries(entries);
    }
    for (int a = 0; a < accountCount; ++a) {
        const TLMAccountEntryList &from = sent[size_t(a)], &to = received[size_t((a + 1) % accountCount)];
        for (qsizetype k = 0; k < from.size() && k < to.size(); ++k) {
            from.at(k)->setIsLinked(true);
            from.at(k)->setLinkedEntry(to.at(k)->idee());
            from.at(k)->setLinkedAccount(to.at(k)->account()->idee());
            from.at(k)->setToFrom(to.at(k)->account()->name());
            from.at(k)->syncToEntry(*to.at(k));
        }
    }
    for (const auto &account : document.accounts())
        account->cacheRunningBalances();
}

} // namespace BenchAccounts

// A small register for the filter tests: one account named "Checking" in a document that knows the
// categories Household (0,1) with its child Food (0,2), and Auto (0,3), and one type ATM (1,1).
// Entries are made with a description and an amount and kept in `entries`, in the order made.
#pragma once

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/filters/TLMFilterCondition.h"
#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"

#include <QStringList>

class TestFilterRegister
{
public:
    TestFilterRegister()
    {
        account.setAccountsController(&document);
        account.setName(QStringLiteral("Checking"));
        account.setIdee(QVUIIDMake(7, 1));
        auto atm = std::make_shared<TLMAccountEntryType>();
        atm->setName(QStringLiteral("ATM"));
        atm->setIdee(QVUIIDMake(1, 1));
        account.setTypes({atm});
        document.categories() = {
            std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(
                QStringLiteral("Household"), 1, {TestCategoryDictionary(QStringLiteral("Food"), 2)})),
            std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(QStringLiteral("Auto"), 3))};
    }

    std::shared_ptr<TLMAccountEntry> add(const QString &description, double amount = 0,
                                         TLMAccount *in = nullptr)
    {
        auto entry = std::make_shared<TLMAccountEntry>();
        entry->setAccount(in ? in : &account);
        entry->setIdee(QVUIIDMake(0, int32_t(entries.size()) + 1));
        entry->setDescription(description);
        entry->setAmount(amount);
        entry->setDate(20240101);
        entries.append(entry);
        return entry;
    }

    // The descriptions of the entries, in list order.
    static QString names(const TLMFilterEntryList &list)
    {
        QStringList names;
        for (const auto &entry : list)
            names.append(entry->description());
        return names.join(QLatin1Char(','));
    }

    TestAccountsDocument document;
    TLMAccount account;
    TLMFilterEntryList entries;
};

// A document for the benchmarks: it answers the database it is given and nothing else. A
// benchmark that needs more of the document derives from it and answers that.
#pragma once

#include "model/records/TLMAccountsDocumentServices.h"

// Stands in for the document services with the least that satisfies the interface: lookups find
// nothing, writes report failure without touching a database, and the lists start empty. The one
// real answer is the database handle, which has to be assigned before code that asks for
// database() runs.
class BenchDocument : public TLMAccountsDocumentServices
{
public:
    // Borrowed: this class neither opens nor closes it, so whoever assigns it must also close it.
    sqlite3 *handle = nullptr;

    sqlite3 *database() override { return handle; }
    // The same null identifier on each call, so it cannot tell new records apart.
    QVUIID nextIdee() override { return QVUIIDNull(); }
    std::shared_ptr<TLMAccountEntry> entry_LinkedEntry(const TLMAccountEntry &) override { return nullptr; }
    std::shared_ptr<TLMAccountEntry> entry_SyncToLinkedEntry(TLMAccountEntry &) override { return nullptr; }
    // False tells a caller that checks the result that nothing was stored.
    bool writeEntries(const TLMAccountEntryList &, sqlite3 *) override { return false; }
    bool updateEntries(const TLMAccountEntryList &, sqlite3 *) override { return false; }
    bool updateEntryFlagsInEntries(const TLMAccountEntryList &) override { return false; }
    bool addEntities(const QList<QVUIID> &, const QString &, sqlite3 *) override { return false; }
    std::shared_ptr<TLMAccountEntryCategory> categoryWithIdee(const QVUIID &) override { return nullptr; }
    std::shared_ptr<TLMAccountEntryCategory> categoryWithName(const QString &) override { return nullptr; }
    std::shared_ptr<TLMAccountEntryCategory> categoryWithFullName(const QString &) override
    {
        return nullptr;
    }
    std::shared_ptr<TLMAccountEntryCategory> addCategoryWithFullName(const QString &) override
    {
        return nullptr;
    }
    bool categoryIsInUse(const TLMAccountEntryCategory &) override { return false; }
    TLMAccountEntryCategoryList allCategories() override { return {}; }
    // Returned by reference, so the list must be a member, and what a caller adds stays for later
    // calls on this document.
    TLMCurrencyList &currencies() override { return m_currencies; }
    std::shared_ptr<TLMCurrency> currency() override { return nullptr; }
    std::shared_ptr<TLMCurrency> currencyWithCode(const QString &) override { return nullptr; }
    TLMCheckAddressList &checkAddresses() override { return m_checkAddresses; }
    TLMCheckToList &checkTos() override { return m_checkTos; }
    std::shared_ptr<TLMAccountPreferences> accountPreferencesForAccountWithIdee(const QVUIID &) override
    {
        return nullptr;
    }
    void removeAccountPreferencesForAccountWithIdee(const QVUIID &) override {}

private:
    TLMCurrencyList m_currencies;
    TLMCheckAddressList m_checkAddresses;
    TLMCheckToList m_checkTos;
};

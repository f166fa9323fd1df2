// A folder of an account: entries of the account kept apart from its register. The folder's
// entries still belong to the account and count in its balances, check numbers and completion
// lists; the account walks them after its own list. Here the folder holds what the register needs:
// its identifier, its account and its entries in memory.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>

#include <memory>

class TLMAccount;
class TLMAccountEntry;

class TLMAccountFolder
{
public:
    TLMAccountFolder();
    TLMAccountFolder(const TLMAccountFolder &) = delete;
    TLMAccountFolder &operator=(const TLMAccountFolder &) = delete;

    QVUIID idee() const { return m_idee; }
    void setIdee(const QVUIID &idee) { m_idee = idee; }
    // The owning account; not owned.
    TLMAccount *account() const { return m_account; }
    void setAccount(TLMAccount *account) { m_account = account; }

    // The folder's entries, in the order they were filed; the account adds to and removes from it.
    QList<std::shared_ptr<TLMAccountEntry>> &entries() { return m_entries; }
    void setEntries(const QList<std::shared_ptr<TLMAccountEntry>> &entries) { m_entries = entries; }

private:
    QVUIID m_idee;
    TLMAccount *m_account = nullptr;
    QList<std::shared_ptr<TLMAccountEntry>> m_entries;
};

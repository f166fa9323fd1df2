// The records of a document changed since a moment, gathered from what the document holds: its
// accounts, categories and currencies, and every account's entry types, entries, schedules and
// summaries. A record counts when its modification date is at or after the moment.
#pragma once

#include "model/accounts/TLMAccount.h"
#include "model/records/TLMAccountsDocumentServices.h"

#include <QList>

#include <cstdint>
#include <memory>

class TLMAccountsDocument;
class TLMAccountSchedule;
class TLMAccountSummary;

// The changed records of each kind, each list in the order of its source.
struct TLMSyncModifiedRecords
{
    QList<std::shared_ptr<TLMAccount>> accounts;
    TLMAccountEntryCategoryList categories;
    TLMCurrencyList currencies;
    TLMAccountEntryTypeList types;
    TLMAccountEntryList entries;
    QList<std::shared_ptr<TLMAccountSchedule>> schedules;
    QList<std::shared_ptr<TLMAccountSummary>> summaries;
};

class TLMSync
{
public:
    TLMSync() = default;
    // The document is not owned; it must outlive this object or be replaced first.
    explicit TLMSync(TLMAccountsDocument *accountsController) : m_accountsController(accountsController) {}

    TLMAccountsDocument *accountsController() const { return m_accountsController; }
    void setAccountsController(TLMAccountsDocument *accountsController)
    {
        m_accountsController = accountsController;
    }

    // The records modified at or after `date` (seconds since 1 January 2001). Currencies keep their
    // modification date only in their rows, so theirs is read from the document's database; a
    // failed read adds its error to the calling thread's scope and leaves the currencies out.
    // Without a document every list is empty.
    [[nodiscard]] TLMSyncModifiedRecords modifiedSinceDate(int32_t date) const;
    // A sync of this object's own does nothing: the peer sync and the direct merges do the work.
    [[nodiscard]] bool sync() const { return false; }

private:
    TLMAccountsDocument *m_accountsController = nullptr;
};

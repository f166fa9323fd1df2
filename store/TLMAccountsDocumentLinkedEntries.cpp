// The two halves of transfers. An entry that is one half names the other half and its account; the
// other half is found in that account whether or not it takes part in All Accounts, and, when the
// account is gone or lacks it, among the All Accounts entries. Repairing the to/from of many
// transfers at once looks the halves up through indexes built once for the run, so that a document
// of many transfers is repaired in one pass over its entries.
#include "store/TLMAccountsDocument.h"

#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "sqlite/QVsqlite3Savepoint.h"

#include <QHash>

#include <optional>
#include <unordered_map>

namespace {

using EntryPointer = std::shared_ptr<TLMAccountEntry>;

quint64 keyOf(const QVUIID &idee)
{
    return (quint64(quint32(idee.creator)) << 32) | quint32(idee.number);
}

// Calls `visit` with every entry of the account as it is held, own list first, then each folder's.
template <typename Visit> void forEachHeldEntry(TLMAccount &account, Visit visit)
{
    for (const auto &entry : account.entries())
        visit(entry);
    for (const auto &folder : account.folders()) {
        for (const auto &entry : folder->entries())
            visit(entry);
    }
}

// Entries by identifier, the first of equal identifiers kept, as a walk in list order meets them.
// It points into the lists it was built from, which must not change while it is used.
class EntryIndex
{
public:
    void reserve(qsizetype count) { m_entries.reserve(count); }
    void add(const EntryPointer &entry)
    {
        const EntryPointer *&slot = m_entries[keyOf(entry->idee())];
        if (!slot)
            slot = &entry;
    }
    const EntryPointer *find(const QVUIID &idee) const { return m_entries.value(keyOf(idee), nullptr); }

private:
    QHash<quint64, const EntryPointer *> m_entries;
};

// The lookups of one repair run: an index per account asked for, and one of the All Accounts
// entries, each built the first time it is needed.
class LinkedEntryFinder
{
public:
    explicit LinkedEntryFinder(TLMAccountsDocument &document) : m_document(document) {}

    const EntryPointer *linkedEntry(const TLMAccountEntry &entry)
    {
        if (!entry.isLinked())
            return nullptr;
        if (TLMAccount *account = linkedAccount(entry.linkedAccount())) {
            if (const EntryPointer *found = indexOf(*account).find(entry.linkedEntry()))
                return found;
        }
        if (!m_allAccountsIndex) {
            m_allAccountsEntries = m_document.allAccountsEntries();
            m_allAccountsIndex.emplace();
            m_allAccountsIndex->reserve(m_allAccountsEntries.size());
            for (const auto &each : std::as_const(m_allAccountsEntries))
                m_allAccountsIndex->add(each);
        }
        return m_allAccountsIndex->find(entry.linkedEntry());
    }

private:
    TLMAccount *linkedAccount(const QVUIID &idee)
    {
        const auto [place, added] = m_accounts.try_emplace(keyOf(idee), nullptr);
        if (added)
            place->second = m_document.accountWithIdee(idee).get();
        return place->second;
    }
    const EntryIndex &indexOf(TLMAccount &account)
    {
        const auto [place, added] = m_indexes.try_emplace(&account);
        if (added) {
            place->second.reserve(account.entries().size());
            forEachHeldEntry(account, [&](const EntryPointer &entry) { place->second.add(entry); });
        }
        return place->second;
    }

    TLMAccountsDocument &m_document;
    std::unordered_map<quint64, TLMAccount *> m_accounts;
    std::unordered_map<const TLMAccount *, EntryIndex> m_indexes;
    TLMAccountEntryList m_allAccountsEntries;
    std::optional<EntryIndex> m_allAccountsIndex;
};

// Gives the account's linked entries their other halves' account names; answers those changed with
// their old to/froms.
void collectToFromRepairs(TLMAccount &account, LinkedEntryFinder &finder, TLMAccountEntryList &changed,
                          QStringList &oldToFroms)
{
    forEachHeldEntry(account, [&](const EntryPointer &entry) {
        if (!entry->isLinked())
            return;
        const EntryPointer *other = finder.linkedEntry(*entry);
        const TLMAccount *otherAccount = other ? (*other)->account() : nullptr;
        if (!otherAccount)
            return;
        const QString name = otherAccount->name();
        if (entry->toFrom() == name)
            return;
        oldToFroms.append(entry->toFrom());
        changed.append(entry);
        entry->setToFrom(name);
    });
}

} // namespace

std::shared_ptr<TLMAccount> TLMAccountsDocument::entry_LinkedAccount(const TLMAccountEntry &entry) const
{
    return entry.isLinked() ? accountWithIdee(entry.linkedAccount()) : nullptr;
}

std::shared_ptr<TLMAccountEntry> TLMAccountsDocument::entry_LinkedEntry(const TLMAccountEntry &entry)
{
    if (!entry.isLinked())
        return nullptr;
    if (const auto account = accountWithIdee(entry.linkedAccount())) {
        if (auto found = account->entryWithIdee(entry.linkedEntry()))
            return found;
    }
    // A stale account identifier: only the All Accounts members are searched.
    return entryWithIdee(entry.linkedEntry());
}

TLMAccountEntryList TLMAccountsDocument::entries_LinkedEntries(const TLMAccountEntryList &entries)
{
    LinkedEntryFinder finder(*this);
    TLMAccountEntryList linked;
    for (const auto &entry : entries) {
        if (const EntryPointer *other = finder.linkedEntry(*entry))
            linked.append(*other);
    }
    return linked;
}

std::shared_ptr<TLMAccountEntry> TLMAccountsDocument::entry_SyncToLinkedEntry(TLMAccountEntry &entry)
{
    auto other = entry_LinkedEntry(entry);
    if (other)
        entry.syncToEntry(*other);
    return other;
}

namespace {

// Stores the repaired entries in one savepoint; after a failure their to/froms go back, so that
// what the register shows is what the database holds.
bool writeToFromRepairs(TLMAccountsDocument &document, const TLMAccountEntryList &changed,
                        const QStringList &oldToFroms)
{
    if (changed.isEmpty())
        return true;
    if (document.updateEntries(changed, document.database()))
        return true;
    for (qsizetype i = 0; i < changed.size(); ++i)
        changed.at(i)->setToFrom(oldToFroms.at(i));
    return false;
}

} // namespace

bool TLMAccountsDocument::account_SyncLinkedEntries(TLMAccount &account)
{
    LinkedEntryFinder finder(*this);
    TLMAccountEntryList changed;
    QStringList oldToFroms;
    collectToFromRepairs(account, finder, changed, oldToFroms);
    return writeToFromRepairs(*this, changed, oldToFroms);
}

bool TLMAccountsDocument::accounts_SyncLinkedEntries()
{
    // One run for every account, written as one batch: the indexes are built once, and the repair
    // is stored whole or not at all.
    LinkedEntryFinder finder(*this);
    TLMAccountEntryList changed;
    QStringList oldToFroms;
    for (const auto &account : std::as_const(m_accounts))
        collectToFromRepairs(*account, finder, changed, oldToFroms);
    return writeToFromRepairs(*this, changed, oldToFroms);
}

// The two halves of transfers. An entry that is one half names the other half and its account; the
// other half is found in that account whether or not it takes part in All Accounts, and, when the
// account is gone or lacks it, among the All Accounts entries.
//
// Repairing the to/from of every transfer looks the halves up together: each entry is read once,
// keeping its identifier, and the identifiers wanted from an account are then found in one walk of
// its kept identifiers, so that a document of many transfers is repaired without a search per
// transfer and without reading its entries twice.
#include "store/document/TLMAccountsDocument.h"

#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"

#include <QHash>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

using EntryPointer = std::shared_ptr<TLMAccountEntry>;

quint64 keyOf(const QVUIID &idee)
{
    return (quint64(quint32(idee.creator)) << 32) | quint32(idee.number);
}

// Entries lie apart in memory: a walk over many asks for the one a few places ahead, so that it is
// on its way while the current one is read.
void prefetchAhead(const TLMAccountEntryList &list, qsizetype place)
{
    if (place + 8 < list.size())
        __builtin_prefetch(list.at(place + 8).get());
}

// The identifiers of an account's entries in the order its lists hold them (own list, then each
// folder's), read once from the entries; an identifier's place leads back to its entry. Valid
// while the lists are not changed.
struct HeldKeys
{
    std::vector<quint64> keys;
    // Each list with the place of its first entry.
    std::vector<std::pair<size_t, const TLMAccountEntryList *>> lists;

    const EntryPointer *entryAt(size_t place) const
    {
        auto list = lists.rbegin();
        while (list->first > place)
            ++list;
        return &list->second->at(qsizetype(place - list->first));
    }
};

// An entry that is one half of a transfer, as its list holds it, with the identifiers it names.
struct Transfer
{
    const EntryPointer *entry;
    QVUIID account;
    quint64 half;
};

// The other half found for a transfer and the account it points back at; null for none.
struct Half
{
    const EntryPointer *entry = nullptr;
    const TLMAccount *account = nullptr;
};

// The identifiers wanted from one account, each with the place of the first entry found to carry
// it. Every entry of the account is looked up here and most are not wanted, so the table is a
// small open-addressed one that answers a miss in a probe or two.
class WantedIdentifiers
{
public:
    static constexpr size_t notFound = SIZE_MAX;

    explicit WantedIdentifiers(const std::vector<quint64> &keys)
    {
        size_t size = 16;
        while (size < keys.size() * 2)
            size *= 2;
        m_slots.resize(size);
        m_mask = size - 1;
        for (const quint64 key : keys) {
            Slot &slot = probe(key);
            if (!slot.used) {
                slot.key = key;
                slot.used = true;
                ++m_missing;
            }
        }
    }
    // Takes the place as its identifier's when that is wanted and not found yet; false once every
    // identifier is found.
    bool offer(quint64 key, size_t place)
    {
        Slot &slot = probe(key);
        if (slot.used && slot.place == notFound) {
            slot.place = place;
            --m_missing;
        }
        return m_missing > 0;
    }
    size_t found(quint64 key) { return probe(key).place; }

private:
    struct Slot
    {
        quint64 key = 0;
        size_t place = notFound;
        bool used = false;
    };
    // The key's slot, or the free one where it would go.
    Slot &probe(quint64 key)
    {
        size_t place = size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
        while (m_slots[place].used && m_slots[place].key != key)
            place = (place + 1) & m_mask;
        return m_slots[place];
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_missing = 0;
};

// Finds the other halves of many entries at once, as entry_LinkedEntry finds each.
class LinkedEntryResolver
{
public:
    explicit LinkedEntryResolver(TLMAccountsDocument &document) : m_document(document) {}

    // Reads the account's entries once, keeping their identifiers for the look-ups, and appends
    // its linked entries to `transfers`.
    void addAccount(TLMAccount &account, std::vector<Transfer> &transfers) { read(account, &transfers); }

    // The other half of each transfer, in order.
    std::vector<Half> resolve(const std::vector<Transfer> &transfers)
    {
        // The transfers by the account they name. The identifiers wanted from each are looked for
        // in one walk of its identifiers, and the first entry of an identifier is its half, as a
        // look-up in list order finds it.
        std::vector<TLMAccount *> accounts;
        std::vector<std::vector<quint64>> wanted;
        std::unordered_map<TLMAccount *, size_t> indexOfAccount;
        std::vector<size_t> accountOf(transfers.size(), SIZE_MAX);
        for (size_t i = 0; i < transfers.size(); ++i) {
            TLMAccount *account = accountWithIdee(transfers[i].account);
            if (!account)
                continue;
            const auto [place, added] = indexOfAccount.try_emplace(account, accounts.size());
            if (added) {
                accounts.push_back(account);
                wanted.emplace_back();
            }
            accountOf[i] = place->second;
            wanted[place->second].push_back(transfers[i].half);
        }
        std::vector<WantedIdentifiers> tables;
        std::vector<const HeldKeys *> held;
        tables.reserve(accounts.size());
        for (size_t a = 0; a < accounts.size(); ++a) {
            WantedIdentifiers &table = tables.emplace_back(wanted[a]);
            const HeldKeys &keys = *held.emplace_back(&heldKeysOf(*accounts[a]));
            for (size_t place = 0; place < keys.keys.size(); ++place) {
                if (!table.offer(keys.keys[place], place))
                    break;
            }
        }
        std::vector<Half> halves(transfers.size());
        for (size_t i = 0; i < transfers.size(); ++i) {
            const size_t a = accountOf[i];
            const size_t place =
                a != SIZE_MAX ? tables[a].found(transfers[i].half) : WantedIdentifiers::notFound;
            const EntryPointer *half = place != WantedIdentifiers::notFound
                                           ? held[a]->entryAt(place)
                                           : amongAllAccounts(transfers[i].half);
            if (half)
                halves[i] = {half, (*half)->account()};
        }
        return halves;
    }

private:
    const HeldKeys &read(TLMAccount &account, std::vector<Transfer> *transfers)
    {
        HeldKeys &held = m_held[&account];
        const auto readList = [&](const TLMAccountEntryList &list) {
            held.lists.emplace_back(held.keys.size(), &list);
            for (qsizetype place = 0; place < list.size(); ++place) {
                prefetchAhead(list, place);
                const EntryPointer &entry = list.at(place);
                held.keys.push_back(keyOf(entry->idee()));
                if (transfers && entry->isLinked())
                    transfers->push_back({&entry, entry->linkedAccount(), keyOf(entry->linkedEntry())});
            }
        };
        held.keys.reserve(size_t(account.entries().size()));
        readList(account.entries());
        for (const auto &folder : account.folders())
            readList(std::as_const(folder->entries()));
        return held;
    }
    const HeldKeys &heldKeysOf(TLMAccount &account)
    {
        const auto found = m_held.find(&account);
        return found != m_held.end() ? found->second : read(account, nullptr);
    }
    TLMAccount *accountWithIdee(const QVUIID &idee)
    {
        const auto [place, added] = m_accounts.try_emplace(keyOf(idee), nullptr);
        if (added)
            place->second = m_document.accountWithIdee(idee).get();
        return place->second;
    }
    // The first All Accounts entry of that identifier; only halves whose account is gone or
    // lacks them are looked for here, so the index is built only when one is.
    const EntryPointer *amongAllAccounts(quint64 key)
    {
        if (!m_allAccountsIndex) {
            m_allAccountsEntries = m_document.allAccountsEntries();
            m_allAccountsIndex.emplace();
            m_allAccountsIndex->reserve(m_allAccountsEntries.size());
            for (const auto &entry : std::as_const(m_allAccountsEntries)) {
                const EntryPointer *&slot = (*m_allAccountsIndex)[keyOf(entry->idee())];
                if (!slot)
                    slot = &entry;
            }
        }
        return m_allAccountsIndex->value(key, nullptr);
    }

    TLMAccountsDocument &m_document;
    std::unordered_map<const TLMAccount *, HeldKeys> m_held;
    std::unordered_map<quint64, TLMAccount *> m_accounts;
    TLMAccountEntryList m_allAccountsEntries;
    std::optional<QHash<quint64, const EntryPointer *>> m_allAccountsIndex;
};

// Gives the linked entries of the accounts the names of their other halves' accounts and stores
// the entries that changed in one savepoint. After a failed write their to/froms go back, so that
// what the register shows is what the database holds.
bool repairToFroms(TLMAccountsDocument &document, const QList<TLMAccount *> &accounts)
{
    LinkedEntryResolver resolver(document);
    std::vector<Transfer> transfers;
    for (TLMAccount *account : accounts)
        resolver.addAccount(*account, transfers);
    const std::vector<Half> halves = resolver.resolve(transfers);
    TLMAccountEntryList changed;
    QStringList oldToFroms;
    for (size_t i = 0; i < transfers.size(); ++i) {
        if (!halves[i].account)
            continue;
        const EntryPointer &entry = *transfers[i].entry;
        const QString name = halves[i].account->name();
        if (entry->toFrom() == name)
            continue;
        oldToFroms.append(entry->toFrom());
        changed.append(entry);
        entry->setToFrom(name);
    }
    if (changed.isEmpty() || document.updateEntries(changed, document.database()))
        return true;
    for (qsizetype i = 0; i < changed.size(); ++i)
        changed.at(i)->setToFrom(oldToFroms.at(i));
    return false;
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
    std::vector<Transfer> transfers;
    for (const auto &entry : entries) {
        if (entry->isLinked())
            transfers.push_back({&entry, entry->linkedAccount(), keyOf(entry->linkedEntry())});
    }
    TLMAccountEntryList linked;
    for (const Half &half : LinkedEntryResolver(*this).resolve(transfers)) {
        if (half.entry)
            linked.append(*half.entry);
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

bool TLMAccountsDocument::account_SyncLinkedEntries(TLMAccount &account)
{
    return repairToFroms(*this, {&account});
}

bool TLMAccountsDocument::accounts_SyncLinkedEntries()
{
    // Every account in one run, stored as one batch: the halves are found together, and the
    // repair is stored whole or not at all.
    QList<TLMAccount *> accounts;
    for (const auto &account : std::as_const(m_accounts))
        accounts.append(account.get());
    return repairToFroms(*this, accounts);
}

#include "store/rows/TLMLinkedHalves.h"

#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"

namespace {

quint64 keyOf(const QVUIID &idee)
{
    return (quint64(uint32_t(idee.creator)) << 32) | uint32_t(idee.number);
}

} // namespace

const TLMLinkedHalves::Index &TLMLinkedHalves::indexOf(TLMAccount &account)
{
    const auto [place, added] = m_indexes.try_emplace(&account);
    if (added) {
        Index &index = place->second;
        // The first entry of an identifier wins, the own list before the folders', as a look-up
        // in list order finds it.
        const auto add = [&index](const QList<std::shared_ptr<TLMAccountEntry>> &list) {
            for (const auto &entry : list) {
                const quint64 key = keyOf(entry->idee());
                if (!index.contains(key))
                    index.insert(key, entry);
            }
        };
        index.reserve(account.entries().size());
        add(account.entries());
        for (const auto &folder : account.folders())
            add(folder->entries());
    }
    return place->second;
}

std::shared_ptr<TLMAccountEntry> TLMLinkedHalves::of(const TLMAccountEntry &entry)
{
    if (!entry.isLinked())
        return nullptr;
    if (const auto account = m_document.accountWithIdee(entry.linkedAccount())) {
        if (auto found = indexOf(*account).value(keyOf(entry.linkedEntry())))
            return found;
    }
    // A stale account identifier: only the All Accounts members are searched.
    return m_document.entryWithIdee(entry.linkedEntry());
}

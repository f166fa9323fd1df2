// The other halves of transfers for a command over many entries. Each look-up finds what
// TLMAccountsDocument::entry_LinkedEntry finds (the first entry of the identifier in the linked
// account's own list, then its folders', else among all accounts), but an account's lists are walked
// once, on its first look-up, instead of once per entry. The answers hold while the accounts' lists
// stay as they were when first looked at.
#pragma once

#include <QHash>

#include <memory>
#include <unordered_map>

class TLMAccount;
class TLMAccountEntry;
class TLMAccountsDocument;

class TLMLinkedHalves
{
public:
    explicit TLMLinkedHalves(TLMAccountsDocument &document) : m_document(document) {}

    // The other half of `entry`; null when it is no transfer or its half is nowhere.
    std::shared_ptr<TLMAccountEntry> of(const TLMAccountEntry &entry);

private:
    using Index = QHash<quint64, std::shared_ptr<TLMAccountEntry>>;
    const Index &indexOf(TLMAccount &account);

    TLMAccountsDocument &m_document;
    std::unordered_map<const TLMAccount *, Index> m_indexes;
};

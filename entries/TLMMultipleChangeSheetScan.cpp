#include "entries/TLMMultipleChangeSheetScan.h"

#include "foundation/identifiers/QVUIID.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/TLMAccountsDocument.h"

namespace {

constexpr qsizetype prefetchDistance = 16;

// The two cache lines of an entry that the scan reads: its flags and lines, and its category.
inline void prefetch(const TLMAccountEntry *entry)
{
    __builtin_prefetch(entry);
    __builtin_prefetch(reinterpret_cast<const char *>(entry) + 64);
}

TLMMultipleChangeFacts::Mixed mixedOf(qsizetype count, qsizetype total)
{
    using Mixed = TLMMultipleChangeFacts::Mixed;
    return count == 0 ? Mixed::off : count == total ? Mixed::on : Mixed::mixed;
}

} // namespace

TLMMultipleChangeFacts TLMMultipleChangeScan(const QList<TLMAccountEntry *> &entries,
                                             TLMAccountsDocument &document)
{
    TLMMultipleChangeFacts facts;
    if (entries.isEmpty())
        return facts;
    const TLMAccountEntry &reference = *entries.first();
    const QString toFrom = reference.toFrom();
    const QString description = reference.description();
    const QVUIID category = reference.category();
    bool firstTransferAccount = true;
    qsizetype cleared = 0, taxDeductible = 0;
    const TLMAccountEntry *previous = &reference;
    const qsizetype count = entries.size();
    for (qsizetype index = 0; index < count; ++index) {
        TLMAccountEntry *entry = entries[index];
        // The entries lie scattered on the heap in register order: fetching a few ahead keeps the
        // walk from waiting on memory for each one.
        if (index + prefetchDistance < count)
            prefetch(entries[index + prefetchDistance]);
        if (entry->isDeposit() != previous->isDeposit())
            facts.sameKind = false;
        previous = entry;
        // Only a linked entry has an other half to look up; most have none.
        const std::shared_ptr<TLMAccountEntry> other =
            entry->isLinked() ? document.entry_LinkedEntry(*entry) : nullptr;
        const bool reconciled = entry->reconciled() || (other && other->reconciled());
        if (reconciled)
            facts.noneReconciled = false;
        if (reconciled || !entry->splitLineItems().isEmpty())
            facts.amountChangeable = false;
        if (facts.oneTransferAccount) {
            TLMAccount *account = other ? other->account() : nullptr;
            if (firstTransferAccount) {
                facts.transferAccount = account;
                firstTransferAccount = false;
            } else if (account != facts.transferAccount) {
                facts.oneTransferAccount = false;
                facts.transferAccount = nullptr;
            }
        }
        if (!other && facts.sameToFrom && entry->toFrom() != toFrom)
            facts.sameToFrom = false;
        if (facts.sameDescription && entry->description() != description)
            facts.sameDescription = false;
        if (facts.sameCategory && !QVUIIDEqual(entry->category(), category))
            facts.sameCategory = false;
        cleared += entry->cleared() ? 1 : 0;
        taxDeductible += entry->isTaxDeductible() ? 1 : 0;
    }
    if (!facts.sameKind) {
        facts.amountChangeable = false;
        facts.oneTransferAccount = false;
        facts.transferAccount = nullptr;
    }
    facts.cleared = mixedOf(cleared, entries.size());
    facts.taxDeductible = mixedOf(taxDeductible, entries.size());
    return facts;
}

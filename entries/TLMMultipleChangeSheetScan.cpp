#include "entries/TLMMultipleChangeSheetScan.h"

#include "foundation/identifiers/QVUIID.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryPrefetch.h"
#include "store/TLMAccountsDocument.h"

namespace {

// Texts often share their characters (read once, or set by one change): the same characters are
// equal without reading them.
inline bool sameText(const QString &text, const QString &other)
{
    return (text.constData() == other.constData() && text.size() == other.size()) || text == other;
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
    const QString &toFrom = reference.toFrom();
    const QString &description = reference.description();
    const QVUIID category = reference.category();
    const bool deposit = reference.isDeposit();
    bool firstTransferAccount = true;
    qsizetype cleared = 0, taxDeductible = 0;
    const qsizetype count = entries.size();
    TLMAccountEntry *const *each = entries.constData();
    for (qsizetype index = 0; index < count; ++index) {
        const TLMAccountEntry *entry = each[index];
        // The entries lie scattered on the heap in register order: fetching a few ahead keeps the
        // walk from waiting on memory for each one.
        if (index + TLMAccountEntryReadAhead < count)
            TLMPrefetchAccountEntry(each[index + TLMAccountEntryReadAhead]);
        // The flags are read once; every kind and state below is one of their bits.
        const int32_t flags = entry->entryFlags();
        if (bool(flags & TLMAccountEntry::DepositFlag) != deposit)
            facts.sameKind = false;
        cleared += (flags & TLMAccountEntry::ClearedFlag) ? 1 : 0;
        taxDeductible += (flags & TLMAccountEntry::TaxDeductibleFlag) ? 1 : 0;
        if (facts.sameCategory) {
            const QVUIID own = entry->category();
            facts.sameCategory = own.creator == category.creator && own.number == category.number;
        }
        // Only a linked entry has an other half to look up; most have none.
        const std::shared_ptr<TLMAccountEntry> other =
            (flags & TLMAccountEntry::LinkedFlag) ? document.entry_LinkedEntry(*entry) : nullptr;
        const bool reconciled = (flags & TLMAccountEntry::ReconciledFlag) || (other && other->reconciled());
        if (reconciled)
            facts.noneReconciled = false;
        if (reconciled || (facts.amountChangeable && !entry->splitLineItems().isEmpty()))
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
        if (!other && facts.sameToFrom && !sameText(entry->toFrom(), toFrom))
            facts.sameToFrom = false;
        if (facts.sameDescription && !sameText(entry->description(), description))
            facts.sameDescription = false;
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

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

// How far ahead the walk asks for entries once it reads only their flags and category.
constexpr qsizetype flagsReadAhead = 48;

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
    const int32_t referenceFlags = reference.entryFlags();
    // The flags of every entry gathered: the bits set in any, and those in which any differs from
    // the reference's.
    int32_t anyFlags = 0, differingFlags = 0;
    qsizetype cleared = 0, taxDeductible = 0;
    // What the flags alone cannot tell: a split entry, a reconciled other half.
    bool split = false, otherReconciled = false;
    bool firstTransferAccount = true;
    // Whether an entry without an other half still has to be read beyond its flags and category:
    // while a text may still be shared, or the amount may still change together. Most selections
    // settle both within a few entries, and the rest of the walk reads one stretch of each entry.
    bool readsMore = true;
    const qsizetype count = entries.size();
    TLMAccountEntry *const *each = entries.constData();
    for (qsizetype index = 0; index < count; ++index) {
        const TLMAccountEntry *entry = each[index];
        // The entries lie scattered on the heap in register order: fetching a few ahead keeps the
        // walk from waiting on memory for each one. Once only the flags and category are read, the
        // one line that holds them is enough, asked for further ahead as each step is short.
        if (readsMore) {
            if (index + TLMAccountEntryReadAhead < count)
                TLMPrefetchAccountEntry(each[index + TLMAccountEntryReadAhead]);
        } else if (index + flagsReadAhead < count) {
            each[index + flagsReadAhead]->prefetchFlags();
        }
        // The flags are read once; every kind and state below is one of their bits.
        const int32_t flags = entry->entryFlags();
        anyFlags |= flags;
        differingFlags |= flags ^ referenceFlags;
        cleared += (flags & TLMAccountEntry::ClearedFlag) ? 1 : 0;
        taxDeductible += (flags & TLMAccountEntry::TaxDeductibleFlag) ? 1 : 0;
        const QVUIID own = entry->category();
        facts.sameCategory &= own.creator == category.creator && own.number == category.number;
        if (!(flags & TLMAccountEntry::LinkedFlag) && !readsMore) {
            // Without an other half its transfer account is none, which ends any other shared so far.
            if (facts.transferAccount) {
                facts.oneTransferAccount = false;
                facts.transferAccount = nullptr;
            }
            continue;
        }
        // Only a linked entry has an other half to look up; most have none.
        const std::shared_ptr<TLMAccountEntry> other =
            (flags & TLMAccountEntry::LinkedFlag) ? document.entry_LinkedEntry(*entry) : nullptr;
        if (other && other->reconciled())
            otherReconciled = true;
        const bool amountMayChange = !(differingFlags & TLMAccountEntry::DepositFlag) &&
                                     !(anyFlags & TLMAccountEntry::ReconciledFlag) && !otherReconciled && !split;
        if (amountMayChange && !entry->splitLineItems().isEmpty())
            split = true;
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
        readsMore = facts.sameToFrom || facts.sameDescription || (amountMayChange && !split);
    }
    facts.sameKind = !(differingFlags & TLMAccountEntry::DepositFlag);
    facts.noneReconciled = !(anyFlags & TLMAccountEntry::ReconciledFlag) && !otherReconciled;
    facts.amountChangeable = facts.sameKind && facts.noneReconciled && !split;
    if (!facts.sameKind) {
        facts.oneTransferAccount = false;
        facts.transferAccount = nullptr;
    }
    facts.cleared = mixedOf(cleared, entries.size());
    facts.taxDeductible = mixedOf(taxDeductible, entries.size());
    return facts;
}

#include "entries/TLMMultipleChangeSheetScan.h"

#include "foundation/identifiers/QVUIID.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryPrefetch.h"
#include "model/entries/TLMAccountEntryStore.h"
#include "store/document/TLMAccountsDocument.h"

#include <algorithm>

namespace {

// Texts often share their characters (read once, or set by one change): the same characters are
// equal without reading them.
inline bool sameText(const QString &text, const QString &other)
{
    return (text.constData() == other.constData() && text.size() == other.size()) || text == other;
}

// How far ahead the walk asks for summaries once it reads nothing else.
constexpr qsizetype summariesReadAhead = 48;

TLMMultipleChangeFacts::Mixed mixedOf(qsizetype count, qsizetype total)
{
    using Mixed = TLMMultipleChangeFacts::Mixed;
    return count == 0 ? Mixed::off : count == total ? Mixed::on : Mixed::mixed;
}

// What the flags and categories of entries tell, gathered: the bits set in any flags, those in which
// any differs from the reference's, the cleared and tax-deductible ones, whether every category is
// the reference's, and whether any entry is split.
struct Tally
{
    int32_t anyFlags = 0, differingFlags = 0;
    qsizetype cleared = 0, taxDeductible = 0, count = 0;
    bool sameCategory = true, split = false;

    void add(int32_t flags, bool ofCategory, int32_t referenceFlags)
    {
        anyFlags |= flags;
        differingFlags |= flags ^ referenceFlags;
        cleared += (flags & TLMAccountEntry::ClearedFlag) ? 1 : 0;
        taxDeductible += (flags & TLMAccountEntry::TaxDeductibleFlag) ? 1 : 0;
        sameCategory &= ofCategory;
        ++count;
    }
    void add(const Tally &other)
    {
        anyFlags |= other.anyFlags;
        differingFlags |= other.differingFlags;
        cleared += other.cleared;
        taxDeductible += other.taxDeductible;
        sameCategory &= other.sameCategory;
        split |= other.split;
        count += other.count;
    }
};

// One pass over the entries, the first of which is the reference entry.
class Scan
{
public:
    Scan(const TLMAccountEntry &reference, TLMAccountsDocument &document)
        : m_document(document), m_toFrom(reference.toFrom()), m_description(reference.description()),
          m_category(reference.category()), m_referenceFlags(reference.entryFlags())
    {
    }

    TLMMultipleChangeFacts run(const QList<TLMAccountEntry *> &entries);

private:
    // What the summary (or, without one, the entry) tells of every entry: flags and category. The
    // flags are answered; every kind and state is one of their bits.
    int32_t readFlags(const TLMAccountEntry &entry, const TLMAccountEntrySummary *summary)
    {
        const int32_t flags = summary ? summary->entryFlags : entry.entryFlags();
        m_all.add(flags, (summary ? summary->category : entry.category()) == m_category, m_referenceFlags);
        return flags;
    }
    // Whether the amount may still change together, as far as the entries so far tell.
    bool amountMayChange() const
    {
        return !(m_all.differingFlags & TLMAccountEntry::DepositFlag) &&
               !(m_all.anyFlags & TLMAccountEntry::ReconciledFlag) && !m_otherReconciled && !m_all.split;
    }
    // Whether the entry has split lines, from its summary where it has one.
    static bool hasSplitLines(const TLMAccountEntry &entry, const TLMAccountEntrySummary *summary)
    {
        return summary ? summary->hasSplitLines : !entry.splitLineItems().isEmpty();
    }
    // An entry without an other half, once no text is shared any more. A summary tells at no cost
    // whether the entry is split; an entry without one is read for its lines only while the amount
    // may still change together. Its transfer account is none, which ends any other shared so far.
    void readWithoutOtherHalf(const TLMAccountEntry &entry, const TLMAccountEntrySummary *summary)
    {
        if (summary ? summary->hasSplitLines
                    : !m_all.split && amountMayChange() && !entry.splitLineItems().isEmpty())
            m_all.split = true;
        if (m_facts.transferAccount) {
            m_facts.oneTransferAccount = false;
            m_facts.transferAccount = nullptr;
        }
    }
    // A run of entries without other halves, read from their summaries: their transfer account is
    // none, which ends any other shared so far.
    void handOver(Tally &tally)
    {
        if (tally.count == 0)
            return;
        m_all.add(tally);
        m_facts.oneTransferAccount = m_facts.oneTransferAccount && !m_facts.transferAccount;
        m_facts.transferAccount = nullptr;
        tally = Tally();
    }
    // An entry read beyond its summary: its other half, its lines, its texts.
    void readWhole(const TLMAccountEntry &entry, const TLMAccountEntrySummary *summary, int32_t flags);
    bool readsTexts() const { return m_facts.sameToFrom || m_facts.sameDescription; }

    TLMAccountsDocument &m_document;
    const QString &m_toFrom;
    const QString &m_description;
    const QVUIID m_category;
    const int32_t m_referenceFlags;
    TLMMultipleChangeFacts m_facts;
    // What every entry handed over so far tells.
    Tally m_all;
    // What the flags alone cannot tell: a reconciled other half.
    bool m_otherReconciled = false;
    bool m_firstTransferAccount = true;
};

void Scan::readWhole(const TLMAccountEntry &entry, const TLMAccountEntrySummary *summary, int32_t flags)
{
    // Only a linked entry has an other half to look up; most have none.
    const std::shared_ptr<TLMAccountEntry> other =
        (flags & TLMAccountEntry::LinkedFlag) ? m_document.entry_LinkedEntry(entry) : nullptr;
    if (other && other->reconciled())
        m_otherReconciled = true;
    if (!m_all.split && amountMayChange() && hasSplitLines(entry, summary))
        m_all.split = true;
    if (m_facts.oneTransferAccount) {
        TLMAccount *account = other ? other->account() : nullptr;
        if (m_firstTransferAccount) {
            m_facts.transferAccount = account;
            m_firstTransferAccount = false;
        } else if (account != m_facts.transferAccount) {
            m_facts.oneTransferAccount = false;
            m_facts.transferAccount = nullptr;
        }
    }
    if (!other && m_facts.sameToFrom && !sameText(entry.toFrom(), m_toFrom))
        m_facts.sameToFrom = false;
    if (m_facts.sameDescription && !sameText(entry.description(), m_description))
        m_facts.sameDescription = false;
}

TLMMultipleChangeFacts Scan::run(const QList<TLMAccountEntry *> &entries)
{
    const qsizetype count = entries.size();
    TLMAccountEntry *const *each = entries.constData();
    TLMAccountEntryStore::SummaryReader summaries;
    qsizetype index = 0;
    // While a text may still be shared, every entry is read whole. The entries lie scattered on the
    // heap in register order: fetching a few ahead keeps the walk from waiting on memory for each.
    for (; index < count && readsTexts(); ++index) {
        if (index + TLMAccountEntryReadAhead < count)
            TLMPrefetchAccountEntry(each[index + TLMAccountEntryReadAhead]);
        const TLMAccountEntry &entry = *each[index];
        const TLMAccountEntrySummary *summary = summaries.summaryOf(&entry);
        readWhole(entry, summary, readFlags(entry, summary));
    }
    // Most selections settle that within a few entries, and the rest of the walk reads the
    // summaries alone, which lie together where the entries lie apart: every kind and state is one
    // of the flags' bits, and the summary tells whether the entry is split. An entry with an other
    // half is still read whole; one without a summary (made outside the store), for its flags,
    // category and lines.
    Tally tally;
    TLMAccountEntrySummary *ahead[summariesReadAhead] = {};
    TLMAccountEntryStore::SummaryReader aheadSummaries;
    for (qsizetype at = index; at < std::min(count, index + summariesReadAhead); ++at)
        ahead[at % summariesReadAhead] = aheadSummaries.summaryOf(each[at]);
    for (; index < count; ++index) {
        const TLMAccountEntry &entry = *each[index];
        const TLMAccountEntrySummary *summary = ahead[index % summariesReadAhead];
        if (index + summariesReadAhead < count) {
            TLMAccountEntrySummary *later = aheadSummaries.summaryOf(each[index + summariesReadAhead]);
            if (later)
                __builtin_prefetch(later);
            else
                each[index + summariesReadAhead]->prefetchFlags();
            ahead[index % summariesReadAhead] = later;
        }
        // Most entries have a summary and no other half: what they tell is gathered in locals,
        // which stay in registers, and handed over before any other entry is read.
        if (summary && !(summary->entryFlags & TLMAccountEntry::LinkedFlag)) {
            tally.add(summary->entryFlags, summary->category == m_category, m_referenceFlags);
            tally.split |= summary->hasSplitLines;
            continue;
        }
        handOver(tally);
        const int32_t flags = readFlags(entry, summary);
        if (flags & TLMAccountEntry::LinkedFlag)
            readWhole(entry, summary, flags);
        else
            readWithoutOtherHalf(entry, summary);
    }
    handOver(tally);
    m_facts.sameCategory = m_all.sameCategory;
    m_facts.sameKind = !(m_all.differingFlags & TLMAccountEntry::DepositFlag);
    m_facts.noneReconciled = !(m_all.anyFlags & TLMAccountEntry::ReconciledFlag) && !m_otherReconciled;
    m_facts.amountChangeable = m_facts.sameKind && m_facts.noneReconciled && !m_all.split;
    if (!m_facts.sameKind) {
        m_facts.oneTransferAccount = false;
        m_facts.transferAccount = nullptr;
    }
    m_facts.cleared = mixedOf(m_all.cleared, count);
    m_facts.taxDeductible = mixedOf(m_all.taxDeductible, count);
    return m_facts;
}

} // namespace

TLMMultipleChangeFacts TLMMultipleChangeScan(const QList<TLMAccountEntry *> &entries,
                                             TLMAccountsDocument &document)
{
    if (entries.isEmpty())
        return {};
    return Scan(*entries.first(), document).run(entries);
}

// Likely duplicates: the new entries that match entries already in the account are unticked, by
// identification data (what the source file said) and then by date, amount and check number, or
// by date and amount alone. Each pass sorts both lists once and matches through TLMImportMatch.
#include "interchange/TLMImportPreview.h"

#include "interchange/TLMImport.h"
#include "interchange/TLMImportMatch.h"
#include "model/accounts/TLMAccount.h"

#include <algorithm>
#include <tuple>

namespace {

enum class Test { identification, dateAmountAndCheck, dateAndAmount };

TLMImportMatchValues valuesOf(const TLMAccountEntry &entry, Test test)
{
    TLMImportMatchValues values;
    if (test == Test::identification) {
        const TLMImportIdentificationData *data = entry.importIdentificationData();
        values.date = data->originalDate();
        values.version = data->version();
        values.amount = data->originalAmount();
        values.hash = data->originalDataHash();
        return values;
    }
    values.date = entry.date();
    values.amount = entry.amount();
    if (test == Test::dateAmountAndCheck)
        values.checkNumber = entry.checkNumber();
    return values;
}

// The order a pass sorts by, as keys read once per entry: the identification data's original date
// alone (no tie-break), or the date, then the identifier's creator and number; a stable sort of
// the keys gives the comparators' order.
struct SortKey
{
    int32_t date, creator, number;
    bool operator<(const SortKey &other) const
    {
        return std::tie(date, creator, number) < std::tie(other.date, other.creator, other.number);
    }
};

SortKey sortKeyOf(const TLMAccountEntry &entry, Test test)
{
    if (test == Test::identification)
        return {entry.importIdentificationData()->originalDate(), 0, 0};
    return {entry.date(), entry.idee().creator, entry.idee().number};
}

// The positions of the list in the pass's order.
template <class List> std::vector<qsizetype> sortedOrder(const List &list, Test test)
{
    std::vector<std::pair<SortKey, qsizetype>> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.emplace_back(sortKeyOf(*list.at(i), test), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<qsizetype> order;
    order.reserve(keys.size());
    for (const auto &key : keys)
        order.push_back(key.second);
    return order;
}

// One pass: unticks the new entries that match a candidate.
void matchPass(const TLMImportEntryList &ticked, const QList<TLMAccountEntry *> &candidates, Test test)
{
    const std::vector<qsizetype> newOrder = sortedOrder(ticked, test);
    const std::vector<qsizetype> candidateOrder = sortedOrder(candidates, test);
    std::vector<TLMImportMatchValues> newValues, candidateValues;
    newValues.reserve(newOrder.size());
    candidateValues.reserve(candidateOrder.size());
    for (const qsizetype i : newOrder)
        newValues.push_back(valuesOf(*ticked.at(i), test));
    for (const qsizetype i : candidateOrder)
        candidateValues.push_back(valuesOf(*candidates.at(i), test));
    const std::vector<qsizetype> matched = TLMImportMatch(newValues, candidateValues);
    for (size_t i = 0; i < matched.size(); ++i) {
        if (matched[i] >= 0)
            ticked.at(newOrder[i])->setImport(false);
    }
}

} // namespace

void TLMImportPreview::Import_DoNotImportPotentialDuplicates()
{
    // Set A: imported entries whose amount is what the file said; set B: every other entry.
    QList<TLMAccountEntry *> imported, others;
    const TLMAccountEntryPointers all = m_account.allEntries_NoRetain();
    for (TLMAccountEntry *entry : all) {
        const TLMImportIdentificationData *data = entry->importIdentificationData();
        if (data && entry->amount() == data->originalAmount())
            imported.append(entry);
        else
            others.append(entry);
    }
    const auto stillTicked = [this] {
        m_entriesToImport.removeIf([](const auto &entry) { return !entry->import(); });
    };
    for (const auto &entry : std::as_const(m_entriesToImport)) {
        // Identification data of every new entry is made when it is built; one made elsewhere
        // without it can only match by its values.
        if (!entry->importIdentificationData()) {
            TLMImportIdentificationData empty;
            entry->setImportIdentificationData(&empty);
        }
    }
    if (m_import.findDuplicatesStyle() == 0) {
        matchPass(m_entriesToImport, imported, Test::identification);
        stillTicked();
        if (m_import.findDuplicatesCompareTo() != 0)
            return;
        matchPass(m_entriesToImport, others, Test::dateAmountAndCheck);
        stillTicked();
        return;
    }
    matchPass(m_entriesToImport, m_import.findDuplicatesCompareTo() == 0 ? all : imported,
              Test::dateAndAmount);
    stillTicked();
}

// Likely duplicates: the new entries that match entries already in the account are unticked, by
// identification data (what the source file said) and then by date, amount and check number, or
// by date and amount alone. Each pass sorts both lists once and matches through TLMImportMatch.
#include "interchange/TLMImportPreview.h"

#include "interchange/TLMImport.h"
#include "interchange/TLMImportMatch.h"
#include "model/accounts/TLMAccount.h"

#include <algorithm>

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

template <class List> void sortFor(List &list, Test test)
{
    if (test == Test::identification)
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
            return a->importIdentificationDataOriginalDateIsGreaterThan(*b) < 0;
        });
    else
        std::stable_sort(list.begin(), list.end(),
                         [](const auto &a, const auto &b) { return a->dateIsGreaterThan(*b) < 0; });
}

// One pass: unticks the new entries that match a candidate.
void matchPass(const TLMImportEntryList &ticked, QList<TLMAccountEntry *> candidates, Test test)
{
    TLMImportEntryList news = ticked;
    sortFor(news, test);
    sortFor(candidates, test);
    std::vector<TLMImportMatchValues> newValues, candidateValues;
    newValues.reserve(size_t(news.size()));
    candidateValues.reserve(size_t(candidates.size()));
    for (const auto &entry : std::as_const(news))
        newValues.push_back(valuesOf(*entry, test));
    for (const TLMAccountEntry *entry : std::as_const(candidates))
        candidateValues.push_back(valuesOf(*entry, test));
    const std::vector<qsizetype> matched = TLMImportMatch(newValues, candidateValues);
    for (size_t i = 0; i < matched.size(); ++i) {
        if (matched[i] >= 0)
            news[qsizetype(i)]->setImport(false);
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

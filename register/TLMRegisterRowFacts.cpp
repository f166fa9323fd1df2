/*
 * Answers repeated questions about the same rows from a short queue of records, and walks the
 * entries only when no record fits. Facts gathered elsewhere enter the same queue through
 * keepInDateOrder(). A reference returned by of() is to be used before the next call on the
 * object, which may move or drop the record behind it.
 */
#include "register/TLMRegisterRowFacts.h"

#include "model/entries/TLMAccountEntryPrefetch.h"
#include "model/entries/TLMEntryBalanceRevision.h"
#include "model/entries/TLMEntryDateOrderKey.h"

const TLMRegisterRowFacts::Facts &TLMRegisterRowFacts::of(const Entries &rows)
{
    const uint64_t revision = TLMEntryBalanceRevision();
    for (auto kept = known.begin(); kept != known.end(); ++kept) {
        // A held list's data is its own: the same data is the same rows.
        if (kept->revision != revision || kept->rows.size() != rows.size() ||
            kept->rows.constData() != rows.constData())
            continue;
        // With A, B, C kept, a hit on C gives C, A, B, so the list unused for longest is the one
        // keep() drops.
        if (kept != known.begin())
            std::rotate(known.begin(), kept, kept + 1);
        return known.front().facts;
    }
    Known read{rows, revision, {}};
    read.facts.withLines.resize(size_t(rows.size()));
    TLMEntryDateOrderKey previous{};
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (row + TLMAccountEntryReadAhead < rows.size())
            TLMPrefetchAccountEntry(rows[row + TLMAccountEntryReadAhead].get());
        const TLMAccountEntry &entry = *rows[row];
        const TLMEntryDateOrderKey key = TLMEntryDateOrderKeyOf(entry);
        // Comparing neighbours is enough, and equal keys pass: keys 3, 5, 4 clear the flag at the
        // 4.
        if (row > 0 && key < previous)
            read.facts.inDateOrder = false;
        previous = key;
        const bool withLines = !entry.splitLineItems().isEmpty();
        read.facts.withLines[size_t(row)] = withLines;
        if (withLines)
            read.facts.rowsWithLines.push_back(int(row));
    }
    return keep(std::move(read));
}

void TLMRegisterRowFacts::keepInDateOrder(const Entries &rows, uint64_t revision, std::vector<uint8_t> withLines)
{
    Known given{rows, revision, {}};
    for (size_t row = 0; row < withLines.size(); ++row)
        if (withLines[row])
            given.facts.rowsWithLines.push_back(int(row));
    // Moved only after the loop has read the flags. inDateOrder keeps its default of true, so the
    // caller must be sure of the order.
    given.facts.withLines = std::move(withLines);
    // An older record of the same data goes first, so one list does not fill two places.
    letGo(rows);
    keep(std::move(given));
}

const TLMRegisterRowFacts::Facts &TLMRegisterRowFacts::keep(Known facts)
{
    known.push_front(std::move(facts));
    if (known.size() > keptLists)
        known.pop_back();
    return known.front().facts;
}

void TLMRegisterRowFacts::letGo(const Entries &rows)
{
    std::erase_if(known, [&rows](const Known &kept) { return kept.rows.constData() == rows.constData(); });
}

#pragma once

// What the register reads of every entry of its rows after each change of them: whether they
// stand in date order, and which entries have split lines. A switch back to an account shows the
// same list of rows as before, and at 50,000 entries these reads wait on memory for most of the
// switch, so the facts of the last few lists are kept. A kept list is held, so it cannot change
// or be freed while kept; the entries' own changes that the facts depend on (dates, split lines,
// the lists they are in) move the balance revision, which then makes the facts read anew.

#include "model/entries/TLMAccountEntry.h"

#include <QList>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TLMRegisterRowFacts
{
public:
    using Entries = QList<std::shared_ptr<TLMAccountEntry>>;
    struct Facts
    {
        // As dateIsGreaterThan orders them: date, then creator, then number.
        bool inDateOrder = true;
        // One flag a row: whether its entry has split lines.
        std::vector<uint8_t> withLines;
        // The rows whose entries have split lines, ascending: mostly few, walked instead of the flags.
        std::vector<int> rowsWithLines;
    };

    // The facts of `rows`, read in one pass over the entries unless kept.
    const Facts &of(const Entries &rows);
    // Keeps the facts of `rows` that stand in date order, their split-line flags read elsewhere
    // when the balance revision was `revision`.
    void keepInDateOrder(const Entries &rows, uint64_t revision, std::vector<uint8_t> withLines);
    // Lets go of the list whose data `rows` holds, before `rows` is changed in place: held, it
    // would make that change copy the whole list first.
    void letGo(const Entries &rows);

private:
    static constexpr size_t keptLists = 4;
    struct Known
    {
        Entries rows;
        uint64_t revision = 0;
        Facts facts;
    };
    std::deque<Known> known; // the latest first

    // Puts `facts` first among the kept, letting go of the oldest beyond the kept count.
    const Facts &keep(Known facts);
};

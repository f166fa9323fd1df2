// The matching of likely duplicates: new entries against candidates already in the account, each
// new entry taking the first still unmatched candidate of its key whose values equal its own.
// Both lists come sorted by their key (a date number), candidates in the order the match prefers.
// A walk over the runs of equal dates would test every candidate of a date against every new
// entry of it; here each key and value set finds its candidates through one hash, so that a
// hundred thousand entries of one date cost what they cost spread over years.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

struct TLMImportMatchValues
{
    // The key both lists are sorted by.
    int32_t date = 0;
    // The values the test compares; those a pass does not compare stay at their defaults.
    int32_t version = 0;
    double amount = 0;
    int32_t checkNumber = 0;
    // Null for none; a digest never equals the absence of one.
    QByteArray hash;
};

// For each new entry, in order, the index of the candidate it matched, or -1. An amount that is
// not a number equals nothing, as doubles compare.
std::vector<qsizetype> TLMImportMatch(const std::vector<TLMImportMatchValues> &news,
                                      const std::vector<TLMImportMatchValues> &candidates);

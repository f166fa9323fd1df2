/*
 * Pairs new entries with candidates by exact equality of all their values, each candidate serving
 * once. A first pass strings candidates of one key into a chain; a second walks the new entries in
 * order and takes the front of their chain. The work therefore grows with the lengths of the two
 * lists, not with their product.
 */
#include "interchange/TLMImportMatch.h"

#include <QHash>

#include <cmath>
#include <unordered_map>

namespace {

struct Key
{
    int32_t date, version, checkNumber;
    double amount;
    bool hasHash;
    QByteArray hash;

    bool operator==(const Key &other) const
    {
        // Qt calls a null and an empty QByteArray equal, so hasHash is what keeps "no digest"
        // apart from an empty one.
        return date == other.date && version == other.version && checkNumber == other.checkNumber &&
               amount == other.amount && hasHash == other.hasHash && hash == other.hash;
    }
};

struct KeyHash
{
    size_t operator()(const Key &key) const
    {
        // 0.0 and -0.0 are equal amounts and must land together.
        const double amount = key.amount == 0 ? 0.0 : key.amount;
        size_t seed = std::hash<double>()(amount);
        seed ^= std::hash<int64_t>()((int64_t(key.date) << 32) ^ uint32_t(key.checkNumber)) + 0x9e3779b9 +
                (seed << 6) + (seed >> 2);
        seed ^= std::hash<int32_t>()(key.version) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
        if (key.hasHash)
            seed ^= qHash(key.hash) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
        return seed;
    }
};

Key keyOf(const TLMImportMatchValues &values)
{
    return {values.date,           values.version,
            values.checkNumber,    values.amount == 0 ? 0.0 : values.amount,
            !values.hash.isNull(), values.hash};
}

} // namespace

std::vector<qsizetype> TLMImportMatch(const std::vector<TLMImportMatchValues> &news,
                                      const std::vector<TLMImportMatchValues> &candidates)
{
    // Each key's candidates in list order, as a chain through `next` from the first one still
    // unmatched: a matched candidate leaves the front of its chain, and no key costs an allocation
    // of its own.
    std::unordered_map<Key, std::pair<qsizetype, qsizetype>, KeyHash> chains; // first, last
    chains.reserve(candidates.size());
    std::vector<qsizetype> next(candidates.size(), -1);
    for (qsizetype i = 0; i < qsizetype(candidates.size()); ++i) {
        if (std::isnan(candidates[size_t(i)].amount))
            continue;
        // If candidates 0, 2 and 5 share a key, the pair ends as (0, 5) with next[0] = 2 and
        // next[2] = 5. Three new entries of that key get 0, 2 and 5; a fourth finds first at -1
        // and stays unmatched.
        const auto [found, made] = chains.try_emplace(keyOf(candidates[size_t(i)]), i, i);
        if (!made) {
            next[size_t(found->second.second)] = i;
            found->second.second = i;
        }
    }
    std::vector<qsizetype> matched(news.size(), -1);
    for (size_t i = 0; i < news.size(); ++i) {
        if (std::isnan(news[i].amount))
            continue;
        const auto found = chains.find(keyOf(news[i]));
        if (found == chains.end() || found->second.first < 0)
            continue;
        matched[i] = found->second.first;
        // The last link's next is -1, which marks the chain as used up while its key stays in the
        // map.
        found->second.first = next[size_t(found->second.first)];
    }
    return matched;
}

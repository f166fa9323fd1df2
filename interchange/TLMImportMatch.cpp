#include "interchange/TLMImportMatch.h"

#include <QHash>

#include <cmath>
#include <deque>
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
    // Each key's candidates in list order; a matched one leaves the front of its queue.
    std::unordered_map<Key, std::deque<qsizetype>, KeyHash> waiting;
    waiting.reserve(candidates.size());
    for (qsizetype i = 0; i < qsizetype(candidates.size()); ++i) {
        if (!std::isnan(candidates[size_t(i)].amount))
            waiting[keyOf(candidates[size_t(i)])].push_back(i);
    }
    std::vector<qsizetype> matched(news.size(), -1);
    for (size_t i = 0; i < news.size(); ++i) {
        if (std::isnan(news[i].amount))
            continue;
        const auto found = waiting.find(keyOf(news[i]));
        if (found == waiting.end() || found->second.empty())
            continue;
        matched[i] = found->second.front();
        found->second.pop_front();
    }
    return matched;
}

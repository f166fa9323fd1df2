// Sort callbacks and unique sorted string lists.

#include "foundation/text/QVSorting.h"

#include "foundation/text/QVSortingFoldedTexts.h"
#include "platform/QVICUString.h"

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <unicode/coll.h>
#include <utility>
#include <vector>

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Compares digit runs by their value (leading zeros ignored), everything else by the given case
// sensitivity, one character at a time.
int numericCompare(const QString &a, const QString &b, Qt::CaseSensitivity sensitivity)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i, endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            QStringView runA = QStringView(a).mid(i, endA - i), runB = QStringView(b).mid(j, endB - j);
            while (runA.size() > 1 && runA.front() == QLatin1Char('0'))
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.front() == QLatin1Char('0'))
                runB = runB.mid(1);
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (const int order = runA.compare(runB))
                return sign(order);
            i = endA;
            j = endB;
            continue;
        }
        if (const int order = QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), sensitivity))
            return sign(order);
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

// A text to sort: its first folded units (the head) packed in four numbers, so that comparisons
// are of numbers held in the key, and its place in the list in the low half of the last number,
// so that two keys fill one line of memory. The head holds 28 units of one byte each when the
// first 28 units of every text of the list fit in a byte (most lists: letters, digits and the
// Latin-1 range), else 14 units of two bytes. Names that begin alike (many payees of one
// shop, told apart by a number or a branch) mostly differ within the head; beyond it the
// comparison reads the folded runs, which lie all over memory once the list is long.
constexpr int headBytes = 28;
constexpr int narrowHeadUnits = headBytes;
constexpr int wideHeadUnits = headBytes / 2;
constexpr int keyWords = 4;

struct alignas(32) SortKey
{
    quint64 words[keyWords] = {};
    // The words as they order the heads: the last without the place.
    quint64 headWord(int word) const { return word == keyWords - 1 ? words[word] >> 32 : words[word]; }
    // A list of more than 2^32 texts would not fit in memory.
    quint32 index() const { return quint32(words[keyWords - 1]); }
    void setIndex(quint32 index)
    {
        words[keyWords - 1] = (words[keyWords - 1] & ~quint64(0xffffffffu)) | index;
    }
};

// The folded texts and their keys, kept between sorts on each thread: a list of many thousand
// names is sorted again whenever a sheet that completes from it opens, and memory asked of the
// system afresh at that size costs a page fault for every page of it.
struct SortScratch
{
    std::vector<uchar> bytes;
    std::vector<char16_t> units;
    // Where each text's folded run starts, by list index, with the end of the last one after them.
    std::vector<quint32> starts;
    std::vector<SortKey> keys;
    std::vector<SortKey> spread;
    // The texts, by list index, shared while they are folded: their counts of users are written
    // then, in list order while each text is read anyway, and the sorted list takes them over
    // without reaching for each text once more in sorted order. Every one is taken over or
    // dropped by the end of the sort, so that no text outlives its list here.
    std::vector<QString> shared;
};

SortScratch &sortScratch()
{
    thread_local SortScratch scratch;
    return scratch;
}

// Where a text's count of users lies: the header just before the characters it owns (asking for
// memory ahead is harmless at any address).
const void *countOfUsers(const QString &text)
{
    return reinterpret_cast<const void *>(reinterpret_cast<quintptr>(text.constData()) - 16);
}

bool sameHead(const SortKey &a, const SortKey &b)
{
    for (int word = 0; word < keyWords; ++word)
        if (a.headWord(word) != b.headWord(word))
            return false;
    return true;
}

// -1, 0 or 1 as the heads compare as numbers, first to last.
int compareHeads(const SortKey &a, const SortKey &b)
{
    for (int word = 0; word < keyWords; ++word)
        if (a.headWord(word) != b.headWord(word))
            return a.headWord(word) < b.headWord(word) ? -1 : 1;
    return 0;
}

// Padding with 0 keeps a text before every longer text it begins; ties compare in full.
template <typename Unit> void packNarrowHead(SortKey &key, const Unit *folded, qsizetype length)
{
    const qsizetype units = std::min<qsizetype>(length, narrowHeadUnits);
    for (qsizetype unit = 0; unit < units; ++unit)
        key.words[unit / 8] |= quint64(folded[unit]) << (56 - 8 * (unit % 8));
}

// The same for a text folded a byte a unit, a word at a time: or-ing each unit into the key in
// memory makes every unit wait for the one before it, which cost more than the rest of the fold.
void packNarrowHead(SortKey &key, const uchar *folded, qsizetype length)
{
    uchar head[keyWords * 8] = {};
    std::memcpy(head, folded, size_t(std::min<qsizetype>(length, narrowHeadUnits)));
    for (int word = 0; word < keyWords; ++word) {
        quint64 bytes;
        std::memcpy(&bytes, head + 8 * word, sizeof bytes);
        key.words[word] |= qFromBigEndian(bytes);
    }
}

void packWideHead(SortKey &key, const char16_t *folded, qsizetype length)
{
    const qsizetype units = std::min<qsizetype>(length, wideHeadUnits);
    for (qsizetype unit = 0; unit < units; ++unit)
        key.words[unit / 4] |= quint64(folded[unit]) << (48 - 16 * (unit % 4));
}

// Byte `byte` (0 to headBytes - 1) of a key's head read as one big-endian number: the order of the
// heads is the order of these bytes, first to last.
unsigned headByte(const SortKey &key, int byte)
{
    return unsigned(key.words[byte / 8] >> (56 - 8 * (byte % 8))) & 0xffu;
}

// Sorts the keys at [from, fromEnd) in the order of `before`, whose first measure is the head, a
// byte of the head at a time (most significant first): each pass deals a range into 256 ranges by
// one byte, so that a long list is sorted in a few passes over it instead of some twenty comparisons
// per text, each of which reaches for memory once the keys no longer fit the cache. Short ranges,
// and ranges whose heads are all equal, are sorted by `before` itself. Each pass deals the keys
// into `other` (as long as the range) and the next passes deal them back, instead of copying every
// pass's result back; the sorted keys end in `other` when `intoOther`, else where they were.
template <typename Before>
void radixSort(SortKey *from, SortKey *fromEnd, SortKey *other, bool intoOther, int byte,
               const Before &before)
{
    constexpr ptrdiff_t shortRange = 48;
    const ptrdiff_t count = fromEnd - from;
    for (;;) {
        if (count <= shortRange || byte == headBytes) {
            std::sort(from, fromEnd, before);
            if (intoOther)
                std::copy(from, fromEnd, other);
            return;
        }
        size_t counts[256] = {};
        for (const SortKey *key = from; key != fromEnd; ++key)
            ++counts[headByte(*key, byte)];
        // One byte alike throughout (padding after the shorter texts): nothing to move.
        if (counts[headByte(*from, byte)] == size_t(count)) {
            ++byte;
            continue;
        }
        size_t offsets[256];
        size_t sum = 0;
        for (unsigned value = 0; value < 256; ++value) {
            offsets[value] = sum;
            sum += counts[value];
        }
        for (const SortKey *key = from; key != fromEnd; ++key)
            other[offsets[headByte(*key, byte)]++] = *key;
        // The keys now lie in `other`: they stay there when that is where they are wanted, else
        // each range goes back into its place in `from`.
        ptrdiff_t start = 0;
        for (unsigned value = 0; value < 256; ++value) {
            const ptrdiff_t length = ptrdiff_t(counts[value]);
            if (length > 1)
                radixSort(other + start, other + start + length, from + start, !intoOther, byte + 1, before);
            else if (length == 1 && !intoOther)
                from[start] = other[start];
            start += length;
        }
        return;
    }
}

// Texts gathered from many records lie scattered in memory: passes over them ask for what they
// need a few texts ahead.
constexpr qsizetype readAhead = 64;

// The folded runs of a list's texts, one or two bytes a unit, by list index.
template <typename Unit> struct FoldedRuns
{
    const Unit *units;
    const quint32 *starts;

    qsizetype length(quint32 index) const { return qsizetype(starts[index + 1]) - qsizetype(starts[index]); }
    // -1, 0 or 1 as the runs compare unit by unit, a run before every longer run it begins.
    int compare(quint32 a, quint32 b) const
    {
        const qsizetype lengthA = length(a), lengthB = length(b);
        const Unit *const unitsA = units + starts[a], *const unitsB = units + starts[b];
        const qsizetype shorter = std::min(lengthA, lengthB);
        if constexpr (sizeof(Unit) == 1) {
            if (const int order = std::memcmp(unitsA, unitsB, size_t(shorter)))
                return order;
        } else {
            if (const int order = QStringView(unitsA, shorter).compare(QStringView(unitsB, shorter)))
                return order;
        }
        return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
    }
    bool equal(quint32 a, quint32 b) const
    {
        return length(a) == length(b) &&
               std::equal(units + starts[a], units + starts[a + 1], units + starts[b]);
    }
};

// The keys (folded and packed) sorted, and the texts that stay under `options`, in sorted order.
template <typename Unit>
QStringList sortedUnique(const QStringList &texts, QVStringCompareOptions options,
                         const FoldedRuns<Unit> &runs, SortKey *keysEnd, QVSortedFoldedTexts *foldedTexts)
{
    SortScratch &scratch = sortScratch();
    SortKey *const keys = scratch.keys.data();
    QString *const shared = scratch.shared.data();
    const size_t count = size_t(keysEnd - keys);
    // Strings equal but for case are ordered among themselves too, so that the exact duplicates
    // the options remove always end up side by side.
    const auto before = [&](const SortKey &a, const SortKey &b) {
        if (const int order = compareHeads(a, b))
            return order < 0;
        if (const int order = runs.compare(a.index(), b.index()))
            return order < 0;
        return texts[a.index()].compare(texts[b.index()]) < 0;
    };
    radixSort(keys, keysEnd, scratch.spread.data(), false, 0, before);
    // Of a run of neighbours equal under the options only the last stays. Texts whose folded runs
    // differ are equal only by the value of their digits.
    auto same = [&](const SortKey &a, const SortKey &b) {
        if (options & QVNumericSearch)
            return QVCFStringCompareCallback(texts[a.index()], texts[b.index()], &options) == 0;
        // Heads that differ tell folded runs apart without reading them.
        if (!sameHead(a, b) || !runs.equal(a.index(), b.index()))
            return false;
        return (options & QVCaseInsensitiveSearch) || texts[a.index()] == texts[b.index()];
    };
    QStringList unique;
    unique.reserve(qsizetype(count));
    if (foldedTexts)
        foldedTexts->places.resize(count);
    for (size_t at = 0; at < count; ++at) {
        // The shared texts are taken in sorted order, all over the list.
        if (at + readAhead < count) {
            __builtin_prefetch(shared + keys[at + readAhead].index(), 1);
            if (foldedTexts)
                __builtin_prefetch(foldedTexts->places.data() + keys[at + readAhead].index(), 1);
        }
        const bool dropped = at + 1 < count && same(keys[at], keys[at + 1]);
        if (foldedTexts)
            foldedTexts->places[keys[at].index()] = dropped ? -1 : qint32(unique.size());
        QString &text = shared[keys[at].index()];
        if (dropped)
            text = QString();
        else
            unique.append(std::move(text));
    }
    if (foldedTexts)
        foldedTexts->sortedCount = unique.size();
    return unique;
}

} // namespace

int QVCFStringCompareCallback(const QString &a, const QString &b, const QVStringCompareOptions *options)
{
    const QVStringCompareOptions flags = options ? *options : 0;
    const Qt::CaseSensitivity sensitivity =
        (flags & QVCaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & QVNumericSearch)
        return numericCompare(a, b, sensitivity);
    return sign(a.compare(b, sensitivity));
}

int QVLocalizedCaseInsensitiveCompareCallback(const QString &a, const QString &b)
{
    static std::mutex mutex;
    static std::unique_ptr<icu::Collator> collator;
    std::lock_guard lock(mutex);
    if (!collator) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !collator) {
            collator.reset();
            return sign(a.compare(b, Qt::CaseInsensitive));
        }
        // Secondary strength tells accents apart but not letter case.
        collator->setStrength(icu::Collator::SECONDARY);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compare(QVICUStringFromQString(a), QVICUStringFromQString(b), status);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

QStringList &QVSortUniqueStrings(QStringList &strings, QVStringCompareOptions options)
{
    return QVSortUniqueStrings(strings, options, nullptr);
}

QStringList &QVSortUniqueStrings(QStringList &strings, QVStringCompareOptions options,
                                 QVSortedFoldedTexts *foldedTexts)
{
    // The case-insensitive order is the plain order of the texts folded as QString::compare folds
    // them. Folded once into one buffer, the sort compares numbers and plain runs of memory instead
    // of folding both texts at every comparison, which is what sorting many thousand payees waits on.
    // Texts gathered from many records lie scattered in memory: each pass over them asks for the
    // texts a few places ahead, so that it does not wait on memory for every one. The list is only
    // read (a shared list is not copied) and the result shares the texts.
    const QStringList &texts = std::as_const(strings);
    const qsizetype count = texts.size();
    qsizetype total = 0;
    for (const QString &text : texts)
        total += text.size();
    SortScratch &scratch = sortScratch();
    // Folded texts that are asked for are written where they are kept; else into the scratch.
    std::vector<uchar> &bytes = foldedTexts ? foldedTexts->bytes : scratch.bytes;
    std::vector<char16_t> &units = foldedTexts ? foldedTexts->units : scratch.units;
    std::vector<quint32> &starts = foldedTexts ? foldedTexts->starts : scratch.starts;
    // The scratch only grows: a short list sorted in between (a sheet's own few candidates) must
    // not cost the next long one a fresh clearing of every key.
    std::vector<SortKey> &keys = scratch.keys;
    bytes.resize(static_cast<size_t>(total));
    starts.resize(static_cast<size_t>(count) + 1);
    if (keys.size() < size_t(count)) {
        keys.resize(static_cast<size_t>(count));
        scratch.spread.resize(static_cast<size_t>(count));
        scratch.shared.resize(static_cast<size_t>(count));
    }
    QString *const shared = scratch.shared.data();
    SortKey *const keysEnd = keys.data() + count;
    // Most lists fold into the Latin-1 range throughout: their texts are folded a byte a unit, half
    // the memory to write now and to read at every keystroke. The first text that folds out of it
    // widens what was written so far, and it and the rest are folded two bytes a unit.
    bool narrow = true;
    uchar *narrowOut = bytes.data();
    char16_t *out = nullptr;
    // Every unit that went into a narrow head of a wide text, or-ed: one above 0xff overflows its byte.
    char16_t narrowUnits = 0;
    for (qsizetype index = 0; index < count; ++index) {
        if (index + readAhead < count) {
            // A text may reach into the next line of memory; sharing it writes its count of users,
            // which lies just before its characters.
            const QString &ahead = texts[index + readAhead];
            __builtin_prefetch(countOfUsers(ahead), 1);
            __builtin_prefetch(ahead.constData());
            __builtin_prefetch(ahead.constData() + ahead.size());
        }
        shared[index] = texts[index];
        SortKey &key = keys[size_t(index)];
        key = SortKey{};
        key.setIndex(quint32(index));
        if (narrow) {
            uchar *const start = narrowOut;
            starts[size_t(index)] = quint32(start - bytes.data());
            if (uchar *const end = QVWriteCaseFoldedNarrow(start, texts[index])) {
                narrowOut = end;
                packNarrowHead(key, start, end - start);
                continue;
            }
            narrow = false;
            units.resize(static_cast<size_t>(total));
            out = std::copy(bytes.data(), start, units.data());
        }
        const char16_t *start = out;
        starts[size_t(index)] = quint32(out - units.data());
        out = QVWriteCaseFolded(out, texts[index]);
        const qsizetype length = out - start;
        for (qsizetype unit = 0; unit < std::min<qsizetype>(length, narrowHeadUnits); ++unit)
            narrowUnits |= start[unit];
        packNarrowHead(key, start, length);
    }
    starts[size_t(count)] = quint32(narrow ? narrowOut - bytes.data() : out - units.data());
    // Heads of one byte a unit order the texts only when no unit was cut short.
    if (narrowUnits > 0xff) {
        for (SortKey &key : std::span(keys.data(), keysEnd)) {
            const quint32 index = key.index();
            key = SortKey{};
            key.setIndex(index);
            const qsizetype start = starts[index];
            packWideHead(key, units.data() + start, starts[key.index() + 1] - start);
        }
    }
    QStringList unique = narrow
                             ? sortedUnique(texts, options, FoldedRuns<uchar>{bytes.data(), starts.data()},
                                            keysEnd, foldedTexts)
                             : sortedUnique(texts, options, FoldedRuns<char16_t>{units.data(), starts.data()},
                                            keysEnd, foldedTexts);
    if (foldedTexts) {
        static std::atomic<quint64> sorts;
        foldedTexts->narrow = narrow;
        foldedTexts->generation = ++sorts;
    }
    strings = std::move(unique);
    return strings;
}

QStringList &QVSortUniqueStringsCaseInsensitive(QStringList &strings)
{
    return QVSortUniqueStrings(strings, QVCaseInsensitiveSearch);
}

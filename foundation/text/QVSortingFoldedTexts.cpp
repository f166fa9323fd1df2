#include "foundation/text/QVSortingFoldedTexts.h"

#include <QChar>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

char16_t *QVWriteCaseFolded(char16_t *out, QStringView text)
{
    char16_t last = 0;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit < 0x80)
            *out++ = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
        else if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            *out++ = QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(last, unit)));
        else
            *out++ = char16_t(QChar::toCaseFolded(char32_t(unit)));
        last = unit;
    }
    return out;
}

#ifdef __SSE2__
namespace {

// Eight units folded into eight bytes when all of them are ASCII; false, having written nothing,
// when one is not.
inline bool writeASCIIFolded(uchar *out, const char16_t *units)
{
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, _mm_set1_epi16(short(0xff80))),
                                          _mm_setzero_si128())) != 0xffff)
        return false;
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(eight, _mm_set1_epi16('A' - 1)),
                                        _mm_cmplt_epi16(eight, _mm_set1_epi16('Z' + 1)));
    const __m128i folded = _mm_add_epi16(eight, _mm_and_si128(upper, _mm_set1_epi16(32)));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(folded, folded));
    return true;
}

} // namespace
#endif

uchar *QVWriteCaseFoldedNarrow(uchar *out, QStringView text)
{
#ifdef __SSE2__
    // Most texts are ASCII throughout: eight units at a time, the last eight of a text overlapping
    // those before them, instead of a test and a branch for every unit.
    const char16_t *const units = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at + 8 <= size && writeASCIIFolded(out + at, units + at))
        at += 8;
    if (at == size || (size >= 8 && at + 8 > size && writeASCIIFolded(out + size - 8, units + size - 8)))
        return out + size;
    out += at;
    text = text.sliced(at);
#endif
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit < 0x80) {
            *out++ = uchar(unit >= u'A' && unit <= u'Z' ? unit + 32 : unit);
            continue;
        }
        // A surrogate stays one, far above a byte; every other unit folds as QVWriteCaseFolded folds it.
        const char16_t folded = char16_t(QChar::toCaseFolded(char32_t(unit)));
        if (folded > 0xff)
            return nullptr;
        *out++ = uchar(folded);
    }
    return out;
}

bool QVFoldedTextsCanMatch(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar unit) { return unit.isSurrogate(); });
}

namespace {

// Places marked in a sorted list of `count`, each once, read back in list order.
class PlaceMarks
{
public:
    explicit PlaceMarks(qsizetype count) : words(size_t(count + 63) / 64) {}
    void mark(qsizetype place)
    {
        words[size_t(place) / 64] |= quint64(1) << (place % 64);
        ++count;
    }
    std::vector<qint32> places() const
    {
        // Counted as marked, so that a long list of places is written once, not grown and copied.
        std::vector<qint32> marked;
        marked.reserve(count);
        for (size_t word = 0; word < words.size(); ++word)
            for (quint64 bits = words[word]; bits; bits &= bits - 1)
                marked.push_back(qint32(word * 64) + std::countr_zero(bits));
        return marked;
    }

private:
    std::vector<quint64> words;
    size_t count = 0;
};

// Where `unit` first lies in [from, end) of `all`, or -1: a vector at a time.
qsizetype indexOfUnit(const uchar *all, qsizetype end, qsizetype from, uchar unit)
{
    const void *const found = std::memchr(all + from, unit, size_t(end - from));
    return found ? static_cast<const uchar *>(found) - all : -1;
}

qsizetype indexOfUnit(const char16_t *all, qsizetype end, qsizetype from, char16_t unit)
{
    return QStringView(all, end).indexOf(QChar(unit), from);
}

// The folded texts of a search's finds, of the sort's width, written as the search finds them.
template <typename Unit> std::vector<Unit> &foundRuns(QVFoldedTextMatches &matches);
template <> std::vector<uchar> &foundRuns<uchar>(QVFoldedTextMatches &matches)
{
    return matches.foundBytes;
}
template <> std::vector<char16_t> &foundRuns<char16_t>(QVFoldedTextMatches &matches)
{
    return matches.foundUnits;
}

// Byte runs are followed by spare bytes, so that a search of them can read a vector's width past
// the end of any run without testing for it. Wide runs are searched unit by unit and need none.
constexpr size_t foundRunsPadding = 64;

// The found runs cut (or grown) to end where the last run ends, with the spare bytes after it.
void endFoundRuns(std::vector<uchar> &runs, size_t end)
{
    runs.resize(end + foundRunsPadding);
}

void endFoundRuns(std::vector<char16_t> &runs, size_t end)
{
    runs.resize(end);
}

// The places found, and the found texts kept for a search of a longer text.
template <typename Unit> class Finds
{
public:
    Finds(QVFoldedTextMatches &matches, qsizetype sortedCount)
        : matches(matches), runs(foundRuns<Unit>(matches)), starting(sortedCount), containing(sortedCount)
    {
        matches.foundStarts.push_back(0);
    }
    void add(qint32 place, bool atStart, const Unit *run, const Unit *runEnd)
    {
        (atStart ? starting : containing).mark(place);
        runs.insert(runs.end(), run, runEnd);
        matches.foundStarts.push_back(quint32(runs.size()));
        matches.foundPlaces.push_back(place);
    }
    void finish()
    {
        endFoundRuns(runs, runs.size());
        matches.starting = starting.places();
        matches.containing = containing.places();
    }

private:
    QVFoldedTextMatches &matches;
    std::vector<Unit> &runs;
    PlaceMarks starting, containing;
};

template <typename Unit>
void matching(const QVSortedFoldedTexts &texts, const Unit *all, qsizetype allLength, const char16_t *needle,
              qsizetype length, QVFoldedTextMatches &matches)
{
    const quint32 *const starts = texts.starts.data();
    Finds<Unit> finds(matches, texts.sortedCount);
    // The search runs over all texts at once, looking for the first unit a vector at a time, and
    // goes on after the end of each text it finds the needle in: its first find is its leftmost.
    const Unit first = Unit(needle[0]);
    qsizetype index = 0, from = 0;
    for (;;) {
        const qsizetype at = indexOfUnit(all, allLength, from, first);
        if (at < 0)
            break;
        while (qsizetype(starts[index + 1]) <= at)
            ++index;
        const qsizetype end = qsizetype(starts[index + 1]);
        if (end - at < length) {
            from = end;
            continue;
        }
        if (!std::equal(needle + 1, needle + length, all + at + 1)) {
            from = at + 1;
            continue;
        }
        const qsizetype start = qsizetype(starts[index]);
        if (const qint32 place = texts.places[size_t(index)]; place >= 0)
            finds.add(place, at == start, all + start, all + end);
        from = end;
    }
    finds.finish();
}

// Where a needle first lies in one text, unit by unit.
template <typename Unit> class NeedleFinder
{
public:
    NeedleFinder(const char16_t *needle, qsizetype length) : needle(needle), length(length) {}

    // The first place in the `size` units at `run` where the needle lies, or -1.
    qsizetype firstPlace(const Unit *run, qsizetype size) const
    {
        const Unit first = Unit(needle[0]);
        for (qsizetype at = 0; at + length <= size; ++at)
            if (run[at] == first && std::equal(needle + 1, needle + length, run + at + 1))
                return at;
        return -1;
    }

private:
    const char16_t *needle;
    qsizetype length;
};

#ifdef __SSE2__
// The same for byte runs, 32 places at a time: where a text holds the needle differs from text to
// text, and a loop that stops there is mispredicted about once a text, which costs more than testing
// every place of a short text at once. The needle's first few units are compared at every place;
// a longer needle's rest only where they match.
template <> class NeedleFinder<uchar>
{
public:
    NeedleFinder(const char16_t *needle, qsizetype length)
        : needle(needle), length(length), compared(std::min(length, maxCompared))
    {
        for (qsizetype unit = 0; unit < compared; ++unit)
            units[unit] = _mm_set1_epi8(char(needle[unit]));
    }

    qsizetype firstPlace(const uchar *run, qsizetype size) const
    {
        const qsizetype possible = size - length + 1;
        for (qsizetype offset = 0; offset < possible; offset += 32) {
            quint32 places = placesAmong32(run + offset);
            if (possible - offset < 32)
                places &= (quint32(1) << (possible - offset)) - 1;
            for (; places; places &= places - 1) {
                const qsizetype at = offset + std::countr_zero(places);
                if (length == compared ||
                    std::equal(needle + compared, needle + length, run + at + compared))
                    return at;
            }
        }
        return -1;
    }

private:
    static constexpr qsizetype maxCompared = 4;
    // The last byte read lies at most 30 past the run's end: 32 places from the last possible one,
    // and the needle at least as long as the units compared.
    static_assert(foundRunsPadding > 30);

    // The places among the 32 at `from` where the needle's compared units lie, the first the lowest bit.
    quint32 placesAmong32(const uchar *from) const
    {
        const auto at = [from](qsizetype offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + offset));
        };
        __m128i low = _mm_cmpeq_epi8(at(0), units[0]);
        __m128i high = _mm_cmpeq_epi8(at(16), units[0]);
        for (qsizetype unit = 1; unit < compared; ++unit) {
            low = _mm_and_si128(low, _mm_cmpeq_epi8(at(unit), units[unit]));
            high = _mm_and_si128(high, _mm_cmpeq_epi8(at(16 + unit), units[unit]));
        }
        return quint32(_mm_movemask_epi8(low)) | quint32(_mm_movemask_epi8(high)) << 16;
    }

    const char16_t *needle;
    qsizetype length;
    qsizetype compared;
    __m128i units[maxCompared];
};
#endif

// The same search over the finds of an earlier one, whose needle this needle holds. The finds are
// searched where they lie and those that hold the needle moved towards the front over those that
// do not (each only to where a find before it was, which has been read): the earlier runs become
// this search's, written only where finds dropped out.
template <typename Unit>
void matchingAmong(const QVSortedFoldedTexts &texts, QVFoldedTextMatches &earlier, const char16_t *needle,
                   qsizetype length, QVFoldedTextMatches &matches)
{
    std::vector<Unit> runs = std::move(foundRuns<Unit>(earlier));
    std::vector<quint32> starts = std::move(earlier.foundStarts);
    std::vector<qint32> places = std::move(earlier.foundPlaces);
    endFoundRuns(runs, starts.back());
    PlaceMarks starting(texts.sortedCount), containing(texts.sortedCount);
    // Chosen by index rather than by a branch: which group a find falls in is anyone's guess.
    PlaceMarks *const groups[] = {&starting, &containing};
    const NeedleFinder<Unit> finder(needle, length);
    Unit *const all = runs.data();
    size_t kept = 0;
    qsizetype written = 0, start = 0;
    for (size_t find = 0; find + 1 < starts.size(); ++find) {
        const qsizetype end = qsizetype(starts[find + 1]);
        const qsizetype at = finder.firstPlace(all + start, end - start);
        if (at >= 0) {
            groups[at != 0]->mark(places[find]);
            // Until a find drops out, each stays where it is, and nothing is written.
            if (written != start) {
                std::memmove(all + written, all + start, size_t(end - start) * sizeof(Unit));
                places[kept] = places[find];
                starts[kept + 1] = quint32(written + end - start);
            }
            written += end - start;
            ++kept;
        }
        start = end;
    }
    endFoundRuns(runs, size_t(written));
    starts.resize(kept + 1);
    places.resize(kept);
    foundRuns<Unit>(matches) = std::move(runs);
    matches.foundStarts = std::move(starts);
    matches.foundPlaces = std::move(places);
    matches.starting = starting.places();
    matches.containing = containing.places();
}

} // namespace

QVFoldedTextMatches QVFoldedTextsMatching(const QVSortedFoldedTexts &texts, QStringView text,
                                          QVFoldedTextMatches *earlier)
{
    // A text without surrogates folds to units that are no surrogates: it can only be found where
    // QStringMatcher finds it, unit for unit, whatever pairs the texts hold.
    const qsizetype length = text.size();
    QVFoldedTextMatches matches;
    matches.needle.resize(size_t(length));
    QVWriteCaseFolded(matches.needle.data(), text);
    matches.generation = texts.generation;
    const char16_t *const needle = matches.needle.data();
    // Every text that holds the needle holds what it holds, unit for unit.
    const bool narrowing = earlier && earlier->generation == texts.generation && texts.generation != 0 &&
                           !earlier->foundStarts.empty() &&
                           matches.needle.find(earlier->needle) != std::u16string::npos;
    if (!texts.narrow) {
        if (narrowing)
            matchingAmong<char16_t>(texts, *earlier, needle, length, matches);
        else
            matching(texts, texts.units.data(), qsizetype(texts.units.size()), needle, length, matches);
        return matches;
    }
    // Texts that fold into the Latin-1 range throughout hold no unit that folds out of it.
    if (std::any_of(needle, needle + length, [](char16_t unit) { return unit > 0xff; })) {
        matches.foundStarts = {0};
        return matches;
    }
    if (narrowing)
        matchingAmong<uchar>(texts, *earlier, needle, length, matches);
    else
        matching(texts, texts.bytes.data(), qsizetype(texts.bytes.size()), needle, length, matches);
    return matches;
}

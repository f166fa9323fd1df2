#include "foundation/text/QVSortingFoldedTexts.h"

#include <QChar>
#include <QVarLengthArray>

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

uchar *QVWriteCaseFoldedNarrow(uchar *out, QStringView text)
{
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

// Places marked in a sorted list of `count`, read back in list order.
class PlaceMarks
{
public:
    explicit PlaceMarks(qsizetype count) : words(size_t(count + 63) / 64) {}
    void mark(qsizetype place) { words[size_t(place) / 64] |= quint64(1) << (place % 64); }
    std::vector<qsizetype> places() const
    {
        // Counted first, so that a long list of places is written once, not grown and copied.
        size_t count = 0;
        for (const quint64 bits : words)
            count += size_t(std::popcount(bits));
        std::vector<qsizetype> marked(count);
        size_t at = 0;
        for (size_t word = 0; word < words.size(); ++word)
            for (quint64 bits = words[word]; bits; bits &= bits - 1)
                marked[at++] = qsizetype(word * 64) + std::countr_zero(bits);
        return marked;
    }

private:
    std::vector<quint64> words;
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

template <typename Unit>
QVFoldedTextMatches matching(const QVSortedFoldedTexts &texts, const Unit *all, qsizetype allLength,
                             const char16_t *needle, qsizetype length)
{
    const quint32 *const starts = texts.starts.data();
    PlaceMarks starting(texts.sortedCount), containing(texts.sortedCount);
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
        if (const qint32 place = texts.places[size_t(index)]; place >= 0)
            (at == qsizetype(starts[index]) ? starting : containing).mark(place);
        from = end;
    }
    return {starting.places(), containing.places()};
}

} // namespace

QVFoldedTextMatches QVFoldedTextsMatching(const QVSortedFoldedTexts &texts, QStringView text)
{
    // A text without surrogates folds to units that are no surrogates: it can only be found where
    // QStringMatcher finds it, unit for unit, whatever pairs the texts hold.
    const qsizetype length = text.size();
    QVarLengthArray<char16_t, 64> needle(length);
    QVWriteCaseFolded(needle.data(), text);
    if (!texts.narrow)
        return matching(texts, texts.units.data(), qsizetype(texts.units.size()), needle.data(), length);
    // Texts that fold into the Latin-1 range throughout hold no unit that folds out of it.
    if (std::any_of(needle.begin(), needle.end(), [](char16_t unit) { return unit > 0xff; }))
        return {};
    return matching(texts, texts.bytes.data(), qsizetype(texts.bytes.size()), needle.data(), length);
}

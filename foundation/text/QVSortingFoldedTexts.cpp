#include "foundation/text/QVSortingFoldedTexts.h"

#include <QChar>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>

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
        std::vector<qsizetype> marked;
        for (size_t word = 0; word < words.size(); ++word)
            for (quint64 bits = words[word]; bits; bits &= bits - 1)
                marked.push_back(qsizetype(word * 64) + std::countr_zero(bits));
        return marked;
    }

private:
    std::vector<quint64> words;
};

} // namespace

QVFoldedTextMatches QVFoldedTextsMatching(const QVSortedFoldedTexts &texts, QStringView text)
{
    // A text without surrogates folds to units that are no surrogates: it can only be found where
    // QStringMatcher finds it, unit for unit, whatever pairs the texts hold.
    const qsizetype length = text.size();
    QVarLengthArray<char16_t, 64> needle(length);
    QVWriteCaseFolded(needle.data(), text);
    const QStringView all(texts.units.data(), qsizetype(texts.units.size()));
    const qsizetype *const starts = texts.starts.data();
    PlaceMarks starting(texts.sortedCount), containing(texts.sortedCount);
    // The search runs over all texts at once, looking for the first unit a vector at a time, and
    // goes on after the end of each text it finds the needle in: its first find is its leftmost.
    const QChar first(needle[0]);
    qsizetype index = 0, from = 0;
    for (;;) {
        const qsizetype at = all.indexOf(first, from);
        if (at < 0)
            break;
        while (starts[index + 1] <= at)
            ++index;
        const qsizetype end = starts[index + 1];
        if (end - at < length) {
            from = end;
            continue;
        }
        if (!std::equal(needle.begin() + 1, needle.end(), all.data() + at + 1)) {
            from = at + 1;
            continue;
        }
        if (const qsizetype place = texts.places[size_t(index)]; place >= 0)
            (at == starts[index] ? starting : containing).mark(place);
        from = end;
    }
    return {starting.places(), containing.places()};
}

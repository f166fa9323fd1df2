// Sort callbacks and unique sorted string lists.

#include "foundation/text/QVSorting.h"

#include "platform/QVICUString.h"

#include <algorithm>
#include <memory>
#include <mutex>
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

// Writes `text` folded unit by unit as QString's case-insensitive comparison folds it: a low
// surrogate after a high one stands for the folded pair's low half, every other unit for itself
// folded (so the text keeps its length). Answers the end of what it wrote.
char16_t *writeCaseFolded(char16_t *out, const QString &text)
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

// A text to sort: its first eight folded units packed in two numbers, so that most comparisons are
// of two numbers, and where its whole folded run lies.
struct SortKey
{
    quint64 head[2] = {0, 0};
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype index = 0;
};

// The folded texts and their keys, kept between sorts on each thread: a list of many thousand
// names is sorted again whenever a sheet that completes from it opens, and memory asked of the
// system afresh at that size costs a page fault for every page of it.
struct SortScratch
{
    std::vector<char16_t> folded;
    std::vector<SortKey> keys;
};

SortScratch &sortScratch()
{
    thread_local SortScratch scratch;
    return scratch;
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
    // The case-insensitive order is the plain order of the texts folded as QString::compare folds
    // them. Folded once into one buffer, the sort compares numbers and plain runs of memory instead
    // of folding both texts at every comparison, which is what sorting many thousand payees waits on.
    // Texts gathered from many records lie scattered in memory: each pass over them asks for the
    // texts a few places ahead, so that it does not wait on memory for every one. The list is only
    // read (a shared list is not copied) and the result shares the texts.
    const QStringList &texts = std::as_const(strings);
    const qsizetype count = texts.size();
    constexpr qsizetype readAhead = 16;
    qsizetype total = 0;
    for (const QString &text : texts)
        total += text.size();
    SortScratch &scratch = sortScratch();
    std::vector<char16_t> &folded = scratch.folded;
    std::vector<SortKey> &keys = scratch.keys;
    folded.resize(static_cast<size_t>(total));
    keys.resize(static_cast<size_t>(count));
    char16_t *out = folded.data();
    for (qsizetype index = 0; index < count; ++index) {
        if (index + readAhead < count)
            __builtin_prefetch(texts[index + readAhead].constData());
        SortKey &key = keys[size_t(index)];
        key = SortKey{};
        key.start = out - folded.data();
        key.length = texts[index].size();
        key.index = index;
        out = writeCaseFolded(out, texts[index]);
        // Padding with 0 keeps a text before every longer text it begins; ties compare in full.
        for (qsizetype unit = 0; unit < std::min<qsizetype>(key.length, 8); ++unit)
            key.head[unit / 4] |= quint64(folded[size_t(key.start + unit)]) << (48 - 16 * (unit % 4));
    }
    const auto foldedRun = [&](const SortKey &key) {
        return QStringView(folded.data() + key.start, key.length);
    };
    // Strings equal but for case are ordered among themselves too, so that the exact duplicates
    // the options remove always end up side by side.
    std::sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        if (const int order = foldedRun(a).compare(foldedRun(b)))
            return order < 0;
        return texts[a.index].compare(texts[b.index]) < 0;
    });
    // Of a run of neighbours equal under the options only the last stays. Texts whose folded runs
    // differ are equal only by the value of their digits.
    auto same = [&](const SortKey &a, const SortKey &b) {
        if (options & QVNumericSearch)
            return QVCFStringCompareCallback(texts[a.index], texts[b.index], &options) == 0;
        if (foldedRun(a) != foldedRun(b))
            return false;
        return (options & QVCaseInsensitiveSearch) || texts[a.index] == texts[b.index];
    };
    QStringList unique;
    unique.reserve(count);
    for (size_t at = 0; at < keys.size(); ++at) {
        // A text's count of users lies with its first characters.
        if (at + readAhead < keys.size())
            __builtin_prefetch(texts[keys[at + readAhead].index].constData());
        if (at + 1 < keys.size() && same(keys[at], keys[at + 1]))
            continue;
        unique.append(texts[keys[at].index]);
    }
    strings = std::move(unique);
    return strings;
}

QStringList &QVSortUniqueStringsCaseInsensitive(QStringList &strings)
{
    return QVSortUniqueStrings(strings, QVCaseInsensitiveSearch);
}

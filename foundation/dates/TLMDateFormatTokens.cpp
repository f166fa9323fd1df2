// Date pattern tokens and month names.

#include "foundation/dates/TLMDateFormatTokens.h"

#include "foundation/numbers/QVLenientNumbers.h"
#include "platform/QVDateFormatter.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

// Pairs a token with the place of its letters in the pattern; the position serves only as the sort
// key.
struct Slot
{
    qsizetype position;
    QString token;
};

// Finds the earliest place of one of the letters. The pattern's size means that none occurs, which
// sorts the token behind those that do and which runAt reads as absent.
qsizetype firstOf(const QString &pattern, QLatin1String letters)
{
    qsizetype first = pattern.size();
    for (QChar letter : QString(letters)) {
        const qsizetype at = pattern.indexOf(letter);
        if (at >= 0 && at < first)
            first = at;
    }
    return first;
}

bool isSeparatorCharacter(QChar character)
{
    return !character.isLetterOrNumber();
}

// The three tokens ordered by where their letters stand; ties keep day, month, year.
QString joinInPatternOrder(std::array<Slot, 3> slots, const QString &separator)
{
    // Absent letters share the position pattern.size(), so the sort must be stable to keep their
    // order fixed. The pattern "M" with standard tokens gives "M/d/yy": the month stands at 0, day
    // and year both at 1.
    std::stable_sort(slots.begin(), slots.end(),
                     [](const Slot &a, const Slot &b) { return a.position < b.position; });
    return slots[0].token + separator + slots[1].token + separator + slots[2].token;
}

// The run of equal letters at `position`; null when the letter does not occur.
QString runAt(const QString &pattern, qsizetype position)
{
    // Must come before the loop, since the position of an absent letter is one past the end. The
    // null result makes orDefault go on to the standard token.
    if (position >= pattern.size())
        return {};
    qsizetype end = position;
    while (end < pattern.size() && pattern[end] == pattern[position])
        ++end;
    return pattern.mid(position, end - position);
}

QString orDefault(const QString &token, const QString &fallback, const char *standard)
{
    // Tests for null, not for empty: an empty but non-null token is used as it is and leaves
    // nothing between the separators.
    if (!token.isNull())
        return token;
    return fallback.isNull() ? QString::fromLatin1(standard) : fallback;
}

} // namespace

QString TLMDateFormatWithTokens(const QString &pattern, const QString &dayToken, const QString &monthToken,
                                const QString &yearToken)
{
    const auto separatorAt = std::find_if(pattern.begin(), pattern.end(), isSeparatorCharacter);
    const QString separator = separatorAt == pattern.end() ? QStringLiteral("/") : QString(*separatorAt);
    // The null fallback sends a missing token straight to the standard one, whatever letters the
    // pattern has. In "d. MMMM y" the positions are 0, 3 and 8.
    return joinInPatternOrder({Slot{firstOf(pattern, QLatin1String("d")), orDefault(dayToken, {}, "d")},
                               Slot{firstOf(pattern, QLatin1String("ML")), orDefault(monthToken, {}, "M")},
                               Slot{firstOf(pattern, QLatin1String("yYu")), orDefault(yearToken, {}, "yy")}},
                              separator);
}

QString TLMNormalizedDateFormat(const QString &pattern)
{
    return TLMDateFormatWithTokens(pattern, QStringLiteral("d"), QStringLiteral("M"), QStringLiteral("yy"));
}

QString TLMNormalizedDateFormatTwin(const QString &pattern)
{
    return TLMNormalizedDateFormat(pattern);
}

QString QVDateFormatWithComponentTokens(const QString &pattern, const QString &dayToken,
                                        const QString &monthToken, const QString &yearToken,
                                        const QString &separator)
{
    QString joiner = separator;
    // Only a null separator is looked up in the pattern; an empty one joins the tokens directly.
    if (joiner.isNull()) {
        const qsizetype start =
            std::find_if(pattern.begin(), pattern.end(), isSeparatorCharacter) - pattern.begin();
        qsizetype end = start;
        // The run ends at the first letter or digit. In "d. MMMM y" it spans 1 to 3, which gives
        // ". ".
        while (end < pattern.size() && isSeparatorCharacter(pattern[end]))
            ++end;
        joiner = start < pattern.size() ? pattern.mid(start, end - start) : QStringLiteral("/");
    }
    const qsizetype day = firstOf(pattern, QLatin1String("d"));
    const qsizetype month = firstOf(pattern, QLatin1String("M"));
    const qsizetype year = firstOf(pattern, QLatin1String("y"));
    // The given token comes first, then the pattern's own run, then the standard one. With all
    // arguments null, "d. MMMM y" gives "d. MMMM. y", since the one separator is used in both
    // places.
    return joinInPatternOrder({Slot{day, orDefault(dayToken, runAt(pattern, day), "d")},
                               Slot{month, orDefault(monthToken, runAt(pattern, month), "M")},
                               Slot{year, orDefault(yearToken, runAt(pattern, year), "yy")}},
                              joiner);
}

QString QVNormalizedDateFormat(const QString &pattern)
{
    // The null separator asks for the pattern's own run, so "d. MMMM y" becomes "d. M. yy".
    return QVDateFormatWithComponentTokens(pattern, QStringLiteral("d"), QStringLiteral("M"),
                                           QStringLiteral("yy"), QString());
}

QString QVNormalizedDateFormatTwin(const QString &pattern)
{
    return QVNormalizedDateFormat(pattern);
}

int32_t QVMonthNumberFromString(const QString &text)
{
    const int32_t number = QVLenientIntValue(text);
    // A number outside 1 to 12 is not refused at once; the text still goes through the name
    // comparison.
    if (number >= 1 && number <= 12)
        return number;
    // Kept for the life of the process: the names of the locale at first use.
    static std::once_flag once;
    static QStringList shortNames, fullNames;
    // Threads that arrive during the first call wait until both lists are filled. The lists are
    // only read after that, so the search needs no lock.
    std::call_once(once, [] {
        const QVDateFormatter formatter(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle);
        shortNames = formatter.shortMonthSymbols();
        fullNames = formatter.monthSymbols();
    });
    for (const QStringList *names : {&shortNames, &fullNames}) {
        for (qsizetype i = 0; i < names->size(); ++i) {
            // The whole name has to match, not a beginning of it. The index counts from 0, hence
            // the added 1.
            if (names->at(i).compare(text, Qt::CaseInsensitive) == 0)
                return int32_t(i + 1);
        }
    }
    return 0;
}

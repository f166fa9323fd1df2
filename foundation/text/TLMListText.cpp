// Enumerations of names and the repeat-rule phrases.

#include "foundation/text/TLMListText.h"

#include "foundation/text/TLMLocalized.h"

#include <QCoreApplication>

#include <unicode/dtfmtsym.h>

namespace {

// "a", "a and b", "a, b and c": the phrases' own list form, without a comma before "and".
QString joinPhraseItems(const QStringList &items)
{
    if (items.isEmpty())
        return QString(QLatin1String(""));
    QString text = items.first();
    // The loop stops one short of the end because the last item needs "and" before it: with three
    // items only the second is added here, and with one or two the loop does not run.
    for (qsizetype i = 1; i + 1 < items.size(); ++i)
        text += QStringLiteral(", %1").arg(items[i]);
    if (items.size() > 1)
        text += QStringLiteral(" %1 %2").arg(TLMLocalized("and"), items.last());
    return text;
}

// The number must be from 1 to 31, as it indexes the table unchecked. TLMOrdinalText tests the
// range first, and the phrase functions pass bit + 1 from loops that stay within it. The English
// text is itself the key for the translation.
QString ordinal(int number)
{
    static const char *const ordinals[] = {"1st",  "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",  "8th",
                                           "9th",  "10th", "11th", "12th", "13th", "14th", "15th", "16th",
                                           "17th", "18th", "19th", "20th", "21st", "22nd", "23rd", "24th",
                                           "25th", "26th", "27th", "28th", "29th", "30th", "31st"};
    return TLMLocalized(ordinals[number - 1]);
}

} // namespace

QString TLMOrdinalText(int number)
{
    return number >= 1 && number <= 31 ? ordinal(number) : QString(QLatin1String(""));
}

namespace {

// Standalone names of the user's locale: months January first, weekdays Sunday first.
QStringList standaloneNames(bool months)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icu::Locale::getDefault(), status);
    QStringList names;
    // On failure the list is empty, so callers must bound their loops by its size as well as by
    // the bits they know.
    if (U_FAILURE(status))
        return names;
    int32_t count = 0;
    // The array belongs to `symbols`, so the names are copied into QStrings before it goes out of
    // scope.
    const icu::UnicodeString *list =
        months ? symbols.getMonths(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE)
               : symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
    // ICU's weekday list starts with an empty entry so that Sunday is 1.
    for (int32_t i = months ? 0 : 1; i < count; ++i)
        names.append(QString(reinterpret_cast<const QChar *>(list[i].getBuffer()), list[i].length()));
    return names;
}

} // namespace

QString TLMJoinStringsWithAnd(const QStringList &strings)
{
    if (strings.isEmpty())
        return QString(QLatin1String(""));
    if (strings.size() == 1)
        return strings.first();
    QString text = strings.first();
    for (qsizetype i = 1; i + 1 < strings.size(); ++i)
        text += QStringLiteral(", %1").arg(strings[i]);
    // Unlike joinPhraseItems, this puts a comma before "and" even for two strings: "a" and "b"
    // give "a, and b".
    text += QStringLiteral(", %1 %2").arg(TLMLocalized("and"), strings.last());
    return text;
}

QString TLMOrdinalDaysPhrase(uint32_t dayMask)
{
    QStringList items;
    // Bit 31 has no ordinal and is ignored. A mask of 0x5 has bits 0 and 2 set and gives "1st and
    // 3rd".
    for (int bit = 0; bit < 31; ++bit) {
        if (dayMask & (1u << bit))
            items.append(ordinal(bit + 1));
    }
    return joinPhraseItems(items);
}

QString TLMOrdinalWeekdaysPhrase(uint32_t ordinalMask, uint32_t dayMask)
{
    QStringList ordinals;
    for (int bit = 0; bit <= 12; ++bit) {
        if (ordinalMask & (1u << bit))
            ordinals.append(ordinal(bit + 1));
    }
    if (ordinalMask & (1u << 15))
        ordinals.append(TLMLocalized("last"));

    const QStringList weekdays = standaloneNames(false);
    QStringList days;
    // Without locale names this adds nothing, while the three translated words below can still
    // appear.
    for (int bit = 0; bit < 7 && bit < weekdays.size(); ++bit) {
        if (dayMask & (1u << bit))
            days.append(weekdays[bit]);
    }
    if (dayMask & (1u << 7))
        days.append(TLMLocalized("day"));
    if (dayMask & (1u << 8))
        days.append(TLMLocalized("weekday"));
    if (dayMask & (1u << 9))
        days.append(TLMLocalized("weekend day"));
    // The space is written even when a list is empty. Masks 0x8001 and 0x80 give "1st and last
    // day".
    return joinPhraseItems(ordinals) + QLatin1Char(' ') + joinPhraseItems(days);
}

QString TLMMonthsPhrase(uint32_t monthMask)
{
    const QStringList months = standaloneNames(true);
    QStringList items;
    for (int bit = 0; bit < 12 && bit < months.size(); ++bit) {
        if (monthMask & (1u << bit))
            items.append(months[bit]);
    }
    return joinPhraseItems(items);
}

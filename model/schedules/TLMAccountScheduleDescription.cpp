// The sentence that spells out a custom repeat rule, and the order of schedules by their next
// occurrence. Every fixed word is looked up by its English wording at the moment it is used.
#include "model/schedules/TLMAccountSchedule.h"

#include "platform/QVDateFormatter.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString localized(const char *text)
{
    // The English text is the lookup key, so rewording it detaches its translations. Without a
    // translation, the English text itself is returned.
    return QCoreApplication::translate("Tallomir", text);
}

// One formatter for the run: its standalone names in the user's locale.
const QVDateFormatter &nameFormatter()
{
    // Built on the first call and shared afterwards; only its name lists are read here, never a
    // formatted date.
    static const QVDateFormatter formatter(QVDateFormatter::NoStyle, QVDateFormatter::NoStyle,
                                           QStringLiteral("d"));
    return formatter;
}

QString weekdayName(int day)
{
    // The bit number is used directly as the index, so the list must begin with Sunday, which is
    // weekday 0 in the date rules. A list that is too short gives an empty name.
    const QStringList names = nameFormatter().standaloneWeekdaySymbols();
    return day < names.size() ? names.at(day) : QString();
}

QString monthName(int month)
{
    const QStringList names = nameFormatter().standaloneMonthSymbols();
    return month < names.size() ? names.at(month) : QString();
}

QString ordinal(int number)
{
    // Whole words are listed instead of a number plus an ending, so that each can be translated
    // separately.
    static const char *const ordinals[] = {"1st",  "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",  "8th",
                                           "9th",  "10th", "11th", "12th", "13th", "14th", "15th", "16th",
                                           "17th", "18th", "19th", "20th", "21st", "22nd", "23rd", "24th",
                                           "25th", "26th", "27th", "28th", "29th", "30th", "31st"};
    return number >= 1 && number <= 31 ? localized(ordinals[number - 1]) : QString();
}

// "A", "A and B", "A, B and C": no comma before "and".
QString joined(const QStringList &words)
{
    if (words.isEmpty())
        return QString();
    // The loop leaves out the last word, which is added with the conjunction: three words grow as
    // A, then A, B, then A, B and C. A single word skips both steps.
    QString text = words.first();
    for (qsizetype i = 1; i + 1 < words.size(); ++i)
        text += QStringLiteral(", %1").arg(words.at(i));
    if (words.size() > 1)
        text += QStringLiteral(" %1 %2").arg(localized("and"), words.last());
    return text;
}

bool bitIsSet(uint32_t bits, int bit)
{
    // The bits are unsigned, so the shift fills with zeros even when the stored value was
    // negative.
    return (bits >> bit) & 1u;
}

// The ordinals of the set bits 0 to `lastBit` ("1st" for bit 0), then "last" for bit 15.
QString ordinalPart(uint32_t qualifier, int lastBit)
{
    // The caller's last bit must match the limit in the date rules, 3 for months and 12 for
    // quarters, or the sentence would name days that never fall due.
    QStringList words;
    for (int bit = 0; bit <= lastBit; ++bit)
        if (bitIsSet(qualifier, bit))
            words.append(ordinal(bit + 1));
    if (bitIsSet(qualifier, 15))
        words.append(localized("last"));
    return joined(words);
}

// Weekday names for bits 0 to 6, then "day", "weekday" and "weekend day".
QString dayKindPart(uint32_t data)
{
    QStringList words;
    for (int bit = 0; bit <= 6; ++bit)
        if (bitIsSet(data, bit))
            words.append(weekdayName(bit));
    // The order follows kinds 7, 8 and 9 of the date rules, as the bit minus 7 is the index.
    const char *const kinds[] = {"day", "weekday", "weekend day"};
    for (int bit = 7; bit <= 9; ++bit)
        if (bitIsSet(data, bit))
            words.append(localized(kinds[bit - 7]));
    return joined(words);
}

QString daysOfMonthPart(uint32_t data)
{
    // The sentence names each chosen day, the 31st included, although shorter months give no date
    // for it.
    QStringList words;
    for (int bit = 0; bit <= 30; ++bit)
        if (bitIsSet(data, bit))
            words.append(ordinal(bit + 1));
    return joined(words);
}

QString opening(int32_t interval, const char *one, const char *several)
{
    // A translation of the plural form must keep the %i mark, or the number disappears from the
    // sentence. An interval of 0 or less also takes the plural form.
    return interval == 1 ? localized(one)
                         : localized(several).replace(QLatin1String("%i"), QString::number(interval));
}

// The days of a month or year rule by its form; nothing for an unknown form.
QString monthDaysPart(int32_t form, uint32_t qualifier, uint32_t data)
{
    if (form == TLMAccountSchedule::DaysOfMonth)
        return daysOfMonthPart(data);
    // Bits 0 and 15 with data bit 1 give "1st and last Monday" in English.
    if (form == TLMAccountSchedule::OrdinalWeekdays)
        return ordinalPart(qualifier, 3) + QLatin1Char(' ') + dayKindPart(data);
    return QString();
}

int compareIdees(const QVUIID &mine, const QVUIID &theirs)
{
    // Comparing instead of subtracting avoids a wrapped difference turning the order around.
    if (mine.creator != theirs.creator)
        return mine.creator > theirs.creator ? 1 : -1;
    if (mine.number != theirs.number)
        return mine.number > theirs.number ? 1 : -1;
    return 0;
}

} // namespace

QString TLMAccountSchedule::customScheduleDescription() const
{
    const int32_t n = m_repeatInterval;
    const auto qualifier = static_cast<uint32_t>(m_customIntervalQualifier);
    const auto data = static_cast<uint32_t>(m_customIntervalData);
    switch (m_repeatIntervalType) {
    case EveryNWeeks: {
        QStringList days;
        for (int bit = 0; bit <= 6; ++bit)
            if (bitIsSet(data, bit))
                days.append(weekdayName(bit));
        return opening(n, "Every week on", "Every %i weeks on") + QLatin1Char(' ') + joined(days);
    }
    case EveryNMonths:
        return opening(n, "Every month on the", "Every %i months on the") + QLatin1Char(' ') +
               monthDaysPart(m_customIntervalType, qualifier, data);
    case EveryNYears: {
        QStringList months;
        // Bits 16 to 27 are the months January to December. Qualifier 0x10001 with data bit 1 and
        // an interval of 1 reads "Every year in January on the 1st Monday" when the form is
        // ordinal weekdays.
        for (int bit = 16; bit <= 27; ++bit)
            if (bitIsSet(qualifier, bit))
                months.append(monthName(bit - 16));
        return opening(n, "Every year in", "Every %i years in") + QLatin1Char(' ') + joined(months) +
               QStringLiteral(" %1 ").arg(localized("on the")) +
               monthDaysPart(m_customIntervalType, qualifier, data);
    }
    case EveryNQuarters:
        // An interval of 2 with qualifier 0x8000 and data 0x100 reads "Every 2 quarters on the
        // last weekday".
        return opening(n, "Every quarter on the", "Every %i quarters on the") + QLatin1Char(' ') +
               ordinalPart(qualifier, 12) + QLatin1Char(' ') + dayKindPart(data);
    default:
        return QString();
    }
}

int TLMAccountSchedule::nextEntryDateIsGreaterThan(TLMAccountSchedule &other)
{
    // Asking for the next date can fill the cache, which is why neither schedule is const here.
    const int32_t mine = nextEntryDate();
    const int32_t theirs = other.nextEntryDate();
    if (mine != theirs) {
        // As a plain number, -1 would sort before every date, so it is handled before the
        // comparison. Two schedules without a next date count as equal and go on to their
        // identifiers.
        if (mine == -1)
            return 1;
        if (theirs == -1)
            return -1;
        return mine > theirs ? 1 : -1;
    }
    return compareIdees(idee(), other.idee());
}

int TLMAccountSchedule::nextEntryDateIsGreaterThan_Reversed(TLMAccountSchedule &other)
{
    // Negating the whole result also reverses the order of ties, and puts schedules without a next
    // date first.
    return -nextEntryDateIsGreaterThan(other);
}

// Dates are read by their parts rather than by a formatter: files write them with any punctuation
// ("1/ 2'02", "3.4.21", "Jan 2 2020") or none at all ("010298"), and a formatter would refuse most.
#include "interchange/TLMImportDatesAndAmounts.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMDateFormatTokens.h"
#include "foundation/numbers/QVLenientNumbers.h"
#include "foundation/text/QVNSCharacterSetAdditions.h"

#include <array>
#include <limits>

namespace {

struct DateFormatRow
{
    int32_t order;
    const char16_t *pattern;
};

// Codes 0 to 5; codes 10 to 15 are the same orders with a four-digit year.
constexpr DateFormatRow dateFormatRows[] = {
    {0, u"M/d/yy"}, {1, u"M/yy/d"}, {2, u"d/M/yy"}, {3, u"d/yy/M"}, {4, u"yy/d/M"}, {5, u"yy/M/d"},
};
constexpr DateFormatRow fourDigitDateFormatRows[] = {
    {0, u"M/d/yyyy"}, {1, u"M/yyyy/d"}, {2, u"d/M/yyyy"},
    {3, u"d/yyyy/M"}, {4, u"yyyy/d/M"}, {5, u"yyyy/M/d"},
};

// The leading ASCII digits as a number, 0 when there are none; saturates like the lenient reading.
int32_t leadingNumber(QStringView text)
{
    int64_t value = 0;
    for (const QChar character : text) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            break;
        value =
            std::min<int64_t>(value * 10 + (character.unicode() - '0'), std::numeric_limits<int32_t>::max());
    }
    return int32_t(value);
}

// A month name or abbreviation gives its number; anything else its leading number. A token that
// starts with a digit is never a name, and a month number is its own value.
int32_t tokenValue(QStringView token)
{
    if (token.front().isDigit())
        return leadingNumber(token);
    const int32_t month = QVMonthNumberFromString(token.toString());
    return month != 0 ? month : leadingNumber(token);
}

bool isTokenCharacter(QChar character)
{
    return character.isLetterOrNumber();
}

// Membership in one of the shared character sets, looked up once for the ASCII characters that
// nearly every date is written in.
struct AsciiMembership
{
    explicit AsciiMembership(const QVCharacterSet &set) : set(set)
    {
        for (char32_t character = 0; character < 128; ++character)
            ascii[character] = set.characterIsMember(character);
    }
    bool contains(QChar character) const
    {
        return character.unicode() < 128 ? ascii[character.unicode()]
                                         : set.characterIsMember(character.unicode());
    }
    const QVCharacterSet &set;
    std::array<bool, 128> ascii{};
};

bool isWhitespace(QChar character)
{
    static const AsciiMembership whitespace(QVNSCharacterSetAdditions::whitespaceCharacterSet());
    return whitespace.contains(character);
}

bool isDatePunctuation(QChar character)
{
    static const AsciiMembership punctuation(QVNSCharacterSetAdditions::datePunctuationCharacterSet());
    return punctuation.contains(character);
}

// The parts in the code's order; a year below 50 is in this century and one below 100 in the last.
int32_t dateNumberInOrder(const std::array<int32_t, 3> &parts, int32_t order)
{
    int32_t year = 0, month = 0, day = 0;
    switch (order) {
    case 1:
        month = parts[0], year = parts[1], day = parts[2];
        break;
    case 2:
        day = parts[0], month = parts[1], year = parts[2];
        break;
    case 3:
        day = parts[0], year = parts[1], month = parts[2];
        break;
    case 4:
        year = parts[0], day = parts[1], month = parts[2];
        break;
    case 5:
        year = parts[0], month = parts[1], day = parts[2];
        break;
    default:
        month = parts[0], day = parts[1], year = parts[2];
        break;
    }
    if (year < 50)
        year += 2000;
    else if (year < 100)
        year += 1900;
    // A date number holds years up to 9999; a longer year is no date rather than a wrong one.
    if (year > 9999 || month < 1 || month > 12 || day < 1 || day > QVDaysInMonth(month, year))
        return 0;
    return year * 10000 + month * 100 + day;
}

} // namespace

TLMImportDatesAndAmounts::TLMImportDatesAndAmounts()
    : m_decimalSeparator(QStringLiteral(".")), m_thousandsSeparator(QStringLiteral(","))
{
    setDateFormat(0);
}

TLMImportDatesAndAmounts::~TLMImportDatesAndAmounts() = default;

bool TLMImportDatesAndAmounts::isDateFormatCode(int32_t code)
{
    return (code >= 0 && code <= 5) || (code >= 10 && code <= 15);
}

void TLMImportDatesAndAmounts::setDateFormat(int32_t code)
{
    if (isDateFormatCode(code)) {
        const DateFormatRow &row = code < 10 ? dateFormatRows[code] : fourDigitDateFormatRows[code - 10];
        m_dateFormat = row.order;
        m_dateFormatString = QString::fromUtf16(row.pattern);
    }
    refreshFourDigitYearDateFormatter();
    refreshTwoDigitYearDateFormatter();
}

const QVDateFormatter &TLMImportDatesAndAmounts::refreshFourDigitYearDateFormatter()
{
    m_fourDigitYearDateFormatter = std::make_unique<QVDateFormatter>(
        QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle, m_dateFormatString);
    return *m_fourDigitYearDateFormatter;
}

const QVDateFormatter &TLMImportDatesAndAmounts::refreshTwoDigitYearDateFormatter()
{
    m_twoDigitYearDateFormatter = std::make_unique<QVDateFormatter>(
        QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle, TLMNormalizedDateFormat(m_dateFormatString));
    return *m_twoDigitYearDateFormatter;
}

int32_t TLMImportDatesAndAmounts::dateStringToDateNumber(QStringView text) const
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhitespace(text[start]))
        ++start;
    while (end > start && isWhitespace(text[end - 1]))
        --end;
    text = text.sliced(start, end - start);

    bool punctuated = false;
    for (const QChar character : text) {
        if (isDatePunctuation(character)) {
            punctuated = true;
            break;
        }
    }
    if (punctuated || (text.size() != 6 && text.size() != 8))
        return dateNumberFromParts(punctuated ? text : QStringView(), true);

    std::array<int32_t, 3> parts{};
    if (text.size() == 6) {
        parts = {leadingNumber(text.sliced(0, 2)), leadingNumber(text.sliced(2, 2)),
                 leadingNumber(text.sliced(4, 2))};
    } else {
        // Where the year stands: count the day and month letters before it in the pattern.
        const qsizetype year = m_dateFormatString.indexOf(QLatin1Char('y'), 0, Qt::CaseInsensitive);
        const QStringView before =
            QStringView(m_dateFormatString).left(year < 0 ? m_dateFormatString.size() : year);
        qsizetype letters = 0;
        for (const QChar character : before) {
            const QChar lower = character.toLower();
            letters += lower == QLatin1Char('m') || lower == QLatin1Char('d');
        }
        if (letters == 1)
            parts = {leadingNumber(text.sliced(0, 2)), leadingNumber(text.sliced(2, 4)),
                     leadingNumber(text.sliced(6, 2))};
        else if (letters == 2)
            parts = {leadingNumber(text.sliced(0, 2)), leadingNumber(text.sliced(2, 2)),
                     leadingNumber(text.sliced(4, 4))};
        else if (letters == 0)
            parts = {leadingNumber(text.sliced(0, 4)), leadingNumber(text.sliced(4, 2)),
                     leadingNumber(text.sliced(6, 2))};
        else
            return dateNumberFromParts(QStringView(), true);
    }

    return dateNumberInOrder(parts, m_dateFormat);
}

// Reads the first three runs of letters and digits as the parts; with fewer, today's date as the
// pattern writes it is read instead.
int32_t TLMImportDatesAndAmounts::dateNumberFromParts(QStringView text, bool fallBackToToday) const
{
    std::array<int32_t, 3> parts{};
    int found = 0;
    for (qsizetype i = 0; i < text.size() && found < 3;) {
        while (i < text.size() && !isTokenCharacter(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && isTokenCharacter(text[i]))
            ++i;
        if (i > start)
            parts[found++] = tokenValue(text.sliced(start, i - start));
    }
    if (found < 3)
        return fallBackToToday ? todayDateNumber() : 0;

    return dateNumberInOrder(parts, m_dateFormat);
}

int32_t TLMImportDatesAndAmounts::todayDateNumber() const
{
    const QDateTime now = QVCurrentDate();
    const int32_t number = dateNumberFromParts(m_fourDigitYearDateFormatter->stringFromDate(now), false);
    // A pattern that cannot write three parts still gives today.
    return number != 0 ? number : QVNSDateAdditions::dateNumber(now);
}

void TLMImportDatesAndAmounts::setDecimalSeparator(const QString &separator)
{
    if (!separator.isNull())
        m_decimalSeparator = separator;
}

void TLMImportDatesAndAmounts::setThousandsSeparator(const QString &separator)
{
    if (!separator.isNull())
        m_thousandsSeparator = separator;
}

QString TLMImportDatesAndAmounts::tweakAmountString(const QString &text) const
{
    if (text.isEmpty())
        return text;
    return tweakAmountString(QStringView(text));
}

QString TLMImportDatesAndAmounts::tweakAmountString(QStringView text) const
{
    if (text.isEmpty())
        return QStringLiteral("");
    QStringView amount = text.trimmed();
    bool parenthesized = false;
    if (amount.size() >= 2 && amount.front() == QLatin1Char('(') && amount.back() == QLatin1Char(')')) {
        amount.chop(1);
        parenthesized = true;
    }
    // Separators of more than one character are replaced in the text first; single ones, the
    // usual case, as each character is met, which gives the same.
    QString replaced;
    QChar thousands, decimal;
    bool hasThousands = false, hasDecimal = false;
    if (m_thousandsSeparator.size() > 1 || m_decimalSeparator.size() > 1) {
        replaced = amount.toString();
        if (parenthesized)
            replaced[0] = QLatin1Char('-');
        if (!m_thousandsSeparator.isEmpty())
            replaced.remove(m_thousandsSeparator);
        if (!m_decimalSeparator.isEmpty())
            replaced.replace(m_decimalSeparator, QStringLiteral("."));
        amount = replaced;
        parenthesized = false;
    } else {
        hasThousands = m_thousandsSeparator.size() == 1;
        hasDecimal = m_decimalSeparator.size() == 1;
        thousands = hasThousands ? m_thousandsSeparator[0] : QChar();
        decimal = hasDecimal ? m_decimalSeparator[0] : QChar();
    }

    // Digits and points are kept; a second sign in a row cancels the first ("--5" is 5).
    QString cleaned(amount.size(), Qt::Uninitialized);
    QChar *const begin = cleaned.data();
    QChar *out = begin;
    for (qsizetype i = 0; i < amount.size(); ++i) {
        QChar character = parenthesized && i == 0 ? QLatin1Char('-') : amount[i];
        if (hasThousands && character == thousands)
            continue;
        if (hasDecimal && character == decimal)
            character = QLatin1Char('.');
        if ((character >= QLatin1Char('0') && character <= QLatin1Char('9')) ||
            character == QLatin1Char('.')) {
            *out++ = character;
        } else if (character == QLatin1Char('-')) {
            if (out > begin && out[-1] == QLatin1Char('-'))
                --out;
            else
                *out++ = character;
        }
    }
    cleaned.truncate(out - begin);
    return cleaned;
}

double TLMImportDatesAndAmounts::amountValue(const QString &text) const
{
    return QVLenientDoubleValue(tweakAmountString(text));
}

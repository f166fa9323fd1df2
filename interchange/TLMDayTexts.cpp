#include "interchange/TLMDayTexts.h"

#include "foundation/dates/QVNSDateAdditions.h"

#include <QDate>

namespace {

// Stands for the day of the month in a month's text; a character of the private-use area, which no
// locale's date text holds.
constexpr char16_t placeholder = u'\uE000';

// Fields whose text is the same on every day of a month: era, years, month, quarter.
bool isMonthField(QChar letter)
{
    return QStringLiteral("GyuUrMLQq").contains(letter);
}

} // namespace

TLMDayTexts::TLMDayTexts(const QString &pattern) : pattern(pattern)
{
    // The pattern language: letters are fields, runs of one letter one field; text between single
    // quotes is literal, and two single quotes are one.
    QString month;
    qsizetype dayLength = 0;
    bool composable = true;
    for (qsizetype i = 0; i < pattern.size() && composable;) {
        const QChar character = pattern.at(i);
        if (character == QLatin1Char('\'')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close + 1;
            month += pattern.mid(i, end - i);
            i = end;
            continue;
        }
        const bool letter = (character >= QLatin1Char('a') && character <= QLatin1Char('z')) ||
                            (character >= QLatin1Char('A') && character <= QLatin1Char('Z'));
        if (!letter) {
            month += character;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < pattern.size() && pattern.at(end) == character)
            ++end;
        if (character == QLatin1Char('d') && (dayLength == 0 || dayLength == end - i)) {
            dayLength = end - i;
            // Not quoted: only ASCII letters are fields, and quotes beside quoted text would join it.
            month += QChar(placeholder);
        } else if (isMonthField(character)) {
            month += pattern.mid(i, end - i);
        } else {
            composable = false;
        }
        i = end;
    }
    if (composable && dayLength > 0) {
        monthPattern = month;
        dayPattern = QString(dayLength, QLatin1Char('d'));
    }
}

QString TLMDayTexts::wholeText(int32_t dateNumber) const
{
    return QVNSDateAdditions::descriptionWithFormat(QVNSDateAdditions::dateWithDateNumber(dateNumber),
                                                    pattern);
}

const QString &TLMDayTexts::text(int32_t dateNumber)
{
    if (const auto found = days.constFind(dateNumber); found != days.constEnd())
        return *found;
    // The calendar day of the number, rolled over as dateWithDateNumber rolls it.
    const int32_t year = dateNumber / 10000;
    const QDate day =
        QDate(year, 1, 1).addMonths((dateNumber % 10000) / 100 - 1).addDays(dateNumber % 100 - 1);
    if (monthPattern.isEmpty() || !day.isValid() || day.year() < 1 || day.year() > 9999)
        return *days.insert(dateNumber, wholeText(dateNumber));

    const int32_t monthKey = day.year() * 100 + day.month();
    auto month = months.constFind(monthKey);
    if (month == months.constEnd())
        month = months.insert(monthKey,
                              QVNSDateAdditions::descriptionWithFormat(
                                  QVNSDateAdditions::dateWithDateNumber(monthKey * 100 + 1), monthPattern));
    QString &dayOfMonth = dayOfMonthTexts[size_t(day.day())];
    if (dayOfMonth.isNull())
        // January has every day of the month.
        dayOfMonth = QVNSDateAdditions::descriptionWithFormat(
            QVNSDateAdditions::dateWithDateNumber(20000100 + day.day()), dayPattern);
    QString text = *month;
    text.replace(QChar(placeholder), dayOfMonth);
    return *days.insert(dateNumber, text);
}

// The texts of calendar days in one date pattern, for a writer of many dates (a copy of thousands
// of entries), each the text QVNSDateAdditions::descriptionWithFormat gives for the day. Formatting
// through ICU costs far more than the rest of a copied line, so a day is put together from its
// month's text, formatted once with the day left open, and the text of its day of the month,
// formatted once for each of the 31. A pattern with a field that changes from day to day other than
// the day of the month itself (weekdays, weeks, days of the year, time zones) has each day formatted
// whole, once.
#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>

class TLMDayTexts
{
public:
    explicit TLMDayTexts(const QString &pattern);

    // The day of a date number (out-of-range months and days roll over as dateWithDateNumber does).
    const QString &text(int32_t dateNumber);

private:
    QString wholeText(int32_t dateNumber) const;

    QString pattern;
    // The pattern with its day fields as a placeholder, and the day field's own pattern; empty when
    // the days cannot be put together.
    QString monthPattern;
    QString dayPattern;
    QHash<int32_t, QString> days;
    QHash<int32_t, QString> months;
    std::array<QString, 32> dayOfMonthTexts;
};

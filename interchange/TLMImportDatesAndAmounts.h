// How the QIF and delimited-text readers read the dates and amounts of a file written by another
// program in its own local style: a date-format code names the order of day, month and year, and
// two separators say how amounts are written. Each reader owns one of these.
#pragma once

#include "platform/QVDateFormatter.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

class TLMImportDatesAndAmounts
{
public:
    // Code 0: month, day, year, "M/d/yy"; amounts with "." and ",".
    TLMImportDatesAndAmounts();
    ~TLMImportDatesAndAmounts();
    TLMImportDatesAndAmounts(const TLMImportDatesAndAmounts &) = delete;
    TLMImportDatesAndAmounts &operator=(const TLMImportDatesAndAmounts &) = delete;

    // 0 to 5 with a two-digit year, 10 to 15 the same orders with four digits.
    static bool isDateFormatCode(int32_t code);
    // An accepted code sets the order and the pattern; any other keeps them. Both remake the
    // formatters.
    void setDateFormat(int32_t code);
    // The order of the current code: 0 month, day, year; 1 month, year, day; 2 day, month, year;
    // 3 day, year, month; 4 year, day, month; 5 year, month, day.
    int32_t dateFormat() const { return m_dateFormat; }
    const QString &dateFormatString() const { return m_dateFormatString; }

    // The pattern's formatter, which writes today's date when a date cannot be read, and its twin
    // with only day, month and a two-digit year.
    const QVDateFormatter &fourDigitYearDateFormatter() const { return *m_fourDigitYearDateFormatter; }
    const QVDateFormatter &twoDigitYearDateFormatter() const { return *m_twoDigitYearDateFormatter; }
    const QVDateFormatter &refreshFourDigitYearDateFormatter();
    const QVDateFormatter &refreshTwoDigitYearDateFormatter();

    // The date number (year * 10000 + month * 100 + day) the text stands for under the current
    // order; 0 when its parts form no date; today's when it has fewer than three parts.
    int32_t dateStringToDateNumber(QStringView text) const;

    const QString &decimalSeparator() const { return m_decimalSeparator; }
    const QString &thousandsSeparator() const { return m_thousandsSeparator; }
    // A null separator is ignored; an empty one matches nothing.
    void setDecimalSeparator(const QString &separator);
    void setThousandsSeparator(const QString &separator);

    // The amount's text reduced to digits, "." and a sign: "(1,234.56)" gives "-1234.56". Null
    // for null. Its leading number, read with a "." whatever the locale, is the amount.
    QString tweakAmountString(const QString &text) const;
    // The same for text that is never null.
    QString tweakAmountString(QStringView text) const;
    double amountValue(const QString &text) const;

private:
    int32_t dateNumberFromParts(QStringView text, bool fallBackToToday) const;
    int32_t todayDateNumber() const;

    int32_t m_dateFormat = 0;
    QString m_dateFormatString;
    std::unique_ptr<QVDateFormatter> m_fourDigitYearDateFormatter;
    std::unique_ptr<QVDateFormatter> m_twoDigitYearDateFormatter;
    QString m_decimalSeparator;
    QString m_thousandsSeparator;
};

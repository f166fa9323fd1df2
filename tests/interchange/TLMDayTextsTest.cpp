// Days put together from their month's text and their day of the month read exactly as the whole
// date formatted in the same pattern, for every day of a stretch with a leap day and a change of
// daylight-saving time, for numbers that roll over, and for patterns whose days cannot be put together.

#include "interchange/TLMDayTexts.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using namespace QVNSDateAdditions;

TEST(DayTexts, EveryDayReadsAsTheWholeDateFormatted)
{
    const QString patterns[] = {
        TLMShortDateFormatString(),
        TLMLongDateFormatString(),
        QStringLiteral("M/d/yy"),
        QStringLiteral("dd.MM.yyyy"),
        QStringLiteral("MMMM d, y G"),
        QStringLiteral("'day' d 'of' MMM, QQQ y"),
        QStringLiteral("d'd''' d"),        // a quote in the text and the day twice
        QStringLiteral("EEEE, MMMM d, y"), // weekdays: formatted whole
        QStringLiteral("D 'of' y"),        // days of the year: formatted whole
        QStringLiteral("d dd"),            // two lengths of day: formatted whole
        QStringLiteral("MMM y"),           // no day at all
    };
    QList<int32_t> numbers;
    for (QDate day(2023, 12, 20); day <= QDate(2025, 3, 12); day = day.addDays(1))
        numbers << day.year() * 10000 + day.month() * 100 + day.day();
    numbers << 20240132 << 20241300 << 20240100 << 20240230 << 20200199 << 99991231 << 101;
    for (const QString &pattern : patterns) {
        SCOPED_TRACE(pattern.toStdString());
        TLMDayTexts texts(pattern);
        for (const int32_t number : numbers) {
            const QString expected = descriptionWithFormat(dateWithDateNumber(number), pattern);
            ASSERT_EQ(texts.text(number).toStdString(), expected.toStdString()) << number;
            // Asked again, from what it kept.
            ASSERT_EQ(texts.text(number).toStdString(), expected.toStdString()) << number;
        }
    }
}

} // namespace

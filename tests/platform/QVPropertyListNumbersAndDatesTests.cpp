// Reals and dates in property lists: reals are written and read with a decimal point whatever the
// user's locale, and dates survive both formats to the millisecond from year 1 to 4001.

#include "TestBinaryPropertyList.h"
#include "platform/QVPropertyList.h"
#include "support/TestCommaLocale.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds hand-made XML and binary lists to the reader, and passes values through both writers and
// back. Reals must return as the very same doubles, and dates as the same millisecond in UTC. The
// writers are called through one loop variable, so both formats meet the same checks. Values that
// a format cannot carry must give an invalid variant on reading or empty data on writing.
QByteArray xmlPlist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

TEST(PropertyListReals, UseADecimalPointUnderACommaLocale)
{
    // The comma locale has to be in force before anything is read or written, and lasts until the
    // test ends. Without the assertion the test could pass under a locale that already uses a
    // point.
    TestCommaLocale locale;
    ASSERT_TRUE(locale.isActive()) << qPrintable(locale.failure());

    EXPECT_EQ(QVPropertyListFromData(xmlPlist("<real>0.1</real>")), QVariant(0.1));
    EXPECT_EQ(QVPropertyListFromData(xmlPlist("<array><real>-1.5e-7</real><real>+2.25</real></array>")),
              QVariant(QVariantList{-1.5e-7, 2.25}));
    // The exact text matters: a comma would give 0,1, and printing a fixed 17 digits would give
    // 0.10000000000000001.
    EXPECT_TRUE(QVPropertyListXMLData(0.1).contains("<real>0.1</real>"));

    // One third needs many digits to read back as the same double, and -4.9e-324 is the negative
    // double closest to zero, lost by any rounding to zero.
    const QVariantList reals{0.1, -0.125, 1.0 / 3.0, 6.02214076e23, -4.9e-324, 1e300};
    for (auto write : {QVPropertyListXMLData, QVPropertyListBinaryData})
        EXPECT_EQ(QVPropertyListFromData(write(reals, nullptr)), QVariant(reals));
}

TEST(PropertyListReals, InfinitiesAndNaNSurviveXML)
{
    const QVariantList read =
        QVPropertyListFromData(QVPropertyListXMLData(QVariantList{qInf(), -qInf(), qQNaN()})).toList();
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.at(0).toDouble(), qInf());
    EXPECT_EQ(read.at(1).toDouble(), -qInf());
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(read.at(2).toDouble()));
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

struct DateCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    QDateTime date;
};

class PropertyListDate : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(PropertyListDate, ReadsBackExactlyInBothFormats)
{
    const QDateTime date = GetParam().date;
    for (auto write : {QVPropertyListXMLData, QVPropertyListBinaryData}) {
        QVariant value = date;
        // Saved and read again several times, as a document is: no drift.
        for (int save = 0; save < 3; ++save)
            value = QVPropertyListFromData(write(value, nullptr));
        // Comparing milliseconds since the epoch compares the instants themselves, however the
        // date read back describes its time zone.
        EXPECT_EQ(value.toDateTime().toMSecsSinceEpoch(), date.toMSecsSinceEpoch())
            << value.toDateTime().toString(Qt::ISODateWithMs).toStdString();
    }
}

// Binary dates count seconds from the start of 2001, so earlier ones are negative. One millisecond
// before it is -0.001, and the 1999 case is -31622401.75. Cutting such fractions towards zero
// would move the date to a later moment.
INSTANTIATE_TEST_SUITE_P(
    Dates, PropertyListDate,
    ::testing::Values(DateCase{"DistantFuture", utc(4001, 1, 1)}, DateCase{"YearOne", utc(1, 1, 1)},
                      DateCase{"JustBeforeTheReferenceDate", utc(2000, 12, 31, 23, 59, 59, 999)},
                      DateCase{"BeforeTheReferenceDateWithAFraction", utc(1999, 12, 31, 23, 59, 58, 250)},
                      DateCase{"LongBefore", utc(1601, 5, 6, 7, 8, 9, 1)},
                      DateCase{"AfterWithAFraction", utc(2024, 2, 29, 13, 14, 15, 999)},
                      DateCase{"PastTheOldLimit", utc(2100, 3, 1, 0, 0, 0, 500)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PropertyListDates, DistantFutureReadsFromOtherWriters)
{
    const qint64 distantFuture = utc(4001, 1, 1).toMSecsSinceEpoch();
    EXPECT_EQ(QVPropertyListFromData(xmlPlist("<date>4001-01-01T00:00:00Z</date>"))
                  .toDateTime()
                  .toMSecsSinceEpoch(),
              distantFuture);
    // From 2001 to 4001 there are five Gregorian cycles of 146097 days: 730485 days of 86400
    // seconds make 63113904000.
    EXPECT_EQ(QVPropertyListFromData(testBinaryPlist({testPlistDate(63113904000.0)}))
                  .toDateTime()
                  .toMSecsSinceEpoch(),
              distantFuture);
    // The digits after the point are a decimal fraction: .25 is 250 milliseconds, not 25.
    EXPECT_EQ(QVPropertyListFromData(xmlPlist("<date>1999-12-31T23:59:58.25Z</date>")).toDateTime(),
              utc(1999, 12, 31, 23, 59, 58, 250));
}

TEST(PropertyListDates, DatesOutsideTheCalendarAreRefused)
{
    // The last value is finite but falls before year 1, which begins at -63113904000 seconds.
    for (double seconds : {qQNaN(), qInf(), 1e300, -1e300, -63200000000.0}) {
        QString error;
        EXPECT_FALSE(QVPropertyListFromData(testBinaryPlist({testPlistDate(seconds)}), &error).isValid())
            << seconds;
        EXPECT_FALSE(error.isEmpty());
    }
    // In turn: a five-digit year, a day that even a leap February lacks, hour 24, a date without a
    // time, and a word.
    for (const char *text :
         {"10000-01-01T00:00:00Z", "2024-02-30T00:00:00Z", "2024-01-01T24:00:00Z", "2024-01-01", "yesterday"})
        EXPECT_FALSE(QVPropertyListFromData(xmlPlist(QByteArray("<date>") + text + "</date>")).isValid())
            << text;
    for (auto write : {QVPropertyListXMLData, QVPropertyListBinaryData}) {
        QString error;
        // Writing has the same upper bound as reading, so a list is never written with a date that
        // could not be read back.
        EXPECT_TRUE(write(utc(10000, 1, 1), &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(write(QDateTime(), nullptr).isEmpty());
    }
}

} // namespace

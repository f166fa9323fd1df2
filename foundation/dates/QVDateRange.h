// Period presets ("this month", "last quarter", "year to date" ...) as first and last instants,
// and the packed date-number range type of the kit. Weeks start on Sunday whatever the locale.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

using QVDateRangePreset = int32_t;

enum : int32_t {
    QVDateRangePresetToday = 0,
    QVDateRangePresetYesterday = 1,
    QVDateRangePresetLastWeek = 2,
    QVDateRangePresetLastMonth = 3,
    QVDateRangePresetLastQuarter = 4,
    QVDateRangePresetLastYear = 5,
    QVDateRangePresetThisWeek = 6,
    QVDateRangePresetThisMonth = 7,
    QVDateRangePresetThisQuarter = 8,
    QVDateRangePresetThisYear = 9,
    QVDateRangePresetWeekToDate = 10,
    QVDateRangePresetMonthToDate = 11,
    QVDateRangePresetQuarterToDate = 12,
    QVDateRangePresetYearToDate = 13,
};

// Stores the preset's first and last instant in the dates asked for (either may be null).
// A preset outside 0-13 stores nothing.
void QVDateRangeForPreset(QVDateRangePreset preset, QDateTime *start, QDateTime *end);

// Two date numbers in one 64-bit value: the start in the low 32 bits, the end in the high 32.
using QVDateNumberRange = int64_t;

QVDateNumberRange QVDateNumberRangeZero();
QVDateNumberRange QVMakeDateNumberRange(int32_t start, int32_t end);
int32_t QVDateNumberRangeStart(QVDateNumberRange range);
int32_t QVDateNumberRangeEnd(QVDateNumberRange range);
QVDateNumberRange QVDateNumberRangeFromString(const QString &text);
QString QVStringFromDateNumberRange(QVDateNumberRange range);
bool QVDateNumberRangesIntersect(QVDateNumberRange a, QVDateNumberRange b);
QVDateNumberRange QVDateNumberRangeIntersection(QVDateNumberRange a, QVDateNumberRange b);
bool QVDateNumberRangeContainsDateNumber(QVDateNumberRange range, int32_t dateNumber);
bool QVEqualDateNumberRanges(QVDateNumberRange a, QVDateNumberRange b);
int QVCompareDateNumberRanges(QVDateNumberRange a, QVDateNumberRange b);

namespace QVDateRange {

QByteArray dataWithDateNumberRange(QVDateNumberRange range);
// Data shorter than 8 bytes reads as the zero range.
QVDateNumberRange asDateNumberRange(const QByteArray &data);

} // namespace QVDateRange

// The dates of an export: each date number written in the chosen pattern through ICU, and the
// twelve patterns the export panels offer, one per date format code.
#pragma once

#include "platform/QVDateFormatter.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

class TLMExportDates
{
public:
    // A null pattern gives "M/d/yyyy".
    explicit TLMExportDates(const QString &pattern);

    // Written once per date: an account's entries share few dates.
    QString textOfDate(int32_t dateNumber);
    static int32_t today();

    struct Format
    {
        int code;
        QString pattern;
    };
    // The date format codes 0-5 and 10-15 with their patterns, in menu order.
    static const QList<Format> &exportDateFormats();
    // The pattern of a code; any other code gives the pattern of code 1.
    static QString patternOfCode(int code);
    // The code of one of the twelve patterns; -1 for any other text.
    static int codeOfPattern(const QString &pattern);

private:
    QVDateFormatter m_formatter;
    QHash<int32_t, QString> m_texts;
};

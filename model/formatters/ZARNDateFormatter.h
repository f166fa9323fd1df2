// A date formatter whose empty text gives a default date: today at 00:00 as it was when the
// formatter was made (it is not renewed at midnight). Text that is not wholly a date of the pattern,
// or names a day that does not exist, is refused: it never becomes today or another day.
#pragma once

#include "platform/QVDateFormatter.h"

class ZARNDateFormatter : public QVDateFormatter
{
public:
    ZARNDateFormatter();
    // The natural-language flag is kept for callers; reading follows the pattern only.
    ZARNDateFormatter(const QString &dateFormat, bool allowNaturalLanguage);

    bool allowsNaturalLanguage() const { return m_allowNaturalLanguage; }

    // Reads the text with the pattern; empty text gives the default. False, with why in the error
    // text and the value left alone, for text that is no date.
    [[nodiscard]] bool getObjectValue(QDateTime *value, const QString &text, QString *errorDescription) const;
    // A null string for an invalid date.
    QString stringForObjectValue(const QDateTime &value) const;

    // An invalid date is allowed: empty text then yields an invalid date.
    void setDefaultObjectValue(const QDateTime &value) { m_defaultObjectValue = value; }
    QDateTime defaultObjectValue() const { return m_defaultObjectValue; }

private:
    bool m_allowNaturalLanguage = false;
    QDateTime m_defaultObjectValue;
};

// A date formatter (ICU patterns, the user's locale, the system time zone) whose empty or
// unreadable text gives a default date: today at 00:00 as it was when the formatter was made.
#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class ZARNDateFormatter
{
public:
    ZARNDateFormatter();
    // The natural-language flag is kept for callers; reading follows the pattern only.
    ZARNDateFormatter(const QString &dateFormat, bool allowNaturalLanguage);
    ZARNDateFormatter(const ZARNDateFormatter &other);
    ZARNDateFormatter &operator=(const ZARNDateFormatter &other);
    ~ZARNDateFormatter();

    void setDateFormat(const QString &pattern);
    QString dateFormat() const { return m_dateFormat; }
    bool allowsNaturalLanguage() const { return m_allowNaturalLanguage; }

    // Reads the text with the pattern; when that yields no date, gives the default. Always true.
    bool getObjectValue(QDateTime *value, const QString &text, QString *errorDescription) const;
    // A null string for an invalid date.
    QString stringForObjectValue(const QDateTime &value) const;

    // An invalid date is allowed: unreadable text then yields an invalid date.
    void setDefaultObjectValue(const QDateTime &value) { m_defaultObjectValue = value; }
    QDateTime defaultObjectValue() const { return m_defaultObjectValue; }

private:
    struct Engine;
    Engine &engine() const;

    QString m_dateFormat;
    bool m_allowNaturalLanguage = false;
    QDateTime m_defaultObjectValue;
    mutable std::unique_ptr<Engine> m_engine;
};

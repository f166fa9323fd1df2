// Makes the calling thread write and read numbers with a decimal comma, as a program run in German
// does, for the lifetime of one test object. The build machines generate only the C locales, so a
// locale of the number category alone is compiled for the run with localedef (package `locales`)
// into a temporary folder and loaded from there; everything else stays "C".
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <clocale>

class TestCommaLocale
{
public:
    TestCommaLocale();
    ~TestCommaLocale();
    TestCommaLocale(const TestCommaLocale &) = delete;
    TestCommaLocale &operator=(const TestCommaLocale &) = delete;

    // Whether the thread now writes "0,5" for a half; when not, failure() says why.
    bool isActive() const { return m_previous != locale_t(nullptr); }
    const QString &failure() const { return m_failure; }

private:
    QTemporaryDir m_folder;
    locale_t m_locale = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
    QString m_failure;
};

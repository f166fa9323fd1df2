// The locale of a process started under C or C.UTF-8, as containers and CI start it: Qt's default
// locale is C and ICU's is the one ICU derives from it, en_US_POSIX, whose collation orders ASCII by
// code (every capital before every small letter). The test environment sets both to US English;
// this puts them back when the test ends.
#pragma once

#include <QLocale>

#include <unicode/locid.h>

class TestPosixLocale
{
public:
    TestPosixLocale() : m_icuDefault(icu::Locale::getDefault())
    {
        QLocale::setDefault(QLocale::c());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);
    }
    ~TestPosixLocale()
    {
        QLocale::setDefault(m_qtDefault);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_icuDefault, status);
    }
    TestPosixLocale(const TestPosixLocale &) = delete;
    TestPosixLocale &operator=(const TestPosixLocale &) = delete;

private:
    QLocale m_qtDefault;
    icu::Locale m_icuDefault;
};

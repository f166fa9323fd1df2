// The locales the import tables run under: the tests' US English, a thread that writes numbers
// with a decimal comma, and a process started under C.UTF-8 (C library, Qt and ICU all plain).
#pragma once

#include "support/TestCommaLocale.h"
#include "support/TestPosixLocale.h"

#include <clocale>
#include <memory>
#include <string>

enum class ImportTestLocale { USEnglish, DecimalComma, CUTF8 };

inline std::string importTestLocaleName(ImportTestLocale locale)
{
    switch (locale) {
    case ImportTestLocale::DecimalComma:
        return "DecimalComma";
    case ImportTestLocale::CUTF8:
        return "CUTF8";
    default:
        return "USEnglish";
    }
}

// Holds the chosen locale for its lifetime; failure() is empty when it took hold.
class ImportTestLocaleScope
{
public:
    explicit ImportTestLocaleScope(ImportTestLocale locale)
    {
        if (locale == ImportTestLocale::DecimalComma) {
            m_comma = std::make_unique<TestCommaLocale>();
            if (!m_comma->isActive())
                m_failure = m_comma->failure().toStdString();
        } else if (locale == ImportTestLocale::CUTF8) {
            m_posix = std::make_unique<TestPosixLocale>();
            m_locale = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
            if (m_locale == locale_t(nullptr))
                m_failure = "the C.UTF-8 locale does not load";
            else
                m_previous = uselocale(m_locale);
        }
    }
    ~ImportTestLocaleScope()
    {
        if (m_previous != locale_t(nullptr))
            uselocale(m_previous);
        if (m_locale != locale_t(nullptr))
            freelocale(m_locale);
    }
    ImportTestLocaleScope(const ImportTestLocaleScope &) = delete;
    ImportTestLocaleScope &operator=(const ImportTestLocaleScope &) = delete;

    const std::string &failure() const { return m_failure; }

private:
    std::unique_ptr<TestCommaLocale> m_comma;
    std::unique_ptr<TestPosixLocale> m_posix;
    locale_t m_locale = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
    std::string m_failure;
};

// The fixed surroundings of every test program. Values that depend on the time zone, the locale or
// the user's settings are tested under fixed ones: New York time (it has daylight saving, which
// some cases need), US English, and a private settings location that the run starts empty.
#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <unicode/locid.h>

// Before the application object: time zone, locale, and the settings and data folders inside
// `home`, never the developer's own.
inline void prepareTestEnvironment(const QTemporaryDir &home)
{
    setenv("TZ", "America/New_York", 1);
    tzset();
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");

    setenv("XDG_CONFIG_HOME", qPrintable(home.filePath("config")), 1);
    setenv("XDG_DATA_HOME", qPrintable(home.filePath("data")), 1);
    setenv("XDG_CACHE_HOME", qPrintable(home.filePath("cache")), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(home.filePath("runtime")), 1);
}

// Once the application object exists: its names and the default locales of Qt and ICU.
inline void configureTestApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Tallomir Tests"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
}

// The main function of every test program. Values that depend on the time zone, the locale or
// the user's settings are tested under fixed ones: New York time (it has daylight saving, which
// some cases need), US English, and a private settings location that the run starts empty.

#include <QCoreApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <unicode/locid.h>

int main(int argc, char **argv)
{
    setenv("TZ", "America/New_York", 1);
    tzset();
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");

    // Settings and application data go to a throw-away folder, never the developer's own.
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.filePath("config")), 1);
    setenv("XDG_DATA_HOME", qPrintable(home.filePath("data")), 1);
    setenv("XDG_CACHE_HOME", qPrintable(home.filePath("cache")), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(home.filePath("runtime")), 1);

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Tallomir Tests"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

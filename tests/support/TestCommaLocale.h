// A number locale whose decimal separator is a comma, as many European users have. The machine may
// have no such locale generated, so the test compiles one: a locale of the number category alone,
// built by localedef into a temporary folder and switched on for LC_NUMERIC while the object lives.
#pragma once

#include "support/TestFiles.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <cstring>

class TestCommaLocale
{
public:
    TestCommaLocale()
    {
        const QString source = folder.filePath(QStringLiteral("comma"));
        writeTestFile(source, "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
                              "END LC_NUMERIC\n");
        // localedef warns that the other categories are missing (and says so in its exit status);
        // the number category it writes is complete.
        QProcess localedef;
        localedef.setStandardOutputFile(QProcess::nullDevice());
        localedef.setStandardErrorFile(QProcess::nullDevice());
        localedef.start(QStringLiteral("localedef"),
                        {"-c", "-i", source, "-f", "UTF-8", folder.filePath(QStringLiteral("xx_XX.UTF-8"))});
        localedef.waitForFinished();
        previous = std::setlocale(LC_NUMERIC, nullptr);
        setenv("LOCPATH", folder.path().toLocal8Bit().constData(), 1);
        std::setlocale(LC_NUMERIC, "xx_XX.UTF-8");
        unsetenv("LOCPATH");
    }
    ~TestCommaLocale() { std::setlocale(LC_NUMERIC, previous.constData()); }
    TestCommaLocale(const TestCommaLocale &) = delete;
    TestCommaLocale &operator=(const TestCommaLocale &) = delete;

    // Whether the C library now writes and reads numbers with a decimal comma.
    bool isActive() const { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

private:
    QTemporaryDir folder;
    QByteArray previous;
};

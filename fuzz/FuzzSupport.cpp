// The environment is the one the tests run in: New York time, US English, and settings and data
// folders of the run's own, so that a reader that logs or writes touches nothing of the user's.
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unicode/locid.h>

namespace {

QTemporaryDir &home()
{
    static QTemporaryDir folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("TZ", "America/New_York", 1);
    tzset();
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        setenv(variable, qPrintable(home().filePath(QString::fromLatin1(variable))), 1);

    // Kept for the whole run: readers may ask the application for its name and folders.
    static QCoreApplication *application = new QCoreApplication(*argc, *argv);
    Q_UNUSED(application);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Tallomir Fuzz"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    return 0;
}

QString fuzzHome()
{
    return home().path();
}

QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString fuzzText(const QByteArray &bytes)
{
    // Through a view of the bytes, so that no input gives a null text: a field or file never does.
    return QString::fromUtf8(QByteArrayView(bytes.constData(), bytes.size()));
}

QList<QByteArray> fuzzParts(const QByteArray &bytes, qsizetype count)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    while (parts.size() < count - 1) {
        const qsizetype end = bytes.indexOf('\0', start);
        if (end < 0)
            break;
        parts.append(bytes.mid(start, end - start));
        start = end + 1;
    }
    parts.append(bytes.mid(start));
    while (parts.size() < count)
        parts.append(QByteArray());
    return parts;
}

void fuzzCheck(bool holds, const char *promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

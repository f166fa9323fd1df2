#include "support/TestCommaLocale.h"

#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstring>

namespace {

// German in its own 8-bit character set, which compiles several times faster than in UTF-8; the
// numeric category is the same in both.
const char *const LocaleName = "de_DE.ISO-8859-1";

// Loads the named locale's numeric category from `folder` rather than from the system's locales.
locale_t numericLocaleFrom(const QString &folder, const char *name)
{
    const bool hadPath = qEnvironmentVariableIsSet("LOCPATH");
    const QByteArray previousPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(folder));
    const locale_t locale = newlocale(LC_NUMERIC_MASK, name, locale_t(nullptr));
    if (hadPath)
        qputenv("LOCPATH", previousPath);
    else
        qunsetenv("LOCPATH");
    return locale;
}

} // namespace

TestCommaLocale::TestCommaLocale()
{
    if (!m_folder.isValid()) {
        m_failure = QStringLiteral("no temporary folder: ") + m_folder.errorString();
        return;
    }
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                     QStringLiteral("ISO-8859-1"), m_folder.filePath(LocaleName)});
    if (!localedef.waitForFinished(120'000) || localedef.exitStatus() != QProcess::NormalExit ||
        localedef.exitCode() != 0) {
        m_failure = QStringLiteral("localedef (package locales) could not compile de_DE: ") +
                    localedef.errorString() + QLatin1Char('\n') + QString::fromLocal8Bit(localedef.readAll());
        return;
    }
    m_locale = numericLocaleFrom(m_folder.path(), LocaleName);
    if (m_locale == locale_t(nullptr)) {
        m_failure = QStringLiteral("the compiled de_DE locale does not load: ") +
                    QString::fromUtf8(std::strerror(errno));
        return;
    }
    m_previous = uselocale(m_locale);
    char half[8] = {};
    std::snprintf(half, sizeof half, "%.1f", 0.5);
    if (std::strcmp(half, "0,5") != 0) {
        m_failure = QStringLiteral("the de_DE locale writes a half as ") + QString::fromLatin1(half);
        uselocale(m_previous);
        m_previous = locale_t(nullptr);
    }
}

TestCommaLocale::~TestCommaLocale()
{
    if (m_previous != locale_t(nullptr))
        uselocale(m_previous);
    if (m_locale != locale_t(nullptr))
        freelocale(m_locale);
}

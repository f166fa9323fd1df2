#include "support/TestCommaLocale.h"

#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstring>

namespace {

const char *const LocaleName = "xx_XX.UTF-8";

// The number category of a German locale, and nothing else: it compiles in a moment.
const char *const LocaleSource = "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
                                 "END LC_NUMERIC\n";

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
    const QString source = m_folder.filePath(QStringLiteral("comma"));
    QFile sourceFile(source);
    if (!sourceFile.open(QIODevice::WriteOnly) || sourceFile.write(LocaleSource) < 0) {
        m_failure = QStringLiteral("cannot write the locale's source: ") + sourceFile.errorString();
        return;
    }
    sourceFile.close();
    // With -c, localedef warns about the categories the source leaves out and says so in its exit
    // status; the number category it writes is complete, which the check below confirms.
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-c"), QStringLiteral("-i"), source, QStringLiteral("-f"),
                     QStringLiteral("UTF-8"), m_folder.filePath(QString::fromLatin1(LocaleName))});
    if (!localedef.waitForFinished(120'000) || localedef.exitStatus() != QProcess::NormalExit) {
        m_failure = QStringLiteral("localedef (package locales) could not compile the locale: ") +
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

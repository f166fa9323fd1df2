/*
 * Builds the mail link for an error report and holds the process-wide URL opener and notification
 * centre, both replaceable at run time. They are kept as raw pointers in atomics and not owned
 * here, so an installed object must outlive its use.
 */
#include "widgets/errors/QVErrorReport.h"

#include "foundation/diagnostics/QVFormat.h"

#include <QDesktopServices>

#include <atomic>

namespace {

const QString kBundleName = QStringLiteral("Tallomir");

QString escaped(const QString &text)
{
    // toPercentEncoding leaves exactly the unreserved characters: letters, digits and "-._~".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

class DesktopURLOpener : public QVURLOpener
{
public:
    bool openURL(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

std::atomic<QVURLOpener *> installedOpener{nullptr};
std::atomic<QVUserNotificationCenter *> installedCenter{nullptr};

} // namespace

QUrl QVErrorReport::mailURL(const QString &bodyText)
{
    // Each %%20 comes out as %20, a space in the subject. The body is escaped whole, so an
    // ampersand in it becomes %26 and can't start another mail field.
    const QString link = QStringLiteral("mailto:") + QStringLiteral(TALLOMIR_SUPPORT_EMAIL) +
                         QVFormat(QStringLiteral("?subject=%@%%20%@%%20(%@)%%20Error%%20Report&body=%@"),
                                  escaped(kBundleName), QStringLiteral(TALLOMIR_VERSION),
                                  QStringLiteral(TALLOMIR_BUNDLE_VERSION), escaped(bodyText));
    return QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode);
}

QVURLOpener &QVURLOpener::shared()
{
    static DesktopURLOpener desktop;
    // Loaded once, so the test and the result use the same pointer even if another thread swaps
    // it; null falls back to the desktop.
    QVURLOpener *opener = installedOpener.load();
    return opener ? *opener : desktop;
}

void QVURLOpener::setShared(QVURLOpener *opener)
{
    installedOpener.store(opener);
}

QVUserNotificationCenter *QVUserNotificationCenter::defaultCenter()
{
    return installedCenter.load();
}

void QVUserNotificationCenter::setDefaultCenter(QVUserNotificationCenter *center)
{
    installedCenter.store(center);
}

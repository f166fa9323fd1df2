/*
 * Supplies the update check's facts about the installed program from compile-time macros, with one
 * process-wide override. current() prefers the override and otherwise returns a value built once,
 * so setCurrent and resetCurrent change what later calls see.
 */
#include "sync/updates/QVUpdateBundle.h"

#include "foundation/diagnostics/QVSystemVersion.h"

#include <optional>

#ifndef TALLOMIR_UPDATES_URL
#error "TALLOMIR_UPDATES_URL must name the update feed"
#endif
#ifndef TALLOMIR_MORE_INFO_URL
#error "TALLOMIR_MORE_INFO_URL must name the page about updates"
#endif

namespace {

// Read and written on the main thread only; the worker is handed a copy.
std::optional<QVUpdateBundle> &replacement()
{
    static std::optional<QVUpdateBundle> bundle;
    return bundle;
}

} // namespace

QVUpdateBundle QVUpdateBundle::ofThisBuild()
{
    QVUpdateBundle bundle;
    bundle.name = QStringLiteral("Tallomir");
    bundle.shortVersion = QStringLiteral(TALLOMIR_VERSION);
    // toLongLong gives 0 for text that is not a whole number, such as "1.2", so no check like the
    // one for an empty version is needed.
    bundle.version = QStringLiteral(TALLOMIR_BUNDLE_VERSION).toLongLong();
    bundle.updatesURL = QStringLiteral(TALLOMIR_UPDATES_URL);
    bundle.moreInfoURL = QStringLiteral(TALLOMIR_MORE_INFO_URL);
    if (bundle.shortVersion.isEmpty())
        bundle.shortVersion = QStringLiteral("0");
    return bundle;
}

const QVUpdateBundle &QVUpdateBundle::current()
{
    static const QVUpdateBundle build = ofThisBuild();
    // While an override is set, the reference points into it, so a caller that needs the values
    // past resetCurrent must copy them.
    return replacement() ? *replacement() : build;
}

void QVUpdateBundle::setCurrent(const QVUpdateBundle &bundle)
{
    replacement() = bundle;
}

void QVUpdateBundle::resetCurrent()
{
    replacement().reset();
}

QString QVUpdateBundle::systemVersion()
{
    return QVOperatingSystemVersionString();
}

bool QVUpdateBundle::isFeedAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool QVUpdateBundle::isWebPageAddress(const QUrl &url)
{
    return url.isValid() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
           !url.host().isEmpty();
}

#include "sync/updates/QVUpdateSkippedVersions.h"

#include "platform/QVUserDefaults.h"

#include <QVariantList>

namespace QVUpdateSkippedVersions {

namespace {

bool holds(const QVariantList &builds, qint64 build)
{
    for (const QVariant &value : builds) {
        bool isNumber = false;
        if (value.toLongLong(&isNumber) == build && isNumber)
            return true;
    }
    return false;
}

} // namespace

QVariantMap skippedVersions()
{
    const QVariant stored = QVUserDefaults::objectForKey(defaultsKey);
    return stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
}

bool contains(const QVariantMap &skipped, const QString &version, qint64 build)
{
    const auto found = skipped.constFind(version);
    return found != skipped.constEnd() && holds(found->toList(), build);
}

void addSkippedVersion(const QString &version, qint64 build)
{
    QVariantMap skipped = skippedVersions();
    QVariantList builds = skipped.value(version).toList();
    if (holds(builds, build))
        return;
    builds.append(build);
    skipped.insert(version, builds);
    QVUserDefaults::setObject(defaultsKey, skipped);
}

} // namespace QVUpdateSkippedVersions

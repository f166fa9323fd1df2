#include "sync/updates/QVUpdateItemChoice.h"

#include "foundation/numbers/QVLenientNumbers.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "sync/updates/QVUpdateBundle.h"
#include "sync/updates/QVUpdateSkippedVersions.h"

#include <algorithm>

namespace QVUpdateItemChoice {

namespace {

const QString versionKey = QStringLiteral("version");
const QString bundleVersionKey = QStringLiteral("bundleVersion");

qint64 build(const QString &text)
{
    return QVLenientLongLongValue(text);
}

// Newest first; two items that cannot be told apart count as equal, so a stable sort keeps them.
int compareNewestFirst(const Item &a, const Item &b)
{
    if (!a.contains(versionKey) || !b.contains(versionKey))
        return 0;
    if (const int order =
            QVComboBoxCellAdditions::compareToVersionString(a.value(versionKey), b.value(versionKey)))
        return -order;
    if (!a.contains(bundleVersionKey) || !b.contains(bundleVersionKey))
        return 0;
    const qint64 first = build(a.value(bundleVersionKey));
    const qint64 second = build(b.value(bundleVersionKey));
    return first == second ? 0 : (first > second ? -1 : 1);
}

} // namespace

qint64 buildNumber(const Item &item)
{
    return build(item.value(bundleVersionKey));
}

Installation Installation::current()
{
    const QVUpdateBundle &bundle = QVUpdateBundle::current();
    return {bundle.shortVersion, bundle.version, QVUpdateBundle::systemVersion()};
}

QList<Item> sortedNewestFirst(QList<Item> items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return compareNewestFirst(a, b) < 0; });
    return items;
}

bool itemSuits(const Item &item, const Installation &installation)
{
    using QVComboBoxCellAdditions::compareToVersionString;
    if (!item.contains(versionKey) || !item.contains(bundleVersionKey) ||
        !item.contains(QStringLiteral("message")))
        return false;
    const auto versionBound = [&](const char *key, const QString &installed, int refused) {
        const auto found = item.constFind(QLatin1String(key));
        return found == item.constEnd() || compareToVersionString(installed, *found) != refused;
    };
    const auto buildBound = [&](const char *key, bool belowRefused) {
        const auto found = item.constFind(QLatin1String(key));
        if (found == item.constEnd())
            return true;
        const qint64 bound = build(*found);
        return belowRefused ? installation.build >= bound : installation.build <= bound;
    };
    if (!versionBound("minimumSystemVersion", installation.systemVersion, -1) ||
        !versionBound("maximumSystemVersion", installation.systemVersion, 1) ||
        !versionBound("minimumVersion", installation.version, -1) ||
        !versionBound("maximumVersion", installation.version, 1) ||
        !buildBound("minimumBundleVersion", true) || !buildBound("maximumBundleVersion", false))
        return false;
    const int order = compareToVersionString(installation.version, item.value(versionKey));
    return order < 0 || (order == 0 && installation.build < build(item.value(bundleVersionKey)));
}

std::optional<Item> updateItemInUpdatesElement(const QVUpdatesElement &root, const Installation &installation,
                                               bool appStoreItems,
                                               const std::optional<QVariantMap> &skippedVersions)
{
    QList<Item> items;
    for (const char *kind : {"updateItem", "preReleaseUpdateItem", "appStoreUpdateItem"}) {
        if (!appStoreItems && qstrcmp(kind, "appStoreUpdateItem") == 0)
            continue;
        for (const QVUpdatesElement::Item &item : root.items)
            if (item.kind == QLatin1String(kind))
                items.append(item.values);
    }
    for (const Item &item : sortedNewestFirst(items)) {
        if (!itemSuits(item, installation))
            continue;
        // Only the newest suitable item counts: a skipped one hides the older ones too.
        if (skippedVersions && QVUpdateSkippedVersions::contains(*skippedVersions, item.value(versionKey),
                                                                 build(item.value(bundleVersionKey))))
            return std::nullopt;
        return item;
    }
    return std::nullopt;
}

} // namespace QVUpdateItemChoice

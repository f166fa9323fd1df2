// Which update to offer: the feed's items newest first (by version, then build), and the first of
// them that suits the running system and the installed version and is newer than what is
// installed. A background check passes over a choice the user skipped and offers nothing then.
#pragma once

#include "sync/updates/QVUpdatesElement.h"

#include <QVariantMap>

#include <optional>

namespace QVUpdateItemChoice {

struct Installation
{
    QString version;
    qint64 build = 0;
    QString systemVersion;
    // This program on this system (QVUpdateBundle::current()).
    static Installation current();
};

using Item = QMap<QString, QString>;

// The item to offer, or nothing. `appStoreItems` takes the "appStoreUpdateItem" elements as well;
// `skippedVersions`, when given, is the skip list (version text to a list of builds) to honour.
std::optional<Item> updateItemInUpdatesElement(const QVUpdatesElement &root, const Installation &installation,
                                               bool appStoreItems,
                                               const std::optional<QVariantMap> &skippedVersions = {});

// The items sorted newest first; items lacking the version (or build) keep their order.
QList<Item> sortedNewestFirst(QList<Item> items);

// The item's "bundleVersion" as a 64-bit integer (0 when it has none).
qint64 buildNumber(const Item &item);

// Whether the item suits the installation and is newer than it.
bool itemSuits(const Item &item, const Installation &installation);

} // namespace QVUpdateItemChoice

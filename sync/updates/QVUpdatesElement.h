// The update feed as the check reads it: the root element's update items, each a dictionary of its
// children's names and texts, and the first feed-level "moreInfoURL" and "message". Attributes count
// for nothing. The feed comes from the network, so a document type declaration (and with it any
// entity of our own or from outside) is refused rather than read.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

struct QVUpdatesElement
{
    struct Item
    {
        // "updateItem", "preReleaseUpdateItem" or "appStoreUpdateItem".
        QString kind;
        // Child name to its text; a later child of the same name replaces an earlier one.
        QMap<QString, QString> values;
    };
    QList<Item> items;
    std::optional<QString> moreInfoURL;
    std::optional<QString> message;

    // The feed's root, or nothing with the reason in `failure` when the bytes are not a
    // well-formed document of their own.
    static std::optional<QVUpdatesElement> parse(const QByteArray &data, QString *failure);
};

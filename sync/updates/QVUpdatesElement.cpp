#include "sync/updates/QVUpdatesElement.h"

#include <QXmlStreamReader>

namespace {

bool isItemName(const QString &name)
{
    return name == QLatin1String("updateItem") || name == QLatin1String("preReleaseUpdateItem") ||
           name == QLatin1String("appStoreUpdateItem");
}

} // namespace

std::optional<QVUpdatesElement> QVUpdatesElement::parse(const QByteArray &data, QString *failure)
{
    QXmlStreamReader reader(data);
    // External entities are never fetched; declarations of our own are refused below.
    reader.setEntityResolver(nullptr);
    QVUpdatesElement root;
    bool sawRoot = false;
    const auto fail = [&](const QString &reason) -> std::optional<QVUpdatesElement> {
        if (failure)
            *failure = QStringLiteral("%1 (line %2, column %3)")
                           .arg(reason)
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber());
        return std::nullopt;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("the feed holds a document type declaration"));
        if (token == QXmlStreamReader::EntityReference)
            return fail(QStringLiteral("the feed refers to an entity"));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (sawRoot)
            return fail(QStringLiteral("the feed has a second root element"));
        sawRoot = true;
        // The root's children: items and the feed-level values; anything else is passed over.
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            if (isItemName(name)) {
                Item item{name, {}};
                while (reader.readNextStartElement()) {
                    const QString key = reader.name().toString();
                    item.values.insert(key, reader.readElementText(QXmlStreamReader::IncludeChildElements));
                }
                root.items.append(item);
            } else if (name == QLatin1String("moreInfoURL") || name == QLatin1String("message")) {
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                std::optional<QString> &value =
                    name == QLatin1String("message") ? root.message : root.moreInfoURL;
                if (!value)
                    value = text;
            } else {
                reader.skipCurrentElement();
            }
        }
    }
    if (reader.hasError())
        return fail(reader.errorString());
    if (!sawRoot)
        return fail(QStringLiteral("the feed has no root element"));
    return root;
}

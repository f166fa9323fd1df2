/*
 * Renders a row as one line of text and answers three of its values by key.
 */
#include "contacts/QVContactEntry.h"

QString QVContactEntry::description() const
{
    // The three texts go in with one call, so a "%4" inside a name stays text.
    return QStringLiteral("Header=%1, Serial=%2, Sort=<%3>, Display=<%4>, Address=<%5>")
        .arg(groupHeader ? QStringLiteral("Yes") : QStringLiteral("No"))
        .arg(serial)
        .arg(sort, name.text, address);
}

QVariant QVContactEntry::valueForKey(const QString &key) const
{
    if (key == QLatin1String("displayNameString"))
        return name.text;
    if (key == QLatin1String("displayAddress"))
        return address;
    if (key == QLatin1String("isGroupHeader"))
        return int(groupHeader);
    return {};
}

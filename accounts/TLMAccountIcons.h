// The built-in account icons, as the account sheet's icon menu offers them: 18 items, of which
// twelve open a submenu of the same picture in several colours. Each icon is the image resource
// "accounticon_<name>", with its large twin "accounticon_<name>_128".
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

struct TLMAccountIconGroup
{
    // The icon the menu item shows.
    QString shown;
    // The icons of its submenu, in order; empty for an item without a submenu.
    QStringList icons;
};

namespace TLMAccountIcons {

const QList<TLMAccountIconGroup> &builtInGroups();
// Every built-in icon name, in menu order (92).
QStringList builtInNames();
// The small and the large picture of a built-in icon; null when there is none.
QImage smallIcon(const QString &name);
QImage largeIcon(const QString &name);

} // namespace TLMAccountIcons

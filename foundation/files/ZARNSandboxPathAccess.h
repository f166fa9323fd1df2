// Access to a path the program cannot read and write. There is no sandbox here: what stands in
// for its access panel is a folder panel pointed at the path, after which the path is checked
// with access(2) again.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// True when the path is readable and writable, at once or after the user confirmed the folder
// panel titled "Allow Access" (button "Allow") pointed at it, in which the item at the path is the
// only one that can be picked. `message` is the panel's text; an
// empty one gives the standard "%@ needs to access this path to continue.  Click Allow to
// continue." with the application's name. A cancelled panel logs "The user denied access to %@.".
[[nodiscard]] bool ZARNConfirmSandboxPathAccess(const QString &path, const QString &message = QString());

// Aliases: an alias of this platform is the path's file-system representation (its bytes as the
// system takes them), at most ZARNAliasMaximumSize bytes. Nothing (empty, null) for a missing or
// empty alias, an empty path, a URL that names no local item, or a path too long to keep.
constexpr qsizetype ZARNAliasMaximumSize = 10240;
QString ZARNPathFromAlias(const QByteArray &alias);
QByteArray ZARNAliasFromPath(const QString &path);
QUrl ZARNURLFromAlias(const QByteArray &alias);
QByteArray ZARNAliasFromURL(const QUrl &url);

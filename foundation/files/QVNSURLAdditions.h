// File-URL functions.
#pragma once

#include <QString>
#include <QUrl>

namespace QVNSURLAdditions {

// The local path the URL names, as the file system spells it.
QString fileSystemRepresentationString(const QUrl &url);

// Whether the program may keep using the item by its path (Linux has no sandbox bookmarks: the
// path is what is kept, so the question is whether it can be reached). Logs why not.
bool isSecurityScoped(const QUrl &url);

} // namespace QVNSURLAdditions

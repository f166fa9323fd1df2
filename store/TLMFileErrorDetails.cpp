/*
 * Builds the detail text for file errors: labelled paths first, then a blank line and the error's
 * own description.
 */
#include "store/TLMFileErrorDetails.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/files/QVNSFileManagerAdditions.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString localized(const char *text)
{
    return QCoreApplication::translate("Tallomir", text);
}

} // namespace

QString TLMDetailsForItemAt(const QString &path, const QVError &error)
{
    return QVFormat(QStringLiteral("%@:  %@\n\n%@"), localized("File"), path, error.localizedDescription());
}

QString TLMDetailsForCopyItemAt(const QString &source, const QString &destination, const QVError &error)
{
    // Worked out from the path's text, so the destination need not exist yet: "/a/b/c.db" gives
    // "/a/b". Its permissions are included because creating the copy depends on them.
    const QString folder = QFileInfo(destination).absolutePath();
    return QVFormat(QStringLiteral("%@:  %@\n%@:  %@\n%@:  %@ (%@)\n\n%@"), localized("Source"), source,
                    localized("Destination"), destination, localized("Destination Folder"), folder,
                    QVNSFileManagerAdditions::permissionsDescriptionOfItemAtPath(folder),
                    error.localizedDescription());
}

#include "store/document/TLMFileErrorDetails.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"

#include <QCoreApplication>
#include <QFileInfo>

QString TLMDetailsForItemAt(const QString &path, const QVError &error)
{
    return QVFormat(QStringLiteral("%@:  %@\n\n%@"), TLMLocalized("File"), path,
                    error.localizedDescription());
}

QString TLMDetailsForCopyItemAt(const QString &source, const QString &destination, const QVError &error)
{
    const QString folder = QFileInfo(destination).absolutePath();
    return QVFormat(QStringLiteral("%@:  %@\n%@:  %@\n%@:  %@ (%@)\n\n%@"), TLMLocalized("Source"), source,
                    TLMLocalized("Destination"), destination, TLMLocalized("Destination Folder"), folder,
                    QVNSFileManagerAdditions::permissionsDescriptionOfItemAtPath(folder),
                    error.localizedDescription());
}

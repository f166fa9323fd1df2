// The details texts of failed file operations: every report names the paths, the volumes they are
// on and, for a copy, whether the destination and its folder could be written, which is what
// support needs to tell a full disk from a read-only share or a permission problem.

#include "foundation/diagnostics/QVErrorController.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVNSErrorAdditions.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"

#include <QFileInfo>

using namespace QVNSFileManagerAdditions;

namespace {

QString errorText(const QVError *error)
{
    return QVNSErrorAdditions::errorParameterLocalizedDescriptionAndFailureReason(error);
}

} // namespace

QString QVErrorController::detailsForItemAt(const QString &path, const QVError *error)
{
    return QVFormat(QStringLiteral("%@:  %@ (%@)\n\n%@"), TLMLocalized("File"), path,
                    fileSystemFormatDescriptionOfItemAtPath(path), errorText(error));
}

QString QVErrorController::detailsForCopyItemAt(const QString &source, const QString &destination,
                                                const QVError *error)
{
    const QString folder = QFileInfo(destination).absolutePath();
    return QVFormat(QStringLiteral("%@:  %@ (%@)\n\n%@:  %@ (%@) (%@)\n\n%@:  %@ (%@)\n\n%@"),
                    TLMLocalized("Source"), source, fileSystemFormatDescriptionOfItemAtPath(source),
                    TLMLocalized("Destination"), destination,
                    fileSystemFormatDescriptionOfItemAtPath(destination),
                    permissionsDescriptionOfItemAtPath(destination), TLMLocalized("Destination Folder"),
                    folder, permissionsDescriptionOfItemAtPath(folder), errorText(error));
}

QString QVErrorController::detailsForMoveItemAt(const QString &source, const QString &destination,
                                                const QVError *error)
{
    return detailsForCopyItemAt(source, destination, error);
}

/*
 * Forwards both requests unchanged to the error controller, handing it the error by address for
 * the duration of the call.
 */
#include "store/document/TLMFileErrorDetails.h"

#include "foundation/diagnostics/QVErrorController.h"

QString TLMDetailsForItemAt(const QString &path, const QVError &error)
{
    return QVErrorController::detailsForItemAt(path, &error);
}

QString TLMDetailsForCopyItemAt(const QString &source, const QString &destination, const QVError &error)
{
    return QVErrorController::detailsForCopyItemAt(source, destination, &error);
}

// Error texts for reports and error out-parameter functions.

#include "foundation/diagnostics/QVNSErrorAdditions.h"

#include "foundation/diagnostics/QVErrorParameter.h"

namespace QVNSErrorAdditions {

namespace {

// The error's own failure reason is preferred, so its underlying errors are read only when it has
// none. Those texts come through localizedDescriptionAndFailureReason, which calls back here, so
// causes nested at any depth are gathered, localized even if the outermost description is plain.
QString combine(const QString &description, const QVError &error)
{
    QString reason = error.localizedFailureReason();
    if (reason.isEmpty())
        reason = underlyingErrorsDescription(error);
    // The blank line goes in only between two non-empty texts, so a missing half leaves no stray
    // separator.
    if (!description.isEmpty() && !reason.isEmpty())
        return description + QStringLiteral("\n\n") + reason;
    return description.isEmpty() ? reason : description;
}

} // namespace

QVError *resetErrorParameter(QVError *error)
{
    return QVClearError(error);
}

QString errorParameterDescription(const QVError *error)
{
    return error && !error->isNull() ? error->description() : QString();
}

QString errorParameterLocalizedDescription(const QVError *error)
{
    return error && !error->isNull() ? error->localizedDescription() : QString();
}

QString errorParameterLocalizedDescriptionAndFailureReason(const QVError *error)
{
    return error && !error->isNull() ? localizedDescriptionAndFailureReason(*error) : QString();
}

QString descriptionAndFailureReason(const QVError &error)
{
    return combine(error.description(), error);
}

QString localizedDescriptionAndFailureReason(const QVError &error)
{
    return combine(error.localizedDescription(), error);
}

QString underlyingErrorsDescription(const QVError &error)
{
    QStringList texts;
    for (const QVError &underlying : error.underlyingErrors())
        texts.append(localizedDescriptionAndFailureReason(underlying));
    return texts.join(QStringLiteral("\n\n"));
}

QList<QVError> underlyingErrorsWithCode(const QVError &error, qint64 code)
{
    QList<QVError> found;
    for (const QVError &underlying : error.underlyingErrors()) {
        // The given error's own code is not tested, only those below it. If it holds A (code 5)
        // containing B (5), and C (1) containing D (5), a search for 5 gives A and D: A's match
        // hides B, while C is searched because it does not match.
        if (underlying.code() == code)
            found.append(underlying);
        else
            found.append(underlyingErrorsWithCode(underlying, code));
    }
    return found;
}

} // namespace QVNSErrorAdditions

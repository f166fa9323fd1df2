// One-text forms of an error for error reports, and functions for the error out-parameters that the
// kit's operations take (a pointer that may itself be null).
#pragma once

#include "foundation/diagnostics/QVError.h"

namespace QVNSErrorAdditions {

// Clears the referenced error when the parameter is not null; answers the parameter.
QVError *resetErrorParameter(QVError *error);

// The description (plain, localized, or with its failure reason) of the referenced error; "" when
// the parameter is null or holds no error.
QString errorParameterDescription(const QVError *error);
QString errorParameterLocalizedDescription(const QVError *error);
QString errorParameterLocalizedDescriptionAndFailureReason(const QVError *error);

// The description and the failure reason separated by a blank line; when the error has no failure
// reason, the texts of its underlying errors take its place, so a chain reads outermost first.
QString descriptionAndFailureReason(const QVError &error);
QString localizedDescriptionAndFailureReason(const QVError &error);

// The combined texts of the underlying errors, separated by blank lines; "" when there are none.
QString underlyingErrorsDescription(const QVError &error);

// The underlying errors, searched depth first, whose code is `code`; a match is not searched further.
QList<QVError> underlyingErrorsWithCode(const QVError &error, qint64 code);

} // namespace QVNSErrorAdditions

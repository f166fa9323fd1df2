// The details texts of failed file operations, as the document store adds them to its errors: the
// item (or both items of a copy), the destination folder's permissions for a copy, and what the
// system said.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QString>

// The error window's details texts (QVErrorController::detailsForItemAt and detailsForCopyItemAt).
QString TLMDetailsForItemAt(const QString &path, const QVError &error = QVError());
QString TLMDetailsForCopyItemAt(const QString &source, const QString &destination,
                                const QVError &error = QVError());

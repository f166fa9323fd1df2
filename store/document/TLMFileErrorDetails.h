// The details texts of failed file operations, as the document store adds them to its errors: the
// item (or both items of a copy), the destination folder's permissions for a copy, and what the
// system said.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QString>

// "File:  <path>\n\n<error text>".
QString TLMDetailsForItemAt(const QString &path, const QVError &error = QVError());
// "Source:  <path>\nDestination:  <path>\nDestination Folder:  <permissions>\n\n<error text>".
QString TLMDetailsForCopyItemAt(const QString &source, const QString &destination,
                                const QVError &error = QVError());

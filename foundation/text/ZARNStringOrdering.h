// The orders the kit sorts names and paths in: like a file browser (case and width ignored, digit
// runs by value, punctuation counted), and case-insensitive with digit runs by value.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Negative, 0 or positive: the first string against the second in the file-browser order of the
// root collation; 0 when either string is missing.
int ZARNUnicodeCompare(const std::optional<QString> &a, const std::optional<QString> &b);
// ZARNUnicodeCompare of the two URLs' paths; 0 when either is missing (empty).
int ZARNComparePaths(const QUrl &a, const QUrl &b);
// The platform's comparison with case ignored and digit runs by value; 0 when either is missing.
int ZARNCompareCaseInsensitiveNumeric(const std::optional<QString> &a, const std::optional<QString> &b);

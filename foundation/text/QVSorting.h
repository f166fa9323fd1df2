// Sort callbacks and the sorting of string lists into unique, ordered lists (completion and
// pop-up lists). Comparison options are the platform's flags for string comparison.
#pragma once

#include <QString>
#include <QStringList>

struct QVSortedFoldedTexts;

enum QVStringCompareOption : unsigned {
    QVCaseInsensitiveSearch = 1,
    QVLiteralSearch = 2,
    QVNumericSearch = 64,
};
using QVStringCompareOptions = unsigned;

// -1, 0 or 1: plain comparison of the UTF-16 text (upper-case before lower-case), case-insensitive
// with QVCaseInsensitiveSearch, digit runs compared as numbers with QVNumericSearch. The options
// pointer may be null (no options).
int QVCFStringCompareCallback(const QString &a, const QString &b, const QVStringCompareOptions *options);
// -1, 0 or 1: case-insensitive order of the root locale's collation, the same for every user.
int QVLocalizedCaseInsensitiveCompareCallback(const QString &a, const QString &b);

// Sorts case-insensitively, then removes every string equal to its successor under `options`.
QStringList &QVSortUniqueStrings(QStringList &strings, QVStringCompareOptions options);
// The same, keeping the texts folded for searching them (replacing what `foldedTexts` held).
QStringList &QVSortUniqueStrings(QStringList &strings, QVStringCompareOptions options,
                                 QVSortedFoldedTexts *foldedTexts);
QStringList &QVSortUniqueStringsCaseInsensitive(QStringList &strings);

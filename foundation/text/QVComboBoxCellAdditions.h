// The kit's text operations beyond QString: delimited text (tab- or comma-separated fields with
// quoting) written for copies and exports and read for imports, the "~" and "!" home-folder notation
// of paths kept in preferences, capitalisation, character filtering, SHA-1 and version order.
// Free functions; the text operated on comes first.
//
// Delimited text: a field is written plain unless it holds the delimiter, a double quote, a
// carriage return or a line feed; then it is quoted and its quotes doubled. The reader also takes
// the typographic quotes U+201C and U+201D for U+0022.
#pragma once

#include "platform/QVTextRange.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

// Stands for a character set: answers whether a character (a Unicode code point) belongs to it.
using QVCharacterPredicate = std::function<bool(char32_t)>;

namespace QVComboBoxCellAdditions {

// Writing delimited text. Components that are not text add an empty field.
QString stringWithLineComponents(const QVariantList &components, const QString &fieldDelimiter);
QString stringWithLineComponents(const QStringList &components, const QString &fieldDelimiter);
QString stringWithLinesWithComponents(const QList<QVariantList> &lines, const QString &fieldDelimiter,
                                      const QString &lineDelimiter);
QString stringWithLinesWithComponents(const QList<QStringList> &lines, const QString &fieldDelimiter,
                                      const QString &lineDelimiter);
QString stringByFormattingAsDataFieldWithDelimiter(const QString &text, const QString &delimiter);

// Reading delimited text. Each carriage return and each line feed outside quotes ends a line (so a
// CR LF pair leaves a line of one empty field between), line ends at the very start are skipped,
// and fields may be of any length.
QList<QStringList> separatedValuesWithValueSeparator(const QString &text, QChar separator);
// Each line's fields keyed by `valueNames` in order; fields beyond the names are dropped, names
// beyond the fields are left out.
QList<QVariantMap> separatedValuesWithValueSeparator(const QString &text, QChar separator,
                                                     const QStringList &valueNames);
// The ranges of the logical lines the reader finds, without their line ends.
QList<QVTextRange> separatedValuesLineRangesWithValueSeparator(const QString &text, QChar separator);
// The fields of the one logical line starting at the range (read up to its end or the line's end).
QStringList separatedValuesLineComponentsInRange(const QString &text, QVTextRange range, QChar separator);
QStringList separatedValuesLineComponentsWithValueSeparator(const QString &text, QChar separator);

// Home-folder notation: "~" is the home folder the program sees, "!" the user's real home folder
// (QVRealHomeDirectory). A home folder only matches whole path components.
QString stringByExpandingTildeInPathWithRealHomeDirectory(const QString &path);
QString stringByExpandingExclamationMarkInPathWithRealHomeDirectory(const QString &path);
QString stringByExpandingTildeOrExclamationMarkInPath(const QString &path);
QString stringByAbbreviatingWithTildeOrExclamationMarkInPath(const QString &path);
QString stringByAbbreviatingAnyHomeDirectoryWithTildeInPath(const QString &path);
QString stringByAbbreviatingWithExclamationMarkInPath(const QString &path);

// Capitalisation, in the user's locale.
QString stringByCapitalizingOnlyFirstWord(const QString &text);
// Upper-cases the first letter of the text and the first letter after each run of white space;
// letters after punctuation inside a word stay lower-case ("o'neil" → "O'neil").
QString stringByCapitalizingEveryWord(const QString &text);
bool isOnlyFirstWordCapitalized(const QString &text);
bool isEveryWordCapitalized(const QString &text);
QString stringByRandomizingCase(const QString &text);
// The user-perceived characters in reverse order.
QString stringByReversingString(const QString &text);

// Every character of the set replaced; the inserted text is never scanned again.
QString stringByReplacingCharactersInSet(const QString &text, const QVCharacterPredicate &set,
                                         const QString &replacement);
QString withoutCharactersInSet(const QString &text, const QVCharacterPredicate &set);

QString stringByDeletingSuffix(const QString &text, const QString &suffix);
bool hasPrefix(const QString &text, const QString &prefix, bool caseInsensitive);
bool hasSuffix(const QString &text, const QString &suffix, bool caseInsensitive);
// The text before the first occurrence of `marker`; the whole text when it does not occur.
QString substringToString(const QString &text, const QString &marker);
// The path extension when it has 3 or 4 letters or digits; "" otherwise.
QString fileExtension(const QString &text);
QString stringByDeletingFileExtension(const QString &text);
// The longest prefix whose encoded form fits `maximumBytes`; never splits a surrogate pair.
QString stringByTruncatingToByteLength(const QString &text, int64_t maximumBytes,
                                       QStringConverter::Encoding encoding);
// Lines as the platform ends them (LF, CR, CR LF, U+0085, U+2028, U+2029).
QList<QVTextRange> lineRanges(const QString &text);
QList<QVTextRange> lineRangesWithoutLineTerminators(const QString &text);

// The text split at the separator, each part read leniently (no number reads as 0).
QList<int32_t> componentsAsIntegerNumbersSeparatedByString(const QString &text, const QString &separator);
QList<double> componentsAsDoubleNumbersSeparatedByString(const QString &text, const QString &separator);

// SHA-1 (20 bytes) of the UTF-8 text up to its first NUL character.
QByteArray SHA1(const QString &text);

// Version order, -1, 0 or 1: parts split at every character that is not a letter or digit, numbers
// compared as numbers, a suffix ("b1") before none, missing trailing zero parts equal. A null
// `other` sorts first.
int compareToVersionString(const QString &version, const QString &other);
int compareToVersionString_Reversed(const QString &version, const QString &other);

// Items of the completing combo box's list. An item is disabled (a section header, never chosen)
// when its text ends with four ZERO WIDTH SPACE characters.
extern const QString disabledItemMark;
bool isDisabledInComboBoxes(const QString &item);
// Completion that keeps what the user typed: `typed` followed by the rest of `completion` when
// `completion` begins with `typed` (letter case ignored); null otherwise.
QString stringByCompletingTypedString(const QString &typed, const QString &completion);
// `value` given back the letter case of `typed`: `typed` itself when the two are equal but for
// case, `typed` followed by the rest of `value` when `value` begins with it, else `value`.
QString stringKeepingTypedCase(const QString &value, const QString &typed);
// The items of a list, read one at a time by index; nothing for an item that cannot be read.
using QVComboBoxItemAtIndex = std::function<std::optional<QString>(qint64 index)>;
// `typed` completed from the first item (the lowest index) that begins with it; null when none does.
QString stringByCompletingFromItems(const QString &typed, qint64 count,
                                    const QVComboBoxItemAtIndex &itemAtIndex);
// The list's spelling of `text`: the last item that equals it but for letter case; `text` when none does.
QString listSpellingOfString(const QString &text, qint64 count, const QVComboBoxItemAtIndex &itemAtIndex);

} // namespace QVComboBoxCellAdditions

// Styled text of the kit: the rich text (HTML) that the alert's messages, the error list and the
// kit's cells take, read and written through a text document that loads only the program's own
// images. Built here: a link, text tables, text from an HTML fragment in the program's font,
// lookups of an attribute, trimming and a change of font family.
#pragma once

#include "platform/QVCharacterSet.h"
#include "widgets/drawing/QVNSMutableAttributedStringAdditions.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

class QTextDocument;
class QTextTable;

namespace QVNSAttributedStringAdditions {

// The text in blue, underlined, linking to the URL (no link without a valid URL).
QString attributedStringWithLink(const QString &text, const QUrl &url);
// An empty styled text: the table it makes is not kept.
QString tableAttributedStringWithNumberOfColumns(int columns, const QColor &background, const QColor &border);
// A table of as many columns as the first row has cells, one cell per string (cells beyond the
// first row's count are left out); a valid border colour draws 1-point borders.
QString tableAttributedStringWithRows(const QList<QStringList> &rows, const QColor &background,
                                      const QColor &border = QColor());
// Fills the cell of `table` at (row, column) with the string and the colours.
void tableCellAttributedStringWithString(const QString &string, QTextTable *table, const QColor &background,
                                         const QColor &border, int column, int row);
// The fragment read as HTML in the program's font at `fontSize` pixels. Only the program's own
// images are loaded.
QString attributedStringWithHTMLString(const QString &html, float fontSize);

// The first value of the attribute in any run, from the start; invalid when no run has it.
QVariant attribute(const QString &attributedString, QVTextAttribute name);
// Without the leading and trailing characters of the set, attributes kept; no set: the text as given.
QString attributedStringByTrimmingCharactersInSet(const QString &attributedString,
                                                  const std::optional<QVCharacterSet> &set);
// Every run's font in the family (same size and traits); a run without a font gets the family at
// 13 points.
QString attributedStringBySubstitutingFontFamily(const QString &attributedString, const QString &family);

} // namespace QVNSAttributedStringAdditions

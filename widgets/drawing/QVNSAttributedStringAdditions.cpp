/*
 * Builds, inspects and trims rich text that is passed around as a QString, using a temporary
 * QTextDocument that QVOwnResourcesTextDocument reads from or writes back to a string. Links,
 * tables made from rows and HTML start with an empty document, while attribute lookup and trimming
 * start with one read from the string. Positions here count characters of the document, not of the
 * string, so changes are made through a QTextCursor. An invalid colour means that the caller wants
 * none.
 */
#include "widgets/drawing/QVNSAttributedStringAdditions.h"

#include "widgets/drawing/QVOwnResourcesTextDocument.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <cmath>

namespace QVNSAttributedStringAdditions {

namespace {

// The head of every HTML fragment: UTF-8, the program's font family, the size in pixels.
QString htmlHead(float fontSize)
{
    QString family = QApplication::font().family();
    // The name goes between double quotes in the style sheet, where a quote of its own would end
    // it early.
    family.remove(QLatin1Char('"'));
    // Both values are filled in by one arg call, so a family name that contains "%2" is not itself
    // replaced. A size of 12 is written as 12.000000px.
    return QStringLiteral(
               "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /></head>"
               "<style>body {font-family: \"%1\"; font-size:%2px; line-height:normal;}</style>")
        .arg(family, QString::asprintf("%f", double(fontSize)));
}

QTextTableFormat tableFormat(int columns, const QColor &background, const QColor &border)
{
    QTextTableFormat format;
    format.setColumns(columns);
    // A new QTextTableFormat has a cell spacing of 2 and a border of 1, so both are set
    // explicitly, the border to 0 when no colour is given.
    format.setCellSpacing(0);
    if (background.isValid())
        format.setBackground(background);
    if (border.isValid()) {
        format.setBorder(1.0);
        format.setBorderBrush(border);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    } else {
        format.setBorder(0);
    }
    return format;
}

// The value of one attribute in a run's format; invalid when the run does not carry it.
QVariant attributeOfFormat(const QTextCharFormat &format, QVTextAttribute name)
{
    switch (name) {
    case QVTextAttribute::Font:
        // font() returns a font even for a run that sets none, so the properties are tested first;
        // otherwise a default would pass for an attribute of the text.
        if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize) ||
            format.hasProperty(QTextFormat::FontPixelSize))
            return format.font();
        return {};
    case QVTextAttribute::ForegroundColor:
        // An unset foreground reads as a default brush, whose colour is black, so the property is
        // tested rather than the colour.
        return format.hasProperty(QTextFormat::ForegroundBrush) ? QVariant(format.foreground().color())
                                                                : QVariant();
    case QVTextAttribute::Link:
        return format.anchorHref().isEmpty() ? QVariant() : QVariant(format.anchorHref());
    case QVTextAttribute::Underline:
        return format.underlineStyle() != QTextCharFormat::NoUnderline
                   ? QVariant(int(format.underlineStyle()))
                   : QVariant();
    case QVTextAttribute::BaselineOffset:
        return format.hasProperty(QTextFormat::TextBaselineOffset) ? QVariant(format.baselineOffset())
                                                                   : QVariant();
    case QVTextAttribute::Obliqueness:
        // The format only says whether the run is italic, so any italic run reports the same slant
        // of 0.1.
        return format.fontItalic() ? QVariant(0.1) : QVariant();
    case QVTextAttribute::ParagraphStyle:
        // Paragraph formats belong to blocks, not to runs; attribute() reads them there and does
        // not come here for them.
        return {};
    }
    return {};
}

} // namespace

QString attributedStringWithLink(const QString &text, const QUrl &url)
{
    QVOwnResourcesTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setForeground(QColor(Qt::blue));
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    // Without a usable address the text is still blue and underlined, but carries no anchor. An
    // address is stored percent-encoded, with a space as %20.
    if (url.isValid() && !url.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(url.toString(QUrl::FullyEncoded));
    }
    cursor.insertText(text, format);
    return QVOwnResourcesTextDocument::attributedStringOf(document);
}

QString tableAttributedStringWithNumberOfColumns(int, const QColor &, const QColor &)
{
    return QString();
}

void tableCellAttributedStringWithString(const QString &string, QTextTable *table, const QColor &background,
                                         const QColor &border, int column, int row)
{
    // Qt takes the row first, while this function takes the column first. A position outside the
    // table gives an invalid cell and changes nothing.
    QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid())
        return;
    // Starts from the cell's present format, so properties not set below, and colours passed as
    // invalid, stay as they are.
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    if (background.isValid())
        format.setBackground(background);
    if (border.isValid()) {
        format.setBorder(1.0);
        format.setBorderBrush(border);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    }
    cell.setFormat(format);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.insertText(string);
}

QString tableAttributedStringWithRows(const QList<QStringList> &rows, const QColor &background,
                                      const QColor &border)
{
    QVOwnResourcesTextDocument document;
    if (rows.isEmpty() || rows.first().isEmpty())
        return QVOwnResourcesTextDocument::attributedStringOf(document);
    // The first row fixes the width. Rows of 2, 1 and 3 strings make a table of 3 rows and 2
    // columns, with one blank cell in the second row and the third string of the last row left
    // out.
    const int columns = int(rows.first().size());
    QTextCursor cursor(&document);
    QTextTable *table =
        cursor.insertTable(int(rows.size()), columns, tableFormat(columns, background, border));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size() && column < columns; ++column)
            tableCellAttributedStringWithString(rows[row][column], table, background, border, column, row);
    }
    return QVOwnResourcesTextDocument::attributedStringOf(document);
}

QString attributedStringWithHTMLString(const QString &html, float fontSize)
{
    QVOwnResourcesTextDocument document;
    document.setHtml(htmlHead(fontSize) + QStringLiteral("\n\n") + html);
    // The head's body style is the document's, not its runs': each run without a family or a size
    // of its own is given the head's, so that they stay when the text is put into another.
    QList<QPair<QPair<int, int>, QTextCharFormat>> missing;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (!format.hasProperty(QTextFormat::FontFamilies))
                format.setFontFamilies(QStringList{QApplication::font().family()});
            // A size in points or in pixels counts as the run's own. The pixel size property is a
            // whole number, so 12.6 becomes 13 here.
            if (!format.hasProperty(QTextFormat::FontPointSize) &&
                !format.hasProperty(QTextFormat::FontPixelSize))
                format.setProperty(QTextFormat::FontPixelSize, int(std::lround(fontSize)));
            // Only noted during the walk, because changing a format can split or merge the
            // fragments being iterated. Formats do not alter the text's length, so the noted
            // positions still hold afterwards.
            missing.append({{it.fragment().position(), it.fragment().length()}, format});
        }
    }
    QTextCursor cursor(&document);
    for (const auto &[range, format] : missing) {
        // Selects the run before formatting it: position 5 and length 3 select from 5 to 8.
        cursor.setPosition(range.first);
        cursor.setPosition(range.first + range.second, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    return QVOwnResourcesTextDocument::attributedStringOf(document);
}

// Gives the value from the first run, in document order, that carries the attribute, even when
// later runs differ; for a paragraph style, it is the first block with any block format property.
// The result is invalid when nothing carries it or the document is empty.
QVariant attribute(const QString &attributedString, QVTextAttribute name)
{
    const std::unique_ptr<QTextDocument> document =
        QVOwnResourcesTextDocument::withAttributedString(attributedString);
    if (document->isEmpty())
        return {};
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (name == QVTextAttribute::ParagraphStyle) {
            if (!block.blockFormat().properties().isEmpty())
                return QVariant(block.blockFormat());
            continue;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (const QVariant value = attributeOfFormat(it.fragment().charFormat(), name); value.isValid())
                return value;
        }
    }
    return {};
}

QString attributedStringByTrimmingCharactersInSet(const QString &attributedString,
                                                  const std::optional<QVCharacterSet> &set)
{
    if (!set || attributedString.isEmpty())
        return attributedString;
    const std::unique_ptr<QTextDocument> document =
        QVOwnResourcesTextDocument::withAttributedString(attributedString);
    const int count = document->characterCount() - 1; // the last paragraph separator is not text
    int last = count - 1;
    // Tests one UTF-16 unit at a time. A break between paragraphs reads as U+2029, so it is
    // trimmed only if the set contains that character.
    while (last >= 0 && set->characterIsMember(document->characterAt(last).unicode()))
        --last;
    if (last < 0)
        return QString();
    int first = 0;
    // The character at last is known not to be in the set, so the scan need not go past it.
    while (first < last && set->characterIsMember(document->characterAt(first).unicode()))
        ++first;
    // The tail is removed before the head, because removing the head first would shift last. For
    // two spaces, "ab" and one space, last is 3 and first is 2: position 4 to the end goes, then 0
    // to 2, leaving "ab" with its formats.
    QTextCursor cursor(document.get());
    cursor.setPosition(last + 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(0);
    cursor.setPosition(first, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return QVOwnResourcesTextDocument::attributedStringOf(*document);
}

QString attributedStringBySubstitutingFontFamily(const QString &attributedString, const QString &family)
{
    // The substitution works on a copy, so the caller's string keeps its fonts.
    QString copy = attributedString;
    QVNSMutableAttributedStringAdditions::substituteFontFamily(copy, family);
    return copy;
}

} // namespace QVNSAttributedStringAdditions

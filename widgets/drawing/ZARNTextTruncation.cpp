/*
 * Measures text in its font and, while it is wider than the limit, drops characters just before a
 * trailing ellipsis until it fits or only the ellipsis is left. The two control overloads share
 * one template that rewrites the control's text as it goes; the styled variant edits a temporary
 * document so that the remaining characters keep their formats, and the plain variant works on a
 * string. The width is measured again after each dropped character.
 */
#include "widgets/drawing/ZARNTextTruncation.h"

#include "widgets/drawing/QVOwnResourcesTextDocument.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kEllipsis = QStringLiteral("...");

// What the text may measure: the width less 4 points.
double limitOf(float width)
{
    return double(width) - 4;
}

template <typename Control> void truncateControl(Control *control, float width)
{
    if (!control || control->text().isEmpty())
        return;
    const QFontMetricsF metrics(control->font());
    const double limit = limitOf(width);
    if (metrics.horizontalAdvance(control->text()) <= limit)
        return;
    for (qsizetype n = control->text().size() - 1; n >= 0; --n) {
        // The text read back already ends in dots from the previous pass, but n shrinks by one
        // each time, so left(n) still takes original characters only: "Hello" gives "Hell...",
        // then "Hel...".
        control->setText(control->text().left(n) + kEllipsis);
        if (metrics.horizontalAdvance(control->text()) <= limit)
            return;
    }
}

// The width of the document's text on one line.
double widthOf(QTextDocument &document)
{
    document.setTextWidth(-1);
    return document.idealWidth();
}

// Characters of the document, without the closing paragraph separator.
int lengthOf(const QTextDocument &document)
{
    return document.characterCount() - 1;
}

} // namespace

void ZARNTruncateControlStringToWidth(QLineEdit *control, float width)
{
    truncateControl(control, width);
}

void ZARNTruncateControlStringToWidth(QLabel *control, float width)
{
    truncateControl(control, width);
}

QString ZARNTruncatedAttributedString(const QString &attributedString, float width)
{
    if (attributedString.isNull())
        return {};
    const auto document = QVOwnResourcesTextDocument::withAttributedString(attributedString);
    // The margin would otherwise count towards the ideal width.
    document->setDocumentMargin(0);
    const double limit = limitOf(width);
    if (lengthOf(*document) == 0 || widthOf(*document) <= limit)
        return attributedString;
    QTextCursor cursor(document.get());
    cursor.setPosition(lengthOf(*document) - 1);
    cursor.setPosition(lengthOf(*document), QTextCursor::KeepAnchor);
    const QTextCharFormat lastStyle = cursor.charFormat();
    cursor.insertText(kEllipsis, lastStyle);
    while (widthOf(*document) > limit && lengthOf(*document) >= 4) {
        // The character just before the three dots: in "Hell..." of length 7 this is position 3,
        // the second l. The loop needs a length of 4, so the dots themselves are never removed.
        const int before = lengthOf(*document) - 4;
        cursor.setPosition(before);
        cursor.setPosition(before + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return QVOwnResourcesTextDocument::attributedStringOf(*document);
}

QString ZARNTruncatedString(const QString &string, const QFont &font, float width)
{
    if (string.isNull())
        return {};
    const QFontMetricsF metrics(font);
    const double limit = limitOf(width);
    if (string.isEmpty() || metrics.horizontalAdvance(string) <= limit)
        return string;
    QString shortened = string.left(string.size() - 1) + kEllipsis;
    while (metrics.horizontalAdvance(shortened) > limit && shortened.size() >= 4)
        shortened.remove(shortened.size() - 4, 1);
    return shortened;
}

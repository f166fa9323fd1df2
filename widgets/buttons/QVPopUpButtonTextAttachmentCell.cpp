/*
 * Stores a token in a document as one object replacement character whose format holds the token's
 * fields, and draws that character as a pill. insertToken writes the fields and tokenOfFormat
 * reads them back; intrinsicSize and drawObject, called by the layout, both start from
 * tokenOfFormat, so a token's size and title come from its format alone. The view adds only the
 * palette and the selected look, and it is held by a guarded pointer that is checked before use.
 */
#include "widgets/buttons/QVPopUpButtonTextAttachmentCell.h"

#include "foundation/numbers/QVGeometry.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

QVPopUpButtonTextAttachmentCell::QVPopUpButtonTextAttachmentCell(QTextEdit *view)
    : QObject(view), textView(view)
{
    // The registration belongs to the layout of the document the view has now. A document set on
    // the view later has a layout of its own, where this handler must be registered again before
    // tokens show.
    view->document()->documentLayout()->registerHandler(objectType, this);
}

void QVPopUpButtonTextAttachmentCell::insertToken(QTextCursor &cursor, const QVPopUpButtonToken &token)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(titleProperty, token.title);
    format.setProperty(tagProperty, token.tag);
    format.setProperty(fontProperty, token.font);
    // Null and empty differ: a null string is left out, so the token copies as its title, while an
    // empty one is stored and copies as nothing.
    if (!token.pasteboardString.isNull())
        format.setProperty(pasteboardStringProperty, token.pasteboardString);
    // One character stands for the whole token, so the cursor, selection and deletion treat it as
    // a unit. Text selected by the cursor is replaced.
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

std::optional<QVPopUpButtonToken> QVPopUpButtonTextAttachmentCell::tokenOfFormat(const QTextFormat &format)
{
    if (format.objectType() != objectType)
        return std::nullopt;
    QVPopUpButtonToken token;
    token.title = format.stringProperty(titleProperty);
    // The tag has 64 bits, so it is read through the variant; intProperty would answer only an
    // int.
    token.tag = format.property(tagProperty).toLongLong();
    token.font = format.property(fontProperty).value<QFont>();
    if (format.hasProperty(pasteboardStringProperty))
        token.pasteboardString = format.stringProperty(pasteboardStringProperty);
    return token;
}

QString QVPopUpButtonTextAttachmentCell::pasteboardText(const QVPopUpButtonToken &token)
{
    return token.pasteboardString.isNull() ? token.title : token.pasteboardString;
}

QSizeF QVPopUpButtonTextAttachmentCell::cellSize(const QVPopUpButtonToken &token)
{
    const QFontMetricsF metrics(token.font);
    const double height = metrics.height();
    // The added height leaves room for the two round ends. A title 40 wide in a font 16 high gives
    // 60 by 16.
    return {metrics.horizontalAdvance(token.title) + height + 4, height};
}

double QVPopUpButtonTextAttachmentCell::roundedAwayFromZero(double value)
{
    return value < 0 ? std::floor(value) : std::ceil(value);
}

QPointF QVPopUpButtonTextAttachmentCell::cellBaselineOffset(const QVPopUpButtonToken &token)
{
    if (token.title.isEmpty())
        return {0, 0};
    // Qt counts the descent as positive, so it is negated first: a descent of 3.2 gives -3.2, then
    // -4.
    return {0, roundedAwayFromZero(-QFontMetricsF(token.font).descent())};
}

bool QVPopUpButtonTextAttachmentCell::isTokenSelected(int position) const
{
    // An active window means an active program.
    if (!textView || !textView->isActiveWindow() || !textView->hasFocus())
        return false;
    const QTextCursor cursor = textView->textCursor();
    // The end is exclusive: a selection from 3 to 5 covers the tokens at 3 and 4.
    return cursor.hasSelection() && position >= cursor.selectionStart() && position < cursor.selectionEnd();
}

QSizeF QVPopUpButtonTextAttachmentCell::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const std::optional<QVPopUpButtonToken> token = tokenOfFormat(format);
    return token ? cellSize(*token) : QSizeF();
}

void QVPopUpButtonTextAttachmentCell::drawObject(QPainter *painter, const QRectF &frame, QTextDocument *,
                                                 int positionInDocument, const QTextFormat &format)
{
    const std::optional<QVPopUpButtonToken> token = tokenOfFormat(format);
    if (!token)
        return;
    // The object sits on the baseline; the offset lowers it by the font's descender.
    const QRectF placed = frame.translated(0, -cellBaselineOffset(*token).y());
    // The half-point insets keep the 1-wide outline, which is centred on the edge, inside the
    // rectangle; 2 more on the left and right leave a gap between neighbours. A rectangle 60 by 16
    // gives a pill 55 by 15.
    const QRectF pill = QVIntegralRect(placed).adjusted(2.5, 0.5, -2.5, -0.5);
    const bool selected = isTokenSelected(positionInDocument);
    const QPalette palette = textView ? textView->palette() : QApplication::palette();
    // The selected token takes the selection's full colour; others its paler text-selection tint.
    QColor fill = palette.color(QPalette::Active, QPalette::Highlight);
    if (!selected) {
        const QColor base = Qt::white;
        // Mixes 65% white with 35% highlight: a component of 0.2 becomes 0.65 + 0.07 = 0.72.
        fill = QColor::fromRgbF(base.redF() * 0.65f + fill.redF() * 0.35f,
                                base.greenF() * 0.65f + fill.greenF() * 0.35f,
                                base.blueF() * 0.65f + fill.blueF() * 0.35f);
    }
    QColor stroke = fill.toHsv();
    stroke.setHsvF(stroke.hsvHueF(), stroke.hsvSaturationF(), stroke.valueF() * 0.7f, stroke.alphaF());

    // The painter is shared with the rest of the text, so its pen, brush and font must be put back
    // afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const double radius = std::ceil(pill.height() * 0.5);
    painter->setPen(QPen(stroke, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(pill, radius, radius);
    painter->setFont(token->font);
    painter->setPen(selected ? QColor(Qt::white) : palette.color(QPalette::Active, QPalette::Text));
    painter->drawText(pill.translated(0, 0.5), Qt::AlignCenter, token->title);
    painter->restore();
}

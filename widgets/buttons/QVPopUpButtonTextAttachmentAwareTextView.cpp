/*
 * Lets a text edit hold tokens, each a single object replacement character whose format carries
 * the token. Pasted or dropped data becomes a token through its payload or through the delegate,
 * and otherwise goes in as plain text. Copying goes the other way and writes each token as its
 * pasteboard text, so a token copied here comes back through the delegate and not through the
 * payload. The mouse handlers share pressedToken and movedSincePress to select a token as a whole,
 * both for dragging and after a plain click.
 */
#include "widgets/buttons/QVPopUpButtonTextAttachmentAwareTextView.h"

#include "platform/QVPropertyList.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

const QString QVPopUpButtonTextAttachmentAwareTextView::tokenMimeType =
    QStringLiteral("application/x-qvpopupbuttontextattachmentcellpasteboardtype");

QFont QVPopUpButtonTextAttachmentAwareTextView::tokenFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(13);
    return font;
}

QVPopUpButtonTextAttachmentAwareTextView::QVPopUpButtonTextAttachmentAwareTextView(QWidget *parent)
    : QTextEdit(parent), cell(new QVPopUpButtonTextAttachmentCell(this))
{
}

std::optional<QVPopUpButtonToken>
QVPopUpButtonTextAttachmentAwareTextView::tokenFromPayload(const QByteArray &payload)
{
    // Outside data: a string title and an integer tag, or no token at all.
    const QVariant list = QVPropertyListFromData(payload);
    // The types are compared exactly, without conversion: a title "Name" with the integer tag 3 is
    // taken, the same title with the string "3" is not. A missing key gives an invalid value and
    // fails the same test.
    if (list.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap dictionary = list.toMap();
    const QVariant title = dictionary.value(QStringLiteral("title"));
    const QVariant tag = dictionary.value(QStringLiteral("tag"));
    if (title.typeId() != QMetaType::QString || tag.typeId() != QMetaType::LongLong)
        return std::nullopt;
    QVPopUpButtonToken token;
    token.title = title.toString();
    token.tag = tag.toLongLong();
    // The font is not part of the payload; such tokens get the application's font at 13 points.
    token.font = tokenFont();
    return token;
}

bool QVPopUpButtonTextAttachmentAwareTextView::canInsertFromMimeData(const QMimeData *source) const
{
    // Looks at the offered formats alone; a payload that cannot be read is dealt with in
    // insertFromMimeData.
    return source->hasFormat(tokenMimeType) || source->hasText();
}

void QVPopUpButtonTextAttachmentAwareTextView::insertFromMimeData(const QMimeData *source)
{
    if (!source)
        return;
    QTextCursor cursor = textCursor();
    // The token type comes first. When its payload is rejected the delegate is not asked, and the
    // text, if there is any, is inserted as it stands.
    if (source->hasFormat(tokenMimeType)) {
        if (const std::optional<QVPopUpButtonToken> token = tokenFromPayload(source->data(tokenMimeType))) {
            QVPopUpButtonTextAttachmentCell::insertToken(cursor, *token);
            // textCursor() returns a copy, so the view's caret moves past the insertion when the
            // cursor is set back.
            setTextCursor(cursor);
            return;
        }
    } else if (source->hasText() && textDelegate) {
        if (const std::optional<QVPopUpButtonToken> token =
                textDelegate->textViewAttachmentCellForString(this, source->text())) {
            QVPopUpButtonTextAttachmentCell::insertToken(cursor, *token);
            setTextCursor(cursor);
            return;
        }
    }
    // Whatever was offered, only its plain text.
    if (source->hasText()) {
        cursor.insertText(source->text());
        setTextCursor(cursor);
    }
}

// Covers the positions from start up to but not including end. With blocks "ab" at 0 and "cd" at
// 3, the range 1 to 4 gives "b", a line break for the second block, then "c".
QString QVPopUpButtonTextAttachmentAwareTextView::plainTextWithTokens(int start, int end) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        if (block.position() > start)
            text += QLatin1Char('\n');
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            const int from = qMax(start, piece.position());
            const int to = qMin(end, piece.position() + piece.length());
            if (from >= to)
                continue;
            // Neighbouring tokens of equal format form one fragment with one character each, so
            // the text is repeated once for each selected character.
            if (const auto token = QVPopUpButtonTextAttachmentCell::tokenOfFormat(piece.charFormat()))
                text += QVPopUpButtonTextAttachmentCell::pasteboardText(*token).repeated(to - from);
            else
                text += piece.text().mid(from - piece.position(), to - from);
        }
    }
    return text;
}

QMimeData *QVPopUpButtonTextAttachmentAwareTextView::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    // Carries text alone, without tokenMimeType. QTextEdit's caller takes ownership of the object.
    auto *data = new QMimeData;
    data->setText(plainTextWithTokens(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

int QVPopUpButtonTextAttachmentAwareTextView::tokenPositionAt(const QPoint &viewportPoint) const
{
    // The layout works in document coordinates, so the scroll offsets are added; cursorRect below
    // answers in viewport coordinates and is compared with the point as given.
    const QPointF inDocument(viewportPoint.x() + horizontalScrollBar()->value(),
                             viewportPoint.y() + verticalScrollBar()->value());
    const int hit = document()->documentLayout()->hitTest(inDocument, Qt::FuzzyHit);
    // The hit names the position before or after the character under the point.
    for (const int position : {hit, hit - 1}) {
        if (position < 0)
            continue;
        QTextCursor cursor(document());
        cursor.setPosition(position);
        // After the move the cursor stands behind the character, and charFormat() gives the format
        // of the character before the cursor, here the candidate itself.
        if (!cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor) ||
            cursor.selectedText() != QString(QChar::ObjectReplacementCharacter) ||
            !QVPopUpButtonTextAttachmentCell::tokenOfFormat(cursor.charFormat()))
            continue;
        // The point must lie on the token, between the carets before and after it.
        QTextCursor edge(document());
        edge.setPosition(position);
        // A fuzzy hit also answers for a point in the blank space beside a line, which this
        // comparison rules out.
        const QRect before = cursorRect(edge);
        edge.setPosition(position + 1);
        const QRect after = cursorRect(edge);
        if (viewportPoint.x() >= before.left() && viewportPoint.x() <= after.right() &&
            viewportPoint.y() >= qMin(before.top(), after.top()) &&
            viewportPoint.y() <= qMax(before.bottom(), after.bottom()))
            return position;
    }
    return -1;
}

void QVPopUpButtonTextAttachmentAwareTextView::mousePressEvent(QMouseEvent *event)
{
    // Another button, or a press beside the tokens, stores -1, which turns off the selecting here
    // and in mouseReleaseEvent.
    pressedToken = event->button() == Qt::LeftButton ? tokenPositionAt(event->position().toPoint()) : -1;
    movedSincePress = false;
    if (pressedToken >= 0) {
        // The selection must be in place before the base class handles the press, or the press
        // would not fall inside it.
        QTextCursor cursor = textCursor();
        cursor.setPosition(pressedToken);
        cursor.setPosition(pressedToken + 1, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    // A press inside the selection lets Qt start dragging it.
    QTextEdit::mousePressEvent(event);
}

void QVPopUpButtonTextAttachmentAwareTextView::mouseMoveEvent(QMouseEvent *event)
{
    movedSincePress = true;
    QTextEdit::mouseMoveEvent(event);
}

void QVPopUpButtonTextAttachmentAwareTextView::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    // Runs after the base class, which clears the selection when a press inside it is released
    // without a drag.
    if (pressedToken >= 0 && !movedSincePress) {
        // A click that dragged nothing leaves the token selected.
        QTextCursor cursor = textCursor();
        cursor.setPosition(pressedToken);
        cursor.setPosition(pressedToken + 1, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    pressedToken = -1;
}

/*
 * Carries an image through a text document as one object-replacement character whose format holds
 * the image, and draws it when the layout asks. The layout passes that format to both the size and
 * the drawing call, so no image is kept here, but the document must be registered before its
 * layout can call this handler.
 */
#include "widgets/buttons/TLMTextAttachmentCell.h"

#include "foundation/numbers/QVGeometry.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

TLMTextAttachmentCell::TLMTextAttachmentCell(QObject *parent) : QObject(parent) {}

void TLMTextAttachmentCell::registerWith(QTextDocument *document)
{
    document->documentLayout()->registerHandler(objectType, this);
}

void TLMTextAttachmentCell::insertAttachment(QTextCursor &cursor, const QImage &image)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(imageProperty, image);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

QSizeF TLMTextAttachmentCell::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    // Points, not pixels: an image 40 pixels wide at pixel ratio 2 takes 20 points of the line.
    return format.property(imageProperty).value<QImage>().deviceIndependentSize();
}

void TLMTextAttachmentCell::drawObject(QPainter *painter, const QRectF &frame, QTextDocument *, int,
                                       const QTextFormat &format)
{
    const QImage image = format.property(imageProperty).value<QImage>();
    if (image.isNull())
        return;
    // The offset points up; the text is drawn with y pointing down.
    const QPointF offset = cellBaselineOffset();
    const QRectF placed = integralRect(frame.translated(offset.x(), -offset.y()));
    painter->drawImage(placed, image);
}

QRectF TLMTextAttachmentCell::integralRect(const QRectF &rect)
{
    return QVIntegralRect(rect);
}

// An image inside text: the handler of the text object that carries it. The image sits at a
// settable offset from the text's baseline and is drawn on whole-point boundaries, so that it stays
// sharp wherever the text lays it out.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QTextObjectInterface>

class QTextCursor;
class QTextDocument;

class TLMTextAttachmentCell : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The text object type of attachments, and the format property that holds their image.
    static constexpr int objectType = QTextFormat::UserObject + 1;
    static constexpr int imageProperty = QTextFormat::UserProperty + 1;

    explicit TLMTextAttachmentCell(QObject *parent = nullptr);

    // The offset from the baseline, x to the right and y upwards; (0, 0) at first.
    virtual QPointF cellBaselineOffset() const { return baselineOffset; }
    void setCellBaselineOffset(const QPointF &offset) { baselineOffset = offset; }

    // Makes this cell draw the attachments of `document`.
    void registerWith(QTextDocument *document);
    // Inserts `image` as an attachment at the cursor.
    static void insertAttachment(QTextCursor &cursor, const QImage &image);

    QSizeF intrinsicSize(QTextDocument *document, int positionInDocument, const QTextFormat &format) override;
    // Draws the image into the frame made integral (edges moved outward to whole points), moved by the
    // baseline offset.
    void drawObject(QPainter *painter, const QRectF &frame, QTextDocument *document, int positionInDocument,
                    const QTextFormat &format) override;

    // `rect` with its edges moved outward to whole points.
    static QRectF integralRect(const QRectF &rect);

private:
    QPointF baselineOffset;
};

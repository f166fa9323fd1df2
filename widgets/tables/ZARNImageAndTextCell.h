// A table cell showing a small image at its left edge followed by its text. The image sits in a
// box 2 points from the left, centred vertically (rounded up to a whole point), drawn upright and
// scaled into the box; the text gets the rest. An editor starts the image's own width plus the
// padding in from the left. The image is the index's decoration when it has one, else the cell's.
#pragma once

#include "widgets/images/ZARNImageScaling.h"

#include <QImage>
#include <QList>
#include <QStyledItemDelegate>

class ZARNImageAndTextCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `cellHeight` sizes the image box: a square of (cellHeight - 4).
    explicit ZARNImageAndTextCell(double cellHeight, QObject *parent = nullptr);

    // An image of several representations (ZARNNSImageAdditions); empty for a text-only cell.
    const QList<QImage> &image() const { return cellImage; }
    void setImage(const QList<QImage> &image) { cellImage = image; }
    ZARNImageScaling imageScaling() const { return scaling; }
    void setImageScaling(ZARNImageScaling imageScaling) { scaling = imageScaling; }
    QSizeF imageSize() const { return boxSize; }
    void setImageSize(const QSizeF &size) { boxSize = size; }
    qint64 imageToTextPadding() const { return padding; }
    void setImageToTextPadding(qint64 points) { padding = points; }

    // The image of a row: the index's decoration, else the cell's image.
    QList<QImage> imageForIndex(const QModelIndex &index) const;

    // Geometry for cell bounds, y pointing down. Without an image the box is the zero rect and the
    // title rect is the bounds.
    QRectF imageRectForBounds(const QRectF &bounds, const QList<QImage> &image) const;
    QRectF titleRectForBounds(const QRectF &bounds, const QList<QImage> &image) const;
    // Where an editor goes: the bounds less a strip of the image's own width plus the padding.
    QRectF editingRectForBounds(const QRectF &bounds, const QList<QImage> &image) const;
    // Where the image is drawn in a cell of `frame`: fitted into the box (stretched for axes
    // independently and none, else scaled up or down keeping its aspect ratio and centred), its
    // origin on whole points.
    QRectF imageDestinationRect(const QRectF &frame, const QList<QImage> &image) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Qt's size, widened by the image's width + 4 (by 4 without an image).
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    // The cell draws the image itself: Qt's text cell gets no decoration.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QList<QImage> cellImage;
    ZARNImageScaling scaling = ZARNImageScaling::proportionallyDown;
    QSizeF boxSize;
    qint64 padding = 3;
};

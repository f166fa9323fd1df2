/*
 * Draws a table cell as an image at the left with Qt's own text cell to its right. Painting, size
 * hints and editor placement each ask for the row's image first and pass it to the geometry
 * methods, so these depend only on their arguments, the box size, the scaling and the padding.
 * Text, selection and focus stay with QStyledItemDelegate, which is given a narrowed rect and an
 * option stripped of its decoration.
 */
#include "widgets/tables/ZARNImageAndTextCell.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cmath>

namespace {

// The image's own width; 0 without an image.
double imageWidth(const QList<QImage> &image)
{
    return image.isEmpty() ? 0.0 : ZARNNSImageAdditions::size(image).width();
}

} // namespace

ZARNImageAndTextCell::ZARNImageAndTextCell(double cellHeight, QObject *parent)
    : QStyledItemDelegate(parent), boxSize(cellHeight - 4, cellHeight - 4)
{
}

QList<QImage> ZARNImageAndTextCell::imageForIndex(const QModelIndex &index) const
{
    // The decoration's type decides; an icon gives one representation per available size, and an
    // icon that lists no sizes falls through to the cell's own image.
    const QVariant decoration = index.data(Qt::DecorationRole);
    switch (decoration.typeId()) {
    case QMetaType::QImage:
        return ZARNNSImageAdditions::imageWithImageRep(decoration.value<QImage>());
    case QMetaType::QPixmap:
        return ZARNNSImageAdditions::imageWithImageRep(decoration.value<QPixmap>().toImage());
    case QMetaType::QIcon: {
        const QIcon icon = decoration.value<QIcon>();
        QList<QImage> representations;
        for (const QSize &size : icon.availableSizes())
            representations.append(icon.pixmap(size).toImage());
        if (!representations.isEmpty())
            return representations;
        break;
    }
    default:
        break;
    }
    return cellImage;
}

QRectF ZARNImageAndTextCell::imageRectForBounds(const QRectF &bounds, const QList<QImage> &image) const
{
    if (image.isEmpty())
        return {};
    // With a box 16 high in bounds 25 high, the gap of 4.5 rounds up and the box starts 5 below
    // the top.
    return {bounds.x() + 2, bounds.y() + std::ceil((bounds.height() - boxSize.height()) / 2), boxSize.width(),
            boxSize.height()};
}

QRectF ZARNImageAndTextCell::titleRectForBounds(const QRectF &bounds, const QList<QImage> &image) const
{
    if (image.isEmpty())
        return bounds;
    return {bounds.x() + boxSize.width() + 5, bounds.y() + 2, bounds.width() - boxSize.width() - 5,
            bounds.height() - 4};
}

QRectF ZARNImageAndTextCell::editingRectForBounds(const QRectF &bounds, const QList<QImage> &image) const
{
    // The image's own width counts here, not the box's: an image 32 wide with padding 3 moves the
    // editor 35 in, and without an image the padding alone still applies.
    const double strip = imageWidth(image) + double(padding);
    return bounds.adjusted(strip, 0, 0, 0);
}

QRectF ZARNImageAndTextCell::imageDestinationRect(const QRectF &frame, const QList<QImage> &image) const
{
    const QRectF box = imageRectForBounds(frame, image);
    const QSizeF own = ZARNNSImageAdditions::size(image);
    // An image of 32 by 20 in a 16 by 16 box becomes 16 by 10, starting 3 below the box's top. An
    // image of empty size has no ratio to keep and takes the whole box.
    QRectF destination = box;
    // Stretching covers scaling none too: the box is the destination and the whole image the source.
    if (scaling != ZARNImageScaling::axesIndependently && scaling != ZARNImageScaling::none && !own.isEmpty())
        destination = ZARNCenterRectInRect(ZARNScaleRectToFit(ZARNRectFromSize(own), box), box);
    destination.moveTopLeft(ZARNIntegralPoint(destination.topLeft()));
    return destination;
}

void ZARNImageAndTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QList<QImage> image = imageForIndex(index);
    if (image.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRectF frame = option.rect;
    const QRectF box = imageRectForBounds(frame, image);
    // Qt's text cell paints its background only within the narrowed rect, so the part behind the
    // image is filled here.
    const QBrush background = index.data(Qt::BackgroundRole).value<QBrush>();
    if (background.style() != Qt::NoBrush)
        painter->fillRect(box, background);

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    ZARNNSImageAdditions::drawInRect(*painter, image, imageDestinationRect(frame, image),
                                     ZARNRectFromSize(ZARNNSImageAdditions::size(image)),
                                     QPainter::CompositionMode_SourceOver, 1.0f);
    painter->restore();

    QStyleOptionViewItem text = option;
    text.rect = frame.adjusted(double(padding) + box.width(), 0, 0, 0).toRect();
    QStyledItemDelegate::paint(painter, text, index);
}

QSize ZARNImageAndTextCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Qt's hint leaves the image out because initStyleOption removes it, hence the width added
    // below.
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    const double widen = imageWidth(imageForIndex(index)) + 4;
    return {size.width() + int(std::ceil(widen)), size.height()};
}

void ZARNImageAndTextCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    // Qt's placement must come first, as the strip is cut from the geometry it gives the editor.
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    editor->setGeometry(editingRectForBounds(editor->geometry(), imageForIndex(index)).toRect());
}

void ZARNImageAndTextCell::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call fills in the decoration, so it is cleared afterwards; left in, Qt would draw
    // the image a second time beside the text.
    QStyledItemDelegate::initStyleOption(option, index);
    option->features &= ~QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon();
}

/*
 * Measures and paints a tab's label with its optional image: sizeOfLabel tells the tab bar the
 * room needed, and drawLabel splits a rect of that size between image and text.
 */
#include "widgets/windows/ZARNTabViewItem.h"

#include <cmath>

ZARNTabViewItem::ZARNTabViewItem(const QString &identifier, QWidget *view)
    : itemIdentifier(identifier), itemView(view ? view : new QWidget)
{
    itemView->setObjectName(identifier);
}

QSizeF ZARNTabViewItem::sizeOfLabel(const QSizeF &textSize) const
{
    if (itemImage.isNull())
        return textSize;
    // A 50 × 16 text gives 68 × 16, whatever the image's own width.
    return {textSize.width() + textSize.height() + 2, textSize.height()};
}

QRectF ZARNTabViewItem::imageRectInLabelRect(const QRectF &labelRect) const
{
    const qreal imageHeight = itemImage.deviceIndependentSize().height();
    if (labelRect.height() > imageHeight) {
        // An image 16 high in a rect 21 high has an inset of 2, so it lies 2 in and 3 down.
        const qreal inset = std::trunc((labelRect.height() - imageHeight) / 2);
        return {labelRect.x() + inset, labelRect.y() + inset + 1, imageHeight, imageHeight};
    }
    return {labelRect.x(), labelRect.y() + 1, labelRect.height(), labelRect.height()};
}

void ZARNTabViewItem::drawLabel(QPainter &painter, const QRectF &labelRect) const
{
    QRectF textRect = labelRect;
    if (!itemImage.isNull()) {
        const QRectF imageRect = imageRectInLabelRect(labelRect);
        // Restored before the text, so the image's painter settings do not reach it.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect, itemImage);
        painter.restore();
        textRect.setLeft(textRect.left() + imageRect.width() + 2);
    }
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemLabel);
}

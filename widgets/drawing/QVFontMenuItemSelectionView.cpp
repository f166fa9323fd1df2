/*
 * Fills the whole widget with an antialiased rounded rectangle in the palette's highlight colour;
 * it starts hidden and lets mouse events through to the widget beneath it.
 */
#include "widgets/drawing/QVFontMenuItemSelectionView.h"

#include <QPainter>
#include <QPainterPath>

QVFontMenuItemSelectionView::QVFontMenuItemSelectionView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void QVFontMenuItemSelectionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, palette().color(QPalette::Highlight));
}

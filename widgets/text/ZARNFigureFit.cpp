#include "widgets/text/ZARNFigureFit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>

#include <algorithm>

void ZARNFitFigureToField(QLabel *field)
{
    // The size to start from is the field's own, kept from before any shrinking; its family and
    // weight (bold while balances are coloured) are whatever the field has now.
    static const char *const fullPointSize = "figureFullPointSize";
    QFont font = field->font();
    if (const QVariant kept = field->property(fullPointSize); kept.isValid())
        font.setPointSizeF(kept.toReal());
    else
        field->setProperty(fullPointSize, font.pointSizeF());
    const QWidget *box = field->parentWidget();
    int available = field->contentsRect().width();
    if (box && box->layout()) {
        const QMargins margins = box->layout()->contentsMargins();
        available = box->width() - margins.left() - margins.right();
    }
    available -= 2 * field->margin();
    const QString text = field->text();
    constexpr qreal smallestPointSize = 5;
    while (font.pointSizeF() > smallestPointSize && QFontMetricsF(font).horizontalAdvance(text) > available)
        font.setPointSizeF(std::max(smallestPointSize, font.pointSizeF() - 0.5));
    field->setFont(font);
}

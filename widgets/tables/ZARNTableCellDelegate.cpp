#include "widgets/tables/ZARNTableCellDelegate.h"

#include "widgets/drawing/ZARNItemTextDrawing.h"
#include "widgets/tables/ZARNRowDrawing.h"
#include "widgets/tables/ZARNRowDrawingView.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

using namespace ZARNTableDefaultHighlight;

namespace {

const QColor shadowColor = QColor::fromRgbF(0, 0, 0, 0.8f);

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

void setTextColor(QStyleOptionViewItem &option, const QColor &color)
{
    option.palette.setColor(QPalette::Text, color);
    option.palette.setColor(QPalette::HighlightedText, color);
}

// Lays the text out in lines `width` wide, from the top, as Qt's styles do for cells; with a
// `maxHeight`, stops at the last line that fits and says whether text was left over.
double layOutLines(QTextLayout &layout, double width, double maxHeight, bool *leftOver)
{
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (leftOver && height + line.height() > maxHeight) {
            *leftOver = layout.createLine().isValid();
            break;
        }
    }
    layout.endLayout();
    return height;
}

// The text of the lines that fit, the last of them, and any too wide, elided.
QString elidedLines(const QTextLayout &layout, const QString &text, const QFontMetrics &metrics,
                    Qt::TextElideMode mode, int width, bool leftOver)
{
    QString elided;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool last = i == layout.lineCount() - 1;
        const QString part =
            last && leftOver ? text.mid(line.textStart()) : text.mid(line.textStart(), line.textLength());
        if (i > 0)
            elided += QChar::LineSeparator;
        elided += (last && leftOver) || line.naturalTextWidth() > width
                      ? metrics.elidedText(part, mode, width)
                      : part;
    }
    return elided;
}

// A selected cell's text and its shadow, one point lower, from one layout; placed, wrapped and elided
// in `rect` as Qt's styles place cell text.
void drawTextWithShadow(QPainter *painter, const QStyleOptionViewItem &cell, const QRect &rect, QStyle *style)
{
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect textRect = rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(cell.features.testFlag(QStyleOptionViewItem::WrapText) ? QTextOption::WordWrap
                                                                                  : QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    QString text = cell.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, cell.font);
    layout.setTextOption(textOption);
    // Shaped once for both copies.
    layout.setCacheEnabled(true);
    bool leftOver = false;
    double height = layOutLines(layout, textRect.width(), textRect.height(), &leftOver);
    bool tooWide = false;
    for (int i = 0; i < layout.lineCount(); ++i)
        tooWide = tooWide || layout.lineAt(i).naturalTextWidth() > textRect.width();
    if (leftOver || tooWide) {
        layout.setText(elidedLines(layout, text, QFontMetrics(cell.font), cell.textElideMode,
                                   textRect.width(), leftOver));
        height = layOutLines(layout, textRect.width(), 0, nullptr);
    }
    const QRect placed = QStyle::alignedRect(cell.direction, cell.displayAlignment & Qt::AlignVertical_Mask,
                                             QSize(textRect.width(), int(height)), textRect);
    const QPointF position(textRect.x(), placed.y());
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setPen(shadowColor);
    layout.draw(painter, position + QPointF(0, 1));
    painter->setPen(cell.palette.color(QPalette::Active, QPalette::HighlightedText));
    layout.draw(painter, position);
    painter->restore();
}

} // namespace

ZARNTableCellDelegate::ZARNTableCellDelegate(const ZARNRowDrawingView &view, QObject *parent)
    : QStyledItemDelegate(parent), view(view)
{
}

void ZARNTableCellDelegate::shareTextColorPalette(QStyleOptionViewItem *option,
                                                  const QModelIndex &index) const
{
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (!foreground.canConvert<QBrush>())
        return;
    const QBrush text = qvariant_cast<QBrush>(foreground);
    const qint64 baseKey = option->palette.cacheKey();
    for (const TextColorPalette &kept : textColorPalettes)
        if (kept.made && kept.baseKey == baseKey && kept.text == text) {
            option->palette = kept.palette;
            return;
        }
    TextColorPalette &made = textColorPalettes[nextTextColorPalette];
    nextTextColorPalette = (nextTextColorPalette + 1) % textColorPalettes.size();
    made.made = true;
    made.baseKey = baseKey;
    made.text = text;
    made.palette = option->palette;
    made.palette.setBrush(QPalette::Text, text);
    option->palette = made.palette;
}

void ZARNTableCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // Qt sets the model's text colour in a copy of the palette made for each cell; given a palette
    // that has the colour already, it changes and copies nothing.
    shareTextColorPalette(option, index);
    QStyledItemDelegate::initStyleOption(option, index);
    // Selected text is drawn in the view's highlighted text colour, white.
    const bool selected = option->state.testFlag(QStyle::State_Selected);
    if (!view.highlightsCellContents(index, selected))
        option->state &= ~QStyle::State_Selected;
    else if (view.highlightStyle() & boldWhiteShadowedText)
        option->font.setBold(true);
}

QRect ZARNTableCellDelegate::frameOfCell(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSizeF inset = view.cellInset();
    QRectF frame =
        QRectF(option.rect).adjusted(inset.width(), inset.height(), -inset.width(), -inset.height());
    const bool textCell = option.features.testFlag(QStyleOptionViewItem::HasDisplay);
    const int textInset = ZARNRowDrawing::roundedEndTextInset(view.highlightStyle(), frame.height());
    if (textCell && textInset > 0) {
        const int position = view.shownColumnPosition(index.column());
        if (position == 0)
            frame.adjust(textInset, 0, 0, 0);
        if (position >= 0 && position == view.numberOfShownColumns() - 1)
            frame.adjust(0, 0, -textInset, 0);
    }
    return frame.toRect();
}

void ZARNTableCellDelegate::drawItem(QPainter *painter, const QStyleOptionViewItem &cell,
                                     const QStyle *style) const
{
    if (drawsThroughStyle)
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    else
        ZARNItemTextDrawing::drawItem(painter, cell, style, &laidOutTexts);
}

void ZARNTableCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.rect = frameOfCell(cell, index);
    const quint32 style = view.highlightStyle();
    // The kit's selection has no focus frame on a cell; its colour is left out by the view's palette.
    if (style & selectionDrawnByKit)
        cell.state &= ~QStyle::State_HasFocus;
    QStyle *qtStyle = styleOf(cell);
    const bool shadowed = (style & boldWhiteShadowedText) && cell.state.testFlag(QStyle::State_Selected) &&
                          !cell.text.isEmpty();
    if (!shadowed) {
        drawItem(painter, cell, qtStyle);
        return;
    }
    if (!cell.features.testAnyFlags(QStyleOptionViewItem::HasDecoration |
                                    QStyleOptionViewItem::HasCheckIndicator)) {
        // A cell of text alone: Qt draws the rest, the kit the text, laid out once for both copies.
        QStyleOptionViewItem rest = cell;
        rest.text.clear();
        drawItem(painter, rest, qtStyle);
        drawTextWithShadow(painter, cell, cell.rect, qtStyle);
        return;
    }
    // With an icon or a check box: the text alone, one point lower in the shadow's colour, then the
    // cell.
    QStyleOptionViewItem shadow = cell;
    shadow.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    shadow.backgroundBrush = Qt::NoBrush;
    setTextColor(shadow, shadowColor);
    const QRect textRect = qtStyle->subElementRect(QStyle::SE_ItemViewItemText, &shadow, shadow.widget);
    painter->save();
    painter->translate(0, 1);
    painter->setClipRect(textRect, Qt::IntersectClip);
    qtStyle->drawControl(QStyle::CE_ItemViewItem, &shadow, painter, shadow.widget);
    painter->restore();
    qtStyle->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
}

QSize ZARNTableCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSizeF inset = view.cellInset();
    return QStyledItemDelegate::sizeHint(option, index) +
           QSize(int(std::ceil(2 * inset.width())), int(std::ceil(2 * inset.height())));
}

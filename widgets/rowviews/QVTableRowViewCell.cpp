/*
 * Gives cell text its look in a selected row: bold, white and with a dark shadow.
 * drawDecoratedIfNeeded swaps the decorated text into the cell for the length of one draw call,
 * and decoratedText marks its formats with shadowProperty. drawText finds that mark and draws the
 * shadow, so the mark is the only link between the two.
 */
#include "widgets/rowviews/QVTableRowViewCell.h"

#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/rowviews/QVTableRowView.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QPainter>

bool operator==(const QVTableRowViewCellText &a, const QVTableRowViewCellText &b)
{
    // The sizes are compared first, so the loop can index both lists. Formats in a different order
    // count as different.
    if (a.text != b.text || a.formats.size() != b.formats.size())
        return false;
    for (qsizetype i = 0; i < a.formats.size(); ++i)
        if (a.formats[i].start != b.formats[i].start || a.formats[i].length != b.formats[i].length ||
            a.formats[i].format != b.formats[i].format)
            return false;
    return true;
}

bool QVTableRowViewCell::isInSelectedRow(const QWidget *control)
{
    auto *table = ZARNNSViewAdditions::superviewOfClass<ZARNViewBasedTableView>(control);
    if (!table)
        return false;
    // The control may sit deep inside the cell, so its centre is mapped to the viewport, where
    // rowAt expects its coordinates.
    const QPoint inViewport = control->mapTo(table->viewport(), control->rect().center());
    const QVTableRowView *rowView = table->rowViewAtRow(table->rowAt(inViewport.y()));
    // Null when the table gives no row view for that position; the control then counts as not
    // selected.
    return rowView && rowView->isSelected();
}

QVTableRowViewCellText QVTableRowViewCell::decoratedText(const QVTableRowViewCellText &text,
                                                         const QFont &cellFont)
{
    QVTableRowViewCellText decorated = text;
    bool carriesFont = false;
    // One range with a family or a point size is enough for the text to count as carrying its own
    // font.
    for (const QTextLayout::FormatRange &range : std::as_const(text.formats))
        carriesFont = carriesFont || range.format.hasProperty(QTextFormat::FontFamilies) ||
                      range.format.hasProperty(QTextFormat::FontPointSize);
    if (!carriesFont || decorated.formats.isEmpty()) {
        // The whole text under one more range: the cell's font, so that bold has a face to bold.
        QTextLayout::FormatRange whole;
        whole.start = 0;
        whole.length = int(text.text.size());
        if (!carriesFont)
            whole.format.setFont(cellFont);
        decorated.formats.prepend(whole);
    }
    for (QTextLayout::FormatRange &range : decorated.formats) {
        // A range that names no family starts from the cell's font, so that boldFace gets a full
        // font to work from.
        QFont font = range.format.hasProperty(QTextFormat::FontFamilies) ? range.format.font() : cellFont;
        range.format.setFont(QVNSFontAdditions::boldFace(font));
        range.format.setProperty(shadowProperty, true);
        // Replaces a range's own colour as well, so coloured text also turns white.
        range.format.setForeground(QColor(Qt::white));
    }
    return decorated;
}

void QVTableRowViewCell::drawDecoratedIfNeeded(QWidget *control, QVTableRowViewCell &cell,
                                               const std::function<void()> &draw)
{
    const int style = cell.backgroundStyle();
    // A style other than 0 asks for the decoration even outside a selected row.
    if (style == 0 && !isInSelectedRow(control)) {
        draw();
        return;
    }
    // The cell's text and style are changed only around draw, which must therefore paint at once
    // and read them from the cell. Both are put back afterwards; otherwise the next draw would
    // decorate text already decorated.
    const QVTableRowViewCellText kept = cell.cellText();
    cell.setBackgroundStyle(0);
    cell.setCellText(decoratedText(kept, cell.cellFont()));
    draw();
    cell.setCellText(kept);
    cell.setBackgroundStyle(style);
}

void QVTableRowViewCell::drawText(QPainter &painter, const QRectF &rect, const QVTableRowViewCellText &text,
                                  const QFont &font, const QColor &color)
{
    // A layout answers its lines only for the formats it was laid out with: one per colour.
    const auto drawLayout = [&](const QList<QTextLayout::FormatRange> &formats, const QColor &pen,
                                double dy) {
        QTextLayout layout(text.text, font);
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Only this first line is laid out, so text that wraps past the width isn't drawn.
        if (line.isValid())
            line.setLineWidth(rect.width());
        layout.endLayout();
        if (!line.isValid())
            return;
        painter.setPen(pen);
        layout.draw(&painter, QPointF(rect.left(), rect.top() + (rect.height() - line.height()) / 2 + dy));
    };
    bool shadowed = false;
    for (const QTextLayout::FormatRange &range : text.formats)
        shadowed = shadowed || range.format.boolProperty(shadowProperty);
    painter.save();
    if (shadowed) {
        // The shadow: the same text in black at 0.8 alpha, one point lower.
        const QColor shadow = QColor::fromRgbF(0, 0, 0, 0.8f);
        // A range's own foreground takes precedence over the pen, so each copied range must be
        // darkened too.
        QList<QTextLayout::FormatRange> dark = text.formats;
        for (QTextLayout::FormatRange &range : dark)
            range.format.setForeground(shadow);
        drawLayout(dark, shadow, 1);
    }
    // Comes after the shadow so that the text lies over it.
    drawLayout(text.formats, color, 0);
    painter.restore();
}

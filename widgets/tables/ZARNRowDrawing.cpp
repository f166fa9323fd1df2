// The rows' drawing. The design's view is flipped like Qt's (y grows downward), so its rects are
// taken as they are.

#include "widgets/tables/ZARNRowDrawing.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/drawing/QVNSBezierPathAdditions.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/tables/ZARNNSTableViewSelectionColorAdditions.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"

#include <QAbstractItemView>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

using namespace ZARNNSTableViewSelectionColorAdditions;
using namespace ZARNTableDefaultHighlight;

namespace {

constexpr double dropCornerRadius = 3;
constexpr double disclosureBand = 16;

// A rounded shape is symmetric, so a path made with y pointing up covers the same area in Qt's view.
QPainterPath roundedRect(const QRectF &rect, double radius)
{
    return QVNSBezierPathAdditions::bezierPathWithRoundedRect(rect, float(radius));
}

// A frame `width` points wide inside the rect's edges.
void frameRect(QPainter &painter, const QRectF &rect, double width, const QColor &color)
{
    // The side bars leave out the corners that the top and bottom bars already cover; a
    // translucent colour would otherwise be blended twice there and show darker corners.
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), width), color);
    painter.fillRect(QRectF(rect.left(), rect.bottom() - width, rect.width(), width), color);
    painter.fillRect(QRectF(rect.left(), rect.top() + width, width, rect.height() - 2 * width), color);
    painter.fillRect(QRectF(rect.right() - width, rect.top() + width, width, rect.height() - 2 * width),
                     color);
}

// The colour's hue, saturation and brightness at another alpha.
QColor withAlphaHSB(const QColor &color, float alpha)
{
    float hue = 0, saturation = 0, brightness = 0;
    color.toHsv().getHsvF(&hue, &saturation, &brightness);
    // A grey reports hue -1, which Qt does not accept as a component, so it is raised to 0; with
    // no saturation the hue does not show.
    return QColor::fromHsvF(std::max(hue, 0.0f), saturation, brightness, alpha);
}

QColor withAlphaRGB(const QColor &color, float alpha)
{
    QColor rgb = color.toRgb();
    rgb.setAlphaF(alpha);
    return rgb;
}

// The outline and fill colours of drops: the view's own in a table, the active ones in an outline.
QColor dropOutlineColor(const ZARNRowDrawingView &view)
{
    return view.rowDrawingKind() == ZARNRowDrawingView::Kind::table
               ? selectionOutlineColor(view.rowDrawingItemView())
               : selectionOutlineActiveColor();
}

QColor dropFillColor(const ZARNRowDrawingView &view)
{
    return view.rowDrawingKind() == ZARNRowDrawingView::Kind::table
               ? selectionColor(view.rowDrawingItemView())
               : selectionActiveColor();
}

// Rounding both sides to float makes tiny differences from summed heights count as equal:
// 100.000000001 is not greater than 100 here, so no stray band appears at an edge.
bool lessInSinglePrecision(double a, double b)
{
    return float(a) < float(b);
}

} // namespace

namespace ZARNRowDrawing {

bool canDrawRect(const QRectF &rect, const QRectF &bounds)
{
    // For bounds of 800 by 600 at the origin, x = -1000 and a width of 2800 still pass, while x =
    // -1001 does not. A rect far to the right or below is not refused, since only its origin's
    // left and top limits and its size are tested.
    return !(rect.x() < bounds.x() - 1000 || rect.y() < bounds.y() - 1000 ||
             rect.width() > bounds.width() + 2000 || rect.height() > bounds.height() + 2000);
}

std::vector<Band> alternatingBands(const BandLayout &layout)
{
    std::vector<Band> bands;
    const QRectF &clip = layout.clip;
    const auto band = [&](double top, double height, long long row) {
        // The bit test also gives the right parity for the negative rows above row 0: -1 & 1 is 1,
        // whereas -1 % 2 would be -1.
        bands.push_back({QVIntegralRect(QRectF(clip.x(), top, clip.width(), height)), (row & 1) != 0});
    };
    // A height of zero would keep the upward loop below from ever moving, so it must be refused
    // first.
    if (layout.rowHeight <= 0)
        return bands;
    // Above row 0, as while scrolling past the top.
    if (lessInSinglePrecision(clip.top(), layout.firstRowTop)) {
        double bottom = layout.firstRowTop;
        for (long long row = -1;; --row) {
            const double top = bottom - layout.rowHeight;
            band(top, layout.rowHeight, row);
            // Tested after the band is added, so the last one reaches past the clip's top. With
            // row 0 at 0, height 20 and a clip from -50, the tops are -20, -40 and -60.
            if (lessInSinglePrecision(top, clip.top()))
                break;
            bottom = top;
        }
    }
    // Where the bands below the rows begin if no row lies in the clip: under the last row, or at
    // row 0's place when there are no rows. With rows in the clip, the loop below moves this to
    // the bottom of the last one it adds.
    double top = layout.numberOfRows > 0 ? layout.lastRowRect.bottom() : layout.firstRowTop;
    long long next = layout.numberOfRows;
    if (layout.firstRowInClip >= 0) {
        for (int row = layout.firstRowInClip; row <= layout.lastRowInClip; ++row) {
            const QRectF rect = layout.rectOfRow(row);
            band(rect.top(), rect.height(), row);
            top = rect.bottom();
        }
        next = layout.lastRowInClip + 1;
    }
    // Row rects include their spacing, so the continued bands must too, or they would lose the
    // rows' rhythm. With 5 rows ending at 90, height 17, spacing 1 and a clip down to 120, bands 5
    // and 6 start at 90 and 108, and 126 ends the loop.
    const double height = layout.rowHeight + layout.intercellSpacing;
    for (; !lessInSinglePrecision(clip.bottom(), top); top += height, ++next)
        band(top, height, next);
    return bands;
}

void drawBackground(QPainter &painter, const ZARNRowDrawingView &view, const QRect &clip)
{
    if (!view.usesAlternatingRowBackgroundColors())
        return;
    BandLayout layout;
    layout.clip = QRectF(clip);
    layout.numberOfRows = view.numberOfDrawnRows();
    layout.rowHeight = view.rowHeightWithoutSpacing();
    layout.intercellSpacing = view.intercellSpacingHeight();
    layout.rectOfRow = [&view](int row) { return view.rectOfRow(row); };
    if (layout.numberOfRows > 0) {
        layout.firstRowTop = view.rectOfRow(0).top();
        layout.lastRowRect = view.rectOfRow(layout.numberOfRows - 1);
        layout.firstRowInClip = view.rowAtViewportY(clip.top());
        // No row at the clip's top means it starts above row 0 or below the last row. Only in the
        // first case, and when the clip reaches row 0, do the rows start at 0; otherwise the index
        // stays -1 and only bands outside the rows are made.
        if (layout.firstRowInClip < 0 && lessInSinglePrecision(clip.top(), layout.firstRowTop) &&
            !lessInSinglePrecision(clip.bottom(), layout.firstRowTop))
            layout.firstRowInClip = 0;
        if (layout.firstRowInClip >= 0) {
            layout.lastRowInClip = view.rowAtViewportY(clip.bottom());
            // The clip starts within the rows but ends below them, so it runs to the last row.
            if (layout.lastRowInClip < 0)
                layout.lastRowInClip = layout.numberOfRows - 1;
        }
    }
    const QColor even = view.alternatingRowBackgroundColor(false);
    const QColor odd = view.alternatingRowBackgroundColor(true);
    for (const Band &band : alternatingBands(layout))
        painter.fillRect(band.rect, band.odd ? odd : even);
}

std::vector<int> selectedRowsNearClip(const ZARNRowDrawingView &view, const QRect &clip)
{
    const int rows = view.numberOfDrawnRows();
    if (rows == 0 || !view.highlightsSelection())
        return {};
    int first = view.rowAtViewportY(clip.top());
    if (first < 0) {
        // The clip misses the rows entirely. A QRect's bottom is its last pixel while a QRectF's
        // is the edge after it, hence the strict comparison on one side and the inclusive one on
        // the other.
        if (view.rectOfRow(0).top() > clip.bottom() || view.rectOfRow(rows - 1).bottom() <= clip.top())
            return {};
        first = 0;
    }
    int last = view.rowAtViewportY(clip.bottom());
    if (last < 0)
        last = rows - 1;
    std::vector<int> selected;
    // Starts one row early, held at 0 so that a clip beginning in the first row does not ask for
    // row -1.
    for (int row = std::max(first - 1, 0); row <= last; ++row)
        if (view.isRowSelected(row))
            selected.push_back(row);
    return selected;
}

QRectF highlightRectOfRow(const ZARNRowDrawingView &view, int row)
{
    QRectF rect = view.rectOfRow(row);
    rect.setHeight(rect.height() - view.intercellSpacingHeight());
    // Moving the left edge keeps the right one, so the indentation narrows the rect: a row 300
    // wide with an indentation of 32 is filled from 32 to 300.
    rect.setLeft(rect.left() + view.highlightIndentationOfRow(row));
    return rect;
}

QPainterPath selectionShape(const QRectF &rect, quint32 style)
{
    if (!(style & rectangularSelection)) {
        if (style & roundEndedSelection)
            return roundedRect(rect, rect.height() * 0.5);
        if (style & roundedCornerSelection)
            return roundedRect(rect, rect.height() * 0.2);
    }
    // Reached with the rectangular bit set, and also when no shape bit is set at all.
    QPainterPath path;
    path.addRect(rect);
    return path;
}

std::vector<int> highlightRows(QPainter &painter, ZARNRowDrawingView &view, const std::vector<int> &rows)
{
    // Rows with a custom picture are not added, so passing this result on to the outline step
    // leaves them without a frame.
    std::vector<int> filled;
    if (!view.highlightsSelection())
        return filled;
    const quint32 style = view.highlightStyle();
    const QAbstractItemView *itemView = view.rowDrawingItemView();
    const bool active = selectionShouldDrawActive(itemView);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int row : rows) {
        const QImage custom = view.customHighlightImageForRow(row);
        const QRectF rect = highlightRectOfRow(view, row);
        const QPainterPath shape = selectionShape(rect, style);
        if (!custom.isNull()) {
            // The clip belongs to this row's shape; without its own save and restore it would cut
            // off the rows drawn after it.
            painter.save();
            painter.setClipPath(shape);
            painter.drawImage(rect, custom);
            painter.restore();
            continue;
        }
        if (active) {
            const auto gradient = selectionGradient();
            // Gradient points are in the painter's coordinates, not relative to the shape, so each
            // row needs its own running from its top to its bottom.
            QLinearGradient fill(rect.topLeft(), QPointF(rect.left(), rect.bottom()));
            fill.setColorAt(0, gradient->start);
            fill.setColorAt(1, gradient->end);
            painter.fillPath(shape, fill);
        } else {
            painter.fillPath(shape, selectionInactiveColor());
        }
        filled.push_back(row);
    }
    painter.restore();
    return filled;
}

void outlineRows(QPainter &painter, const ZARNRowDrawingView &view, const std::vector<int> &rows)
{
    if (rows.empty())
        return;
    const quint32 style = view.highlightStyle();
    const QColor color = selectionOutlineColor(view.rowDrawingItemView());
    painter.save();
    for (int row : rows) {
        const QRectF rect = highlightRectOfRow(view, row);
        const bool rounded =
            !(style & rectangularSelection) && (style & (roundEndedSelection | roundedCornerSelection));
        if (!rounded) {
            frameRect(painter, rect, 1, color);
            continue;
        }
        // These factors repeat the ones in selectionShape and have to change with them, or the
        // outline no longer follows the fill.
        const double factor = (style & roundEndedSelection) ? 0.5 : 0.2;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(color, 1.0));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so half a point of inset keeps the whole stroke inside
        // the filled shape. The radius comes from the reduced height: a row 20 high gives a path
        // 19 high with radius 9.5, still a full half circle.
        painter.drawPath(roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), (rect.height() - 1) * factor));
    }
    painter.restore();
}

int roundedEndTextInset(quint32 style, double cellHeight)
{
    // Truncated, not rounded: a cell 18 high gives 4 with round ends (4.5) and 2 with rounded
    // corners (2.25).
    if (style & roundEndedSelection)
        return int(std::trunc(cellHeight * 0.25));
    if (style & roundedCornerSelection)
        return int(std::trunc(cellHeight * 0.125));
    return 0;
}

void drawDropOnRow(QPainter &painter, ZARNRowDrawingView &view, int row)
{
    const QAbstractItemView *itemView = view.rowDrawingItemView();
    const QColor outline = dropOutlineColor(view);
    painter.save();
    if (row < 0) {
        frameRect(painter, QRectF(itemView->viewport()->rect()), 2, withAlphaRGB(outline, 0.9f));
        painter.restore();
        return;
    }
    if (row >= view.numberOfDrawnRows()) {
        painter.restore();
        return;
    }
    QRectF rect = view.rectOfRow(row);
    // The 2-point pen reaches one point outside the path. A row from 40 to 58 gets a path from 41
    // to 56 and a stroke from 40 to 57, leaving its last point free. With a custom picture the
    // path follows the full row rect instead.
    if (view.customHighlightImageForRow(row).isNull())
        rect = rect.adjusted(1, 1, -1, -2);
    const bool selected = view.isRowSelected(row);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath shape = roundedRect(rect, dropCornerRadius);
    // A selected row already has its selection fill, so it gets no tint and is marked by the
    // outline alone, at full strength.
    if (!selected)
        painter.fillPath(shape, withAlphaHSB(dropFillColor(view), 0.15f));
    painter.setPen(QPen(selected ? outline : withAlphaRGB(outline, 0.9f), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void drawDropBetweenRows(QPainter &painter, const ZARNRowDrawingView &view, int upperRow, int lowerRow,
                         double offset)
{
    const int rows = view.numberOfDrawnRows();
    QRectF line;
    // The row count is not consulted here, so this case also serves a view without rows.
    if (upperRow < 0 && lowerRow == 0) {
        const QRectF visible = QRectF(view.rowDrawingItemView()->viewport()->rect()).adjusted(1, 1, -1, -1);
        line = QRectF(visible.left(), visible.top(), visible.width(), 0);
    } else if (upperRow >= 0 && upperRow < lowerRow && lowerRow < rows) {
        // Only the lower row sets the line's position; the upper one merely has to come before it.
        const QRectF lower = view.rectOfRow(lowerRow);
        line = QRectF(lower.left() + 1, lower.top(), lower.width() - 2, 0);
    } else if (upperRow == rows - 1 && lowerRow == rows && rows > 0) {
        // The inset puts the line one point above the last row's bottom edge: at 89 for a row
        // ending at 90.
        const QRectF upper = view.rectOfRow(upperRow).adjusted(1, 1, -1, -1);
        line = QRectF(upper.left(), upper.bottom(), upper.width(), 0);
    } else {
        return;
    }
    const double x = line.left(), y = line.top(), right = line.right();
    // The circle ends where the line begins and is centred on its height: with x = 1 and an offset
    // of 10 the line starts at 11 and the circle spans 5 to 11. An offset below 6 lets it reach
    // left of x.
    const QRectF circle(x + offset - 6, y - 3, 6, 6);
    const bool table = view.rowDrawingKind() == ZARNRowDrawingView::Kind::table;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The white pass must come first. The 2-point coloured pass over its 4 points leaves a white
    // rim of one point on each side, which sets the mark off from the rows beneath.
    painter.setPen(QPen(Qt::white, 4.0));
    painter.setBrush(table ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    painter.drawLine(QPointF(x + offset, y), QPointF(right, y));
    painter.drawEllipse(circle);
    painter.setPen(QPen(dropOutlineColor(view), 2.0));
    // No brush in the second pass, so a table's circle keeps the white inside from the first pass;
    // an outline's circle stays open and shows what is behind it.
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(x + offset, y), QPointF(right, y));
    painter.drawEllipse(circle);
    painter.restore();
}

double highlightIndentation(int level, double indentationPerLevel, bool expandable)
{
    // Truncated before the leaf's 16 points are added: level 3 at 14.5 per level is 43.5, giving
    // 43 for an expandable row and 59 for a leaf. A leaf at level 0 stays at 0.
    double indentation = std::trunc(level * indentationPerLevel);
    if (!expandable && level != 0)
        indentation += disclosureBand;
    return indentation;
}

QList<QImage> disclosureImage(bool expanded)
{
    return ZARNNSImageAdditions::imageNamed(expanded ? QStringLiteral("expanded")
                                                     : QStringLiteral("collapsed"));
}

QRectF disclosureIndicatorRect(const QSizeF &imageSize, const QRectF &firstCellFrame)
{
    // A 9 by 9 image beside a cell at x 20, y 40 and height 18 lands at 11, 44 (from 44.5). Only
    // the position is truncated, and toward zero; the size stays the image's own, so it is not
    // scaled.
    return QRectF(std::trunc(firstCellFrame.x() - imageSize.width()),
                  std::trunc(firstCellFrame.y() + (firstCellFrame.height() - imageSize.height()) * 0.5),
                  imageSize.width(), imageSize.height());
}

void drawDisclosureIndicator(QPainter &painter, const QList<QImage> &image, const QRectF &firstCellFrame)
{
    const QSizeF size = ZARNNSImageAdditions::size(image);
    // An image without width or height has nothing to place, so it is left out before any rect is
    // computed.
    if (size.isEmpty())
        return;
    ZARNNSImageAdditions::drawInRect(painter, image, disclosureIndicatorRect(size, firstCellFrame),
                                     ZARNRectFromSize(size), QPainter::CompositionMode_SourceOver, 1.0f);
}

} // namespace ZARNRowDrawing

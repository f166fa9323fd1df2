// Qt's own grip is a few pixels wide and shows its resize cursor only there; the kit's 10-point
// zone is wider, so it is found by distance alone, not by the cursor.

#include "widgets/ZARNNSTableHeaderView.h"

#include "widgets/ZARNNSTableColumnAdditions.h"
#include "widgets/ZARNTableColumns.h"
#include "widgets/ZARNTableHeaderCell.h"

#include <QAbstractItemView>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

ZARNNSTableHeaderView::ZARNNSTableHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setObjectName(QStringLiteral("tableHeaderView"));
}

// A header without a parent counts as enabled. Both mouse handlers ask this first and drop the
// event without calling QHeaderView, so a disabled table can be neither sorted nor resized from
// its header.
bool ZARNNSTableHeaderView::viewEnabled() const
{
    return !parentWidget() || parentWidget()->isEnabled();
}

// Returns the logical index of the shown section whose right edge is nearest to x, or -1 when none
// is closer than dividerDistance. The comparison is strict, so a tie goes to the section further
// left in visual order: with edges at 100 and 104 and x at 102, the section ending at 100 is kept.
int ZARNNSTableHeaderView::sectionOfDividerNear(double x) const
{
    int chosen = -1;
    float nearest = float(dividerDistance);
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        // The viewport position already allows for horizontal scrolling, so it can be compared
        // with the event's x directly.
        const double rightEdge = sectionViewportPosition(logical) + sectionSize(logical);
        const float distance = float(std::abs(x - rightEdge));
        if (distance < nearest) {
            nearest = distance;
            chosen = logical;
        }
    }
    return chosen;
}

void ZARNNSTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (!viewEnabled())
        return;
    QHeaderView::mousePressEvent(event);
}

void ZARNNSTableHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!viewEnabled())
        return;
    // With no item view as parent, chosen stays -1 and the event takes Qt's ordinary path, so the
    // sizing code below has a view to work on.
    auto *view = qobject_cast<QAbstractItemView *>(parentWidget());
    const int chosen = view && resizeOnDoubleClick && orientation() == Qt::Horizontal
                           ? sectionOfDividerNear(event->position().x())
                           : -1;
    if (chosen < 0) {
        QHeaderView::mouseDoubleClickEvent(event);
        return;
    }
    // Without Alt only the chosen column is fitted, and the event stops here, so QHeaderView does
    // not act on the same double click. With Alt every shown column is fitted and QHeaderView
    // still gets the event.
    if (!(event->modifiers() & Qt::AltModifier)) {
        sizeColumnKeepingTotalWidth(chosen);
        event->accept();
        return;
    }
    for (int visual = 0; visual < count(); ++visual)
        if (!isSectionHidden(logicalIndex(visual)))
            ZARNNSTableColumnAdditions::sizeToFitData(view, logicalIndex(visual));
    QHeaderView::mouseDoubleClickEvent(event);
}

// Fits one column to its data and, under last-column-only autoresizing, takes the difference from
// the last shown column. If the column grows from 100 to 130 and the last is 200 wide, the last
// becomes 170; with a minimum of 180 it stops there and the total grows by 10.
void ZARNNSTableHeaderView::sizeColumnKeepingTotalWidth(int logical)
{
    auto *view = qobject_cast<QAbstractItemView *>(parentWidget());
    // Read before fitting, because sizeToFitData changes the section and the difference would be
    // lost.
    const int oldWidth = sectionSize(logical);
    ZARNNSTableColumnAdditions::sizeToFitData(view, logical);
    const int newWidth = sectionSize(logical);
    const ZARNTableColumns *columns = ZARNTableColumns::of(this);
    if (!columns || columns->columnAutoresizingStyle() != ZARNTableColumns::lastColumnOnlyAutoresizing)
        return;
    const QList<int> shown = columns->shownLogicalIndexes();
    // The last column has no later column to take up its change, so its new width stands.
    if (shown.isEmpty() || shown.last() == logical)
        return;
    const int last = shown.last();
    const ZARNTableColumn *lastColumn = columns->column(last);
    const double width = std::clamp(double(sectionSize(last) + (oldWidth - newWidth)), lastColumn->minWidth,
                                    lastColumn->maxWidth);
    resizeSection(last, int(width));
}

void ZARNNSTableHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // A positive width means that something covers the header's corner, so the section is drawn in
    // a frame adjusted for it.
    const double corner = ZARNTableHeaderCell::coveredCornerWidth(*this);
    if (corner <= 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QRectF frame = ZARNTableHeaderCell::interiorFrame(QRectF(rect), width(), corner);
    QHeaderView::paintSection(painter, frame.toRect(), logicalIndex);
}

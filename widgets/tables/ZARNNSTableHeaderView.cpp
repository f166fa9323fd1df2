// Qt's own grip is a few pixels wide and shows its resize cursor only there; the kit's 10-point
// zone is wider, so it is found by distance alone, not by the cursor.

#include "widgets/tables/ZARNNSTableHeaderView.h"

#include "widgets/tables/ZARNNSTableColumnAdditions.h"
#include "widgets/tables/ZARNTableColumns.h"
#include "widgets/tables/ZARNTableHeaderCell.h"
#include "widgets/tables/ZARNTableHeaderSelection.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionHeader>

#include <algorithm>
#include <cmath>

ZARNNSTableHeaderView::ZARNNSTableHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setObjectName(QStringLiteral("tableHeaderView"));
}

bool ZARNNSTableHeaderView::viewEnabled() const
{
    return !parentWidget() || parentWidget()->isEnabled();
}

int ZARNNSTableHeaderView::sectionOfDividerNear(double x) const
{
    int chosen = -1;
    float nearest = float(dividerDistance);
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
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
    auto *view = qobject_cast<QAbstractItemView *>(parentWidget());
    const int chosen = view && resizeOnDoubleClick && orientation() == Qt::Horizontal
                           ? sectionOfDividerNear(event->position().x())
                           : -1;
    if (chosen < 0) {
        QHeaderView::mouseDoubleClickEvent(event);
        return;
    }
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

void ZARNNSTableHeaderView::sizeColumnKeepingTotalWidth(int logical)
{
    auto *view = qobject_cast<QAbstractItemView *>(parentWidget());
    const int oldWidth = sectionSize(logical);
    ZARNNSTableColumnAdditions::sizeToFitData(view, logical);
    const int newWidth = sectionSize(logical);
    const ZARNTableColumns *columns = ZARNTableColumns::of(this);
    if (!columns || columns->columnAutoresizingStyle() != ZARNTableColumns::lastColumnOnlyAutoresizing)
        return;
    const QList<int> shown = columns->shownLogicalIndexes();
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
    const double corner = ZARNTableHeaderCell::coveredCornerWidth(*this);
    if (corner <= 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QRectF frame = ZARNTableHeaderCell::interiorFrame(QRectF(rect), width(), corner);
    QHeaderView::paintSection(painter, frame.toRect(), logicalIndex);
}

// Qt's paint would ask the selection model about each section and its neighbours; this one reads the
// selection once and hands Qt's section drawing the same states. Right-to-left and vertical headers
// keep Qt's paint.
void ZARNNSTableHeaderView::paintEvent(QPaintEvent *event)
{
    if (orientation() != Qt::Horizontal || isRightToLeft()) {
        QHeaderView::paintEvent(event);
        return;
    }
    if (count() == 0)
        return;
    const ZARNTableHeaderSelection selection(selectionModel(), rootIndex(), count());
    paintedSelection = &selection;
    highlightsPaintedSelection = highlightSections();
    // Off while painting, so that Qt's style option asks nothing; initStyleOptionForIndex adds the
    // highlight back.
    setHighlightSections(false);
    const auto restore = qScopeGuard([this] {
        setHighlightSections(highlightsPaintedSelection);
        paintedSelection = nullptr;
    });
    paintSections(event);
}

// Qt's own paint of a left-to-right horizontal header: the sections the event covers, each with its
// font, then the empty area to their right.
void ZARNNSTableHeaderView::paintSections(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    int first = visualIndexAt(area.left());
    int last = visualIndexAt(area.right());
    first = first == -1 ? 0 : first;
    last = last == -1 ? count() - 1 : last;
    if (first > last)
        std::swap(first, last);
    const int height = viewport()->height();
    QRect sectionRect;
    for (int visual = first; visual <= last; ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        painter.save();
        sectionRect.setRect(sectionViewportPosition(logical), 0, sectionSize(logical), height);
        const QVariant font = model()->headerData(logical, orientation(), Qt::FontRole);
        if (font.isValid() && font.canConvert<QFont>())
            painter.setFont(qvariant_cast<QFont>(font));
        paintSection(&painter, sectionRect, logical);
        painter.restore();
    }
    if (sectionRect.right() < area.right()) {
        QStyleOption option;
        option.initFrom(this);
        option.state |= QStyle::State_Horizontal;
        option.rect = QRect(sectionRect.right() + 1, 0, area.right() - sectionRect.right(), height);
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter, this);
    }
}

// Qt's rules: a clickable section not pressed (pressed is sunken already) is on while the selection
// touches its column and sunken while the selection holds all of it; the neighbours' being held sets
// the selected position, highlighted or not.
void ZARNNSTableHeaderView::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (!paintedSelection || !option)
        return;
    if (highlightsPaintedSelection && sectionsClickable() && !(option->state & QStyle::State_Sunken)) {
        if (paintedSelection->touchesColumn(logicalIndex))
            option->state |= QStyle::State_On;
        if (paintedSelection->holdsColumn(logicalIndex))
            option->state |= QStyle::State_Sunken;
    }
    const int visual = visualIndex(logicalIndex);
    const bool previous = paintedSelection->holdsColumn(this->logicalIndex(visual - 1));
    const bool next = paintedSelection->holdsColumn(this->logicalIndex(visual + 1));
    option->selectedPosition = previous && next ? QStyleOptionHeader::NextAndPreviousAreSelected
                               : previous       ? QStyleOptionHeader::PreviousIsSelected
                               : next           ? QStyleOptionHeader::NextIsSelected
                                                : QStyleOptionHeader::NotAdjacent;
}

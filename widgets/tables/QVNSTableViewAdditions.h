// What the kit adds to every table and outline: scrolling a row or the selection into the vertical
// middle of the visible rows, fitting all columns into the visible width (gathering them), and
// finding the column of a cell widget.
//
// Rows are counted as the view shows them: a table's rows under its root, an outline's visible
// rows from the top. The visible area is the viewport, which Qt already lays out below the header,
// so the header's height is never counted as visible. Centring animates (the kit's smooth scroll)
// only when both the view's flag and the user default
// "QVNSTableViewAdditions_AnimateWhenCenteringSelection" (true when absent) say so.
#pragma once

#include <QString>

#include <functional>

class QAbstractItemView;
class QRect;
class QWidget;
struct ZARNTableColumn;

namespace QVNSTableViewAdditions {

inline const QString animateWhenCenteringSelectionKey =
    QStringLiteral("QVNSTableViewAdditions_AnimateWhenCenteringSelection");
// The dynamic property holding a view's own flag; absent means true.
inline constexpr char animateCenterSelectionProperty[] = "animateCenterSelection";
// The identifier of the column gathering gives its data width rather than its minimum width.
inline const QString dateColumnIdentifier = QStringLiteral("date");

// The kit column holding `cellView` (a widget in a cell, or one inside it); null when the widget
// is in no column of a kit view.
ZARNTableColumn *tableColumnForView(const QAbstractItemView &view, const QWidget *cellView);

void setAnimateCenterSelection(QAbstractItemView &view, bool animate);
bool animateCenterSelection(const QAbstractItemView &view);

// The rect of a shown row in the viewport's coordinates, the whole width of the viewport; empty for
// a row outside the rows.
QRect rectOfRow(const QAbstractItemView &view, qint64 row);

void centerRowInVisibleArea(QAbstractItemView &view, qint64 row);
// Centres the row only when it is not wholly inside the visible area.
void centerRowIfNotInVisibleArea(QAbstractItemView &view, qint64 row);
// The same for the first selected row; nothing without a selection.
void centerSelectionInVisibleArea(QAbstractItemView &view);
void centerSelectionIfNotInVisibleArea(QAbstractItemView &view);

// Gives every shown column its base width (its data width for the "date" column, else its minimum
// width) and shares what is left of the viewport's width among the columns for which
// `usesRemainder` answers true (none without the function), the first taking what does not divide.
// Order and visibility stay. `spacing` is the width between cells; negative: the view's own (its
// grid line, or none).
void gatherTableColumns(QAbstractItemView &view,
                        const std::function<bool(const ZARNTableColumn &)> &usesRemainder = {},
                        double spacing = -1);
// Fits the shown columns to the viewport's width: the columns `flexible` answers true for take the
// difference, wider or narrower, in proportion to their present widths, none narrower than its
// header's title and its minimum width; the others keep theirs. When even those minimums do not
// fit, the flexible columns take them and the view scrolls. Nothing changes without a flexible
// column.
void fitColumnsInProportion(QAbstractItemView &view,
                            const std::function<bool(const ZARNTableColumn &)> &flexible);
// Fits the columns in proportion now and again whenever the viewport's width changes or columns
// are shown, hidden or added, for as long as the view lives.
void keepColumnsFittedInProportion(QAbstractItemView &view,
                                   std::function<bool(const ZARNTableColumn &)> flexible);
// The width gathered columns take with `spacing` between cells, for base widths summing to
// `baseWidthSum` over `columnCount` columns.
int gatheredWidth(double baseWidthSum, int columnCount, double spacing);

} // namespace QVNSTableViewAdditions

namespace QVNSTableHeaderCellAdditions {
// The hook the kit keeps for header cells drawn its old way: it only logs its own name, as the
// kit's headers draw through ZARNTableHeaderCell.
void QVdrawWithFrame();
} // namespace QVNSTableHeaderCellAdditions

// The header of the kit's tables and outlines. A double-click within 10 points of a column's right
// edge sizes that column to its contents (the nearest edge wins, the leftmost on a tie); where the
// view lets only its last column absorb changes, the last column gives back what the sized column
// took, within its limits. With Alt every column is sized, and the header's own
// double-click runs as well. Any other double-click is the header's own. A disabled view's header
// takes no clicks. Sections are highlighted for the selection as Qt highlights them, the selection
// read once per paint (ZARNTableHeaderSelection).
#pragma once

#include <QHeaderView>

class ZARNTableHeaderSelection;

class ZARNNSTableHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    static constexpr double dividerDistance = 10.0;

    explicit ZARNNSTableHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    bool resizeColumnsOnDoubleClick() const { return resizeOnDoubleClick; }
    void setResizeColumnsOnDoubleClick(bool resize) { resizeOnDoubleClick = resize; }

    // The logical index of the shown section whose right edge is nearest to `x` (viewport
    // coordinates) and closer than 10 points; -1 when none is.
    int sectionOfDividerNear(double x) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;

private:
    void paintSections(QPaintEvent *event);

    bool viewEnabled() const;
    void sizeColumnKeepingTotalWidth(int logicalIndex);

    bool resizeOnDoubleClick = true;
    // The selection as this paint highlights it; null outside a paint of ours.
    const ZARNTableHeaderSelection *paintedSelection = nullptr;
    bool highlightsPaintedSelection = false;
};

// Sizing a column of a kit table or outline to its contents. The width a column needs is the widest
// of its cells as the view's item delegate sizes them (plus, in an outline's tree column, each
// row's indentation and the disclosure's 16 points), kept within the column's limits.
#pragma once

class QAbstractItemView;
class QStyleOptionViewItem;

// What a view may offer the measuring: it is told while a measurement runs (kit views then prepare
// cells as they look selected, so that bold selected text fits), and gives the item options the
// delegate sizes cells with.
class ZARNDataWidthMeasuring
{
public:
    virtual ~ZARNDataWidthMeasuring() = default;
    virtual void setMeasuringTableColumnDataWidths(bool measuring) = 0;
    virtual void initDataWidthItemOption(QStyleOptionViewItem *option) const = 0;
};

namespace ZARNNSTableColumnAdditions {

// The width of the model column `logicalColumn` needs to show every row's contents, rounded up to a
// whole number, at least its minimum and at most its maximum width. Every row is measured.
float dataWidth(QAbstractItemView *view, int logicalColumn);
// Gives the column that width.
void sizeToFitData(QAbstractItemView *view, int logicalColumn);

} // namespace ZARNNSTableColumnAdditions

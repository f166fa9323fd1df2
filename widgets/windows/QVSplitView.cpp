/*
 * A QSplitter that keeps a fractional divider thickness and gives Qt the nearest whole width: 6.4
 * makes a handle 6 wide.
 */
#include "widgets/windows/QVSplitView.h"

#include <cmath>

QVSplitView::QVSplitView(QWidget *parent) : QVSplitView(Qt::Horizontal, parent) {}

QVSplitView::QVSplitView(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent)
{
    setDividerThickness(QVDividerThickness);
}

void QVSplitView::setDividerThickness(double thickness)
{
    QVDividerThickness = thickness;
    setHandleWidth(int(std::lround(thickness)));
}

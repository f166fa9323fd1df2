/*
 * Draws a segment as the style's tool button, in the frame that drawingFrameForSegment answers, so
 * a subclass can change the drawn width by overriding that method alone.
 */
#include "widgets/buttons/TLMSegmentedCell.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QWidget>

QColor TLMSegmentedCell::backgroundColor() const
{
    // The lock covers reading and setting the colour, so the two may come from different threads.
    const std::lock_guard<std::mutex> locked(lock);
    return background;
}

void TLMSegmentedCell::setBackgroundColor(const QColor &color)
{
    const std::lock_guard<std::mutex> locked(lock);
    background = color;
}

QRect TLMSegmentedCell::drawingFrameForSegment(int, const QRect &frame) const
{
    return frame;
}

void TLMSegmentedCell::drawSegment(int segment, const QStyleOptionToolButton &option, QPainter &painter,
                                   const QWidget *view) const
{
    // The caller's option is const, so the changed frame goes into a copy.
    QStyleOptionToolButton drawn(option);
    drawn.rect = drawingFrameForSegment(segment, option.rect);
    view->style()->drawComplexControl(QStyle::CC_ToolButton, &drawn, &painter, view);
}

QRect TLMSingleSegmentedCell::drawingFrameForSegment(int, const QRect &frame) const
{
    return frame.adjusted(0, 0, 1, 0);
}

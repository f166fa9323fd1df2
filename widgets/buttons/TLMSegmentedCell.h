// How a segmented control's segments are drawn. The standard cell draws each segment as the style
// draws a tool button, in its frame; it keeps a background colour for those who ask, but does not
// paint it. The single-segment cell draws its segment one point wider than the frame it is given,
// as the newest desktop look does, so that its right edge lines up with the controls around it.
#pragma once

#include <QColor>
#include <QRect>

#include <mutex>

class QPainter;
class QStyleOptionToolButton;
class QWidget;

class TLMSegmentedCell
{
public:
    virtual ~TLMSegmentedCell() = default;

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    // Whether the cell paints every pixel of its segments; the standard cell does not.
    virtual bool isOpaque() const { return false; }

    // The frame a segment is drawn in, given the frame it was laid out in.
    virtual QRect drawingFrameForSegment(int segment, const QRect &frame) const;
    // Draws the segment described by `option` in its drawing frame.
    virtual void drawSegment(int segment, const QStyleOptionToolButton &option, QPainter &painter,
                             const QWidget *view) const;

private:
    mutable std::mutex lock;
    QColor background;
};

class TLMSingleSegmentedCell : public TLMSegmentedCell
{
public:
    QRect drawingFrameForSegment(int segment, const QRect &frame) const override;
};

// The cell of layouts that put a segmented control over a background it covers whole.
class ZARNOpaqueSegmentedCell : public TLMSegmentedCell
{
public:
    bool isOpaque() const override { return true; }
};

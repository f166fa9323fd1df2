// The look of a kit text field: the table style of fields that edit inside table rows (text centred
// vertically, the focus ring grown to the row), and a baseline adjustment that moves the text up by
// a number of points. Qt fields have no separate cell; the field keeps one of these and asks it.
#pragma once

#include <QRect>
#include <QtGlobal>

class QWidget;

class QVTextFieldCell
{
public:
    // 2: always table style; 0: table style inside a table; anything else: never.
    qint64 viewMode() const { return mode; }
    void setViewMode(qint64 viewMode) { mode = viewMode; }
    qint64 baselineAdjustment() const { return adjustment; }
    void setBaselineAdjustment(qint64 points) { adjustment = points; }

    bool isTableStyle(const QWidget *controlView) const;
    // Where the text goes in `bounds`. Outside table style the platform's rect moved up by the
    // adjustment; in table style a rect of the text's height centred vertically, less the
    // adjustment, never reaching below the bounds. `platformRect` keeps its x and width.
    QRect titleRectForBounds(const QRect &bounds, const QRect &platformRect, int textHeight,
                             bool tableStyle) const;
    // The focus ring: in table style grown by 1 on each side, 2 above and 1 below (top-down y).
    static QRect focusRingRect(const QRect &frame, bool tableStyle);

private:
    qint64 mode = 0;
    qint64 adjustment = 0;
};

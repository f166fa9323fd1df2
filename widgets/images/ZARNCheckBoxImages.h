// Check boxes drawn by the style once for each look and copied after that. A column of check boxes
// shows the same few looks row after row, and a style draws each box anew with gradients and
// antialiased paths. A look is drawn on transparent, so its copy blended over a cell may differ from
// the style's drawing over that cell by one colour level where the box is partly transparent (its
// antialiased corners); nowhere else. Boxes the copy could not place pixel for pixel (a scaled or
// rotated painter, a fractional device position, another composition mode) are drawn by the style.
#pragma once

#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QStyle>

#include <vector>

class QPainter;
class QStyleOptionButton;
class QWidget;

class ZARNCheckBoxImages
{
public:
    // Draws `box` as `style` draws PE_IndicatorCheckBox for `widget`.
    void draw(QPainter *painter, const QStyleOptionButton &box, const QStyle *style, const QWidget *widget);

private:
    // All that the style's drawing of a box may depend on, but its place.
    struct Look
    {
        QStyle::State state;
        Qt::LayoutDirection direction;
        QSize size;
        qreal devicePixelRatio;
        qreal fontDpi;
        qint64 paletteKey;
        QPalette::ColorGroup colorGroup;
        // A style sheet's rules for the box are the widget's.
        const QWidget *widget;
        bool operator==(const Look &) const = default;
    };
    struct Drawn
    {
        Look look;
        QImage image;
    };

    const QImage &imageOf(const Look &look, const QStyleOptionButton &box, const QStyle *style,
                          const QWidget *widget);

    // The style the kept looks were drawn by; another style, or this one deleted, drops them.
    QPointer<const QStyle> drawingStyle;
    std::vector<Drawn> drawn;
};

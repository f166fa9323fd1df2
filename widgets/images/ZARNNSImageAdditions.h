// The kit's image additions: nine-part drawing of stretchable artwork, images of the program's
// resources, composing images, a hard-edged alpha copy, the representation that fits a pixel size
// and an image's backing scale.
//
// An image of several sizes is a list of representations, each a QImage whose device pixel ratio
// gives its size in points (a 32-pixel bitmap of ratio 2 is a 16-point image); the first gives the
// image's size. An empty list is no image. Rects are Qt's, y pointing down, in points; a source rect
// is measured from the image's top left.
#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

// The fixed strips of nine-part drawing, in points: the corners keep their size, the left and right
// edges stretch vertically only, the top and bottom edges horizontally only, the centre both ways.
struct ZARNCapInsetsRecord
{
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

ZARNCapInsetsRecord ZARNCapInsetsMake(float left, float top, float right, float bottom);

namespace ZARNNSImageAdditions {

// An image holding the one representation; no image for a null one.
QList<QImage> imageWithImageRep(const QImage &representation);
// The image's size in points: its first representation's; empty for no image.
QSizeF size(const QList<QImage> &image);

// The program's image resource ":/images/<name>", else the first found with one of the extensions
// Qt reads images of (":/images/<name>.png", ...); no image when none reads.
QList<QImage> imageNamed(const QString &name);

// A bitmap of the first image's size at the screens' backing scale with every image drawn into it in
// order, each scaled to fit (up as well as down), centred and made whole points (halves to even).
// Null for no images.
QImage imageByCompositingImages(const QList<QList<QImage>> &images);

// Draws the part `source` of the image into `destination` with `operation` at `fraction` of the
// painter's opacity: one scaled draw from the representation made for the painter's device scale
// (bestRepresentationForPixelSize of the image's size at that scale).
void drawInRect(QPainter &painter, const QList<QImage> &image, const QRectF &destination,
                const QRectF &source, QPainter::CompositionMode operation, float fraction);
// The same in nine parts, unsmoothed so that corners and edges stay sharp; a piece whose inset is
// not above 0 is left out (the centre never is), and a piece of no area draws nothing. A
// destination smaller than the source either way is drawn at the source's size into a bitmap at the
// screens' backing scale first, and that picture is scaled down as a whole. The painter's
// smoothing, compositing and opacity are as before afterwards.
void drawInRect(QPainter &painter, const QList<QImage> &image, const QRectF &destination,
                const QRectF &source, QPainter::CompositionMode operation, float fraction,
                ZARNCapInsetsRecord insets);

// A bitmap of the image's first representation in which every pixel that is not fully transparent
// is fully opaque; its colour bytes stay as they were (premultiplied), so soft edges darken. Null
// for no image.
QImage asFullAlphaMask(const QList<QImage> &image);

// The representation of exactly `pixels`, else the first one at least as wide and as high as every
// one before it (on a tie, the later); a single representation whatever its size; null for none.
QImage bestRepresentationForPixelSize(const QList<QImage> &image, const QSize &pixels);

// Pixels per point of the first representation; 1 for no image.
float backingScaleFactor(const QList<QImage> &image);

} // namespace ZARNNSImageAdditions

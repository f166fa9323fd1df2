// Icons tinted with a colour and images with a second image laid over them, as the kit's cells and
// the program's windows compose their icons (the deposit and debit colours of the preferences, a
// badge in a corner).
#pragma once

#include <QColor>
#include <QImage>
#include <QList>

// The image's silhouette in `color`: for each representation, a bitmap of its pixel size and point
// size holding the colour exactly where, and as strongly as, the representation is opaque. No
// image when the image or the colour is missing.
QList<QImage> ZARNTintedImage(const QList<QImage> &image, const QColor &color);

// A bitmap of the image's size at the screens' backing scale: the image over its whole rect, and the
// overlay at its own size placed by `alignment` (ZARNRectAlignment, the nine places from the top
// left to the bottom right). A code outside them, a negative one included, leaves the overlay at the
// bottom left, as placing with y pointing up from (0, 0) does. Null without an image.
QImage ZARNImageInRectWithAlignment(const QList<QImage> &image, const QList<QImage> &overlay,
                                    qint32 alignment);

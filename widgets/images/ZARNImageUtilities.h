// Icons tinted with a colour and images with a second image laid over them, as the kit's cells and
// the program's windows compose their icons (the deposit and debit colours of the preferences, a
// badge in a corner), stacked and layered images, and frame artwork stretched to any size.
//
// An image is a list of representations (ZARNNSImageAdditions), the first giving its size in points.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>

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

// The image at its own representations with the colour painted over its opaque parts (source-atop):
// the image's alpha in the colour. No image when the image or the colour is missing.
QList<QImage> ZARNImageFilledWithColor(const QList<QImage> &image, const QColor &color);

// For each representation of the image, a bitmap of its pixel size and point size holding the colour
// where the mask's representation for that pixel size is opaque, with the representation drawn over
// it: how mode icons, badges and balance scoops take the user's colours. No image when an argument
// is missing.
QList<QImage> ZARNImageTintedThroughMask(const QList<QImage> &image, const QList<QImage> &mask,
                                         const QColor &color);

// A bitmap of the base's size at the screens' backing scale: the base, then the middle image
// (its silhouette in the tint when a tint is given), then the overlay, each whole at the origin.
// The others may be missing; null without a base.
QImage ZARNLayeredImage(const QList<QImage> &base, const QList<QImage> &overlay, const QColor &tint,
                        const QList<QImage> &middle);

// A bitmap of the first image's size with every image drawn in it in order, each scaled to fit,
// centred and placed at whole points. Null for no images or for an image of no width or height.
QImage ZARNStackedImage(const QList<QList<QImage>> &images);

// The image stretched to `size` in nine parts: the corners (a third of the image each way, in whole
// points) keep their size, the edges and the centre stretch. An image larger than the size either
// way is first scaled down to fit. Null without an image, or when the image or the size has no area.
QImage ZARNStretchedImage(const QList<QImage> &image, const QSizeF &size);

// The image stretched to the background's size and drawn over it, as one bitmap at the screens'
// backing scale; null when an argument is missing or a step fails.
QImage ZARNStretchedImageOverBackground(const QList<QImage> &image, const QList<QImage> &background);

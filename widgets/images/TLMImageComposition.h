// Button images, badges and drag images composed from several pictures: an icon scaled into a
// square with a corner mark, layers tinted and stacked, a count on a badge at an icon's corner.
//
// Images are QImages whose device pixel ratio gives their size in points; new ones are drawn at the
// screens' backing scale. Placing "at the bottom left" is where the artwork's own origin lies: a
// layer smaller than its base sits in the base's bottom left corner.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

// `base` with `label` fading in from the left in a 40 × 20 box at (4, 8) from its bottom left, and,
// when a top image is given, `overlay` in `tint` (when both are given) and `topImage` stretched over
// the whole. Null without a base.
QImage TLMShadedImage(const QImage &base, const QImage &label, const QImage &topImage, const QColor &tint,
                      const QImage &overlay);

// A 64 × 64 image holding `image` scaled to fit (up as well as down), centred and made whole
// points, with `cornerImage` at its own size in the top left corner. Null without an image.
QImage TLMScaledImageInRect(const QImage &image, const QImage &cornerImage);

// `base`, then `overlay` (in `tint` when one is given) and `topImage`, each at its own size at the
// bottom left. Null without a base.
QImage TLMLayeredImage(const QImage &base, const QImage &topImage, const QColor &tint, const QImage &overlay);

// The first image's size holding every image scaled to fit and centred, later ones over earlier
// ones. Null for no images.
QImage TLMImageFromImageArray(const QList<QImage> &images);

// A count on a badge at the top left of an icon. With a text, the badge (the "starburst" image when
// none is given) is stretched to 14 points wider than the text and 20 high, its 9-point ends kept
// as drawn, and the text is set in white on it. The result has room for the badge moved by
// `offset`, y pointing up: a negative x widens it to the left, a positive y heightens it at the
// top, and the base sits in its bottom right corner. Without a badge and a text, `base` itself.
QImage TLMStarburstBadgeImage(const QImage &base, const QImage &badge, const QString &text, QPointF offset);
// The badge's text face: the system's bold sans-serif at 10 points.
QFont TLMStarburstBadgeFont();

// `overlay` in `tint` at the bottom left with `base` drawn over it; without a tint only the base.
// Null without a base.
QImage TLMImageDrawnIntoNewImage(const QImage &base, const QImage &overlay, const QColor &tint);

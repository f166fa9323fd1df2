// The account's icons as pictures. The account keeps each icon as PNG bytes; a picture's size in
// points travels in the PNG's resolution, 72 dots per inch to the point, as the platform's bitmaps
// record it, so that a 32-pixel picture at 144 dots per inch is a 16-point icon drawn sharp on a
// screen of backing scale 2.
//
// An image of several sizes (the pictures of an icon file) is a list of representations, each a
// QImage whose device pixel ratio gives its size in points; the first one gives the image's size.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

class TLMAccount;

namespace TLMAccountIconAdditions {

// The picture of icon bytes, its device pixel ratio the backing scale its resolution records (the
// dots per inch over 72, rounded, 1 at least; 1 without a resolution). Null for no bytes or bytes
// that hold no picture.
QImage imageWithIconData(const QByteArray &png);
// PNG bytes of a picture, its resolution recording its device pixel ratio; empty for a null picture.
QByteArray iconDataWithImage(const QImage &image);

// One picture for an image: null for no representation and a copy of a single one. Several are
// flattened: a bitmap of the image's size at the screens' backing scale, into whose whole rect the
// representation that fits its pixels best (the smallest at least as large, else the largest) is
// drawn with smooth interpolation. Null representations are left out.
QImage flattenedImage(const QList<QImage> &representations);

// Stores the flattened image as the account's icon; no image stores no icon.
void setIcon(TLMAccount &account, const QList<QImage> &representations);
// Stores the picture as the account's large icon; a null picture stores no icon.
void setHighResolutionIcon(TLMAccount &account, const QImage &image);

// A bitmap of 40 × 20 points at the screens' backing scale with the account's icon drawn at its own
// size in the centre, for the accounts of the entry sheets' pop-up menus; made on every call.
// Transparent when the account has no icon.
QImage mattedIcon(const TLMAccount &account);

} // namespace TLMAccountIconAdditions

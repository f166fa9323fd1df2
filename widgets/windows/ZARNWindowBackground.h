// The painted background of the kit's windows: a tile image drawn into one column as high as the
// window, which the window repeats sideways. The geometry is worked out with y pointing up, the
// tile's and the column's origin at their bottom left.
#pragma once

#include <QImage>

namespace ZARNWindowBackground {

enum Mode { Plain = 0, ThreePartTile = 1, UpperHalfOfTile = 2 };

// The tile of every window: a 64 × 64 square of the user default "windowBackgroundColor" when it
// holds a colour text, else the kit's own tile. Built once; `resetWindowBackgroundImage` drops it.
QImage backgroundImage();
void resetWindowBackgroundImage();

// The column for a window `height` points high, at `scale`:
// - mode 2: the tile's upper half stretched over the whole height;
// - mode 1, tile at least as high: the tile's top `height` points;
// - mode 1, tile lower: the tile's top half at the top, its bottom half at the bottom, and the
//   2-point band at its middle stretched between;
// - any other mode: no tile.
// `washed` lays 40 % white over it (the look of an inactive window). Null for a zero height.
QImage column(const QImage &tile, double height, int mode, bool washed, double scale);

} // namespace ZARNWindowBackground

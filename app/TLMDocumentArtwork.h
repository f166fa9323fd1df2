// The program's own artwork, drawn rather than shipped: the document icon of the recent-documents
// rows, and the launch window's background tile, logo and large faint icon.
#pragma once

#include <QImage>
#include <QPixmap>

// A page with a folded corner and the ruled lines of a register, `size` pixels square.
QPixmap TLMDocumentIconPixmap(int size);
// The launch window's background: a tile whose halves are its top and bottom bands and whose
// middle row stretches between them.
QImage TLMLaunchWindowBackgroundImage();
// The program's name set as a logo, 450 × 117.
QImage TLMLaunchWindowLogoImage();
// The program's icon, 512 × 512: the window icon when there is one, else a large document icon.
QImage TLMApplicationArtwork();

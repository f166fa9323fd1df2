// The selection look that kit tables and outlines share class-wide: the highlight style a new view
// takes, and the colour their selection is drawn in instead of the system's accent colour.
//
// The colour is the program's when it set one (or set none), else the user default
// "tableHighlightColor" (a colour text), which is read again on every refresh of the selection
// colours, so that a changed default shows the next time the application becomes active.
#pragma once

#include "foundation/numbers/QVRGBAColor.h"

#include <QtGlobal>

#include <optional>

namespace ZARNTableDefaultHighlight {

// Bits of a highlight style.
// The selection is the plain row rectangle with a 1-point frame (wins over the two rounded shapes).
constexpr quint32 rectangularSelection = 1;
// The selection has round ends (corner radius half the row height; wins over rounded corners).
constexpr quint32 roundEndedSelection = 2;
// The selection has corners of radius 0.2 of the row height.
constexpr quint32 roundedCornerSelection = 4;
// Selected text is bold, white and shadowed; without the bit it is only white.
constexpr quint32 boldWhiteShadowedText = 16;
// The view draws the selection itself; without the bit Qt's style draws it.
constexpr quint32 selectionDrawnByKit = 64;

// Rectangular, bold shadowed text, drawn by the kit.
constexpr quint32 initialStyle = rectangularSelection | boldWhiteShadowedText | selectionDrawnByKit;
quint32 style();
void setStyle(quint32 style);

// The user default read as a colour; nothing without the default.
std::optional<QVRGBAColor> colorFromUserDefaults();
// What the program set, or else the user default as last read.
std::optional<QVRGBAColor> color();
// From now on the colour is this, whatever the user default says; nothing means the system's.
void setColor(const std::optional<QVRGBAColor> &color);
// The program stops choosing: the colour follows the user default again.
void useUserDefaultColor();
// Reads the user default again (when the program has not set a colour).
void reloadUserDefault();

} // namespace ZARNTableDefaultHighlight

// The height of styled text wrapped at a width, and the part of it that a box shows. Styled ("attributed")
// text is rich text, as the alert's messages are; plain text is taken as it is.
#pragma once

#include <QRectF>
#include <QString>

#include <utility>

// The most a measured text can be: taller text measures this.
constexpr float ZARNAttributedStringMaximumHeight = 10000;

// The height of the text laid out at `width` with no margins, at most
// ZARNAttributedStringMaximumHeight. Main thread only: it reuses one layout for every call.
float ZARNAttributedStringHeight(const QString &attributedString, float width);

// The characters (location, length) whose lines lie wholly inside `rect` when the text is laid out
// at the rect's size from the top: the part of a long text that a box of that size shows. Main
// thread only: it reuses a layout of its own.
std::pair<int, int> ZARNCharacterRangeInRect(const QString &attributedString, const QRectF &rect);

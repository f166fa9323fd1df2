// The height of styled text wrapped at a width. Styled ("attributed") text is rich text, as the
// alert's messages are; plain text is taken as it is.
#pragma once

#include <QString>

// The most a measured text can be: taller text measures this.
constexpr float ZARNAttributedStringMaximumHeight = 10000;

// The height of the text laid out at `width` with no margins, at most
// ZARNAttributedStringMaximumHeight. Main thread only: it reuses one layout for every call.
float ZARNAttributedStringHeight(const QString &attributedString, float width);

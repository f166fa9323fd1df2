// Text shortened with "..." until it fits a width: a control's own text, styled text and plain text
// in a font. Each keeps 4 points to spare.
#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;

// Shortens the control's text in place to its first characters followed by "...", as few dropped
// as fit in `width` in the control's font; at the shortest "...". Nothing for no control or no text.
void ZARNTruncateControlStringToWidth(QLineEdit *control, float width);
void ZARNTruncateControlStringToWidth(QLabel *control, float width);

// A copy of the styled text (see QVOwnResourcesTextDocument.h) that fits `width`: its last
// character replaced by "..." in that character's style, then the characters before the ellipsis
// dropped one by one while it is too wide. Text that fits comes back equal; at the shortest "...".
// Null for a null string.
QString ZARNTruncatedAttributedString(const QString &attributedString, float width);

// The plain text of the same shortening of `string` in `font`; null for a null string.
QString ZARNTruncatedString(const QString &string, const QFont &font, float width);

// Font helpers of the kit: bold faces that also work for families without a bold member, a size
// change that keeps the face, the bold user font, and an underline position that agrees with where
// our text layout puts the baseline.
#pragma once

#include <QFont>
#include <QList>

namespace QVNSFontAdditions {

// Font weights on the kit's 0–15 scale (5 regular, 7 demibold, 9 bold), as stored settings and the
// "raise the weight" steps count them, mapped to Qt's weights and back.
QFont::Weight qtWeightForKitWeight(int kitWeight);
int kitWeightForQtWeight(int qtWeight);

// The family of the user interface's own font; fonts of this family take the bold system face.
QString systemFontFamily();

// The bold face of `font`: the font itself when it already is bold; for other families the bold
// member when the font database has one that differs from the font, else the weight raised three
// steps; for the system family the bold system font at the font's size.
QFont boldFace(const QFont &font);

// `font` at `size` points; the font itself when it already has that size.
QFont QVfontWithSize(const QFont &font, qreal size);

// The user's text font (the application's font) at `size`, bold.
QFont boldUserFontOfSize(qreal size);
// The user interface's font at `size`: title bars use the same face as everything else.
QFont titleBarFontOfSize(qreal size);

// Qt 6.4 has no way to ask a font for its monospaced or proportional digit feature, so both answer
// the font unchanged.
QFont fontWithMonospacedDigits(const QFont &font);
QFont fontWithProportionalDigits(const QFont &font);

// Where to draw an underline, in points above the baseline (negative below it), corrected for our
// layout putting the baseline at the whole-point line top plus the ascent rounded up rather than the
// exact ascent.
qreal adjustedUnderlinePosition(const QFont &font);

} // namespace QVNSFontAdditions

// A small cache of bold faces: text drawn bold in tables asks for the same few fonts row after row,
// and finding a bold member through the font database is slow. The newest entry is last; at most
// `capacity` entries are kept, the oldest dropped first.
class QVBoldFontCache
{
public:
    static constexpr int capacity = 21;
    // Entries at this position or later are recent enough that moving them to the end is not worth it.
    static constexpr int stablePosition = 19;

    static QFont cachedBoldFontForFont(const QFont &font);

    // For tests: the fonts asked about, oldest first, and a way back to an empty cache.
    static QList<QFont> cachedFonts();
    static void clear();
};

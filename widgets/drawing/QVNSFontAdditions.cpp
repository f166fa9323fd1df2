/*
 * Derives fonts from a given font and remembers the bold ones. A bold face is the requested bold
 * where that changes the resolved face, otherwise a heavier weight found by going through the
 * kit's scale and back. The cache's methods share one list for the whole program, ordered by use,
 * and call boldFace only when a font is not in it.
 */
#include "widgets/drawing/QVNSFontAdditions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace QVNSFontAdditions {

namespace {

// Index: kit weight 0–15.
constexpr std::array<QFont::Weight, 16> qtWeights = {
    QFont::Thin,   QFont::Thin,     QFont::ExtraLight, QFont::Light, QFont::Light,     QFont::Normal,
    QFont::Medium, QFont::DemiBold, QFont::DemiBold,   QFont::Bold,  QFont::ExtraBold, QFont::ExtraBold,
    QFont::Black,  QFont::Black,    QFont::Black,      QFont::Black};

// Normal is kit weight 5 and becomes 8, DemiBold; Light goes from 3 to 6, Medium.
constexpr int weightSteps = 3;

} // namespace

QFont::Weight qtWeightForKitWeight(int kitWeight)
{
    return qtWeights[std::clamp(kitWeight, 0, int(qtWeights.size()) - 1)];
}

// Kit weights that share a Qt weight do not all survive a round trip: 8 maps to DemiBold, which
// comes back as 7.
int kitWeightForQtWeight(int qtWeight)
{
    // The nearest kit weight; on ties the lighter one, so that 5 ↔ Normal, 7 ↔ DemiBold, 9 ↔ Bold
    // go both ways.
    int best = 0;
    for (int kit = 1; kit < int(qtWeights.size()); ++kit) {
        if (std::abs(qtWeights[kit] - qtWeight) < std::abs(qtWeights[best] - qtWeight))
            best = kit;
    }
    return best;
}

QString systemFontFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

namespace {

bool isBold(const QFont &font)
{
    // Both the resolved face and the request count: a family without a bold member can resolve a
    // bold request to a lighter face.
    return QFontInfo(font).weight() >= QFont::Bold || font.weight() >= QFont::Bold;
}

QFont withWeightRaised(const QFont &font)
{
    QFont raised = font;
    raised.setWeight(qtWeightForKitWeight(kitWeightForQtWeight(font.weight()) + weightSteps));
    return raised;
}

} // namespace

QFont boldFace(const QFont &font)
{
    if (isBold(font))
        return font;
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    if (font.family() == systemFontFamily())
        return bold;
    // A family without a bold member resolves the bold request to the same face; then only a heavier
    // weight can make the text stand out.
    const QFontInfo asked(font), got(bold);
    if (got.weight() != asked.weight() || got.styleName() != asked.styleName())
        return bold;
    return withWeightRaised(font);
}

QFont QVfontWithSize(const QFont &font, qreal size)
{
    if (font.pointSizeF() == size)
        return font;
    QFont sized = font;
    // A size of zero or less keeps the font's own size. A font sized in pixels reports -1 points,
    // so it takes this path and gets a point size.
    if (size > 0)
        sized.setPointSizeF(size);
    return sized;
}

QFont boldUserFontOfSize(qreal size)
{
    QFont font = QVfontWithSize(QApplication::font(), size);
    font.setWeight(QFont::Bold);
    return font;
}

QFont titleBarFontOfSize(qreal size)
{
    return QVfontWithSize(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size);
}

QFont fontWithMonospacedDigits(const QFont &font)
{
    return font;
}

QFont fontWithProportionalDigits(const QFont &font)
{
    return font;
}

qreal adjustedUnderlinePosition(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal underlinePosition = -metrics.underlinePos();
    const qreal baselineOffset = std::ceil(metrics.ascent());
    // With an ascent of 11.4 and an underline 1.5 below the baseline, the result is -1.5 - (12 -
    // 11.4) = -2.1.
    return underlinePosition - (baselineOffset - metrics.ascent());
}

} // namespace QVNSFontAdditions

namespace {

// Fonts and their bold faces at the same positions.
QList<std::pair<QFont, QFont>> &boldFontEntries()
{
    static QList<std::pair<QFont, QFont>> entries;
    return entries;
}

} // namespace

QFont QVBoldFontCache::cachedBoldFontForFont(const QFont &font)
{
    auto &entries = boldFontEntries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].first != font)
            continue;
        const QFont bold = entries[i].second;
        // A hit moves to the end, so the front holds the entry to drop next. In a full cache only
        // positions 19 and 20 stay put.
        if (i < stablePosition) {
            auto entry = entries.takeAt(i);
            entries.append(std::move(entry));
        }
        return bold;
    }
    const QFont bold = QVNSFontAdditions::boldFace(font);
    if (entries.size() >= capacity)
        entries.removeFirst();
    entries.append({font, bold});
    return bold;
}

QList<QFont> QVBoldFontCache::cachedFonts()
{
    QList<QFont> fonts;
    for (const auto &entry : boldFontEntries())
        fonts.append(entry.first);
    return fonts;
}

// Until it is dropped or cleared, an entry keeps the bold face found at its first lookup.
void QVBoldFontCache::clear()
{
    boldFontEntries().clear();
}

// The label beside a search field: "Search 'Description'" names the field the text is looked for
// in; a plus sign and one small icon for each other part of the quick filter in force (the period,
// the resolved, tax-deductible and reconciled states) say that more narrows the list, and the
// tool tip spells each of them out on a line of its own. The label is bold and blue while anything
// narrows the list, and regular in its own colours while nothing does.
#pragma once

#include <QBrush>
#include <QImage>
#include <QString>

class ZARNChiseledTextField;
struct TLMQuickFilterSettings;

namespace TLMQuickFilterLabel {

// The label's text without its icons, and its tool tip.
QString text(const TLMQuickFilterSettings &settings, const QString &filterName);
QString toolTip(const TLMQuickFilterSettings &settings, const QString &filterName);
// Whether anything but the search text narrows the list.
bool hasMoreThanText(const TLMQuickFilterSettings &settings);
// The names of the icons the label shows, in order.
QStringList iconNames(const TLMQuickFilterSettings &settings);

// The blue of the label's text and icons: a gradient from deep blue at the top to a lighter blue
// at the bottom of a line `height` points high. Made again only for another height.
QBrush blueTextGradientColorForHeight(double height);
// The program's image of the name with `tint` painted through its mask ("<name>_tintmask").
QImage tintedIcon(const QString &name, const QBrush &tint);

// Fills the label for the settings; `applicationActive` chooses the icons' colour.
void populate(ZARNChiseledTextField &label, const TLMQuickFilterSettings &settings, const QString &filterName,
              bool applicationActive);
// The empty label of a list without a quick filter.
void clear(ZARNChiseledTextField &label);

} // namespace TLMQuickFilterLabel

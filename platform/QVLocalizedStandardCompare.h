// The ordering of names shown to people: letter case ignored, runs of digits compared by their
// value ("Item 9" before "Item 10"), the user's locale for everything else. Lists of entries,
// types, categories and accounts sort their texts with it.
#pragma once

#include <QString>

namespace QVLocalizedStandardCompare {

// -1 when `a` sorts before `b`, 1 when after, 0 when the two take the same place.
int localizedStandardCompare(const QString &a, const QString &b);

} // namespace QVLocalizedStandardCompare

// The ordering of names shown to people: letter case ignored, runs of digits compared by their
// value ("Item 9" before "Item 10"), the user's locale for everything else. Lists of entries,
// types, categories and accounts sort their texts with it. The C locale, and any locale ICU has no
// collation for, orders as ICU's root collation: the order US English has too, never one of
// character codes.
#pragma once

#include <QString>

#include <memory>

struct UCollator;

namespace QVLocalizedStandardCompare {

// -1 when `a` sorts before `b`, 1 when after, 0 when the two take the same place.
int localizedStandardCompare(const QString &a, const QString &b);

// The ICU collator that localizedStandardCompare compares with in the default locale, for callers
// that make collation keys of many texts; the thread's own, kept alive while held. Null when ICU
// could not make one (then the comparison ignores case and compares character codes).
std::shared_ptr<const UCollator> collatorForDefaultLocale();

} // namespace QVLocalizedStandardCompare

// Copying a dictionary into the user defaults.
#pragma once

#include <QVariantMap>

namespace QVNSUserDefaultsAdditions {

// Sets every key of the dictionary to its value; other keys stay, nothing is written out early.
void syncEntriesFromDictionary(const QVariantMap &dictionary);

} // namespace QVNSUserDefaultsAdditions

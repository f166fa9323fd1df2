// Copying a dictionary into the user defaults.

#include "platform/QVNSUserDefaultsAdditions.h"

#include "platform/QVUserDefaults.h"

namespace QVNSUserDefaultsAdditions {

void syncEntriesFromDictionary(const QVariantMap &dictionary)
{
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        QVUserDefaults::setObject(it.key(), it.value());
}

} // namespace QVNSUserDefaultsAdditions

// The preferences file comes from the user's data folder, where anything may have put anything.
// Whatever property list it holds, reading it must give a preferences object, never a crash; what
// that object writes is a property list again, and from the second reading on, reading and writing
// change nothing: by then every value, defaults included, has passed the setters' rules.
#include "FuzzSupport.h"

#include "model/preferences/TLMPreferences.h"
#include "platform/QVPropertyList.h"
#include "platform/QVPropertyListValue.h"

namespace {

QVariantMap readAndWrite(const QVariantMap &dictionary)
{
    TLMPreferences preferences;
    preferences.initWithDictionary(dictionary);
    return preferences.asDictionary();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant root = QVPropertyListFromData(fuzzBytes(data, size));
    if (QVPropertyListKindOf(root) != QVPropertyListKind::Dictionary)
        return 0;
    const QVariantMap first = readAndWrite(root.toMap());
    fuzzCheck(!QVPropertyListXMLData(first).isEmpty(), "the preferences read write back as a property list");
    const QVariantMap second = readAndWrite(first);
    fuzzCheck(readAndWrite(second) == second, "preferences read twice stay the same");
    TLMPreferences::updateData().clear();
    return 0;
}

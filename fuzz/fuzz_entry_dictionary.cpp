// An entry's dictionary form arrives on the pasteboard, in schedules and from imports. The input is
// read as a property list; a dictionary becomes an entry, whatever it holds, and the entry's copy,
// made through the dictionary form, has the same dictionary as the entry.
#include "FuzzSupport.h"

#include "model/entries/TLMAccountEntry.h"
#include "platform/QVPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant value = QVPropertyListFromData(fuzzBytes(data, size));
    if (value.typeId() != QMetaType::QVariantMap)
        return 0;
    const TLMAccountEntry entry(value.toMap());
    const QVariantMap dictionary = entry.asDictionary();
    const std::shared_ptr<TLMAccountEntry> copy = entry.copy();
    // Compared in their binary property-list form, which also tells NaN from NaN.
    fuzzCheck(QVPropertyListBinaryData(copy->asDictionary()) == QVPropertyListBinaryData(dictionary),
              "an entry's copy has the entry's dictionary");
    return 0;
}

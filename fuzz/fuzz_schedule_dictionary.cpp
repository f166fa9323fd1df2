// A schedule's dictionary form arrives on the pasteboard and from the account's own dictionary. The
// input is read as a property list; a dictionary becomes a schedule, whatever it holds, and the
// schedule's copy, made through the dictionary form, has the same dictionary as the schedule.
#include "FuzzSupport.h"

#include "model/schedules/TLMAccountSchedule.h"
#include "platform/QVPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant value = QVPropertyListFromData(fuzzBytes(data, size));
    if (value.typeId() != QMetaType::QVariantMap)
        return 0;
    const TLMAccountSchedule schedule(value.toMap());
    const QVariantMap dictionary = schedule.asDictionary();
    const std::shared_ptr<TLMAccountEntry> copy = schedule.copy();
    fuzzCheck(dynamic_cast<const TLMAccountSchedule *>(copy.get()) != nullptr,
              "a schedule copies as a schedule");
    // Compared in their binary property-list form, which also tells NaN from NaN.
    fuzzCheck(QVPropertyListBinaryData(copy->asDictionary()) == QVPropertyListBinaryData(dictionary),
              "a schedule's copy has the schedule's dictionary");
    return 0;
}

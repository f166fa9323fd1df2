// The clipboard's entries, split rows and schedules may come from any program. The input is a clipboard's
// contents: a property list whose keys are the private types' suffixes (".entrydata" and so on) and
// whose values are the bytes under each type. Whatever it holds, the readers answer a payload or a
// refusal that says why, and a payload they take, written again, is taken again whole.
#include "FuzzSupport.h"

#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "platform/QVPropertyList.h"

#include <QMimeData>

namespace {

void rewrite(QMimeData &pasteboard, const QString &type, const QVariant &value)
{
    pasteboard.setData(type, QVPropertyListBinaryData(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant contents = QVPropertyListFromData(fuzzBytes(data, size));
    if (contents.typeId() != QMetaType::QVariantMap)
        return 0;
    QMimeData pasteboard;
    const QVariantMap types = contents.toMap();
    for (auto type = types.constBegin(); type != types.constEnd(); ++type)
        pasteboard.setData(TLMPasteboardTypes::typeWithSuffix(type.key().toUtf8().constData()),
                           type.value().toByteArray());

    QString error;
    if (const auto payload = TLMEntryPasteboard::entryPayload(pasteboard, &error)) {
        fuzzCheck(payload->entries.size() <= TLMEntryPasteboard::maximumEntries,
                  "entries within their bound");
        QMimeData again;
        rewrite(again, TLMPasteboardTypes::versionData(), TLMEntryPasteboard::payloadVersion);
        rewrite(again, TLMPasteboardTypes::documentIDData(), payload->documentID);
        rewrite(again, TLMPasteboardTypes::entryData(), payload->entries);
        const auto reread = TLMEntryPasteboard::entryPayload(again);
        fuzzCheck(reread && reread->entries.size() == payload->entries.size(),
                  "entries taken once are taken again");
    } else {
        fuzzCheck(!error.isEmpty(), "a refused entry payload says why");
    }

    error.clear();
    if (const auto payload = TLMEntryPasteboard::splitLineItemPayload(pasteboard, &error)) {
        QMimeData again;
        rewrite(again, TLMPasteboardTypes::versionData(), TLMEntryPasteboard::payloadVersion);
        rewrite(again, TLMPasteboardTypes::documentIDData(), payload->documentID);
        rewrite(again, TLMPasteboardTypes::splitLineItemData(), payload->rows);
        const auto reread = TLMEntryPasteboard::splitLineItemPayload(again);
        fuzzCheck(reread && reread->rows.size() == payload->rows.size(),
                  "split rows taken once are taken again");
    } else {
        fuzzCheck(!error.isEmpty(), "a refused split-row payload says why");
    }
    error.clear();
    if (const auto payload = TLMEntryPasteboard::schedulePayload(pasteboard, &error)) {
        QMimeData again;
        rewrite(again, TLMPasteboardTypes::versionData(), TLMEntryPasteboard::payloadVersion);
        rewrite(again, TLMPasteboardTypes::documentIDData(), payload->documentID);
        rewrite(again, TLMPasteboardTypes::accountIDData(),
                QVUIIDAdditions::dataWithEncodedUIID(payload->account));
        // A paste of schedules reads copied entries when no schedules are there.
        rewrite(again,
                pasteboard.hasFormat(TLMPasteboardTypes::scheduleData()) ? TLMPasteboardTypes::scheduleData()
                                                                         : TLMPasteboardTypes::entryData(),
                payload->schedules);
        const auto reread = TLMEntryPasteboard::schedulePayload(again);
        fuzzCheck(reread && reread->schedules.size() == payload->schedules.size(),
                  "schedules taken once are taken again");
    } else {
        fuzzCheck(!error.isEmpty(), "a refused schedule payload says why");
    }
    return 0;
}

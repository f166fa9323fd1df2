/*
 * Keeps the result of the last full payload check beside the byte arrays it was made from. A
 * request gathers the arrays now held, one slot for each payload type, and compares them with the
 * kept ones. Only a difference, or the first request, runs the check again. The static overload
 * finds by the object's dynamic type whether there is a kept result to use.
 */
#include "interchange/TLMEntryPasteboardDragData.h"

namespace {

// The same bytes: the very arrays (setData() always puts in new ones), or a type absent in both.
bool sameBytes(const QList<std::optional<QByteArray>> &a, const QList<std::optional<QByteArray>> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].has_value() != b[i].has_value())
            return false;
        // Comparing address and size costs the same however large the payload is. Equal bytes at
        // another address count as changed, which only costs another check.
        if (a[i] && (a[i]->constData() != b[i]->constData() || a[i]->size() != b[i]->size()))
            return false;
    }
    return true;
}

} // namespace

QList<std::optional<QByteArray>> TLMEntryPasteboardDragData::checkedBytes() const
{
    QList<std::optional<QByteArray>> bytes;
    for (const QString &type : TLMEntryPasteboard::entryPayloadTypes())
        bytes.append(hasFormat(type) ? std::optional<QByteArray>(data(type)) : std::nullopt);
    return bytes;
}

std::optional<TLMEntryPasteboard::EntryPayload> TLMEntryPasteboardDragData::entryPayload() const
{
    QList<std::optional<QByteArray>> bytes = checkedBytes();
    // The kept answer may itself be empty, for a payload that failed, so `checked` and not
    // `answer` tells whether a check has run.
    if (!checked || !sameBytes(bytes, bytesOfCheck)) {
        answer = TLMEntryPasteboard::entryPayload(*this);
        bytesOfCheck = std::move(bytes);
        checked = true;
    }
    return answer;
}

std::optional<TLMEntryPasteboard::EntryPayload>
TLMEntryPasteboardDragData::entryPayload(const QMimeData &pasteboard)
{
    if (const auto *drag = dynamic_cast<const TLMEntryPasteboardDragData *>(&pasteboard))
        return drag->entryPayload();
    return TLMEntryPasteboard::entryPayload(pasteboard);
}

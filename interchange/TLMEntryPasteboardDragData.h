// The data of a drag of entries that this run writes. A drag asks whether its payload passes the
// whole check as it enters, on every move and at the drop, and the check reads every entry; the
// answer is kept beside the bytes it was given for, so that the same bytes are read once and
// replaced bytes are checked anew. Any other data is checked whole each time it is asked.
#pragma once

#include "interchange/TLMEntryPasteboard.h"

#include <QList>
#include <QMimeData>

#include <optional>

class TLMEntryPasteboardDragData : public QMimeData
{
public:
    // What TLMEntryPasteboard::entryPayload() answers for the bytes held now.
    [[nodiscard]] std::optional<TLMEntryPasteboard::EntryPayload> entryPayload() const;

    // The kept answer when `pasteboard` is such a drag's data, else the whole check.
    [[nodiscard]] static std::optional<TLMEntryPasteboard::EntryPayload>
    entryPayload(const QMimeData &pasteboard);

private:
    // The bytes of each type the check reads, nothing for a type not held.
    QList<std::optional<QByteArray>> checkedBytes() const;

    mutable bool checked = false;
    // Held, the checked bytes cannot be freed and their place taken by new bytes.
    mutable QList<std::optional<QByteArray>> bytesOfCheck;
    mutable std::optional<TLMEntryPasteboard::EntryPayload> answer;
};

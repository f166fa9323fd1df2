/*
 * Copies the clipboard's data into plain byte arrays and later builds new MIME data from them. The
 * copy is needed because the clipboard owns its MIME data and may discard it when its contents
 * change.
 */
#include "widgets/application/QVNSPasteboardAdditions.h"

#include <QClipboard>
#include <QMimeData>

namespace QVNSPasteboardAdditions {

QList<QVPasteboardItem> save(const QClipboard &clipboard)
{
    const QMimeData *contents = clipboard.mimeData(QClipboard::Clipboard);
    if (!contents)
        return {};
    // Qt's clipboard holds one item.
    QVPasteboardItem item;
    for (const QString &format : contents->formats()) {
        const QByteArray data = contents->data(format);
        // Null data is skipped, but empty data is kept.
        if (!data.isNull())
            item.formats.append({format, data});
    }
    if (item.formats.isEmpty())
        return {};
    return {item};
}

void restore(QClipboard &clipboard, const QList<QVPasteboardItem> &items)
{
    // Clearing comes first, so restoring an empty list leaves an empty clipboard.
    clipboard.clear(QClipboard::Clipboard);
    if (items.isEmpty())
        return;
    auto *contents = new QMimeData;
    for (const QVPasteboardItem &item : items) {
        for (const auto &[format, data] : item.formats)
            contents->setData(format, data);
    }
    // The clipboard takes ownership of contents.
    clipboard.setMimeData(contents, QClipboard::Clipboard);
}

} // namespace QVNSPasteboardAdditions

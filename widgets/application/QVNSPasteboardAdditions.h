// Saving the clipboard's whole contents and putting them back, so that a command may use the
// clipboard for a moment without losing what the user had copied.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QClipboard;

namespace QVNSPasteboardAdditions {

// One item of the clipboard: the data of each of its formats (MIME types), in their order.
struct QVPasteboardItem
{
    QList<std::pair<QString, QByteArray>> formats;
};

// A copy of every format of the clipboard's current contents; a format whose data cannot be read is
// skipped. Empty when the clipboard holds nothing.
QList<QVPasteboardItem> save(const QClipboard &clipboard);
// Clears the clipboard and puts the items back.
void restore(QClipboard &clipboard, const QList<QVPasteboardItem> &items);

} // namespace QVNSPasteboardAdditions

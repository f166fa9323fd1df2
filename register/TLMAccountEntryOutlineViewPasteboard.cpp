// The register's side of Copy and Paste: it picks the entries; the window writes and checks the data.
#include "register/TLMAccountEntryOutlineView.h"

#include "register/TLMAccountEntryOutlineViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

// Each early return leaves the clipboard as it was: the model is not the register's controller, no
// entry is selected, or addEntries wrote nothing.
void TLMAccountEntryOutlineView::copy()
{
    const auto *controller = qobject_cast<TLMAccountEntryOutlineViewController *>(model());
    if (!controller)
        return;
    const QList<TLMAccountEntry *> entries = controller->selectedEntries();
    if (entries.isEmpty())
        return;
    auto pasteboard = std::make_unique<QMimeData>();
    addEntries(entries, *pasteboard);
    if (pasteboard->formats().isEmpty())
        return;
    // The clipboard takes ownership of the data, so the unique_ptr must let go here or the object
    // would be deleted twice.
    QGuiApplication::clipboard()->setMimeData(pasteboard.release());
}

void TLMAccountEntryOutlineView::addEntries(const QList<TLMAccountEntry *> &entries,
                                            QMimeData &pasteboard) const
{
    if (!entries.isEmpty() && entriesWriter)
        entriesWriter(entries, convertsCopies, pasteboard);
}

bool TLMAccountEntryOutlineView::validatePasteboardData() const
{
    // Without a check set the answer is false, whatever the clipboard holds.
    return pasteboardCheck && pasteboardCheck(QGuiApplication::clipboard()->mimeData());
}

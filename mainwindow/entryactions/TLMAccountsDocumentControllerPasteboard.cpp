// The window's side of the clipboard: entries copied out of its registers, and the check of what
// the clipboard offers for a paste.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "interchange/TLMEntryPasteboard.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "model/preferences/TLMModelPreferences.h"

#include <QMimeData>

// The clipboard data is left as it came when the window has no document or the list is empty;
// otherwise the entries and the document go together to the pasteboard code, which adds to the
// object passed in.
void TLMAccountsDocumentController::addEntriesToPasteboard(const QList<TLMAccountEntry *> &entries,
                                                           bool baseCurrencyConversion, QMimeData &pasteboard)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || entries.isEmpty())
        return;
    const TLMModelPreferences *preferences = TLMModelPreferences::sharedPreferences();
    const TLMEntryPasteboard::CopyOptions options{TLMApplicationShellServices::processIdentifier(),
                                                  preferences ? preferences->dateFormat() : 0,
                                                  baseCurrencyConversion};
    TLMEntryPasteboard::addEntries(entries, *document, options, pasteboard);
}

// Looks at the clipboard data alone, without asking for a document or a current account. A yes
// here therefore does not promise a paste: pasteFromPasteboard still returns false without either
// of them.
bool TLMAccountsDocumentController::validatePasteboardData(const QMimeData *pasteboard) const
{
    return TLMEntryPasteboard::validatePasteboardData(pasteboard);
}

void TLMAccountsDocumentController::setUpRegisterPasteboard(TLMAccountEntryOutlineView *outline)
{
    // The handlers capture this controller as a plain pointer, so the outline must not call them
    // once the controller is gone.
    outline->setPasteboardHandlers(
        [this](const QList<TLMAccountEntry *> &entries, bool baseCurrencyConversion, QMimeData &pasteboard) {
            addEntriesToPasteboard(entries, baseCurrencyConversion, pasteboard);
        },
        [this](const QMimeData *pasteboard) { return validatePasteboardData(pasteboard); });
    // A refused or cancelled paste has told the user why.
    outline->setPasteHandler([this] { std::ignore = pasteEntries(); });
}

// What the document window asks of the peer sync, and what the sync asks of the window: File ›
// Sync saves and closes the document, runs the Sync window and the exchange with the chosen peer,
// and hands the document back to its window when the sync ends, whichever way it ends.
#pragma once

#include <memory>

class QWidget;
class TLMAccountsDocument;

// The document window's side of a sync.
class TLMSyncWindowHost
{
public:
    virtual ~TLMSyncWindowHost() = default;
    // The window's document; null when it has none.
    [[nodiscard]] virtual TLMAccountsDocument *syncDocument() const = 0;
    // Writes the window's account preferences when they changed; false after a reported failure.
    virtual bool syncSaveAccountPreferencesIfNecessary() = 0;
    // The saved document leaves its window for the exchange: the window lets go of the document's
    // records and menus and goes out of sight.
    virtual void syncCloseDocument() = 0;
    // The end of every sync: the document reloads in place and its window comes back.
    virtual void syncReopenDocument() = 0;
    // Tells the application that a peer-to-peer sync runs, which holds quitting and opening off.
    virtual void syncMarkPeerToPeerSyncing(bool syncing) = 0;
};

// File › Sync for a window: false when the document could not be saved (its errors shown) or has
// no identifier to sync by, or when a sync already runs; the document then stays open as it was.
// Otherwise the Sync window is up and the sync goes on without blocking the caller.
bool TLMRunPeerSync(std::unique_ptr<TLMSyncWindowHost> host);

// The columns every opening of a document adds when they are missing: a document written before a
// column joined the layout, at the same data version, gets it empty. Today one: `pairSecret` of
// `synceddocuments`, where the peer sync keeps the secret it shares with each document it synced with.
#pragma once

struct sqlite3;

// Adds every missing opening column; true when all exist afterwards. A failure adds its error to
// the current error scope.
[[nodiscard]] bool TLMMakeOpeningColumns(sqlite3 *database);

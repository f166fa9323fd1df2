// The secret two documents share once they have synced: kept in the row of `synceddocuments` of
// the other document, by its identifier, in the column `pairSecret`. A document whose table lacks
// the column gets it when a secret is first written; until then it has no secrets.
#pragma once

#include <QByteArray>

struct sqlite3;

// The pair's 32-byte secret, or empty when the two have no pair (or it cannot be read).
[[nodiscard]] QByteArray TLMSyncPairSecretForDocument(sqlite3 *database, const QByteArray &otherDocumentID);
// Keeps the secret in the other document's row, made when it has none; false after a reported failure.
[[nodiscard]] bool TLMSyncSetPairSecretForDocument(sqlite3 *database, const QByteArray &otherDocumentID,
                                                   const QByteArray &secret);
// Puts back what the other document's row held before a secret was kept: `previousSecret`, or,
// when that is empty, no secret, and no row at all where the row was made for the secret alone
// (it has no synced date). False after a reported failure.
[[nodiscard]] bool TLMSyncRestorePairSecretForDocument(sqlite3 *database, const QByteArray &otherDocumentID,
                                                       const QByteArray &previousSecret);

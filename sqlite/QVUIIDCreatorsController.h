// The document's list of creator UUIDs. A record identifier's creator is an index into this list,
// which is kept in the table `creators` (16-byte UUID, index). Every opening of a document adds a
// fresh UUID, so identifiers made on two devices differ, and the merge translates creator indexes
// through the UUIDs (encoded identifiers).
//
// The list is guarded by a recursive lock, so that a worker thread may read and extend it while
// the main thread translates identifiers.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <array>
#include <deque>
#include <memory>
#include <mutex>

struct sqlite3;

class QVUIIDCreatorsController
{
public:
    using Creator = std::array<uint8_t, 16>;

    // Holds one new creator at index 0.
    QVUIIDCreatorsController();
    // The list read from the database's `creators` table; null when the table cannot be read.
    [[nodiscard]] static std::unique_ptr<QVUIIDCreatorsController> initWithSQLite3(sqlite3 *database);

    // Adds the table's UUIDs in the order of their stored numbers, each once. true also for a null
    // database (nothing is read). Rows whose blob is not 16 bytes are skipped.
    [[nodiscard]] bool addCreatorsFromSQLite3(sqlite3 *database);
    // Replaces the table's rows by the list, all or nothing.
    [[nodiscard]] bool writeToSQLite3(sqlite3 *database);

    // QVUIIDNullCreator when `bytes` is null or not in the list.
    int32_t indexOfCreator(const uint8_t *bytes) const;
    // The stored 16 bytes (valid while the controller lives); null for an index out of range.
    const uint8_t *creatorAtIndex(int32_t index) const;
    // The stored bytes of that UUID, appending a copy when it is new; null for null.
    const uint8_t *addCreator(const uint8_t *bytes);
    const uint8_t *newCreator();
    // The list itself; read it under no lock only where no other thread can change it.
    const std::deque<Creator> &creators() const { return m_creators; }

    QVUIID encodedUIIDToUIID(const QVEncodedUIID &encoded) const;
    // A null identifier, or a creator not in the list, gives 16 zero bytes and a random number.
    QVEncodedUIID UIIDToEncodedUIID(const QVUIID &uiid) const;

private:
    // A deque keeps the addresses of its elements when it grows.
    std::deque<Creator> m_creators;
    mutable std::recursive_mutex m_creatorsLock;
};

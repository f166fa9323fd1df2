/*
 * Keeps an ordered list of 16-byte creator UUIDs in which a UUID's position serves as its short
 * creator number, and moves that list to and from the table `creators`. Loading, minting and
 * adding all end in addCreator, which searches the list first and appends only what is new, so a
 * position once given stays with its UUID. Translating an identifier is a lookup by bytes in one
 * direction and by position in the other. Methods that hold m_creatorsLock call others that take
 * it again, so the lock has to stay recursive.
 */
#include "sqlite/QVUIIDCreatorsController.h"

#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Savepoint.h"

#include <QUuid>

#include <cstring>
#include <sqlite3.h>

namespace {

// The columns of "SELECT creator,number FROM creators", in this order.
enum CreatorsColumn { creatorColumn, numberColumn };

} // namespace

QVUIIDCreatorsController::QVUIIDCreatorsController()
{
    newCreator();
}

std::unique_ptr<QVUIIDCreatorsController> QVUIIDCreatorsController::initWithSQLite3(sqlite3 *database)
{
    auto controller = std::make_unique<QVUIIDCreatorsController>();
    // The constructor has already put a fresh UUID at index 0; without this the stored creators
    // would start at index 1 and stored identifiers would point at the wrong UUID.
    controller->m_creators.clear();
    if (!controller->addCreatorsFromSQLite3(database))
        return nullptr;
    return controller;
}

bool QVUIIDCreatorsController::addCreatorsFromSQLite3(sqlite3 *database)
{
    if (!database)
        return true;
    std::lock_guard lock(m_creatorsLock);
    sqlite3_stmt *statement = nullptr;
    // The stored number only sorts the rows. The index comes from the order of appending, so rows
    // numbered 0, 1, 2 land at 0, 1, 2 when each is valid and distinct.
    if (QVsqlite3_prepare_v2_andAddError(database, "SELECT creator,number FROM creators ORDER BY number", -1,
                                         &statement) != SQLITE_OK) {
        QVsqlite3_finalize(statement);
        return false;
    }
    int stepped;
    while ((stepped = QVsqlite3_step_andAddError(statement)) == SQLITE_ROW) {
        const void *blob = sqlite3_column_blob(statement, creatorColumn);
        // The blob belongs to SQLite and lasts only until the next step; addCreator copies it
        // before that.
        if (blob && sqlite3_column_bytes(statement, creatorColumn) == int(sizeof(Creator)))
            addCreator(static_cast<const uint8_t *>(blob));
    }
    QVsqlite3_finalize(statement);
    // The loop also ends on an error. The answer is then false, but creators added up to that
    // point stay in the list.
    return stepped == SQLITE_DONE;
}

bool QVUIIDCreatorsController::writeToSQLite3(sqlite3 *database)
{
    std::lock_guard lock(m_creatorsLock);
    return QVsqlite3RunInSavepoint(database, "writeToSQLite3", [&] {
        sqlite3_stmt *statement = nullptr;
        bool ok =
            QVsqlite3_prepare_v2_andAddError(database, "DELETE FROM creators", -1, &statement) == SQLITE_OK &&
            QVsqlite3_step_andAddError(statement) == SQLITE_DONE;
        QVsqlite3_finalize(statement);
        statement = nullptr;
        if (ok) {
            ok = QVsqlite3_prepare_v2_andAddError(database,
                                                  "INSERT into creators (creator,number) VALUES (?,?)", -1,
                                                  &statement) == SQLITE_OK;
            for (size_t index = 0; ok && index < m_creators.size(); ++index) {
                // A failed bind or step clears `ok`, which ends the loop and becomes the answer
                // given to the savepoint.
                ok = sqlite3_bind_blob(statement, 1, m_creators[index].data(), int(sizeof(Creator)),
                                       SQLITE_TRANSIENT) == SQLITE_OK &&
                     sqlite3_bind_int64(statement, 2, sqlite3_int64(index)) == SQLITE_OK &&
                     QVsqlite3_step_andAddError(statement) == SQLITE_DONE;
                // SQLite refuses new bindings on a statement that has been stepped but not reset.
                sqlite3_reset(statement);
            }
            QVsqlite3_finalize(statement);
        }
        return ok;
    });
}

int32_t QVUIIDCreatorsController::indexOfCreator(const uint8_t *bytes) const
{
    if (!bytes)
        return QVUIIDNullCreator;
    std::lock_guard lock(m_creatorsLock);
    for (size_t index = 0; index < m_creators.size(); ++index) {
        // A pointer handed out by this list matches by address, which spares the byte comparison.
        if (m_creators[index].data() == bytes ||
            std::memcmp(m_creators[index].data(), bytes, sizeof(Creator)) == 0)
            return int32_t(index);
    }
    return QVUIIDNullCreator;
}

const uint8_t *QVUIIDCreatorsController::creatorAtIndex(int32_t index) const
{
    std::lock_guard lock(m_creatorsLock);
    if (index < 0 || size_t(index) >= m_creators.size())
        return nullptr;
    return m_creators[size_t(index)].data();
}

const uint8_t *QVUIIDCreatorsController::addCreator(const uint8_t *bytes)
{
    if (!bytes)
        return nullptr;
    std::lock_guard lock(m_creatorsLock);
    // Search and append happen under one hold of the lock, so two threads adding the same UUID
    // cannot both append it.
    const int32_t existing = indexOfCreator(bytes);
    if (existing != QVUIIDNullCreator)
        return m_creators[size_t(existing)].data();
    Creator copy;
    std::memcpy(copy.data(), bytes, sizeof(Creator));
    m_creators.push_back(copy);
    return m_creators.back().data();
}

const uint8_t *QVUIIDCreatorsController::newCreator()
{
    // toRfc4122 gives 16 bytes in a temporary array; addCreator returns the address of the list's
    // own copy, not of this one.
    const QByteArray bytes = QUuid::createUuid().toRfc4122();
    return addCreator(reinterpret_cast<const uint8_t *>(bytes.constData()));
}

QVUIID QVUIIDCreatorsController::encodedUIIDToUIID(const QVEncodedUIID &encoded) const
{
    // An unknown creator gives QVUIIDNullCreator, with the number carried over unchanged.
    return QVUIIDMake(indexOfCreator(encoded.creatorUUID), encoded.number);
}

QVEncodedUIID QVUIIDCreatorsController::UIIDToEncodedUIID(const QVUIID &uiid) const
{
    if (QVUIIDIsNull(uiid))
        return QVEncodedUIIDNull();
    std::lock_guard lock(m_creatorsLock);
    const uint8_t *bytes = creatorAtIndex(uiid.creator);
    return bytes ? QVEncodedUIIDMake(bytes, uiid.number) : QVEncodedUIIDNull();
}

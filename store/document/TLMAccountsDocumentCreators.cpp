// This session's record creator: every open of a package appends a fresh UUID to the document's
// creators, so that the identifiers this session makes, numbered from 10000 under the new index,
// can never repeat those of another session or machine.
#include "store/document/TLMAccountsDocument.h"

#include "sqlite/QVUIIDCreatorsController.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <QByteArray>

bool TLMAccountsDocument::initIdeeGenerator()
{
    sqlite3 *handle = database();
    std::unique_ptr<QVUIIDCreatorsController> creators = QVUIIDCreatorsController::initWithSQLite3(handle);
    if (!handle || !creators)
        return false;
    m_creatorsController = std::move(creators);
    const uint8_t *creator = m_creatorsController->newCreator();
    // The general row and the table name the new creator together or not at all.
    const bool recorded = QVsqlite3RunInSavepoint(handle, "initIdeeGenerator", [&] {
        TLMSQLiteStatement update;
        return update.prepare(handle, "UPDATE general SET creator=?") &&
               update.bindBlob(QByteArray(reinterpret_cast<const char *>(creator), 16)).stepDone() &&
               m_creatorsController->writeToSQLite3(handle);
    });
    if (!recorded)
        return false;
    m_ideeGenerator.setCreator(m_creatorsController->indexOfCreator(creator));
    return true;
}

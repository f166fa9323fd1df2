// The document identifier: a text of at least 8 characters kept in the general row, by which merges
// and peers tell one document from another. A stored identifier that is too short is replaced by
// a new UUID text.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/identifiers/QVKitNames.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

namespace {

enum class DocumentIDColumn { documentID };
constexpr const char *selectDocumentIDSQL = "SELECT documentID FROM general";
constexpr const char *updateDocumentIDSQL = "UPDATE general SET documentID=?";

} // namespace

void TLMAccountsDocument::setDocumentID(const QString &documentID)
{
    m_documentID = documentID.isNull() ? QVCreateUUIDString() : documentID;
}

bool TLMAccountsDocument::documentID_Load()
{
    sqlite3 *handle = database();
    if (!handle)
        return false;
    {
        TLMSQLiteStatement select;
        if (!select.prepare(handle, selectDocumentIDSQL) || select.step() != SQLITE_ROW)
            return false;
        const QString stored = TLMSQLiteRow<DocumentIDColumn>(select).text(DocumentIDColumn::documentID);
        setDocumentID(stored.size() >= 8 ? stored : QString());
    }
    // Written back every time, so that a new identifier is stored before anything relies on it.
    TLMSQLiteStatement update;
    return update.prepare(handle, updateDocumentIDSQL) && update.bindText(m_documentID).stepDone();
}

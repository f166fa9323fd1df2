// Least forms of the synchronous save and the background merge, until their full versions replace
// them: the save copies on the main thread and never merges.

#include "store/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"

bool TLMAccountsDocument::save()
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("savingAccountsDocument"));
    cancelSaveOrSync();
    const bool saved = savePrep() && _copyWorkingDatabaseToActualDatabase();
    errors.endErrorScope(scope);
    return saved;
}

bool TLMAccountsDocument::saveDatabaseToPath(const QString &)
{
    return false;
}

std::optional<QVariantMap> TLMAccountsDocument::_preSyncActualDatabaseWithWorkingDatabase()
{
    return std::nullopt;
}

void TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseInBackground(const QVariantMap &) {}

QVariantMap TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabase(QVariantMap description)
{
    description.insert(QStringLiteral("accountsDocumentSync_Error"), 1);
    return description;
}

bool TLMAccountsDocument::_syncActualDatabaseWithWorkingDatabaseCompleted(const QVariantMap &)
{
    return false;
}

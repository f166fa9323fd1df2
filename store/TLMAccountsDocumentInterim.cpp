// Least forms of the synchronous save and the close check, until their full versions replace them:
// the save copies on the main thread and never merges.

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

bool TLMAccountsDocument::canCloseDocument_TL()
{
    cancelSaveTimer();
    return save();
}

void TLMAccountsDocument::presentItemIsInTrash() {}

// Writing the whole in-memory model into a database file of its own: the document saved under a
// new name, or an older Accounts file converted into a database. A missing file starts as a copy
// of the template; the writes go through one connection to that file in one savepoint, so that a
// failure leaves the file as it was before the writes (the template copy stays).

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/text/TLMLocalized.h"
#include "model/accounts/TLMAccount.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sqlite3.h>

#include <exception>

namespace {

// Makes sure a database file can be opened at the path: nothing there gets a copy of the
// template; a folder there fails.
bool prepareDatabaseFileAtPath(const QString &path)
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QFileInfo file(path);
    if (file.isDir()) {
        errors.addErrorNamed(QStringLiteral("fileIsAFolder"),
                             QVFormat(QStringLiteral("%@:  %@"), TLMLocalized("File"), path));
        return false;
    }
    if (file.exists())
        return true;
    QString description;
    if (TLMCopyTemplateDatabaseToPath(path, &description))
        return true;
    QVLog(QStringLiteral("%@"), description);
    errors.addErrorNamed(
        QStringLiteral("unableToCopyFile"),
        TLMDetailsForCopyItemAt(TLMTemplateDatabasePath(), path, QVError(QVErrorDomain, 0, description)));
    return false;
}

} // namespace

bool TLMAccountsDocument::writeModelToSQLite3(sqlite3 *database)
{
    if (!accounts_Save(database))
        return false;
    for (const auto &account : m_accounts) {
        if (!writeEntries(account->allEntries(), database))
            return false;
    }
    // The creators count like every other write: without them the identifiers written above
    // would name no device, or another one.
    return general_Save(database) && categories_Save(database) && currencies_Save(database) &&
           smartFolders_Save(database) && summaries_Save(database) && checkAddresses_Save(database) &&
           checkTos_Save(database) && accountPreferences_Save(database) &&
           m_creatorsController->writeToSQLite3(database);
}

bool TLMAccountsDocument::saveDatabaseToPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    try {
        // Every account's entries come into memory before the working database goes.
        for (const auto &account : m_accounts)
            std::ignore = account->allEntries();
        // Best effort: the file at the path is written through a connection of its own.
        std::ignore = closeDatabase();

        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
        std::ignore = errors.beginErrorScope(QStringLiteral("savingDatabase"));
        bool written = false;
        sqlite3 *database = nullptr;
        if (prepareDatabaseFileAtPath(path) &&
            QVsqlite3_open_v2_andAddError(path, &database, SQLITE_OPEN_READWRITE) == SQLITE_OK) {
            written = QVsqlite3RunInSavepoint(database, "saveDatabaseToPath",
                                              [this, database] { return writeModelToSQLite3(database); });
        }
        if (database)
            written = QVsqlite3_close_andAddError(database) == SQLITE_OK && written;
        errors.endErrorScope(scope);
        return written;
    } catch (const std::exception &exception) {
        QVLog(QStringLiteral("%s"), exception.what());
        return false;
    }
}

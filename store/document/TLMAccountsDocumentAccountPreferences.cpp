// The document's account preferences: one object per account that has been shown on this
// installation, kept in a list, and table accountPreferences, where each object is stored twice,
// under this installation's `uniqueID` and under "Shared OS X Mac", the copy that other
// installations fall back on. Rows that other installations wrote are never touched.
//
// The save is one savepoint: a failure leaves the table as it was and no transaction open. A
// DELETE that fails, or an INSERT that cannot be prepared, points at a damaged table, which only a
// repair of the working database could mend; the whole save would then run again, in a savepoint
// of its own, on the repaired connection.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/text/TLMLocalized.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMModelPreferences.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace {

using PreferencesList = QList<std::shared_ptr<TLMAccountPreferences>>;

// The installation identifier of the shared rows. Every program that reads the document looks for
// this very text.
const QString sharedUniqueID = QStringLiteral("Shared OS X Mac");

enum class Column { preferences };
constexpr const char *columnList = "preferences";
static_assert(TLMSQLiteColumnListEndsAt<Column>(columnList, Column::preferences));

const char *const insertSQL = "INSERT into accountPreferences (accountCreator,accountNumber,uniqueID,"
                              "preferences,modifiedDate) VALUES (?,?,?,?,?)";

QString thisInstallationsUniqueID()
{
    const TLMModelPreferences *preferences = TLMModelPreferences::sharedPreferences();
    return preferences ? preferences->uniqueID() : QString();
}

// Appends an object for every readable row of that installation; false when the rows cannot be
// read to their end (the objects read so far stay).
bool readRows(sqlite3 *database, const QString &uniqueID, PreferencesList &into)
{
    if (TLMLoggingLevel > 0)
        QVLog(QStringLiteral("Loading Account preferences for %@"), uniqueID);
    TLMSQLiteStatement select;
    const QByteArray sql = QByteArray("SELECT ") + columnList + " FROM accountPreferences WHERE uniqueID=?";
    if (!select.prepare(database, sql.constData()))
        return false;
    select.bindText(uniqueID);
    int result = SQLITE_ROW;
    while ((result = select.step()) == SQLITE_ROW) {
        if (const auto dictionary = TLMAccountsDocument::SQLite3ToAccountPreferencesDictionary(select))
            into.append(std::make_shared<TLMAccountPreferences>(*dictionary));
    }
    return result == SQLITE_DONE;
}

// One row to store: the account and the archive of its preferences.
struct StoredPreferences
{
    QVUIID account;
    QByteArray archive;
};

// The archives of every object, made before anything is written; nullopt, with the error in the
// current scope, when one has a value that no archive can hold.
std::optional<QList<StoredPreferences>> archivesOf(const PreferencesList &list)
{
    QList<StoredPreferences> stored;
    for (const std::shared_ptr<TLMAccountPreferences> &preferences : list) {
        QString reason;
        const QByteArray archive = preferences->archivedData(&reason);
        if (archive.isEmpty()) {
            QVLog(QStringLiteral("Account preferences could not be archived: %@"), reason);
            QVErrorController::errorControllerForCurrentThread().addErrorNamed(
                QStringLiteral("unableToExecDatabaseStatement"),
                QVFormat(QStringLiteral("%@:  %@\n\n%@:  %@"), TLMLocalized("Statement"),
                         QString::fromLatin1(insertSQL), TLMLocalized("Error"), reason));
            return std::nullopt;
        }
        stored.append({preferences->account(), archive});
    }
    return stored;
}

// The save's one unit: this installation's and the shared rows deleted, two rows per object
// inserted, all with one time. Every change is undone on a failure.
TLMWorkingDatabaseWrite writeRows(sqlite3 *database, const QList<StoredPreferences> &stored,
                                  const QString &uniqueID)
{
    QVsqlite3Savepoint savepoint(database, "accountPreferences_Save");
    if (!savepoint.isOpen())
        return TLMWorkingDatabaseWrite::failed;
    {
        TLMSQLiteStatement remove;
        if (!remove.prepare(database, "DELETE FROM accountPreferences WHERE uniqueID=? OR uniqueID=?") ||
            !remove.bindText(sharedUniqueID).bindText(uniqueID).stepDone())
            return TLMWorkingDatabaseWrite::tableUnusable;
        TLMSQLiteStatement insert;
        if (!insert.prepare(database, insertSQL))
            return TLMWorkingDatabaseWrite::tableUnusable;
        const double now = QVTimeIntervalSinceReferenceDate();
        for (const StoredPreferences &row : stored) {
            for (const QString &installation : {uniqueID, sharedUniqueID}) {
                insert.bindUIID(row.account).bindText(installation).bindBlob(row.archive).bindDouble(now);
                if (!insert.stepDone())
                    return TLMWorkingDatabaseWrite::failed;
                insert.reset();
            }
        }
    }
    return savepoint.release() ? TLMWorkingDatabaseWrite::written : TLMWorkingDatabaseWrite::failed;
}

} // namespace

std::shared_ptr<TLMAccountPreferences>
TLMAccountsDocument::_accountPreferencesForAccountWithIdee(const QVUIID &idee) const
{
    for (const std::shared_ptr<TLMAccountPreferences> &preferences : m_accountPreferences) {
        if (preferences->account() == idee)
            return preferences;
    }
    return nullptr;
}

std::shared_ptr<TLMAccountPreferences>
TLMAccountsDocument::accountPreferencesForAccountWithIdee(const QVUIID &idee)
{
    if (std::shared_ptr<TLMAccountPreferences> found = _accountPreferencesForAccountWithIdee(idee))
        return found;
    const bool allAccounts = idee.creator == 0 && idee.number == 0;
    const std::shared_ptr<TLMAccountPreferences> model =
        allAccounts ? TLMAccountPreferences::defaultAllAccountsPreferences()
                    : TLMAccountPreferences::defaultAccountPreferences();
    // Before the window has set its templates up, the plain defaults stand in for them.
    std::shared_ptr<TLMAccountPreferences> preferences =
        model ? model->copy() : std::make_shared<TLMAccountPreferences>();
    preferences->setAccount(idee);
    m_accountPreferences.append(preferences);
    return preferences;
}

void TLMAccountsDocument::removeAccountPreferencesForAccountWithIdee(const QVUIID &idee)
{
    if (const std::shared_ptr<TLMAccountPreferences> found = _accountPreferencesForAccountWithIdee(idee))
        m_accountPreferences.removeOne(found);
}

std::optional<QVariantMap> TLMAccountsDocument::SQLite3ToAccountPreferencesDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return std::nullopt;
    return TLMAccountPreferences::dictionaryWithArchivedData(
        TLMSQLiteRow<Column>(statement).blob(Column::preferences));
}

bool TLMAccountsDocument::accountPreferences_Load()
{
    m_accountPreferences.clear();
    sqlite3 *handle = database();
    if (!handle)
        return false;
    PreferencesList shared;
    if (!readRows(handle, sharedUniqueID, shared) ||
        !readRows(handle, thisInstallationsUniqueID(), m_accountPreferences))
        return false;
    // This installation's own settings win; the check number and entry date of the last entry
    // follow the shared row, which every installation writes.
    for (const std::shared_ptr<TLMAccountPreferences> &preferences : shared) {
        const std::shared_ptr<TLMAccount> account = accountWithIdee(preferences->account());
        if (!account)
            continue;
        if (!_accountPreferencesForAccountWithIdee(account->idee()))
            m_accountPreferences.append(preferences);
        account->setLastCheckNumber(preferences->lastCheckNumber());
        account->setLastEntryDate(preferences->lastEntryDate());
    }
    return true;
}

bool TLMAccountsDocument::accountPreferences_Save()
{
    sqlite3 *handle = database();
    return handle && accountPreferences_Save(handle);
}

bool TLMAccountsDocument::accountPreferences_Save(sqlite3 *handle)
{
    if (!handle)
        return false;
    const std::optional<QList<StoredPreferences>> stored = archivesOf(m_accountPreferences);
    if (!stored)
        return false;
    const QString uniqueID = thisInstallationsUniqueID();
    return _writeRepairingWorkingDatabaseOnce(
        handle, {QStringLiteral("accountPreferences")},
        QStringLiteral("Account preferences could not be saved"),
        [&](sqlite3 *database) { return writeRows(database, *stored, uniqueID); });
}

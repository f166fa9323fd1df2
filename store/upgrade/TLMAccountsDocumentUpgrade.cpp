// Bringing a database of an older data version (9 to 27) to the current layout: the frame around
// the numbered steps (TLMUpgradeSteps.h), and the question that the open puts to the user first.
//
// The frame reads the version, asks when asked to, repairs the file, runs the steps from the
// version found on a connection of its own, makes the tables of the template that no step makes,
// and stamps the current version. A version it does not know how to upgrade (below 9, or none that
// can be read) is refused before anything is written: stamping such a file would pass a layout it
// does not have for the current one.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/text/TLMLocalized.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Repair.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/upgrade/TLMDataVersion.h"
#include "store/opening/TLMOpeningColumns.h"
#include "store/opening/TLMTriggersAndViews.h"
#include "store/upgrade/TLMUpgradeConnection.h"
#include "store/upgrade/TLMUpgradeSoundnessCheck.h"
#include "store/upgrade/TLMUpgradeSteps.h"
#include "store/upgrade/TLMUpgradeTemplateTables.h"

#include <QStringList>

#include <sqlite3.h>

#include <iterator>
#include <tuple>

namespace {

constexpr int newestUpgradableVersion = TLMCurrentDataVersion - 1;

// Each step with the first data version it takes; a version starts at the last step whose first
// version it has reached, so that 25 starts at step 24.
struct NumberedStep
{
    int firstVersion;
    bool (*run)(TLMUpgradeConnection &connection);
};

constexpr NumberedStep numberedSteps[] = {
    {9, TLMUpgradeStep9},   {10, TLMUpgradeStep10}, {11, TLMUpgradeStep11}, {12, TLMUpgradeStep12},
    {13, TLMUpgradeStep13}, {14, TLMUpgradeStep14}, {15, TLMUpgradeStep15}, {16, TLMUpgradeStep16},
    {17, TLMUpgradeStep17}, {18, TLMUpgradeStep18}, {19, TLMUpgradeStep19}, {20, TLMUpgradeStep20},
    {21, TLMUpgradeStep21}, {22, TLMUpgradeStep22}, {23, TLMUpgradeStep23}, {24, TLMUpgradeStep24},
    {26, TLMUpgradeStep26}, {27, TLMUpgradeStep27},
};

enum class Outcome { current, upgraded, declined, failed };

void addError(const char *name, const QString &details)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

bool stampCurrentVersion(const TLMUpgradeConnection &connection)
{
    constexpr const char *sql = "UPDATE general SET dataVersion=?";
    TLMSQLiteStatement stamp;
    if (!stamp.prepare(connection.database(), sql) || !stamp.bindInteger(TLMCurrentDataVersion).stepDone())
        return false;
    // Without its general row the file would still not say which layout it has.
    if (sqlite3_changes(connection.database()) == 1)
        return true;
    addError("unableToReadDatabase", QVFormat(QStringLiteral("%@:  %s"), TLMLocalized("Statement"), sql));
    return false;
}

// The steps run in the connection's one transaction; a failed one keeps what the steps before it
// did, as it always has.
bool runStepsInTransaction(TLMUpgradeConnection &connection, qint64 version)
{
    // A step runs unless a later one already takes the version found.
    for (size_t i = 0; i < std::size(numberedSteps); ++i) {
        const bool later = i + 1 < std::size(numberedSteps) && numberedSteps[i + 1].firstVersion <= version;
        if (!later && !numberedSteps[i].run(connection))
            return false;
    }
    // A table an older version already had may lack a column that joined it later.
    return TLMMakeMissingTemplateTables(connection) && TLMMakeOpeningColumns(connection.database()) &&
           stampCurrentVersion(connection);
}

bool runSteps(TLMUpgradeConnection &connection, qint64 version)
{
    if (!connection.beginSteps())
        return false;
    if (runStepsInTransaction(connection, version))
        return connection.commitSteps();
    connection.keepWorkBeforeFailure();
    return false;
}

// The repair's result is not examined here: a step that meets damage fails on its own, and the
// file's integrity is checked once the steps are done.
void repairDamagedFile(const QString &path)
{
    std::ignore = QVSQLite3RepairDatabase(
        path, {{k_QVsqlite3_DatabaseRepair_OptionalTables,
                QStringList{QStringLiteral("accountpreferences"), QStringLiteral("modifications"),
                            QStringLiteral("synceddocuments")}}});
}

Outcome finishUpgraded(const QString &path)
{
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("No issues upgrading database at %@"), path);
    return Outcome::upgraded;
}

Outcome upgradeFile(const QString &path, bool askBeforeUpgrading)
{
    const qint64 version = TLMReadDataVersionAtPath(path);
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("Found version %lld"), version);
    if (version > newestUpgradableVersion) {
        if (TLMLoggingLevel >= 2)
            QVLog(QStringLiteral("No issues upgrading database at %@"), path);
        return Outcome::current;
    }
    if (version < TLMOldestUpgradableDataVersion) {
        QVLog(QStringLiteral("Data version %lld can't be updated."), version);
        addError("unableToUpgradeDataVersion",
                 QVFormat(QStringLiteral("%@:  %lld"), TLMLocalized("Data version"), version));
        return Outcome::failed;
    }
    // The steps end by stamping the one general row with the new version: a file with another
    // number of them is damaged, and is left as it is rather than half upgraded.
    if (const std::optional<qint64> rows = TLMReadGeneralRowCountAtPath(path); rows != 1) {
        QVLog(QStringLiteral("The database at %@ has %lld general rows and can't be updated."), path,
              rows.value_or(-1));
        addError("unableToReadDatabase", QVFormat(QStringLiteral("%@:  %@\n%@:  %lld"), TLMLocalized("File"),
                                                  path, TLMLocalized("General rows"), rows.value_or(-1)));
        return Outcome::failed;
    }
    if (askBeforeUpgrading && !TLMAccountsDocument::handleWillBeUpgradedByTallomir(int(version)))
        return Outcome::declined;
    QVLog(QStringLiteral("Updating database from version %lld to version %i."), version,
          TLMCurrentDataVersion);
    // A damaged file is repaired first; the repair's result is not examined: a step that meets
    // damage fails on its own. A sound file is not: the repair would copy every row of it into a
    // fresh file and give the same rows, at the cost of a whole copy of a large register. A sound
    // file's triggers and views go all the same, as the repair would drop them: none may run inside
    // the steps' writes.
    //
    // The check reads a copy of the file aside while the steps run on the file; a damaged file is
    // then put back as it was, with whatever the steps reported dropped, and repaired and upgraded
    // as before. A file that cannot be checked aside is checked first on the upgrade's own
    // connection.
    // Step 13 runs from the versions up to it; its entries of missing accounts are read aside too.
    TLMUpgradeSoundnessCheck check(path, version <= 13);
    TLMUpgradeConnection connection(path);
    bool repaired = false;
    if (check.isRunning()) {
        connection.setEntriesOfMissingAccountsReadAside(check.entriesOfMissingAccounts());
        connection.setFileBytesBeforeSteps(check.bytes());
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        const QVErrorEntryRef attempt = errors.beginInvisibleErrorScope();
        const bool upgraded = connection.open() && TLMRemoveTriggersAndViews(connection.database()) &&
                              runSteps(connection, version) && connection.close();
        errors.endErrorScope(attempt);
        if (check.isSound())
            return upgraded ? finishUpgraded(path) : Outcome::failed;
        attempt->errors->clear();
        connection.abandon();
        if (!check.restoreFile())
            return Outcome::failed;
        repairDamagedFile(path);
        repaired = true;
    } else {
        if (!connection.open())
            return Outcome::failed;
        if (!QVsqlite3_integrityCheck(connection.database(), QString(), true)) {
            connection.abandon();
            repairDamagedFile(path);
            repaired = true;
        } else if (!TLMRemoveTriggersAndViews(connection.database())) {
            return Outcome::failed;
        }
    }
    if (!connection.database() && !connection.open())
        return Outcome::failed;
    if (!runSteps(connection, version) || !connection.close())
        return Outcome::failed;
    // A repair that could not mend the file leaves it damaged where no step looked: upgraded or
    // not, it is no document to open.
    if (repaired && !QVsqlite3_integrityCheckFile_andAddError(path, false))
        return Outcome::failed;
    return finishUpgraded(path);
}

} // namespace

bool TLMAccountsDocument::upgrade(const QString &path, bool askBeforeUpgrading)
{
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("Upgrading database at %@"), path);
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("upgradingDatabase"));
    const Outcome outcome = upgradeFile(path, askBeforeUpgrading);
    const bool failedWithErrors =
        outcome == Outcome::failed && QVErrorController::errorScopeContainsError(scope);
    errors.endErrorScope(scope);
    // Only the open asks, and it says nothing more after a failed upgrade: the errors are shown
    // here. Callers that do not ask carry the errors on with their own.
    if (failedWithErrors && askBeforeUpgrading)
        errors.displayErrorsForParentWindow(nullptr);
    return outcome == Outcome::current || outcome == Outcome::upgraded;
}

bool TLMAccountsDocument::handleWillBeUpgradedByTallomir(int dataVersion)
{
    if (dataVersion > newestUpgradableVersion)
        return true;
    QVLog(QStringLiteral("Asking if it's OK to update from version %i."), dataVersion);
    QVPrompt question;
    question.statement =
        QVFormat(TLMLocalized("This document needs to be updated to work with this version of %@."),
                 TLMLocalized("Tallomir"));
    question.message =
        QStringLiteral("<html>") +
        TLMLocalized("Click the <strong>Update</strong> button to safely update the document, or "
                     "click the <strong>Cancel</strong> button to close the document without making "
                     "any changes.");
    question.buttonTitles = {TLMLocalized("Update"), TLMLocalized("Cancel")};
    question.returnButton = 0;
    question.escapeButton = 1;
    return QVPromptUser(question) == 0;
}

// Damaged documents: the alert that offers the repair of a working database that failed its
// integrity check, the repair itself with the list of what it could not keep (shown before the
// user agrees to go on), and the one-line summary of a document that the open logs for support.
// Everything here works on the working database; the package's database is left alone.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "foundation/identifiers/QVUIID.h"
#include "foundation/text/TLMLocalized.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Repair.h"
#include "store/upgrade/TLMDataVersion.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <optional>
#include <tuple>
#include <utility>

namespace {

// The data versions whose layout the repair knows.
constexpr qint64 oldestRepairableDataVersion = 11;

// The tables a repair may lose, in the order it tries them, with what the user is told of each;
// a table without a sentence is lost silently.
struct LosableTable
{
    const char *name;
    const char *sentence;
};
constexpr LosableTable losableTables[] = {
    {"accountpreferences", "Column layouts, the last selected Entry, and the last entered check number for "
                           "each Account will be reset."},
    {"folders", "Folders, where you've grouped or archived Entries, will be removed.  The Entries in each "
                "Folder will be moved back to their parent Account and won't be changed."},
    {"modifications", nullptr},
    {"preferreddebitdescriptions", "Debit Descriptions set up for autocompletion in each Account will be "
                                   "removed.  Your Entries won't be changed."},
    {"preferreddepositdescriptions", "Deposit Descriptions set up for autocompletion in each Account will "
                                     "be removed.  Your Entries won't be changed."},
    {"preferredfroms", "Froms set up for autocompletion in each Account will be removed.  Your Entries "
                       "won't be changed."},
    {"preferredtos", "Tos set up for autocompletion in each Account will be removed.  Your Entries won't "
                     "be changed."},
    {"synceddocuments", nullptr},
    {"types", "Types in each Account will be removed.  You'll need to re-create the Types in each of your "
              "Accounts, and any Entries that once had a Type will need to be assigned a new one."},
};

// What the repair does to the rows that named a lost table's records, as the user is told. An
// account lists only the entries in no folder, so without this the entries of a lost folder would
// stay in the file but in no register.
QVariantMap statementsForLostTables()
{
    const QString noFolder = QString::number(QVUIIDNullCreator);
    return {{QStringLiteral("folders"),
             QStringList{
                 // An entry in no folder has the null creator with a number of its own.
                 QStringLiteral("UPDATE entries SET folderCreator=%1, folderNumber=abs(random() % %1) "
                                "WHERE folderCreator IS NOT %1")
                     .arg(noFolder),
                 QStringLiteral("UPDATE accounts SET foldersOrder=NULL"),
             }}};
}

const LosableTable *losableTableNamed(const QString &name)
{
    for (const LosableTable &table : losableTables) {
        if (name.compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

void addError(const char *name, const QString &details = QString())
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

QString applicationName()
{
    return TLMLocalized("Tallomir");
}

// The version text of the program that last wrote the database at the path, empty when none is
// stored (a new document before its first save); nullopt, with the failure in the current scope,
// when it cannot be read.
std::optional<QString> storedAppVersion(const QString &path)
{
    sqlite3 *database = nullptr;
    if (QVsqlite3_open_v2_andAddError(path, &database, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        std::ignore = QVsqlite3_close(database); // best effort: a failed open holds nothing
        return std::nullopt;
    }
    std::optional<QString> version;
    sqlite3_stmt *select = nullptr;
    if (QVsqlite3_prepare_v2_andAddError(database, "SELECT appVersion FROM general", -1, &select) ==
        SQLITE_OK) {
        const int stepped = QVsqlite3_step_andAddError(select);
        const auto *text =
            stepped == SQLITE_ROW ? reinterpret_cast<const char *>(sqlite3_column_text(select, 0)) : nullptr;
        if (stepped == SQLITE_ROW || stepped == SQLITE_DONE)
            version = text ? QString::fromUtf8(text) : QString();
    }
    QVsqlite3_finalize(select);
    // Best effort: a read-only connection that will not close has changed nothing.
    std::ignore = QVsqlite3_close_andAddError(database);
    return version;
}

// The answers of an alert whose buttons are the choice, "Restore Backup..." and "Cancel".
enum DamageChoice : qint64 { choose = 0, restoreBackup = 1, cancel = 2 };

QVPrompt damageChoicePrompt(const QString &statement, const QString &message, const char *choice)
{
    QVPrompt prompt;
    prompt.statement = statement;
    prompt.message = message;
    prompt.buttonTitles = {TLMLocalized(choice), TLMLocalized("Restore Backup..."), TLMLocalized("Cancel")};
    prompt.returnButton = choose;
    prompt.escapeButton = cancel;
    return prompt;
}

// The first column of the one row of `sql`; nullopt, with the failure in the current scope when
// there was one, when the statement fails or gives no row.
template <typename Read> auto firstValue(sqlite3 *database, const char *sql, Read read)
{
    using Value = decltype(read(static_cast<sqlite3_stmt *>(nullptr)));
    std::optional<Value> value;
    sqlite3_stmt *statement = nullptr;
    if (QVsqlite3_prepare_v2(database, sql, -1, &statement) != SQLITE_OK) {
        addError("unableToPrepareDatabaseStatement", QVsqlite3_statementErrorDetails(sql, database));
    } else if (const int stepped = QVsqlite3_step(statement); stepped == SQLITE_ROW) {
        value = read(statement);
    } else if (stepped != SQLITE_DONE) {
        addError("unableToStepDatabaseStatement", QVsqlite3_statementErrorDetails(sql, database));
    }
    QVsqlite3_finalize(statement);
    return value;
}

// A count as SQLite writes it; empty when it has no text.
QString countText(sqlite3_stmt *statement)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

int32_t TLMAccountsDocument::presentDocumentIsDamaged()
{
    const std::optional<QString> storedVersion = storedAppVersion(m_workingDatabasePath);
    if (!storedVersion)
        return 0;
    const QString documentPath = fileURL().toLocalFile();
    const QString repairText = QVFormat(
        TLMLocalized("Repairing may reset or remove some data.  You'll see a summary of what can't be "
                     "preserved before any changes are made.\n\nClick the Repair button to try to repair the "
                     "document, click the Restore Backup... button to restore a recent automatic backup, or "
                     "click the Cancel button to close the document without making any changes.\n\nIf you'd "
                     "like to restore your own backup, the full path to the document is \"%s\"."),
        QString::fromLocal8Bit(QFile::encodeName(documentPath)));
    QString message;
    // Whether the damage can be repaired is the data version's to say (repairDocument): a document
    // that no version has saved yet was made by this one.
    if (!storedVersion->isEmpty() &&
        storedVersion->compare(QStringLiteral(TALLOMIR_VERSION), Qt::CaseInsensitive) != 0) {
        QVLog(QStringLiteral("The database in the document \"%@\" suffered damage in version %@ or earlier."),
              documentPath, *storedVersion);
        message = QVFormat(QStringLiteral("%@\n\n%@"),
                           QVFormat(TLMLocalized("The damage in the document occurred while it was used with "
                                                 "a different version of %@.  This version may be able to "
                                                 "repair the document."),
                                    applicationName()),
                           repairText);
    } else {
        QVLog(QStringLiteral("The database in the document \"%@\" probably suffered damage in version %@."),
              documentPath, TLMAppVersionString());
        message = repairText;
    }
    const QVPrompt prompt = damageChoicePrompt(
        QVFormat(
            TLMLocalized("The document \"%@\" is damaged.  Would you like to try to repair the document?"),
            displayName()),
        message, "Repair");
    switch (QVPromptUser(prompt)) {
    case choose:
        return repairDocument();
    case restoreBackup:
        return restoreRecentAutomaticBackup();
    case cancel:
        return -1;
    default:
        // No one could be asked.
        return 0;
    }
}

int32_t TLMAccountsDocument::repairDocument()
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    const auto fail = [&](const QString &reason) {
        addError("unableToRepairDatabase",
                 QVFormat(QStringLiteral("%@\n%@:  %@"), reason, TLMLocalized("Document"), displayName()));
        addError("unableToRepairDocument");
        errors.endErrorScope(scope);
        return 0;
    };

    const qint64 dataVersion = TLMReadDataVersionAtPath(m_workingDatabasePath);
    if (dataVersion < oldestRepairableDataVersion || dataVersion > TLMCurrentDataVersion)
        return fail(QVFormat(TLMLocalized("The database version in this document, %i, isn't one this version "
                                          "of %@ can repair."),
                             int(dataVersion), applicationName()));

    QStringList optionalTables;
    for (const LosableTable &table : losableTables)
        optionalTables.append(QString::fromLatin1(table.name));
    // The repair needs the file to itself.
    if (!closeDatabase())
        return fail(TLMLocalized("The database in this document can't be repaired."));
    const QVariantMap result = QVSQLite3RepairDatabase(
        m_workingDatabasePath,
        {{k_QVsqlite3_DatabaseRepair_OptionalTables, optionalTables},
         {k_QVsqlite3_DatabaseRepair_StatementsForSkippedTables, statementsForLostTables()}});
    if (!result.value(k_QVsqlite3_DatabaseRepair_Succeeded).toBool())
        return fail(TLMLocalized("The database in this document can't be repaired."));

    QStringList sentences;
    for (const QString &table :
         result.value(k_QVsqlite3_DatabaseRepair_SkippedOptionalTables).toStringList()) {
        const LosableTable *losable = losableTableNamed(table);
        if (losable && losable->sentence)
            sentences.append(TLMLocalized(losable->sentence));
    }

    if (sentences.isEmpty()) {
        QVShowOKAlert(QVFormat(TLMLocalized("The document \"%@\" has been repaired."), displayName()),
                      TLMLocalized("No data was lost during the repair."));
        errors.endErrorScope(scope);
        return 1;
    }

    QString message = QVFormat(QStringLiteral("%@\n\n"), TLMLocalized("The following can't be preserved:"));
    for (const QString &sentence : std::as_const(sentences))
        message += QVFormat(QStringLiteral("\u2022 %@\n\n"), sentence);
    message +=
        TLMLocalized("Click the OK button to complete the repairs and open the document, click the "
                     "Restore Backup... button to restore a recent automatic backup, or click the Cancel "
                     "button to close the document without making any changes.");
    const QVPrompt prompt = damageChoicePrompt(
        QVFormat(TLMLocalized("The document \"%@\" can be repaired with some data loss.  Are you sure you "
                              "want to continue?"),
                 displayName()),
        message, "OK");
    const qint64 answer = QVPromptUser(prompt);
    if (answer == restoreBackup) {
        const int32_t restored = restoreRecentAutomaticBackup();
        errors.endErrorScope(scope);
        return restored;
    }
    errors.endErrorScope(scope);
    // Only the user's OK keeps the repair; the package has not been touched either way.
    return answer == choose ? 1 : -1;
}

QString TLMAccountsDocument::diagnosticsStringForSupport()
{
    sqlite3 *handle = database();
    if (!handle) {
        QVLog(QStringLiteral("Unable to access database to create diagnostics string for support."));
        addError("unableToOpenDatabase");
        return QString();
    }
    QString line;
    const auto appendCount = [&](const char *sql, const char *format, bool whenZero) {
        const std::optional<QString> count = firstValue(handle, sql, countText);
        if (!count)
            return false;
        if (!count->isEmpty() && (whenZero || *count != QLatin1String("0")))
            line += QVFormat(QString::fromLatin1(format), *count);
        return true;
    };
    const auto separate = [&] {
        if (!line.isEmpty())
            line += QStringLiteral(", ");
    };
    if (!appendCount("SELECT count() FROM accounts", "Accounts:  %@", true) ||
        !appendCount("SELECT count() FROM accounts WHERE hidden = 1", " (%@ hidden)", false) ||
        !appendCount("SELECT count() FROM accounts WHERE excludedFromAllAccounts = 1", " (%@ excluded)",
                     false) ||
        !appendCount("SELECT count() FROM accounts WHERE schedulesDisabled = 1", " (%@ Schedules disabled)",
                     false))
        return QString();
    // The count and both latest values in one pass over the entries, which no index orders by
    // either latest value: a count of its own would read an index of every entry as well.
    const auto entryValues =
        firstValue(handle, "SELECT count(), MAX(modifiedDate), MAX(date) FROM entries", [](sqlite3_stmt *s) {
            return std::tuple(countText(s), sqlite3_column_double(s, 1), sqlite3_column_int64(s, 2));
        });
    if (!entryValues)
        return QString();
    const auto &[entries, lastChange, lastDate] = *entryValues;
    separate();
    line += QVFormat(QStringLiteral("Entries:  %@"), entries);
    if (lastChange != 0) {
        separate();
        line += QVFormat(QStringLiteral("Last Entry Change:  %i"),
                         QVNSDateAdditions::dateNumber(QVDateWithTimeIntervalSinceReferenceDate(lastChange)));
    }
    if (lastDate != 0) {
        separate();
        line += QVFormat(QStringLiteral("Last Entry Date:  %i"), int(lastDate));
    }
    return line;
}

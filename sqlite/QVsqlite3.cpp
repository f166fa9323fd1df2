/*
 * Wraps the SQLite calls so that null handles give an error code and failures can be reported to
 * the calling thread's error controller. The plain and _andAddError forms of open, close and
 * integrity check share one helper each, told apart by a flag; prepare, step and exec instead have
 * a reporting form that calls the plain one and then looks at its result. Every wrapped open
 * passes through the defensive configuration before the caller gets a usable connection. A
 * connection opened here should also be closed here, because closing first releases the statements
 * cached for it. The file check and the schema copy are built from these same wrappers.
 */
#include "sqlite/QVsqlite3.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "foundation/text/TLMLocalized.h"
#include "sqlite/QVsqlite3StatementCache.h"

#include <sqlite3.h>

#include <tuple>

namespace {

// SQLite keeps only the message of the connection's most recent call, so this has to be read
// before anything else runs on that connection.
const char *messageOf(sqlite3 *database)
{
    return database ? sqlite3_errmsg(database) : "no database";
}

// One titled error, logged, without message or icon.
void addTitledError(const char *title, const QString &details)
{
    QVErrorController::errorControllerForCurrentThread().addErrorWithTitle(TLMLocalized(title), QString(),
                                                                           details, QVariant(), true);
}

QString statementDetails(const char *sql, sqlite3 *database)
{
    return QVFormat(QStringLiteral("%@:  %s\n\n%@:  %s"), TLMLocalized("Statement"), sql ? sql : "",
                    TLMLocalized("Error"), messageOf(database));
}

// Runs open, busy timeout and configuration in turn, each only if the one before succeeded. When
// sqlite3_open_v2 itself fails, `*database` may still hold a handle, which the caller must close.
int openDatabase(const char *wrapperName, const QString &path, sqlite3 **database, int flags, bool addError)
{
    QVLog(QStringLiteral("%s:  %s"), wrapperName, path);
    int result = sqlite3_open_v2(path.toUtf8().constData(), database, flags, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_busy_timeout(*database, QVsqlite3BusyTimeoutMilliseconds);
    if (result == SQLITE_OK && !QVsqlite3_configureForeignDatabase(*database)) {
        // A file that cannot be opened safely is not opened at all.
        QVLog(QStringLiteral("Unable to open database %s safely"), path);
        // The handle is closed and cleared here, so the caller gets null and cannot go on with an
        // unconfigured connection. The configuration answers only true or false, hence the general
        // SQLITE_ERROR.
        sqlite3_close(*database);
        *database = nullptr;
        result = SQLITE_ERROR;
    }
    if (result != SQLITE_OK) {
        QVLog(QStringLiteral("Unable to open database %s (%i)"), path, result);
        if (addError)
            addTitledError("Unable to open a database.",
                           QVFormat(QStringLiteral("%@:  %s"), TLMLocalized("Database"), path));
    }
    return result;
}

int closeDatabase(const char *wrapperName, sqlite3 *database, bool addError)
{
    // The name belongs to the connection, so it is copied into `file` before the close; the error
    // text below still needs it.
    const char *fileName = database ? sqlite3_db_filename(database, "main") : nullptr;
    const QString file = QString::fromUtf8(fileName ? fileName : "");
    QVLog(QStringLiteral("%s:  %s"), wrapperName, file);
    // sqlite3_close answers SQLITE_BUSY and leaves the connection open while any prepared
    // statement remains, so the cached ones have to go first.
    QVsqlite3FinalizeCachedStatements(database);
    const int result = sqlite3_close(database);
    if (result != SQLITE_OK) {
        // A failed close leaves the connection alive, which is why its message can still be read
        // here.
        QVLog(QStringLiteral("%s (%i)"), messageOf(database), result);
        if (addError)
            addTitledError("Unable to close a database.",
                           QVFormat(QStringLiteral("%@:  %s\n%@:  %s (%i)"), TLMLocalized("Database"), file,
                                    TLMLocalized("Error"), messageOf(database), result));
    }
    return result;
}

bool integrityCheck(sqlite3 *database, const QString &name, bool quick, bool addError)
{
    const QString pragma = quick ? QStringLiteral("quick_check") : QStringLiteral("integrity_check");
    QString sql;
    if (name.isEmpty()) {
        sql = QVFormat(QStringLiteral("pragma %@"), pragma);
    } else {
        sql = QVFormat(QStringLiteral("pragma %@.%@"), QString::fromUtf8(QVsqlite3_quotedIdentifier(name)),
                       pragma);
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int prepared = addError
                             ? QVsqlite3_prepare_v2_andAddError(database, text.constData(), -1, &statement)
                             : QVsqlite3_prepare_v2(database, text.constData(), -1, &statement);
    if (prepared != SQLITE_OK) {
        if (name.isEmpty())
            QVLog(QStringLiteral("Unable to perform integrity check because:  %s"), messageOf(database));
        else
            QVLog(QStringLiteral("Unable to perform integrity check for %@ because:  %s"), name,
                  messageOf(database));
        QVsqlite3_finalize(statement);
        return false;
    }
    bool ok = false;
    const int stepped = addError ? QVsqlite3_step_andAddError(statement) : QVsqlite3_step(statement);
    if (stepped == SQLITE_ROW) {
        // Only the first row matters: an intact database answers with the single row "ok", while a
        // damaged one begins with the description of a problem.
        const unsigned char *answer = sqlite3_column_text(statement, 0);
        ok = answer && qstrcmp(reinterpret_cast<const char *>(answer), "ok") == 0;
    }
    QVsqlite3_finalize(statement);
    return ok;
}

bool integrityCheckFile(const QString &path, bool quick, bool addError,
                        const std::atomic<bool> *stop = nullptr)
{
    // A check stopped before it begins does not even open the file.
    if (stop && stop->load())
        return false;
    sqlite3 *database = nullptr;
    const int opened = addError ? QVsqlite3_open_v2_foreign_andAddError(path, &database, SQLITE_OPEN_READONLY)
                                : QVsqlite3_open_v2_foreign(path, &database, SQLITE_OPEN_READONLY);
    if (opened != SQLITE_OK) {
        // After a failed open the handle is either null, which sqlite3_close accepts, or a
        // connection that still has to be released.
        sqlite3_close(database);
        return false;
    }
    // SQLite calls the handler about once per 10000 virtual machine instructions, so a stop takes
    // effect within that much work. The flag is read until the connection closes and must outlive
    // this call; the const_cast only fits the void pointer, as the handler just loads the value.
    if (stop) {
        // A non-zero answer interrupts the statement, which then answers no "ok".
        sqlite3_progress_handler(
            database, 10000,
            [](void *flag) { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic<bool> *>(stop));
    }
    const bool ok = integrityCheck(database, QString(), quick, addError);
    // Best effort: the answer is the check's; a read-only connection that fails to close has
    // changed nothing, and the close adds its own error.
    if (addError)
        std::ignore = QVsqlite3_close_andAddError(database);
    else
        sqlite3_close(database);
    return ok;
}

// Only plain table and index definitions are copied: no views, triggers or virtual tables.
bool isCopyableSchemaText(const QString &sql)
{
    // The word after CREATE decides: "CREATE UNIQUE INDEX a ON b(c)" matches, while "CREATE
    // VIRTUAL TABLE" and "CREATE TRIGGER" do not.
    static const QRegularExpression pattern(QStringLiteral("^\\s*CREATE\\s+(TABLE|(UNIQUE\\s+)?INDEX)\\s"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(sql).hasMatch();
}

// Judges what SQLite left unread after the first statement. A null or empty tail passes, as does
// "; "; with "; DROP TABLE a" the loop stops at the D and the answer is false.
bool isOnlyWhitespaceOrSemicolons(const char *text)
{
    for (; text && *text; ++text) {
        // The cast keeps bytes above 127 from turning into negative values.
        if (*text != ';' && !QChar::isSpace(uchar(*text)))
            return false;
    }
    return true;
}

} // namespace

int QVsqlite3_open_v2(const QString &path, sqlite3 **database, int flags)
{
    return openDatabase("QVsqlite3_open_v2", path, database, flags, false);
}

int QVsqlite3_open_v2_andAddError(const QString &path, sqlite3 **database, int flags)
{
    return openDatabase("QVsqlite3_open_v2_andAddError", path, database, flags, true);
}

// Behaves exactly as QVsqlite3_open_v2; only the name written to the log differs.
int QVsqlite3_open_v2_foreign(const QString &path, sqlite3 **database, int flags)
{
    return openDatabase("QVsqlite3_open_v2_foreign", path, database, flags, false);
}

int QVsqlite3_open_v2_foreign_andAddError(const QString &path, sqlite3 **database, int flags)
{
    return openDatabase("QVsqlite3_open_v2_foreign_andAddError", path, database, flags, true);
}

bool QVsqlite3_configureProcess()
{
    return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

bool QVsqlite3_configureForeignDatabase(sqlite3 *database)
{
    if (!database)
        return false;
    // Both start at the opposite of the wanted value. SQLite writes the setting in force back into
    // them, so the final comparison passes only if it really reported 1 and 0.
    int defensive = 0;
    int trusted = 1;
    const bool configured =
        sqlite3_db_config(database, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) == SQLITE_OK &&
        sqlite3_db_config(database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted) == SQLITE_OK;
    return configured && defensive == 1 && trusted == 0;
}

int QVsqlite3_prepare_v2(sqlite3 *database, const char *sql, int length, sqlite3_stmt **statement,
                         const char **tail)
{
    // The statement is cleared so that callers can finalize it whatever the result; `tail` is left
    // as it was.
    if (!database || !sql) {
        *statement = nullptr;
        return SQLITE_MISUSE;
    }
    return sqlite3_prepare_v2(database, sql, length, statement, tail);
}

int QVsqlite3_prepare_v2_andAddError(sqlite3 *database, const char *sql, int length, sqlite3_stmt **statement,
                                     const char **tail)
{
    const int result = QVsqlite3_prepare_v2(database, sql, length, statement, tail);
    if (result != SQLITE_OK) {
        // A negative length means the text runs to its terminator. Otherwise only the part SQLite
        // was given is reported: length 6 of "SELECT 1" shows "SELECT".
        const QByteArray text = length < 0 ? QByteArray(sql ? sql : "") : QByteArray(sql, length);
        addTitledError("Unable to prepare a database statement.",
                       statementDetails(text.constData(), database));
    }
    return result;
}

int QVsqlite3_step(sqlite3_stmt *statement)
{
    return statement ? sqlite3_step(statement) : SQLITE_MISUSE;
}

int QVsqlite3_step_andAddError(sqlite3_stmt *statement)
{
    const int result = QVsqlite3_step(statement);
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        // The SQL text and the connection are taken from the statement itself, so callers need not
        // pass them; a null statement is reported with "no database".
        addTitledError("Unable to process database data.",
                       statementDetails(statement ? sqlite3_sql(statement) : "",
                                        statement ? sqlite3_db_handle(statement) : nullptr));
    }
    return result;
}

// A message SQLite stores in `errorMessage` is the caller's to release with sqlite3_free. For a
// null database or text nothing is stored there.
int QVsqlite3_exec(sqlite3 *database, const char *sql, QVsqlite3_callback callback, void *context,
                   char **errorMessage)
{
    if (!database || !sql)
        return SQLITE_MISUSE;
    return sqlite3_exec(database, sql, callback, context, errorMessage);
}

QVsqlite3StatementPointer QVsqlite3_prepareQuietly(sqlite3 *database, const QByteArray &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(database, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    // The pointer carries sqlite3_finalize as its deleter and does not call it for null.
    return QVsqlite3StatementPointer(statement, sqlite3_finalize);
}

int QVsqlite3_exec_andAddError(sqlite3 *database, const char *sql)
{
    const int result = QVsqlite3_exec(database, sql);
    if (result != SQLITE_OK)
        addTitledError("Unable to process database data.", statementDetails(sql, database));
    return result;
}

int QVsqlite3_close(sqlite3 *database)
{
    return closeDatabase("QVsqlite3_close", database, false);
}

int QVsqlite3_close_andAddError(sqlite3 *database)
{
    return closeDatabase("QVsqlite3_close_andAddError", database, true);
}

// Null is accepted and does nothing, so failure paths can call this without a test. The result
// repeats the error of the statement's last step, if it had one; the statement is released either
// way.
int QVsqlite3_finalize(sqlite3_stmt *statement)
{
    return sqlite3_finalize(statement);
}

bool QVsqlite3_integrityCheck(sqlite3 *database, const QString &name, bool quick)
{
    return integrityCheck(database, name, quick, false);
}

bool QVsqlite3_integrityCheck_andAddError(sqlite3 *database, const QString &name, bool quick)
{
    return integrityCheck(database, name, quick, true);
}

bool QVsqlite3_integrityCheckFile(const QString &path, bool quick)
{
    return integrityCheckFile(path, quick, false);
}

bool QVsqlite3_integrityCheckFile_andAddError(const QString &path, bool quick)
{
    return integrityCheckFile(path, quick, true);
}

bool QVsqlite3_integrityCheckFileUnlessStopped(const QString &path, bool quick, const std::atomic<bool> &stop)
{
    return integrityCheckFile(path, quick, false, &stop);
}

bool QVsqlite3_copySchema(sqlite3 *source, sqlite3 *destination)
{
    sqlite3_stmt *schema = nullptr;
    // The escape makes the underscore literal instead of a one-character wildcard:
    // `sqlite_sequence` is left out, but a table called `sqlites` is copied. Rowid order normally
    // brings a table before the indexes made on it.
    if (QVsqlite3_prepare_v2(source,
                             "SELECT sql FROM sqlite_master WHERE type IN ('table','index') AND "
                             "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                             -1, &schema) != SQLITE_OK) {
        QVsqlite3_finalize(schema);
        return false;
    }
    int stepped;
    while ((stepped = QVsqlite3_step(schema)) == SQLITE_ROW) {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(schema, 0));
        // Indexes that SQLite makes for constraints have no text; they come into being with their
        // table.
        if (!text || !*text)
            continue;
        if (!isCopyableSchemaText(QString::fromUtf8(text))) {
            QVLog(QStringLiteral("Skipped schema statement:  %s"), text);
            continue;
        }
        // Exactly one statement per schema row: text after the first statement is refused.
        sqlite3_stmt *create = nullptr;
        const char *tail = nullptr;
        // Preparing compiles only the first statement and changes nothing in the destination.
        // `tail` then points into `text` just behind it, so the rest can be judged before the step
        // below creates anything.
        int result = QVsqlite3_prepare_v2(destination, text, -1, &create, &tail);
        if (result == SQLITE_OK && !isOnlyWhitespaceOrSemicolons(tail)) {
            QVLog(QStringLiteral("Skipped schema text holding more than one statement:  %s"), text);
        } else if (result == SQLITE_OK) {
            result = QVsqlite3_step(create);
            if (result != SQLITE_DONE)
                QVLog(QStringLiteral("%s"), messageOf(destination));
        } else {
            QVLog(QStringLiteral("%s"), messageOf(destination));
        }
        // Reached on each of the three branches, so no statement stays open on the destination.
        QVsqlite3_finalize(create);
    }
    QVsqlite3_finalize(schema);
    // Reflects only the reading of the source: a definition that failed in the destination has
    // been logged and does not turn this false.
    return stepped == SQLITE_DONE;
}

QByteArray QVsqlite3_quotedIdentifier(const QString &name)
{
    QByteArray quoted = name.toUtf8();
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too. The name a"b becomes "a""b".
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

qint64 QVsqlite3_columnIndexWithName(sqlite3_stmt *statement, const QString &name)
{
    // A null statement counts as having no columns, so the search falls through to QVNotFound.
    const int count = statement ? sqlite3_column_count(statement) : 0;
    for (int i = 0; i < count; ++i) {
        const char *column = sqlite3_column_name(statement, i);
        // The comparison respects letter case, unlike SQLite's own matching of column names: `ID`
        // does not find `id`.
        if (column && QString::fromUtf8(column) == name)
            return i;
    }
    return QVNotFound;
}

void QVsqlite3_logCallback(void *, int code, const char *message)
{
    // SQLITE_WARNING_AUTOINDEX is an extended code, 284 (28 + 256), so this equality drops that
    // notice alone and lets other warnings through.
    if (!message || code == SQLITE_WARNING_AUTOINDEX)
        return;
    // SQLite forbids a log callback to call back into the library, so nothing here may use a
    // connection.
    QVLog(QStringLiteral("SQLite3 error:  %i\n%s"), code, message);
}

QString QVsqlite3_statementErrorDetails(const char *sql, sqlite3 *database)
{
    return statementDetails(sql, database);
}

#include "sqlite/QVsqlite3Repair.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/identifiers/QVKitNames.h"
#include "foundation/text/TLMLocalized.h"
#include "sqlite/QVsqlite3.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <tuple>

#include <unistd.h>

namespace {

constexpr const char *repairedDatabaseName = "repairedDatabase";

void addError(const char *name, const QString &details)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

QString fileOperationDetails(const QString &source, const QString &destination, const QVError &error)
{
    return QVFormat(QStringLiteral("%@:  %@\n%@:  %@\n\n%@"), TLMLocalized("Source"), source,
                    TLMLocalized("Destination"), destination, error.localizedDescription());
}

QStringList stringListOption(const QVariantMap &options, const QString &key)
{
    return options.value(key).toStringList();
}

bool containsIgnoringCase(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// SQLite's own tables, and those of its extensions, are the library's to make.
bool isInternalTable(const QString &name)
{
    return name.startsWith(QLatin1String("sql"));
}

// The path of `path` with `infix` before its extension: "Accounts.db" gives "Accounts.<infix>.db".
QString pathWithInfix(const QString &path, const QString &infix)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString name = info.fileName();
    const QString stem = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return info.dir().filePath(stem + QLatin1Char('.') + infix +
                               (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

// One repair: the connections, statement and files it made, released on every way out.
class Repair
{
public:
    Repair(const QString &path, const QVariantMap &options)
        : m_path(path), m_skipTables(stringListOption(options, k_QVsqlite3_DatabaseRepair_SkipTables)),
          m_optionalTables(stringListOption(options, k_QVsqlite3_DatabaseRepair_OptionalTables)),
          m_statementsForSkippedTables(
              options.value(k_QVsqlite3_DatabaseRepair_StatementsForSkippedTables).toMap())
    {
    }
    Repair(const Repair &) = delete;
    Repair &operator=(const Repair &) = delete;

    ~Repair()
    {
        QVsqlite3_finalize(m_statement);
        // Best effort: a connection still open here belongs to a repair that failed already.
        std::ignore = QVsqlite3_close(m_damaged);
        std::ignore = QVsqlite3_close(m_fresh);
        // Best effort: whatever is left goes with the run's temporary folder.
        std::ignore = QVFileManagerPrivate::removeItem(m_freshPath);
        std::ignore = QVFileManagerPrivate::removeItem(m_repairedPath);
    }

    bool run()
    {
        QVLog(QStringLiteral("Attempting to repair database:  %@"), m_path);
        logTableList("Skipping tables:", m_skipTables);
        logTableList("Optional tables:", m_optionalTables);
        return openDatabases() && copySchema() && listRequiredTables() && attachFreshDatabase() &&
               salvageRequiredTables() && salvageOptionalTables() && finishFreshDatabase() && putInPlace();
    }

    const QStringList &skippedOptionalTables() const { return m_skippedOptionalTables; }

private:
    static void logTableList(const char *heading, const QStringList &names)
    {
        if (names.isEmpty())
            return;
        QVLog(QString::fromLatin1(heading));
        for (const QString &name : names)
            QVLog(QStringLiteral("\t%@"), name);
    }

    // "unableToExecDatabaseStatement" with the statement and the connection's message.
    static bool execOrAddError(sqlite3 *database, const QByteArray &sql)
    {
        if (QVsqlite3_exec(database, sql.constData()) == SQLITE_OK)
            return true;
        addError("unableToExecDatabaseStatement", QVsqlite3_statementErrorDetails(sql.constData(), database));
        return false;
    }

    bool openDatabases()
    {
        // The file came from outside the program's own writes: its schema is not trusted.
        if (QVsqlite3_open_v2_foreign_andAddError(m_path, &m_damaged, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            return false;
        const QString folder = QVTemporaryDirectory();
        if (folder.isEmpty())
            return false;
        m_freshPath = QDir(folder).filePath(QVCreateUUIDString());
        return QVsqlite3_open_v2_andAddError(m_freshPath, &m_fresh,
                                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) == SQLITE_OK;
    }

    // The new file is scratch until it is copied and synced into place: a crash loses nothing but
    // the repair, so its writes need neither syncs nor a journal on disk.
    static void writeWithoutSyncs(sqlite3 *database, const char *schema)
    {
        const QByteArray sql =
            QByteArray("PRAGMA ") + schema + ".synchronous=OFF; PRAGMA " + schema + ".journal_mode=MEMORY";
        std::ignore = QVsqlite3_exec(database, sql.constData()); // best effort: only slower without
    }

    bool copySchema()
    {
        writeWithoutSyncs(m_fresh, "main");
        if (!QVsqlite3_copySchema(m_damaged, m_fresh)) {
            addError("unableToConfigureNewDatabase",
                     QVFormat(QStringLiteral("%@:  %@"), TLMLocalized("Database"), m_freshPath));
            return false;
        }
        if (!setIndexesAside())
            return false;
        const bool closed = QVsqlite3_close_andAddError(m_fresh) == SQLITE_OK;
        m_fresh = nullptr;
        return closed;
    }

    // The copied rows must not bring the damaged file's index entries along (the copy of a whole
    // table takes them over as they are): the new file's indexes are dropped before the rows come
    // and made again from the rows afterwards, which also costs half of filling them and then
    // rebuilding them. Indexes SQLite makes for constraints cannot be dropped; they are rebuilt.
    bool setIndexesAside()
    {
        static const char sql[] = "SELECT name,sql FROM sqlite_master WHERE type='index' ORDER BY rowid";
        sqlite3_stmt *indexes = nullptr;
        if (QVsqlite3_prepare_v2(m_fresh, sql, -1, &indexes) != SQLITE_OK) {
            addError("unableToPrepareDatabaseStatement", QVsqlite3_statementErrorDetails(sql, m_fresh));
            QVsqlite3_finalize(indexes);
            return false;
        }
        QStringList names;
        int result;
        while ((result = QVsqlite3_step(indexes)) == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(indexes, 0));
            const auto *definition = reinterpret_cast<const char *>(sqlite3_column_text(indexes, 1));
            if (!name)
                continue;
            if (definition) {
                names.append(QString::fromUtf8(name));
                m_indexDefinitions.append(QByteArray(definition));
            } else {
                m_constraintIndexes.append(QString::fromUtf8(name));
            }
        }
        if (result != SQLITE_DONE)
            addError("unableToStepDatabaseStatement", QVsqlite3_statementErrorDetails(sql, m_fresh));
        QVsqlite3_finalize(indexes);
        if (result != SQLITE_DONE)
            return false;
        for (const QString &name : std::as_const(names)) {
            if (!execOrAddError(m_fresh, "DROP INDEX main." + QVsqlite3_quotedIdentifier(name)))
                return false;
        }
        return true;
    }

    // The indexes built from the rows now in the new file.
    bool rebuildIndexes()
    {
        for (const QByteArray &definition : std::as_const(m_indexDefinitions)) {
            if (!execOrAddError(m_fresh, definition))
                return false;
        }
        for (const QString &name : std::as_const(m_constraintIndexes)) {
            if (!execOrAddError(m_fresh, "REINDEX main." + QVsqlite3_quotedIdentifier(name)))
                return false;
        }
        return true;
    }

    // Every table of the damaged file but SQLite's own and those of the options, in name order.
    bool listRequiredTables()
    {
        static const char sql[] = "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name";
        if (QVsqlite3_prepare_v2(m_damaged, sql, -1, &m_statement) != SQLITE_OK) {
            addError("unableToPrepareDatabaseStatement", QVsqlite3_statementErrorDetails(sql, m_damaged));
            return false;
        }
        int result;
        while ((result = QVsqlite3_step(m_statement)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, 0));
            const QString name = QString::fromUtf8(text ? text : "");
            if (!isInternalTable(name) && !containsIgnoringCase(m_skipTables, name) &&
                !containsIgnoringCase(m_optionalTables, name))
                m_requiredTables.append(name);
        }
        if (result != SQLITE_DONE)
            addError("unableToStepDatabaseStatement", QVsqlite3_statementErrorDetails(sql, m_damaged));
        QVsqlite3_finalize(m_statement);
        m_statement = nullptr;
        return result == SQLITE_DONE;
    }

    // The path is a bound value, whatever characters it holds.
    bool attachFreshDatabase()
    {
        const QByteArray sql = QByteArray("ATTACH DATABASE ? AS ") + repairedDatabaseName;
        const QByteArray path = QFile::encodeName(m_freshPath);
        sqlite3_stmt *attach = nullptr;
        const bool attached =
            QVsqlite3_prepare_v2(m_damaged, sql.constData(), -1, &attach) == SQLITE_OK &&
            sqlite3_bind_text(attach, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
            QVsqlite3_step(attach) == SQLITE_DONE;
        if (!attached)
            addError("unableToExecDatabaseStatement",
                     QVsqlite3_statementErrorDetails(sql.constData(), m_damaged));
        QVsqlite3_finalize(attach);
        if (attached)
            writeWithoutSyncs(m_damaged, repairedDatabaseName);
        return attached;
    }

    // Rows only: the statement names both tables by schema, so nothing but the two tables of that
    // name is read or written, and the fresh file holds no trigger that a write could fire.
    static QByteArray salvageStatement(const QString &table)
    {
        const QByteArray quoted = QVsqlite3_quotedIdentifier(table);
        return QByteArray("INSERT INTO ") + repairedDatabaseName + '.' + quoted + " SELECT * FROM main." +
               quoted;
    }

    bool salvageRequiredTables()
    {
        for (const QString &table : std::as_const(m_requiredTables)) {
            QVLog(QStringLiteral("Salvaging:  %@"), table);
            if (!execOrAddError(m_damaged, salvageStatement(table)))
                return false;
        }
        return true;
    }

    // A table that fails stays empty: one statement copies it whole or not at all.
    bool salvageOptionalTables()
    {
        for (const QString &table : std::as_const(m_optionalTables)) {
            if (isInternalTable(table))
                continue;
            QVLog(QStringLiteral("Salvaging (optional):  %@"), table);
            const QByteArray sql = salvageStatement(table);
            if (QVsqlite3_exec(m_damaged, sql.constData()) == SQLITE_OK) {
                QVLog(QStringLiteral("Successfully salvaged %@"), table);
                continue;
            }
            QVLog(QStringLiteral("Tried to salvage %@ but it didn't work out.  Sorry!\n\nError:  %s"), table,
                  sqlite3_errmsg(m_damaged));
            m_skippedOptionalTables.append(table);
        }
        return true;
    }

    bool finishFreshDatabase()
    {
        if (!execOrAddError(m_damaged, QByteArray("DETACH DATABASE ") + repairedDatabaseName))
            return false;
        const bool closed = QVsqlite3_close_andAddError(m_damaged) == SQLITE_OK;
        m_damaged = nullptr;
        if (!closed ||
            QVsqlite3_open_v2_andAddError(m_freshPath, &m_fresh, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            return false;
        writeWithoutSyncs(m_fresh, "main");
        if (!execOrAddError(m_fresh, "BEGIN") || !runStatementsForSkippedTables() || !rebuildIndexes() ||
            !execOrAddError(m_fresh, "COMMIT"))
            return false;
        const bool freshClosed = QVsqlite3_close_andAddError(m_fresh) == SQLITE_OK;
        m_fresh = nullptr;
        return freshClosed;
    }

    // What the caller gave for each skipped table, matched without regard to letter case.
    bool runStatementsForSkippedTables()
    {
        for (auto each = m_statementsForSkippedTables.cbegin(); each != m_statementsForSkippedTables.cend();
             ++each) {
            if (!containsIgnoringCase(m_skippedOptionalTables, each.key()))
                continue;
            for (const QString &statement : each.value().toStringList()) {
                if (!execOrAddError(m_fresh, statement.toUtf8()))
                    return false;
            }
        }
        return true;
    }

    // The repaired copy is made beside the damaged file and renamed over it, so that the path
    // always holds a whole file, damaged or repaired. The damaged file is kept under a second name
    // until the rename is done.
    bool putInPlace()
    {
        const QString unique = QVCreateUUIDString();
        const QString asidePath = pathWithInfix(m_path, unique);
        m_repairedPath = pathWithInfix(m_path, unique + QStringLiteral(".repaired"));
        QVError error;
        if (!QVNSFileManagerAdditions::moreCompatibleCopyItemAtPath(m_freshPath, m_repairedPath, &error)) {
            QVLog(QStringLiteral("%@"), error.description());
            addError("unableToCopyFile", fileOperationDetails(m_freshPath, m_repairedPath, error));
            return false;
        }
        // The repaired file keeps the damaged file's access: a working database stays private.
        QFile::setPermissions(m_repairedPath, QFile::permissions(m_path));
        if (!setAside(asidePath, &error)) {
            QVLog(QStringLiteral("%@"), error.description());
            addError("unableToMoveFile", fileOperationDetails(m_path, asidePath, error));
            return false;
        }
        if (!QVFileManagerPrivate::replaceItem(m_repairedPath, m_path, &error)) {
            QVLog(QStringLiteral("%@"), error.description());
            addError("unableToMoveFile", fileOperationDetails(m_repairedPath, m_path, error));
            // The damaged file never left its path; only its second name goes.
            std::ignore = QVFileManagerPrivate::removeItem(asidePath);
            return false;
        }
        QVError removal;
        if (!QVFileManagerPrivate::removeItem(asidePath, &removal))
            QVLog(QStringLiteral("%@"), removal.description());
        return true;
    }

    // A second name for the damaged file: a hard link, or a copy where the file system has none.
    bool setAside(const QString &asidePath, QVError *error) const
    {
        if (::link(QFile::encodeName(m_path).constData(), QFile::encodeName(asidePath).constData()) == 0)
            return true;
        return QVNSFileManagerAdditions::moreCompatibleCopyItemAtPath(m_path, asidePath, error);
    }

    const QString m_path;
    const QStringList m_skipTables;
    const QStringList m_optionalTables;
    const QVariantMap m_statementsForSkippedTables;
    QStringList m_requiredTables;
    // The new file's indexes: the definitions of those set aside while the rows come, and the names
    // of those that SQLite keeps for constraints.
    QList<QByteArray> m_indexDefinitions;
    QStringList m_constraintIndexes;
    QStringList m_skippedOptionalTables;
    sqlite3 *m_damaged = nullptr;
    sqlite3 *m_fresh = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_freshPath;
    QString m_repairedPath;
};

} // namespace

QVariantMap QVSQLite3RepairDatabase(const QString &path, const QVariantMap &options)
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("repairingDatabase"));
    bool succeeded = false;
    QStringList skipped;
    {
        Repair repair(path, options);
        succeeded = repair.run();
        skipped = repair.skippedOptionalTables();
    }
    errors.endErrorScope(scope);
    return {{k_QVsqlite3_DatabaseRepair_Succeeded, succeeded},
            {k_QVsqlite3_DatabaseRepair_SkippedOptionalTables, skipped}};
}

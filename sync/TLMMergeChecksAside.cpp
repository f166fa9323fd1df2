#include "sync/TLMMergeChecksAside.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "sync/TLMMergeInputCheck.h"
#include "sync/TLMMergeRun.h"

#include <QList>

#include <algorithm>
#include <thread>

#include <sqlite3.h>

namespace {

void addFileError(const char *name, const QString &path)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), path);
}

// Two checks, one per file, each on a thread of its own; their answers are read once both ended.
class CheckPair
{
public:
    CheckPair(std::function<bool()> receiving, std::function<bool()> incoming)
        : m_receiving([this, check = std::move(receiving)] { m_receivingPassed = check(); }),
          m_incoming([this, check = std::move(incoming)] { m_incomingPassed = check(); })
    {
    }
    ~CheckPair() { join(); }
    CheckPair(const CheckPair &) = delete;
    CheckPair &operator=(const CheckPair &) = delete;

    void join()
    {
        for (std::thread *thread : {&m_receiving, &m_incoming}) {
            if (thread->joinable())
                thread->join();
        }
    }
    bool receivingPassed() const { return m_receivingPassed; }
    bool incomingPassed() const { return m_incomingPassed; }

private:
    bool m_receivingPassed = false;
    bool m_incomingPassed = false;
    std::thread m_receiving;
    std::thread m_incoming;
};

// The full checks of the two files, each on a read-only connection and a thread of its own, so
// that the user waits for the longer of the two rather than both, and meanwhile for no work that
// can wait for them.
class InputChecks : public TLMMergeChecksAside
{
public:
    InputChecks(const QString &receivingPath, const QString &incomingPath)
        : m_receivingPath(receivingPath), m_incomingPath(incomingPath),
          m_checks([this] { return checkQuietly(m_receivingPath); },
                   [this] { return checkQuietly(m_incomingPath); })
    {
    }

    bool passed() override
    {
        m_checks.join();
        return m_checks.receivingPassed() && m_checks.incomingPassed();
    }

    // The receiving file's failure comes with the errors of its check, as when it ran here.
    void reportFailure() override
    {
        if (!m_checks.receivingPassed()) {
            std::ignore = TLMMergeCheckFileIntegrity(m_receivingPath, false, true); // for its errors
            QVLog(QStringLiteral("Database at %@ failed integrity check."), m_receivingPath);
            addFileError("unableToMergeDamagedDatabase", m_receivingPath);
        } else if (!m_checks.incomingPassed()) {
            QVLog(QStringLiteral("Sync database at %@ failed integrity check."), m_incomingPath);
            addFileError("unableToMergeDamagedDatabase", m_incomingPath);
        }
    }

private:
    // An exception must not leave a thread's function: it would end the program.
    static bool checkQuietly(const QString &path)
    {
        try {
            return TLMMergeCheckFileIntegrity(path, false, false);
        } catch (...) {
            return false;
        }
    }

    const QString m_receivingPath;
    const QString m_incomingPath;
    CheckPair m_checks;
};

// Every entry of an error list and of its scopes.
void collectEntries(const QVErrorEntryList &list, QSet<const QVErrorEntry *> &entries)
{
    for (const QVErrorEntryRef &entry : list) {
        entries.insert(entry.get());
        if (entry->isScope())
            collectEntries(*entry->errors, entries);
    }
}

// Takes out of the scopes of `list` every entry that is not in `kept`.
void removeEntriesAddedSince(const QVErrorEntryList &list, const QSet<const QVErrorEntry *> &kept)
{
    for (const QVErrorEntryRef &entry : list) {
        if (!entry->isScope())
            continue;
        entry->errors->removeIf([&](const QVErrorEntryRef &child) { return !kept.contains(child.get()); });
        removeEntriesAddedSince(*entry->errors, kept);
    }
}

// The quick check of one table of the file named `schema` and its indexes; with `reportErrors` a
// statement that cannot run adds its error.
bool quickCheckTable(sqlite3 *database, const QByteArray &schema, const QByteArray &table, bool reportErrors)
{
    const QByteArray sql = "PRAGMA " + QVsqlite3_quotedIdentifier(QString::fromUtf8(schema)) +
                           ".quick_check(" + QVsqlite3_quotedIdentifier(QString::fromUtf8(table)) + ")";
    sqlite3_stmt *statement = nullptr;
    const int prepared = reportErrors
                             ? QVsqlite3_prepare_v2_andAddError(database, sql.constData(), -1, &statement)
                             : QVsqlite3_prepare_v2(database, sql.constData(), -1, &statement);
    if (prepared != SQLITE_OK) {
        QVLog(QStringLiteral("Unable to perform integrity check for %@ because:  %s"),
              QString::fromUtf8(schema), sqlite3_errmsg(database));
        QVsqlite3_finalize(statement);
        return false;
    }
    bool passed = false;
    if ((reportErrors ? QVsqlite3_step_andAddError(statement) : QVsqlite3_step(statement)) == SQLITE_ROW) {
        const auto *answer = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        passed = answer && qstrcmp(answer, "ok") == 0;
    }
    QVsqlite3_finalize(statement);
    return passed;
}

// A quick check of one file halfway: `schema` names the file even when it is the connection's
// main one, since a check of no schema would check every attached file. The file passed its full
// check before the run wrote anything, so only the tables written since are read again, with
// their indexes; the whole file when those cannot be told.
bool quickCheckWritten(sqlite3 *database, const QByteArray &schema, const TLMMergeWrittenTableNames &tables,
                       bool reportErrors)
{
    if (!tables) {
        return reportErrors ? QVsqlite3_integrityCheck_andAddError(database, QString::fromUtf8(schema), true)
                            : QVsqlite3_integrityCheck(database, QString::fromUtf8(schema), true);
    }
    QList<QByteArray> sorted = tables->values();
    std::sort(sorted.begin(), sorted.end());
    return std::all_of(sorted.cbegin(), sorted.cend(), [&](const QByteArray &table) {
        return quickCheckTable(database, schema, table, reportErrors);
    });
}

// The midpoint checks of the two files, each on a read-only connection and a thread of its own,
// while the run goes on beside them. A failure is checked again on the run's connection, which
// still sees the files as the checks saw them, for the errors of its check.
class MidpointChecks : public TLMMergeChecksAside
{
public:
    MidpointChecks(TLMMergeRun &run, const QString &receivingPath, const QString &incomingPath,
                   const char *attachName, TLMMergeWrittenTableNames receivingTables,
                   TLMMergeWrittenTableNames incomingTables)
        : m_run(run), m_receivingPath(receivingPath), m_incomingPath(incomingPath), m_attachName(attachName),
          m_receivingTables(std::move(receivingTables)), m_incomingTables(std::move(incomingTables)),
          m_checks([this] { return checkQuietly(m_receivingPath, m_receivingTables); },
                   [this] { return checkQuietly(m_incomingPath, m_incomingTables); })
    {
    }

    bool passed() override
    {
        m_checks.join();
        return m_checks.receivingPassed() && m_checks.incomingPassed();
    }

    void reportFailure() override
    {
        if (!m_checks.receivingPassed()) {
            std::ignore =
                quickCheckWritten(m_run.database(), "main", m_receivingTables, true); // for its errors
            QVLog(QStringLiteral("Database failed midpoint integrity check."));
            addFileError("unableToMergeDamagedDatabase", m_receivingPath);
        } else if (!m_checks.incomingPassed()) {
            std::ignore = quickCheckWritten(m_run.database(), m_attachName, m_incomingTables, true);
            QVLog(QStringLiteral("Sync database failed midpoint integrity check."));
            addFileError("unableToMergeDamagedDatabase", m_incomingPath);
        }
    }

private:
    // An exception must not leave a thread's function: it would end the program.
    static bool checkQuietly(const QString &path, const TLMMergeWrittenTableNames &tables)
    {
        try {
            sqlite3 *database = nullptr;
            bool passed = false;
            if (QVsqlite3_open_v2_foreign(path, &database, SQLITE_OPEN_READONLY) == SQLITE_OK &&
                QVsqlite3_exec(database, "PRAGMA mmap_size = 1073741824") == SQLITE_OK)
                passed = quickCheckWritten(database, "main", tables, false);
            std::ignore = QVsqlite3_close(database); // best effort: read-only, nothing to lose
            return passed;
        } catch (...) {
            return false;
        }
    }

    TLMMergeRun &m_run;
    const QString m_receivingPath;
    const QString m_incomingPath;
    const QByteArray m_attachName;
    const TLMMergeWrittenTableNames m_receivingTables;
    const TLMMergeWrittenTableNames m_incomingTables;
    CheckPair m_checks;
};

} // namespace

std::unique_ptr<TLMMergeChecksAside> TLMMergeStartInputChecks(const QString &receivingPath,
                                                              const QString &incomingPath)
{
    return std::make_unique<InputChecks>(receivingPath, incomingPath);
}

std::unique_ptr<TLMMergeChecksAside>
TLMMergeStartMidpointChecks(TLMMergeRun &run, const QString &receivingPath, const QString &incomingPath,
                            const char *attachName, TLMMergeWrittenTableNames receivingTables,
                            TLMMergeWrittenTableNames incomingTables)
{
    return std::make_unique<MidpointChecks>(run, receivingPath, incomingPath, attachName,
                                            std::move(receivingTables), std::move(incomingTables));
}

bool TLMMergeRunBesideChecks(TLMMergeRun &run, TLMMergeChecksAside &checks, const char *settings,
                             const std::function<bool()> &work)
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    QSet<const QVErrorEntry *> entriesBefore;
    collectEntries(errors.errors(), entriesBefore);
    const bool worked = (!settings || run.exec(settings)) && run.exec("BEGIN") && work();
    if (!checks.passed()) {
        // Best effort: no page of the transaction has reached either file.
        if (!sqlite3_get_autocommit(run.database()))
            std::ignore = QVsqlite3_exec(run.database(), "ROLLBACK");
        removeEntriesAddedSince(errors.errors(), entriesBefore);
        run.forgetCancellation();
        checks.reportFailure();
        return false;
    }
    return worked && run.exec("COMMIT");
}

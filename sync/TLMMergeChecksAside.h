// Integrity checks of a merge's two files that run on threads and read-only connections of their
// own while the merge goes on beside them, so that the user waits for the longer of the two rather
// than for the checks and the work one after the other.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TLMMergeRun;

// The tables of a file written since its full check, or nothing when those cannot be told.
using TLMMergeWrittenTableNames = std::optional<QSet<QByteArray>>;

class TLMMergeChecksAside
{
public:
    virtual ~TLMMergeChecksAside() = default;
    // Waits for the checks; true when every one passed.
    [[nodiscard]] virtual bool passed() = 0;
    // Logs and reports the failed check on this thread, as the merge reported it when the check
    // ran there: its log line, its wrappers' errors and "unableToMergeDamagedDatabase".
    virtual void reportFailure() = 0;
};

// The full check of each file before the merge keeps anything it wrote.
[[nodiscard]] std::unique_ptr<TLMMergeChecksAside> TLMMergeStartInputChecks(const QString &receivingPath,
                                                                            const QString &incomingPath);
// The quick check halfway of the tables of each file written since its full check (the whole file
// when those cannot be told); the run's connection, with the incoming file attached as
// `attachName`, checks a failure again for its errors.
[[nodiscard]] std::unique_ptr<TLMMergeChecksAside>
TLMMergeStartMidpointChecks(TLMMergeRun &run, const QString &receivingPath, const QString &incomingPath,
                            const char *attachName, TLMMergeWrittenTableNames receivingTables,
                            TLMMergeWrittenTableNames incomingTables);

// Runs `settings` (when given) and `work` in one transaction while `checks` run, and keeps what
// it wrote only when they all passed. The transaction keeps its pages in memory, so that the
// checks read the files as they were when it began (the connection must not spill pages to its
// files before a transaction ends: "PRAGMA CACHE_SPILL = OFF"). A failed check ends the run as if the work
// had never started: the transaction rolls back with nothing of it written to either file, and
// what the work reported, or its cancellation, gives way to the check's failure.
[[nodiscard]] bool TLMMergeRunBesideChecks(TLMMergeRun &run, TLMMergeChecksAside &checks,
                                           const char *settings, const std::function<bool()> &work);

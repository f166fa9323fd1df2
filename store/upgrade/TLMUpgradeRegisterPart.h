// A share of the upgrade's pass over every entry, written by a thread of its own while the
// upgrade's connection writes another share: most of the pass is SQLite decoding and encoding
// every column of every entry, work that one processor does a row at a time.
//
// The part reads the register from the file's bytes as they were before any step wrote to them
// (no step before the pass changes the register), selects each of its rows as the pass does, with
// the same functions, and writes them into tables of the new register's layout in a database in
// memory. The upgrade's connection then copies those rows in as whole records, which SQLite does
// between two tables of one layout without decoding them: about a third of what selecting them
// costs.
//
// Rowids are kept: SQLite gives a copied record the rowid after the table's last, so each run of
// consecutive rowids has its rows after the first in a table of their own, and the first, which
// may follow a gap, is inserted with its rowid before them.
#pragma once

#include <QByteArray>

#include <sqlite3.h>

#include <future>
#include <memory>
#include <vector>

// Rowids from `first` to `last`, each one more than the one before.
struct TLMUpgradeRowidRun
{
    qint64 first;
    qint64 last;
};

// A function that the pass's statements call, as the upgrade's connection defines it, with the
// means to give a part a context of its own and to take back what that context gathered
// (TLMUpgradeConnection::EntryChange).
struct TLMUpgradePassFunction
{
    const char *name;
    int argumentCount;
    void (*body)(sqlite3_context *context, int count, sqlite3_value **values);
    void *context;
    bool deterministic;
    std::shared_ptr<void> (*fork)(const void *context);
    void (*join)(void *context, const void *forked);
};

class TLMUpgradeRegisterPart
{
public:
    // What every row of the pass is written as: the new register's column definitions (the
    // parenthesized text of its CREATE TABLE), the columns written and what each is selected as,
    // from the former register's columns.
    struct Selection
    {
        QByteArray definition;
        QByteArray names;
        QByteArray values;
    };
    // Starts writing the rows of `runs` from `fileBytes` on a thread of its own, each function
    // with a context forked from the upgrade's. Every function must have a fork.
    TLMUpgradeRegisterPart(const QByteArray &fileBytes, const Selection &selection,
                           std::vector<TLMUpgradeRowidRun> runs,
                           const std::vector<TLMUpgradePassFunction> &functions);
    // Waits for a part still being written.
    ~TLMUpgradeRegisterPart();
    TLMUpgradeRegisterPart(const TLMUpgradeRegisterPart &) = delete;
    TLMUpgradeRegisterPart &operator=(const TLMUpgradeRegisterPart &) = delete;

    const std::vector<TLMUpgradeRowidRun> &runs() const { return m_runs; }

    enum class Transfer {
        copied,     // every row of the runs is in the register
        notWritten, // the part could not be written or attached: nothing was copied
        failed,     // a copy failed partway, with the error added
    };
    // Waits for the part, then copies its rows into the register (`entries`) of `database`,
    // attaching the part as `schema`, a name of the caller's that no database on it has. The
    // part stays attached, as SQLite detaches no database that a transaction has read: the
    // connection must close before the part goes.
    Transfer copyInto(sqlite3 *database, const QByteArray &schema);
    // After a copy: hands what each function's context gathered back to the upgrade's.
    void joinContexts(const std::vector<TLMUpgradePassFunction> &functions) const;

    // The rows below which parts save less than they cost to start (each reads the file's schema
    // and makes its tables): a register of 10,000 entries is upgraded faster without them, one of
    // 100,000 in about three quarters of the time.
    static constexpr qint64 fewestRows = 30000;
    // The runs beyond which the tables of a part's runs cost more than they save.
    static constexpr size_t mostRuns = 64;

    // The part's database, its connection and the memory that holds it; no bytes when not
    // written.
    struct Written
    {
        std::unique_ptr<sqlite3, int (*)(sqlite3 *)> database{nullptr, sqlite3_close_v2};
        unsigned char *bytes = nullptr;
        qint64 size = 0;
    };

private:
    QByteArray m_names;
    std::vector<TLMUpgradeRowidRun> m_runs;
    std::vector<std::shared_ptr<void>> m_contexts;
    std::future<Written> m_written;
    Written m_done;
};

// The upgrade's own connection to the database file it brings to the current data version, and the
// ways its steps run their statements. The upgrade only ever works on a copy (a working database,
// a restore candidate, a merge's scratch copy): the connection keeps its rollback journal in memory
// and does not sync, so a long upgrade writes each page once; a crash leaves a broken copy behind,
// never a broken document.
//
// Several steps change a column of every entry, each from columns that none of them changes (the
// check address, the creation date, the folder, the exchanged amount, the user's last change).
// Run one after the other, each would rewrite the whole register; the connection instead collects
// them and makes them in one pass, which gives the same rows, when a step reads what they wrote
// and when the connection closes. The columns that the steps add to the entries wait for the same
// pass, which makes the table at its final width: each ALTER TABLE of its own would make SQLite
// read the whole schema again.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "foundation/identifiers/QVUIID.h"

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;
class TLMUpgradeConnection;
struct TLMUpgradePassFunction;
class TLMUpgradeRegisterPart;

// A SQL function of the upgrade's own, defined on its connection while the object lives, so that
// one statement can change every row where a statement per row would otherwise run. It can be
// called only from the statements the steps run, never from a file's schema; `context` is handed
// to it.
class TLMUpgradeFunction
{
public:
    using Body = void (*)(sqlite3_context *context, int count, sqlite3_value **values);
    // Whether the function gives the same value for the same arguments, which lets SQLite work out
    // a call without arguments once for the whole statement.
    enum class Results { sameForSameArguments, varying };
    // `name` is one of the program's own.
    TLMUpgradeFunction(const TLMUpgradeConnection &connection, const char *name, int argumentCount, Body body,
                       void *context, Results results = Results::sameForSameArguments);
    ~TLMUpgradeFunction();
    TLMUpgradeFunction(const TLMUpgradeFunction &) = delete;
    TLMUpgradeFunction &operator=(const TLMUpgradeFunction &) = delete;

    // False, with the error added, when it could not be defined.
    bool isDefined() const { return m_defined; }

private:
    sqlite3 *m_database;
    const char *m_name;
    int m_argumentCount;
    bool m_defined = false;
};

class TLMUpgradeConnection
{
public:
    explicit TLMUpgradeConnection(const QString &path);
    ~TLMUpgradeConnection();
    TLMUpgradeConnection(const TLMUpgradeConnection &) = delete;
    TLMUpgradeConnection &operator=(const TLMUpgradeConnection &) = delete;

    const QString &path() const { return m_path; }
    sqlite3 *database() const { return m_database; }

    // Opens the file read-write (it must exist), distrusting its schema; false, with the error
    // added, when it cannot be opened or set up.
    [[nodiscard]] bool open();
    // Makes the entries' changes still to make, then closes the connection; false, with the error
    // added, when either failed.
    [[nodiscard]] bool close();
    // After a failure: the changes still to make are dropped, every statement still prepared on
    // the connection is finalized and the connection closed, which rolls back a transaction left
    // open. Nothing is reported.
    void abandon();

    // Runs one of the program's own statements. The first form adds
    // "unableToExecDatabaseStatement" when it fails; the second adds the database wrappers' error.
    [[nodiscard]] bool execAddingNamedError(const char *sql) const;
    [[nodiscard]] bool exec(const char *sql) const;

    // The steps' one transaction: each statement on its own would commit, writing the file's first
    // page and schema again and growing the file a page at a time. begin and commit add the
    // wrappers' error when they fail. After a failed step, keepWorkBeforeFailure commits what the
    // steps did up to it, as statements committed one at a time would have kept it, but the
    // unfinished work of the whole (below) that failed; nothing is reported.
    [[nodiscard]] bool beginSteps() const { return exec("BEGIN"); }
    [[nodiscard]] bool commitSteps() const { return exec("COMMIT"); }
    void keepWorkBeforeFailure() const;
    // Work that is kept whole or not at all (a rebuild of a table, a step's changes of several
    // tables), in the steps' transaction or a transaction of its own when none is open: a failure
    // before its end leaves it open, for the close (or keepWorkBeforeFailure) to undo.
    [[nodiscard]] bool beginWhole() const { return exec("SAVEPOINT upgradeWhole"); }
    [[nodiscard]] bool endWhole() const { return exec("RELEASE upgradeWhole"); }

    // A change of every entry, left for the one pass: an assignment of one column, of the program's
    // own ("createdDate=upgradeCreatedDate(date,modifiedDate)"), and the function it calls, if any,
    // with the context the function needs, which the connection keeps until the pass.
    //
    // Parts of the pass may be written by other threads (TLMUpgradeRegisterPart), each calling the
    // function with a context of its own that `fork` makes from the connection's, and that `join`
    // then hands back to it (what the function gathered, when it gathers anything). A change whose
    // function has no fork keeps the whole pass on the connection.
    struct EntryChange
    {
        using Fork = std::shared_ptr<void> (*)(const void *context);
        using Join = void (*)(void *context, const void *forked);
        QByteArray assignment;
        const char *function = nullptr;
        int argumentCount = 0;
        TLMUpgradeFunction::Body body = nullptr;
        std::shared_ptr<void> context;
        TLMUpgradeFunction::Results results = TLMUpgradeFunction::Results::sameForSameArguments;
        Fork fork = nullptr;
        Join join = nullptr;
    };
    void changeEveryEntry(EntryChange change);
    // A change that calls no function of the upgrade's own.
    void changeEveryEntry(const char *assignment)
    {
        changeEveryEntry(EntryChange{assignment, nullptr, 0, nullptr, {}});
    }
    // A column that a step adds to a table ("ALTER TABLE accounts ADD COLUMN hidden integer"),
    // made by the rebuild that later gives the table its final form (the entries' pass, or a
    // step's rebuild through `rebuildSelection`) rather than by an ALTER TABLE of its own, which
    // would make SQLite read the whole schema again. The column goes at once into the table's
    // definition, kept as text; a column whose name the table has already is tried on a copy of
    // the table, so that it fails where and as it would on the file, with the error that `exec`
    // (or, `addingNamedError`, `execAddingNamedError`) adds. Every existing row then holds
    // the column's default, or `value` (an expression of the program's own) when one is given.
    // A column that no rebuild has made when the connection closes is added to the file then.
    [[nodiscard]] bool addColumn(const char *table, const char *statement, bool addingNamedError,
                                 const char *value = nullptr);
    // Step 13's entries of accounts that no longer exist, each by its rowid and identifier, read
    // aside from the file's bytes before any step wrote to it (TLMUpgradeSoundnessCheck): the step
    // takes them rather than reading the whole register once more. `take` waits for them; nullopt
    // when they were not read, or could not be.
    using MissingEntries = QList<std::pair<qint64, QVUIID>>;
    void setEntriesOfMissingAccountsReadAside(std::shared_future<std::optional<MissingEntries>> entries)
    {
        m_missingEntries = std::move(entries);
    }
    [[nodiscard]] std::optional<MissingEntries> takeEntriesOfMissingAccountsReadAside();
    // The file's bytes as they were before any step wrote to it (TLMUpgradeSoundnessCheck), from
    // which other threads write parts of the pass over every entry. A step that changes the
    // register before the pass forgets them.
    void setFileBytesBeforeSteps(const QByteArray &bytes) { m_fileBytesBeforeSteps = bytes; }
    void forgetFileBytesBeforeSteps() { m_fileBytesBeforeSteps.clear(); }
    // A rebuild that made the columns of a later step with the table (true, for a chain of steps);
    // the later step asks, once, whether its columns are there already, rather than adding them by
    // ALTER TABLE statements that each make SQLite read the whole schema again.
    bool noteColumnsMadeAhead(const char *table)
    {
        m_madeAhead.insert(table);
        return true;
    }
    [[nodiscard]] bool takeColumnsMadeAhead(const char *table) { return m_madeAhead.remove(table); }
    // The table's columns in order, counting those that wait for a rebuild; false when they
    // cannot be read.
    [[nodiscard]] bool readColumns(const char *table, QStringList &names) const;
    // For a rebuild that fills `table`'s new form, naming `columns`, from the file's table: each
    // column to fill with the expression that selects it from the file's table (the column
    // itself, or the value of one that waits; one that waits without a value is left out, to its
    // default). The waiting columns are the rebuild's from then on.
    using Selection = QList<std::pair<QByteArray, QByteArray>>;
    [[nodiscard]] Selection rebuildSelection(const char *table, const QList<QByteArray> &columns);

    // Work on what the pass over every entry has written or noted, done right after it in the
    // order given, or at the close when no pass runs. False, with the error added, after a failure.
    using AfterEntryChanges = std::function<bool(TLMUpgradeConnection &connection)>;
    void afterEntryChanges(AfterEntryChanges work) { m_afterEntryChanges.push_back(std::move(work)); }

    // Makes the changes left so far in one pass over every entry; true when there were none.
    [[nodiscard]] bool applyEntryChanges();
    // The same, for a step that then reads the entries whose `column` holds `value`: the pass
    // notes their rowids as it writes them, so that the step reads those rows rather than the
    // whole register. `noted` gets every such entry and perhaps others, which the step's own
    // condition then leaves out; it stays empty (nullopt) when no pass ran.
    struct EntryWatch
    {
        const char *column;
        qint64 value;
    };
    [[nodiscard]] bool applyEntryChanges(const EntryWatch &watch, std::optional<QList<qint64>> &noted);

private:
    struct EntriesLayout
    {
        QByteArray definition;     // the CREATE TABLE text of the table the pass makes
        QList<QByteArray> columns; // its columns in order
        QList<QByteArray> indexes; // the CREATE INDEX texts of its own indexes
    };
    [[nodiscard]] bool readEntriesLayout(EntriesLayout &layout) const;
    // The defaults of the new register's columns, each as a literal to write into a SELECT ("NULL"
    // for none); false when its columns are not `columns` in that order, or one is hidden or has a
    // default that a SELECT would not read as the same value.
    [[nodiscard]] bool readDefaultsInOrder(const QList<QByteArray> &columns,
                                           QList<QByteArray> &defaults) const;
    // Fills the new register from its former table, every row with its rowid; `names` are the
    // columns written and `values` what each is selected as. False, with the error added, after a
    // failure.
    // `definition` is the new register's column definitions, `functions` those the values call.
    [[nodiscard]] bool copyFormerEntries(const QByteArray &names, const QByteArray &values,
                                         const QByteArray &definition,
                                         const std::vector<TLMUpgradePassFunction> &functions);
    [[nodiscard]] bool runAfterEntryChanges();

    // A table's definition with the columns that wait for its rebuild, kept as text: a column is
    // written into it where SQLite's ALTER TABLE would put it, rather than added to a copy of the
    // table by an ALTER TABLE that makes SQLite read the copy's schema again.
    struct Draft
    {
        QByteArray definition;                // the CREATE TABLE text, with the waiting columns
        qsizetype end = 0;                    // where the next column's text goes in it
        QList<QByteArray> columns;            // its columns in order, the waiting ones last
        QList<QByteArray> statements;         // the waiting columns' ALTER TABLE texts
        QHash<QByteArray, QByteArray> values; // a waiting column's value, by its name in lower case
        QList<std::pair<QByteArray, QByteArray>> updates; // the same, in order: column, value
    };
    // The table's draft, made from the file's definition on first use; null when that cannot be
    // read.
    Draft *draftOf(const char *table);
    // The table's CREATE TABLE text and its columns, counting those that wait; empty when they
    // cannot be read.
    QByteArray definitionOf(const char *table) const;
    [[nodiscard]] bool readColumnsOf(const char *table, QList<QByteArray> &columns) const;
    // Adds a column to a draft by running the statement on a copy of the table, as the file
    // would: for a column that the text alone cannot be trusted to add (its name is taken).
    [[nodiscard]] bool addColumnToCopy(Draft &draft, const char *table, const char *statement,
                                       bool addingNamedError);
    void closeDraft(const QByteArray &table);
    void closeDrafts();
    // Adds to the file the columns that wait for no rebuild any more, with their values.
    [[nodiscard]] bool addWaitingColumns();

    QString m_path;
    sqlite3 *m_database = nullptr;
    std::vector<EntryChange> m_entryChanges;
    std::vector<AfterEntryChanges> m_afterEntryChanges;
    QHash<QByteArray, Draft> m_drafts; // by table name as the steps write it
    QSet<QByteArray> m_madeAhead;      // tables whose rebuild made a later step's columns
    std::shared_future<std::optional<MissingEntries>> m_missingEntries;
    QByteArray m_fileBytesBeforeSteps;
    // The parts of the pass that other threads wrote, attached to the connection until it closes.
    std::vector<std::unique_ptr<TLMUpgradeRegisterPart>> m_parts;
};

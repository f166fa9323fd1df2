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
// and when the connection closes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;
class TLMUpgradeConnection;

// A SQL function of the upgrade's own, defined on its connection while the object lives, so that
// one statement can change every row where a statement per row would otherwise run. It can be
// called only from the statements the steps run, never from a file's schema; `context` is handed
// to it.
class TLMUpgradeFunction
{
public:
    using Body = void (*)(sqlite3_context *context, int count, sqlite3_value **values);
    // `name` is one of the program's own.
    TLMUpgradeFunction(const TLMUpgradeConnection &connection, const char *name, int argumentCount, Body body,
                       void *context);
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
    explicit TLMUpgradeConnection(const QString &path) : m_path(path) {}
    ~TLMUpgradeConnection() { abandon(); }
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
    // Whether the file has a table of that name (letter case ignored); false also when its schema
    // cannot be read.
    [[nodiscard]] bool hasTable(const QString &name) const;

    // A change of every entry, left for the one pass: an assignment of one column, of the program's
    // own ("createdDate=upgradeCreatedDate(date,modifiedDate)"), and the function it calls, if any,
    // with the context the function needs, which the connection keeps until the pass.
    struct EntryChange
    {
        QByteArray assignment;
        const char *function = nullptr;
        int argumentCount = 0;
        TLMUpgradeFunction::Body body = nullptr;
        std::shared_ptr<void> context;
    };
    void changeEveryEntry(EntryChange change);
    // A change that calls no function of the upgrade's own.
    void changeEveryEntry(const char *assignment)
    {
        changeEveryEntry(EntryChange{assignment, nullptr, 0, nullptr, {}});
    }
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
        QByteArray definition;     // the table's CREATE TABLE text
        QList<QByteArray> columns; // its columns in order
        QList<QByteArray> indexes; // the CREATE INDEX texts of its own indexes
    };
    [[nodiscard]] bool readEntriesLayout(EntriesLayout &layout) const;

    QString m_path;
    sqlite3 *m_database = nullptr;
    std::vector<EntryChange> m_entryChanges;
};

// The tables of each file that a merge's connection has written since a point: rows inserted,
// changed or removed, and tables whose schema changed (an index made or dropped, a column added).
// A check of a file that passed its full check at that point then needs to read only those
// tables again.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <optional>

struct sqlite3;

class TLMMergeWrittenTables
{
public:
    // Watches `database` until the watch ends; one watch per connection at a time.
    explicit TLMMergeWrittenTables(sqlite3 *database);
    ~TLMMergeWrittenTables();
    TLMMergeWrittenTables(const TLMMergeWrittenTables &) = delete;
    TLMMergeWrittenTables &operator=(const TLMMergeWrittenTables &) = delete;

    // Notes the schema of the files `schemas` ("main" and the attached names) as they are now;
    // false after a failure (reported).
    [[nodiscard]] bool start(const QList<QByteArray> &schemas);
    // Sets `tables` to the tables written in `schema` since the start, lower-cased, which may be
    // none, or to nothing when that file was not watched and must be checked whole; false after a
    // failure (reported).
    [[nodiscard]] bool tablesWrittenIn(const QByteArray &schema,
                                       std::optional<QSet<QByteArray>> &tables) const;

private:
    static void rowChanging(void *self, sqlite3 *database, int operation, const char *schema,
                            const char *table, long long oldRowid, long long newRowid);
    // Each schema row's table and text, by its type and name; nothing after a failure (reported).
    std::optional<QHash<QByteArray, QByteArray>> readSchema(const QByteArray &schema) const;

    sqlite3 *m_database;
    QHash<QByteArray, QSet<QByteArray>> m_rowsWritten;
    QByteArray m_lastSchema;
    QByteArray m_lastTable;
    QHash<QByteArray, QHash<QByteArray, QByteArray>> m_schemasAtStart;
};

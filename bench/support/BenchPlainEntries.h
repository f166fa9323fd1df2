// The plain side of the register benchmarks that change entries: a SQLite database worked with the
// C API, either made by the benchmark or copied from the document's, and a plain QTableView over a
// std::vector of dated amounts, reset and painted as the register is. Each benchmark keeps the SQL
// of its own work.
#pragma once

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace bench {

// Rows 0, `step`, 2 × `step`, … below `count`: the share of a register a benchmark selects.
inline std::vector<qint64> everyRow(qint64 step, qint64 count)
{
    std::vector<qint64> rows;
    for (qint64 row = 0; row < count; row += step)
        rows.push_back(row);
    return rows;
}

struct PlainEntry
{
    int32_t date;
    int64_t number;
    double amount;
    int32_t creator = 0;
};

// The `i`th of the entries both sides start from, numbered `i`.
inline PlainEntry plainEntry(int i)
{
    return {20200101 + (i % 28), i, double((i % 7) - 3)};
}

class PlainModel : public QAbstractTableModel
{
public:
    explicit PlainModel(const std::vector<PlainEntry> &entries) : rows(entries) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const PlainEntry &entry = rows[size_t(index.row())];
        return index.column() == 0 ? QVariant(entry.date)
                                   : QVariant(index.column() == 1 ? entry.amount : double(entry.number));
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const std::vector<PlainEntry> &rows;
};

// A database in a folder of its own, made by `schema`, then holding the first `count` plain
// entries, each inserted by `insert`, which takes the entry's number, date and amount as ?1, ?2, ?3.
// An empty `insert` leaves the tables empty.
struct PlainDatabase
{
    QTemporaryDir folder;
    sqlite3 *database = nullptr;

    PlainDatabase(const char *schema, const char *insert, int count)
    {
        sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("plain.db"))).constData(), &database);
        sqlite3_exec(database, schema, nullptr, nullptr, nullptr);
        if (!*insert)
            return;
        inTransaction([&] {
            std::vector<int> numbers(count);
            std::iota(numbers.begin(), numbers.end(), 0);
            eachStep(insert, numbers, [](sqlite3_stmt *statement, int i) {
                const PlainEntry entry = plainEntry(i);
                sqlite3_bind_int64(statement, 1, entry.number);
                sqlite3_bind_int(statement, 2, entry.date);
                sqlite3_bind_double(statement, 3, entry.amount);
            });
        });
    }
    // A copy of `source`'s database made with SQLite's backup: the plain work then reads and writes
    // the program's own rows, with their columns and indexes, rather than narrower rows of its own.
    explicit PlainDatabase(sqlite3 *source)
    {
        sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("plain.db"))).constData(), &database);
        if (sqlite3_backup *backup = sqlite3_backup_init(database, "main", source, "main")) {
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        // The program's connection settings too, so that both sides cache and sync alike.
        for (const char *setting : {"cache_size", "synchronous", "journal_mode"}) {
            const QByteArray pragma = QByteArray("PRAGMA ") + setting;
            sqlite3_stmt *read = nullptr;
            sqlite3_prepare_v2(source, pragma.constData(), -1, &read, nullptr);
            if (sqlite3_step(read) == SQLITE_ROW) {
                const QByteArray value(reinterpret_cast<const char *>(sqlite3_column_text(read, 0)));
                sqlite3_exec(database, (pragma + '=' + value).constData(), nullptr, nullptr, nullptr);
            }
            sqlite3_finalize(read);
        }
    }
    ~PlainDatabase() { sqlite3_close(database); }
    PlainDatabase(const PlainDatabase &) = delete;
    PlainDatabase &operator=(const PlainDatabase &) = delete;

    template <typename Work> void inTransaction(const Work &work)
    {
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        work();
        sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    }

    // `sql` prepared once and run for each of `items`, bound by `bind(statement, item)`.
    template <typename Items, typename Bind> void eachStep(const char *sql, Items &&items, const Bind &bind)
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
        for (const auto &item : items) {
            bind(statement, item);
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
    }
};

// Deletes a document's entry rows by identifier and stores their tombstones, with both statements
// prepared once.
class PlainEraser
{
public:
    explicit PlainEraser(sqlite3 *database)
    {
        sqlite3_prepare_v2(database, "DELETE FROM entries WHERE creator=? AND number=?", -1, &m_erase,
                           nullptr);
        sqlite3_prepare_v2(database, "INSERT INTO removedentries VALUES (?,?,?)", -1, &m_tombstone, nullptr);
    }
    ~PlainEraser()
    {
        sqlite3_finalize(m_erase);
        sqlite3_finalize(m_tombstone);
    }
    PlainEraser(const PlainEraser &) = delete;
    PlainEraser &operator=(const PlainEraser &) = delete;

    void remove(const PlainEntry &entry)
    {
        sqlite3_bind_int(m_erase, 1, entry.creator);
        sqlite3_bind_int64(m_erase, 2, entry.number);
        sqlite3_step(m_erase);
        sqlite3_reset(m_erase);
        sqlite3_bind_int(m_tombstone, 1, entry.creator);
        sqlite3_bind_int64(m_tombstone, 2, entry.number);
        sqlite3_bind_double(m_tombstone, 3, 1.0);
        sqlite3_step(m_tombstone);
        sqlite3_reset(m_tombstone);
    }

private:
    sqlite3_stmt *m_erase = nullptr;
    sqlite3_stmt *m_tombstone = nullptr;
};

// A plain table view that can run its pending layout at once.
struct PlainView : QTableView
{
    void layOutNow() { executeDelayedItemsLayout(); }
};

// The first `count` plain entries shown in a table of the window's size, painted once.

struct PlainTable
{
    std::vector<PlainEntry> entries;
    PlainModel model{entries};
    PlainView view;

    explicit PlainTable(int count)
    {
        for (int i = 0; i < count; ++i)
            entries.push_back(plainEntry(i));
        show();
    }
    // `rows` shown in their order.
    explicit PlainTable(std::vector<PlainEntry> rows) : entries(std::move(rows)) { show(); }

    void show()
    {
        view.setModel(&model);
        view.resize(800, 600);
        view.show();
        QCoreApplication::processEvents();
    }

    // Takes out the entries at `rows`, which ascend.
    void removeRows(const std::vector<qint64> &rows)
    {
        size_t next = 0, kept = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (next < rows.size() && qint64(i) == rows[next]) {
                ++next;
                continue;
            }
            entries[kept++] = entries[i];
        }
        entries.resize(kept);
    }

    // The reset, the layout Qt would run for it from the event loop, and one paint. The layout is
    // run here rather than left pending, so that the plain table pays for it and the event loop in
    // the timed steps does not run anything of the plain table's.
    void repaint()
    {
        model.reset();
        view.layOutNow();
        view.viewport()->repaint();
    }
};

} // namespace bench

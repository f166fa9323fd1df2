// Reads the own lists of many accounts at once when a document loads. The accounts' registers are
// independent, and reading a large one is mostly making its entries, so a few threads read
// registers from the end of the list, each through a read-only connection of its own to the same
// database, while the loading thread takes the registers in order from the front: a register that
// no thread has taken yet the loading thread reads itself, through its own connection; one that a
// thread is reading it waits for. When there are fewer accounts than threads, each register is
// read in parts (stretches of its stored rows) that the threads read side by side and the loading
// thread joins in order. The model is the same as a load in order on one thread makes: each
// account gets its own entries, in the order they are stored, written back through the loading
// thread's connection.
//
// Nothing here reports an error. A register that a thread could not read (no connection, a failed
// statement) is handed back as not read, and the loading thread reads it again itself, so that a
// failure is found and reported where and as a load on one thread reports it. A small database, a
// database in memory or one with a transaction open on the loading thread's connection (whose
// changes another connection would not see) is read on the loading thread alone.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/entries/TLMAccountEntry.h"

#include <QList>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct sqlite3;

class TLMAccountRegistersReader
{
public:
    using Register = QList<std::shared_ptr<TLMAccountEntry>>;

    // A database file smaller than this is read on the loading thread alone: starting threads and
    // opening connections would cost more than they save.
    static constexpr qint64 defaultBytesWorthThreads = qint64(1) << 20;

    // Starts reading the own lists of `accounts` through connections of the readers' own when it
    // pays; `database` is the loading thread's connection, which keeps the entries' rows.
    TLMAccountRegistersReader(sqlite3 *database, const QList<QVUIID> &accounts,
                              qint64 bytesWorthThreads = defaultBytesWorthThreads);
    // Stops the readers after the part each is reading, and lets go of what was not taken.
    ~TLMAccountRegistersReader();
    TLMAccountRegistersReader(const TLMAccountRegistersReader &) = delete;
    TLMAccountRegistersReader &operator=(const TLMAccountRegistersReader &) = delete;

    // The own list of the account at `index`, read by other threads; nothing when the caller is to
    // read it itself. The loading thread takes each index once, in order.
    [[nodiscard]] std::optional<Register> take(qsizetype index);
    // How many threads besides the loading one read registers, and in how many parts each register
    // is read; for tests.
    int readerCount() const { return int(m_readers.size()); }
    qsizetype partCount() const { return qsizetype(m_parts.size()); }

private:
    enum class State : uint8_t { waiting, reading, read, taken };
    // A register, or a stretch of one read by one thread.
    struct Part
    {
        qsizetype account;
        std::optional<TLMAccountEntry::RowidRange> rows;
        State state = State::waiting;
        std::optional<Register> read;
    };

    void splitIntoParts(int readers);
    void readFromTheEnd(const QByteArray &path);
    // The last part no one has taken yet, now marked as being read; -1 when none is left.
    qsizetype claimFromTheEnd();

    sqlite3 *m_database;
    QList<QVUIID> m_accounts;
    std::mutex m_lock;
    std::condition_variable m_partRead;
    // In the order of the accounts, each account's parts in the order of its rows; the parts of
    // account `a` are those from m_firstParts[a] up to m_firstParts[a + 1].
    std::vector<Part> m_parts;
    std::vector<size_t> m_firstParts;
    int m_readersLeft = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_readers;
};

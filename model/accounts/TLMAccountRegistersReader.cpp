#include "model/accounts/TLMAccountRegistersReader.h"

#include "sqlite/QVsqlite3StatementCache.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

namespace {

// Beside the loading thread: more would mostly wait for one another's allocations and pages.
constexpr int mostReaders = 3;

// How many threads read beside the loading one; 0 when the loading thread reads alone.
int readersFor(sqlite3 *database, qsizetype accounts, qint64 bytesWorthThreads)
{
    if (!database || accounts == 0 || !sqlite3_get_autocommit(database))
        return 0;
    const char *path = sqlite3_db_filename(database, "main");
    if (!path || !*path || QFileInfo(QString::fromUtf8(path)).size() < bytesWorthThreads)
        return 0;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(mostReaders, cores - 1);
}

// The first or the last rowid of the account's rows; nothing when it has none or the read failed.
// Read without the program's statement wrappers, which would report a failure.
std::optional<qint64> endRowid(sqlite3 *database, const QVUIID &account, bool last)
{
    static const QByteArray firstSQL =
        "SELECT rowid FROM entries WHERE accountCreator=? AND accountNumber=? ORDER BY rowid LIMIT 1";
    static const QByteArray lastSQL = QByteArray(firstSQL).replace("rowid LIMIT", "rowid DESC LIMIT");
    sqlite3_stmt *statement = nullptr;
    std::optional<qint64> found;
    if (sqlite3_prepare_v2(database, (last ? lastSQL : firstSQL).constData(), -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_int(statement, 1, account.creator) == SQLITE_OK &&
        sqlite3_bind_int(statement, 2, account.number) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        found = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return found;
}

} // namespace

TLMAccountRegistersReader::TLMAccountRegistersReader(sqlite3 *database, const QList<QVUIID> &accounts,
                                                     qint64 bytesWorthThreads)
    : m_database(database), m_accounts(accounts)
{
    const int readers = readersFor(database, accounts.size(), bytesWorthThreads);
    splitIntoParts(readers);
    if (readers == 0)
        return;
    const QByteArray path(sqlite3_db_filename(database, "main"));
    for (int each = 0; each < readers; ++each) {
        const std::lock_guard guard(m_lock);
        try {
            m_readers.emplace_back([this, path] { readFromTheEnd(path); });
            ++m_readersLeft;
        } catch (const std::system_error &) {
            // No thread to be had: those that started, or the loading thread alone, read the rest.
            break;
        }
    }
}

TLMAccountRegistersReader::~TLMAccountRegistersReader()
{
    {
        const std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    for (std::thread &reader : m_readers)
        reader.join();
}

void TLMAccountRegistersReader::splitIntoParts(int readers)
{
    // Fewer accounts than readers: each register in as many parts as it takes to keep every
    // reader busy. Its rowids are split evenly, which splits its rows evenly as far as they were
    // stored in an even stream.
    const qsizetype partsPerAccount =
        readers == 0 ? 1 : std::max<qsizetype>(1, (readers + m_accounts.size() - 1) / m_accounts.size());
    for (qsizetype account = 0; account < m_accounts.size(); ++account) {
        m_firstParts.push_back(m_parts.size());
        const std::optional<qint64> first =
            partsPerAccount > 1 ? endRowid(m_database, m_accounts[account], false) : std::nullopt;
        const std::optional<qint64> last =
            first ? endRowid(m_database, m_accounts[account], true) : std::nullopt;
        // Rowids far out at either end of their range (stored by hand) are read whole, where the
        // arithmetic below could overflow.
        if (!last || *first < 0 || *last >= std::numeric_limits<qint64>::max() / 2) {
            m_parts.push_back({account, std::nullopt});
            continue;
        }
        const qint64 span = (*last - *first) / partsPerAccount + 1;
        for (qint64 from = *first; from <= *last; from += span)
            m_parts.push_back({account, TLMAccountEntry::RowidRange{from, std::min(from + span, *last + 1)}});
    }
    m_firstParts.push_back(m_parts.size());
}

std::optional<TLMAccountRegistersReader::Register> TLMAccountRegistersReader::take(qsizetype index)
{
    std::unique_lock guard(m_lock);
    const size_t first = m_firstParts[size_t(index)], end = m_firstParts[size_t(index) + 1];
    if (end - first == 1 && m_parts[first].state == State::waiting) {
        m_parts[first].state = State::taken;
        return std::nullopt;
    }
    // The parts of a register are read by the readers alone: when they are all gone with a part
    // unread, the loading thread reads the whole register itself.
    std::optional<Register> joined = Register();
    for (size_t each = first; each < end; ++each) {
        Part &part = m_parts[each];
        m_partRead.wait(guard, [this, &part] {
            return part.state == State::read || (part.state == State::waiting && m_readersLeft == 0);
        });
        part.state = State::taken;
        if (joined && part.read)
            joined->append(std::move(*part.read));
        else
            joined.reset();
        part.read.reset();
    }
    return joined;
}

qsizetype TLMAccountRegistersReader::claimFromTheEnd()
{
    const std::lock_guard guard(m_lock);
    if (m_stopping)
        return -1;
    // The loading thread takes parts in order from the front: below one it has taken, it has taken
    // them all.
    for (qsizetype index = qsizetype(m_parts.size()) - 1; index >= 0; --index) {
        Part &part = m_parts[size_t(index)];
        if (part.state == State::taken)
            return -1;
        if (part.state == State::waiting) {
            part.state = State::reading;
            return index;
        }
    }
    return -1;
}

void TLMAccountRegistersReader::readFromTheEnd(const QByteArray &path)
{
    sqlite3 *reader = nullptr;
    if (sqlite3_open_v2(path.constData(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        // A database that another connection holds locked is read by the loading thread, which is
        // not kept waiting for this one. The pages are read as the loading connection reads them.
        sqlite3_busy_timeout(reader, 0);
        sqlite3_exec(reader, "PRAGMA cache_size=-65536; PRAGMA mmap_size=1073741824", nullptr, nullptr,
                     nullptr);
        for (qsizetype index; (index = claimFromTheEnd()) >= 0;) {
            // Which part it is stays as it was made: only its state and what was read change.
            const Part &part = m_parts[size_t(index)];
            auto read = TLMAccountEntry::entriesOfAccountWithSQLite3(
                reader, m_database, m_accounts[part.account], QVUIIDNull(), part.rows);
            {
                const std::lock_guard guard(m_lock);
                m_parts[size_t(index)].read = std::move(read);
                m_parts[size_t(index)].state = State::read;
            }
            m_partRead.notify_all();
        }
    }
    QVsqlite3FinalizeCachedStatements(reader);
    sqlite3_close(reader);
    {
        const std::lock_guard guard(m_lock);
        --m_readersLeft;
    }
    m_partRead.notify_all();
}

#include "model/accounts/TLMAccountRegistersReader.h"

#include "sqlite/QVsqlite3StatementCache.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// Beside the loading thread: more would mostly wait for one another's allocations and pages.
constexpr int mostReaders = 3;

// How many threads read beside the loading one; 0 when the loading thread reads alone.
int readersFor(sqlite3 *database, qsizetype accounts, qint64 bytesWorthThreads)
{
    if (!database || accounts < 2 || !sqlite3_get_autocommit(database))
        return 0;
    const char *path = sqlite3_db_filename(database, "main");
    if (!path || !*path || QFileInfo(QString::fromUtf8(path)).size() < bytesWorthThreads)
        return 0;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::min<qsizetype>({mostReaders, cores - 1, accounts - 1}));
}

} // namespace

TLMAccountRegistersReader::TLMAccountRegistersReader(sqlite3 *database, const QList<QVUIID> &accounts,
                                                     qint64 bytesWorthThreads)
    : m_database(database), m_accounts(accounts), m_states(size_t(accounts.size()), State::waiting),
      m_registers(size_t(accounts.size()))
{
    const int readers = readersFor(database, accounts.size(), bytesWorthThreads);
    if (readers == 0)
        return;
    const QByteArray path(sqlite3_db_filename(database, "main"));
    for (int each = 0; each < readers; ++each) {
        try {
            m_readers.emplace_back([this, path] { readFromTheEnd(path); });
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

std::optional<TLMAccountRegistersReader::Register> TLMAccountRegistersReader::take(qsizetype index)
{
    std::unique_lock guard(m_lock);
    State &state = m_states[size_t(index)];
    if (state == State::waiting) {
        state = State::taken;
        return std::nullopt;
    }
    m_registerRead.wait(guard, [&state] { return state != State::reading; });
    state = State::taken;
    return std::exchange(m_registers[size_t(index)], std::nullopt);
}

qsizetype TLMAccountRegistersReader::claimFromTheEnd()
{
    const std::lock_guard guard(m_lock);
    if (m_stopping)
        return -1;
    // The loading thread takes registers in order from the front: below one it has taken, it has
    // taken them all.
    for (qsizetype index = m_accounts.size() - 1; index >= 0; --index) {
        State &state = m_states[size_t(index)];
        if (state == State::taken)
            return -1;
        if (state == State::waiting) {
            state = State::reading;
            return index;
        }
    }
    return -1;
}

void TLMAccountRegistersReader::readFromTheEnd(const QByteArray &path)
{
    sqlite3 *reader = nullptr;
    if (sqlite3_open_v2(path.constData(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(reader);
        return;
    }
    // A database that another connection holds locked is read by the loading thread, which is not
    // kept waiting for this one. The pages are read as the loading connection reads them.
    sqlite3_busy_timeout(reader, 0);
    sqlite3_exec(reader, "PRAGMA cache_size=-65536; PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    for (qsizetype index; (index = claimFromTheEnd()) >= 0;) {
        auto read =
            TLMAccountEntry::entriesOfAccountWithSQLite3(reader, m_database, m_accounts[index], QVUIIDNull());
        {
            const std::lock_guard guard(m_lock);
            m_registers[size_t(index)] = std::move(read);
            m_states[size_t(index)] = State::read;
        }
        m_registerRead.notify_all();
    }
    QVsqlite3FinalizeCachedStatements(reader);
    sqlite3_close(reader);
}

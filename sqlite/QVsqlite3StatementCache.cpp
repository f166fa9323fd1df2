#include "sqlite/QVsqlite3StatementCache.h"

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// More idle copies of one text than a deep recursion leaves behind are not worth keeping.
constexpr std::size_t kIdleCopiesPerText = 4;

// Looked up by the caller's text without copying it into a string first. The texts are few and
// long (a whole INSERT of an entry): their length and their two ends tell them apart well enough,
// and hashing all of a text at every take and give-back would cost more than the lookup saves.
struct TextHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const
    {
        constexpr std::size_t kEnds = 48;
        if (text.size() <= 2 * kEnds)
            return std::hash<std::string_view>{}(text);
        const std::size_t head = std::hash<std::string_view>{}(text.substr(0, kEnds));
        const std::size_t tail = std::hash<std::string_view>{}(text.substr(text.size() - kEnds));
        return head ^ (tail * 31) ^ text.size();
    }
};

using IdleStatements =
    std::unordered_map<std::string, std::vector<sqlite3_stmt *>, TextHash, std::equal_to<>>;

struct Registry
{
    std::mutex mutex;
    std::unordered_map<sqlite3 *, IdleStatements> connections;
};

Registry &registry()
{
    static Registry shared;
    return shared;
}

} // namespace

sqlite3_stmt *QVsqlite3TakeCachedStatement(sqlite3 *database, const char *sql, int *result)
{
    if (!database || !sql) {
        *result = SQLITE_MISUSE;
        return nullptr;
    }
    {
        Registry &cache = registry();
        std::lock_guard lock(cache.mutex);
        const auto connection = cache.connections.find(database);
        if (connection != cache.connections.end()) {
            const auto idle = connection->second.find(std::string_view(sql));
            if (idle != connection->second.end() && !idle->second.empty()) {
                sqlite3_stmt *statement = idle->second.back();
                idle->second.pop_back();
                *result = SQLITE_OK;
                return statement;
            }
        }
    }
    sqlite3_stmt *statement = nullptr;
    *result = sqlite3_prepare_v3(database, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (*result != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void QVsqlite3GiveBackCachedStatement(sqlite3_stmt *statement)
{
    if (!statement)
        return;
    // A failed step leaves its code in the reset's result; the statement itself is ready again.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    {
        Registry &cache = registry();
        std::lock_guard lock(cache.mutex);
        IdleStatements &connection = cache.connections[sqlite3_db_handle(statement)];
        const std::string_view text = sqlite3_sql(statement);
        auto idle = connection.find(text);
        if (idle == connection.end())
            idle = connection.emplace(std::string(text), std::vector<sqlite3_stmt *>()).first;
        if (idle->second.size() < kIdleCopiesPerText) {
            idle->second.push_back(statement);
            return;
        }
    }
    sqlite3_finalize(statement);
}

void QVsqlite3FinalizeCachedStatements(sqlite3 *database)
{
    IdleStatements idle;
    {
        Registry &cache = registry();
        std::lock_guard lock(cache.mutex);
        const auto connection = cache.connections.find(database);
        if (connection == cache.connections.end())
            return;
        idle = std::move(connection->second);
        cache.connections.erase(connection);
    }
    for (const auto &[text, statements] : idle) {
        for (sqlite3_stmt *statement : statements)
            sqlite3_finalize(statement);
    }
}

int QVsqlite3StepCachedStatement(sqlite3 *database, const char *sql)
{
    int result = SQLITE_OK;
    sqlite3_stmt *statement = QVsqlite3TakeCachedStatement(database, sql, &result);
    if (!statement)
        return result;
    result = sqlite3_step(statement);
    QVsqlite3GiveBackCachedStatement(statement);
    return result;
}

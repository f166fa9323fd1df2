// Another program's SQLite store, read without ever being written or trusted. The store (a
// document package's member "data", or the file itself) and its "-wal" and "-shm" files are
// copied into this run's temporary folder, and only the copy is opened: read-only, in defensive
// mode, with the schema untrusted so that no view or trigger of the file can call a function
// that reaches outside the data. The copy goes with the object.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class QVTemporaryFilePath;

class TLMForeignStore
{
public:
    explicit TLMForeignStore(const QString &path);
    ~TLMForeignStore();
    TLMForeignStore(const TLMForeignStore &) = delete;
    TLMForeignStore &operator=(const TLMForeignStore &) = delete;

    // The store inside a package (a folder), else the path itself.
    static QString storePathForLocation(const QString &path);

    // The open connection, copying and opening on first use; null when the file cannot be read as
    // an SQLite database. That failure adds one "unableToImport" naming the file and SQLite's reason.
    sqlite3 *database();
    void close();
    const QString &location() const { return m_location; }

private:
    bool makePrivateCopy();

    QString m_location;
    std::unique_ptr<QVTemporaryFilePath> m_copyFolder;
    QString m_copyPath;
    sqlite3 *m_database = nullptr;
};

// One statement on a foreign store: prepared once, every value bound, finalized when it goes.
class TLMForeignStatement
{
public:
    // `report`: a failed prepare adds "Unable to prepare a database statement."; otherwise the
    // caller says what it wants (`failed()` tells).
    TLMForeignStatement(sqlite3 *database, const char *sql, bool report = true);
    ~TLMForeignStatement();
    TLMForeignStatement(const TLMForeignStatement &) = delete;
    TLMForeignStatement &operator=(const TLMForeignStatement &) = delete;

    bool failed() const { return m_statement == nullptr; }
    sqlite3_stmt *statement() const { return m_statement; }
    const char *sql() const { return m_sql; }
    // Resets the statement and binds parameter 1.
    void rebind(int64_t value);
    // SQLITE_ROW, SQLITE_DONE or an error; SQLITE_MISUSE when it could not be prepared.
    int step();

    bool isNull(int column) const;
    // A text column (NULL gives a null string).
    QString text(int column) const;
    // An integer column that fits 64 bits: an INTEGER, or a REAL with no fraction; none else.
    std::optional<int64_t> integer(int column) const;
    // A 32-bit key column: NULL, a value out of range or of another kind give 0, which names no row.
    int32_t key(int column) const;
    // A finite number (INTEGER or REAL); none for NULL, text, data or an infinite value.
    std::optional<double> number(int column) const;

private:
    sqlite3 *m_database = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    const char *m_sql = nullptr;
};

// Builds small stores of the other finance program's layout for the readers' tests: the Z-tables
// and columns the readers read, filled row by row. Every store holds every table both readers
// know, so that one builder serves both; a test drops or replaces a table to make a store hostile.
#pragma once

#include "platform/QVPropertyList.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

// Owns one SQLite connection, opened by the constructor and held until close() or the destructor.
// The adding methods are const because they change the database and not the members. They all go
// through run, and a statement SQLite refuses throws std::runtime_error, so a broken fixture stops
// the test instead of handing the reader a half-filled store.
class TestForeignStore
{
public:
    // Seconds since 1 January 2001 of noon UTC on 15 March 2024.
    static constexpr double march15_2024 = 732196800.0;

    explicit TestForeignStore(const QString &path) : m_path(path)
    {
        // SQLite takes file names in UTF-8. A missing file is created; one that already holds
        // these tables opens, but then the CREATE TABLE below throws.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_database,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot make the test store");
        // A test store needs no durability; without it every row would wait for the disk.
        exec("PRAGMA synchronous=OFF;");
        // sqlite3_exec runs these in order, so each index follows the table it covers. A repeated
        // primary key makes run throw, but the other columns carry no constraint: links may point
        // at no row and values may be null. DECIMAL and TIMESTAMP columns turn text that reads as
        // a number into one, so the text "12.50" is kept as 12.5.
        exec(
            "CREATE TABLE ZACCOUNT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZNAME VARCHAR);"
            "CREATE TABLE ZTRANSACTION (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZACCOUNT INTEGER, "
            "ZENTEREDDATE TIMESTAMP, ZAMOUNT DECIMAL, ZUSERPAYEE INTEGER, ZFIPAYEE INTEGER, ZACTION INTEGER, "
            "ZNOTE VARCHAR, ZRECONCILESTATUS INTEGER, ZCHECKNUMBER INTEGER, ZCREATIONDATE TIMESTAMP, "
            "ZCREATIONTIMESTAMP TIMESTAMP, ZCHECKPAYCHECK INTEGER, ZQUICKPAYPAYMENT INTEGER);"
            "CREATE INDEX ZTRANSACTION_ZACCOUNT_INDEX ON ZTRANSACTION (ZACCOUNT);"
            "CREATE TABLE ZCASHFLOWTRANSACTIONENTRY (Z_PK INTEGER PRIMARY KEY, ZPARENT INTEGER, "
            "ZCATEGORYTAG INTEGER, ZNOTE VARCHAR, ZAMOUNT DECIMAL, ZSEQUENCENUMBER INTEGER);"
            "CREATE INDEX ZCASHFLOW_ZPARENT_INDEX ON ZCASHFLOWTRANSACTIONENTRY (ZPARENT);"
            "CREATE TABLE ZTAG (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZNAME VARCHAR, ZPARENTCATEGORY "
            "INTEGER, "
            "ZTAXRELATED INTEGER, ZUSERASSIGNABLE INTEGER);"
            "CREATE INDEX ZTAG_ZPARENTCATEGORY_INDEX ON ZTAG (ZPARENTCATEGORY);"
            "CREATE TABLE ZUSERPAYEE (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
            "CREATE TABLE ZFIPAYEE (Z_PK INTEGER PRIMARY KEY, ZALIAS INTEGER, ZNAME VARCHAR);"
            "CREATE TABLE ZCASHFLOWACTION (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
            "CREATE TABLE ZCHECKPAYPAYEE (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
            "CREATE TABLE ZCHECKPAYCHECK (Z_PK INTEGER PRIMARY KEY, ZCHECKPAYPAYEE INTEGER);"
            "CREATE TABLE ZBILLPRESENTMENTBILLERACCOUNT (Z_PK INTEGER PRIMARY KEY, ZBILLERLOGIN INTEGER, "
            "ZNAME VARCHAR);"
            "CREATE TABLE ZBILLPRESENTMENTBILLERLOGIN (Z_PK INTEGER PRIMARY KEY, ZBILLERNAME VARCHAR);"
            "CREATE TABLE ZQUICKPAYPAYMENT (Z_PK INTEGER PRIMARY KEY, ZBILLERACCOUNT INTEGER);"
            "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);");
    }
    ~TestForeignStore() { sqlite3_close(m_database); }
    // A copy would close the same connection a second time.
    TestForeignStore(const TestForeignStore &) = delete;
    TestForeignStore &operator=(const TestForeignStore &) = delete;

    sqlite3 *handle() const { return m_database; }
    const QString &path() const { return m_path; }

    void exec(const char *sql) const
    {
        char *message = nullptr;
        if (sqlite3_exec(m_database, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // The text is copied first because SQLite allocated the message and sqlite3_free
            // releases it before the throw.
            const std::string text = message ? message : "";
            sqlite3_free(message);
            throw std::runtime_error("test store SQL failed: " + text);
        }
    }

    // Runs one statement with its values bound: null, integers, doubles, text and data.
    void run(const char *sql, const QVariantList &values) const
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_database, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("test store SQL failed: ") + sqlite3_errmsg(m_database));
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            const int index = i + 1;
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool:
                sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(statement, index, value.toDouble());
                break;
            case QMetaType::QString: {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because this array is gone
                // before sqlite3_step runs.
                sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray data = value.toByteArray();
                sqlite3_bind_blob(statement, index, data.constData(), int(data.size()), SQLITE_TRANSIENT);
                break;
            }
            // An empty QVariant() ends here and becomes null, but so does a value of a type not
            // listed, an unsigned integer for one.
            default:
                sqlite3_bind_null(statement, index);
            }
        }
        const int result = sqlite3_step(statement);
        // Finalized before the result is judged, so that the throw leaves no open statement, which
        // would keep sqlite3_close from closing the connection. A statement that returns a row
        // gives SQLITE_ROW and throws too.
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE)
            throw std::runtime_error(std::string("test store step failed: ") + sqlite3_errmsg(m_database));
    }

    void addAccount(qint64 number, const QVariant &name) const
    {
        run("INSERT INTO ZACCOUNT (Z_PK, Z_ENT, ZNAME) VALUES (?, 1, ?)", {number, name});
    }
    // A category of the category entity (37), user-assignable unless said.
    void addCategory(qint64 number, const QVariant &name, qint64 parent = 0, qint64 userAssignable = 1,
                     qint64 entity = 37) const
    {
        // Parent 0 is written as null, making a top-level category, while addCategory(2, name, 1)
        // puts category 2 under category 1.
        run("INSERT INTO ZTAG (Z_PK, Z_ENT, ZNAME, ZPARENTCATEGORY, ZTAXRELATED, ZUSERASSIGNABLE) "
            "VALUES (?, ?, ?, ?, 0, ?)",
            {number, entity, name, parent ? QVariant(parent) : QVariant(), userAssignable});
    }
    void addPayee(qint64 number, const QVariant &name) const
    {
        run("INSERT INTO ZUSERPAYEE (Z_PK, ZNAME) VALUES (?, ?)", {number, name});
    }
    // Unlike a category's parent, an alias of 0 is stored as 0 and not as null.
    void addBankPayee(qint64 number, qint64 alias, const QVariant &name) const
    {
        run("INSERT INTO ZFIPAYEE (Z_PK, ZALIAS, ZNAME) VALUES (?, ?, ?)", {number, alias, name});
    }

    // Filled as an aggregate: {7, 1, -25.5} is transaction 7 of account 1, with the defaults below
    // for the rest.
    struct Transaction
    {
        qint64 number;
        qint64 account;
        QVariant amount;
        QVariant note = QVariant();
        // 8474 days of 86400 seconds and 43200 more up to noon make 732196800.
        QVariant enteredDate = march15_2024;
        // The links left at 0 are stored as 0, which matches no row unless a test adds one with
        // that number.
        qint64 userPayee = 0;
        qint64 bankPayee = 0;
        qint64 reconcileStatus = 0;
        QVariant checkNumber = QVariant();
        // Transactions that keep this default tie on creation time, so a test of their order must
        // give each its own.
        QVariant created = 600000000.0;
        qint64 checkPayCheck = 0;
        qint64 quickPayPayment = 0;
    };
    // The values follow the order of the columns, which is not that of the struct: the entered
    // date comes before the amount. Entity 2 and action 0 are fixed.
    void addTransaction(const Transaction &t) const
    {
        // Both creation columns carry the same time, so that every query orders alike.
        run("INSERT INTO ZTRANSACTION (Z_PK, Z_ENT, ZACCOUNT, ZENTEREDDATE, ZAMOUNT, ZUSERPAYEE, ZFIPAYEE, "
            "ZACTION, ZNOTE, ZRECONCILESTATUS, ZCHECKNUMBER, ZCREATIONDATE, ZCREATIONTIMESTAMP, "
            "ZCHECKPAYCHECK, "
            "ZQUICKPAYPAYMENT) VALUES (?, 2, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)",
            {t.number, t.account, t.enteredDate, t.amount, t.userPayee, t.bankPayee, t.note,
             t.reconcileStatus, t.checkNumber, t.created, t.created, t.checkPayCheck, t.quickPayPayment});
    }
    void addCashFlow(qint64 number, qint64 transaction, qint64 category, const QVariant &note,
                     const QVariant &amount, qint64 sequence) const
    {
        // Category 0 becomes null, a line without category. The amounts are not checked against
        // the parent's, so a test can make the two disagree.
        run("INSERT INTO ZCASHFLOWTRANSACTIONENTRY (Z_PK, ZPARENT, ZCATEGORYTAG, ZNOTE, ZAMOUNT, "
            "ZSEQUENCENUMBER) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {number, transaction, category ? QVariant(category) : QVariant(), note, amount, sequence});
    }
    // The version of the program that last opened the store, as its metadata keeps it.
    void setLastAppVersion(const QString &version) const
    {
        const QVariantMap info{{QStringLiteral("CFBundleShortVersionString"), version}};
        setMetadata(QVPropertyListBinaryData(QVariantMap{{QStringLiteral("LastOpenedAppInfo"), info}}));
    }
    void setMetadata(const QByteArray &plist) const
    {
        // The fixed key 1 with OR REPLACE keeps a single row, so a later call overwrites the
        // earlier one. The bytes go in unread, which lets a test store a damaged property list.
        run("INSERT OR REPLACE INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (1, 'store', ?)", {plist});
    }
    void close()
    {
        // Comes last, since exec and run need the handle. Setting it to null keeps the destructor
        // from closing it again.
        sqlite3_close(m_database);
        m_database = nullptr;
    }

private:
    QString m_path;
    sqlite3 *m_database = nullptr;
};

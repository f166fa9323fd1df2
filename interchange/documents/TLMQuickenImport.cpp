/*
 * Adapts the base reader to stores whose layout depends on the version of the application that
 * last opened them. initWithFile reads that version from the store's metadata, and
 * transactionColumns picks the matching query by it. The overrides supply what the base's parse
 * and entry building ask for: statements, categories and a payee name from check or quick
 * payments. Those names come from four further cached lists that build on each other, checks on
 * their payees and payments on biller accounts, each read on first use.
 */
#include "interchange/documents/TLMQuickenImport.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "interchange/documents/TLMForeignStore.h"
#include "platform/QVPropertyList.h"
#include "sqlite/QVsqlite3.h"

#include <sqlite3.h>

namespace {

const QString nameKey = QStringLiteral("name");
const QString numberKey = QStringLiteral("number");
const QString payeeNameKey = QStringLiteral("payeeName");
const QString billerNameKey = QStringLiteral("billerName");

// Compares with the patch number 0, so 5.11.9 is below 5.12 while 5.12.0 is not.
bool isBelow(QVVersion version, int32_t major, int32_t minor)
{
    return QVOperatingSystemVersionIsLess(version, QVMakeOperatingSystemVersion(major, minor, 0));
}

} // namespace

TLMQuickenImport::TLMQuickenImport() = default;
TLMQuickenImport::~TLMQuickenImport() = default;

std::unique_ptr<TLMQuickenImport> TLMQuickenImport::initWithFile(const QString &path)
{
    auto reader = std::make_unique<TLMQuickenImport>();
    if (!reader->openFile(path))
        return nullptr;
    // Needs the connection openFile made, and must come before any transactions are read, since
    // the choice of their query rests on it.
    reader->m_lastAppVersion = lastAppVersionForDatabase(reader->database());
    return reader;
}

// Reads the version from the property list in the first metadata row. An empty table gives an
// empty version without an error; a failed step or a value that is not a blob gives one with an
// error.
QVVersion TLMQuickenImport::lastAppVersionForDatabase(sqlite3 *database)
{
    TLMForeignStatement statement(database, "SELECT Z_PLIST FROM Z_METADATA");
    if (statement.failed())
        return {};
    const int result = statement.step();
    if (result == SQLITE_DONE)
        return {};
    if (result != SQLITE_ROW || sqlite3_column_type(statement.statement(), 0) != SQLITE_BLOB) {
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToStepDatabaseStatement"),
            QVsqlite3_statementErrorDetails(statement.sql(), database));
        return {};
    }
    // The blob is fetched before its length, the order SQLite advises. The bytes belong to the
    // statement, and QByteArray takes a copy that can outlive the row.
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement.statement(), 0));
    const QByteArray data(bytes, sqlite3_column_bytes(statement.statement(), 0));
    // A missing or differently typed level becomes an empty map, so the lookup runs through to an
    // invalid value instead of stopping.
    const QVariantMap info =
        QVPropertyListFromData(data).toMap().value(QStringLiteral("LastOpenedAppInfo")).toMap();
    return QVOperatingSystemVersionFromString(info.value(QStringLiteral("CFBundleShortVersionString")));
}

// Opens a store of its own for this one question, so the version can be had without making a
// reader. A file that does not open gives an empty version.
QVVersion TLMQuickenImport::lastAppVersionForFileAtPath(const QString &path)
{
    TLMForeignStore store(path);
    return store.database() ? lastAppVersionForDatabase(store.database()) : QVVersion{};
}

// The limit itself counts as tested: 6.5.1 passes and 6.5.2 does not.
bool TLMQuickenImport::testedAgainstLastAppVersion(QVVersion version)
{
    return QVOperatingSystemVersionIsLessOrEqual(version, QVMakeOperatingSystemVersion(6, 5, 1));
}

// Chooses among three layouts. Below 5.12 the bank payee is a column of its own; from 5.12 up to
// 5.14 neither it nor the payment columns are selected; from 5.14 on the check and quick payment
// keys take its place. In each, the numbers must match the positions in the SQL, and the first
// four columns stay fixed because the entry code reads them by position.
TLMQEMImport::TransactionColumns TLMQuickenImport::transactionColumns() const
{
    if (isBelow(m_lastAppVersion, 5, 12))
        return {"SELECT Z_PK,ZENTEREDDATE,ZAMOUNT,ZUSERPAYEE,ZFIPAYEE,ZNOTE,ZRECONCILESTATUS,ZCHECKNUMBER,"
                "ZCREATIONTIMESTAMP FROM ZTRANSACTION WHERE ZACCOUNT=? ORDER BY ZCREATIONTIMESTAMP ASC",
                4,
                -1,
                -1,
                5,
                6,
                7,
                8};
    if (isBelow(m_lastAppVersion, 5, 14))
        return {"SELECT Z_PK,ZENTEREDDATE,ZAMOUNT,ZUSERPAYEE,ZNOTE,ZRECONCILESTATUS,ZCHECKNUMBER,"
                "ZCREATIONTIMESTAMP FROM ZTRANSACTION WHERE ZACCOUNT=? ORDER BY ZCREATIONTIMESTAMP ASC",
                -1,
                -1,
                -1,
                4,
                5,
                6,
                7};
    return {
        "SELECT Z_PK,ZENTEREDDATE,ZAMOUNT,ZUSERPAYEE,ZCHECKPAYCHECK,ZQUICKPAYPAYMENT,ZNOTE,ZRECONCILESTATUS,"
        "ZCHECKNUMBER,ZCREATIONTIMESTAMP FROM ZTRANSACTION WHERE ZACCOUNT=? ORDER BY ZCREATIONTIMESTAMP ASC",
        -1,
        4,
        5,
        6,
        7,
        8,
        9};
}

std::unique_ptr<TLMForeignStatement> TLMQuickenImport::listStatement(const char *sql)
{
    // These statements say which one failed under the error's own name.
    auto statement = std::make_unique<TLMForeignStatement>(database(), sql, false);
    if (statement->failed())
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToPrepareDatabaseStatement"),
            QVsqlite3_statementErrorDetails(sql, database()));
    return statement;
}

// Leaves the report of a failed prepare to the wrapper; the four payment lists use this one
// instead of listStatement.
std::unique_ptr<TLMForeignStatement> TLMQuickenImport::reportingStatement(const char *sql)
{
    return std::make_unique<TLMForeignStatement>(database(), sql);
}

// Both queries give the flag in column 2, where the walk expects it when its last argument is
// true. Children are sought only under categories that were themselves listed.
QVariantList TLMQuickenImport::parseCategories()
{
    return walkCategories(
        "SELECT Z_PK,ZNAME,ZUSERASSIGNABLE FROM ZTAG WHERE ZUSERASSIGNABLE=1 AND "
        "(ZPARENTCATEGORY=0 OR ZPARENTCATEGORY IS NULL)",
        "SELECT Z_PK,ZNAME,ZUSERASSIGNABLE FROM ZTAG WHERE ZUSERASSIGNABLE=1 AND ZPARENTCATEGORY=?", true);
}

// Reached through the base's reading of transaction lines. On a miss it logs the number and gives
// null, and the line is then kept without a category.
const QVariantMap *TLMQuickenImport::categoryWithNumber(int64_t number)
{
    const QVariantMap *category = TLMQEMImport::categoryWithNumber(number);
    if (!category) {
        QVLog(QStringLiteral("category miss:  %lli"), number);
        return nullptr;
    }
    if (!category->value(QStringLiteral("userAssignable")).toBool())
        QVLog(QStringLiteral("not user-assignable!:  %lli"), number);
    return category;
}

// Asked only when neither the user payee nor the bank payee gave a name. The check is tried before
// the quick payment, and a key that is not in the list falls through to the next. With both
// columns at -1 the result is a null string, which leaves the payee out of the entry.
QString TLMQuickenImport::otherPayeeName(const TLMForeignStatement &row, const TransactionColumns &columns)
{
    if (columns.checkPayCheck >= 0) {
        if (const QVariantMap *check = checkPayCheckWithNumber(row.key(columns.checkPayCheck)))
            return check->value(payeeNameKey).toString();
    }
    if (columns.quickPayPayment >= 0) {
        if (const QVariantMap *payment = quickPayPaymentWithNumber(row.key(columns.quickPayPayment)))
            return payment->value(billerNameKey).toString();
    }
    return QString();
}

const QVariantList &TLMQuickenImport::checkPayPayees()
{
    if (m_checkPayPayees.records)
        return *m_checkPayPayees.records;
    QVariantList list;
    const std::unique_ptr<TLMForeignStatement> statement =
        reportingStatement("SELECT Z_PK,ZNAME FROM ZCHECKPAYPAYEE");
    while (!statement->failed() && statement->step() == SQLITE_ROW) {
        const std::optional<int64_t> number = statement->integer(0);
        // Rows without a key or a name are left out, so a check that points to one finds no payee.
        if (number && !statement->isNull(1))
            list.append(QVariantMap{{nameKey, statement->text(1)}, {numberKey, qlonglong(*number)}});
    }
    m_checkPayPayees.set(std::move(list));
    return *m_checkPayPayees.records;
}

const QVariantList &TLMQuickenImport::checkPayChecks()
{
    if (m_checkPayChecks.records)
        return *m_checkPayChecks.records;
    QVariantList list;
    const std::unique_ptr<TLMForeignStatement> statement =
        reportingStatement("SELECT Z_PK,ZCHECKPAYPAYEE FROM ZCHECKPAYCHECK");
    while (!statement->failed() && statement->step() == SQLITE_ROW) {
        const std::optional<int64_t> number = statement->integer(0);
        // The first call reads the whole payee list while this statement is still open; that works
        // because it runs on a statement of its own.
        const QVariantMap *payee = checkPayPayeeWithNumber(statement->key(1));
        // The payee's name is copied into the check's record, so a later lookup needs one step. A
        // check without a known payee is not listed.
        if (number && payee)
            list.append(QVariantMap{{numberKey, qlonglong(*number)}, {payeeNameKey, payee->value(nameKey)}});
    }
    m_checkPayChecks.set(std::move(list));
    return *m_checkPayChecks.records;
}

// Joins each biller account to its login and names it after both: login "Power" with account
// "Home" becomes "Power{Home}". Accounts without a name, and those whose login is missing or
// nameless, are left out.
const QVariantList &TLMQuickenImport::quickPayAccounts()
{
    if (m_quickPayAccounts.records)
        return *m_quickPayAccounts.records;
    QVariantList list;
    const std::unique_ptr<TLMForeignStatement> accounts =
        reportingStatement("SELECT Z_PK,ZBILLERLOGIN,ZNAME FROM ZBILLPRESENTMENTBILLERACCOUNT");
    const std::unique_ptr<TLMForeignStatement> logins =
        reportingStatement("SELECT Z_PK,ZBILLERNAME FROM ZBILLPRESENTMENTBILLERLOGIN WHERE Z_PK = ?");
    while (!accounts->failed() && !logins->failed() && accounts->step() == SQLITE_ROW) {
        const std::optional<int64_t> number = accounts->integer(0);
        if (!number || accounts->isNull(2))
            continue;
        // The login statement is bound again for every account, and one step is enough because
        // Z_PK is the table's key.
        logins->rebind(accounts->key(1));
        if (logins->step() == SQLITE_ROW && !logins->isNull(1))
            list.append(QVariantMap{
                {numberKey, qlonglong(*number)},
                {nameKey, logins->text(1) + QLatin1Char('{') + accounts->text(2) + QLatin1Char('}')}});
    }
    m_quickPayAccounts.set(std::move(list));
    return *m_quickPayAccounts.records;
}

const QVariantList &TLMQuickenImport::quickPayPayments()
{
    if (m_quickPayPayments.records)
        return *m_quickPayPayments.records;
    QVariantList list;
    const std::unique_ptr<TLMForeignStatement> statement =
        reportingStatement("SELECT Z_PK,ZBILLERACCOUNT FROM ZQUICKPAYPAYMENT");
    while (!statement->failed() && statement->step() == SQLITE_ROW) {
        const std::optional<int64_t> number = statement->integer(0);
        // Looks the account up through the list above, so the combined login and account name
        // becomes the payment's biller name.
        const QVariantMap *account = quickPayAccountWithNumber(statement->key(1));
        if (number && account)
            list.append(
                QVariantMap{{numberKey, qlonglong(*number)}, {billerNameKey, account->value(nameKey)}});
    }
    m_quickPayPayments.set(std::move(list));
    return *m_quickPayPayments.records;
}

// Fills the list before searching it, as the lookups below do. The pointer stays good because a
// list once read is not set again.
const QVariantMap *TLMQuickenImport::checkPayPayeeWithNumber(int64_t number)
{
    checkPayPayees();
    return m_checkPayPayees.find(number);
}

const QVariantMap *TLMQuickenImport::checkPayCheckWithNumber(int64_t number)
{
    checkPayChecks();
    return m_checkPayChecks.find(number);
}

const QVariantMap *TLMQuickenImport::quickPayAccountWithNumber(int64_t number)
{
    quickPayAccounts();
    return m_quickPayAccounts.find(number);
}

// The end of the chain for quick payments: the first call here reads the payments, which in turn
// read the biller accounts and their logins.
const QVariantMap *TLMQuickenImport::quickPayPaymentWithNumber(int64_t number)
{
    quickPayPayments();
    return m_quickPayPayments.find(number);
}

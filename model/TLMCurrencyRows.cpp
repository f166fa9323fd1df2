// Reading and writing rows of table `currencies`. Codes are compared with "=" and COLLATE NOCASE,
// never LIKE: a code is the user's text, and "%" or "_" in it must match only itself.
#include "model/TLMCurrency.h"

#include "foundation/QVErrorController.h"
#include "foundation/QVFormat.h"
#include "store/QVsqlite3.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace {

// Adds the named database error with the statement and the connection's message as its details.
void addDatabaseError(const char *name, const char *sql, sqlite3 *database)
{
    const QString details =
        QVFormat(QStringLiteral("%@:  %s\n\n%@:  %s"), QCoreApplication::translate("QuorvexKit", "Statement"),
                 sql, QCoreApplication::translate("QuorvexKit", "Error"), sqlite3_errmsg(database));
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

// Prepares the statement; a failure adds its error and leaves no statement behind.
sqlite3_stmt *prepare(sqlite3 *database, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (QVsqlite3_prepare_v2(database, sql, -1, &statement) != SQLITE_OK) {
        addDatabaseError("unableToPrepareDatabaseStatement", sql, database);
        QVsqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// Binds a text as UTF-8, copied by the database; a null text (a missing separator) binds NULL.
int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    if (text.isNull())
        return sqlite3_bind_null(statement, index);
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Runs one statement whose parameters `bind` sets; true when it stepped to SQLITE_DONE.
template <typename Bind> bool runWrite(sqlite3 *database, const char *sql, Bind bind)
{
    sqlite3_stmt *statement = prepare(database, sql);
    if (!statement)
        return false;
    bind(statement);
    const int stepped = QVsqlite3_step(statement);
    if (stepped != SQLITE_DONE)
        addDatabaseError("unableToStepDatabaseStatement", sql, database);
    QVsqlite3_finalize(statement);
    return stepped == SQLITE_DONE;
}

} // namespace

QVariantMap TLMCurrency::SQLite3ToCurrencyDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVariantMap dictionary;
    const char *textColumns[] = {"code", "description", "symbol"};
    for (int column = 0; column < 3; ++column)
        if (sqlite3_column_type(statement, column) != SQLITE_NULL)
            dictionary.insert(textColumns[column], columnText(statement, column));
    dictionary.insert("symbolPrecedesAmounts", sqlite3_column_int(statement, 3) != 0);
    if (sqlite3_column_type(statement, 4) != SQLITE_NULL)
        dictionary.insert("thousandsSeparator", columnText(statement, 4));
    if (sqlite3_column_type(statement, 5) != SQLITE_NULL)
        dictionary.insert("decimalSeparator", columnText(statement, 5));
    dictionary.insert("rate", sqlite3_column_double(statement, 6));
    dictionary.insert("lastUpdate", sqlite3_column_int(statement, 7));
    return dictionary;
}

std::shared_ptr<TLMCurrency> TLMCurrency::currencyWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    return std::make_shared<TLMCurrency>(SQLite3ToCurrencyDictionary(statement));
}

bool TLMCurrency::writeToSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    const char *select = "SELECT rowid FROM currencies WHERE code=? COLLATE NOCASE";
    sqlite3_stmt *statement = prepare(database, select);
    if (!statement)
        return false;
    bindText(statement, 1, m_code);
    const int found = QVsqlite3_step(statement);
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        addDatabaseError("unableToStepDatabaseStatement", select, database);
    QVsqlite3_finalize(statement);
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;

    auto bindFields = [this](sqlite3_stmt *row) {
        bindText(row, 1, m_code);
        bindText(row, 2, m_description);
        bindText(row, 3, m_symbol);
        sqlite3_bind_int(row, 4, m_symbolPrecedesAmounts ? 1 : 0);
        bindText(row, 5, m_thousandsSeparator);
        bindText(row, 6, m_decimalSeparator);
        sqlite3_bind_double(row, 7, m_rate);
        sqlite3_bind_int(row, 8, m_lastUpdate);
    };
    if (found == SQLITE_ROW)
        return runWrite(
            database,
            "UPDATE currencies SET code=?,description=?,symbol=?,symbolPrecedesAmounts=?,"
            "thousandsSeparator=?,decimalSeparator=?,rate=?,lastUpdate=? WHERE code=? COLLATE NOCASE",
            [&](sqlite3_stmt *row) {
                bindFields(row);
                bindText(row, 9, m_code);
            });
    return runWrite(
        database,
        "INSERT into currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,"
        "decimalSeparator,rate,lastUpdate) VALUES (?,?,?,?,?,?,?,?)",
        bindFields);
}

bool TLMCurrency::removeFromSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    return runWrite(database, "DELETE FROM currencies WHERE code=? COLLATE NOCASE",
                    [this](sqlite3_stmt *row) { bindText(row, 1, m_code); });
}

// A check payee: for one payee name, the check address of the last check printed to it, so that
// the next check to the same payee offers that address again. The name is the record's key,
// matched ignoring letter case; its row keeps the spelling it was first written with.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class TLMCheckTo;

using TLMCheckToList = QList<std::shared_ptr<TLMCheckTo>>;

class TLMCheckTo
{
public:
    // The columns every check-payee statement reads, in this order.
    static constexpr const char *SQLite3ColumnList =
        "checkTo,lastCheckAddressCreator,lastCheckAddressNumber,modifiedDate";
    enum class SQLite3Column {
        checkTo,
        lastCheckAddressCreator,
        lastCheckAddressNumber,
        modifiedDate,
    };
    // The dictionary form of the `checktos` row the statement stands on ("to" only when not
    // NULL); an empty map for a null statement.
    static QVariantMap SQLite3ToCheckToDictionary(sqlite3_stmt *statement);
    [[nodiscard]] static std::shared_ptr<TLMCheckTo> checkToWithSQLite3(sqlite3_stmt *statement);

    // "Someone", the null identifier as last address, modified now.
    TLMCheckTo();
    // A new payee, then each key present ("to", "lastCheckAddress", "modifiedDate") through its setter.
    explicit TLMCheckTo(const QVariantMap &dictionary);

    QVariantMap asDictionary() const;

    // Updates the row whose name equals this one ignoring letter case, keeping the row's spelling,
    // or inserts one. The name is compared as text, never as a pattern. One statement, in the
    // caller's savepoint and error scope: false after a failure, with the named error added, and
    // the row as it was.
    [[nodiscard]] bool writeToSQLite3(sqlite3 *database) const;
    // Deletes the rows whose name equals this one ignoring letter case.
    [[nodiscard]] bool removeFromSQLite3(sqlite3 *database) const;

    QString to() const { return m_to; }
    // A null text stores "Someone".
    void setTo(const QString &to);
    QVUIID lastCheckAddress() const { return m_lastCheckAddress; }
    void setLastCheckAddress(const QVUIID &idee) { m_lastCheckAddress = idee; }
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }
    void updateModifiedDate();

    // -1, 0 or 1 by the display order of the names (letter case ignored, digit runs by value);
    // equal names answer 0. The _Reversed twin orders them the other way round.
    int toIsGreaterThan(const TLMCheckTo &other) const;
    int toIsGreaterThan_Reversed(const TLMCheckTo &other) const;

private:
    QString m_to;
    QVUIID m_lastCheckAddress;
    double m_modifiedDate;
};

// A check address: the lines of an address printed under the payee line of a check, together with
// the payee name it belongs to; a payee may have several. An entry printed as a check names its
// address by identifier. The document owns the list and shares its records with the check sheets.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/records/TLMSyncing.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class TLMCheckAddress;

using TLMCheckAddressList = QList<std::shared_ptr<TLMCheckAddress>>;

class TLMCheckAddress : public TLMSyncing
{
public:
    // The columns every check-address statement reads, in this order.
    static constexpr const char *SQLite3ColumnList = "creator,number,address,checkTo,modifiedDate";
    enum class SQLite3Column {
        creator,
        number,
        address,
        checkTo,
        modifiedDate,
    };
    // The dictionary form of the `checkaddresses` row the statement stands on ("address" and "to"
    // only when not NULL); an empty map for a null statement.
    static QVariantMap SQLite3ToCheckAddressDictionary(sqlite3_stmt *statement);
    [[nodiscard]] static std::shared_ptr<TLMCheckAddress> checkAddressWithSQLite3(sqlite3_stmt *statement);

    // The null identifier, "Somewhere" to "Someone", modified now.
    TLMCheckAddress();
    // A new address, then each key present ("idee", "address", "to", "modifiedDate") through its setter.
    explicit TLMCheckAddress(const QVariantMap &dictionary);

    std::shared_ptr<TLMCheckAddress> copy() const;
    QVariantMap asDictionary() const;

    // Updates the row of the same identifier or inserts one. One statement, in the caller's
    // savepoint and error scope: false after a failure, with the named error added, and the row as
    // it was.
    [[nodiscard]] bool writeToSQLite3(sqlite3 *database) const;
    // Deletes the row; the tombstone and the entries that name the address are the caller's.
    [[nodiscard]] bool removeFromSQLite3(sqlite3 *database) const;

    QVUIID idee() const override { return m_idee; }
    void setIdee(const QVUIID &idee) override { m_idee = idee; }
    double modifiedDate() const override { return m_modifiedDate; }
    void setModifiedDate(double date) override { m_modifiedDate = date; }
    void updateModifiedDate();
    QString address() const { return m_address; }
    // A null text stores "Somewhere".
    void setAddress(const QString &address);
    QString to() const { return m_to; }
    // A null text stores "Someone".
    void setTo(const QString &to);

    // -1, 0 or 1 by the display order of the texts (letter case ignored, digit runs by value),
    // equal texts by identifier, smaller creator then smaller number first. The _Reversed twins
    // order the texts the other way round and keep the identifiers ascending.
    int addressIsGreaterThan(const TLMCheckAddress &other) const;
    int addressIsGreaterThan_Reversed(const TLMCheckAddress &other) const;
    int toIsGreaterThan(const TLMCheckAddress &other) const;
    int toIsGreaterThan_Reversed(const TLMCheckAddress &other) const;
    // The payee name, then the address.
    int toPrimaryAddressSecondaryIsGreaterThan(const TLMCheckAddress &other) const;
    int toPrimaryAddressSecondaryIsGreaterThan_Reversed(const TLMCheckAddress &other) const;

private:
    QVUIID m_idee;
    QString m_address;
    QString m_to;
    double m_modifiedDate;
};

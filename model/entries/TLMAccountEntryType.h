// One entry type of an account ("Check", "ATM", "Direct Deposit"…): a name, whether entries of
// the type are checks, and whether it is offered for deposits or for debits. Accounts keep their
// types in lists and compare them by identity, so types are shared through std::shared_ptr.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/records/TLMSyncing.h"

#include <QString>
#include <QVariantMap>

#include <memory>

struct sqlite3_stmt;

class TLMAccountEntryType : public TLMSyncing
{
public:
    TLMAccountEntryType();
    // Takes each key that is present; a missing key keeps the value a new type starts with.
    explicit TLMAccountEntryType(const QVariantMap &dictionary);

    QVariantMap asDictionary() const;
    // A separate type with the same values, identifier and modification time included.
    std::shared_ptr<TLMAccountEntryType> copy() const;

    // The columns every type statement reads, in this order.
    static constexpr const char *SQLite3ColumnList =
        "accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate";
    enum class SQLite3Column {
        accountCreator,
        accountNumber,
        name,
        creator,
        number,
        isCheck,
        isDeposit,
        modifiedDate,
    };
    // Reads a row of SQLite3ColumnList into a type dictionary; an empty map for a null statement.
    // The account pair is not read: the account that asks already knows it.
    static QVariantMap SQLite3ToEntryTypeDictionary(sqlite3_stmt *statement);

    // -1, 0 or 1 by the names' display order; accounts keep their type lists in this order.
    int nameIsGreaterThan(const TLMAccountEntryType &other) const;

    QString name() const { return m_name; }
    // A null text keeps the previous name.
    void setName(const QString &name);
    QVUIID idee() const override { return m_idee; }
    void setIdee(const QVUIID &idee) override { m_idee = idee; }
    bool isCheck() const { return m_isCheck; }
    void setIsCheck(bool isCheck) { m_isCheck = isCheck; }
    bool isDeposit() const { return m_isDeposit; }
    void setIsDeposit(bool isDeposit) { m_isDeposit = isDeposit; }
    double modifiedDate() const override { return m_modifiedDate; }
    void setModifiedDate(double date) override { m_modifiedDate = date; }

private:
    QString m_name = QStringLiteral("");
    QVUIID m_idee;
    bool m_isCheck = false;
    bool m_isDeposit = false;
    double m_modifiedDate = 0;
};

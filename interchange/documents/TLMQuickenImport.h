// Reads a document of the other program's full edition: the same store and rules as TLMQEMImport,
// but the version of the program that last opened the store (kept in Z_METADATA's property list)
// chooses the transaction query, the categories are the user-assignable tags, the payee may come
// from a check-pay check or a quick-pay payment, and the records carry version 5001.
#pragma once

#include "foundation/diagnostics/QVSystemVersion.h"
#include "interchange/documents/TLMQEMImport.h"

using QVVersion = QVOperatingSystemVersionValue;

class TLMQuickenImport : public TLMQEMImport
{
public:
    enum : int32_t { IdentificationDataVersion = 5001 };

    TLMQuickenImport();
    ~TLMQuickenImport() override;

    static std::unique_ptr<TLMQuickenImport> initWithFile(const QString &path);

    // {0, 0, 0} when the store does not say, or says it in a form that does not read.
    static QVVersion lastAppVersionForDatabase(sqlite3 *database);
    static QVVersion lastAppVersionForFileAtPath(const QString &path);
    // The newest version whose stores this reader is known to read; newer ones are read anyway.
    static bool testedAgainstLastAppVersion(QVVersion version);
    QVVersion lastAppVersion() const { return m_lastAppVersion; }

    const QVariantMap *categoryWithNumber(int64_t number) override;
    const QVariantList &checkPayPayees();
    const QVariantList &checkPayChecks();
    const QVariantList &quickPayAccounts();
    const QVariantList &quickPayPayments();
    const QVariantMap *checkPayPayeeWithNumber(int64_t number);
    const QVariantMap *checkPayCheckWithNumber(int64_t number);
    const QVariantMap *quickPayAccountWithNumber(int64_t number);
    const QVariantMap *quickPayPaymentWithNumber(int64_t number);

protected:
    int32_t identificationDataVersion() const override { return IdentificationDataVersion; }
    TransactionColumns transactionColumns() const override;
    QVariantList parseCategories() override;
    std::unique_ptr<TLMForeignStatement> listStatement(const char *sql) override;
    QString otherPayeeName(const TLMForeignStatement &row, const TransactionColumns &columns) override;

private:
    // A statement prepared through the kit's reporting wrapper.
    std::unique_ptr<TLMForeignStatement> reportingStatement(const char *sql);

    QVVersion m_lastAppVersion;
    RecordList m_checkPayPayees;
    RecordList m_checkPayChecks;
    RecordList m_quickPayAccounts;
    RecordList m_quickPayPayments;
};

// Reads a document of another personal-finance program (an SQLite store of tables named Z…, the
// store being a package's member "data" or the file itself) into import records: one account
// record per named account with its entries, and every category by its full name, depth first.
// The store is only ever read through a private read-only copy (TLMForeignStore); every value is
// bound into the SQL, never written into it; a transaction whose date or amount does not read
// wholly is refused with an "unableToImport" naming it, never imported as a guess.
#pragma once

#include "interchange/TLMImport.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class TLMForeignStatement;
class TLMForeignStore;
struct sqlite3;

class TLMQEMImport : public TLMImport
{
public:
    // The identification data version of the records this reader makes.
    enum : int32_t { IdentificationDataVersion = 2001 };
    // How deep the category tree is read; deeper levels are left out with one log line.
    static constexpr int MaximumCategoryLevels = 100;

    TLMQEMImport();
    ~TLMQEMImport() override;

    // A reader of the store at `path`, opened; null for an empty path or a file that is not such a
    // store (the reason is in the current error scope).
    static std::unique_ptr<TLMQEMImport> initWithFile(const QString &path);

    // The open connection to the private copy, opened again after closeDatabase; null when the
    // store cannot be read.
    sqlite3 *database();
    void closeDatabase();
    const QString &databaseLocation() const { return m_databaseLocation; }

    // "accounts" (only when the store has a named account) and "categories"; closes the store.
    QVariantMap parse() override;

    // The cached lists, read on first use: {"name", "number"} records in the store's order.
    const QVariantList &accounts();
    const QVariantList &categoryRecords();
    const QVariantList &payees();
    const QVariantList &FIPayees();
    const QVariantList &cashFlowActions();
    // The first record of the list with that number; null when none has it.
    const QVariantMap *accountWithNumber(int64_t number);
    virtual const QVariantMap *categoryWithNumber(int64_t number);
    const QVariantMap *payeeWithNumber(int64_t number);
    const QVariantMap *FIPayeeWithNumber(int64_t number);
    const QVariantMap *cashFlowActionWithNumber(int64_t number);

    QVariantList entriesForAccountNumber(int32_t number);
    QVariantList cashFlowTransactionEntriesForTransactionNumber(int32_t number);
    // Every descendant of the category, depth first, named by its full name under `parentName`.
    QVariantList parseChildCategoriesForCategoryNumber(int32_t number, const QString &parentName);

    // The digested text of an entry record: its keys in case-insensitive order, a number as "%.5f"
    // with a point, a string as it is, anything else as nothing, each followed by ",", the last
    // "," dropped. The identification data is its SHA-1 digest.
    static QString identificationText(const QVariantMap &entry);
    static QByteArray entryToImportIdentificationDatav1(const QVariantMap &entry);
    // A zero amount goes by the setting, a NaN is never a deposit.
    static bool isDepositAmount(double amount, bool zeroIsDeposit);

    bool importZeroAmountsAsDeposits() const { return m_importZeroAmountsAsDeposits; }
    void setImportZeroAmountsAsDeposits(bool value) { m_importZeroAmountsAsDeposits = value; }
    // Kept for the options window; the reader always lists every category.
    bool importAllCategories() const { return m_importAllCategories; }
    void setImportAllCategories(bool value) { m_importAllCategories = value; }
    bool importSplitLineItems() const { return m_importSplitLineItems; }
    int32_t error() const { return m_error; }
    void setError(int32_t error) { m_error = error; }

    QString sourceName() const override { return m_sourceName; }
    void setSourceName(const QString &name) override
    {
        m_sourceName = name.isNull() ? QStringLiteral("") : name;
    }
    int32_t importAccount() const override { return m_importAccount; }
    void setImportAccount(int32_t index) { m_importAccount = index; }
    QVariantList categories() const override { return const_cast<TLMQEMImport *>(this)->categoryRecords(); }
    bool findDuplicates() const override { return m_findDuplicates; }
    void setFindDuplicates(bool value) override { m_findDuplicates = value; }
    int32_t findDuplicatesStyle() const override { return m_findDuplicatesStyle; }
    void setFindDuplicatesStyle(int32_t value) override { m_findDuplicatesStyle = value; }
    int32_t findDuplicatesCompareTo() const override { return m_findDuplicatesCompareTo; }
    void setFindDuplicatesCompareTo(int32_t value) override { m_findDuplicatesCompareTo = value; }
    // The options window's all-categories choice decides what the preview's commit keeps.
    std::optional<bool> keepsAllCategories() const override { return m_importAllCategories; }

protected:
    // Where a transaction query keeps its columns: Z_PK, the entered date, the amount and the user
    // payee are columns 0 to 3 in every query; -1 marks a column the query does not select.
    struct TransactionColumns
    {
        const char *sql;
        int FIPayee;
        int checkPayCheck;
        int quickPayPayment;
        int note;
        int reconcileStatus;
        int checkNumber;
        int created;
    };

    // A cached list with its index by number (the first record of a number wins).
    struct RecordList
    {
        std::optional<QVariantList> records;
        QHash<int64_t, qsizetype> byNumber;
        void set(QVariantList list);
        const QVariantMap *find(int64_t number) const;
    };

    // The store opened at `path`; false when it cannot be read.
    bool openFile(const QString &path);

    virtual int32_t identificationDataVersion() const { return IdentificationDataVersion; }
    virtual TransactionColumns transactionColumns() const;
    virtual QVariantList parseCategories();
    // A statement of a list or of the transactions; a failed prepare reports through the kit's
    // wrapper unless a reader says otherwise.
    virtual std::unique_ptr<TLMForeignStatement> listStatement(const char *sql);
    // The payee of the columns past the user and bank payees (none here).
    virtual QString otherPayeeName(const TLMForeignStatement &row, const TransactionColumns &columns);

    // The categories of `topSql` and, under each, those `childSql` gives for parameter 1 bound to
    // its Z_PK, walked depth first, each row at most once and at most MaximumCategoryLevels deep.
    // With `userAssignable` each record also says whether column 2 is at least 1.
    QVariantList walkCategories(const char *topSql, const char *childSql, bool userAssignable);
    QVariantList parseNamedList(const char *sql);
    // One "unableToImport" naming a transaction and why it was left out.
    static void refuseTransaction(int64_t number, const QString &reason);

    RecordList m_accounts;
    RecordList m_categories;
    RecordList m_payees;
    RecordList m_FIPayees;
    RecordList m_cashFlowActions;

private:
    struct CategoryRow
    {
        int64_t number;
        QString name;
        bool userAssignable;
    };
    void walkChildren(TLMForeignStatement &children, int64_t parent, const QString &parentName, int level,
                      bool userAssignable, QHash<int64_t, bool> &visited, bool &depthLogged,
                      QVariantList &into);
    static std::vector<CategoryRow> readCategoryRows(TLMForeignStatement &statement, bool userAssignable);
    std::optional<QVariantMap> entryFromRow(const TLMForeignStatement &row, const TransactionColumns &columns,
                                            TLMForeignStatement &cashFlows);
    QVariantList cashFlowRows(TLMForeignStatement &cashFlows, int64_t transaction, bool &refused);
    // The date number of an entered date, in seconds since 1 January 2001.
    int32_t dateNumberOfSeconds(int32_t seconds);

    std::unique_ptr<TLMForeignStore> m_store;
    // The day of the last entered date read: its bounds in seconds since 1 January 2001.
    struct Day
    {
        double start = 0;
        double end = 0;
        int32_t number = 0;
    } m_day;
    QString m_databaseLocation;
    bool m_importZeroAmountsAsDeposits = true;
    bool m_importAllCategories = false;
    bool m_importSplitLineItems = true;
    bool m_findDuplicates = true;
    int32_t m_findDuplicatesStyle = 0;
    int32_t m_findDuplicatesCompareTo = 0;
    int32_t m_error = 0;
    QString m_sourceName = QStringLiteral("");
    int32_t m_importAccount = -1;
};

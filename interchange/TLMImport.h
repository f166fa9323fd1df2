// What every import reader gives the preview and the importers that make a new document: plain
// records (maps and lists of property-list values, keyed as below) and the few settings the
// preview asks for. A reader never touches the document.
#pragma once

#include "model/entries/TLMImportIdentificationData.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// Parse result: "accounts" (account records), "entries" (entry records), "categories" (full
// names), "types" (type records); a key is absent when the reader does not write it.
inline const QString TLMImportAccountsKey = QStringLiteral("accounts");
inline const QString TLMImportEntriesKey = QStringLiteral("entries");
inline const QString TLMImportCategoriesKey = QStringLiteral("categories");
inline const QString TLMImportTypesKey = QStringLiteral("types");

// Account record: "name" (or "accountID" and "currency") and "entries".
inline const QString TLMImportAccountNameKey = QStringLiteral("name");
inline const QString TLMImportAccountIDKey = QStringLiteral("accountID");
inline const QString TLMImportAccountCurrencyKey = QStringLiteral("currency");

// Entry record: every key optional. "date" is a date number, "amount" a double (debits negative).
inline const QString TLMImportDateKey = QStringLiteral("date");
inline const QString TLMImportAmountKey = QStringLiteral("amount");
inline const QString TLMImportIsDepositKey = QStringLiteral("isDeposit");
inline const QString TLMImportNumberKey = QStringLiteral("number");
inline const QString TLMImportDescriptionKey = QStringLiteral("description");
inline const QString TLMImportToFromKey = QStringLiteral("toFrom");
inline const QString TLMImportCategoryKey = QStringLiteral("category");
inline const QString TLMImportNotesKey = QStringLiteral("notes");
inline const QString TLMImportTypeKey = QStringLiteral("type");
inline const QString TLMImportClearedKey = QStringLiteral("cleared");
inline const QString TLMImportTaxDeductibleKey = QStringLiteral("taxDeductible");
inline const QString TLMImportVoidKey = QStringLiteral("void");
inline const QString TLMImportSplitsKey = QStringLiteral("splits");
inline const QString TLMImportReconciledKey = QStringLiteral("reconciled");
inline const QString TLMImportFitIDKey = QStringLiteral("fitID");
inline const QString TLMImportCreatedDateKey = QStringLiteral("createdDate");
inline const QString TLMImportSequenceIDKey = QStringLiteral("sequenceID");
inline const QString TLMImportPositiveAmountKey = QStringLiteral("positiveAmount");
inline const QString TLMImportNegativeAmountKey = QStringLiteral("negativeAmount");
// Which reader made the record (TLMImportIdentificationData's codes, 1001 to 5001) and the SHA-1
// digest (20 bytes) of its source record, by which a later import of the same file finds it.
inline const QString TLMImportIdentificationDataVersionKey =
    QStringLiteral("importIdentificationDataVersion");
inline const QString TLMImportIdentificationDataOriginalDataHashKey =
    QStringLiteral("importIdentificationDataOriginalDataHash");

// Type record: "name" and "isDeposit". Split record: "amount" (a number, or a number's text),
// "category" and "description".

class TLMImport
{
public:
    virtual ~TLMImport() = default;

    // Reads the source; called once per preview run.
    virtual QVariantMap parse() = 0;
    // The file's last path component, shown in the preview's title.
    virtual QString sourceName() const = 0;
    virtual void setSourceName(const QString &name) = 0;
    // Index into the parse result's "accounts" of the account to import; -1: the top-level entries.
    virtual int32_t importAccount() const = 0;
    // Only the readers of other programs' documents keep their own category records.
    virtual QVariantList categories() const = 0;
    virtual bool findDuplicates() const = 0;
    virtual void setFindDuplicates(bool findDuplicates) = 0;
    // 0: by identification data, then by date, amount and check number; 1: by date and amount.
    virtual int32_t findDuplicatesStyle() const = 0;
    virtual void setFindDuplicatesStyle(int32_t style) = 0;
    // 0: with every entry of the account; 1: only with earlier imports whose amount is unchanged.
    virtual int32_t findDuplicatesCompareTo() const = 0;
    virtual void setFindDuplicatesCompareTo(int32_t compareTo) = 0;
    // Whether the commit keeps every category the file lists, used or not, when the import's own
    // window asked; none: the account's stored QIF choice decides.
    virtual std::optional<bool> keepsAllCategories() const { return std::nullopt; }
};

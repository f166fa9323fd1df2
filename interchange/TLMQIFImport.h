// Reads the text of a QIF file into import records: its accounts with their entries, every entry
// of the file, and its categories. The text is kept once, normalised so that every line starts
// after a carriage return, and everything is found in it by search: "!Account" and "!Type:"
// headers, records ended by "^", and record lines that start with a one-letter code.
#pragma once

#include "interchange/TLMImport.h"
#include "interchange/TLMImportDatesAndAmounts.h"
#include "interchange/TLMImportFile.h"
#include "model/accounts/TLMAccount.h"

#include <QHash>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

class TLMQIFImport : public TLMImport
{
public:
    // Error codes kept in error().
    enum : int32_t { NoError = 0, NoText = 1, AutoSwitchWithoutEnd = 10 };

    TLMQIFImport();
    ~TLMQIFImport() override;

    void initWithString(const QString &string);
    // Reads the whole file; false, with the reader left without text and refusal() saying why, when
    // the file cannot be taken. A null path leaves the reader without text and refuses nothing.
    bool initWithContentsOfFile(const QString &path,
                                QVStringEncodingNumber encoding = TLMAccount::defaultCStringEncoding);
    const TLMImportFileRefusal &refusal() const { return m_refusal; }

    // Replaces the text; a null string leaves the reader without text (error 1). Earlier results
    // are kept until the next parse.
    void setDataString(const QString &string);
    const QString &dataString() const { return m_dataString; }
    const QString &entryTypesListString() const { return m_entryTypesListString; }
    const QString &entryCategoriesListString() const { return m_entryCategoriesListString; }

    // The distinct account names in file order; the parse result's accounts come in this order.
    QStringList accountNames() const;
    QVariantMap parse() override;

    // Date format codes 0-5 and 10-15; the getter answers the pattern.
    void setDateFormat(int32_t code) { m_datesAndAmounts.setDateFormat(code); }
    const QString &dateFormat() const { return m_datesAndAmounts.dateFormatString(); }
    const TLMImportDatesAndAmounts &datesAndAmounts() const { return m_datesAndAmounts; }
    void setDecimalSeparator(const QString &separator) { m_datesAndAmounts.setDecimalSeparator(separator); }
    const QString &decimalSeparator() const { return m_datesAndAmounts.decimalSeparator(); }
    void setThousandsSeparator(const QString &separator)
    {
        m_datesAndAmounts.setThousandsSeparator(separator);
    }
    const QString &thousandsSeparator() const { return m_datesAndAmounts.thousandsSeparator(); }
    int32_t dateStringToDateNumber(QStringView text) const
    {
        return m_datesAndAmounts.dateStringToDateNumber(text);
    }
    QString tweakAmountString(const QString &text) const { return m_datesAndAmounts.tweakAmountString(text); }

    bool importZeroAmountsAsDeposits() const { return m_importZeroAmountsAsDeposits; }
    void setImportZeroAmountsAsDeposits(bool value) { m_importZeroAmountsAsDeposits = value; }
    // Kept for the options sheet; the results do not depend on it.
    bool importAllCategories() const { return m_importAllCategories; }
    void setImportAllCategories(bool value) { m_importAllCategories = value; }
    bool importSplitLineItems() const { return m_importSplitLineItems; }
    void setImportSplitLineItems(bool value) { m_importSplitLineItems = value; }
    // Where the texts of "L", "P" and "M" lines go: 0 category, 1 to/from, 2 description; any
    // other value drops them.
    int32_t swapOptions_Category() const { return m_swapOptions_Category; }
    void setSwapOptions_Category(int32_t value) { m_swapOptions_Category = value; }
    int32_t swapOptions_ToFrom() const { return m_swapOptions_ToFrom; }
    void setSwapOptions_ToFrom(int32_t value) { m_swapOptions_ToFrom = value; }
    int32_t swapOptions_Description() const { return m_swapOptions_Description; }
    void setSwapOptions_Description(int32_t value) { m_swapOptions_Description = value; }
    int32_t error() const { return m_error; }
    void setError(int32_t error) { m_error = error; }

    QString sourceName() const override { return m_sourceName; }
    void setSourceName(const QString &name) override
    {
        m_sourceName = name.isNull() ? QStringLiteral("") : name;
    }
    int32_t importAccount() const override { return m_importAccount; }
    void setImportAccount(int32_t index) { m_importAccount = index; }
    QVariantList categories() const override { return {}; }
    bool findDuplicates() const override { return m_findDuplicates; }
    void setFindDuplicates(bool value) override { m_findDuplicates = value; }
    int32_t findDuplicatesStyle() const override { return m_findDuplicatesStyle; }
    void setFindDuplicatesStyle(int32_t value) override { m_findDuplicatesStyle = value; }
    int32_t findDuplicatesCompareTo() const override { return m_findDuplicatesCompareTo; }
    void setFindDuplicatesCompareTo(int32_t value) override { m_findDuplicatesCompareTo = value; }

    // The working steps, public for the tests. `accounts` and `entries` are built on first request
    // and kept until the next parse.
    static const QStringList &validListTypes();
    const QVariantList &accounts();
    const QVariantList &entries();
    QVariantList entriesForAccountWithName(const QString &name);
    QList<QStringView> accountsWithName(const QString &name);
    QVariantList entryListStringToEntries(QStringView list) const;
    // Null for a record that holds no line the reader knows.
    std::optional<QVariantMap> entryStringToEntry(QStringView record) const;
    static QByteArray entryStringToImportIdentificationDatav1(QStringView record);
    QStringList entryCategories();
    static QStringList entryCategoryListStringToEntryCategories(QStringView list);
    static QString entryCategoryStringToEntryCategory(QStringView record);

private:
    // Where each account block lies in the text, found once per text.
    struct AccountHeader
    {
        qsizetype start = 0;     // the "!" of "!Account"
        qsizetype recordEnd = 0; // the "^" that ends its header record, or the next header
        qsizetype blockEnd = 0;  // the next "!Account", or the end of the text
        QString name;            // its first name line; null when it has none
    };

    void saveEntryCategoriesListString();
    void removeAutoSwitchBlock();
    void removeInvalidAccounts();
    void findAccountHeaders();
    const QVariantList &entriesOfBlock(qsizetype header);
    QVariantList entriesOfListSections(qsizetype from, qsizetype to) const;
    struct SplitLine
    {
        QChar code;
        QStringView value;
    };
    // The splits the lines give when their amounts add up to the entry's in either sign; none else.
    QVariantList splitsAddingUpTo(const QList<SplitLine> &lines, double amount) const;

    QString m_dataString;
    QString m_entryTypesListString;
    QString m_entryCategoriesListString;
    TLMImportDatesAndAmounts m_datesAndAmounts;
    bool m_importZeroAmountsAsDeposits = true;
    bool m_importAllCategories = false;
    bool m_importSplitLineItems = true;
    int32_t m_error = NoError;
    std::optional<QVariantList> m_accounts;
    std::optional<QVariantList> m_entries;
    int32_t m_swapOptions_Category = 0;
    int32_t m_swapOptions_ToFrom = 1;
    int32_t m_swapOptions_Description = 2;
    bool m_findDuplicates = true;
    int32_t m_findDuplicatesStyle = 0;
    int32_t m_findDuplicatesCompareTo = 0;
    QString m_sourceName = QStringLiteral("");
    int32_t m_importAccount = -1;
    TLMImportFileRefusal m_refusal;

    std::vector<AccountHeader> m_headers;
    // The "!Type:" headers of the text in order, each with the index of the list type it starts
    // with (-1 for another type).
    std::vector<std::pair<qsizetype, int>> m_typeHeaders;
    // Every carriage return followed by "!", where a list ends.
    std::vector<qsizetype> m_listEnds;
    // The blocks of each account name, by its folded form.
    QHash<QString, QList<qsizetype>> m_blocksByName;
    std::vector<std::optional<QVariantList>> m_blockEntries;
};

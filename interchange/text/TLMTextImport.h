// Reads a comma- or tab-separated text file into import records: one entry per line, each column
// read by the field kind the data layout gives it. Rows may be skipped at the top, a column value
// may mark debits (the entry-kind rule), and consecutive rows with one split-group identifier
// become one entry with split lines. A text that cannot be split sensibly (a quote never closed,
// a line of more fields than a sheet can show) is refused with its line instead of read.
#pragma once

#include "interchange/TLMImport.h"
#include "interchange/TLMImportDatesAndAmounts.h"
#include "interchange/TLMImportFile.h"
#include "model/accounts/TLMAccount.h"

#include <QList>
#include <QStringList>

#include <optional>

class TLMTextImport : public TLMImport
{
public:
    // What a column holds: the data layout's codes.
    enum FieldKind : int {
        AmountField = 0,
        CheckNumberField = 10,
        DateField = 20,
        DescriptionField = 30,
        ResolvedField = 40,
        TaxDeductibleField = 50,
        ToFromField = 60,
        TypeField = 70,
        NegativeAmountField = 80,
        PositiveAmountField = 90,
        CategoryField = 100,
        NotesField = 110,
        FlippedAmountField = 120,
        VoidField = 130,
        SplitEntryParentIDField = -20,
        SkipField = -10,
    };
    // Data formats: comma-separated; any other value reads tabs.
    enum : int32_t { CommaSeparated = 0, TabSeparated = 10 };
    // No line may hold more fields: the options sheet makes one pop-up per column.
    static constexpr qsizetype maximumFieldCount = 256;

    TLMTextImport();
    ~TLMTextImport() override;

    void initWithString(const QString &string);
    // Reads the whole file and splits it in `dataFormat`; false, with the reader left without
    // text and refusal() saying why and where, when the file cannot be read or split.
    [[nodiscard]] bool
    initWithContentsOfFile(const QString &path,
                           QVStringEncodingNumber encoding = TLMAccount::defaultCStringEncoding,
                           int32_t dataFormat = CommaSeparated);
    const TLMImportFileRefusal &refusal() const { return m_refusal; }

    // Every line end (LF CR, CR LF, LF, CR) becomes one CR; a null text gives the empty text.
    void setDataString(const QString &string);
    const QString &dataString() const { return m_dataString; }

    // The lines split into fields, lines of empty fields left out; none when the text cannot be
    // split (linesFault() then says why and where). Kept until the text or the format changes.
    const QList<QStringList> &lines();
    const TLMImportFileRefusal &linesFault();

    QVariantMap parse() override;
    QVariantList entries();
    QVariantMap entryComponentsToEntryDictionary(const QStringList &fields) const;
    static QByteArray lineToImportIdentificationDatav1(const QString &line);
    static QVariantList entryTypesInEntries(const QVariantList &entries);

    int32_t dataFormat() const { return m_dataFormat; }
    void setDataFormat(int32_t format);
    const QList<int> &dataLayout() const { return m_dataLayout; }
    void setDataLayout(const QList<int> &layout) { m_dataLayout = layout; }
    int32_t skipFirstRows() const { return m_skipFirstRows; }
    void setSkipFirstRows(int32_t rows) { m_skipFirstRows = rows; }
    // Date format codes 0-5 and 10-15; others leave the format as it is.
    void setDateFormat(int32_t code) { m_datesAndAmounts.setDateFormat(code); }
    int32_t dateFormat() const { return m_datesAndAmounts.dateFormat(); }
    const QString &dateFormatString() const { return m_datesAndAmounts.dateFormatString(); }
    const QString &decimalSeparator() const { return m_datesAndAmounts.decimalSeparator(); }
    void setDecimalSeparator(const QString &separator) { m_datesAndAmounts.setDecimalSeparator(separator); }
    const QString &thousandsSeparator() const { return m_datesAndAmounts.thousandsSeparator(); }
    void setThousandsSeparator(const QString &separator)
    {
        m_datesAndAmounts.setThousandsSeparator(separator);
    }
    bool importZeroAmountsAsDeposits() const { return m_importZeroAmountsAsDeposits; }
    void setImportZeroAmountsAsDeposits(bool value) { m_importZeroAmountsAsDeposits = value; }
    bool entryKindRuleEnabled() const { return m_entryKindRuleEnabled; }
    void setEntryKindRuleEnabled(bool value) { m_entryKindRuleEnabled = value; }
    int32_t entryKindRuleFieldIndex() const { return m_entryKindRuleFieldIndex; }
    void setEntryKindRuleFieldIndex(int32_t index) { m_entryKindRuleFieldIndex = index; }
    const QString &entryKindRuleValue() const { return m_entryKindRuleValue; }
    void setEntryKindRuleValue(const QString &value)
    {
        m_entryKindRuleValue = value.isNull() ? QStringLiteral("") : value;
    }

    QString sourceName() const override { return m_sourceName; }
    void setSourceName(const QString &name) override
    {
        m_sourceName = name.isNull() ? QStringLiteral("") : name;
    }
    int32_t importAccount() const override { return -1; }
    QVariantList categories() const override { return {}; }
    bool findDuplicates() const override { return m_findDuplicates; }
    void setFindDuplicates(bool value) override { m_findDuplicates = value; }
    int32_t findDuplicatesStyle() const override { return m_findDuplicatesStyle; }
    void setFindDuplicatesStyle(int32_t value) override { m_findDuplicatesStyle = value; }
    int32_t findDuplicatesCompareTo() const override { return m_findDuplicatesCompareTo; }
    void setFindDuplicatesCompareTo(int32_t value) override { m_findDuplicatesCompareTo = value; }

private:
    QChar separator() const;
    void splitLines();
    bool isDepositAmount(double amount) const;

    QString m_dataString = QStringLiteral("");
    int32_t m_dataFormat = CommaSeparated;
    QList<int> m_dataLayout;
    int32_t m_skipFirstRows = 0;
    TLMImportDatesAndAmounts m_datesAndAmounts;
    bool m_importZeroAmountsAsDeposits = true;
    bool m_entryKindRuleEnabled = false;
    int32_t m_entryKindRuleFieldIndex = -1;
    QString m_entryKindRuleValue = QStringLiteral("");
    bool m_findDuplicates = true;
    int32_t m_findDuplicatesStyle = 0;
    int32_t m_findDuplicatesCompareTo = 0;
    std::optional<QList<QStringList>> m_lines;
    TLMImportFileRefusal m_linesFault;
    QString m_sourceName = QStringLiteral("");
    TLMImportFileRefusal m_refusal;
};

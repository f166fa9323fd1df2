// Reads an OFX or QFX statement file: OFX 1.x, an SGML text behind a plain-text header, is
// repaired into XML (missing end tags added, bare ampersands escaped); OFX 2.x is XML already.
// The XML becomes a tree, the error statuses the file reports about itself are collected, and
// parse() turns its bank, credit-card, investment and loan statements into import records. A file
// that is not OFX at all is refused with the reason and the line where reading stopped.
#pragma once

#include "foundation/collections/QVXMLTreeNode.h"
#include "interchange/TLMImport.h"
#include "interchange/TLMImportFile.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TLMOFXImport : public TLMImport
{
public:
    // The target codes of the five swap options: where the value read from an element goes.
    enum : int32_t {
        TargetCategory = 0,
        TargetToFrom = 1,
        TargetDescription = 2,
        TargetType = 3,
        TargetNotes = 4,
        TargetNumber = 5,
        TargetIgnore = -100
    };
    // The identification data version of the records this reader makes.
    static constexpr int32_t importIdentificationDataVersion = 3001;

    TLMOFXImport();
    ~TLMOFXImport() override;

    // Reads, decodes, repairs and parses the file; false, with refusal() saying why and where,
    // when it cannot be read or is not OFX.
    [[nodiscard]] bool initWithContentsOfFile(const QString &path);
    // The same for bytes already read; `path` only names them in the refusal.
    [[nodiscard]] bool initWithData(const QByteArray &data, const QString &path = QString());
    const TLMImportFileRefusal &refusal() const { return m_refusal; }

    QVariantMap parse() override;
    // The error statuses of the file, each with "parseErrorKeyPath", in the order found.
    const QVariantList &parseErrors() const { return m_parseErrors; }
    // Appends the error statuses of the XML data; true when there are any.
    bool findParseErrorsInData(const QByteArray &data);

    // The repair of OFX 1.x SGML into XML, public for the tests. `offsets`, when given, receives
    // for stretches of the result where they came from in the input.
    struct OffsetAnchor
    {
        qsizetype result;
        qsizetype source;
    };
    using OffsetMap = std::vector<OffsetAnchor>;
    static QString addMissingEndTagsToElementsInString(const QString &string, OffsetMap *offsets = nullptr);
    static QString escapePhysicalEntitiesInElementsInString(const QString &string,
                                                            OffsetMap *offsets = nullptr);
    // Where a position of a result lies in the input it was made from.
    static qsizetype sourceOffset(const OffsetMap &offsets, qsizetype resultOffset);
    // The text of an element: texts and CDATA sections joined, the five predefined entities
    // decoded, HTML sections read as plain text.
    static QString parseValueNode(const QVXMLTreeNode *node);

    const QVXMLTreeNode *XMLTree() const { return m_tree.get(); }
    void setXMLTree(std::unique_ptr<QVXMLTreeNode> tree) { m_tree = std::move(tree); }

    // Options, read by each parse.
    const QString &decimalSeparator() const { return m_decimalSeparator; }
    void setDecimalSeparator(const QString &separator)
    {
        if (!separator.isNull())
            m_decimalSeparator = separator;
    }
    const QString &thousandsSeparator() const { return m_thousandsSeparator; }
    void setThousandsSeparator(const QString &separator)
    {
        if (!separator.isNull())
            m_thousandsSeparator = separator;
    }
    bool importZeroAmountsAsDeposits() const { return m_importZeroAmountsAsDeposits; }
    void setImportZeroAmountsAsDeposits(bool value) { m_importZeroAmountsAsDeposits = value; }
    int32_t swapOptions_Name() const { return m_swapOptions_Name; }
    void setSwapOptions_Name(int32_t code) { m_swapOptions_Name = code; }
    int32_t swapOptions_Payee() const { return m_swapOptions_Payee; }
    void setSwapOptions_Payee(int32_t code) { m_swapOptions_Payee = code; }
    int32_t swapOptions_Memo() const { return m_swapOptions_Memo; }
    void setSwapOptions_Memo(int32_t code) { m_swapOptions_Memo = code; }
    int32_t swapOptions_TransactionType() const { return m_swapOptions_Type; }
    void setSwapOptions_TransactionType(int32_t code) { m_swapOptions_Type = code; }
    int32_t swapOptions_ReferenceNumber() const { return m_swapOptions_RefNum; }
    void setSwapOptions_ReferenceNumber(int32_t code) { m_swapOptions_RefNum = code; }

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

    // The working steps of parse(), public for the tests.
    QVariantList accounts() const;
    QVariantList bankStatementAggregateToAccounts(const QVXMLTreeNode *messageSet) const;
    QVariantList creditCardStatementAggregateToAccounts(const QVXMLTreeNode *messageSet) const;
    QVariantList investmentStatementAggregateToAccounts(const QVXMLTreeNode *messageSet) const;
    QVariantList loanStatementAggregateToAccounts(const QVXMLTreeNode *messageSet) const;
    std::optional<QVariantMap> bankTransactionAggregateToEntry(const QVXMLTreeNode *transaction) const;
    std::optional<QVariantMap> loanTransactionAggregateToEntry(const QVXMLTreeNode *transaction) const;
    std::optional<QVariantMap> investmentTransactionAggregateToEntry(const QVXMLTreeNode *transaction) const;
    static QByteArray aggregateToImportIdentificationDatav1(const QVXMLTreeNode *transaction);
    static QVariantList entryTypesInAccounts(const QVariantList &accounts);
    // Null stays null and "" stays "".
    QString tweakAmountString(const QString &text) const;
    // The date number of the first eight digits; 0 when they are no calendar date, and today's
    // when there are fewer than eight.
    static int32_t dateStringToDateNumber(const QString &text);

private:
    struct StatementKind;
    QVariantList statementsToAccounts(const QVXMLTreeNode *messageSet, const StatementKind &kind) const;
    std::optional<QVariantMap> statementToAccount(const QVXMLTreeNode *statement,
                                                  const StatementKind &kind) const;
    void readCommonFields(const QVXMLTreeNode *transaction, const QString &typeElement,
                          QVariantMap &entry) const;
    void readTrailingFields(const QVXMLTreeNode *transaction, QVariantMap &entry) const;
    void placeValue(QVariantMap &entry, int32_t code, const QString &value) const;
    double amountOf(const QString &text) const;
    void findParseErrorsInTree(const QVXMLTreeNode *document);
    // Repairs and parses the text from "<OFX>" through "</OFX>".
    bool readSGML(const QString &source, const QString &path);
    bool refuse(const QString &path, const QString &reason, qsizetype line = 0, qsizetype column = 0);

    std::unique_ptr<QVXMLTreeNode> m_tree;
    QString m_decimalSeparator = QStringLiteral(".");
    QString m_thousandsSeparator = QStringLiteral(",");
    bool m_importZeroAmountsAsDeposits = true;
    int32_t m_swapOptions_Name = 0;
    int32_t m_swapOptions_Payee = 0;
    int32_t m_swapOptions_Memo = 0;
    int32_t m_swapOptions_Type = 0;
    int32_t m_swapOptions_RefNum = 0;
    bool m_findDuplicates = true;
    int32_t m_findDuplicatesStyle = 0;
    int32_t m_findDuplicatesCompareTo = 0;
    QVariantList m_parseErrors;
    QString m_sourceName = QStringLiteral("");
    int32_t m_importAccount = -1;
    TLMImportFileRefusal m_refusal;
};

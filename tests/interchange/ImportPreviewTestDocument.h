// A loaded document with the account "Checking" (10001), a reader that answers a parse result the
// test gives, and short texts of preview entries for tables to compare.
#pragma once

#include "store/TestLoadedDocument.h"

#include "interchange/TLMImport.h"
#include "interchange/TLMImportPreview.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "support/TestShownErrors.h"
#include "support/TestTableDump.h"

#include <QCryptographicHash>

struct FakeImport : TLMImport
{
    QVariantMap result;
    int32_t account = -1;
    bool duplicates = true;
    int32_t style = 0;
    int32_t compareTo = 0;

    QVariantMap parse() override { return result; }
    QString sourceName() const override { return QStringLiteral("test.qif"); }
    void setSourceName(const QString &) override {}
    int32_t importAccount() const override { return account; }
    QVariantList categories() const override { return {}; }
    bool findDuplicates() const override { return duplicates; }
    void setFindDuplicates(bool value) override { duplicates = value; }
    int32_t findDuplicatesStyle() const override { return style; }
    void setFindDuplicatesStyle(int32_t value) override { style = value; }
    int32_t findDuplicatesCompareTo() const override { return compareTo; }
    void setFindDuplicatesCompareTo(int32_t value) override { compareTo = value; }
};

// An entry record of a QIF import: its digest is that of the text "date amount tag".
inline QVariantMap importRecord(int32_t date, double amount, const char *tag = "")
{
    const QByteArray text = QByteArray::number(date) + ' ' + QByteArray::number(amount, 'f', 2) + ' ' + tag;
    return {{TLMImportDateKey, date},
            {TLMImportAmountKey, amount},
            {TLMImportIsDepositKey, amount >= 0},
            {TLMImportIdentificationDataVersionKey, 1001},
            {TLMImportIdentificationDataOriginalDataHashKey,
             QCryptographicHash::hash(text, QCryptographicHash::Sha1)}};
}

inline QVariantMap parseResultOf(const QVariantList &entries, const QStringList &categories = {})
{
    QVariantMap result{{TLMImportEntriesKey, entries}, {TLMImportAccountsKey, QVariantList()}};
    if (!categories.isEmpty())
        result.insert(TLMImportCategoriesKey, categories);
    return result;
}

// "x" for each ticked entry, "-" for each unticked one, in list order.
inline std::string ticks(const TLMImportEntryList &entries)
{
    std::string text;
    for (const auto &entry : entries)
        text += entry->import() ? 'x' : '-';
    return text;
}

class ImportPreviewDocument : public TestLoadedDocument
{
protected:
    static constexpr const char *checkingSQL =
        "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
        "UPDATE general SET currency='USD';"
        "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');";

    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(checkingSQL);
        TestCountShownErrors(shownErrors, &shownFor);
    }
    void TearDown() override
    {
        QVErrorController::setDisplayHandler(nullptr);
        TestLoadedDocument::TearDown();
    }
    TLMAccount &checking() { return account("Checking"); }
    // Builds a preview of the records over Checking.
    std::unique_ptr<TLMImportPreview> preview(const QVariantList &records, const QStringList &categories = {})
    {
        reader.result = parseResultOf(records, categories);
        auto made = std::make_unique<TLMImportPreview>(document, checking(), reader);
        made->Import_Init(reader.result);
        return made;
    }
    // Commits the records' preview at once; the entries then stand in Checking.
    void importAll(const QVariantList &records)
    {
        auto first = preview(records);
        for (const auto &entry : first->entries())
            first->setEntryImport(entry, true);
        ASSERT_TRUE(first->Import_OK(nullptr));
    }

    FakeImport reader;
    int shownErrors = 0;
    QObject *shownFor = nullptr;
};

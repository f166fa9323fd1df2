// QIF files that other programs wrote, read whole from the shared fixtures: what each gives, and
// the digest of one record worked out from its text.

#include "interchange/TLMQIFImport.h"

#include "ImportTestLocales.h"
#include "QIFTestRecords.h"

#include "TestSourcePaths.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The directory macro has to expand to a string literal, because it is joined to "/import/" at
// compile time inside QStringLiteral. A variable or a function call there would not compile.
QString qifFixture(const char *name)
{
    return QStringLiteral(TALLOMIR_FIXTURES_DIR "/import/") + QString::fromLatin1(name);
}

// One file with the date order it was written in and the checks for it. The check gets the reader
// as well as the parsed map, so a row can also ask about what the reader keeps outside the result,
// such as its account names and its text.
struct QIFFixtureRow
{
    const char *file;
    // Code handed to setDateFormat before the file is read; 12, for example, stands for d/M/yyyy.
    int32_t dateFormat;
    std::function<void(TLMQIFImport &, const QVariantMap &)> check;
};

// An index past the end gives an empty map instead of a crash, so a missing entry shows up as
// failed value checks. A check that a key is absent would pass on that empty map, so pair it with
// a check of a value that must be there.
QVariantMap entryAt(const QVariantMap &result, qsizetype index)
{
    return result.value(TLMImportEntriesKey).toList().value(index).toMap();
}

// The two 3_records rows expect the same text from different date orders. Their second date is the
// telling one: 1 June gives 20100601, but with day and month exchanged it would be 20100106, while
// 1 January reads the same either way.
const QIFFixtureRow qifFixtureRows[] = {
    {"qif-splits.qif", 0,
     [](TLMQIFImport &, const QVariantMap &result) {
         EXPECT_EQ(result.value(TLMImportEntriesKey).toList().size(), 2);
         const QVariantMap first = entryAt(result, 0);
         // Dates are plain integers, year times 10000 plus month times 100 plus day, so 1 June
         // 1994 is 19940601.
         EXPECT_EQ(first.value(TLMImportDateKey).toInt(), 19940601);
         EXPECT_DOUBLE_EQ(first.value(TLMImportAmountKey).toDouble(), -1000.0);
         EXPECT_EQ(first.value(TLMImportNumberKey).toInt(), 1005);
         EXPECT_TRUE(first.value(TLMImportClearedKey).toBool());
         // An entry that is cleared but not reconciled lacks the reconciled key altogether; it is
         // not stored as false.
         EXPECT_FALSE(first.contains(TLMImportReconciledKey));
         EXPECT_EQ(first.value(TLMImportCategoryKey).toString(), QStringLiteral("[linda]"));
         EXPECT_EQ(entrySplits(first), "none");
         const QVariantMap second = entryAt(result, 1);
         EXPECT_DOUBLE_EQ(second.value(TLMImportAmountKey).toDouble(), 75.0);
         EXPECT_TRUE(second.value(TLMImportIsDepositKey).toBool());
         EXPECT_EQ(second.value(TLMImportToFromKey).toString(), QStringLiteral("Deposit"));
         EXPECT_EQ(entrySplits(second), "none");
     }},
    {"qif-3_records_mmddyy.qif", 0,
     [](TLMQIFImport &, const QVariantMap &result) {
         EXPECT_EQ(entryDatesAndAmounts(result.value(TLMImportEntriesKey).toList()),
                   "20100101 -10.00,20100601 -20.00,20101229 30.00");
     }},
    {"qif-3_records_ddmmyyyy.qif", 12,
     [](TLMQIFImport &, const QVariantMap &result) {
         EXPECT_EQ(entryDatesAndAmounts(result.value(TLMImportEntriesKey).toList()),
                   "20100101 -10.00,20100601 -20.00,20101229 30.00");
         // SHA-1 of the first record's text after the line feeds became carriage returns:
         // "\rD01/01/2010\rT-10.00\rLDebit\rPDescription\rMReference\r".
         EXPECT_EQ(
             entryAt(result, 0).value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray().toHex(),
             QByteArray("b996fa742238a8d89969604389ede44881be92a1"));
     }},
    {"actual-data-with-categories.qif", 0,
     [](TLMQIFImport &, const QVariantMap &result) {
         EXPECT_EQ(entryDatesAndAmounts(result.value(TLMImportEntriesKey).toList()),
                   "20181219 -100.58,20181219 -20.15,20181219 -40.60");
         EXPECT_EQ(joinedTexts(result.value(TLMImportCategoriesKey).toStringList()),
                   "Usual Expenses:Shopping,Groceries,Food");
     }},
    {"quiffen-test.qif", 0,
     [](TLMQIFImport &, const QVariantMap &result) {
         // The first category list, then the bank entries' categories; classes, investments
         // and securities are not read.
         EXPECT_EQ(
             joinedTexts(result.value(TLMImportCategoriesKey).toStringList()),
             "Investments:Stocks,[TestExport],Bills:Cell Phone/Test class,Miscellaneous,Food:Groceries");
         // This helper writes amounts in their shortest form, 67.5 and 0, where
         // entryDatesAndAmounts keeps two decimals.
         EXPECT_EQ(entryAmounts(result.value(TLMImportEntriesKey).toList()), "0,67.5,32,-10,-25,-100");
         EXPECT_EQ(entryAt(result, 0).value(TLMImportDateKey).toInt(), 20200210);
     }},
    {"quiffen-test_unknown_account_type.qif", 0,
     [](TLMQIFImport &reader, const QVariantMap &result) {
         EXPECT_TRUE(reader.accountNames().isEmpty());
         // The reader turns line feeds into carriage returns in the text it keeps, so the search
         // ends in \r; with \n it could never match.
         EXPECT_FALSE(reader.dataString().contains(QStringLiteral("!Account\r")));
         EXPECT_FALSE(reader.dataString().contains(QStringLiteral("AutoSwitch")));
         EXPECT_TRUE(result.value(TLMImportAccountsKey).toList().isEmpty());
         EXPECT_TRUE(result.value(TLMImportEntriesKey).toList().isEmpty());
     }},
    {"quiffen-test_transaction_before_account_definition_1.qif", 15,
     [](TLMQIFImport &, const QVariantMap &result) {
         // The later date comes first: entries are not put in ascending date order.
         EXPECT_EQ(entryDatesAndAmounts(result.value(TLMImportEntriesKey).toList()),
                   "20220923 -184.80,20220908 -13.16");
     }},
    {"quiffen-test_split.qif", 0,
     [](TLMQIFImport &, const QVariantMap &result) {
         const QVariantMap entry = entryAt(result, 0);
         EXPECT_EQ(entry.value(TLMImportDateKey).toInt(), 20000101);
         // Each split reads category, memo, amount, with an empty memo between the two bars. The
         // amounts -9.00 and -1.00 keep the digits of the file.
         EXPECT_EQ(entrySplits(entry), R"([An Account]||"-9.00",A Category||"-1.00")");
     }},
};

class QIFImportFixtures : public testing::TestWithParam<ImportTestLocale>
{
};

TEST_P(QIFImportFixtures, EachFileGivesItsRecords)
{
    // The scope has to outlive the loop so that every file is read under the locale of this run.
    // If the locale could not be set up, the next line ends the test before anything is read under
    // a wrong one.
    const ImportTestLocaleScope locale(GetParam());
    ASSERT_EQ(locale.failure(), "");
    for (const QIFFixtureRow &row : qifFixtureRows) {
        SCOPED_TRACE(row.file);
        TLMQIFImport reader;
        reader.setDateFormat(row.dateFormat);
        // A file that cannot be read ends the test for this locale, so the rows after it do not
        // run; the refusal's message says why.
        ASSERT_TRUE(reader.initWithContentsOfFile(qifFixture(row.file)))
            << reader.refusal().message().toStdString();
        const QVariantMap result = reader.parse();
        row.check(reader, result);
        // Read again, the same records with the same digests.
        TLMQIFImport again;
        again.setDateFormat(row.dateFormat);
        ASSERT_TRUE(again.initWithContentsOfFile(qifFixture(row.file)));
        // Comparing whole maps covers the accounts, categories, splits and digests too, beyond
        // what the row's own check looks at.
        EXPECT_EQ(again.parse(), result);
    }
}

TEST(QIFImportFixtureDigests, LineEndsMakeOtherDigests)
{
    const auto firstDigest = [](const char *file, int32_t code) {
        TLMQIFImport reader;
        reader.setDateFormat(code);
        // EXPECT and not ASSERT, since the fatal form returns without a value and this lambda has
        // to return the digest.
        EXPECT_TRUE(reader.initWithContentsOfFile(qifFixture(file)));
        return reader.parse()
            .value(TLMImportEntriesKey)
            .toList()
            .value(0)
            .toMap()
            .value(TLMImportIdentificationDataOriginalDataHashKey)
            .toByteArray();
    };
    // Both first records give 1 January 2010 and -10.00, yet their digests differ, because a
    // digest is taken from the record's text and not from the parsed values. Two missing digests
    // would be equal and fail here.
    EXPECT_NE(firstDigest("qif-3_records_mmddyy.qif", 0), firstDigest("qif-3_records_ddmmyyyy.qif", 12));
}

INSTANTIATE_TEST_SUITE_P(Locales, QIFImportFixtures,
                         testing::Values(ImportTestLocale::USEnglish, ImportTestLocale::DecimalComma,
                                         ImportTestLocale::CUTF8),
                         [](const testing::TestParamInfo<ImportTestLocale> &info) {
                             // The locale's name becomes the end of each test's name, so it must
                             // be unique and made of characters GoogleTest accepts there.
                             return importTestLocaleName(info.param);
                         });

} // namespace

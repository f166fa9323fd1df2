// Every OFX and QFX file of the import fixtures, written by banks and other programs, read whole:
// the statements each gives, with their accounts, currencies and entry counts, and the entries
// or errors that show how the reader took them.

#include "interchange/ofx/TLMOFXImport.h"

#include "TestSourcePaths.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The macro must be a string literal, since it is joined to "/import/" at compile time. An empty
// name gives the folder itself, which the test below uses to list the fixtures.
QString ofxFixture(const QString &name)
{
    return QStringLiteral(TALLOMIR_FIXTURES_DIR "/import/") + name;
}

// "accountID (currency): entry count" of each statement, joined by "; ".
std::string statementsOf(const QVariantMap &result)
{
    // No accounts give an empty text, so "" in a row means a file without statements. A missing
    // currency leaves its brackets empty, as in "12345678 (): 1".
    QStringList statements;
    for (const QVariant &value : result.value(TLMImportAccountsKey).toList()) {
        const QVariantMap account = value.toMap();
        statements << QStringLiteral("%1 (%2): %3")
                          .arg(account.value(TLMImportAccountIDKey).toString(),
                               account.value(TLMImportAccountCurrencyKey).toString())
                          .arg(account.value(TLMImportEntriesKey).toList().size());
    }
    return statements.join(QStringLiteral("; ")).toStdString();
}

// A value() out of range falls back to an empty variant, so a missing account or entry gives an
// empty map and not a crash. A check that expects 0 would pass on it too; the entry count in the
// row's statements tells the two apart.
QVariantMap entryOf(const QVariantMap &result, qsizetype account, qsizetype entry)
{
    return result.value(TLMImportAccountsKey)
        .toList()
        .value(account)
        .toMap()
        .value(TLMImportEntriesKey)
        .toList()
        .value(entry)
        .toMap();
}

// file has to equal the name in the folder, and statements the text of statementsOf. check looks
// at single entries or errors and may be nullptr where the counts say enough.
struct OFXFixtureRow
{
    const char *file;
    const char *statements;
    std::function<void(const TLMOFXImport &, const QVariantMap &)> check;
};

// Rows are found by file name, so their order is free, but each fixture needs its own: the test
// fails on a file without a row and on a row without a file.
const OFXFixtureRow ofxFixtureRows[] = {
    {"ofxparse-checking.ofx", "1452687~7 (USD): 3",
     [](const TLMOFXImport &, const QVariantMap &result) {
         // A number of 0 stands for an entry without one, since toInt() of a missing key is 0;
         // only the third, a check, expects a real number.
         const struct
         {
             double amount;
             const char *type;
             int number;
         } expected[] = {{0.01, "CREDIT", 0}, {-34.51, "DEBIT", 0}, {-25.00, "CHECK", 319}};
         for (qsizetype i = 0; i < 3; ++i) {
             const QVariantMap entry = entryOf(result, 0, i);
             EXPECT_DOUBLE_EQ(entry.value(TLMImportAmountKey).toDouble(), expected[i].amount) << i;
             EXPECT_EQ(entry.value(TLMImportTypeKey).toString(), QLatin1StringView(expected[i].type)) << i;
             EXPECT_EQ(entry.value(TLMImportNumberKey).toInt(), expected[i].number) << i;
         }
         EXPECT_TRUE(entryOf(result, 0, 0).value(TLMImportIsDepositKey).toBool());
         // By default the names become descriptions and the memos notes.
         EXPECT_EQ(entryOf(result, 0, 1).value(TLMImportDescriptionKey).toString(),
                   QStringLiteral("AUTOMATIC WITHDRAWAL, ELECTRIC BILL"));
         EXPECT_EQ(entryOf(result, 0, 1).value(TLMImportNotesKey).toString(),
                   QStringLiteral("AUTOMATIC WITHDRAWAL, ELECTRIC BILL WEB(S )"));
     }},
    {"ofxparse-error_message.ofx", "",
     [](const TLMOFXImport &reader, const QVariantMap &) {
         // Ends only this check, before front() could be called on an empty list.
         ASSERT_EQ(reader.parseErrors().size(), 1);
         const QVariantMap error = reader.parseErrors().front().toMap();
         EXPECT_EQ(error.value(QStringLiteral("parseErrorKeyPath")).toString(),
                   QStringLiteral("OFX.BANKMSGSRSV1.STMTTRNRS"));
         EXPECT_EQ(error.value(QStringLiteral("CODE")).toString(), QStringLiteral("2000"));
         EXPECT_EQ(error.value(QStringLiteral("MESSAGE")).toString(), QStringLiteral("General Server Error"));
     }},
    {"fixofx-checking.ofx", "58152460 (USD): 106",
     [](const TLMOFXImport &, const QVariantMap &result) {
         // Searches the whole account, so the check does not depend on where the entry stands
         // among the 106. The ampersand has to come out as a plain character, not as an entity.
         bool found = false;
         for (const QVariant &entry : result.value(TLMImportAccountsKey)
                                          .toList()
                                          .value(0)
                                          .toMap()
                                          .value(TLMImportEntriesKey)
                                          .toList())
             found = found || entry.toMap().value(TLMImportDescriptionKey).toString() == u"PG&E";
         EXPECT_TRUE(found);
     }},
    {"actual-utf-8.qfx", "999-12345-0055666-EOP (CAD): 1",
     [](const TLMOFXImport &, const QVariantMap &result) {
         // The accented letters and the euro sign take several bytes each in UTF-8, so a file read
         // as a one-byte code page would show other characters here.
         bool found = false;
         for (const QVariant &entry : result.value(TLMImportAccountsKey)
                                          .toList()
                                          .value(0)
                                          .toMap()
                                          .value(TLMImportEntriesKey)
                                          .toList())
             found = found || entry.toMap()
                                  .value(TLMImportDescriptionKey)
                                  .toString()
                                  .contains(QStringLiteral("Caf\u00E9 M\u00E9tro \u20ACuro"));
         EXPECT_TRUE(found);
     }},
    {"ofxparse-fail_nice-decimal_error.ofx", "192639749 (CAD): 1",
     [](const TLMOFXImport &, const QVariantMap &result) {
         // "201120000000" is no calendar date: 0, which the preview warns about.
         EXPECT_EQ(entryOf(result, 0, 0).value(TLMImportDateKey).toInt(), 0);
     }},
    // Only its three bank transactions; purchases, sales and income give no entries.
    {"ofxparse-fidelity.ofx", "01234567890 (USD): 3", nullptr},
    {"ofxparser-ofx-multiple-accounts-xml.ofx",
     "54658222458596 (GBP): 0; 546582659855 (GBP): 2; 21252344525548 (GBP): 1", nullptr},
    {"ofxparser-ofxdata-emptyDateTime.ofx", "Unnamed Account (AUD): 2", nullptr},
    {"actual-data-multi-decimal.ofx", "123456789123 (USD): 2", nullptr},
    {"actual-html-vals.qfx", "00000 00-00000 (CAD): 2", nullptr},
    {"fixofx-creditcard.ofx", "9789116512517304 (USD): 135", nullptr},
    {"ofxparse-anzcc.ofx", "1234123412341234 (AUD): 1", nullptr},
    {"ofxparse-ofx-v102-empty-tags.ofx", "12345678 (): 1", nullptr},
    {"ofxparse-suncorp.ofx", "123456789 (AUD): 1", nullptr},
    {"ofxparser-ofxdata-bb-two-stmtrs.ofx", "455000-5 (BRL): 0; 655000-2 (BRL): 36", nullptr},
    {"ofxparser-ofxdata-investments-xml.ofx", "1234567890 (USD): 2", nullptr},
    {"ofxparser-ofxdata-memoWithAmpersand.ofx", "99999999-9999-9999-9999-999999999999 (BRL): 16", nullptr},
    {"ofxparser-ofxdata-oneline.ofx", "XXXXXXXXXXX (EUR): 8", nullptr},
    {"ofxparser-ofxdata-selfclose.ofx", "3037198326 (BRL): 5", nullptr},
    {"ofxparser-ofxdata-xml.ofx", "098-121 (USD): 3", nullptr},
    {"ofxparser-ofxdata.ofx", "098-121 (USD): 3", nullptr},
};

TEST(OFXImportFixtures, EveryOFXFileReads)
{
    QStringList files =
        QDir(ofxFixture(QString())).entryList({QStringLiteral("*.ofx"), QStringLiteral("*.qfx")});
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        TLMOFXImport reader;
        // The codes are targets: 2 description, 1 to/from, 4 notes, 3 type and 5 number. They
        // decide where parse() puts each element, so they have to be set before it.
        reader.setSwapOptions_Name(2);
        reader.setSwapOptions_Payee(1);
        reader.setSwapOptions_Memo(4);
        reader.setSwapOptions_TransactionType(3);
        reader.setSwapOptions_ReferenceNumber(5);
        // Stops the whole test at the first file refused; the files after it in the list go
        // unchecked in that run.
        ASSERT_TRUE(reader.initWithContentsOfFile(ofxFixture(file)))
            << reader.refusal().message().toStdString();
        const QVariantMap result = reader.parse();
        const auto row =
            std::find_if(std::begin(ofxFixtureRows), std::end(ofxFixtureRows),
                         [&](const OFXFixtureRow &row) { return file == QLatin1StringView(row.file); });
        ASSERT_NE(row, std::end(ofxFixtureRows)) << "a fixture without its row";
        EXPECT_EQ(statementsOf(result), row->statements);
        // The one fixture that reports a server error is left to its own check. string_view makes
        // this compare characters; two char pointers would compare addresses.
        if (row->file != std::string_view("ofxparse-error_message.ofx"))
            EXPECT_TRUE(reader.parseErrors().isEmpty());
        // A row with nullptr holds an empty function, and calling that would throw.
        if (row->check)
            row->check(reader, result);
    }
    // Each file has found a row by now, so equal counts mean that no row is left without its file.
    // This also catches an empty or wrong folder, for which the loop would run no checks.
    EXPECT_EQ(files.size(), qsizetype(std::size(ofxFixtureRows)));
}

} // namespace

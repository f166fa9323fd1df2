// The QIF reader's rules on small texts: how headers, account blocks and lists give accounts and
// entries, how each record line fills an entry, when split lines are kept, and the digest that
// finds a record again. Every table runs in US English, with a decimal comma and under C.UTF-8.

#include "interchange/TLMQIFImport.h"

#include "ImportTestLocales.h"
#include "QIFTestRecords.h"
#include "support/TestLogCapture.h"

#include <gtest/gtest.h>

namespace {

// Puts each TEST_P below under one locale for its whole length. The plain TEST cases do not use
// this class and run once, in whatever locale the process has.
class QIFImport : public testing::TestWithParam<ImportTestLocale>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no table is read under a
        // locale that failed to take effect.
        m_locale = std::make_unique<ImportTestLocaleScope>(GetParam());
        ASSERT_EQ(m_locale->failure(), "");
    }
    // Ends the scope as soon as the test is over, before the fixture object itself is destroyed.
    void TearDown() override { m_locale.reset(); }

    std::unique_ptr<ImportTestLocaleScope> m_locale;
};

struct StructureRow
{
    const char *name;
    const char *text;
    const char *accountNames;
    const char *accountAmounts; // each account's entries, accounts apart by ";"
    // All entries of the result in one list. It is filled even when the text has no account block,
    // as in NoHeaderAtAll, where accountAmounts stays empty.
    const char *entryAmounts;
    // A header at the very end stops the removal only when no line end follows it.
    bool lineFeedsOnly = false;
};

// In NamesMatchWithoutRegardToCase the two spellings stay two accounts, but each collects the
// lists of both: -1,-2 twice, so the flat list has four entries. BlocksOfOneNameMerge has one
// spelling, so Checking appears once with -1 and -3, and the flat list follows the accounts and
// not the file. Within one account Bank lists come before Cash lists, which moves -2 ahead of -1
// and -3.
const StructureRow structureRows[] = {
    {"NoHeaderAtAll", "D1/2/20\nT-10.00\n^\nD1/3/20\nT5\n^\n", "", "", "-10,5"},
    {"LowerCaseTypeHeader", "!type:bank\nD1/2/20\nT-1\n^\n", "", "", "-1"},
    {"InvestmentListPassedOver", "!Type:Invst\nD1/2/20\nT-1\n^\n!Type:Bank\nD1/2/20\nT-2\n^\n", "", "", "-2"},
    {"TypeNameWithSpaces", "!Type: CCard \t\nT-3\n^\n", "", "", "-3"},
    {"OtherTypesGiveNoEntries", "!Type:Memorized\nT-1\n^\n", "", "", ""},
    {"BlocksOfOneNameMerge",
     "!Account\nNChecking\nTBank\n^\n!Type:Bank\nT-1\n^\n!Account\nNSavings\nTBank\n^\n!Type:Bank\nT-2\n^\n"
     "!Account\nNChecking\nTBank\n^\n!Type:Bank\nT-3\n^\n",
     "Checking,Savings", "-1,-3;-2", "-1,-3,-2"},
    {"NamesMatchWithoutRegardToCase",
     "!Account\nNChecking\n^\n!Type:Bank\nT-1\n^\n!Account\nNCHECKING\n^\n!Type:Bank\nT-2\n^\n",
     "Checking,CHECKING", "-1,-2;-1,-2", "-1,-2,-1,-2"},
    {"BankListsBeforeCashLists",
     "!Account\nNWallet\nTBank\n^\n!Type:Cash\nT-1\n^\n!Type:Bank\nT-2\n^\n!Type:Cash\nT-3\n^\n", "Wallet",
     "-2,-1,-3", "-2,-1,-3"},
    {"InvestmentOnlyBlockRemoved",
     "!Account\nNBroker\nTInvst\n^\n!Type:Invst\nT-1\n^\n!Account\nNChecking\n^\n!Type:Bank\nT-2\n^\n",
     "Checking", "-2", "-2"},
    {"HeaderWithoutNameGivesNoAccount", "!Account\nTBank\n^\n!Type:Bank\nT-2\n^\n", "", "", "-2"},
    {"FinalEmptyHeaderStopsRemoval", "!Account\nNBroker\nTInvst\n^\n!Type:Invst\nT-1\n^\n!Account\n",
     "Broker", "", "", true},
    {"AutoSwitchBlockGoesWithItsHeaders",
     "!Option:AutoSwitch\n!Account\nNHidden\nTBank\n^\n!Clear:AutoSwitch\n!Account\nNShown\nTBank\n^\n"
     "!Type:Bank\nT-1\n^\n",
     "Shown", "-1", "-1"},
    {"AutoSwitchWithoutEndReadsEverything",
     "!Option:AutoSwitch\n!Account\nNKept\nTBank\n^\n!Type:Bank\nT-1\n^\n", "Kept", "-1", "-1"},
    {"EmptyRecordsSkipped", "!Type:Bank\n^\n \n^\nT-1\n^\n\n", "", "", "-1"},
    {"RecordWithoutKnownLineSkipped", "!Type:Bank\nXnothing\n^\nT-1\n^\n", "", "", "-1"},
    {"LastRecordWithoutCaret", "!Type:Bank\nT-1\n^\nT-2\n", "", "", "-1,-2"},
};

// The separator goes in only once there is text, so a leading account without entries leaves no
// mark. No accounts and one empty account both give "", and the row's accountNames tells them
// apart: FinalEmptyHeaderStopsRemoval expects "Broker" with no amounts.
std::string accountAmounts(const QVariantList &accounts)
{
    std::string text;
    for (const QVariant &account : accounts) {
        if (!text.empty())
            text += ';';
        text += entryAmounts(account.toMap().value(TLMImportEntriesKey).toList());
    }
    return text;
}

TEST_P(QIFImport, StructureGivesAccountsAndEntries)
{
    for (const StructureRow &row : structureRows) {
        SCOPED_TRACE(row.name);
        // Each text is read with both line ends against the same expected values, so the structure
        // rules may not depend on the line end.
        for (const bool windowsLineEnds : {false, true}) {
            // A lineFeedsOnly row has expected values for line feeds alone, so its CR LF form is
            // left out.
            if (windowsLineEnds && row.lineFeedsOnly)
                continue;
            SCOPED_TRACE(windowsLineEnds ? "CR LF" : "LF");
            QString text = QString::fromUtf8(row.text);
            if (windowsLineEnds)
                text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            TLMQIFImport reader;
            reader.initWithString(text);
            // Asked before parse on purpose: the account names are already known once the text has
            // been set.
            EXPECT_EQ(joinedTexts(reader.accountNames()), row.accountNames);
            const QVariantMap result = reader.parse();
            EXPECT_EQ(accountAmounts(result.value(TLMImportAccountsKey).toList()), row.accountAmounts);
            EXPECT_EQ(entryAmounts(result.value(TLMImportEntriesKey).toList()), row.entryAmounts);
            // No QIF result has a list of entry types, so the key has to be absent and not merely
            // empty.
            EXPECT_FALSE(result.contains(TLMImportTypesKey));
        }
    }
}

TEST(QIFImportRules, AutoSwitchWithoutEndIsLoggedAndKept)
{
    // The capture has to exist before the text is read, because the message is logged during
    // initWithString and not by parse.
    TestLogCapture log;
    TLMQIFImport reader;
    reader.initWithString(QString::fromUtf8("!Option:AutoSwitch\n!Account\nNKept\n^\n"));
    // The error does not stop the import: the AutoSwitchWithoutEndReadsEverything row gets its
    // account and entry from a text of the same kind.
    EXPECT_EQ(reader.error(), TLMQIFImport::AutoSwitchWithoutEnd);
    // The match covers the exact wording, including the two spaces before "Importing" and the
    // bracketed name, which is fixed text.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "No end to !Option:AutoSwitch tag in [TLMQIFImport setDataString:].  Importing anyway.")));
}

struct QIFFieldRow
{
    const char *name;
    const char *record;
    // Written out as text instead of through the TLMImport constants, so a change to the string
    // behind a key fails here.
    const char *key;
    QVariant value; // invalid: the key is absent
};

const QIFFieldRow qifFieldRows[] = {
    {"TypeAsWritten", "Natm", "type", QStringLiteral("atm")},
    {"TypeDeposit", "NDEPOSIT", "type", QStringLiteral("DEPOSIT")},
    {"CheckNumber", "N1234", "number", 1234},
    {"NoNumberReadsZero", "Nabc", "number", 0},
    {"NumberTooLargeGivesNone", "N99999999999", "number", QVariant()},
    {"NumberTooLargeGivesNoType", "N99999999999", "type", QVariant()},
    {"ClearedStar", "C*", "cleared", true},
    {"ClearedStarNotReconciled", "C*", "reconciled", QVariant()},
    {"ClearedX", "CX", "cleared", true},
    {"ReconciledR", "CR", "reconciled", true},
    {"ReconciledLowerR", "Cr", "reconciled", true},
    {"ReconciledLowerC", "Cc", "reconciled", true},
    {"ReconciledIsCleared", "Cc", "cleared", true},
    {"EmptyClearedLine", "C", "cleared", false},
    {"NoClearedLine", "T1", "cleared", false},
    {"PayeeToToFrom", "PGrocer", "toFrom", QStringLiteral("Grocer")},
    {"MemoToDescription", "MWeekly", "description", QStringLiteral("Weekly")},
    {"CategoryToCategory", "LFood:Groceries", "category", QStringLiteral("Food:Groceries")},
    {"LowerCaseCode", "pGrocer", "toFrom", QStringLiteral("Grocer")},
    {"FirstLineOfACodeCounts", "PFirst\nPSecond", "toFrom", QStringLiteral("First")},
    {"EmptyValuePassedOver", "P", "toFrom", QVariant()},
    {"DepositAmount", "T1,234.50", "isDeposit", true},
    {"DebitAmount", "T-12", "isDeposit", false},
    {"ZeroAmountByOption", "T-0.00", "isDeposit", true},
    {"NoAmountByOption", "PX", "amount", 0.0},
    {"Version", "T1", "importIdentificationDataVersion", 1001},
};

TEST_P(QIFImport, RecordLinesFillTheirFields)
{
    for (const QIFFieldRow &row : qifFieldRows) {
        SCOPED_TRACE(row.name);
        TLMQIFImport reader;
        // Rows hold only the record's lines; the list header and the closing caret are added here.
        reader.initWithString(QString::fromUtf8("!Type:Bank\n") + QString::fromUtf8(row.record) +
                              QString::fromUtf8("\n^\n"));
        const QVariantList entries = reader.parse().value(TLMImportEntriesKey).toList();
        // Stops before entries[0] would index an empty list. It also proves that one known line,
        // such as a lone C, is enough to make a record an entry.
        ASSERT_EQ(entries.size(), 1);
        const QVariantMap entry = entries[0].toMap();
        const QString key = QString::fromLatin1(row.key);
        // Checks presence both ways: a row with an invalid value fails if the key is there at all,
        // even with an empty value.
        EXPECT_EQ(entry.contains(key), row.value.isValid());
        // QVariant compares numbers across numeric types, so this settles the value but not the
        // exact type stored.
        if (row.value.isValid())
            EXPECT_EQ(entry.value(key), row.value) << entry.value(key).toString().toStdString();
    }
}

// Counterpart of the ZeroAmountByOption row, with the option off. The three records cover each
// form of zero: 0.00, -0.00 and no T line at all.
TEST(QIFImportRules, ZeroAmountsFollowTheirOption)
{
    TLMQIFImport reader;
    reader.setImportZeroAmountsAsDeposits(false);
    reader.initWithString(QString::fromUtf8("!Type:Bank\nT0.00\n^\nT-0.00\n^\nPNone\n^\n"));
    for (const QVariant &entry : reader.parse().value(TLMImportEntriesKey).toList())
        EXPECT_FALSE(entry.toMap().value(TLMImportIsDepositKey).toBool());
}

struct SwapRow
{
    const char *name;
    // Where the L, P and M lines go, in that order: 0 is the category, 1 the to/from field and 2
    // the description.
    int32_t category, toFrom, description;
    const char *expected; // category|toFrom|description
};

// In Exchanged, category 1 sends L to to/from, toFrom 2 sends P to the description and description
// 0 sends M to the category, which reads M|L|P. When several lines aim at one field, the L line
// keeps it and the others are lost. A number outside 0 to 2 drops its line.
const SwapRow swapRows[] = {
    {"AsWritten", 0, 1, 2, "L|P|M"},
    {"AllToDescriptionCategoryWins", 2, 2, 2, "||L"},
    {"AllToCategoryCategoryWins", 0, 0, 0, "L||"},
    {"Exchanged", 1, 2, 0, "M|L|P"},
    {"OtherValuesDrop", 7, -1, 3, "||"},
};

TEST_P(QIFImport, SwapOptionsSendLinesToTheirFields)
{
    for (const SwapRow &row : swapRows) {
        SCOPED_TRACE(row.name);
        TLMQIFImport reader;
        reader.setSwapOptions_Category(row.category);
        reader.setSwapOptions_ToFrom(row.toFrom);
        reader.setSwapOptions_Description(row.description);
        // Each line's value is its own code letter, so the expected text shows directly which line
        // ended up in which field.
        reader.initWithString(QString::fromUtf8("!Type:Bank\nPP\nMM\nLL\n^\n"));
        const QVariantMap entry = reader.parse().value(TLMImportEntriesKey).toList().value(0).toMap();
        // A missing key reads as an empty string, so a field that got no line shows as nothing
        // between the bars.
        const QString fields = entry.value(TLMImportCategoryKey).toString() + QLatin1Char('|') +
                               entry.value(TLMImportToFromKey).toString() + QLatin1Char('|') +
                               entry.value(TLMImportDescriptionKey).toString();
        EXPECT_EQ(fields.toStdString(), row.expected);
    }
}

struct SplitRow
{
    const char *name;
    const char *record;
    // Splits as category|memo|amount, separated by commas, or "none" when the entry keeps no
    // splits.
    const char *splits;
};

// Splits are kept if their sum matches the amount or its negative. AddUpNegated has -10 and -15
// against 25, so the signs are turned and 10 and 15 come out; DoNotAddUp has -25 against -30,
// which fits neither way. AmountsWithinACent adds up to -9.995, only 0.005 from -10.00, and
// passes. A code that comes a second time opens the next split, so in RepeatedCodeStartsNext A has
// no amount and B carries the whole -3.
const SplitRow splitRows[] = {
    {"AddUpAsRead", "T-25.00\nSFood\n$-10.00\nSGas\n$-15.00", R"(Food||"-10.00",Gas||"-15.00")"},
    {"AddUpNegated", "T25.00\nSFood\n$-10.00\nSGas\n$-15.00", "Food||10,Gas||15"},
    {"DoNotAddUp", "T-30.00\nSFood\n$-10.00\nSGas\n$-15.00", "none"},
    {"AnyOrderIsOneSplit", "T-10\n$-10.00\nElunch\nSFood", R"(Food|lunch|"-10.00")"},
    {"RepeatedCodeStartsNext", "T-3\nSA\nSB\n$-3", R"(A||"",B||"-3")"},
    {"NoAmountAddsUpToZero", "PX\nSA\n$1\nSB\n$-1", R"(A||"1",B||"-1")"},
    {"AmountsWithinACent", "T-10.00\nSA\n$-3.333\nSB\n$-6.662", R"(A||"-3.333",B||"-6.662")"},
    {"AmountsCleaned", "T-1,000.00\nSA\n$(1,000.00)", R"(A||"-1000.00")"},
    {"TransferSplit", "T-10\nS[Savings]\n$-10", R"([Savings]||"-10")"},
    {"NoSplitLines", "T-10", "none"},
};

TEST_P(QIFImport, SplitLinesKeptWhenTheyAddUp)
{
    for (const SplitRow &row : splitRows) {
        SCOPED_TRACE(row.name);
        TLMQIFImport reader;
        reader.initWithString(QString::fromUtf8("!Type:Bank\n") + QString::fromUtf8(row.record) +
                              QString::fromUtf8("\n^\n"));
        const QVariantList entries = reader.parse().value(TLMImportEntriesKey).toList();
        // Splits that do not add up cost only the splits: the entry itself must still be there.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entrySplits(entries[0].toMap()), row.splits);
    }
}

// Same record as the AddUpAsRead row, whose splits are kept, so only the option can account for
// "none" here.
TEST(QIFImportRules, SplitLinesIgnoredWhenNotWanted)
{
    TLMQIFImport reader;
    reader.setImportSplitLineItems(false);
    reader.initWithString(QString::fromUtf8("!Type:Bank\nT-25.00\nSFood\n$-10.00\nSGas\n$-15.00\n^\n"));
    EXPECT_EQ(entrySplits(reader.parse().value(TLMImportEntriesKey).toList().value(0).toMap()), "none");
}

// The category list keeps its own repeats, so Food comes twice, while the record with an empty
// name and the one without a caret give nothing. Categories from entries are added only if no name
// so far matches without regard to case: food finds Food and rent finds Rent, which leaves Rent
// and Travel as additions.
TEST(QIFImportRules, CategoriesListThenEntriesWithoutRegardToCase)
{
    TLMQIFImport reader;
    reader.initWithString(
        QString::fromUtf8("!Type:Cat\nNFood\nDdesc\n^\nN\n^\nNFood\n^\nNTrailing without caret\n"
                          "!Type:Bank\nLfood\n^\nLRent\n^\nLrent\n^\nLTravel\n^\n"));
    EXPECT_EQ(joinedTexts(reader.parse().value(TLMImportCategoriesKey).toStringList()),
              "Food,Food,Rent,Travel");
}

TEST(QIFImportRules, DigestsFollowTheRecordText)
{
    const QString text = QString::fromUtf8("!Type:Bank\nD1/2/20\nT-1\n^\nD1/2/20\nT-1\n^\n");
    // A new reader for each text, so that equal digests cannot come from something an earlier read
    // left behind.
    const auto digests = [](const QString &text) {
        TLMQIFImport reader;
        reader.initWithString(text);
        QList<QByteArray> digests;
        for (const QVariant &entry : reader.parse().value(TLMImportEntriesKey).toList())
            digests << entry.toMap().value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray();
        return digests;
    };
    const QList<QByteArray> first = digests(text);
    ASSERT_EQ(first.size(), 2);
    // The digest is stored as the 20 raw bytes of a SHA-1, not as 40 hex digits.
    EXPECT_EQ(first[0].size(), 20);
    // The same record twice in one file, and the same file read again, give the same digest.
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(digests(text), first);
    // Other line ends make another record text.
    EXPECT_NE(digests(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")))[0], first[0]);
}

TEST(QIFImportRules, SetDataStringReplacesTheTextAndParseRebuilds)
{
    TLMQIFImport reader;
    reader.initWithString(QString::fromUtf8("!Account\nNOne\n^\n!Type:Bank\nT-1\n^\n"));
    EXPECT_EQ(entryAmounts(reader.parse().value(TLMImportEntriesKey).toList()), "-1");
    // Replacing the text updates the account names at once, but the parsed entries stay those of
    // the old text. Code that reads entries() after setDataString has to call parse first.
    reader.setDataString(QString::fromUtf8("!Account\nNTwo\n^\n!Type:Bank\nT-2\n^\n"));
    EXPECT_EQ(joinedTexts(reader.accountNames()), "Two");
    // Kept until the next parse.
    EXPECT_EQ(entryAmounts(reader.entries()), "-1");
    // The result is -2 and not -1,-2: parse replaces the earlier entries and does not append to
    // them.
    EXPECT_EQ(entryAmounts(reader.parse().value(TLMImportEntriesKey).toList()), "-2");
}

// A null text sets the error, yet parse may still be called and gives empty lists.
TEST(QIFImportRules, NoTextGivesEmptyResults)
{
    TLMQIFImport reader;
    reader.setDataString(QString());
    EXPECT_EQ(reader.error(), TLMQIFImport::NoText);
    EXPECT_TRUE(reader.accountNames().isEmpty());
    const QVariantMap result = reader.parse();
    EXPECT_EQ(result.value(TLMImportAccountsKey).toList().size(), 0);
    EXPECT_EQ(result.value(TLMImportEntriesKey).toList().size(), 0);
    EXPECT_EQ(result.value(TLMImportCategoriesKey).toList().size(), 0);
    // The size checks above would also pass with the keys missing, since a missing value reads as
    // an empty list. This makes sure that the accounts and categories keys are really present.
    EXPECT_TRUE(result.contains(TLMImportAccountsKey) && result.contains(TLMImportCategoriesKey));
}

// Pins the values a reader has before any setter is called. Other tests rely on them, such as
// split import being on and the swap numbers 0, 1 and 2 leaving lines in their usual fields.
TEST(QIFImportSettings, InitialValuesAndSetters)
{
    TLMQIFImport reader;
    EXPECT_EQ(reader.dateFormat(), QStringLiteral("M/d/yy"));
    EXPECT_EQ(reader.decimalSeparator(), QStringLiteral("."));
    EXPECT_EQ(reader.thousandsSeparator(), QStringLiteral(","));
    EXPECT_TRUE(reader.importZeroAmountsAsDeposits());
    EXPECT_FALSE(reader.importAllCategories());
    EXPECT_TRUE(reader.importSplitLineItems());
    EXPECT_EQ(reader.error(), 0);
    EXPECT_TRUE(reader.categories().isEmpty());
    EXPECT_EQ(reader.swapOptions_Category(), 0);
    EXPECT_EQ(reader.swapOptions_ToFrom(), 1);
    EXPECT_EQ(reader.swapOptions_Description(), 2);
    EXPECT_TRUE(reader.findDuplicates());
    EXPECT_EQ(reader.findDuplicatesStyle(), 0);
    EXPECT_EQ(reader.findDuplicatesCompareTo(), 0);
    EXPECT_EQ(reader.sourceName(), QStringLiteral(""));
    // Needed beside the comparison above, because Qt treats a null string and an empty one as
    // equal. The name has to be empty but not null.
    EXPECT_FALSE(reader.sourceName().isNull());
    EXPECT_EQ(reader.importAccount(), -1);
    EXPECT_TRUE(reader.entryTypesListString().isEmpty());

    reader.setDateFormat(12);
    EXPECT_EQ(reader.dateFormat(), QStringLiteral("d/M/yyyy"));
    // A null name is turned into an empty one, so the rule that the name is not null also holds
    // after the setter.
    reader.setSourceName(QString());
    EXPECT_FALSE(reader.sourceName().isNull());
    // After a null separator the reader still answers ".", so it is not left without a decimal
    // separator.
    reader.setDecimalSeparator(QString());
    EXPECT_EQ(reader.decimalSeparator(), QStringLiteral("."));
}

// Runs each TEST_P of the class once for every locale listed, so a locale added here also applies
// to all the tables.
INSTANTIATE_TEST_SUITE_P(Locales, QIFImport,
                         testing::Values(ImportTestLocale::USEnglish, ImportTestLocale::DecimalComma,
                                         ImportTestLocale::CUTF8),
                         [](const testing::TestParamInfo<ImportTestLocale> &info) {
                             return importTestLocaleName(info.param);
                         });

} // namespace

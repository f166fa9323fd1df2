/*
 * Compares the QIF and delimited text that accounts export with the exact text expected, under
 * each of three locales. The fixture puts the locale in force before it builds the document, its
 * two categories, the dollars and the account Checking; a locale that does not load skips the
 * test. A test then adds entries through the helpers, calls one or more exporters and compares the
 * whole text, or with section() a part of it. The small numbers passed to account() and add()
 * matter, because they come back in the ID column as 5 or 3-7.
 */
#include "interchange/export/TLMAccountExport.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterConditionGroup.h"

#include "interchange/ImportTestLocales.h"
#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

using Options = TLMAccountExportOptions;

// The chosen locale for one test. The decimal-comma locale is compiled once for the whole program,
// since compiling it takes a second or more, and only switched to here.
class ExportLocaleScope
{
public:
    // Takes one of two ways. Other locales are left to an ImportTestLocaleScope held in m_other,
    // and m_previous stays null; the decimal comma uses one shared handle and notes in m_previous
    // what the destructor has to put back.
    explicit ExportLocaleScope(ImportTestLocale locale)
    {
        if (locale != ImportTestLocale::DecimalComma) {
            m_other = std::make_unique<ImportTestLocaleScope>(locale);
            m_failure = m_other->failure();
            return;
        }
        // A local static, so the lambda runs at the first test with a decimal comma and its
        // result, a failure included, serves the later ones.
        static const locale_t comma = [] {
            // With a null argument uselocale changes nothing and returns the locale in force.
            const locale_t before = uselocale(locale_t(nullptr));
            auto *compiled = new TestCommaLocale; // kept for the whole run
            // The new object has already switched to its locale, so uselocale(before) does two
            // things: it restores the earlier locale and returns the decimal-comma handle it
            // replaces.
            return compiled->isActive() ? uselocale(before) : locale_t(nullptr);
        }();
        if (comma == locale_t(nullptr))
            m_failure = "the decimal-comma locale does not load";
        else
            m_previous = uselocale(comma);
    }
    ~ExportLocaleScope()
    {
        if (m_previous != locale_t(nullptr))
            uselocale(m_previous);
    }
    ExportLocaleScope(const ExportLocaleScope &) = delete;
    ExportLocaleScope &operator=(const ExportLocaleScope &) = delete;

    const std::string &failure() const { return m_failure; }

private:
    std::unique_ptr<ImportTestLocaleScope> m_other;
    locale_t m_previous = locale_t(nullptr);
    std::string m_failure;
};

// Accounts in dollars in a document with the categories Food and Food:Groceries, exported under
// each of the locales: numbers keep their full stop under a decimal comma.
class AccountExport : public ::testing::TestWithParam<ImportTestLocale>
{
protected:
    AccountExport()
    {
        document.categories().append(std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(
            QStringLiteral("Food"), 1, {TestCategoryDictionary(QStringLiteral("Groceries"), 2)})));
        // EXPECT and not ASSERT, since ASSERT returns from its function and does not compile in a
        // constructor. The rate is set before account() hands the currency to Checking.
        EXPECT_TRUE(dollars->setRate(1));
        checking = account(QStringLiteral("Checking"), 5);
    }

    void SetUp() override
    {
        if (!locale.failure().empty())
            GTEST_SKIP() << locale.failure();
    }

    std::shared_ptr<TLMAccount> account(const QString &name, int32_t number)
    {
        auto made = std::make_shared<TLMAccount>();
        made->setName(name);
        made->setIdee(QVUIIDMake(1, number));
        made->setAccountsController(&document);
        made->setCurrency(dollars);
        made->setEntries({});
        return made;
    }

    // Amounts are signed as stored: debits negative.
    std::shared_ptr<TLMAccountEntry> add(TLMAccount &to, int32_t date, double amount, int32_t number)
    {
        auto made = std::make_shared<TLMAccountEntry>();
        made->setAccount(&to);
        made->setIdee(QVUIIDMake(3, number));
        made->setDate(date);
        made->setAmount(amount);
        // An amount of 0 counts as a deposit here, so market marks its entry as a debit
        // afterwards.
        if (amount < 0)
            made->setIsDebit(true);
        else
            made->setIsDeposit(true);
        TLMAccountEntryList entries = to.entries();
        entries.append(made);
        to.setEntries(entries);
        return made;
    }

    // The cleared grocery check of 25.50 on 3/15/2024.
    std::shared_ptr<TLMAccountEntry> groceries(TLMAccount &to)
    {
        auto debit = add(to, 20240315, -25.5, 7);
        debit->setToFrom(QStringLiteral("Grocer"));
        debit->setDescription(QStringLiteral("Weekly"));
        debit->setCategory(QVUIIDMake(0, 2));
        debit->setCleared(true);
        return debit;
    }

    // A debit of two lines on 3/20/2024: bread for Food:Groceries and a tip without category.
    std::shared_ptr<TLMAccountEntry> market(TLMAccount &to)
    {
        // Starts at 0 because the split lines bring the amount: -4 and -1 make the -5.00 the tests
        // expect.
        auto split = add(to, 20240320, 0, 8);
        split->setToFrom(QStringLiteral("Market"));
        split->setDescription(QStringLiteral("Saturday"));
        split->setIsDebit(true);
        // This line has no payee of its own and is exported with the entry's, Market; the next one
        // names Porter. The empty QVUIID() there makes a line without category.
        split->addSplitLineItemWithCategory(QVUIIDMake(0, 2), QStringLiteral("bread"), QString(), -4);
        split->addSplitLineItemWithCategory(QVUIID(), QStringLiteral("tip"), QStringLiteral("Porter"), -1);
        return split;
    }

    // Keeps the entries and split lines whose description contains the text.
    static std::shared_ptr<TLMFilter> descriptionFilter(const QString &text)
    {
        auto group = std::make_shared<TLMFilterConditionGroup>();
        group->addConditionWithCategory(0, 1, 6, text);
        auto filter = std::make_shared<TLMFilter>();
        filter->addConditionGroup(group);
        return filter;
    }

    // Data format 0 separates the fields with commas and 10 with tabs. No header is asked for:
    // asTextStringWithOptions then writes none, while allAccountsAsText and shownEntriesAsText
    // write theirs all the same.
    static Options text(int dataFormat)
    {
        Options options;
        options.dataFormat = dataFormat;
        options.dateFormat = QStringLiteral("M/d/yy");
        return options;
    }

    // Declared first, so that the locale is in force before the members below are built and until
    // they are destroyed.
    ExportLocaleScope locale{GetParam()};
    TestAccountsDocument document;
    std::shared_ptr<TLMCurrency> dollars = std::make_shared<TLMCurrency>();
    std::shared_ptr<TLMAccount> checking;
};

TEST_P(AccountExport, AnAccountWithOneClearedDebit)
{
    checking->setStartingBalance(100);
    groceries(*checking);

    Options qif;
    qif.dateFormat = QStringLiteral("M/d/yy");
    // B is the closing balance, 100 less 25.50. The opening record has no date of its own and
    // takes that of the first entry, and it is written as cleared.
    EXPECT_EQ(TLMAccountExport::asQIFStringWithOptions(*checking, qif),
              QStringLiteral("!Account\nNChecking\nTBank\nB74.50\n^\n!Type:Bank\n"
                             "D3/15/24\nMStarting Balance\nT100.00\nC*\n^\n"
                             "D3/15/24\nPGrocer\nMWeekly\nT-25.50\nC*\nLFood:Groceries\n^\n"));
    qif.lineEnding = QStringLiteral("\r\n");
    qif.resolvedMeansReconciled = true;
    EXPECT_EQ(TLMAccountExport::asQIFStringWithOptions(*checking, qif).section(QStringLiteral("\r\n"), 7, 11),
              QStringLiteral("MStarting Balance\r\nT100.00\r\nCX\r\n^\r\nD3/15/24"));

    // The Balance column runs on from row to row, 100.00 and then 74.50, and the category is
    // written with its parent, Food:Groceries.
    Options comma = text(0);
    comma.includeHeader = true;
    EXPECT_EQ(
        TLMAccountExport::asTextStringWithOptions(*checking, comma),
        QStringLiteral("Date,Account,Type,Description,To/From,Category,Notes,Resolved,Tax-Deductible,"
                       "Amount,Kind,Check #,ID,Balance\n"
                       "3/15/24,Checking,,Starting Balance,,,,Yes,,100.00,,,5,100.00\n"
                       "3/15/24,Checking,,Weekly,Grocer,Food:Groceries,,Yes,No,-25.50,Debit,,3-7,74.50\n"));
    Options tab = text(10);
    EXPECT_EQ(TLMAccountExport::asTextStringWithOptions(*checking, tab),
              QStringLiteral(
                  "3/15/24\tChecking\t\tStarting Balance\t\t\t\tYes\t\t100.00\t\t\t5\t100.00\n"
                  "3/15/24\tChecking\t\tWeekly\tGrocer\tFood:Groceries\t\tYes\tNo\t-25.50\tDebit\t\t3-7\t"
                  "74.50\n"));
}

TEST_P(AccountExport, AnAccountWithoutEntriesOpensToday)
{
    // Without an entry to take a date from, the opening record gets the current one, so the clock
    // is fixed before the export. The default date format writes the year in full, 1/2/2025.
    TestClock clock(QVNSDateAdditions::dateWithDateNumber(20250102));
    checking->setStartingBalance(12.3);
    EXPECT_EQ(TLMAccountExport::asQIFStringWithOptions(*checking, {}),
              QStringLiteral("!Account\nNChecking\nTBank\nB12.30\n^\n!Type:Bank\n"
                             "D1/2/2025\nMStarting Balance\nT12.30\nC*\n^\n"));
}

TEST_P(AccountExport, CheckNumberLinesOnlyForChecksNumberedFromZero)
{
    struct Case
    {
        const char *name;
        bool check;
        int32_t number;
        const char *lines;
    };
    // An N line needs both: the entry is a check and its number is 0 or more. So 0 gives N0, while
    // -1 and the 12 of an ordinary debit give none. Empty payee, memo and category still get their
    // bare P, M and L.
    const Case cases[] = {
        {"check zero", true, 0, "D3/15/24\nN0\nP\nM\nT-1.00\nL\n^\n"},
        {"a check without a number", true, -1, "D3/15/24\nP\nM\nT-1.00\nL\n^\n"},
        {"a numbered debit that is no check", false, 12, "D3/15/24\nP\nM\nT-1.00\nL\n^\n"},
        {"a numbered check", true, 101, "D3/15/24\nN101\nP\nM\nT-1.00\nL\n^\n"},
    };
    Options filtered;
    filtered.dateFormat = QStringLiteral("M/d/yy");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new account for each case, so that the entry is the only one after the opening record.
        // The local name hides the method, hence this->.
        auto account = this->account(QStringLiteral("A"), 9);
        auto debit = add(*account, 20240315, -1, 1);
        debit->setIsCheck(c.check);
        debit->setCheckNumber(c.number);
        // Skips the five lines of the account header, the type line and the five of the opening
        // record.
        EXPECT_EQ(TLMAccountExport::asQIFStringWithOptions(*account, filtered).section(QLatin1Char('\n'), 11),
                  QString::fromLatin1(c.lines));
    }
}

TEST_P(AccountExport, AVoidSplitEntryWritesZeroAmounts)
{
    // The lines keep their texts and lose only their amounts, -4 and -1 becoming 0.00, and the
    // balance stays at 0.00.
    market(*checking)->setVoid(true);
    Options qif;
    qif.dateFormat = QStringLiteral("yyyy-MM-dd");
    EXPECT_EQ(TLMAccountExport::asQIFStringWithOptions(*checking, qif).section(QLatin1Char('\n'), 11),
              QStringLiteral("D2024-03-20\nPMarket\nMSaturday\nT0.00\nL\n"
                             "SFood:Groceries\nEbread\n$0.00\nS\nEtip\n$0.00\n^\n"));
    Options split = text(0);
    split.includeSplitLineItems = true;
    split.includeParentEntryAmounts = true;
    EXPECT_EQ(TLMAccountExport::asTextStringWithOptions(*checking, split).section(QLatin1Char('\n'), 1),
              QStringLiteral("3/20/24,Checking,,Saturday,Market,,,No,No,0.00,Debit,,3-8,0.00\n"
                             "3/20/24,Checking,,bread,Market,Food:Groceries,,No,No,0.00,Debit,,3-8,0.00\n"
                             "3/20/24,Checking,,tip,Porter,,,No,No,0.00,Debit,,3-8,0.00\n"));
}

TEST_P(AccountExport, LineBreaksInsideTexts)
{
    auto debit = add(*checking, 20240315, -2, 1);
    // QIF gives each field one line, so a run of breaks becomes one space: the three characters
    // after "two" leave one.
    debit->setDescription(QStringLiteral("two\r\n\nlines\rand\nmore"));
    debit->setToFrom(QStringLiteral("Corner\nShop"));
    Options qif;
    qif.dateFormat = QStringLiteral("M/d/yy");
    EXPECT_EQ(TLMAccountExport::asQIFStringWithOptions(*checking, qif).section(QLatin1Char('\n'), 11),
              QStringLiteral("D3/15/24\nPCorner Shop\nMtwo lines and more\nT-2.00\nL\n^\n"));
    // Delimited text keeps the breaks inside a quoted field.
    EXPECT_EQ(TLMAccountExport::asTextStringWithOptions(*checking, text(10)).section(QLatin1Char('\n'), 1),
              QStringLiteral(
                  "3/15/24\tChecking\t\t\"two\r\n\nlines\rand\nmore\"\t\"Corner\nShop\"\t\t\tNo\tNo\t-2.00\t"
                  "Debit\t\t3-1\t-2.00\n"));
}

TEST_P(AccountExport, CurrentSearchResultsWithAFilterThatPassesOneSplitLineOfTwo)
{
    groceries(*checking);
    const auto split = market(*checking);
    Options search;
    search.dateFormat = QStringLiteral("M/d/yy");
    // The filter drops the groceries and the tip, so the record's total is -4.00, not -5.00, and
    // no opening record is written. The account's B line still covers everything: -25.50 and -5.00
    // make -30.50.
    search.exportFilters = {descriptionFilter(QStringLiteral("bread"))};
    EXPECT_EQ(
        TLMAccountExport::asQIFStringWithOptions(*checking, search),
        QStringLiteral("!Account\nNChecking\nTBank\nB-30.50\n^\n!Type:Bank\n"
                       "D3/20/24\nPMarket\nMSaturday\nT-4.00\nL\nSFood:Groceries\nEbread\n$-4.00\n^\n"));

    Options rows = text(0);
    rows.exportFilters = search.exportFilters;
    rows.includeSplitLineItems = true;
    // The Balance column shows -30.50 although only the split entry is passed, so it rests on
    // balances worked out over the whole account. They are cached here before the rows are
    // written.
    checking->cacheRunningBalances();
    EXPECT_EQ(
        TLMAccountExport::shownEntriesAsText({split}, rows),
        QStringLiteral("Date,Account,Type,Description,To/From,Category,Notes,Resolved,Tax-Deductible,"
                       "Amount,Kind,Check #,ID,Balance\n"
                       "3/20/24,Checking,,Saturday,Market,,,No,No,,Debit,,3-8,-30.50\n"
                       "3/20/24,Checking,,bread,Market,Food:Groceries,,No,No,-4.00,Debit,,3-8,-30.50\n"));
}

TEST_P(AccountExport, AnAccountNamedWithACommaIsQuotedOnlyWhereTheDelimiterNeedsIt)
{
    auto cash = account(QStringLiteral("Cash, Home"), 6);
    add(*cash, 20240315, 3, 1);
    // A comma in the name breaks a row only where commas separate the fields, so the tab-separated
    // rows below leave it bare.
    EXPECT_EQ(TLMAccountExport::asTextStringWithOptions(*cash, text(0)),
              QStringLiteral("3/15/24,\"Cash, Home\",,Starting Balance,,,,Yes,,0.00,,,6,0.00\n"
                             "3/15/24,\"Cash, Home\",,,,,,No,No,3.00,Deposit,,3-1,3.00\n"));
    EXPECT_EQ(TLMAccountExport::asTextStringWithOptions(*cash, text(10)),
              QStringLiteral("3/15/24\tCash, Home\t\tStarting Balance\t\t\t\tYes\t\t0.00\t\t\t6\t0.00\n"
                             "3/15/24\tCash, Home\t\t\t\t\t\tNo\tNo\t3.00\tDeposit\t\t3-1\t3.00\n"));
    auto tabbed = account(QStringLiteral("Tab\there"), 7);
    add(*tabbed, 20240315, 3, 1);
    // The opening row of tab-separated text is written as it is; the entry rows quote the tab.
    EXPECT_EQ(TLMAccountExport::asTextStringWithOptions(*tabbed, text(10)).section(QLatin1Char('\n'), 0, 1),
              QStringLiteral("3/15/24\tTab\there\t\tStarting Balance\t\t\t\tYes\t\t0.00\t\t\t7\t0.00\n"
                             "3/15/24\t\"Tab\there\"\t\t\t\t\t\tNo\tNo\t3.00\tDeposit\t\t3-1\t3.00"));
}

TEST_P(AccountExport, SplitRowsWithAndWithoutParentAmounts)
{
    market(*checking);
    struct Case
    {
        const char *name;
        bool splits, parentAmounts;
        const char *rows;
    };
    // Without split rows the entry shows its amount though parentAmounts is off. With them the
    // parent's amount is blank unless asked for, so that the column adds up to -5.00 once. The
    // balance is the entry's on every row.
    const Case cases[] = {
        {"no split rows", false, false, "3/20/24,Checking,,Saturday,Market,,,No,No,-5.00,Debit,,3-8,-5.00\n"},
        {"split rows without the parent's amount", true, false,
         "3/20/24,Checking,,Saturday,Market,,,No,No,,Debit,,3-8,-5.00\n"
         "3/20/24,Checking,,bread,Market,Food:Groceries,,No,No,-4.00,Debit,,3-8,-5.00\n"
         "3/20/24,Checking,,tip,Porter,,,No,No,-1.00,Debit,,3-8,-5.00\n"},
        {"split rows with the parent's amount", true, true,
         "3/20/24,Checking,,Saturday,Market,,,No,No,-5.00,Debit,,3-8,-5.00\n"
         "3/20/24,Checking,,bread,Market,Food:Groceries,,No,No,-4.00,Debit,,3-8,-5.00\n"
         "3/20/24,Checking,,tip,Porter,,,No,No,-1.00,Debit,,3-8,-5.00\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Options options = text(0);
        options.includeSplitLineItems = c.splits;
        options.includeParentEntryAmounts = c.parentAmounts;
        EXPECT_EQ(TLMAccountExport::asTextStringWithOptions(*checking, options).section(QLatin1Char('\n'), 1),
                  QString::fromLatin1(c.rows));
    }
}

TEST_P(AccountExport, AllAccountsLeaveOutLockedOnesAndConvertCurrencies)
{
    add(*checking, 20240315, 10, 1);
    auto locked = account(QStringLiteral("Secret"), 6);
    add(*locked, 20240315, 99, 2);
    // Still in the list passed below, but neither export writes it.
    locked->setAuthenticated(false);
    auto euros = std::make_shared<TLMCurrency>();
    ASSERT_TRUE(euros->setRate(2));
    auto travel = account(QStringLiteral("Travel"), 7);
    travel->setCurrency(euros);
    travel->setStartingBalance(4);
    add(*travel, 20240316, -1, 3);
    const QList<std::shared_ptr<TLMAccount>> accounts = {checking, locked, travel};

    Options qif;
    qif.dateFormat = QStringLiteral("M/d/yy");
    // The QIF text is not converted: Travel keeps its own 4.00, -1.00 and closing 3.00.
    qif.exportCurrency = dollars;
    EXPECT_EQ(TLMAccountExport::allAccountsAsQIF(accounts, qif),
              QStringLiteral("!Account\nNChecking\nTBank\nB10.00\n^\n!Type:Bank\n"
                             "D3/15/24\nMStarting Balance\nT0.00\nC*\n^\n"
                             "D3/15/24\nP\nM\nT10.00\nL\n^\n"
                             "!Account\nNTravel\nTBank\nB3.00\n^\n!Type:Bank\n"
                             "D3/16/24\nMStarting Balance\nT4.00\nC*\n^\n"
                             "D3/16/24\nP\nM\nT-1.00\nL\n^\n"));

    Options rows = text(0);
    rows.exportCurrency = dollars;
    // Built from convertAmount, so the test does not depend on which way the rate is applied. %1
    // stands twice, since the opening row's amount is also its balance; %3 is the balance of 4
    // less 1. QString::number writes a full stop in any locale.
    const QString expectedTravel = QStringLiteral("3/16/24,Travel,,Starting Balance,,,,Yes,,%1,,,7,%1\n"
                                                  "3/16/24,Travel,,,,,,No,No,%2,Debit,,3-3,%3\n")
                                       .arg(QString::number(euros->convertAmount(4, *dollars), 'f', 2),
                                            QString::number(euros->convertAmount(-1, *dollars), 'f', 2),
                                            QString::number(euros->convertAmount(3, *dollars), 'f', 2));
    // Guards the comparison: if conversion left 4 unchanged, unconverted rows would pass.
    EXPECT_NE(euros->convertAmount(4, *dollars), 4.0);
    EXPECT_EQ(TLMAccountExport::allAccountsAsText(accounts, rows),
              QStringLiteral("Date,Account,Type,Description,To/From,Category,Notes,Resolved,Tax-Deductible,"
                             "Amount,Kind,Check #,ID,Balance\n"
                             "3/15/24,Checking,,Starting Balance,,,,Yes,,0.00,,,5,0.00\n"
                             "3/15/24,Checking,,,,,,No,No,10.00,Deposit,,3-1,10.00\n") +
                  expectedTravel);
}

INSTANTIATE_TEST_SUITE_P(Locales, AccountExport,
                         ::testing::Values(ImportTestLocale::USEnglish, ImportTestLocale::DecimalComma,
                                           ImportTestLocale::CUTF8),
                         [](const auto &info) { return importTestLocaleName(info.param); });

} // namespace

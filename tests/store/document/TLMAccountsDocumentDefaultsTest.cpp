// The records a new document and a new account start with: currencies from the list file and the
// locale, the category tree from its list file, the entry types, summaries and smart folders, and
// the order in which they draw identifiers.

#include "foundation/identifiers/QVUIID.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterCondition.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVPropertyList.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestErrorScopes.h"

#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace {

// The default locale for one test, put back when it ends.
class ScopedLocale
{
public:
    // The member m_previous is built before this body runs, and a default-constructed QLocale
    // takes the current default. That is how the old locale is captured before it is replaced.
    explicit ScopedLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }
    // A copy would put the locale back a second time, possibly after another test had set its own.
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

private:
    QLocale m_previous;
};

// One entry as the currency list file holds it. Text is read as UTF-8 because a symbol such as £
// takes more than one byte.
QVariantMap currency(const char *code, const char *symbol = "$")
{
    return {{"code", QString::fromUtf8(code)}, {"symbol", QString::fromUtf8(symbol)}, {"rate", 1.0}};
}

// Each category carries the same identifier, 0-7, so records that took their identifiers from the
// file would collide. A leaf has no "children" key at all, not an empty list.
QVariantMap defaultsCategory(const char *name, const QVariantList &children = {})
{
    QVariantMap made{{"name", QString::fromUtf8(name)}, {"idee", QByteArray("0-7")}};
    if (!children.isEmpty())
        made.insert("children", children);
    return made;
}

// Utilities before Auto at the top, children out of name order, one grandchild level.
const QVariantList kDefaultsCategoryTree{
    defaultsCategory("Utilities",
                     {defaultsCategory("Water"), defaultsCategory("Electricity"), defaultsCategory("Gas")}),
    defaultsCategory("Auto",
                     {defaultsCategory("Parking"),
                      defaultsCategory("Fuel", {defaultsCategory("Petrol"), defaultsCategory("Diesel")})}),
};

QStringList codesOf(const TLMCurrencyList &currencies)
{
    QStringList codes;
    for (const auto &each : currencies)
        codes.append(each->code());
    return codes;
}

template <typename Record> QStringList defaultsNamesOf(const QList<std::shared_ptr<Record>> &records)
{
    QStringList names;
    for (const auto &each : records)
        names.append(each->name());
    return names;
}

// The lists folder is a static setting that all documents share, so each test points it at its own
// temporary folder and TearDown must put it back. That folder starts empty: a test that writes no
// list runs the "no file" case.
class DocumentDefaults : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        ASSERT_TRUE(lists.isValid());
        TLMAccountsDocument::setDefaultListsFolder(lists.path());
    }
    void TearDown() override
    {
        // Goes back to the shipped lists, so the setting does not keep pointing at a folder that
        // is about to be deleted.
        TLMAccountsDocument::setDefaultListsFolder(QString());
        TestErrorScopes::TearDown();
    }

    void writeList(const char *file, const QVariant &value)
    {
        ASSERT_TRUE(QVPropertyListWriteXMLToFile(value, lists.filePath(QString::fromUtf8(file)), true));
    }
    void writeCurrencies(const QVariantList &currencies)
    {
        writeList("currencies.plist", QVariantMap{{"currencies", currencies}});
    }

    QTemporaryDir lists;
    TLMAccountsDocument document;
};

// Currencies: what the file lists, sorted, then the local currency when the file lacks it.
struct CurrencyCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char *label;
    QLocale locale;
    std::optional<QVariantList> file; // none: no file at all
    // The expected codes in exact order and in the file's own spelling.
    QStringList codes;
};

class DefaultCurrencies : public DocumentDefaults, public ::testing::WithParamInterface<CurrencyCase>
{
};

TEST_P(DefaultCurrencies, ListTheFileSortedThenTheLocalCurrency)
{
    const CurrencyCase &given = GetParam();
    if (given.file)
        writeCurrencies(*given.file);
    // Lives until the end of the test, so the locale is in force during the call and is put back
    // even if a check fails.
    const ScopedLocale locale(given.locale);
    const TLMCurrencyList currencies = document.defaultCurrencies();
    EXPECT_EQ(codesOf(currencies), given.codes);
}

// Without a file the dollar is the fallback, and a locale with another currency adds it: France
// gives USD, EUR. The C locale has no currency and adds none. In the lower-case list "eur" already
// counts as EUR, so no third entry appears. For Australia the file's two are sorted to GBP, USD
// and AUD follows, although in alphabetical order it would come first.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultCurrencies,
    ::testing::Values(
        CurrencyCase{
            "NoFileDollarLocale", QLocale(QLocale::English, QLocale::UnitedStates), std::nullopt, {"USD"}},
        CurrencyCase{
            "NoFileEuroLocale", QLocale(QLocale::French, QLocale::France), std::nullopt, {"USD", "EUR"}},
        CurrencyCase{"NoFileNoLocaleCurrency", QLocale::c(), std::nullopt, {"USD"}},
        CurrencyCase{
            "EmptyFileList", QLocale(QLocale::English, QLocale::UnitedStates), QVariantList{}, {"USD"}},
        CurrencyCase{"LowerCaseCodeMatchesLocal",
                     QLocale(QLocale::French, QLocale::France),
                     QVariantList{currency("usd"), currency("eur", "E")},
                     {"eur", "usd"}},
        CurrencyCase{"LocalAppendedAfterSort",
                     QLocale(QLocale::English, QLocale::Australia),
                     QVariantList{currency("USD"), currency("GBP", "£")},
                     {"GBP", "USD", "AUD"}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(DocumentDefaults, WithoutFileTheDollarIsTheLocalCurrencyWithTheLocaleSettings)
{
    const ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const TLMCurrencyList currencies = document.defaultCurrencies();
    // Stops the test here, because first() on an empty list is not allowed.
    ASSERT_EQ(currencies.size(), 1);
    const TLMCurrency &dollar = *currencies.first();
    // The fallback dollar is also the local currency under this locale, so its name, separators
    // and symbol position must agree with US usage.
    EXPECT_EQ(dollar.description(), "US Dollar");
    EXPECT_EQ(dollar.symbol(), "$");
    EXPECT_TRUE(dollar.symbolPrecedesAmounts());
    EXPECT_EQ(dollar.thousandsSeparator(), ",");
    EXPECT_EQ(dollar.decimalSeparator(), ".");
    EXPECT_EQ(dollar.rate(), 1.0);
}

TEST_F(DocumentDefaults, AnAddedLocalCurrencyIsNamedInTheUsersLanguageAndTakesTheLocaleSymbol)
{
    const ScopedLocale locale(QLocale(QLocale::French, QLocale::France));
    const TLMCurrencyList currencies = document.defaultCurrencies();
    ASSERT_EQ(currencies.size(), 2);
    // Even the dollar, which is not the local currency here, gets its name in the user's language.
    EXPECT_EQ(currencies[0]->description(), "dollar des États-Unis");
    EXPECT_EQ(currencies[0]->symbol(), "$"); // the file's or the fallback's, not the locale's
    EXPECT_EQ(currencies[1]->description(), "euro");
    // The euro was not in any file, so its symbol and decimal comma can only come from the locale.
    EXPECT_EQ(currencies[1]->symbol(), "€");
    EXPECT_EQ(currencies[1]->decimalSeparator(), ",");
}

TEST_F(DocumentDefaults, AFileCurrencyMatchedInAnotherCaseBecomesTheLocalOne)
{
    writeCurrencies({currency("eur", "E"), currency("usd")});
    const ScopedLocale locale(QLocale(QLocale::French, QLocale::France));
    const TLMCurrencyList currencies = document.defaultCurrencies();
    ASSERT_EQ(codesOf(currencies), QStringList({"eur", "usd"}));
    // The file gave "E" for this symbol. The locale's settings overwrite it, while the code keeps
    // the file's lower-case spelling.
    EXPECT_EQ(currencies[0]->symbol(), "€");
    EXPECT_EQ(currencies[0]->description(), "euro");
    // The dollar is not local in France, so it keeps the symbol from the file.
    EXPECT_EQ(currencies[1]->symbol(), "$");
}

TEST_F(DocumentDefaults, TheShippedCurrenciesAreSortedAtRateOneWithTheDollarOnce)
{
    // Switches from the empty temporary folder to the shipped lists.
    TLMAccountsDocument::setDefaultListsFolder(QString());
    const ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList codes = codesOf(document.defaultCurrencies());
    EXPECT_GT(codes.size(), 10);
    EXPECT_EQ(codes.count("USD"), 1);
    EXPECT_TRUE(codes.contains("EUR"));
    // The local currency is already in the shipped list. Nothing is appended after the sort, so
    // the whole list must be in order.
    QStringList sorted = codes;
    sorted.sort();
    EXPECT_EQ(codes, sorted);
    for (const auto &each : document.defaultCurrencies())
        EXPECT_EQ(each->rate(), 1.0) << each->code().toStdString();
}

// Categories: the top level in file order, each followed by its sorted descendants, in identifiers too.
TEST_F(DocumentDefaults, CategoriesKeepTheTopLevelOrderAndNumberTheSortedChildren)
{
    writeList("categories.plist", QVariantMap{{"categories", kDefaultsCategoryTree}});
    // Fixes the starting number, so that the expected identifiers can be written out.
    document.ideeGenerator().setCounter(2000);
    const TLMAccountEntryCategoryList categories = document.defaultCategories();
    ASSERT_EQ(defaultsNamesOf(categories), QStringList({"Utilities", "Auto"}));
    // Flattens the tree to full name, creator and number, each top category followed by its
    // descendants, so one comparison covers order, nesting and numbering.
    QList<std::tuple<QString, int32_t, int32_t>> numbered;
    for (const auto &top : categories) {
        numbered.append({top->fullName(), top->idee().creator, top->idee().number});
        for (const auto &each : top->allChildren())
            numbered.append({each->fullName(), each->idee().creator, each->idee().number});
    }
    // Read from the generator and not written out, since the test fixes only the counter.
    const int32_t creator = document.ideeGenerator().creator();
    // Numbers are drawn after sorting and go down before they go across. Electricity, Gas and
    // Water take 2001 to 2003 although the file lists Water first. Fuel takes 2005 and its own
    // children 2006 and 2007 before Parking gets 2008. Only the top level keeps the file's order,
    // with Utilities ahead of Auto.
    const QList<std::tuple<QString, int32_t, int32_t>> expected{
        {"Utilities", creator, 2000},
        {"Utilities:Electricity", creator, 2001},
        {"Utilities:Gas", creator, 2002},
        {"Utilities:Water", creator, 2003},
        {"Auto", creator, 2004},
        {"Auto:Fuel", creator, 2005},
        {"Auto:Fuel:Diesel", creator, 2006},
        {"Auto:Fuel:Petrol", creator, 2007},
        {"Auto:Parking", creator, 2008},
    };
    EXPECT_EQ(numbered, expected);
}

TEST_F(DocumentDefaults, CategoriesAreEmptyWithoutAUsableFile)
{
    EXPECT_TRUE(document.defaultCategories().isEmpty()) << "no file";
    // The root is the bare array, where the loader wants a dictionary with a "categories" entry.
    writeList("categories.plist", QVariantList{defaultsCategory("Auto")});
    EXPECT_TRUE(document.defaultCategories().isEmpty()) << "not a dictionary";
    writeList("categories.plist", QVariantMap{{"other", QVariantList{defaultsCategory("Auto")}}});
    EXPECT_TRUE(document.defaultCategories().isEmpty()) << "no categories entry";
    // A missing or unusable list counts as having no categories, not as an error to report.
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(DocumentDefaults, TheShippedCategoriesAreATreeOfNamedCategories)
{
    TLMAccountsDocument::setDefaultListsFolder(QString());
    const TLMAccountEntryCategoryList categories = document.defaultCategories();
    EXPECT_GE(categories.size(), 10);
    for (const auto &top : categories) {
        EXPECT_FALSE(top->name().isEmpty());
        // Only top categories are required to have children.
        EXPECT_FALSE(top->children().isEmpty()) << top->name().toStdString();
    }
}

TEST_F(DocumentDefaults, TypesAreSortedWithTransferOnceForEachDirection)
{
    const auto types = document.defaultTypes();
    // The whole list is compared, so an added or renamed type must be entered here in its sorted
    // place.
    const QStringList expected{
        "ATM",         "Automatic Draft", "Cash",           "Cashier's Check", "Check",
        "Credit Card", "Debit Card",      "Deposit",        "Direct Debit",    "Direct Deposit",
        "Draft",       "Money Order",     "Online Payment", "Standing Order",  "Transfer",
        "Transfer"};
    ASSERT_EQ(defaultsNamesOf(types), expected);
    QStringList deposits, checks;
    for (const auto &each : types) {
        if (each->isDeposit())
            deposits.append(each->name());
        if (each->isCheck())
            checks.append(each->name());
    }
    EXPECT_EQ(deposits, QStringList({"Deposit", "Direct Deposit", "Transfer"}));
    EXPECT_EQ(checks, QStringList({"Check"}));
    // The two Transfers have the same name, so their relative order is left open. It is only
    // required that one is a deposit and the other is not.
    EXPECT_NE(types[14]->isDeposit(), types[15]->isDeposit());
    // The call hands back new records and does not add them to the document's own list.
    EXPECT_TRUE(document.types().isEmpty());
}

// Every summary's options, sorted by name: date range, show style, grouping, debits, deposits,
// tax-deductible choice, the four subtotal switches (descriptions, to/froms, types, categories)
// and the subtotal period.
TEST_F(DocumentDefaults, SummariesSetTheirOptionsAndSortCustomFirst)
{
    using S = TLMAccountSummary;
    using Row =
        std::tuple<QString, int32_t, int32_t, int32_t, bool, bool, int32_t, bool, bool, bool, bool, int32_t>;
    // The shared starting point for the summaries without grouping: totals only, both directions,
    // all subtotals on, by month. The empty name and zero range are placeholders that each row
    // overwrites.
    const Row allOn{"",   0,    S::ShowTotalsOnly, S::GroupNone, true, true, S::ShowAll, true, true,
                    true, true, S::SubtotalByMonth};
    // Copies the base row and replaces positions 0, 1, 4, 5 and 6, which are name, range, debits,
    // deposits and tax choice. The indexes follow the order of Row, so a change to that tuple must
    // be carried over here.
    const auto plain = [&](const char *name, int32_t range, bool debits = true, bool deposits = true,
                           int32_t taxDeductible = S::ShowAll) {
        Row row = allOn;
        std::get<0>(row) = QString::fromUtf8(name);
        std::get<1>(row) = range;
        std::get<4>(row) = debits;
        std::get<5>(row) = deposits;
        std::get<6>(row) = taxDeductible;
        return row;
    };
    // The category summaries differ from the base in so many options that they are written out in
    // full. Only name, range, show style and the category subtotal vary.
    const auto byCategory = [](const char *name, int32_t range, int32_t show, bool categories) {
        return Row{QString::fromUtf8(name),
                   range,
                   show,
                   S::GroupByCategory,
                   true,
                   true,
                   S::ShowAll,
                   false,
                   false,
                   false,
                   categories,
                   S::SubtotalWholeRange};
    };
    // The leading space in " Custom..." puts it first, since a space sorts before letters.
    // Expenses are the rows with deposits off, income those with debits off.
    const QList<Row> expected{
        plain(" Custom...", S::FirstEntryToLastEntry),
        plain("All Entries, Month To Date", S::MonthToDate),
        plain("All Entries, Quarter To Date", S::QuarterToDate),
        plain("All Entries, Year To Date", S::YearToDate),
        byCategory("Category Details, Last Year", S::LastYear, S::ShowEntries, false),
        byCategory("Category Details, This Year", S::ThisYear, S::ShowEntries, false),
        byCategory("Category Subtotals, Last Year", S::LastYear, S::ShowTotalsOnly, true),
        byCategory("Category Subtotals, This Year", S::ThisYear, S::ShowTotalsOnly, true),
        plain("Expenses, Month To Date", S::MonthToDate, true, false),
        plain("Expenses, Quarter To Date", S::QuarterToDate, true, false),
        plain("Expenses, Year To Date", S::YearToDate, true, false),
        plain("Income, Month To Date", S::MonthToDate, false, true),
        plain("Income, Quarter To Date", S::QuarterToDate, false, true),
        plain("Income, Year To Date", S::YearToDate, false, true),
        plain("Tax-Deductible, Last Year", S::LastYear, true, true, S::ShowOnlyThose),
        plain("Tax-Deductible, This Year", S::ThisYear, true, true, S::ShowOnlyThose),
    };
    QList<Row> made;
    for (const auto &each : document.defaultSummaries()) {
        // The getters must be in the same order as the fields of Row. Several neighbours share a
        // type, so a swapped pair would still compile.
        made.append(Row{each->name(), each->dateRangeStyle(), each->showStyle(), each->groupEntriesStyle(),
                        each->showDebits(), each->showDeposits(), each->showTaxDeductible(),
                        each->subtotalDescriptions(), each->subtotalToFroms(), each->subtotalTypes(),
                        each->subtotalCategories(), each->subtotalPeriodStyle()});
        // A new summary carries options only and no entries yet.
        EXPECT_TRUE(each->entries().isEmpty());
    }
    EXPECT_EQ(made, expected);
}

TEST_F(DocumentDefaults, SmartFoldersAreThisYearAndLastYearByDate)
{
    const auto folders = document.defaultSmartFolders();
    ASSERT_EQ(defaultsNamesOf(folders), QStringList({"This Year", "Last Year"}));
    // Matched to the folders by position: 63 belongs to This Year and 64 to Last Year.
    const int32_t qualifiers[] = {63, 64};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // The folders are not tied to any account.
        EXPECT_EQ(folders[i]->account(), nullptr);
        ASSERT_EQ(folders[i]->conditionGroups().size(), 1);
        const TLMFilterConditionGroup &group = *folders[i]->conditionGroups().first();
        // The group must keep the settings of a newly made one. Comparing with a fresh object
        // spares the test from repeating those values.
        const TLMFilterConditionGroup fresh;
        EXPECT_EQ(group.logic(), fresh.logic());
        EXPECT_EQ(group.qualifier(), fresh.qualifier());
        ASSERT_EQ(group.conditions().size(), 1);
        const TLMFilterCondition &condition = *group.conditions().first();
        EXPECT_EQ(condition.category(), 1);
        EXPECT_EQ(condition.logic(), 1);
        EXPECT_EQ(condition.qualifier(), qualifiers[i]);
        // No data is stored with the condition, so the two folders' conditions differ in their
        // qualifier alone.
        EXPECT_EQ(condition.data(), "");
    }
}

// A new document draws currencies, smart folders, summaries and categories in that order from 2000.
TEST_F(DocumentDefaults, ANewDocumentNumbersItsRecordsFrom2000InTheOrderMade)
{
    writeList("categories.plist", QVariantMap{{"categories", kDefaultsCategoryTree}});
    document.ideeGenerator().setCounter(2000);
    (void)document.defaultCurrencies();
    // The order of these calls is what the test pins down, because they all draw from the same
    // counter.
    const auto folders = document.defaultSmartFolders();
    const auto summaries = document.defaultSummaries();
    const auto categories = document.defaultCategories();

    ASSERT_EQ(folders.size(), 2);
    // The first number is still 2000, so making the currencies drew none. Each folder takes one
    // number and its group the next, while the condition takes none, so the second folder starts
    // at 2002.
    EXPECT_EQ(folders[0]->idee().number, 2000);
    EXPECT_EQ(folders[0]->conditionGroups().first()->idee().number, 2001);
    EXPECT_EQ(folders[1]->idee().number, 2002);
    EXPECT_EQ(folders[1]->conditionGroups().first()->idee().number, 2003);
    // The summaries are made in name order, so sorting leaves their numbers rising.
    ASSERT_EQ(summaries.size(), 16);
    // Two folders with their groups used up four numbers, so the sixteen summaries run from 2004
    // to 2019.
    for (qsizetype i = 0; i < summaries.size(); ++i)
        EXPECT_EQ(summaries[i]->idee().number, 2004 + i) << summaries[i]->name().toStdString();
    EXPECT_EQ(categories.first()->idee().number, 2020);
    // The tree has nine categories, numbered 2020 to 2028, which leaves 2029 as the next number to
    // be given out.
    EXPECT_EQ(document.ideeGenerator().counter(), 2029);
}

TEST_F(DocumentDefaults, TwoCallsMakeSeparateRecordsWithDistinctIdentifiers)
{
    writeList("categories.plist", QVariantMap{{"categories", kDefaultsCategoryTree}});
    // A repeated identifier is stored only once, so the set falls short of the count of records as
    // soon as two are the same.
    QSet<QPair<int32_t, int32_t>> identifiers;
    qsizetype made = 0;
    const auto add = [&](const QVUIID &idee) {
        identifiers.insert({idee.creator, idee.number});
        ++made;
    };
    // The counter is not reset between the rounds, so the second one must go on with new numbers.
    for (int call = 0; call < 2; ++call) {
        for (const auto &each : document.defaultTypes())
            add(each->idee());
        for (const auto &each : document.defaultSummaries())
            add(each->idee());
        for (const auto &each : document.defaultSmartFolders()) {
            add(each->idee());
            add(each->conditionGroups().first()->idee());
        }
        for (const auto &top : document.defaultCategories()) {
            add(top->idee());
            for (const auto &each : top->allChildren())
                add(each->idee());
        }
    }
    // One round makes 16 types, 16 summaries, 2 folders with a group each and 9 categories, which
    // is 45 records, and two rounds make 90. Checking the count first shows that no loop above ran
    // over an empty list.
    EXPECT_EQ(made, 2 * (16 + 16 + 4 + 9));
    EXPECT_EQ(identifiers.size(), made);
    // Currencies are compared by pointer. Both lists live until the comparison is done, so two
    // separate objects cannot share an address.
    EXPECT_NE(document.defaultCurrencies().first(), document.defaultCurrencies().first());
}

} // namespace

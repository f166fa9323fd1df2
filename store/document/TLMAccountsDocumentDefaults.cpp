// The records a new document and a new account start with: the category tree and the currencies
// from the two list files of the resources, and the entry types, summaries and smart folders the
// program defines itself. Identifiers are drawn in the order the records are made, so that a new
// document, whose counter starts at 2000, always numbers its built-in records the same way.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/text/QVNSLocaleAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVPropertyList.h"
#include "platform/QVPropertyListValue.h"

#include <QDir>

#include <algorithm>

namespace {

QString &listsFolder()
{
    static QString folder = QStringLiteral(":/");
    return folder;
}

// The list file's top-level dictionary; empty when the file is missing or holds something else.
QVariantMap readListFile(const QString &name)
{
    const QVariant root = QVPropertyListFromFile(QDir(listsFolder()).filePath(name));
    if (QVPropertyListKindOf(root) != QVPropertyListKind::Dictionary)
        return {};
    return root.toMap();
}

// The locale of the first language the user reads, as ICU names it.
QString displayLanguage()
{
    return QVNSLocaleAdditions::preferredLanguage().replace(QLatin1Char('-'), QLatin1Char('_'));
}

// Sorted in place by the record's own name order; records that compare equal keep their order.
template <typename Record> void sortByName(QList<std::shared_ptr<Record>> &records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
}

} // namespace

void TLMAccountsDocument::setDefaultListsFolder(const QString &folder)
{
    listsFolder() = folder.isEmpty() ? QStringLiteral(":/") : folder;
}

QString TLMAccountsDocument::defaultListsFolder()
{
    return listsFolder();
}

TLMAccountEntryCategoryList TLMAccountsDocument::defaultCategories()
{
    TLMAccountEntryCategoryList categories;
    const QVariantMap file = readListFile(QStringLiteral("categories.plist"));
    for (const QVariant &element : file.value(QStringLiteral("categories")).toList()) {
        // The file's identifiers are never kept: two documents made from it must not share any.
        auto category = std::make_shared<TLMAccountEntryCategory>(element.toMap());
        category->setIdee(nextIdee());
        for (const auto &descendant : category->allChildren())
            descendant->setIdee(nextIdee());
        categories.append(category);
    }
    return categories;
}

TLMCurrencyList TLMAccountsDocument::defaultCurrencies() const
{
    using namespace QVNSLocaleAdditions;
    const QString language = displayLanguage();
    TLMCurrencyList currencies;
    const QVariantMap file = readListFile(QStringLiteral("currencies.plist"));
    for (const QVariant &element : file.value(QStringLiteral("currencies")).toList()) {
        auto currency = std::make_shared<TLMCurrency>(element.toMap());
        if (const QString name = displayNameForCurrencyCode(currency->code(), language); !name.isEmpty())
            currency->setDescription(name);
        currencies.append(currency);
    }
    std::stable_sort(currencies.begin(), currencies.end(),
                     [](const auto &a, const auto &b) { return a->codeIsGreaterThan(*b) < 0; });
    if (currencies.isEmpty()) {
        // A new currency's symbol, separators, rate and date are the dollar's.
        auto dollar = std::make_shared<TLMCurrency>();
        dollar->setCode(QStringLiteral("USD"));
        const QString name = displayNameForCurrencyCode(dollar->code(), language);
        dollar->setDescription(name.isEmpty() ? QStringLiteral("US Dollar") : name);
        currencies.append(dollar);
    }

    // A locale without a currency adds none: a currency without a code could never be found.
    const QString localCode = localCurrencyCode();
    if (localCode.isEmpty())
        return currencies;
    const QString localName = displayNameForCurrencyCode(localCode, language);
    const auto found = std::find_if(currencies.cbegin(), currencies.cend(), [&](const auto &currency) {
        return currency->code().compare(localCode, Qt::CaseInsensitive) == 0;
    });
    std::shared_ptr<TLMCurrency> local;
    if (found != currencies.cend()) {
        local = *found;
        if (!localName.isEmpty())
            local->setDescription(localName);
    } else {
        // Appended after the sort, so that the user's own currency stands last.
        local = std::make_shared<TLMCurrency>();
        local->setCode(localCode);
        local->setDescription(localName.isEmpty() ? TLMLocalized("Local Currency") : localName);
        currencies.append(local);
    }
    const QVariantMap settings = preferredLocaleCurrencySettings();
    local->setSymbol(settings.value(QStringLiteral("currencySymbol")).toString());
    local->setSymbolPrecedesAmounts(settings.value(QStringLiteral("currencySymbolPrecedesAmounts")).toBool());
    local->setThousandsSeparator(settings.value(QStringLiteral("currencyGroupingSeparator")).toString());
    local->setDecimalSeparator(settings.value(QStringLiteral("currencyDecimalSeparator")).toString());
    local->ensureSeparatorsAreUnique();
    return currencies;
}

QList<std::shared_ptr<TLMAccountEntryType>> TLMAccountsDocument::defaultTypes()
{
    struct Made
    {
        const char *name;
        bool isDeposit;
        bool isCheck;
    };
    // "Transfer" twice: once for money leaving the account, once for money arriving.
    static constexpr Made kTypes[] = {
        {"ATM", false, false},
        {"Automatic Draft", false, false},
        {"Cash", false, false},
        {"Cashier's Check", false, false},
        {"Check", false, true},
        {"Credit Card", false, false},
        {"Debit Card", false, false},
        {"Draft", false, false},
        {"Money Order", false, false},
        {"Online Payment", false, false},
        {"Transfer", false, false},
        {"Deposit", true, false},
        {"Direct Debit", false, false},
        {"Direct Deposit", true, false},
        {"Standing Order", false, false},
        {"Transfer", true, false},
    };
    QList<std::shared_ptr<TLMAccountEntryType>> types;
    for (const Made &made : kTypes) {
        auto type = std::make_shared<TLMAccountEntryType>();
        type->setName(TLMLocalized(made.name));
        type->setIsDeposit(made.isDeposit);
        type->setIsCheck(made.isCheck);
        type->setIdee(nextIdee());
        types.append(type);
    }
    sortByName(types);
    return types;
}

QList<std::shared_ptr<TLMAccountSummary>> TLMAccountsDocument::defaultSummaries()
{
    using Summary = TLMAccountSummary;
    // What a summary sets beyond its date range; every other option keeps a new summary's value.
    enum class Options {
        None,
        CategoryDetails,
        CategorySubtotals,
        ExpensesOnly,
        IncomeOnly,
        TaxDeductibleOnly
    };
    struct Made
    {
        const char *name;
        bool isLocalized;
        int32_t dateRangeStyle;
        Options options;
    };
    static constexpr Made kSummaries[] = {
        {" Custom...", false, Summary::FirstEntryToLastEntry, Options::None},
        {"All Entries, Month To Date", false, Summary::MonthToDate, Options::None},
        {"All Entries, Quarter To Date", false, Summary::QuarterToDate, Options::None},
        {"All Entries, Year To Date", false, Summary::YearToDate, Options::None},
        {"Category Details, Last Year", true, Summary::LastYear, Options::CategoryDetails},
        {"Category Details, This Year", true, Summary::ThisYear, Options::CategoryDetails},
        {"Category Subtotals, Last Year", true, Summary::LastYear, Options::CategorySubtotals},
        {"Category Subtotals, This Year", true, Summary::ThisYear, Options::CategorySubtotals},
        {"Expenses, Month To Date", false, Summary::MonthToDate, Options::ExpensesOnly},
        {"Expenses, Quarter To Date", false, Summary::QuarterToDate, Options::ExpensesOnly},
        {"Expenses, Year To Date", false, Summary::YearToDate, Options::ExpensesOnly},
        {"Income, Month To Date", false, Summary::MonthToDate, Options::IncomeOnly},
        {"Income, Quarter To Date", false, Summary::QuarterToDate, Options::IncomeOnly},
        {"Income, Year To Date", false, Summary::YearToDate, Options::IncomeOnly},
        {"Tax-Deductible, Last Year", false, Summary::LastYear, Options::TaxDeductibleOnly},
        {"Tax-Deductible, This Year", false, Summary::ThisYear, Options::TaxDeductibleOnly},
    };
    QList<std::shared_ptr<Summary>> summaries;
    for (const Made &made : kSummaries) {
        auto summary = std::make_shared<Summary>();
        summary->setName(made.isLocalized ? TLMLocalized(made.name) : QString::fromUtf8(made.name));
        summary->setIdee(nextIdee());
        summary->setDateRangeStyle(made.dateRangeStyle);
        switch (made.options) {
        case Options::None:
            break;
        case Options::CategoryDetails:
        case Options::CategorySubtotals:
            // Grouped by category over the whole range; only the category subtotals may show.
            summary->setShowStyle(made.options == Options::CategoryDetails ? Summary::ShowEntries
                                                                           : Summary::ShowTotalsOnly);
            summary->setGroupEntriesStyle(Summary::GroupByCategory);
            summary->setSubtotalDescriptions(false);
            summary->setSubtotalToFroms(false);
            summary->setSubtotalTypes(false);
            summary->setSubtotalCategories(made.options == Options::CategorySubtotals);
            summary->setSubtotalPeriodStyle(Summary::SubtotalWholeRange);
            break;
        case Options::ExpensesOnly:
            summary->setShowDeposits(false);
            break;
        case Options::IncomeOnly:
            summary->setShowDebits(false);
            break;
        case Options::TaxDeductibleOnly:
            summary->setShowTaxDeductible(Summary::ShowOnlyThose);
            break;
        }
        summaries.append(summary);
    }
    sortByName(summaries);
    return summaries;
}

QList<std::shared_ptr<TLMFilter>> TLMAccountsDocument::defaultSmartFolders()
{
    // Filter condition codes: category 1 tests the date, logic 1 keeps what matches, qualifiers
    // 63 and 64 are "this year" and "last year".
    constexpr int32_t kDateCategory = 1;
    constexpr int32_t kKeepMatches = 1;
    struct Made
    {
        const char *name;
        int32_t qualifier;
    };
    static constexpr Made kFolders[] = {{"This Year", 63}, {"Last Year", 64}};
    QList<std::shared_ptr<TLMFilter>> folders;
    for (const Made &made : kFolders) {
        auto folder = std::make_shared<TLMFilter>();
        folder->setName(TLMLocalized(made.name));
        folder->setIdee(nextIdee());
        auto group = std::make_shared<TLMFilterConditionGroup>();
        group->setIdee(nextIdee());
        group->addConditionWithCategory(kDateCategory, kKeepMatches, made.qualifier, QStringLiteral(""));
        folder->addConditionGroup(group);
        folders.append(folder);
    }
    return folders;
}

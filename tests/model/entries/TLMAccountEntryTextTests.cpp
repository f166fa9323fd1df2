/*
 * Fixes the exact text an entry gives for export and for speech. A fixture supplies an account,
 * two nested categories, a type and a currency, and its two helpers make plain and split entries
 * in that account. Export goes from the entry to a list of fourteen fields, plus one list for each
 * chosen split line, and then to joined text; options change dates, currency, filters and
 * delimiters. Speech goes its own way, stringing together phrases and leaving out those with
 * nothing to say.
 */
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterConditionGroup.h"

#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"

#include <gtest/gtest.h>

namespace {

using Options = TLMAccountEntry::TextOptions;

// An account "Checking" in dollars, with the type "ATM" and the categories Household and
// Household:Food, and entries made in it.
class EntryText : public ::testing::Test
{
protected:
    EntryText()
    {
        // Household gets the identifier 0-1 and Food 0-2, which the tests below use to set
        // categories.
        document.categories().append(std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(
            QStringLiteral("Household"), 1, {TestCategoryDictionary(QStringLiteral("Food"), 2)})));
        auto atm = std::make_shared<TLMAccountEntryType>();
        atm->setName(QStringLiteral("ATM"));
        atm->setIdee(QVUIIDMake(1, 50));
        account.setName(QStringLiteral("Checking"));
        account.setAccountsController(&document);
        account.setTypes({atm});
        account.setCurrency(dollars);
        // EXPECT is used because a constructor cannot contain the fatal ASSERT macros. The rate of
        // 1 makes the dollar the base for the conversion test.
        EXPECT_TRUE(dollars->setRate(1));
    }

    // The sign of the amount is independent of the kind, so callers pass a negative amount for a
    // debit themselves. The entry gets the address of the fixture's account and must not outlive
    // the fixture.
    std::unique_ptr<TLMAccountEntry> entry(double amount, bool debit)
    {
        auto made = std::make_unique<TLMAccountEntry>();
        made->setAccount(&account);
        made->setIdee(QVUIIDMake(3, 7));
        made->setDate(20240315);
        made->setAmount(amount);
        if (debit)
            made->setIsDebit(true);
        else
            made->setIsDeposit(true);
        return made;
    }

    // A debit with two lines: the first has its own texts and category, the second none.
    std::unique_ptr<TLMAccountEntry> splitEntry()
    {
        auto made = entry(0, true);
        made->setDescription(QStringLiteral("Market"));
        made->setToFrom(QStringLiteral("Shop"));
        made->setNotes(QStringLiteral("weekly"));
        made->setCategory(QVUIIDMake(0, 1));
        // The lines bring -4 and -6, a total of -10 that takes the place of the entry's own zero.
        // Category 9-9 of the second line does not exist in the document.
        made->addSplitLineItemWithCategory(QVUIIDMake(0, 2), QStringLiteral("bread"), QStringLiteral("Baker"),
                                           -4);
        made->addSplitLineItemWithCategory(QVUIIDMake(9, 9), QString(), QString(), -6);
        return made;
    }

    // The order of these members matters: the account holds the address of the document, and
    // reverse destruction takes the account down first.
    TestAccountsDocument document;
    TLMAccount account;
    std::shared_ptr<TLMCurrency> dollars = std::make_shared<TLMCurrency>();
};

// The selection of a filter that keeps the split lines whose description contains the text.
std::function<TLMAccountEntry::SplitLineItems(const TLMAccountEntry::SplitLineItems &)>
descriptionFilter(const QString &text)
{
    auto group = std::make_shared<TLMFilterConditionGroup>();
    group->addConditionWithCategory(0, 1, 6, text);
    auto filter = std::make_shared<TLMFilter>();
    filter->addConditionGroup(group);
    // The lambda holds the filter through a shared pointer, which keeps it alive after this
    // function has returned.
    return [filter](const TLMAccountEntry::SplitLineItems &lines) {
        return filter->filterSplitLineItems(lines);
    };
}

} // namespace

TEST_F(EntryText, HeaderNamesTheFourteenColumns)
{
    EXPECT_EQ(
        TLMAccountEntry::textStringHeaderWithFieldDelimiter(QStringLiteral(",")),
        QStringLiteral("Date,Account,Type,Description,To/From,Category,Notes,Resolved,Tax-Deductible,Amount,"
                       "Kind,Check #,ID,Balance"));
    // The same fourteen positions apply to entry lines. The tests below rely on them by index, for
    // example 9 for the amount and 11 for the check number.
    EXPECT_EQ(TLMAccountEntry::textStringHeaderWithFieldDelimiter(QStringLiteral("\t")).split('\t').size(),
              14);
}

TEST_F(EntryText, FieldsOfAnEntryLine)
{
    auto debit = entry(-12.5, true);
    debit->setType(QVUIIDMake(1, 50));
    debit->setCategory(QVUIIDMake(0, 2));
    debit->setDescription(QStringLiteral("Lunch"));
    debit->setToFrom(QStringLiteral("Cafe"));
    debit->setNotes(QStringLiteral("with Ann"));
    debit->setCleared(true);
    debit->setIsCheck(true);
    debit->setCheckNumber(101);
    debit->setCachedRunningBalance(87.5);
    // The category appears with its parent's name, the identifier as its two numbers, and the
    // default date has no leading zeros.
    EXPECT_EQ(debit->textComponentsWithOptions({}),
              QStringList({"3/15/2024", "Checking", "ATM", "Lunch", "Cafe", "Household:Food", "with Ann",
                           "Yes", "No", "-12.50", "Debit", "101", "3-7", "87.50"}));

    // A void deposit shows no amount but keeps its running balance.
    auto voided = entry(25, false);
    voided->setVoid(true);
    voided->setTaxDeductible(true);
    voided->setCachedRunningBalance(125.25);
    const QStringList fields = voided->textComponentsWithOptions({});
    // The slice starts at the resolved column. The check number is blank because this deposit is
    // not a check.
    EXPECT_EQ(fields.mid(7), QStringList({"No", "Yes", "0.00", "Deposit", "", "3-7", "125.25"}));

    Options dated;
    dated.dateFormat = QStringLiteral("yyyy-MM-dd");
    EXPECT_EQ(voided->textComponentsWithOptions(dated).first(), QStringLiteral("2024-03-15"));
}

TEST_F(EntryText, CheckNumberOnlyForChecksNumberedFromZero)
{
    struct Case
    {
        const char *name;
        bool check;
        int32_t number;
        const char *field;
    };
    // Two conditions must hold together, being a check and having a number of zero or more. Zero
    // prints as "0", so it must not be mistaken for a missing number.
    const Case cases[] = {{"a debit that is no check", false, 12, ""},
                          {"an unnumbered check", true, -1, ""},
                          {"check zero", true, 0, "0"},
                          {"a numbered check", true, 12, "12"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto debit = entry(-1, true);
        debit->setIsCheck(c.check);
        debit->setCheckNumber(c.number);
        EXPECT_EQ(debit->textComponentsWithOptions({}).at(11), QString::fromLatin1(c.field));
    }
}

TEST_F(EntryText, ExportCurrencyConvertsAmountAndBalance)
{
    auto debit = entry(-10, true);
    debit->setCachedRunningBalance(30);
    auto euros = std::make_shared<TLMCurrency>();
    // With the dollar at 1 and the euro at 0.5, one dollar makes two euros. The amount goes from
    // -10 to -20 and the balance from 30 to 60.
    ASSERT_TRUE(euros->setRate(0.5));
    Options options;
    options.exportCurrency = euros;
    EXPECT_EQ(debit->textComponentsWithOptions(options).mid(9, 1), QStringList{"-20.00"});
    EXPECT_EQ(debit->textComponentsWithOptions(options).last(), QStringLiteral("60.00"));
    // Exporting in the account's own currency leaves the amount as it was.
    options.exportCurrency = dollars;
    EXPECT_EQ(debit->textComponentsWithOptions(options).mid(9, 1), QStringList{"-10.00"});
}

TEST_F(EntryText, SplitLinesFollowTheEntryLine)
{
    const auto split = splitEntry();
    Options options;
    options.includeSplitLineItems = true;
    QList<QStringList> lines;
    const QStringList fields = split->textComponentsWithOptions(options, &lines);
    // The entry's own amount is blank while its lines are listed, so adding up the column counts
    // the money once, in the lines.
    EXPECT_EQ(fields.at(9), QString());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].mid(3, 5), QStringList({"bread", "Baker", "Household:Food", "", "No"}));
    // The second line has no texts and an unknown category, so description, payee and category
    // come from the entry. Its notes stay blank: "weekly" is not passed down.
    EXPECT_EQ(lines[1].mid(3, 5), QStringList({"Market", "Shop", "Household", "", "No"}));
    EXPECT_EQ(lines[0].at(9), QStringLiteral("-4.00"));
    EXPECT_EQ(lines[1].at(9), QStringLiteral("-6.00"));

    // This option puts the total of the lines, -4 - 6 = -10, back on the entry's row.
    options.includeParentEntryAmounts = true;
    EXPECT_EQ(split->textComponentsWithOptions(options, &lines).at(9), QStringLiteral("-10.00"));

    // Without a list, or without the option, only the entry's line.
    EXPECT_EQ(split->textComponentsWithOptions(options).at(9), QStringLiteral("-10.00"));
    options.includeSplitLineItems = false;
    // The list still has the lines of the earlier call, so finding it empty shows that the method
    // clears what it is given.
    split->textComponentsWithOptions(options, &lines);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(split->asTextStringWithOptions(options).contains('\n'));
}

TEST_F(EntryText, ExportFiltersChooseTheSplitLines)
{
    const auto split = splitEntry();
    Options options;
    options.includeSplitLineItems = true;
    // Just the first line has "bread" as its description. The entry's own row would still be
    // written, with this single line after it.
    options.exportFilters = {descriptionFilter(QStringLiteral("bread"))};
    QList<QStringList> lines;
    split->textComponentsWithOptions(options, &lines);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].at(3), QStringLiteral("bread"));

    // Filters narrow one another: the bread line passes the first and fails the second. With no
    // line left the entry itself drops out too, giving no fields and an empty string.
    options.exportFilters.append(descriptionFilter(QStringLiteral("cheese")));
    EXPECT_TRUE(split->textComponentsWithOptions(options, &lines).isEmpty());
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(split->asTextStringWithOptions(options), QStringLiteral(""));
}

TEST_F(EntryText, TextStringJoinsFormattedFields)
{
    const auto split = splitEntry();
    // The comma inside the description would read as a field boundary, so the raw text must not
    // stand between two delimiters in the comma format.
    split->setDescription(QStringLiteral("Market, big"));
    Options options;
    options.includeSplitLineItems = true;
    const QString comma = split->asTextStringWithOptions(options);
    const QStringList rows = comma.split('\n');
    // One row for the entry and one for each of its two lines, with line breaks between rows but
    // none after the last.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_FALSE(comma.endsWith('\n'));
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("3/15/2024,Checking,,")));
    EXPECT_FALSE(rows[0].contains(QStringLiteral(",Market, big,")));
    EXPECT_TRUE(rows[2].contains(QStringLiteral("Market")));

    // With this format the fields are parted by tabs, and the description keeps its comma
    // unchanged.
    options.dataFormat = 10;
    const QString tabbed = split->asTextStringWithOptions(options);
    EXPECT_EQ(tabbed.split('\n').first().split('\t').size(), 14);
    EXPECT_TRUE(tabbed.contains(QStringLiteral("\tMarket, big\t")));
    // A delimiter given explicitly wins over the tab that the data format would use.
    options.fieldDelimiter = QStringLiteral(";");
    EXPECT_EQ(split->asTextStringWithOptions(options).split('\n').first().split(';').size(), 14);
}

TEST_F(EntryText, SpokenEntry)
{
    using namespace QVNSDateAdditions;
    // The expected date runs through the same format string as the spoken one, so the test does
    // not depend on how a long date looks.
    const QString date = descriptionWithFormat(dateWithDateNumber(20240315), TLMLongDateFormatString());
    auto deposit = entry(12.5, false);
    EXPECT_EQ(deposit->asSpeakableString(),
              date + QStringLiteral(".  Deposit in the Amount of:  12.50 .  Unresolved .  "));

    // Fills in the optional parts so that their order is fixed as well. The category is spoken by
    // its short name, "Food", where the export writes "Household:Food".
    auto check = entry(-40, true);
    check->setType(QVUIIDMake(1, 50));
    check->setCategory(QVUIIDMake(0, 2));
    check->setIsCheck(true);
    check->setCheckNumber(7);
    check->setToFrom(QStringLiteral("Grocer"));
    check->setDescription(QStringLiteral("Food"));
    check->setCleared(true);
    EXPECT_EQ(check->asSpeakableString(),
              date + QStringLiteral(".  Debit in the Amount of:  -40.00 .  Type:  ATM .  Category:  Food .  "
                                    "Check Number:  7 .  To:  Grocer .  Description:  Food .  Resolved .  "));

    // Neither kind: no amount and no payee; unknown type and category say nothing.
    auto neither = entry(5, false);
    // The helper made a deposit, and taking that flag away leaves an entry that is neither deposit
    // nor debit.
    neither->setIsDeposit(false);
    neither->setToFrom(QStringLiteral("Someone"));
    neither->setType(QVUIIDMake(8, 8));
    neither->setCategory(QVUIIDMake(8, 9));
    EXPECT_EQ(neither->asSpeakableString(), date + QStringLiteral(".  Unresolved .  "));
}

TEST_F(EntryText, SpokenSplitLine)
{
    // The word before the payee depends on the kind of the owning entry: "From:" for the lines of
    // this deposit, "To:" for the debit above.
    auto deposit = entry(0, false);
    deposit->addSplitLineItemWithCategory(QVUIIDMake(0, 2), QStringLiteral("refund"), QStringLiteral("Shop"),
                                          3.25);
    deposit->addSplitLineItemWithCategory(QVUIIDMake(9, 9), QString(), QString(), 1);
    EXPECT_EQ(deposit->splitLineItems()[0]->asSpeakableString(),
              QStringLiteral("Split Line Item in the Amount of:  3.25 .  Category:  Food .  From:  Shop .  "
                             "Description:  refund .  "));
    // The unknown category and the null texts add no phrase, not even an empty label, so the
    // amount stands alone.
    EXPECT_EQ(deposit->splitLineItems()[1]->asSpeakableString(),
              QStringLiteral("Split Line Item in the Amount of:  1.00 .  "));
}

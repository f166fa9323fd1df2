/*
 * Checks the row items of an account summary on their own, without computing a summary or building
 * a report. Each test makes its items, calls a setter where one is needed, and reads back the
 * result: type codes, amounts rounded to cents, names that stay non-null, the hash that goes with
 * a subtotal's name, and heading texts. The tests share no state, so they can run in any order.
 * The type codes matter beyond these checks, because the report tests describe whole row sequences
 * by them.
 */
#include "model/summaries/TLMAccountSummaryItem.h"
#include "model/summaries/TLMAccountSummarySubtotalItem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(AccountSummaryItems, EveryItemCarriesItsTypeCode)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<TLMAccountSummaryItem> item;
        int32_t type;
    };
    // Each item is held by a base pointer, so type() has to answer for the object and not for the
    // pointer's class. Codes need not be unique: the base item and the plain subtotal both give 0,
    // so code 0 alone does not prove that a row is a subtotal.
    const Case cases[] = {
        {"base", std::make_shared<TLMAccountSummaryItem>(), 0},
        {"blank", std::make_shared<TLMAccountSummaryBlankItem>(), -1},
        {"subtotal", std::make_shared<TLMAccountSummarySubtotalItem>(), 0},
        {"subtotal header", std::make_shared<TLMAccountSummarySubtotalHeaderItem>(), 1},
        {"by descriptions", std::make_shared<TLMAccountSummarySubtotalByDescriptionsItem>(), 3},
        {"by to/froms", std::make_shared<TLMAccountSummarySubtotalByToFromsItem>(), 4},
        {"by types", std::make_shared<TLMAccountSummarySubtotalByTypesItem>(), 5},
        {"by categories", std::make_shared<TLMAccountSummarySubtotalByCategoriesItem>(), 6},
        {"by category", std::make_shared<TLMAccountSummarySubtotalByCategoryItem>(), 7},
        {"category subtotal", std::make_shared<TLMAccountSummaryCategorySubtotalItem>(), 8},
        {"debits breakout", std::make_shared<TLMAccountSummarySubtotalDebitsBreakoutItem>(), 30},
        {"deposits breakout", std::make_shared<TLMAccountSummarySubtotalDepositsBreakoutItem>(), 35},
        {"entry", std::make_shared<TLMAccountSummaryEntryItem>(), 40},
        {"entry description", std::make_shared<TLMAccountSummaryEntryDescriptionItem>(), 45},
        {"positive split line", std::make_shared<TLMAccountSummaryPositiveSplitLineItem>(), 50},
        {"negative split line", std::make_shared<TLMAccountSummaryNegativeSplitLineItem>(), 60},
        {"deposits total", std::make_shared<TLMAccountSummaryDepositsTotalItem>(), 101},
        {"debits total", std::make_shared<TLMAccountSummaryDebitsTotalItem>(), 102},
        {"resolved total", std::make_shared<TLMAccountSummaryResolvedTotalItem>(), 104},
        {"unresolved total", std::make_shared<TLMAccountSummaryUnresolvedTotalItem>(), 105},
        {"tax-deductible total", std::make_shared<TLMAccountSummaryTaxDeductibleTotalItem>(), 106},
        {"taxable total", std::make_shared<TLMAccountSummaryTaxableTotalItem>(), 107},
        {"total", std::make_shared<TLMAccountSummaryTotalItem>(), 108},
        {"entry count", std::make_shared<TLMAccountSummaryEntryCountItem>(), 150},
        {"ending balance", std::make_shared<TLMAccountSummaryEndingBalanceItem>(), 170},
        {"overall header", std::make_shared<TLMAccountSummaryOverallSummaryHeaderItem>(), 200},
        {"group header", std::make_shared<TLMAccountSummaryGroupEntriesHeaderItem>(), 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item->type(), c.type);
    }
}

TEST(AccountSummaryItems, AmountsAreStoredInCentsAndOtherNumbersUnchanged)
{
    struct Case
    {
        const char *name;
        // Stores a value and returns what the getter then gives, which lets one table cover
        // setters of different classes. The lambdas capture the items by reference, so the items
        // must be declared before the table and outlive it.
        std::function<double(double)> storeAndRead;
    };
    TLMAccountSummarySubtotalItem subtotal;
    TLMAccountSummarySubtotalDebitsBreakoutItem breakout;
    TLMAccountSummaryTotalItem total;
    TLMAccountSummaryGroupEntriesHeaderItem group;
    const Case cases[] = {
        {"subtotal amount",
         [&](double v) {
             subtotal.setAmount(v);
             return subtotal.amount();
         }},
        {"subtotal debits",
         [&](double v) {
             subtotal.setDebitsTotal(v);
             return subtotal.debitsTotal();
         }},
        {"subtotal deposits",
         [&](double v) {
             subtotal.setDepositsTotal(v);
             return subtotal.depositsTotal();
         }},
        {"breakout amount",
         [&](double v) {
             breakout.setAmount(v);
             return breakout.amount();
         }},
        {"total value",
         [&](double v) {
             total.setValue(v);
             return total.value();
         }},
        {"group amount",
         [&](double v) {
             group.setAmount(v);
             return group.amount();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Half a cent goes up, 10.005 to 10.01, and -2.346 goes to the nearest cent, -2.35;
        // cutting off digits would give 10.00 and -2.34. The comparison is exact, so the getter
        // must return the same double as the literal.
        EXPECT_EQ(c.storeAndRead(10.005), 10.01);
        EXPECT_EQ(c.storeAndRead(-2.346), -2.35);
    }
    // The fraction must not take the path of the amounts: rounded to cents it would read -0.12.
    subtotal.setRelativePercentage(-0.123456f);
    EXPECT_EQ(subtotal.relativePercentage(), -0.123456f);
    TLMAccountSummaryEntryCountItem count;
    // 1 << 40 is 1,099,511,627,776, too large for 32 bits, so a narrower field or parameter would
    // lose it.
    count.setNumEntries(int64_t(1) << 40);
    EXPECT_EQ(count.numEntries(), int64_t(1) << 40);
}

TEST(AccountSummaryItems, NamesAreNeverNullAndTheSubtotalHashFollowsTheName)
{
    TLMAccountSummarySubtotalItem subtotal;
    EXPECT_EQ(subtotal.name(), QStringLiteral(""));
    EXPECT_EQ(subtotal.hashCode(), 0u);
    subtotal.setName(QStringLiteral("Food"));
    EXPECT_EQ(subtotal.hashCode(), TLMAccountSummarySubtotalItem::hashOfName(QStringLiteral("Food")));
    // The hash depends on letter case, so these two spellings count as different names.
    EXPECT_NE(subtotal.hashCode(), TLMAccountSummarySubtotalItem::hashOfName(QStringLiteral("food")));
    subtotal.setName(QString());
    // Null has to be tested by itself, because Qt compares a null string equal to an empty one and
    // an equality check would pass for both.
    EXPECT_FALSE(subtotal.name().isNull());
    EXPECT_EQ(subtotal.hashCode(), TLMAccountSummarySubtotalItem::hashOfName(QStringLiteral("")));

    TLMAccountSummarySubtotalByCategoryItem category;
    TLMAccountSummaryGroupEntriesHeaderItem group;
    category.setName(QString());
    group.setName(QString());
    EXPECT_FALSE(category.name().isNull());
    EXPECT_FALSE(group.name().isNull());

    TLMAccountSummaryCategorySubtotalItem parent;
    EXPECT_TRUE(parent.children().isEmpty());
    // children() must hand out the item's own list: appending to a copy would leave the size at 0.
    parent.children().append(std::make_shared<TLMAccountSummaryCategorySubtotalItem>());
    EXPECT_EQ(parent.children().size(), 1);
}

TEST(AccountSummaryItems, SubtotalHeadingsReadTheirLocalizedText)
{
    EXPECT_EQ(TLMAccountSummarySubtotalByDescriptionsItem().description(), QStringLiteral("Descriptions"));
    EXPECT_EQ(TLMAccountSummarySubtotalByToFromsItem().description(), QStringLiteral("To/From"));
    EXPECT_EQ(TLMAccountSummarySubtotalByTypesItem().description(), QStringLiteral("Types"));
    EXPECT_EQ(TLMAccountSummarySubtotalByCategoriesItem().description(), QStringLiteral("Categories"));
}

} // namespace

// The settings accessors that do more than store: text options that are never null, and the
// category lookup through the account's document.
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"

#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"

#include <gtest/gtest.h>

namespace {

// Runs each getter and setter pair through the same two steps by way of member function pointers,
// so a new text option needs just one more row in the table.
TEST(AccountSettings, ImportTextOptionsAreNeverNull)
{
    using Getter = QString (TLMAccount::*)() const;
    using Setter = void (TLMAccount::*)(const QString &);
    const struct
    {
        const char *name;
        Getter get;
        Setter set;
    } options[] = {
        {"QIF decimal separator", &TLMAccount::QIFImportDecimalSeparator,
         &TLMAccount::setQIFImportDecimalSeparator},
        {"QIF thousands separator", &TLMAccount::QIFImportThousandsSeparator,
         &TLMAccount::setQIFImportThousandsSeparator},
        {"text decimal separator", &TLMAccount::textImportDecimalSeparator,
         &TLMAccount::setTextImportDecimalSeparator},
        {"text thousands separator", &TLMAccount::textImportThousandsSeparator,
         &TLMAccount::setTextImportThousandsSeparator},
        {"kind rule field name", &TLMAccount::textImportEntryKindRuleFieldName,
         &TLMAccount::setTextImportEntryKindRuleFieldName},
        {"kind rule value", &TLMAccount::textImportEntryKindRuleValue,
         &TLMAccount::setTextImportEntryKindRuleValue},
    };
    TLMAccount account;
    for (const auto &option : options) {
        SCOPED_TRACE(option.name);
        (account.*option.set)(QStringLiteral("'"));
        // A real value goes in first, so the null that follows has to replace something and cannot
        // pass on an untouched default.
        EXPECT_EQ((account.*option.get)(), QStringLiteral("'"));
        (account.*option.set)(QString());
        // Qt treats a null string and an empty one as equal, so this comparison alone would accept
        // a null; the isNull check below tells them apart.
        EXPECT_EQ((account.*option.get)(), QStringLiteral(""));
        EXPECT_FALSE((account.*option.get)().isNull());
    }
}

TEST(AccountSettings, CategoriesAreTheDocumentsOwn)
{
    TestAccountsDocument document;
    // Food (2) is nested in Household (1), so finding it means the lookup descends into
    // subcategories.
    document.categories().append(std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(
        QStringLiteral("Household"), 1, {TestCategoryDictionary(QStringLiteral("Food"), 2)})));
    TLMAccount account;
    // Without a document there is nothing to search, and the answer is null.
    EXPECT_EQ(account.categoryWithIdee(QVUIIDMake(0, 2)), nullptr) << "no document";

    account.setAccountsController(&document);
    const auto food = account.categoryWithIdee(QVUIIDMake(0, 2));
    ASSERT_NE(food, nullptr);
    // Compares pointers: the account hands out the document's own object, not a copy.
    EXPECT_EQ(food, document.categoryWithIdee(QVUIIDMake(0, 2)));
    EXPECT_EQ(food->name(), QStringLiteral("Food"));
    // An identifier that no category carries also gives null, even with a document.
    EXPECT_EQ(account.categoryWithIdee(QVUIIDMake(0, 3)), nullptr);
}

} // namespace

// Currency settings combine the user's own separators with the language the user reads.

#include "foundation/text/QVNSLocaleAdditions.h"

#include <gtest/gtest.h>

using namespace QVNSLocaleAdditions;

namespace {

// Of the three patterns only the first ends in 0, and only it answers true. An empty pattern is
// answered with false, so a caller needs no check of its own.
TEST(LocaleAdditions, SymbolPrecedesWhenTheFormatEndsInAZero)
{
    EXPECT_TRUE(currencySymbolPrecedesAmountInFormat(QStringLiteral("¤#,##0.00")));
    EXPECT_FALSE(currencySymbolPrecedesAmountInFormat(QStringLiteral("#,##0.00 ¤")));
    EXPECT_FALSE(currencySymbolPrecedesAmountInFormat(QString()));
}

// The inputs are UTF-8 C strings, while the expected grouping is a QString so that it can be built
// straight from the code point U+202F.
struct SettingsCase
{
    const char *name;
    const char *preferredLanguage;
    // Empty means the user has no separator of their own; the grouping expected then is the one of
    // the language read.
    const char *userGrouping;
    const char *expectedLanguage;
    QString expectedGrouping;
    // Follows the language and not the region: the region is the United States in all four cases,
    // yet both French ones expect false.
    bool expectedPrecedes;
};

// Empty because the cases share no state; TEST_P still needs a class of its own to tie the cases
// to the body.
class CurrencySettings : public testing::TestWithParam<SettingsCase>
{
};

TEST_P(CurrencySettings, CombineLocaleAndLanguage)
{
    const SettingsCase c = GetParam();
    const QVariantMap settings = preferredLocaleCurrencySettings(
        QLocale(QLocale::English, QLocale::UnitedStates), QString::fromUtf8(c.preferredLanguage),
        QString::fromUtf8(c.userGrouping), QString());
    // The count is exact, so adding or dropping a setting fails all the cases until this number
    // changes with it.
    EXPECT_EQ(settings.size(), 9);
    EXPECT_EQ(settings.value(QStringLiteral("language")).toString(), QString::fromUtf8(c.expectedLanguage));
    EXPECT_EQ(settings.value(QStringLiteral("country")).toString(), QStringLiteral("US"));
    EXPECT_EQ(settings.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(settings.value(QStringLiteral("currencyGroupingSeparator")).toString(), c.expectedGrouping);
    EXPECT_EQ(settings.value(QStringLiteral("currencySymbolPrecedesAmounts")).toBool(), c.expectedPrecedes);
    EXPECT_FALSE(settings.value(QStringLiteral("currencyDescription")).toString().isEmpty());
}

// "fr" without a separator groups with U+202F; given ".", the user's mark wins but the symbol
// still follows the amount. The closing lambda names the tests after their cases, so a name must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencySettings,
    testing::Values(SettingsCase{"English", "en-US", "", "en", QStringLiteral(","), true},
                    SettingsCase{"UserChangedGrouping", "en-US", "'", "en", QStringLiteral("'"), true},
                    SettingsCase{"FrenchReader", "fr", "", "fr", QString(QChar(0x202F)), false},
                    SettingsCase{"FrenchReaderWithOwnGrouping", "fr", ".", "fr", QStringLiteral("."), false}),
    [](const auto &info) { return info.param.name; });

TEST(LocaleAdditions, UsDollarForEnglishUnitedStates)
{
    const QVariantMap settings = preferredLocaleCurrencySettings(
        QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("en"), {}, {});
    EXPECT_EQ(settings.value(QStringLiteral("currencySymbol")).toString(), QStringLiteral("$"));
    EXPECT_EQ(settings.value(QStringLiteral("currencyDescription")).toString(), QStringLiteral("US Dollar"));
    EXPECT_EQ(settings.value(QStringLiteral("localeIdentifier")).toString(), QStringLiteral("en_US"));
    EXPECT_EQ(settings.value(QStringLiteral("currencyDecimalSeparator")).toString(), QStringLiteral("."));
}

TEST(LocaleAdditions, PreferredLanguageKeepsItsScript)
{
    const QVariantMap settings = preferredLocaleCurrencySettings(
        QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("zh-Hant-TW"), {}, {});
    // The script comes from the language and the region from the locale: zh-Hant-TW read in the
    // United States keeps Hant and loses TW.
    EXPECT_EQ(settings.value(QStringLiteral("localeIdentifier")).toString(), QStringLiteral("zh_Hant_US"));
    EXPECT_EQ(settings.value(QStringLiteral("language")).toString(), QStringLiteral("zh"));
}

} // namespace

// Unique names among taken names, and new UUIDs.

#include "foundation/identifiers/QVKitNames.h"

#include <gtest/gtest.h>

namespace {

// Runs the unique-name function over a table of wanted and taken names, one test per row, then
// checks the form and distinctness of new UUIDs.
struct NameCase
{
    const char *name;
    QString wanted;
    QStringList taken;
    QString expected;
};

class UniqueName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(UniqueName, AvoidsTakenNamesIgnoringCase)
{
    EXPECT_EQ(QVUniqueNameAmongNames(GetParam().wanted, GetParam().taken), GetParam().expected);
}

// "Account 2" is taken, so counting goes on from its own number to "Account 3", although "Account
// 1" is free. For "Someone New" the taken "Someone New 1" stands earlier in the list, so a single
// pass would miss it; starting over after each hit leads to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueName,
    ::testing::Values(
        NameCase{"Free", "Cash", {}, "Cash"}, NameCase{"TakenInOtherCase", "Cash", {"cash"}, "Cash 1"},
        NameCase{"TrailingNumberIsCounter", "Account 3", {}, "Account"},
        NameCase{"CountsOnFromTrailingNumber", "Account 2", {"Account", "Account 2"}, "Account 3"},
        NameCase{"WalksAgainAfterEachHit", "Someone New", {"Someone New 1", "Someone New"}, "Someone New 2"},
        NameCase{"SingleNumberWordIsAName", "2024", {"2024"}, "2024 1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UniqueName, NullNameGivesNull)
{
    EXPECT_TRUE(QVUniqueNameAmongNames(QString(), {"a"}).isNull());
}

TEST(UUIDs, TextFormAndBytes)
{
    const QString text = QVCreateUUIDString();
    // 32 hexadecimal digits and 4 hyphens, without braces.
    EXPECT_EQ(text.size(), 36);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_NE(text, QVCreateUUIDString());
    const auto a = QVCreateUUIDBytes(), b = QVCreateUUIDBytes();
    EXPECT_TRUE(QVUUIDBytesEqual(a.data(), a.data()));
    EXPECT_FALSE(QVUUIDBytesEqual(a.data(), b.data()));
    EXPECT_EQ(QVCheckMarkString(), QString(QChar(0x2713)));
}

} // namespace

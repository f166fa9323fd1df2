// The places of texts must order every pair of them as localizedStandardCompare does, in every
// locale that has sort keys, the C locale among them.
#include "model/records/TLMLocalizedStandardSortKeys.h"

#include "platform/QVLocalizedStandardCompare.h"

#include "support/TestPosixLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Texts that the collator finds equal in one way or another (case, composed and decomposed
// accents, ignorable characters against the empty text), digit runs, and letters that locales
// place differently.
const QStringList texts = {
    QString(),
    QStringLiteral(""),
    QString(QChar(0x200b)),
    QString(QChar(0x0001)),
    QStringLiteral("a"),
    QStringLiteral("A"),
    QString::fromUtf8("á"),
    QString::fromUtf8("a\u0301"),
    QStringLiteral("b"),
    QStringLiteral("item 9"),
    QStringLiteral("Item 10"),
    QStringLiteral("item 010"),
    QStringLiteral("x123456789012345678901234567890"),
    QStringLiteral("x123456789012345678901234567891"),
    QString::fromUtf8("straße"),
    QStringLiteral("STRASSE"),
    QString::fromUtf8("Zürich"),
    QStringLiteral("zurich"),
    QString::fromUtf8("Åse"),
    QString::fromUtf8("Ærø"),
    QStringLiteral("Zebra"),
    QString::fromUtf8("İstanbul"),
    QStringLiteral("istanbul"),
    QString::fromUtf8("ıi"),
    QString::fromUtf8("日本"),
    QString::fromUtf8("😀"),
    QStringLiteral("a-b"),
    QStringLiteral("ab"),
    QStringLiteral(" 2"),
    QStringLiteral("2"),
    QStringLiteral("Visa 2"),
    QStringLiteral("visa 10"),
    QStringLiteral("ATM withdrawal 109"),
    QStringLiteral("ATM withdrawal 11"),
};

// "C" stands for a process started under the C locale.
class TLMLocalizedStandardSortKeysOrder : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "C")
            m_posix.emplace();
        else
            QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    }
    void TearDown() override
    {
        m_posix.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

private:
    std::optional<TestPosixLocale> m_posix;
};

TEST_P(TLMLocalizedStandardSortKeysOrder, PlacesAgreeWithTheComparison)
{
    const auto keys = TLMLocalizedStandardSortKeys::forDefaultLocale();
    ASSERT_TRUE(keys);
    QList<uint32_t> numbers;
    for (const QString &text : texts) {
        const std::optional<uint32_t> number = keys->add(text);
        ASSERT_TRUE(number);
        numbers.append(*number);
    }
    EXPECT_EQ(numbers.first(), numbers.at(1)); // the null and the empty text are one text
    const std::vector<uint32_t> places = keys->places();
    for (qsizetype a = 0; a < texts.size(); ++a) {
        for (qsizetype b = 0; b < texts.size(); ++b) {
            const uint32_t placeA = places[numbers[a]], placeB = places[numbers[b]];
            EXPECT_EQ(placeA < placeB ? -1 : (placeA > placeB ? 1 : 0),
                      QVLocalizedStandardCompare::localizedStandardCompare(texts[a], texts[b]))
                << qPrintable(texts[a]) << " / " << qPrintable(texts[b]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, TLMLocalizedStandardSortKeysOrder,
                         ::testing::Values("en_US", "sv_SE", "de_DE", "tr_TR", "ja_JP", "C"),
                         [](const auto &info) { return std::string(info.param); });

TEST(TLMLocalizedStandardSortKeys, NoneWhereKeysCouldDisagree)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
    EXPECT_FALSE(TLMLocalizedStandardSortKeys::forDefaultLocale());
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_TRUE(TLMLocalizedStandardSortKeys::forDefaultLocale());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace

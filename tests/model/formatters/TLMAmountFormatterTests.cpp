/*
 * Drives a dollar amount formatter as an edit field would, one keystroke or deletion at a time,
 * and compares the text and caret it leaves. The proposed text and selection go in by pointer so
 * that the formatter can rewrite them in place, while the earlier text and selection tell it what
 * changed. Whether digits shift in from the right or stand as typed depends on the application
 * setting and on a flag the formatter keeps between keystrokes, so the order of calls on one
 * formatter matters.
 */
#include "model/currencies/TLMCurrency.h"

#include "support/TestPreferences.h"

#include <gtest/gtest.h>

namespace {

// Turns the automatic decimal separator on for one test.
class AutomaticSeparator : public testing::Test
{
protected:
    // Runs once the members are built, so the currency exists before the setting goes on; the
    // tests take their formatters from it afterwards.
    void SetUp() override { preferences.automaticallyEnterDecimalSeparatorValue = true; }

    // Replaces the selection of `text` with `typed`, as a field does, and runs the check; answers the
    // text and caret the field ends with.
    std::pair<QString, qsizetype> type(TLMAmountFormatter &formatter, const QString &text,
                                       QVTextRange selection, const QString &typed)
    {
        QString proposed = text;
        proposed.replace(selection.location, selection.length, typed);
        // The proposed caret stands right after the inserted text: a point typed at 4 proposes a
        // caret at 5, which the formatter may then move.
        QVTextRange proposedSelection{selection.location + typed.size(), 0};
        if (!formatter.isPartialStringValid(&proposed, &proposedSelection, text, selection, nullptr))
            return {proposed, proposedSelection.location};
        return {proposed, proposedSelection.location};
    }

    // Types each character at the end, the whole text selected first.
    QStringList typeSequence(TLMAmountFormatter &formatter, QString text, const QString &keys)
    {
        QStringList shown;
        QVTextRange selection{0, text.size()};
        for (QChar key : keys) {
            auto [result, caret] = type(formatter, text, selection, QString(key));
            text = result;
            // The caret has to come from the formatter, because shifting changes the length: after
            // "5" the text is "0.05" and the next digit belongs at 4, not at 1.
            selection = {caret, 0};
            shown << text;
        }
        return shown;
    }

    TestPreferences preferences;
    TLMCurrency dollar;
};

TEST_F(AutomaticSeparator, DigitsShiftInFromTheRight)
{
    auto formatter = dollar.formatter();
    const QString editing = formatter->editingTextForFieldText("$ 1,234.50");
    EXPECT_EQ(editing, "1234.50");
    EXPECT_TRUE(formatter->userEnteredDecimalSeparator());
    // The 5 becomes 0.05; a 0 after it proposes 0.050, which shifts to 0.50, and the last 0 turns
    // 0.500 into 5.00.
    EXPECT_EQ(typeSequence(*formatter, editing, "500"), QStringList({"0.05", "0.50", "5.00"}));

    // A backspace at the end shifts back.
    QString text = "5.0";
    QVTextRange selection{3, 0};
    // Deleting the last 0 of 5.00 proposes 5.0, whose digits 50 fill the two decimals again. False
    // tells the field that its proposal was replaced.
    EXPECT_FALSE(formatter->isPartialStringValid(&text, &selection, "5.00", {3, 1}, nullptr));
    EXPECT_EQ(text, "0.50");
}

TEST_F(AutomaticSeparator, ATypedSeparatorMakesDigitsStandAsTyped)
{
    auto formatter = dollar.formatter();
    formatter->setUserEnteredDecimalSeparator(false);
    // The proposal is "5.00." with the caret at 5. The earlier point goes and the typed one stays,
    // so the caret falls back to 4.
    auto [text, caret] = type(*formatter, "5.00", {4, 0}, ".");
    EXPECT_EQ(text, "500.");
    EXPECT_EQ(caret, 4);
    EXPECT_TRUE(formatter->userEnteredDecimalSeparator());
    EXPECT_EQ(type(*formatter, text, {caret, 0}, "2").first, "500.2");

    // No earlier point stands before the caret here, so it stays where typing put it, at 2 + 1.
    auto [middle, middleCaret] = type(*formatter, "1234", {2, 0}, ".");
    EXPECT_EQ(middle, "12.34");
    EXPECT_EQ(middleCaret, 3);
}

TEST_F(AutomaticSeparator, SignsAndStrayCharacters)
{
    auto signedFormatter = dollar.formatter();
    signedFormatter->setUserEnteredDecimalSeparator(false);
    EXPECT_EQ(typeSequence(*signedFormatter, "", "-5"), QStringList({"-", "-0.05"}));
    // A refused proposal gives way to the text before the edit, here an empty field.
    EXPECT_EQ(type(*signedFormatter, "", {0, 0}, "5-").first, "");
    EXPECT_EQ(type(*signedFormatter, "0.05", {1, 0}, "-").first, "0.05");
    EXPECT_EQ(type(*signedFormatter, "0.05", {4, 0}, "a").first, "0.05");
    EXPECT_EQ(type(*signedFormatter, "0.05", {4, 0}, " ").first, "0.05");

    // Amounts without sign refuse the minus sign even at the start.
    EXPECT_EQ(type(*dollar.positiveFormatter(), "", {0, 0}, "-").first, "");
    // Arithmetic is left as typed.
    EXPECT_EQ(type(*signedFormatter, "=", {1, 0}, "2").first, "=2");
}

TEST(TLMAmountFormatter, ByDefaultTheFieldEntersTheSeparator)
{
    TestPreferences preferences;
    TLMCurrency dollar;
    EXPECT_EQ(dollar.formatter()->editingTextForFieldText("$ 1,234.50"), "1234.50");
}

TEST(TLMAmountFormatter, WithoutThePreferenceTheFieldShowsTheFullForm)
{
    TestPreferences preferences;
    preferences.automaticallyEnterDecimalSeparatorValue = false;
    TLMCurrency dollar;
    auto formatter = dollar.formatter();
    EXPECT_EQ(formatter->editingTextForFieldText("1234.5"), "$ 1,234.50");
    EXPECT_EQ(formatter->editingTextForFieldText("=2*3"), "=2*3");
    QString text = "12a";
    QVTextRange selection{3, 0};
    EXPECT_TRUE(formatter->isPartialStringValid(&text, &selection, "12", {2, 0}, nullptr));
}

} // namespace

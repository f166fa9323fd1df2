// The try-again window takes only the number of a check that was printed: its confirming button
// stays off for any other text, and closing it gives no number.

#include "checks/TLMCheckPrintingTryAgainController.h"
#include "support/TestModalSteps.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Both tests drive the controller through its own field, button and window, with the printed range
// set to three checks from 100, so 100 to 102 are the numbers it accepts. The first test types
// texts and reads the button's state after each one, without running the window. The second runs
// the window twice and compares what run() returns after a confirmation and after a rejection.
TEST(CheckPrintingTryAgain, OnlyAPrintedNumberCanBeConfirmed)
{
    TLMCheckPrintingTryAgainController tryAgain;
    tryAgain.setPrintedRange(100, 3);
    const struct
    {
        const char *name;
        const char *typed;
        bool accepted;
    } cases[] = {
        {"empty", "", false},
        {"below the first", "99", false},
        {"the first", "100", true},
        {"the last", "102", true},
        {"past the last", "103", false},
        {"not a number", "10x", false},
        {"spaces around", " 101 ", true},
    };
    for (const auto &c : cases) {
        tryAgain.firstCheckNumberField()->setText(QLatin1String(c.typed));
        EXPECT_EQ(tryAgain.confirmButton()->isEnabled(), c.accepted) << c.name;
    }
}

TEST(CheckPrintingTryAgain, ConfirmingAnswersTheNumberAndClosingAnswersNone)
{
    TLMCheckPrintingTryAgainController tryAgain;
    tryAgain.setPrintedRange(100, 3);
    {
        // Set up before run(), because the typing and the click must happen while run() is still
        // waiting for its answer. Until the window is visible the step touches nothing and returns
        // false.
        TestModalSteps steps({[&] {
            if (!tryAgain.window()->isVisible())
                return false;
            tryAgain.firstCheckNumberField()->setText(QStringLiteral("101"));
            tryAgain.confirmButton()->click();
            return true;
        }});
        EXPECT_EQ(tryAgain.run(), std::optional<int64_t>(101));
    }
    {
        TestModalSteps steps({[&] {
            if (!tryAgain.window()->isVisible())
                return false;
            // An acceptable number is typed first, so the missing answer comes from the closing
            // and not from the text. The 101 confirmed in the earlier run must not come back
            // either.
            tryAgain.firstCheckNumberField()->setText(QStringLiteral("101"));
            tryAgain.window()->reject();
            return true;
        }});
        EXPECT_EQ(tryAgain.run(), std::nullopt);
    }
}

} // namespace

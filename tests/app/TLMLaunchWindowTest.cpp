// The launch window: its buttons run their actions once the click is over, New and Open take the
// window away once a document opened, Quit takes it away first, and a missing action leaves its
// button disabled. It never shows over an open document.

#include "app/TLMLaunchWindow.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TLMLaunchWindow, ButtonsRunTheirActionAfterTheClick)
{
    enum Button { New, Open, Quit };
    const struct
    {
        const char *name;
        Button button;
        bool documentOpensOnAction;
        bool visibleAfter;
    } cases[] = {
        {"New opens a document", New, true, false},
        {"New cancelled", New, false, true},
        {"Open opens a document", Open, true, false},
        {"Open cancelled", Open, false, true},
        {"Quit", Quit, false, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QList<Button> ran;
        bool documentOpen = false;
        const auto action = [&](Button button) {
            return [&, button] {
                ran.append(button);
                documentOpen = row.documentOpensOnAction;
            };
        };
        TLMLaunchWindow window({action(New), action(Open), action(Quit), [&] { return documentOpen; }});
        window.launchWindow_Open();
        ASSERT_TRUE(window.isVisible());
        QPushButton *buttons[] = {window.newButton(), window.openButton(), window.quitButton()};
        QTest::mouseClick(buttons[row.button], Qt::LeftButton);
        EXPECT_TRUE(ran.isEmpty()) << "the action waits for the click to end";
        QTRY_COMPARE_WITH_TIMEOUT(ran.size(), 1, 2000);
        EXPECT_EQ(ran.first(), row.button);
        EXPECT_EQ(window.isVisible(), row.visibleAfter);
    }
}

TEST(TLMLaunchWindow, MissingActionsDisableTheirButtons)
{
    TLMLaunchWindow window({nullptr, [] {}, nullptr, nullptr});
    EXPECT_FALSE(window.newButton()->isEnabled());
    EXPECT_TRUE(window.openButton()->isEnabled());
    EXPECT_FALSE(window.quitButton()->isEnabled());
}

TEST(TLMLaunchWindow, StaysAwayWhileADocumentIsOpen)
{
    bool documentOpen = true;
    TLMLaunchWindow window({[] {}, [] {}, [] {}, [&] { return documentOpen; }});
    window.launchWindow_Open();
    EXPECT_FALSE(window.isVisible());
    documentOpen = false;
    window.launchWindow_Open();
    EXPECT_TRUE(window.isVisible());
}

} // namespace

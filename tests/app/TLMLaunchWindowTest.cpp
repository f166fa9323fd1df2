// The launch window: its buttons run their actions once the click is over, New and Open take the
// window away once a document opened, Quit takes it away first, and a missing action leaves its
// button disabled. It never shows over an open document. Its recent documents open with Return or a
// double-click, or show their folder with Ctrl.

#include "app/TLMLaunchWindow.h"
#include "widgets/tables/ZARNTableView.h"

#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a real launch window with synthetic mouse and key events, then compares what its
// callbacks recorded with whether the window still shows. The window asks about open documents
// through the predicate in the fourth action slot, so the tests simulate a document by flipping a
// bool that the predicate reads. Button actions run from the event loop and not inside the click,
// so a check of their effect must let events run first. The tests of the recent rows share
// RecentRows, which holds model, window and recorders in one object.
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
        // Both locals are made anew for each case and before the window, so they outlive it and
        // its callbacks can hold them by reference.
        QList<Button> ran;
        bool documentOpen = false;
        const auto action = [&](Button button) {
            // The button is copied because the parameter is gone by the time the closure runs; the
            // rest outlives the window and is taken by reference.
            return [&, button] {
                ran.append(button);
                documentOpen = row.documentOpensOnAction;
            };
        };
        TLMLaunchWindow window({action(New), action(Open), action(Quit), [&] { return documentOpen; },
                                nullptr, nullptr, nullptr, nullptr});
        window.launchWindow_Open();
        ASSERT_TRUE(window.isVisible());
        // Same order as the enum, so the enum value works as the index: Open is 1 and picks
        // openButton().
        QPushButton *buttons[] = {window.newButton(), window.openButton(), window.quitButton()};
        QTest::mouseClick(buttons[row.button], Qt::LeftButton);
        // mouseClick() sends press and release before it returns, so an action recorded here would
        // have run inside the click.
        EXPECT_TRUE(ran.isEmpty()) << "the action waits for the click to end";
        QTRY_COMPARE_WITH_TIMEOUT(ran.size(), 1, 2000);
        EXPECT_EQ(ran.first(), row.button);
        // With "New cancelled" the action leaves documentOpen false and the window shows again.
        // Quit also leaves it false, yet the window must stay hidden.
        EXPECT_EQ(window.isVisible(), row.visibleAfter);
    }
}

TEST(TLMLaunchWindow, MissingActionsDisableTheirButtons)
{
    // The slots are positional: New, Open, Quit, then the open-document predicate. Only Open is
    // filled here, so the window must also be built without a predicate.
    TLMLaunchWindow window({nullptr, [] {}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    EXPECT_FALSE(window.newButton()->isEnabled());
    EXPECT_TRUE(window.openButton()->isEnabled());
    EXPECT_FALSE(window.quitButton()->isEnabled());
}

TEST(TLMLaunchWindow, StaysAwayWhileADocumentIsOpen)
{
    bool documentOpen = true;
    TLMLaunchWindow window(
        {[] {}, [] {}, [] {}, [&] { return documentOpen; }, nullptr, nullptr, nullptr, nullptr});
    window.launchWindow_Open();
    EXPECT_FALSE(window.isVisible());
    // The same window is asked again, so an earlier refusal must not stick: the predicate has to
    // be read on each call.
    documentOpen = false;
    window.launchWindow_Open();
    EXPECT_TRUE(window.isVisible());
}

} // namespace

namespace {

// A launch window over `rows` recent documents, recording what its rows asked for.
struct RecentRows
{
    QStandardItemModel model;
    QList<int> opened;
    QList<int> revealed;
    bool documentOpensOnAction = false;
    bool documentOpen = false;
    // Declared last because its callbacks use the members above through this; members are
    // destroyed in reverse order, so the window goes before what it reads.
    TLMLaunchWindow window{{[] {}, [] {}, [] {}, [this] { return documentOpen; },
                            [this](int row) {
                                opened << row;
                                // Copied when the row is opened and not at construction, so a test
                                // may set documentOpensOnAction after building the object.
                                documentOpen = documentOpensOnAction;
                            },
                            [this](int row) { revealed << row; }, nullptr, nullptr}};

    explicit RecentRows(int rows)
    {
        for (int row = 0; row < rows; ++row)
            model.appendRow(new QStandardItem(QStringLiteral("D%1").arg(row)));
        // The tests look at the window after both calls: with rows the table has the focus and its
        // first row is selected, without rows the New button has the focus.
        window.setRecentDocumentsModel(&model);
        window.launchWindow_Open();
    }
    ZARNTableView *table() const
    {
        return window.findChild<ZARNTableView *>("launchWindow_RecentDocuments_Table");
    }
    // visualRect() answers in viewport coordinates, so the point has to be sent to
    // table->viewport() and not to the table.
    QPoint centreOfRow(int row) const { return table()->visualRect(model.index(row, 0)).center(); }
};

TEST(TLMLaunchWindow, AnEmptyListShowsItsTextAndFocusesNew)
{
    RecentRows rows(0);
    ASSERT_NE(rows.table(), nullptr);
    EXPECT_EQ(rows.table()->emptyString(), "No Recent Documents");
    EXPECT_EQ(rows.table()->highlightStyle(), 84u);
    EXPECT_EQ(rows.window.focusWidget(),
              rows.window.findChild<QPushButton *>("launchWindow_NewAccountsFile_Button"));
    QPushButton *help = rows.window.findChild<QPushButton *>("launchWindow_GetHelp_Button");
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isEnabled()) << "no help to show yet";
    // Return without a row has nothing to open and must not call back with an invalid row number.
    QTest::keyClick(rows.table(), Qt::Key_Return);
    EXPECT_TRUE(rows.opened.isEmpty());
}

TEST(TLMLaunchWindow, RowsOpenWithReturnOrADoubleClickAndCtrlShowsTheFolder)
{
    enum class Gesture { returnKey, downThenReturn, doubleClick, ctrlDoubleClick };
    const struct
    {
        const char *name;
        Gesture gesture;
        bool documentOpens;
        QList<int> opened;
        QList<int> revealed;
        bool visibleAfter;
    } cases[] = {
        {"Return opens the first row", Gesture::returnKey, true, {0}, {}, false},
        {"Down and Return open the second", Gesture::downThenReturn, true, {1}, {}, false},
        {"a double-click opens its row", Gesture::doubleClick, true, {1}, {}, false},
        {"nothing opened: the window comes back", Gesture::returnKey, false, {0}, {}, true},
        {"Ctrl and a double-click show the folder", Gesture::ctrlDoubleClick, true, {}, {1}, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        RecentRows rows(2);
        // The Ctrl case sets this too, but showing a folder never touches documentOpen, so its
        // window stays visible.
        rows.documentOpensOnAction = row.documentOpens;
        ZARNTableView *table = rows.table();
        EXPECT_EQ(rows.window.focusWidget(), table);
        // value(0) gives an invalid index with row -1 when nothing is selected, so the check fails
        // instead of reading past an empty list.
        EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 0) << "the first row selected";
        switch (row.gesture) {
        // Down moves the selection from row 0 to row 1 and then shares the Return below, which is
        // why this case expects {1}.
        case Gesture::downThenReturn:
            QTest::keyClick(table, Qt::Key_Down);
            [[fallthrough]];
        case Gesture::returnKey:
            QTest::keyClick(table, Qt::Key_Return);
            break;
        case Gesture::doubleClick:
        case Gesture::ctrlDoubleClick: {
            const Qt::KeyboardModifiers modifiers =
                row.gesture == Gesture::ctrlDoubleClick ? Qt::ControlModifier : Qt::NoModifier;
            // The first click is plain in both cases, so Ctrl comes with the double-click alone.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rows.centreOfRow(1));
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, modifiers, rows.centreOfRow(1));
            // Lets work that the double-click queued run before the checks; the key gestures are
            // checked straight away.
            QTest::qWait(20);
            break;
        }
        }
        EXPECT_EQ(rows.opened, row.opened);
        EXPECT_EQ(rows.revealed, row.revealed);
        EXPECT_EQ(rows.window.isVisible(), row.visibleAfter);
    }
}

} // namespace

TEST(TLMLaunchWindow, HelpShowsTheProgramsHelpAfterTheClick)
{
    int shown = 0;
    TLMLaunchWindow::Actions actions;
    // Set by name, with the other actions left empty, so the test does not depend on the slot
    // order.
    actions.getHelp = [&] { ++shown; };
    TLMLaunchWindow window{actions};
    QPushButton *help = window.findChild<QPushButton *>("launchWindow_GetHelp_Button");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isEnabled());
    help->click();
    EXPECT_EQ(shown, 0) << "not inside the click";
    EXPECT_FALSE(help->isDown());
    // One pass over the pending events must be enough to run the action, and to run it once.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

// The window additions: the focus walk, shortcuts of inactive windows, the backing scale, the
// title-bar height, and keeping a window on its screen.

#include "widgets/windows/QVNSWindowAdditions.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace QVNSWindowAdditions;

namespace {

// A window with three fields in focus order.
struct ThreeFields
{
    // The layout makes the fields children of this window, so the raw pointers below stay valid
    // for as long as the struct lives.
    QWidget window;
    QLineEdit *first, *second, *third;
    ThreeFields()
    {
        auto *layout = new QVBoxLayout(&window);
        // The loop runs over the addresses of the three pointers so that it can fill them in. The
        // order in which the fields join the window is the order of Qt's focus chain: first,
        // second, third.
        for (QLineEdit **field : {&first, &second, &third}) {
            *field = new QLineEdit;
            layout->addWidget(*field);
        }
        // A child widget reports itself visible only once its window is shown, so without this no
        // field would count as visible.
        window.show();
    }
};

} // namespace

// With the first field hidden, the step after the third wraps past it to the second, and the step
// before the second wraps the other way to the third. A null start means no current view, and the
// forward walk then answers the earliest candidate, here the second.
TEST(QVNSWindowAdditions, FocusWalkSkipsHiddenAndRefusingWidgets)
{
    ThreeFields form;
    form.first->hide();
    EXPECT_EQ(qvk_keyViewFollowingView(&form.window, form.third), form.second);
    EXPECT_EQ(qvk_keyViewPrecedingView(&form.window, form.second), form.third);
    EXPECT_EQ(qvk_keyViewFollowingView(&form.window, nullptr), form.second);

    // ClickFocus has no Tab part, so the second field drops out of the walk and the third is the
    // only candidate left. Starting from it, the walk goes all the way round and answers the start
    // itself.
    form.second->setFocusPolicy(Qt::ClickFocus);
    EXPECT_EQ(qvk_keyViewFollowingView(&form.window, form.third), form.third) << "the walk comes back";
    // Once the third is disabled too, nothing qualifies. Both directions then answer null, whether
    // they start from a field or from nothing.
    form.third->setEnabled(false);
    EXPECT_EQ(qvk_keyViewFollowingView(&form.window, form.third), nullptr);
    EXPECT_EQ(qvk_keyViewPrecedingView(&form.window, nullptr), nullptr);
}

TEST(QVNSWindowAdditions, FocusWalkPassesOverAFieldsInnerEditor)
{
    // A date field's inner editor hands its focus back to the field: a stop there would keep
    // Tab in the field.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *date = new QDateEdit;
    auto *after = new QLineEdit;
    layout->addWidget(date);
    layout->addWidget(after);
    window.show();
    EXPECT_EQ(qvk_keyViewFollowingView(&window, date), after);
    EXPECT_EQ(qvk_keyViewFollowingView(&window, after), date) << "the walk goes round";
    // A widget holds the keyboard focus only while its window is active, so the hasFocus() checks
    // below need this first.
    QApplication::setActiveWindow(&window);
    after->setFocus();
    // Going backwards, the date field's inner editor is met before the date field itself, so this
    // direction shows that the editor is passed over and not just reached last.
    selectKeyViewPrecedingView(&window, after);
    EXPECT_TRUE(date->hasFocus());
    // The date field is the first candidate, so the step back from it wraps to the last one.
    selectKeyViewPrecedingView(&window, date);
    EXPECT_TRUE(after->hasFocus());
}

TEST(QVNSWindowAdditions, BackwardStepPassesOverAScrolledAreasViewport)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit;
    auto *area = new QScrollArea;
    auto *after = new QLineEdit;
    for (QWidget *widget :
         {static_cast<QWidget *>(before), static_cast<QWidget *>(area), static_cast<QWidget *>(after)})
        layout->addWidget(widget);
    // The area refuses the focus while its viewport takes Tab, so looking at the viewport's own
    // policy alone would stop there. The step back from the last field has to pass both and land
    // on the first.
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setFocusPolicy(Qt::TabFocus);
    window.show();
    EXPECT_EQ(qvk_keyViewPrecedingView(&window, after), before);
}

TEST(QVNSWindowAdditions, SelectingMovesFocusOnlyToACandidate)
{
    ThreeFields form;
    QApplication::setActiveWindow(&form.window);
    form.third->setFocus();
    form.first->hide();
    // The walk from the third field wraps past the hidden first one, so the focus lands on the
    // second.
    selectKeyViewFollowingView(&form.window, form.third);
    EXPECT_TRUE(form.second->hasFocus());

    // The first field is still hidden, so refusing focus on the other two leaves no candidate.
    // Changing the policy does not take away focus a widget already has, which is why the second
    // can still be expected to hold it.
    form.third->setFocusPolicy(Qt::NoFocus);
    form.second->setFocusPolicy(Qt::NoFocus);
    selectKeyViewFollowingView(&form.window, form.second);
    EXPECT_TRUE(form.second->hasFocus()) << "with no candidate the focus stays";
}

TEST(QVNSWindowAdditions, ShortcutsOnlyInTheActiveWindow)
{
    QWidget active, inactive;
    active.show();
    inactive.show();
    QApplication::setActiveWindow(&active);
    // Both shortcuts use the same keys, so only the window they belong to can tell them apart.
    // They are declared after their parent windows and so are destroyed first, before a parent
    // could try to delete them.
    QShortcut activeShortcut(QKeySequence(QStringLiteral("Ctrl+K")), &active);
    QShortcut inactiveShortcut(QKeySequence(QStringLiteral("Ctrl+K")), &inactive);
    // Qt lets an application-wide shortcut fire whichever window is active. Expecting false for it
    // below shows that the owning window decides, not the context.
    auto *action = new QAction(&inactive);
    action->setShortcutContext(Qt::ApplicationShortcut);
    inactive.addAction(action);
    // An object that belongs to no window has no inactive window to hold it back, so it is let
    // through.
    QObject loose;

    EXPECT_TRUE(performKeyEquivalent(&activeShortcut));
    EXPECT_FALSE(performKeyEquivalent(&inactiveShortcut));
    EXPECT_FALSE(performKeyEquivalent(action));
    EXPECT_TRUE(performKeyEquivalent(&loose));
}

TEST(QVNSWindowAdditions, ScaleAndTitlebar)
{
    QWidget window;
    EXPECT_EQ(qvk_backingScaleFactor(&window), 1.0);
    EXPECT_EQ(qvk_backingScaleFactor(nullptr), 1.0);
    // The height is asked for twice, and the second answer has to equal the first.
    const double height = defaultTitlebarHeight();
    EXPECT_EQ(height, 0.0) << "the offscreen platform draws no frame";
    EXPECT_EQ(defaultTitlebarHeight(), height);
}

TEST(QVNSWindowAdditions, ConstrainWindowToScreen)
{
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(200, 100);
    // The window is 200 wide, so its right edge falls at visible.right() - 50 + 199, which is 149
    // past the edge of the screen. Its height fits, so only x may change.
    window.move(visible.right() - 50, visible.top() + 10);
    QVConstrainWindowToScreen(&window);
    EXPECT_EQ(window.frameGeometry().right(), visible.right());
    EXPECT_EQ(window.y(), visible.top() + 10);

    // The right edge is now at visible.left() - 301, so no part of the window touches the visible
    // area and there is no overlap to pull it back by.
    window.move(visible.left() - 500, visible.top() + 10);
    QVConstrainWindowToScreen(&window);
    EXPECT_EQ(window.x(), visible.left() - 500) << "on no screen: left where it is";
}

// A menu is a pop-up window of its own: its items answer for the window whose menu bar shows it.
TEST(QVNSWindowAdditions, MenuItemsAnswerForTheWindowShowingTheirMenu)
{
    QWidget active, inactive;
    auto *activeBar = new QMenuBar(&active);
    auto *inactiveBar = new QMenuBar(&inactive);
    active.show();
    inactive.show();
    QApplication::setActiveWindow(&active);
    // A menu bar does not take ownership of a menu added to it, so the menus live on the stack.
    // Being declared after the windows, they go away before the bars that show them.
    QMenu shared(QStringLiteral("File")), submenu(QStringLiteral("Open Recent"));
    QAction *item = shared.addAction(QStringLiteral("Close"));
    QAction *nested = submenu.addAction(QStringLiteral("Clear Menu"));
    shared.addMenu(&submenu);
    QMenu onlyInactive(QStringLiteral("Edit"));
    QAction *elsewhere = onlyInactive.addAction(QStringLiteral("Copy"));
    // The shared menu hangs in both bars, and one active window among them is enough for its items
    // to answer true. The nested item is reached through the submenu and then the shared menu,
    // while the Edit menu hangs only in the inactive window.
    activeBar->addMenu(&shared);
    inactiveBar->addMenu(&shared);
    inactiveBar->addMenu(&onlyInactive);

    EXPECT_TRUE(performKeyEquivalent(item));
    EXPECT_TRUE(performKeyEquivalent(nested));
    EXPECT_FALSE(performKeyEquivalent(elsewhere));
}

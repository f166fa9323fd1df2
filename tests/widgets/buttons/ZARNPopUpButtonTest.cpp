// The kit's pop-up button and the menu and pop-up additions: selection by index and tag, opening
// by keys and clicks, items chosen while a modal window runs, and finding items by tag and
// represented object.

#include "widgets/buttons/ZARNPopUpButton.h"
#include "widgets/buttons/QVNSPopUpButtonAdditions.h"
#include "widgets/drawing/ZARNNSMenuAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A button holding Cash (tag 1), Checking (tag 2) and Credit (tag 3), in a shown window.
struct PopUpFixture
{
    // Declared before the button, whose initializer takes this window as its parent. The window
    // also deletes the button.
    QWidget window;
    ZARNPopUpButton *button = new ZARNPopUpButton(&window);

    PopUpFixture()
    {
        // Tags start at 1 and indexes at 0, so a test that mixed up the two would pick the
        // neighbouring item.
        int tag = 1;
        for (const char *title : {"Cash", "Checking", "Credit"})
            ZARNNSMenuAdditions::setTag(button->addItemWithTitle(QString::fromLatin1(title)), tag++);
        window.setGeometry(200, 200, 300, 100);
        button->setGeometry(20, 20, 120, 30);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Reads the check marks from the menu's own items, in menu order, so that tests can compare
    // them with what the button reports as selected.
    QList<bool> checks() const
    {
        QList<bool> states;
        for (const QAction *item : button->menu()->actions())
            states.append(item->isChecked());
        return states;
    }
};

} // namespace

TEST(ZARNPopUpButton, SelectionByIndexAndTag)
{
    PopUpFixture f;
    EXPECT_EQ(f.button->menu()->title(), QStringLiteral("Untitled"));
    f.button->selectItemAtIndex(1);
    EXPECT_EQ(f.button->text(), QStringLiteral("Checking"));
    EXPECT_EQ(f.checks(), QList<bool>({false, true, false}));
    EXPECT_EQ(f.button->selectedTag(), 2);

    // Valid indexes are 0 to 2. An index past the end is ignored, whereas -1 below clears the
    // selection.
    f.button->selectItemAtIndex(3);
    EXPECT_EQ(f.button->selectedItemIndex(), 1) << "the item count changes nothing";
    EXPECT_EQ(f.checks(), QList<bool>({false, true, false}));

    // Clearing removes the check mark and the selected item, but the button goes on showing the
    // last title.
    f.button->selectItemAtIndex(-1);
    EXPECT_EQ(f.checks(), QList<bool>({false, false, false}));
    EXPECT_EQ(f.button->text(), QStringLiteral("Checking")) << "the title stays";
    EXPECT_EQ(f.button->selectedTag(), -1);
    EXPECT_EQ(f.button->selectedItem(), nullptr);

    f.button->selectItemWithTag(3);
    EXPECT_EQ(f.button->text(), QStringLiteral("Credit"));
    // An unknown tag clears the selection, unlike an index past the end.
    f.button->selectItemWithTag(9);
    EXPECT_EQ(f.button->selectedItemIndex(), -1);
    // Finding an item by tag does not depend on the selection, which is empty here.
    EXPECT_EQ(f.button->itemWithTag(1), f.button->menu()->actions().first());
    EXPECT_EQ(f.button->lastItem()->text(), QStringLiteral("Credit"));
    // A null item must be tolerated; the emptied menu then has no last item.
    f.button->addItem(nullptr);
    f.button->removeAllItems();
    EXPECT_TRUE(f.button->menu()->actions().isEmpty());
    EXPECT_EQ(f.button->lastItem(), nullptr);
}

TEST(ZARNPopUpButton, KeysAndClicksOpenTheMenu)
{
    const struct
    {
        const char *name;
        Qt::Key key;
        bool opens;
    } cases[] = {
        {"space", Qt::Key_Space, true}, {"up", Qt::Key_Up, true},          {"down", Qt::Key_Down, true},
        {"letter", Qt::Key_C, false},   {"return", Qt::Key_Return, false},
    };
    for (const auto &c : cases) {
        // A new button for each key, so that no open menu or selection carries over from the key
        // before.
        PopUpFixture f;
        f.button->setFocus();
        QTest::keyClick(f.button, c.key);
        EXPECT_EQ(f.button->menu()->isVisible(), c.opens) << c.name;
        // An open menu is a popup and would receive the input meant for the next case.
        f.button->menu()->hide();
    }

    PopUpFixture f;
    // Selecting the second item makes the position check below meaningful: with the first item
    // selected, a menu that ignored the selection could pass.
    f.button->selectItemAtIndex(1);
    QTest::mouseClick(f.button, Qt::RightButton);
    EXPECT_FALSE(f.button->menu()->isVisible()) << "right clicks are swallowed";
    // A press without a release is enough to open the menu, and the button stays down until the
    // menu hides.
    QTest::mousePress(f.button, Qt::LeftButton);
    ASSERT_TRUE(f.button->menu()->isVisible());
    EXPECT_TRUE(f.button->isDown());
    const QMenu *menu = f.button->menu();
    // The menu is moved up by the selected item's offset. If that item began 20 points below the
    // menu's top, the menu would open 20 points above the button's top.
    EXPECT_EQ(menu->pos() + menu->actionGeometry(menu->actions()[1]).topLeft(),
              f.button->mapToGlobal(QPoint(0, 0)))
        << "the selected item over the button";
    f.button->menu()->hide();
    EXPECT_FALSE(f.button->isDown());

    f.button->setPullsDown(true);
    f.button->setPullDownOffset(QPoint(5, 2));
    QTest::mousePress(f.button, Qt::LeftButton);
    // Measured from the button's top: 30 for its height, a gap of 4 and the offset's 2 put the
    // menu 36 points down, and the offset's 5 moves it right.
    EXPECT_EQ(menu->pos(), f.button->mapToGlobal(QPoint(5, 30 + 4 + 2))) << "pull-down: below the button";
    f.button->menu()->hide();

    f.button->setEnabled(false);
    QTest::mousePress(f.button, Qt::LeftButton);
    QTest::keyClick(f.button, Qt::Key_Space);
    EXPECT_FALSE(f.button->menu()->isVisible()) << "disabled";
    f.button->setEnabled(true);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(f.button);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_EQ(accessible->role(), QAccessible::ButtonMenu);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(f.button->menu()->isVisible()) << "the accessible press opens the menu";
    f.button->menu()->hide();
}

TEST(ZARNPopUpButton, ItemActionReachesItsReceiverWhileAModalWindowRuns)
{
    QDialog dialog;
    auto *button = new ZARNPopUpButton(&dialog);
    button->setGeometry(10, 10, 120, 30);
    button->addItemWithTitle(QStringLiteral("Cash"));
    QAction *checking = button->addItemWithTitle(QStringLiteral("Checking"));
    int reached = 0;
    QObject receiver;
    QObject::connect(checking, &QAction::triggered, &receiver, [&] { ++reached; });
    // exec() does not return until the dialog closes, so the clicks are queued beforehand and run
    // inside the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&] {
        QApplication::setActiveWindow(&dialog);
        // This press must return with the menu still open, since the next lines click in it.
        QTest::mousePress(button, Qt::LeftButton);
        QMenu *menu = button->menu();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(checking).center());
        // Ends exec(); without it the test would wait for ever.
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(reached, 1);
}

TEST(ZARNNSMenuAdditions, ItemsByTagAndRepresentedObject)
{
    QMenu menu;
    QAction *first = menu.addAction(QStringLiteral("One"));
    QAction *second = menu.addAction(QStringLiteral("Two"));
    ZARNNSMenuAdditions::setTag(second, 7);
    ZARNNSMenuAdditions::setRepresentedObject(second, QStringLiteral("two"));
    EXPECT_EQ(ZARNNSMenuAdditions::itemWithTag(&menu, 7), second);
    EXPECT_EQ(ZARNNSMenuAdditions::itemWithTag(&menu, 8), nullptr);
    EXPECT_EQ(ZARNNSMenuAdditions::itemWithRepresentedObject(&menu, QStringLiteral("two")), second);
    EXPECT_EQ(ZARNNSMenuAdditions::lastItem(&menu), second);

    // Owned by the test and not by the menu. Being declared after the menu, it is destroyed first
    // and Qt takes it out of the menu.
    QAction kept(QStringLiteral("Kept"));
    // Replaces the whole list in the given order. The first item is in both the old and the new
    // list, so it has to survive the emptying of the old one although the menu owns it.
    ZARNNSMenuAdditions::setItems(&menu, {&kept, first});
    EXPECT_EQ(menu.actions(), QList<QAction *>({&kept, first}));
    ZARNNSMenuAdditions::setItems(&menu, {});
    EXPECT_EQ(ZARNNSMenuAdditions::lastItem(&menu), nullptr);
}

TEST(QVNSPopUpButtonAdditions, SelectionByRepresentedObjectAndTheKeyViewLoop)
{
    ZARNWindow window;
    auto *before = new QLineEdit(&window);
    auto *popUp = new QComboBox(&window);
    auto *after = new QLineEdit(&window);
    // The second argument is the item's user data, which serves as its represented object; the tag
    // below is stored under a role of its own.
    popUp->addItem(QStringLiteral("Cash"), QStringLiteral("cash"));
    popUp->addItem(QStringLiteral("Checking"), QStringLiteral("checking"));
    popUp->setItemData(1, 42, QVPopUpButtonTagRole);
    EXPECT_EQ(QVNSPopUpButtonAdditions::itemWithTag(popUp, 42), 1);
    // The first item has no tag, and a missing tag does not count as 0.
    EXPECT_EQ(QVNSPopUpButtonAdditions::itemWithTag(popUp, 0), -1);
    QVNSPopUpButtonAdditions::selectItemWithRepresentedObject(popUp, QStringLiteral("checking"));
    EXPECT_EQ(popUp->currentIndex(), 1);
    // An unknown object leaves the selection alone, whereas an unknown tag clears it in
    // ZARNPopUpButton.
    QVNSPopUpButtonAdditions::selectItemWithRepresentedObject(popUp, QStringLiteral("none"));
    EXPECT_EQ(popUp->currentIndex(), 1);
    EXPECT_EQ(QVNSPopUpButtonAdditions::selectedRepresentedObject(popUp), QStringLiteral("checking"));
    popUp->setCurrentIndex(-1);
    EXPECT_FALSE(QVNSPopUpButtonAdditions::selectedRepresentedObject(popUp).isValid());

    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QVNSPopUpButtonAdditions::canBecomeKeyView(popUp));
    // The first pass has the pop-up disabled but visible, the second enabled but hidden, so each
    // condition is tested by itself.
    for (bool disabled : {true, false}) {
        popUp->setEnabled(!disabled);
        popUp->setVisible(disabled);
        EXPECT_FALSE(QVNSPopUpButtonAdditions::canBecomeKeyView(popUp));
        // The pass before left the focus in the last field, so each pass starts again from the
        // first.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        EXPECT_TRUE(after->hasFocus()) << "Tab skips a disabled or hidden pop-up";
    }
}

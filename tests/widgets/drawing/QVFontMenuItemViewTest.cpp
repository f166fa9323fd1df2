// The font menu item: the name shrunk to the item's height (and no further than 6 points, with a log
// line), the selection shown for the highlighted item alone, the blink before a click's choice, and
// the space that chooses only when it is not part of typing a name.

#include "widgets/drawing/QVFontMenuItemView.h"
#include "support/TestClock.h"
#include "support/TestLogCapture.h"
#include "widgets/drawing/QVFontMenuItemSelectionView.h"
#include "widgets/drawing/QVFontMenuItemTitleView.h"
#include "widgets/buttons/ZARNPopUpButton.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QTest>
#include <QTimeZone>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

// Measures the view's current title in its current font family at another size, rounding the box
// outwards to whole points. Call it after updateTitle, since both the title and the family are
// read from the view.
double fontTitleHeight(const QVFontMenuItemView &view, double points)
{
    QFont face(view.titleView()->titleFont().family());
    face.setPointSizeF(points);
    return QFontMetricsF(face).boundingRect(view.title()).toAlignedRect().height();
}

// A pop-up button whose menu holds font items for `names`, open, with none highlighted.
struct FontMenu
{
    ZARNPopUpButton button;
    // The views belong to their actions, because QWidgetAction owns its default widget; these are
    // plain pointers for the tests to use.
    QList<QVFontMenuItemView *> views;
    QStringList chosen;

    explicit FontMenu(const QStringList &names)
    {
        // Takes index 0 in the button, so the font at position i in `views` is item i + 1 there.
        button.addItemWithTitle(QStringLiteral("Default"));
        for (const QString &name : names) {
            auto *action = new QWidgetAction(button.menu());
            action->setText(name);
            auto *view = new QVFontMenuItemView(QRect(0, 0, 200, 32));
            view->setAction(action);
            view->setPopUpButton(&button);
            view->updateTitle(name, QApplication::font());
            action->setDefaultWidget(view);
            button.addItem(action);
            QObject::connect(action, &QAction::triggered, [this, name] { chosen << name; });
            views << view;
        }
        // popup() returns at once where exec() would wait for a choice, so the test can go on and
        // drive the open menu.
        button.menu()->popup(QPoint(10, 10));
    }
    QMenu *menu() { return button.menu(); }
    QAction *action(int i) { return views[i]->action(); }
};

} // namespace

TEST(QVFontMenuItemView, TheNameShrinksToFitTheItem)
{
    QVFontMenuItemView view(QRect(0, 0, 200, 32));
    QFont large = QApplication::font();
    // Too large for an item 32 high, and fractional so that the cut to whole points shows.
    large.setPointSizeF(40.7);
    view.updateTitle(QStringLiteral("Palatino"), large);
    const double size = view.titleView()->titleFont().pointSizeF();
    EXPECT_EQ(size, std::trunc(size)) << "whole points";
    EXPECT_LT(size, 40);
    // Together with the next check this pins the size from both sides: it fits into 32 - 4 = 28
    // points and one point more does not, so it is the largest whole size that fits.
    EXPECT_LE(fontTitleHeight(view, size), 28) << "the item's height less 4";
    EXPECT_GT(fontTitleHeight(view, size + 1), 28) << "no smaller than needed";
    const QRectF box = view.titleBoundingBox();
    EXPECT_EQ(box.x(), 25.0);
    EXPECT_EQ(view.width(), int(std::ceil(box.width() + 25.0))) << "the name's width and 50 points";

    QFont small = QApplication::font();
    small.setPointSizeF(9.6);
    view.updateTitle(QStringLiteral("Palatino"), small);
    EXPECT_EQ(view.titleView()->titleFont().pointSizeF(), 9.0) << "a font that fits keeps its whole size";
}

TEST(QVFontMenuItemView, ShrinkingStopsAtSixPointsWithALogLine)
{
    TestLogCapture log;
    // An item 8 high leaves only 8 - 4 = 4 points for the name, so shrinking reaches its lower
    // limit before the name fits.
    QVFontMenuItemView view(QRect(0, 0, 200, 8));
    QFont font = QApplication::font();
    font.setPointSizeF(13);
    view.updateTitle(QStringLiteral("Zapfino"), font);
    EXPECT_EQ(view.titleView()->titleFont().pointSizeF(), 6.0);
    // Giving up on the size does not lose the name.
    EXPECT_EQ(view.title(), "Zapfino");
    // An ASSERT, because the lines below read the first entry of the list.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(
        "Couldn't complete -[QVFontMenuItemTitleView updateTitle:font:] for title:Zapfino and font:"))
        << qPrintable(log.lines()[0]);
    EXPECT_TRUE(log.lines()[0].endsWith(".  Using system font."));
}

TEST(QVFontMenuItemView, OnlyTheHighlightedItemShowsItsSelection)
{
    FontMenu menu({QStringLiteral("Courier"), QStringLiteral("Helvetica")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.menu()));
    EXPECT_FALSE(menu.views[0]->selectionView()->isVisible()) << "hidden at first";
    menu.menu()->setActiveAction(menu.action(0));
    EXPECT_TRUE(menu.views[0]->selectionView()->isVisible());
    menu.menu()->setActiveAction(menu.action(1));
    EXPECT_TRUE(menu.views[1]->selectionView()->isVisible());
    EXPECT_FALSE(menu.views[0]->selectionView()->isVisible()) << "moving the highlight hides the other";
}

TEST(QVFontMenuItemView, AClickBlinksTheSelectionThenChooses)
{
    FontMenu menu({QStringLiteral("Courier"), QStringLiteral("Helvetica")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.menu()));
    menu.menu()->setActiveAction(menu.action(1));
    QVFontMenuItemView *item = menu.views[1];
    QTest::mouseClick(item, Qt::LeftButton);
    // The click only starts the blink. These checks run before the event loop turns again, so no
    // timer of the blink can have fired yet.
    EXPECT_TRUE(item->blinkingSelection());
    EXPECT_FALSE(item->selectionView()->isVisible()) << "off first";
    EXPECT_TRUE(menu.chosen.isEmpty());
    // This wait runs the event loop until the selection is back; the choice must still be open at
    // that moment and comes in a later turn.
    QTRY_VERIFY_WITH_TIMEOUT(item->selectionView()->isVisible(), 1000);
    EXPECT_TRUE(menu.chosen.isEmpty()) << "on again before the choice";
    QTRY_COMPARE_WITH_TIMEOUT(menu.chosen, QStringList{"Helvetica"}, 1000);
    // "Default" is item 0 and Courier item 1, so Helvetica is item 2.
    EXPECT_EQ(menu.button.selectedItemIndex(), 2);
    EXPECT_FALSE(menu.menu()->isVisible()) << "the menu closes";
}

TEST(QVFontMenuItemView, ASpaceChoosesOnlyAwayFromTyping)
{
    // A fixed instant in UTC, so the gap between the two keys is exactly the one given in the row.
    const QDateTime start(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());
    const struct
    {
        const char *name;
        Qt::Key key;
        const char *text;
        int afterMilliseconds;
        bool chooses;
    } cases[] = {
        {"a space 0.1 seconds after a key", Qt::Key_Space, " ", 100, false},
        {"a space 0.3 seconds after a key", Qt::Key_Space, " ", 300, true},
        {"Return at once", Qt::Key_Return, "\r", 10, true},
        {"a letter", Qt::Key_H, "h", 300, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        FontMenu menu({QStringLiteral("Courier")});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.menu()));
        menu.menu()->setActiveAction(menu.action(0));
        // The clock stands at the moment of the press, while the previous key is placed at
        // `start`, so the item sees exactly afterMilliseconds between them.
        TestClock clock(start.addMSecs(row.afterMilliseconds));
        QVFontMenuItemView::setPreviousKeyTime(QVTimeIntervalSinceReferenceDate(start));
        QKeyEvent press(QEvent::KeyPress, row.key, Qt::NoModifier, QString::fromLatin1(row.text));
        // Sent straight to the item and handled before the call returns, so the blink can be
        // checked at once.
        QApplication::sendEvent(menu.views[0], &press);
        EXPECT_EQ(menu.views[0]->blinkingSelection(), row.chooses);
        EXPECT_EQ(QVFontMenuItemView::previousKeyTime(), QVTimeIntervalSinceReferenceDate())
            << "every key is the previous one for the next";
        // The choice arrives only when the blink has ended, and waiting for it also keeps the menu
        // alive until then.
        if (row.chooses)
            QTRY_COMPARE_WITH_TIMEOUT(menu.chosen, QStringList{"Courier"}, 1000);
    }
}

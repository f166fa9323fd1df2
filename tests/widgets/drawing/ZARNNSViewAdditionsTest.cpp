// The view utilities: lookups in the widget tree, fitting around children, what pins a widget's
// geometry, tab pages by name, the smooth scroll that user input finishes, and text heights.

#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/windows/QVNSClipViewAdditions.h"
#include "widgets/drawing/ZARNAttributedStringHeight.h"

#include "platform/QVNotificationCenter.h"
#include "support/TestEventLoop.h"
#include "widgets/application/ZARNApplication.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ZARNNSViewAdditions;

namespace {

// The parent owns the new widget, so the tests never delete it and the pointer is valid only while
// the parent lives. The frame is in the parent's coordinates.
QWidget *framedChild(QWidget *parent, const QRect &frame, const char *name)
{
    auto *made = new QWidget(parent);
    made->setGeometry(frame);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

TEST(ZARNNSViewAdditions, SizeToFitEnclosesTheChildrenWhoKeepTheirCoordinates)
{
    QWidget container;
    QWidget *view = framedChild(&container, QRect(100, 100, 5, 5), "view");
    framedChild(view, QRect(10, 10, 20, 20), "a");
    framedChild(view, QRect(50, 5, 10, 10), "b");
    sizeToFit(view);
    // The children span x from 10 to 60 and y from 5 to 30, which is 50 by 25 starting at (10, 5).
    // The view stood at (100, 100), so its origin moves by that offset to (110, 105). As the
    // children keep their positions inside the view, they move along with it.
    EXPECT_EQ(view->geometry(), QRect(110, 105, 50, 25));
    EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("a"))->pos(), QPoint(10, 10));

    QWidget *empty = framedChild(&container, QRect(1, 2, 3, 4), "empty");
    sizeToFit(empty);
    // Without children there is nothing to fit around, so the view keeps its geometry instead of
    // collapsing to the null frame that frameOfSubviews gives.
    EXPECT_EQ(empty->geometry(), QRect(1, 2, 3, 4));
    EXPECT_TRUE(frameOfSubviews(empty).isNull());

    // A child of no size counts when fitting, not in the frame of the children.
    QWidget *mixed = framedChild(&container, QRect(0, 0, 1, 1), "mixed");
    framedChild(mixed, QRect(0, 0, 0, 0), "dot");
    framedChild(mixed, QRect(10, 10, 5, 5), "box");
    EXPECT_EQ(frameOfSubviews(mixed), QRect(10, 10, 5, 5));
    sizeToFit(mixed);
    // The empty child at the origin stretches the area to run from 0 to 15 both ways; the box
    // alone would have given (10, 10, 5, 5).
    EXPECT_EQ(mixed->geometry(), QRect(0, 0, 15, 15));
}

TEST(ZARNNSViewAdditions, TreeLookups)
{
    QScrollArea area;
    auto *content = new QWidget;
    // setWidget moves the content under the area's viewport, so the search from innermost has to
    // climb through inner, content and viewport before it meets the area.
    area.setWidget(content);
    QWidget *inner = framedChild(content, QRect(0, 0, 10, 10), "inner");
    QWidget *innermost = framedChild(inner, QRect(0, 0, 5, 5), "innermost");
    EXPECT_EQ(superviewOfClass<QScrollArea>(innermost), &area);
    EXPECT_EQ(superviewOfClass<QTabWidget>(innermost), nullptr);
    // The search starts at the parent: innermost is a QWidget itself but is not the answer.
    EXPECT_EQ(superviewOfClass<QWidget>(innermost), inner) << "the nearest";

    QWidget root;
    QWidget *first = framedChild(&root, QRect(), "first");
    framedChild(first, QRect(), "firstChild");
    framedChild(&root, QRect(), "second");
    QStringList names;
    for (const QWidget *widget : allSubviews(&root))
        names << widget->objectName();
    // Each widget comes right before its own children, and siblings follow in the order they were
    // made. The root is left out.
    EXPECT_EQ(names, (QStringList{"first", "firstChild", "second"}));
}

TEST(ZARNNSViewAdditions, NextViewAtPointIsTheSiblingBehind)
{
    QWidget parent;
    // Qt stacks a later sibling above the earlier ones, so the order of these three calls makes
    // bottom, middle and top what their names say.
    QWidget *bottom = framedChild(&parent, QRect(0, 0, 100, 100), "bottom");
    QWidget *middle = framedChild(&parent, QRect(0, 0, 50, 50), "middle");
    QWidget *top = framedChild(&parent, QRect(0, 0, 100, 100), "top");
    // Showing the parent makes the children visible too; the hidden middle is passed over further
    // down.
    parent.show();
    EXPECT_EQ(nextViewAtPoint(top, QPoint(10, 10)), middle);
    // Middle covers only 50 by 50, so at (70, 70) the next widget behind top is bottom.
    EXPECT_EQ(nextViewAtPoint(top, QPoint(70, 70)), bottom);
    middle->hide();
    EXPECT_EQ(nextViewAtPoint(top, QPoint(10, 10)), bottom);
    EXPECT_EQ(nextViewAtPoint(bottom, QPoint(10, 10)), &parent) << "the bottom-most answers the parent";
    EXPECT_EQ(nextViewAtPoint(&parent, QPoint(10, 10)), nullptr);
}

TEST(ZARNNSViewAdditions, RemovingLayoutsAndFixedSizes)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("OK"));
    // Adding the button to an installed layout makes it a child of the window. That parentage has
    // to outlive the layout, or the button would vanish from the window.
    layout->addWidget(button);
    window.resize(200, 100);
    // The layout places the button when the window is shown, so the geometry is read only after
    // this.
    window.show();
    const QRect placed = button->geometry();
    EXPECT_TRUE(removeAllConstraints(&window));
    EXPECT_EQ(window.layout(), nullptr);
    EXPECT_EQ(button->parentWidget(), &window);
    window.resize(300, 300);
    EXPECT_EQ(button->geometry(), placed) << "nothing lays it out any more";
    // The answer tells whether anything was removed, so a second call says false.
    EXPECT_FALSE(removeAllConstraints(&window));

    // Qt fixes a width by setting the minimum and the maximum both to 50. Height is not pinned, so
    // asking for it removes nothing. Removing the width has to restore both limits to Qt's
    // defaults, 0 and QWIDGETSIZE_MAX.
    button->setFixedWidth(50);
    EXPECT_FALSE(removeConstraintsWithAttribute(button, ZARNLayoutAttribute::height));
    EXPECT_TRUE(removeConstraintsWithAttribute(button, ZARNLayoutAttribute::width));
    EXPECT_EQ(button->minimumWidth(), 0);
    EXPECT_EQ(button->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_FALSE(removeConstraintsWithAttribute(button, ZARNLayoutAttribute::width));
}

TEST(ZARNNSViewAdditions, TabPagesByIdentifier)
{
    QTabWidget tabs;
    auto *register_ = new QWidget;
    // The page is found by its object name, "register", not by the tab's label, "Register".
    register_->setObjectName(QStringLiteral("register"));
    tabs.addTab(register_, QStringLiteral("Register"));
    EXPECT_EQ(tabViewItemWithIdentifier(&tabs, QStringLiteral("register")), register_);
    EXPECT_EQ(tabViewItemWithIdentifier(&tabs, QStringLiteral("schedules")), nullptr);
}

TEST(QVNSClipViewAdditions, SmoothScrollReachesItsTargetAndUserInputFinishesItAtOnce)
{
    QScrollArea area;
    auto *content = new QWidget;
    // The content is far taller than the area, so the bar's range reaches past 900 and no target
    // below is cut short.
    content->resize(200, 3000);
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    QScrollBar *bar = area.verticalScrollBar();

    QVNSClipViewAdditions::smoothScrollToPoint(&area, QPoint(0, 300));
    EXPECT_TRUE(QVNSClipViewAdditions::isSmoothScrolling(&area));
    // The scroll advances in the event loop, so the test has to spin it until the scroll reports
    // its end.
    EXPECT_TRUE(TestSpinEventLoop(2000, [&] { return !QVNSClipViewAdditions::isSmoothScrolling(&area); }));
    EXPECT_EQ(bar->value(), 300);

    QVNSClipViewAdditions::smoothScrollToPoint(&area, QPoint(0, 900));
    QVNSClipViewAdditions::smoothScrollToPoint(&area, QPoint(0, 600)); // replaces the first
    QVNotificationCenter::defaultCenter().postNotification(ZARNApplicationUserInputNotification);
    // No event loop has run since the notification was posted, so the jump to the target happens
    // inside the post itself. The value is the second target, 600, not 900.
    EXPECT_EQ(bar->value(), 600);
    EXPECT_FALSE(QVNSClipViewAdditions::isSmoothScrolling(&area));
    // Gives a timer left over from the replaced scroll the chance to fire and move the bar.
    TestSpinEventLoop(50);
    EXPECT_EQ(bar->value(), 600) << "nothing of the first scroll goes on";

    smoothScrollPoint(content, QPoint(0, 0));
    EXPECT_TRUE(QVNSClipViewAdditions::isSmoothScrolling(&area)) << "found from a widget inside";
    QVNSClipViewAdditions::cancelSmoothScrollToPoint(&area);
    // Cancelling does not stop the bar where it is: it goes from 600 straight to the target, 0.
    EXPECT_EQ(bar->value(), 0);
}

TEST(ZARNAttributedStringHeight, MeasuresEachTextAloneAndBoundsItsHeight)
{
    const float line = ZARNAttributedStringHeight(QStringLiteral("One line"), 300);
    EXPECT_GT(line, 5);
    const float styled =
        ZARNAttributedStringHeight(QStringLiteral("<p style=\"font-size:40pt\">Big</p>"), 300);
    // The text is measured as rich text with its own font size; markup counted as plain characters
    // would not give this height.
    EXPECT_GT(styled, 2 * line);
    const float tall = ZARNAttributedStringHeight(QStringLiteral("word ").repeated(20000), 50);
    EXPECT_EQ(tall, ZARNAttributedStringMaximumHeight);
    // The equality is exact on purpose: a font size or width left over from the 40-point text or
    // the 50-wide column would change the result.
    EXPECT_EQ(ZARNAttributedStringHeight(QStringLiteral("One line"), 300), line) << "no trace of the others";
}

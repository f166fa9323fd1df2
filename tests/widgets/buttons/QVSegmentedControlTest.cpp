// The segmented control: one selected segment at a time found by its tag, the user's choice told by
// tag, and the single-segment cell that draws its segment one point wider; and the buttons' picture
// operations and the button that assistive technology does not see.

#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/buttons/QVNSButtonAdditions.h"
#include "widgets/buttons/ZARNButtonNoAccessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

// Tags and indexes coincide here (0 to 3), which keeps the basic cases simple; the test of the key
// equivalents uses tags that differ from the indexes.
TEST(QVSegmentedControl, SegmentsAreFoundAndChosenByTag)
{
    QVSegmentedControl control;
    const struct
    {
        const char *label;
        int tag;
    } segments[] = {{"Register", 0}, {"Reconcile", 1}, {"Schedules", 2}, {"Summaries", 3}};
    for (const auto &segment : segments)
        control.addSegment(QString::fromLatin1(segment.label), segment.tag);
    control.show();
    EXPECT_EQ(control.segmentCount(), 4);
    // Adding segments selects none of them: both the index and the tag read -1 until a choice is
    // made.
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_EQ(control.selectedSegmentTag(), -1);
    EXPECT_EQ(control.segmentWithTag(2), 2);
    EXPECT_EQ(control.segmentWithTag(10), -1);

    EXPECT_TRUE(control.selectSegmentWithTag(3));
    EXPECT_EQ(control.selectedSegmentTag(), 3);
    EXPECT_FALSE(control.selectSegmentWithTag(11));
    EXPECT_EQ(control.selectedSegmentTag(), 3) << "an unknown tag changes nothing";

    // The spy is made after the program's own selections above, so its count covers just the click
    // and the last call.
    QSignalSpy chosen(&control, &QVSegmentedControl::segmentSelected);
    // Segment buttons are found by object name, "segment" followed by the index, so "segment1" is
    // the second one. Renaming them in the control breaks this lookup.
    QToolButton *reconcile = control.findChild<QToolButton *>("segment1");
    ASSERT_NE(reconcile, nullptr);
    EXPECT_EQ(reconcile->accessibleName(), "Reconcile");
    QTest::mouseClick(reconcile, Qt::LeftButton);
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_FALSE(control.segmentButton(3)->isChecked()) << "one segment at a time";
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1);
    // Selecting from code moves the selection without sending the signal, so a receiver can set
    // the segment in turn without being called again.
    control.setSelectedSegment(0);
    EXPECT_EQ(chosen.count(), 1) << "the program's choice is not the user's";
}

// Segments that share a tag: the first of them answers for it, and is the one selected by it,
// however many come after.
TEST(QVSegmentedControl, TheFirstSegmentOfASharedTagAnswersForIt)
{
    // Here `tag` is the one looked up and `first` the index expected for it. In "every other", tag
    // 8 stands at indexes 1, 3, 5 and so on, so the answer is 1. The sixteen nines are built with
    // parentheses, since braces would make a list of just 16 and 9.
    const struct
    {
        const char *name;
        std::vector<int> tags;
        int tag;
        int first;
    } cases[] = {
        {"two at the end", {0, 1, 2, 2}, 2, 2},
        {"the first and the last", {4, 1, 2, 3, 5, 6, 7, 4}, 4, 0},
        {"every segment", std::vector<int>(16, 9), 9, 0},
        {"every other", {3, 8, 3, 8, 3, 8, 3, 8, 3, 8, 3, 8}, 8, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVSegmentedControl control;
        // The label takes the count before the segment is added, so the names run from "Segment
        // 0".
        for (const int tag : c.tags)
            control.addSegment(QStringLiteral("Segment %1").arg(control.segmentCount()), tag);
        EXPECT_EQ(control.segmentWithTag(c.tag), c.first);
        EXPECT_TRUE(control.selectSegmentWithTag(c.tag));
        EXPECT_EQ(control.selectedSegment(), c.first);
    }
}

TEST(QVSegmentedControl, TheSingleSegmentCellDrawsOnePointWider)
{
    // Just the width changes, from 40 to 41; the origin (3, 2) and the height 20 have to stay as
    // given.
    const QRect frame(3, 2, 40, 20);
    EXPECT_EQ(TLMSegmentedCell().drawingFrameForSegment(0, frame), frame);
    EXPECT_EQ(TLMSingleSegmentedCell().drawingFrameForSegment(0, frame), QRect(3, 2, 41, 20));

    QVSegmentedControl standard;
    QVSegmentedControl single;
    // The control takes ownership of the cell. It is set before the segment is added, so the
    // segment is made with the wider cell already in place.
    single.setCell(std::make_unique<TLMSingleSegmentedCell>());
    for (QVSegmentedControl *control : {&standard, &single}) {
        control->addSegment(QStringLiteral("All Accounts"), 10);
        control->show();
    }
    // The two controls differ in nothing but the cell, so the extra point in the size hint must
    // come from it.
    EXPECT_EQ(single.segmentButton(0)->sizeHint().width(), standard.segmentButton(0)->sizeHint().width() + 1);
    single.cell().setBackgroundColor(Qt::yellow);
    EXPECT_EQ(single.cell().backgroundColor(), QColor(Qt::yellow));
    // The background is kept, not painted.
    const QImage drawn = single.grab().toImage();
    EXPECT_NE(drawn.pixelColor(drawn.width() / 2, 1), QColor(Qt::yellow));
}

// Colours alone can't show that a picture was taken again, because the new one looks the same. The
// icon's cache key tells them apart: it differs for a new icon and is shared by copies of the same
// one.
TEST(QVNSButtonAdditions, PicturesAreTakenAgainOnlyWhenThereIsOne)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    QPixmap other(16, 16);
    other.fill(Qt::blue);
    const QIcon alternate(other);

    QPushButton bare;
    // The button has an alternate image but no icon. Both operations must then do nothing, and in
    // particular must not put the alternate in the icon's place.
    QVNSButtonAdditions::setAlternateImage(&bare, alternate);
    QVNSButtonAdditions::recacheImage(&bare);
    QVNSButtonAdditions::redisplayImage(&bare);
    EXPECT_TRUE(bare.icon().isNull());
    EXPECT_EQ(QVNSButtonAdditions::alternateImage(&bare).cacheKey(), alternate.cacheKey())
        << "left untouched";

    QPushButton pictured;
    pictured.setIcon(QIcon(picture));
    QVNSButtonAdditions::setAlternateImage(&pictured, alternate);
    // Read before the call, since the key of the old icon is gone once the button holds a new one.
    const qint64 before = pictured.icon().cacheKey();
    QVNSButtonAdditions::recacheImage(&pictured);
    EXPECT_NE(pictured.icon().cacheKey(), before) << "a fresh picture";
    // Pixel (8, 8) is the middle of the 16 by 16 picture; it is still red, so the alternate's blue
    // did not slip in.
    EXPECT_EQ(pictured.icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_FALSE(QVNSButtonAdditions::alternateImage(&pictured).isNull());
    QVNSButtonAdditions::redisplayImage(&pictured);
    EXPECT_EQ(pictured.icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
}

TEST(ZARNButtonNoAccessibility, IsHiddenFromAssistiveTechnology)
{
    QWidget window;
    auto *hidden = new ZARNButtonNoAccessibility(&window);
    auto *seen = new QPushButton(QStringLiteral("Deposit"), &window);
    // The window has to be shown first: Qt reports a widget that is not shown as invisible too,
    // and the ordinary button would then look the same as the hidden one.
    window.show();
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(hidden)->state().invisible);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(seen)->state().invisible);
    EXPECT_TRUE(hidden->accessibilityIsIgnored());
}

// A binding is keyed by the character and its modifiers together, and leads to a tag. The tags 0,
// 3 and 5 sit at indexes 0, 1 and 2, so mixing up tag and index would show.
TEST(QVSegmentedControl, KeyEquivalentsBindOnceAndFireOnlyOnAChange)
{
    QVSegmentedControl control;
    // With no segments at all, even tag 0 is not found, and the answer is -1 rather than index 0.
    EXPECT_EQ(control.segmentWithTag(0), -1) << "no segments";
    for (int tag : {0, 3, 5})
        control.addSegment(QString::number(tag), tag);

    // Ctrl+1 is bound to tag 3 and then to tag 5, and the later call wins. Ctrl+Shift+1 is a
    // separate binding and leaves it alone.
    control.setKeyEquivalent("1", Qt::ControlModifier, 3);
    control.setKeyEquivalent("1", Qt::ControlModifier, 5);
    control.setKeyEquivalent("1", Qt::ControlModifier | Qt::ShiftModifier, 0);
    control.setKeyEquivalent("a", Qt::ControlModifier, 3);
    EXPECT_EQ(control.segmentTagForKeyEquivalent("1", Qt::ControlModifier), 5) << "rebinding replaces";
    EXPECT_EQ(control.segmentTagForKeyEquivalent("1", Qt::ControlModifier | Qt::ShiftModifier), 0);
    EXPECT_EQ(control.segmentTagForKeyEquivalent("A", Qt::ControlModifier), 3) << "letter case ignored";
    EXPECT_EQ(control.segmentTagForKeyEquivalent("1", Qt::AltModifier), -1);
    EXPECT_EQ(control.segmentTagForKeyEquivalent("1", Qt::ControlModifier | Qt::KeypadModifier), 5)
        << "the keypad is not a modifier of its own";

    QSignalSpy chosen(&control, &QVSegmentedControl::segmentSelected);
    // False means that no binding matched, so the caller can pass the key on.
    EXPECT_FALSE(control.performKeyEquivalent("2", Qt::ControlModifier));
    EXPECT_TRUE(control.performKeyEquivalent("1", Qt::ControlModifier));
    EXPECT_EQ(control.selectedSegmentTag(), 5);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 5);
    // The return value says that the key was recognised, not that the selection moved, so it is
    // true again although the segment was already selected.
    EXPECT_TRUE(control.performKeyEquivalent("1", Qt::ControlModifier)) << "already selected";
    EXPECT_EQ(chosen.count(), 1) << "and nothing sent again";
}

TEST(QVSegmentedControl, AKeyEquivalentWorksOnlyInTheActiveWindow)
{
    QWidget window;
    window.setObjectName("segmentWindow");
    auto *control = new QVSegmentedControl(&window);
    control->setObjectName("segments");
    for (int tag : {0, 1, 2})
        control->addSegment(QString::number(tag), tag);
    // Ctrl+2 leads to tag 1, a number other than the digit, so the result can't come from reading
    // the digit as a tag.
    control->setKeyEquivalent("2", Qt::ControlModifier, 1);
    QWidget other;
    other.setObjectName("otherWindow");
    window.show();
    other.show();

    QApplication::setActiveWindow(&other);
    // Lets the change of active window be delivered before the key is sent, since the outcome
    // depends on which window is active.
    QApplication::processEvents();
    QTest::keyClick(&other, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(control->selectedSegmentTag(), -1) << "another window is active";

    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    // The key goes to the window and not to the control, so it works without the control having
    // the focus.
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(control->selectedSegmentTag(), 1);
}

TEST(QVSegmentedControl, TheOpaqueCellSaysSo)
{
    EXPECT_FALSE(TLMSegmentedCell().isOpaque());
    EXPECT_TRUE(ZARNOpaqueSegmentedCell().isOpaque());
}

// The split view's divider, and the floating progress window's placement and width.

#include "widgets/windows/QVSplitView.h"
#include "widgets/windows/TLMFloatingProgressController.h"

#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

TEST(QVSplitView, DividerThickness)
{
    QVSplitView split;
    EXPECT_EQ(split.dividerThickness(), 7.0);
    EXPECT_EQ(split.handleWidth(), 7);
    // The thickness is a floating-point value while Qt's handle width is an integer, and setting
    // the first has to carry over to the second.
    split.setDividerThickness(1.0);
    EXPECT_EQ(split.handleWidth(), 1);
}

TEST(TLMFloatingProgressController, CentredOnItsParentAndHiddenAgain)
{
    QWidget parent;
    parent.setGeometry(100, 120, 600, 400);
    parent.show();
    TLMFloatingProgressController progress;
    // Until it is placed, the window sits at this marker origin. The first start() then centres it
    // on the parent.
    EXPECT_EQ(progress.window()->pos(), TLMFloatingProgressController::unplacedOrigin);
    progress.setMessage(QStringLiteral("Saving Document"));
    progress.setParentWindow(&parent);
    progress.start();
    QWidget *window = progress.window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &parent);
    // QRect::center() works in integers, so an even or odd size can shift a centre by one point,
    // and a difference of 1 is accepted.
    EXPECT_LE(std::abs(window->geometry().center().x() - parent.frameGeometry().center().x()), 1);
    EXPECT_LE(std::abs(window->geometry().center().y() - parent.frameGeometry().center().y()), 1);

    const QPoint placed = window->pos();
    progress.stop();
    EXPECT_FALSE(window->isVisible());
    // Stopping also detaches the window from its parent, so the parent's destruction cannot take
    // the progress window with it.
    EXPECT_EQ(window->parentWidget(), nullptr);
    progress.start();
    EXPECT_EQ(window->pos(), placed) << "a placed window stays placed";
    progress.stop();
}

// A centre that falls on half a point is made integral: the origin goes down to the whole point
// on both axes (x 100 + 401 / 2, y 120 + 359 / 2).
TEST(TLMFloatingProgressController, CentredOriginIsRoundedDownToWholePoints)
{
    QWidget parent;
    // Against the 200 by 41 window, this size leaves 401 across and 359 down. Both are odd, so
    // half of each falls between two points.
    parent.setGeometry(100, 120, 601, 400);
    parent.show();
    TLMFloatingProgressController progress;
    // The size has to be set before start(), because the centring works from the size the window
    // has at that moment.
    progress.window()->resize(200, 41);
    progress.setParentWindow(&parent);
    progress.start();
    EXPECT_EQ(progress.window()->pos(), QPoint(300, 299));
    progress.stop();
}

TEST(TLMFloatingProgressController, LongerMessageWidensTheWindowByTheFieldsGrowth)
{
    TLMFloatingProgressController progress;
    progress.setMessage(QStringLiteral("Saving"));
    auto *field = progress.window()->findChild<QLabel *>(QStringLiteral("messageField"));
    ASSERT_NE(field, nullptr);
    // Both widths are taken after a first message, so the comparison below measures only the
    // growth from the short message to the long one.
    const int windowWidth = progress.window()->width(), fieldWidth = field->width();
    progress.setMessage(QStringLiteral("Rebuilding the summary of every account"));
    EXPECT_GT(field->width(), fieldWidth);
    EXPECT_EQ(progress.window()->width() - windowWidth, field->width() - fieldWidth);

    // An origin set by the caller counts as a placement, so starting keeps it and does not centre
    // the window.
    progress.setWindowOrigin(QPoint(40, 50));
    // This returns at once and leaves the window modal, and the modality lasts until stopModal().
    progress.startModal();
    EXPECT_EQ(progress.window()->pos(), QPoint(40, 50));
    EXPECT_TRUE(progress.window()->isModal());
    progress.stopModal();
    EXPECT_FALSE(progress.window()->isModal());
}

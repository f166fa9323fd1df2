// The self-sizing tab view: the window takes the height of a pane's children or the size of a custom
// view, keeping the edges its resize mode names, and tab labels make room for their images.

#include "widgets/windows/ZARNTabView.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// A window holding a 400 × 200 tab view with 10 points of border (5 above and 5 below the panes).
struct TabWindow
{
    // Declared first because the tab view is constructed with its address as parent, and it
    // deletes the tab view with itself.
    QWidget window;
    ZARNTabView *tabs = new ZARNTabView(&window);

    TabWindow()
    {
        window.setGeometry(100, 100, 400, 200);
        // With 5 points above and below, a pane has 200 - 10 = 190 points of height. The sizes of
        // the custom views further down are written as sums on this base.
        tabs->setContentsMargins(0, 5, 0, 5);
        tabs->setGeometry(0, 0, 400, 200);
        // A first item, so that the items the tests add later are ones to switch to.
        tabs->addTabViewItem(std::make_unique<ZARNTabViewItem>(QStringLiteral("first")));
        window.show();
    }
};

class Recorder : public ZARNTabViewDelegate
{
public:
    // Holds the page that is current at the moment of the call. A delegate told too early would
    // leave the old page here.
    QList<QWidget *> currentPages;
    void tabViewReallyDidSelectTabViewItem(ZARNTabView *tabView, ZARNTabViewItem *) override
    {
        currentPages.append(tabView->currentWidget());
    }
};

} // namespace

TEST(ZARNTabView, WindowFrameKeepsTheEdgesOfItsResizeMode)
{
    // A window at (100, 100) of 300 × 200 growing by 100 × 50; y points down.
    struct Case
    {
        // Bits that combine: 1 keeps the top edge, 2 centres vertically, 16 centres horizontally
        // and 32 keeps the right edge. With none set for a direction, the bottom or the left edge
        // stays. Mode 2 moves the top up by half of 50, to 75; mode 32 moves the left edge by the
        // full 100, to 0.
        quint64 mode;
        QRect frame;
    } const cases[] = {
        {0, {100, 50, 400, 250}},  // bottom and left edges stay
        {1, {100, 100, 400, 250}}, // top edge stays
        {2, {100, 75, 400, 250}},  // centred vertically
        {3, {100, 100, 400, 250}}, // the top edge wins over centring
        {16, {50, 50, 400, 250}},  // centred horizontally
        {17, {50, 100, 400, 250}}, // the initial mode
        {32, {0, 50, 400, 250}},   // right edge stays
        {48, {0, 50, 400, 250}},   // the right edge wins over centring
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZARNTabView::windowFrameAfterSizeChange({100, 100, 300, 200}, 100, 50, c.mode), c.frame)
            << "mode " << c.mode;
    // Half of 5 on each side gives edges at 97.5 and 402.5. Rounded outward they are 97 and 403, a
    // width of 306 instead of 305.
    EXPECT_EQ(ZARNTabView::windowFrameAfterSizeChange({100, 100, 300, 200}, 5, 0, 16),
              QRect(97, 100, 306, 200))
        << "a half point is made whole outward";
}

TEST(ZARNTabView, APaneTakesItsChildrenHeightAndMarginsWithTheTopEdgeFixed)
{
    TabWindow tabs;
    ZARNTabViewItem *pane =
        tabs.tabs->addTabViewItem(std::make_unique<ZARNTabViewItem>(QStringLiteral("pane")));
    // The children span 200 points: tops at 30 and 210, the lower one 20 high.
    auto *upper = new QLineEdit(pane->view());
    // The gap of 30 above this field is not kept: after the fit it sits at 15, the upper part of
    // the 35 points of margins, with the other 20 below the lower field.
    upper->setGeometry(10, 30, 100, 20);
    auto *lower = new QLineEdit(pane->view());
    lower->setGeometry(10, 210, 100, 20);

    tabs.tabs->selectTabViewItem(pane);
    EXPECT_EQ(tabs.tabs->height(), 245) << "200 of children, 10 of border and 35 of margins";
    // The window grows by the same 45 points as the tab view, and downwards, since the top edge
    // stays at 100.
    EXPECT_EQ(tabs.window.geometry(), QRect(100, 100, 400, 245));
    EXPECT_EQ(upper->y(), 15);
    // The contents are 245 - 10 = 235 high. The lower field moves up with the upper one by 15, to
    // 195, and ends at 215, which leaves 20.
    EXPECT_EQ(lower->y() + lower->height(), tabs.tabs->contentsRect().height() - 20);
    EXPECT_EQ(tabs.tabs->currentWidget(), pane->view());
}

TEST(ZARNTabView, APaneWithoutChildrenChangesNothing)
{
    TabWindow tabs;
    ZARNTabViewItem *empty =
        tabs.tabs->addTabViewItem(std::make_unique<ZARNTabViewItem>(QStringLiteral("empty")));
    // With no children there is no height to take over, so both frames stay as they were while the
    // selection still changes.
    tabs.tabs->selectTabViewItem(empty);
    EXPECT_EQ(tabs.window.geometry(), QRect(100, 100, 400, 200));
    EXPECT_EQ(tabs.tabs->geometry(), QRect(0, 0, 400, 200));
    EXPECT_EQ(tabs.tabs->currentWidget(), empty->view());
}

TEST(ZARNTabView, ACustomViewSizesTheWindowAndTakesThePaneAfterTheFit)
{
    // The initial mode resizes the window for the custom view. Mode 0 leaves the window's frame
    // alone here, although windowFrameAfterSizeChange does give a grown frame for it.
    for (const quint64 mode : {quint64(17), quint64(0)}) {
        TabWindow tabs;
        Recorder recorder;
        tabs.tabs->setDelegate(&recorder);
        tabs.tabs->setWindowResizeMode(mode);
        ZARNTabViewItem *item =
            tabs.tabs->addTabViewItem(std::make_unique<ZARNTabViewItem>(QStringLiteral("c")));
        auto *custom = new QWidget;
        // 100 wider and 50 higher than the pane's 400 × 190, so the window has to grow by just
        // that.
        custom->resize(400 + 100, 190 + 50);
        auto *field = new QLineEdit(custom);
        item->setCustomView(custom);
        item->setInitialFirstResponder(field);
        QApplication::setActiveWindow(&tabs.window);

        tabs.tabs->selectTabViewItem(item);
        // In mode 17 the extra 100 points of width are split evenly, moving x from 100 to 50, and
        // the extra 50 of height go below the fixed top.
        const QRect expected = mode == 0 ? QRect(100, 100, 400, 200) : QRect(50, 100, 500, 250);
        EXPECT_EQ(tabs.window.geometry(), expected) << "mode " << mode;
        EXPECT_EQ(tabs.tabs->currentWidget(), custom);
        EXPECT_EQ(item->view(), custom);
        EXPECT_EQ(recorder.currentPages, QList<QWidget *>{custom}) << "told once the custom view is in place";
        EXPECT_EQ(item->initialFirstResponder(), field);
        // The identifier is the string given to the item's constructor; one that no item has finds
        // nullptr.
        EXPECT_EQ(ZARNNSViewAdditions::tabViewItemWithIdentifier(tabs.tabs, QStringLiteral("c")), item);
        EXPECT_EQ(ZARNNSViewAdditions::tabViewItemWithIdentifier(tabs.tabs, QStringLiteral("d")), nullptr);
    }
}

TEST(ZARNTabView, ACustomViewFitNearTheScreenBottomPullsTheWindowUp)
{
    TabWindow tabs;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // At 200 points high the window still fits, ending 51 points above the last row of the screen.
    // Grown to 300 with its top fixed it would end 49 points below it, so the fit has to move it
    // up.
    tabs.window.move(100, screen.bottom() - 250);
    ZARNTabViewItem *item = tabs.tabs->addTabViewItem(std::make_unique<ZARNTabViewItem>(QStringLiteral("c")));
    auto *custom = new QWidget;
    custom->resize(400, 190 + 100);
    item->setCustomView(custom);
    tabs.tabs->selectTabViewItem(item);
    EXPECT_EQ(tabs.window.frameGeometry().bottom(), screen.bottom());
    EXPECT_EQ(tabs.window.height(), 300);
}

TEST(ZARNTabViewItem, ALabelMakesRoomForItsImageBeforeTheText)
{
    ZARNTabViewItem item(QStringLiteral("general"));
    item.setLabel(QStringLiteral("General"));
    EXPECT_EQ(item.sizeOfLabel({60, 20}), QSizeF(60, 20)) << "no image";
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    item.setImage(image);
    // The label widens by its own height plus 2, here 60 + 20 + 2, and not by the image's 16.
    EXPECT_EQ(item.sizeOfLabel({60, 20}), QSizeF(82, 20));
    // The label is 4 points higher than the image: half of that puts it 2 points in from the left,
    // and it goes down by the same 2 and one more. In the 12-point rect nothing is left over, so
    // the image shrinks to 12 and moves down by one only.
    EXPECT_EQ(item.imageRectInLabelRect({10, 40, 82, 20}), QRectF(12, 43, 16, 16));
    EXPECT_EQ(item.imageRectInLabelRect({10, 40, 82, 12}), QRectF(10, 41, 12, 12)) << "a low rect";

    QImage canvas(120, 80, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the canvas before
        // pixels are read.
        QPainter painter(&canvas);
        painter.setPen(Qt::black);
        item.drawLabel(painter, {10, 40, 82, 20});
    }
    EXPECT_EQ(canvas.pixel(12, 43), qRgb(255, 0, 0));
    // The last pixel of the image, 12 + 15 across and 43 + 15 down, so both checks together show
    // it drawn at full size.
    EXPECT_EQ(canvas.pixel(27, 58), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(11, 50), qRgb(255, 255, 255)) << "nothing before the image";
    // Looks for the leftmost column with any ink, from just after the image to the label's right
    // edge at 92. It stays at -1 if no text was drawn, and then the first check below fails.
    int textLeft = -1;
    for (int x = 28; x < 92 && textLeft < 0; ++x)
        for (int y = 40; y < 60 && textLeft < 0; ++y)
            if (canvas.pixel(x, y) != qRgb(255, 255, 255))
                textLeft = x;
    EXPECT_GE(textLeft, 28) << "the text starts 18 points into the label";
    // A few points of slack, since a glyph need not start exactly at the text's origin.
    EXPECT_LT(textLeft, 32);
}

TEST(ZARNTabView, TheTabBarSelectsAndWidensImageLabels)
{
    TabWindow tabs;
    ZARNTabViewItem *second =
        tabs.tabs->addTabViewItem(std::make_unique<ZARNTabViewItem>(QStringLiteral("second")));
    second->setLabel(QStringLiteral("Second"));
    tabs.tabs->setShowsTabBar(true);
    ZARNTabBar *bar = tabs.tabs->tabBar();
    // Measured before the image is set, as the base for the widening below.
    const int plainWidth = bar->tabRect(1).width();
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    second->setImage(image);
    bar->setTabText(1, second->label()); // asks the bar for its sizes again
    // The same rule as for a label, with the height of the bar's font as the label height.
    EXPECT_EQ(bar->tabRect(1).width(), plainWidth + bar->fontMetrics().height() + 2);
    // Showing the bar adds its height to the top margin of 5, so that the panes begin below it.
    EXPECT_EQ(tabs.tabs->contentsMargins().top(), 5 + bar->sizeHint().height());
    // Choosing a tab in the bar must change the tab view's own selection too, not just the bar's.
    bar->setCurrentIndex(1);
    EXPECT_EQ(tabs.tabs->selectedTabViewItem(), second);
}

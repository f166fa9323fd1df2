// The drawer: opening on an edge of a splitter, the overlay that keeps the drawer deaf while its
// window shows a sheet, keys and full screen going to the window, and the frame's corners and greys.

#include "widgets/windows/QVDrawer.h"
#include "widgets/windows/QVDrawerFrameView.h"
#include "widgets/windows/QVDrawerView.h"
#include "widgets/windows/ZARNWindow.h"

#include "support/TestClickCounter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Draws the widget without its window background, so pixels it does not paint itself keep alpha 0
// and the tests can tell a cut corner from a filled one. The fill comes first because a new QImage
// holds undefined pixels.
QImage renderedDrawerView(QWidget *view)
{
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Stands in for the drawer's parent window. Its handler does not ignore the event, so a key that
// arrives here goes no further.
class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

// Counts paint events and draws nothing; the tests compare counts before and after a change.
class DrawerPaintCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

TEST(QVDrawer, OpensOnAnEdgeOfTheSplitterAndCloses)
{
    QSplitter splitter;
    auto *pane = new QWidget;
    splitter.addWidget(pane);
    splitter.addWidget(new QWidget);
    splitter.resize(600, 400);
    splitter.show();
    QVDrawer drawer;
    drawer.setContentView(pane);
    // Handing the pane over closes the drawer's view of it: it was visible in the shown splitter
    // and is now hidden until an edge is opened.
    EXPECT_TRUE(pane->isHidden());
    drawer.setContentSize(QSizeF(180, 400));

    // An edge sets both the splitter's orientation and the pane's place. Edge 1 gives a vertical
    // splitter with the pane at index 1, below its neighbour, while edge 3 puts it above at index
    // 0. The number 9 is no edge and opens as 0.
    const struct
    {
        unsigned edge, openEdge;
        Qt::Orientation orientation;
        int index;
    } cases[] = {
        {2, 2, Qt::Horizontal, 1}, {0, 0, Qt::Horizontal, 0}, {1, 1, Qt::Vertical, 1},
        {3, 3, Qt::Vertical, 0},   {9, 0, Qt::Horizontal, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edge);
        // The drawer is not closed between cases, so each one after the first also moves a drawer
        // that is already open.
        drawer.openOnEdge(c.edge);
        EXPECT_EQ(drawer.state(), QVDrawer::open);
        EXPECT_EQ(drawer.edge(), c.openEdge);
        EXPECT_FALSE(pane->isHidden());
        EXPECT_EQ(splitter.orientation(), c.orientation);
        EXPECT_EQ(splitter.indexOf(pane), c.index);
    }
    // This relies on the last case, which left the pane at index 0 of a horizontal splitter; only
    // then is the first size the pane's width.
    EXPECT_EQ(splitter.sizes().value(0), 180) << "the pane takes the content width";

    drawer.toggle();
    EXPECT_EQ(drawer.state(), QVDrawer::closed);
    EXPECT_TRUE(pane->isHidden());
    // Edge 2 differs from the edge 0 used before it, so reopening there shows that closing keeps
    // the latest edge.
    drawer.openOnEdge(2);
    drawer.close();
    drawer.toggle();
    EXPECT_EQ(drawer.state(), QVDrawer::open);
    EXPECT_EQ(drawer.edge(), 2u) << "reopens on the edge it was last on";
    EXPECT_EQ(splitter.indexOf(pane), 1);
}

TEST(QVDrawer, AContentSizeGivenBeforeTheSplitterIsLaidOutIsTakenOnceItIs)
{
    QSplitter splitter;
    auto *pane = new QWidget;
    splitter.addWidget(pane);
    splitter.addWidget(new QWidget);
    QVDrawer drawer;
    drawer.setContentView(pane);
    // The size and the edge are both given while the splitter is still hidden and has no real
    // sizes to share out, so the drawer must hold the width until the layout happens.
    drawer.setContentSize(QSizeF(210, 400));
    drawer.openOnEdge(0);
    splitter.resize(700, 400);
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    EXPECT_EQ(pane->width(), 210);
    // Later sizes of the window are the user's to share out: the width is not forced again.
    splitter.setSizes({300, 400});
    // The user's split gives the pane more than 210, and the window then grows. Handling events
    // afterwards gives any late resizing its chance to show before the width is compared.
    splitter.resize(800, 400);
    QApplication::processEvents();
    EXPECT_NE(pane->width(), 210);
}

// A click 1 point from the window's left edge passes the window's own sheet rule, so only the
// overlay keeps it from the drawer's control there.
TEST(QVDrawerView, DeafToTheMouseWhileTheWindowShowsASheet)
{
    ZARNWindow window;
    window.setGeometry(100, 100, 500, 300);
    auto *view = new QVDrawerView(&window);
    view->setGeometry(0, 0, 160, 300);
    auto *control = new TestClickCounter(view);
    // Spans the left edge from y 100 to 140, so the point at 1, 120 lies on it.
    control->setGeometry(0, 100, 160, 40);
    view->setDrawerParentWindow(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint nearTheEdge(1, 120);

    ZARNWindow sheet;
    sheet.resize(200, 100);
    // The sheet is only attached, never shown, so attaching alone must bring the overlay up.
    window.QVsetAttachedSheet(&sheet);
    ASSERT_NE(view->sheetOverlayView(), nullptr);
    EXPECT_EQ(view->attachedSheet(), &sheet);
    // Sent to the native window so that Qt finds the widget under the point itself. A click sent
    // straight to the control would bypass the overlay.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, nearTheEdge);
    EXPECT_EQ(control->presses, 0);

    window.QVsetAttachedSheet(nullptr);
    EXPECT_EQ(view->sheetOverlayView(), nullptr);
    // findChild also finds hidden widgets, so this proves the overlay was removed and not merely
    // hidden.
    EXPECT_EQ(view->findChild<QVDrawerOverlayView *>(), nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, nearTheEdge);
    // The same click now counts once, which shows that the point was right and that only the
    // overlay had stopped it.
    EXPECT_EQ(control->presses, 1);

    window.QVsetAttachedSheet(&sheet);
    QVDrawerView late;
    late.setDrawerParentWindow(&window);
    EXPECT_NE(late.sheetOverlayView(), nullptr) << "a sheet already up covers a drawer tied later";
    // Detached while the sheet still exists, so the window does not keep a pointer to it when the
    // locals are destroyed.
    window.QVsetAttachedSheet(nullptr);
}

TEST(QVDrawerView, KeysAndFullScreenGoToTheParentWindow)
{
    KeyRecorder window;
    QVDrawerView view;
    // A plain widget ignores key presses, so Qt passes them up to the drawer view, which hands
    // them on to the window although that is not its parent widget.
    auto *list = new QWidget(&view);
    view.setDrawerParentWindow(&window);
    EXPECT_EQ(view.nextResponder(), &window);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(list, &key);
    EXPECT_EQ(window.keys, QList<int>{Qt::Key_Delete});

    // The full screen state changes on the parent window and not on the view; the second call
    // takes it back.
    view.toggleFullScreen();
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    view.toggleFullScreen();
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
}

// The drawer here is a window of its own that never becomes active, so only the parent window's
// activation can repaint it.
TEST(QVDrawerView, RepaintsWhenItsWindowBecomesActiveOrInactive)
{
    QWidget window, other;
    QVDrawerView view;
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.resize(100, 100);
    auto *list = new DrawerPaintCounter(&view);
    list->resize(100, 100);
    view.setDrawerParentWindow(&window);
    // Both plain windows must be shown so that activation can move between them. The cast gives
    // the list a single element type.
    for (QWidget *shown : {&window, &other, static_cast<QWidget *>(&view)})
        shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();
    // The first round makes the tied window active and the second takes that away by activating
    // the other, so both directions must repaint the list.
    for (QWidget *active : {&window, &other}) {
        const int before = list->paints;
        QApplication::setActiveWindow(active);
        QApplication::processEvents();
        EXPECT_GT(list->paints, before);
    }
    view.setDrawerParentWindow(nullptr);
    const int before = list->paints;
    // The other window was the last one active, so this is a real change of activation and an
    // unchanged count means the tie is gone.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    EXPECT_EQ(list->paints, before) << "no longer tied to the window";
}

TEST(QVDrawerFrameView, RoundsTheCornersAwayFromTheWindow)
{
    QWidget pane;
    pane.resize(120, 200);
    auto *frame = new QVDrawerFrameView(&pane);
    pane.show();
    EXPECT_EQ(frame->geometry(), pane.rect()) << "fills its parent";
    // The frame is not resized by the test, so it has to follow its parent's size by itself.
    pane.resize(140, 220);
    EXPECT_EQ(frame->geometry(), pane.rect());
    const int right = 139, bottom = 219;
    // Corners are rounded on the side that faces away from the window: edge 0 rounds the left pair
    // and edge 2 the right pair. Edge 7 is kept as given but changes no corner, so it shows the
    // top pair of edge 3, and the order of these two cases matters.
    const struct
    {
        unsigned edge;
        bool topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {0, true, false, true, false}, {1, false, false, true, true}, {2, false, true, false, true},
        {3, true, true, false, false}, {7, true, true, false, false}, // past the edges: corners as they were
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edge);
        frame->setEdge(c.edge);
        EXPECT_EQ(frame->edge(), c.edge);
        const QImage image = renderedDrawerView(frame);
        // A pixel one step in from a corner is transparent only if rounding cut it off. The image
        // is 140 by 220, so the top right sample is at 138, 1.
        const auto rounded = [&](int x, int y) { return qAlpha(image.pixel(x, y)) == 0; };
        EXPECT_EQ(rounded(1, 1), c.topLeft);
        EXPECT_EQ(rounded(right - 1, 1), c.topRight);
        EXPECT_EQ(rounded(1, bottom - 1), c.bottomLeft);
        EXPECT_EQ(rounded(right - 1, bottom - 1), c.bottomRight);
        // The middle must be opaque, or an image with nothing painted would pass for rounded
        // corners.
        EXPECT_EQ(qAlpha(image.pixel(70, 110)), 255);
    }
}

TEST(QVDrawerFrameView, GreyerWhileTheWindowIsActive)
{
    QWidget window;
    window.resize(300, 200);
    auto *frame = new QVDrawerFrameView(&window);
    frame->setDrawerParentWindow(&window);
    QWidget other;
    window.show();
    other.show();
    // The first window comes up twice to show that the darker greys return after the lighter ones.
    const struct
    {
        QWidget *active;
        int background, border;
    } cases[] = {{&window, 204, 217}, {&other, 230, 242}, {&window, 204, 217}};
    for (const auto &c : cases) {
        QApplication::setActiveWindow(c.active);
        EXPECT_EQ(frame->backgroundColor().rgb(), qRgb(c.background, c.background, c.background));
        EXPECT_EQ(frame->borderColor().rgb(), qRgb(c.border, c.border, c.border));
        // The middle of the 300 by 200 frame lies clear of the border. qRgb has full alpha, so
        // equality also proves that the background is opaque.
        EXPECT_EQ(renderedDrawerView(frame).pixel(150, 100), qRgb(c.background, c.background, c.background));
    }
}

// The kit's window: background columns (kept while they look the same), the look kept while the
// window's own sheet has the keyboard, the click filter of a window with a sheet, the shake, sheet
// placement and attachment, and the focus walk on Tab.

#include "widgets/windows/ZARNWindow.h"
#include "widgets/windows/ZARNWindowBackground.h"

#include "support/TestClickCounter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A tile 300 points high: red above its middle band, the 2-point band green, blue below.
QImage threeBandTile()
{
    // Rows 0 to 148 are red, 149 and 150 green, 151 to 299 blue. The colour of a row in a result
    // therefore tells which part of the tile it came from.
    QImage tile(8, 300, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < tile.height(); ++row)
        for (int column = 0; column < tile.width(); ++column)
            tile.setPixel(column, row, row < 149 ? 0xffff0000 : row <= 150 ? 0xff00ff00 : 0xff0000ff);
    return tile;
}

void press(QWidget *widget, QPointF at)
{
    // Delivered straight to the widget, past the window system, so an event filter on the way
    // decides alone whether the widget sees it. The point is in the widget's own coordinates.
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Counts the palette changes that reach it.
class PaletteChangeCounter : public QWidget
{
public:
    using QWidget::QWidget;
    // Qt hands a window's new palette down to its children, so a child with this counter shows
    // whether the window's palette was really set again.
    int changes = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            ++changes;
        // Counting does not replace the normal handling of the event.
        QWidget::changeEvent(event);
    }
};

// Counts the paint events that reach it. Its highlight differs between the active and the inactive
// look, so an activation change handed to it paints it again.
class WindowPaintCounter : public QWidget
{
public:
    explicit WindowPaintCounter(QWidget *parent) : QWidget(parent)
    {
        // Without a difference between the two groups, a change of activation would give the
        // widget no reason to paint, and the tests could not see it through the count.
        QPalette colours = palette();
        colours.setColor(QPalette::Active, QPalette::Highlight, Qt::blue);
        colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::gray);
        setPalette(colours);
        setGeometry(10, 10, 50, 30);
    }
    int paints = 0;

protected:
    // Draws nothing; the tests need only the number of calls.
    void paintEvent(QPaintEvent *) override { ++paints; }
};

void paintPending()
{
    // Handling one event can post another, such as a repaint after an activation change. The extra
    // passes let those run before a test reads a count.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

} // namespace

TEST(ZARNWindowBackground, ColumnsByMode)
{
    const QImage tile = threeBandTile();
    const struct
    {
        const char *name;
        int height, mode;
        // Pairs of a row in the column and its expected colour, chosen on both sides of the places
        // where the bands meet. At height 500 the 149 red and 149 blue rows keep their size, so
        // green fills the 202 rows from 149 to 350. In mode 2 at 600, the tile's upper 150 rows
        // are stretched fourfold, and its one green row covers the last four.
        std::vector<std::pair<int, QRgb>> rows;
    } cases[] = {
        {"taller than the tile: middle band stretched",
         500,
         1,
         {{0, 0xffff0000},
          {148, 0xffff0000},
          {150, 0xff00ff00},
          {250, 0xff00ff00},
          {349, 0xff00ff00},
          {351, 0xff0000ff},
          {499, 0xff0000ff}}},
        {"lower than the tile: its top part",
         200,
         1,
         {{0, 0xffff0000}, {148, 0xffff0000}, {150, 0xff00ff00}, {199, 0xff0000ff}}},
        {"upper half stretched", 600, 2, {{0, 0xffff0000}, {580, 0xffff0000}, {599, 0xff00ff00}}},
        {"no tile", 50, 7, {{0, 0u}, {49, 0u}}},
    };
    for (const auto &c : cases) {
        const QImage column = ZARNWindowBackground::column(tile, c.height, c.mode, false, 1);
        // Fatal, because the rows read below lie inside the image only if the size is right.
        ASSERT_EQ(column.size(), QSize(8, c.height)) << c.name;
        for (const auto &[row, colour] : c.rows)
            EXPECT_EQ(column.pixel(3, row), colour) << c.name << " row " << row;
    }
    const QImage washed = ZARNWindowBackground::column(tile, 100, 1, true, 1);
    // A wash of 40 % white over pure red: green and blue rise from 0 to 0.4 × 255 = 102, and red
    // is already full.
    EXPECT_EQ(washed.pixel(0, 0), qRgb(255, 102, 102));
    // The last argument is the scale: at 2 the column has twice the tile's width and twice the
    // height asked for, in pixels.
    EXPECT_EQ(ZARNWindowBackground::column(tile, 100, 1, false, 2).size(), QSize(16, 200));
    // No height gives a null image and not an empty column.
    EXPECT_TRUE(ZARNWindowBackground::column(tile, 0, 1, false, 1).isNull());
}

TEST(ZARNWindow, InactiveWashUnlessASheetIsAttached)
{
    ZARNWindow window, other;
    window.resize(200, 100);
    window.show();
    other.show();
    QApplication::setActiveWindow(&other);
    // Taken while the other window is active. This colour and the next one are the two references
    // for the rest of the test.
    const QRgb washed = window.backgroundColumn().pixel(0, 50);
    QApplication::setActiveWindow(&window);
    const QRgb key = window.backgroundColumn().pixel(0, 50);
    EXPECT_GT(qRed(washed), qRed(key)) << "40 % white over an inactive window";
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(window.backgroundColumn().pixel(0, 50), washed) << "an inactive program washes every window";

    // The window is inactive again, so without a sheet it would show the washed colour. Attaching
    // one is enough to bring the key look back, although the sheet is not shown here.
    QApplication::setActiveWindow(&other);
    ZARNWindow sheet;
    sheet.prepareForSheetness();
    window.QVsetAttachedSheet(&sheet);
    EXPECT_EQ(window.backgroundColumn().pixel(0, 50), key) << "a window with a sheet is not washed out";
    window.QVsetAttachedSheet(nullptr);
    EXPECT_EQ(window.backgroundColumn().pixel(0, 50), washed);

    // The plain mode has no tile, so there is no column to give.
    window.setBackgroundMode(ZARNWindowBackground::Plain);
    EXPECT_TRUE(window.backgroundColumn().isNull());
}

TEST(ZARNWindow, ABackgroundThatLooksTheSameKeepsThePalette)
{
    ZARNWindow window;
    window.resize(200, 100);
    auto *child = new PaletteChangeCounter(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ZARNWindow sheet;
    sheet.prepareForSheetness();
    // Taken after showing and activating, whose own palette changes must not count.
    const int before = child->changes;
    window.QVsetAttachedSheet(&sheet);
    window.QVsetAttachedSheet(nullptr);
    EXPECT_EQ(child->changes, before) << "an active window looks the same with and without a sheet";

    // A palette set from elsewhere gives way to the tile at the next refresh.
    QPalette plain = window.palette();
    plain.setBrush(QPalette::Window, Qt::white);
    window.setPalette(plain);
    // Attaching is used here to cause a refresh. It has to notice that the palette no longer
    // carries the tile, although the look it computes for the window is unchanged.
    window.QVsetAttachedSheet(&sheet);
    // Equal cache keys mean the very same image, not just one with equal pixels.
    EXPECT_EQ(window.palette().brush(QPalette::Window).textureImage().cacheKey(),
              window.backgroundColumn().cacheKey());
    window.QVsetAttachedSheet(nullptr);
}

TEST(ZARNWindow, EndingASheetKeepsTheLookWhereTheKeyboardComesBack)
{
    const struct
    {
        const char *name;
        bool sheetHasKeyboard;
        bool washed;
    } cases[] = {
        {"the sheet had the keyboard: it goes back to the window", true, false},
        {"another window had it: the window washes out", false, true},
    };
    for (const auto &c : cases) {
        ZARNWindow window, other;
        window.resize(200, 100);
        auto *child = new PaletteChangeCounter(&window);
        window.show();
        other.show();
        QApplication::setActiveWindow(&window);
        const QRgb key = window.backgroundColumn().pixel(0, 50);
        // Allocated on its own because ending the sheet takes away its parent; the test then owns
        // it and deletes it below.
        ZARNWindow *sheet = new ZARNWindow;
        sheet->resize(100, 50);
        sheet->prepareForSheetness();
        window.QVsetAttachedSheet(sheet);
        sheet->show();
        // Decides the case. While the sheet is attached the window keeps its key look in both, so
        // what differs can only appear when the sheet ends.
        QApplication::setActiveWindow(c.sheetHasKeyboard ? sheet : &other);
        // Counted from here so that only the end of the sheet can add a palette change.
        const int before = child->changes;
        window.endAttachedSheet();
        EXPECT_EQ(window.attachedSheet(), nullptr) << c.name;
        // Never none in between, which would wash the window out and back.
        EXPECT_EQ(QApplication::activeWindow(), c.sheetHasKeyboard ? &window : &other) << c.name;
        EXPECT_FALSE(sheet->isVisible()) << c.name;
        EXPECT_EQ(sheet->parentWidget(), nullptr) << c.name;
        // Washed out means that the column no longer has the key colour. The child's count must
        // agree: it gets a new palette just in the case where the look changes.
        EXPECT_EQ(window.backgroundColumn().pixel(0, 50) != key, c.washed) << c.name;
        EXPECT_EQ(child->changes != before, c.washed) << c.name;
        delete sheet;
        // The window's own activation leaves it as it looks.
        QApplication::setActiveWindow(&window);
        EXPECT_EQ(window.backgroundColumn().pixel(0, 50), key) << c.name;
    }
}

// The keyboard going to a window's own sheet and coming back when it ends leaves the window as it
// looks; going to another window and back paints what depends on it again, and so does the end of
// a sheet for whatever was painted under it in the background look.
TEST(ZARNWindow, AWindowKeepsItsLookWhileItsOwnSheetHasTheKeyboard)
{
    const struct
    {
        const char *name;
        // Whether the keyboard goes to the window's own sheet or to the other window.
        bool ownSheet;
        bool paintedUnderTheSheet;
        bool paintedAgain;
    } cases[] = {
        {"its own sheet takes the keyboard and gives it back", true, false, false},
        {"something painted under the sheet is painted again", true, true, true},
        {"another window takes the keyboard and gives it back", false, false, true},
    };
    for (const auto &c : cases) {
        ZARNWindow window, other;
        window.resize(200, 100);
        auto *child = new WindowPaintCounter(&window);
        other.show();
        window.show();
        QApplication::setActiveWindow(&window);
        paintPending();
        const QRgb key = window.backgroundColumn().pixel(0, 50);
        auto *sheet = new ZARNWindow;
        sheet->resize(100, 50);
        sheet->prepareForSheetness();
        // The flags are passed again because setParent() with a parent alone would clear the
        // window type and turn the sheet into an embedded child.
        sheet->setParent(&window, sheet->windowFlags());
        sheet->show();
        paintPending(); // the platform's own activation of a window shown comes first
        // Showing the sheet may have activated it, so the window is made active again before the
        // base count is taken.
        QApplication::setActiveWindow(&window);
        paintPending();
        const int before = child->paints;
        QApplication::setActiveWindow(c.ownSheet ? sheet : &other);
        window.QVsetAttachedSheet(sheet);
        // Being attached is not enough for this: the sheet must also hold the keyboard. The child
        // asks through its window and gets the same answer.
        EXPECT_EQ(window.keepsKeyLookUnderSheet(), c.ownSheet) << c.name;
        EXPECT_EQ(ZARNWindow::drawsAsKey(child), c.ownSheet) << c.name;
        paintPending();
        // Taken before the forced update, so that paints caused by the activation change are told
        // apart from the one asked for next.
        const int underSheet = child->paints;
        if (c.paintedUnderTheSheet) {
            // Forces a paint while the window is inactive, which leaves the child in the
            // background look. The end of the sheet then has to paint it again.
            child->update();
            paintPending();
        }
        // Gives the keyboard to the sheet before it ends, so that each case ends a sheet that
        // holds it.
        if (!c.ownSheet)
            QApplication::setActiveWindow(sheet);
        window.endAttachedSheet();
        if (!c.ownSheet)
            QApplication::setActiveWindow(&window);
        paintPending();
        EXPECT_EQ(QApplication::activeWindow(), &window) << c.name;
        EXPECT_FALSE(window.keepsKeyLookUnderSheet()) << c.name;
        EXPECT_EQ(child->paints > before, c.paintedAgain) << c.name;
        if (c.ownSheet)
            EXPECT_EQ(underSheet, before) << c.name << ": nothing painted as the sheet takes the keyboard";
        // One paint comes from the update asked for above, and at least one more from the end of
        // the sheet.
        if (c.paintedUnderTheSheet)
            EXPECT_GE(child->paints - underSheet, 2) << c.name << ": under the sheet and when it ends";
        EXPECT_EQ(window.backgroundColumn().pixel(0, 50), key) << c.name << ": the key window's background";
        delete sheet;
    }
}

// A sheet that goes while another window has the keyboard leaves its window in the background look.
TEST(ZARNWindow, ASheetEndingElsewhereLeavesItsWindowInTheBackgroundLook)
{
    ZARNWindow window, other;
    window.resize(200, 100);
    auto *child = new WindowPaintCounter(&window);
    other.show();
    window.show();
    QApplication::setActiveWindow(&window);
    const QRgb key = window.backgroundColumn().pixel(0, 50);
    auto *sheet = new ZARNWindow;
    sheet->resize(100, 50);
    sheet->prepareForSheetness();
    sheet->setParent(&window, sheet->windowFlags());
    sheet->show();
    paintPending(); // the platform's own activation of a window shown comes first
    QApplication::setActiveWindow(sheet);
    // Attached while the sheet has the keyboard, so the window starts out keeping its key look.
    // The other window then takes the keyboard from the sheet.
    window.QVsetAttachedSheet(sheet);
    QApplication::setActiveWindow(&other);
    paintPending();
    // Taken after the keyboard has moved away and the paints it caused are done, so the rise
    // checked below belongs to the end of the sheet.
    const int before = child->paints;
    window.endAttachedSheet();
    paintPending();
    EXPECT_FALSE(window.keepsKeyLookUnderSheet());
    EXPECT_FALSE(ZARNWindow::drawsAsKey(child));
    EXPECT_GT(child->paints, before);
    EXPECT_NE(window.backgroundColumn().pixel(0, 50), key) << "washed out";
    delete sheet;
}

TEST(ZARNWindow, AHiddenWindowTakesItsLookWhenShown)
{
    const struct
    {
        const char *name;
        bool sheet;
        bool washedWhenShown;
        // The changes expected between hiding and showing again: none if the look is still right,
        // one if the window has to wash out.
        int paletteChanges;
    } cases[] = {
        {"a sheet hidden with the keyboard comes back as it went", true, false, 0},
        {"a window shown while another has the keyboard washes out", false, true, 1},
    };
    for (const auto &c : cases) {
        ZARNWindow other, window;
        window.resize(200, 100);
        // The two cases differ in this alone: a window prepared as a sheet keeps its look, a plain
        // one follows the keyboard.
        if (c.sheet)
            window.prepareForSheetness();
        auto *child = new PaletteChangeCounter(&window);
        other.show();
        window.show();
        QApplication::setActiveWindow(&window);
        const QRgb key = window.backgroundColumn().pixel(0, 50);
        const int before = child->changes;
        window.hide();
        // The keyboard moves while the window is hidden. Its look is settled when it is shown, and
        // the check after this one makes sure that nothing happens earlier.
        QApplication::setActiveWindow(&other);
        EXPECT_EQ(child->changes, before) << c.name << ": nothing is drawn again while hidden";
        window.show();
        // Read straight after show(), with no events processed in between, so the look must be
        // right from the start.
        EXPECT_EQ(window.backgroundColumn().pixel(0, 50) != key, c.washedWhenShown) << c.name;
        EXPECT_EQ(child->changes - before, c.paletteChanges) << c.name;
    }
}

TEST(ZARNWindow, ClicksIntoAWindowWithASheet)
{
    ZARNWindow parent;
    parent.resize(400, 300);
    auto *content = new TestClickCounter(&parent);
    // Covers the whole window, so a point in its coordinates is the same point in the window's.
    content->setGeometry(0, 0, 400, 300);
    parent.show();
    ZARNWindow sheet;
    sheet.resize(200, 100);
    sheet.prepareForSheetness();
    // The sheet is not shown in this test; being attached is enough to turn the filter on.
    parent.QVsetAttachedSheet(&sheet);

    const struct
    {
        const char *name;
        // The window is 400 × 300. A point 2 from the bottom edge passes and one 4 away does not;
        // in the corners 14 points from both edges passes, and 16 from the bottom does not.
        QPointF at;
        bool passes;
    } cases[] = {
        {"middle", {200, 150}, false},
        {"left strip", {1, 150}, true},
        {"right strip", {398, 20}, true},
        {"bottom strip", {200, 298}, true},
        {"above the bottom strip", {200, 296}, false},
        {"bottom left corner", {14, 286}, true},
        {"bottom right corner", {386, 286}, true},
        {"above the corner", {386, 284}, false},
    };
    for (const auto &c : cases) {
        // Compared as a difference, since the counter runs on through the cases.
        const int before = content->presses;
        press(content, c.at);
        EXPECT_EQ(content->presses - before, c.passes ? 1 : 0) << c.name;
    }
    parent.QVsetAttachedSheet(nullptr);
    const int before = content->presses;
    press(content, {200, 150});
    EXPECT_EQ(content->presses, before + 1) << "no sheet, no filter";
}

TEST(ZARNWindow, ShakeStepsAndReturn)
{
    ZARNWindow window;
    window.setGeometry(300, 200, 200, 100);
    window.show();
    const QPoint origin = window.pos();
    window.shake();
    // A second shake started halfway would take a displaced position as its origin and add seven
    // more steps.
    window.shake(); // ignored while the first runs
    const auto steps = window.findChildren<QPropertyAnimation *>();
    // Exactly seven also shows that the second call added none. It is fatal because the loop below
    // indexes the list.
    ASSERT_EQ(steps.size(), 7);
    // Offsets from the resting place, not from the step before. The swings change sides and shrink
    // by 2 each time, and the last step returns to 0.
    const int expected[] = {-20, 18, -16, 14, -12, 10, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(steps[i]->endValue().toPoint(), origin + QPoint(expected[i], 0)) << i;
        EXPECT_EQ(steps[i]->duration(), 50);
    }
    EXPECT_TRUE(window.isShaking());
    // The animations need the event loop to move on; at 50 ms for each of the seven steps this
    // takes about 350 ms.
    while (window.isShaking())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(window.pos(), origin);
}

TEST(ZARNWindow, SheetPlacementAndAttachment)
{
    ZARNWindow parent;
    parent.setGeometry(100, 120, 400, 300);
    parent.show();
    ZARNWindow first(&parent), second(&parent);
    first.resize(200, 100);
    first.prepareForSheetness();
    // Preparing a window a second time must change nothing: it is still a frameless sheet of the
    // same size.
    first.prepareForSheetness();
    EXPECT_TRUE(first.QVisSheet());
    EXPECT_TRUE(first.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(first.size(), QSize(200, 100));
    // Centred across the parent's frame, its top at the frame's top (no title bar offscreen).
    const QRect frame = parent.frameGeometry();
    const QPoint resting(frame.x() + (frame.width() - 200) / 2, frame.y());
    // The position passed in is replaced and the size kept. With the parent at x 100 and 400 wide,
    // the sheet goes to 100 + (400 - 200) / 2 = 200.
    EXPECT_EQ(first.constrainFrameToParentWindowLikeASheet(QRect(0, 0, 200, 100)),
              QRect(resting, QSize(200, 100)));
    // While the sheet is being animated the rect comes back as given; otherwise each step would be
    // pulled to the resting place.
    first.setAnimatingToSheetness(true);
    EXPECT_EQ(first.constrainFrameToParentWindowLikeASheet(QRect(0, 0, 200, 100)), QRect(0, 0, 200, 100));
    first.setAnimatingToSheetness(false);

    parent.QVsetAttachedSheet(&first);
    EXPECT_EQ(parent.attachedSheet(), &first);
    EXPECT_EQ(first.sheetParent(), &parent);
    // The sheet is not told to move here, so its new position, 150 + 100 = 250 across, has to come
    // from the parent's own move.
    parent.move(150, 120);
    const QRect moved = parent.frameGeometry();
    EXPECT_EQ(first.pos(), QPoint(moved.x() + (moved.width() - 200) / 2, moved.y()))
        << "the sheet moves along with its parent";

    second.prepareForSheetness();
    // A window holds one sheet through this call: attaching the second lets go of the first, which
    // loses its parent as well.
    parent.QVsetAttachedSheet(&second);
    EXPECT_EQ(first.parentWidget(), nullptr) << "the first sheet is no child any more";
    EXPECT_EQ(parent.sheets(), QList<ZARNWindow *>({&second}));
    parent.QVsetAttachedSheet(nullptr);
    EXPECT_TRUE(parent.sheets().isEmpty());
}

TEST(ZARNWindow, TabSkipsAHiddenFirstField)
{
    ZARNWindow window;
    auto *layout = new QVBoxLayout(&window);
    QLineEdit *fields[3];
    // A reference to the pointer, so that the assignment fills the array itself.
    for (QLineEdit *&field : fields) {
        field = new QLineEdit;
        layout->addWidget(field);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    fields[0]->hide();
    // From the last field Tab wraps round to the start, where the first field is hidden, so the
    // second must get the focus.
    fields[2]->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(fields[2], &tab);
    EXPECT_TRUE(fields[1]->hasFocus());
}

TEST(ZARNWindow, PopoverClosesWhenTheFocusLeavesIt)
{
    ZARNWindow window;
    auto *field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    // A top-level popup with no parent, so the window can only know that the focus is inside it by
    // remembering it from showPopover.
    QWidget popover(nullptr, Qt::Popup);
    auto *inside = new QLineEdit(&popover);
    popover.resize(100, 50);
    window.showPopover(&popover, QRect(0, 0, 10, 10), field, Qt::BottomEdge);
    EXPECT_TRUE(popover.isVisible());
    // Moving the focus to a control inside the popover must not close it.
    EXPECT_TRUE(window.makeFirstResponder(inside));
    EXPECT_EQ(window.popover(), &popover);

    // A refusal holds back both things: the popover stays open, and the focus change is reported
    // as failed.
    window.setPopoverShouldClose([] { return false; });
    EXPECT_FALSE(window.makeFirstResponder(field));
    EXPECT_TRUE(popover.isVisible());
    // An empty function takes the veto away, so the same request now closes the popover and
    // succeeds, and the window forgets it.
    window.setPopoverShouldClose({});
    EXPECT_TRUE(window.makeFirstResponder(field));
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(window.popover(), nullptr);
}

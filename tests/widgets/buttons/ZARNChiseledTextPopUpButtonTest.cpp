// The etched pop-up button on the offscreen platform, driven with QTest and sent events: its
// layout for a title, its three pictures, hovering, the focus and its ring, the disabled button
// handing clicks on, and the pictures drawn again on a change of screen.

#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "tests/support/TestClickCounter.h"
#include "widgets/text/TLMChiseledTextField.h"
#include "widgets/buttons/TLMChiseledTextPopUpButton.h"
#include "widgets/text/ZARNChiseledTextField.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The width of `title` in the button's title font, as the etched label lays it out.
int titleWidth(const QString &title)
{
    // Measures with a label of its own, so the expected width does not come from the button under
    // test. The font must match the button's, 11 points and bold, or the widths drift apart.
    ZARNChiseledTextField field;
    QFont font = QApplication::font();
    font.setPointSizeF(11.0);
    font.setBold(true);
    field.setFont(font);
    field.setStringValue(title);
    return field.sizeHint().width();
}

int popUpTitleHeight()
{
    ZARNChiseledTextField field;
    QFont font = QApplication::font();
    font.setPointSizeF(11.0);
    font.setBold(true);
    field.setFont(font);
    // The text is the title that the height check sets; the font has to stay the same as in
    // titleWidth.
    field.setStringValue(QStringLiteral("Balance"));
    return field.sizeHint().height();
}

// A shown, active kit window with a widget counting clicks behind a button "balanceChooser" that
// offers "Balance", "Cleared balance" and "Today's balance".
struct PopUpWindow
{
    ZARNWindow window;
    QWidget other;
    // Made before the button and thus lower in the stacking order, so it lies behind the button
    // and can receive the clicks handed on.
    TestClickCounter *behind = new TestClickCounter(&window);
    ZARNChiseledTextPopUpButton *button = new ZARNChiseledTextPopUpButton(&window);

    PopUpWindow()
    {
        behind->setObjectName(QStringLiteral("register"));
        // Covers the whole window, so each point of the button has this widget behind it.
        behind->setGeometry(0, 0, 400, 100);
        behind->setFocusPolicy(Qt::StrongFocus);
        button->setObjectName(QStringLiteral("balanceChooser"));
        for (const char *title : {"Balance", "Cleared balance", "Today's balance"})
            button->addItemWithTitle(QString::fromLatin1(title));
        button->setGeometry(40, 30, 100, 24);
        window.resize(400, 100);
        window.show();
        // Shown so that a test can make it the active window and put the button's window in the
        // background.
        other.show();
        QApplication::setActiveWindow(&window);
        // The focus starts on the widget behind, so the button begins in its idle look; with the
        // focus it would show the hover picture.
        behind->setFocus();
        button->selectItemAtIndex(0);
    }
    ZARNChiseledTextPopUpButton *chooser() const
    {
        return window.findChild<ZARNChiseledTextPopUpButton *>(QStringLiteral("balanceChooser"));
    }
    void enter()
    {
        // The event is sent straight to the button, so hovering does not depend on where the real
        // pointer is.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), chooser()->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(chooser(), &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(chooser(), &event);
    }
};

int alphaAt(const QImage &image, double x, double y)
{
    // Takes points and reads pixels: at a ratio of 2 the point (3, 12) is read at pixel (6, 24).
    // Fractions are cut off, so the point must lie inside the image.
    const double ratio = image.devicePixelRatio();
    return qAlpha(image.pixel(int(x * ratio), int(y * ratio)));
}

} // namespace

TEST(ZARNChiseledTextPopUpButton, SizesItselfToItsTitleKeepingItsRightEdge)
{
    PopUpWindow w;
    ZARNChiseledTextPopUpButton *button = w.chooser();
    ASSERT_NE(button, nullptr);
    // The empty title is included because the width formula must hold for it too, leaving just the
    // margins and the label's own width.
    for (const QString &title : {QStringLiteral("Balance"), QStringLiteral("Today's balance"), QString()}) {
        // Read anew in each round, because the width set by the previous title has moved the left
        // edge.
        const QRect before = button->geometry();
        button->setTitle(title);
        // The title gets 10 points on either side, the sum is cut to a whole number, and then 7 is
        // added and 4 taken away. A title 50 points wide gives 70, and so a button of 73.
        const int width = int(std::trunc(titleWidth(title) + 10.0 + 10.0)) + 7 - 4;
        EXPECT_EQ(button->width(), width) << title.toStdString();
        EXPECT_EQ(button->geometry().right(), before.right()) << "anchor bit 0 keeps the right edge";
        EXPECT_EQ(button->height(), 24) << "the height stays without sizeHeightToFit";
        EXPECT_EQ(button->calculatedFrame(), QRectF(0, 0, width, 24));
        EXPECT_EQ(button->image(ZARNChiseledTextPopUpButton::State::idle).deviceIndependentSize(),
                  QSizeF(width, 24));
    }

    button->selectItemAtIndex(1);
    EXPECT_EQ(button->title(), QStringLiteral("Cleared balance")) << "a selection sets the title";

    // Clearing the mask turns off bit 0, so from here on a wider title grows the button to the
    // right instead of to the left.
    button->setFrameAnchorMask(0);
    const QRect before = button->geometry();
    button->setTitle(QStringLiteral("Today's balance, all accounts"));
    EXPECT_EQ(button->x(), before.x()) << "without the anchor bit the left edge stays";
    EXPECT_GT(button->width(), before.width());

    // The option is set before the title, because it is the change of title that lays the button
    // out. The height is then the title's plus 4, where before it stayed at 24.
    button->setSizeHeightToFit(true);
    button->setTitle(QStringLiteral("Balance"));
    EXPECT_EQ(button->height(), popUpTitleHeight() + 4);
}

TEST(ZARNChiseledTextPopUpButton, ThreePicturesIdleBareHoverAndPressedOnABackground)
{
    PopUpWindow w;
    ZARNChiseledTextPopUpButton *button = w.chooser();
    using State = ZARNChiseledTextPopUpButton::State;
    const QImage idle = button->image(State::idle);
    const QImage over = button->image(State::mouseOver);
    const QImage down = button->image(State::mouseDown);
    const double middle = button->height() / 2.0;
    // The point at x = 3 lies left of the title, which starts at 6, so its alpha is that of the
    // background alone.
    EXPECT_EQ(alphaAt(idle, 3, middle), 0) << "no background while idle";
    EXPECT_GT(alphaAt(over, 3, middle), 0);
    EXPECT_GT(alphaAt(down, 3, middle), alphaAt(over, 3, middle)) << "pressed is darker";
    EXPECT_EQ(alphaAt(over, 0, 0), 0) << "the caps are rounded";
    EXPECT_GT(alphaAt(over, button->width() / 2.0, 1), 0) << "the middle fills the span";

    // The arrow sits right after the title, in the title's colour over a shadow.
    const double arrowX = 6 + titleWidth(button->title()) + 3.5;
    EXPECT_GT(alphaAt(idle, arrowX, middle - 1), 0) << "the arrow";
    EXPECT_EQ(button->shownState(), State::idle);
    EXPECT_EQ(button->shownImage(), idle);
    // The state is still idle here, so pressedImage has to be a picture of its own and not just
    // the one being shown.
    EXPECT_NE(button->pressedImage(), idle) << "held down it shows the picture darkened";
}

// Hover and focus share one look but not one rule: leaving ends the look that hovering gave, while
// the focus holds it until the window goes to the background.
TEST(ZARNChiseledTextPopUpButton, HoverFocusAndTheRingFollowTheShape)
{
    PopUpWindow w;
    ZARNChiseledTextPopUpButton *button = w.chooser();
    using State = ZARNChiseledTextPopUpButton::State;
    w.enter();
    EXPECT_TRUE(button->isMouseOver());
    EXPECT_EQ(button->shownState(), State::mouseOver);
    w.leave();
    EXPECT_EQ(button->shownState(), State::idle);

    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->isFirstResponder());
    EXPECT_EQ(button->shownState(), State::mouseOver) << "the focused look";
    w.leave();
    EXPECT_EQ(button->shownState(), State::mouseOver) << "leaving changes nothing while focused";

    const QImage mask = button->focusRingMask();
    // The hover background at this point is lighter than the pressed one and so not fully opaque.
    // Full alpha here shows that the mask has its own solid fill.
    EXPECT_EQ(alphaAt(mask, 3, button->height() / 2.0), 255) << "hard-edged";
    EXPECT_EQ(alphaAt(mask, 0, 0), 0);
    const QImage drawn = button->grab().toImage();
    const QColor ring = button->palette().color(QPalette::Highlight);
    // The leftmost column at half height is where the rounded shape touches the edge of the
    // widget, so the ring must show there.
    const QColor atEdge = drawn.pixelColor(0, button->height() / 2);
    const QColor inside = drawn.pixelColor(6, 3);
    // The ring is blended with what lies under it, hence the wide tolerance of 40 on the blue
    // value.
    EXPECT_NEAR(atEdge.blue(), ring.blue(), 40) << "the ring runs along the shape's edge";
    EXPECT_NE(inside, atEdge) << "and not across it";
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), button->grab().toImage().pixelColor(0, 0).alpha());

    // Kept from the active window for comparison, since the same state is drawn in other colours
    // once the window is inactive.
    const QImage activeIdle = button->image(State::idle);
    QApplication::setActiveWindow(&w.other);
    EXPECT_FALSE(button->isActive());
    EXPECT_EQ(button->shownState(), State::idle);
    EXPECT_NE(button->image(State::idle), activeIdle) << "the title in its inactive colours";
    // Without the focus, the hover look could come from nothing but the enter event, so the idle
    // state below is down to the inactive window.
    button->clearFocus();
    w.enter();
    EXPECT_EQ(button->shownState(), State::idle) << "no hover in a window that is not key";
    QApplication::setActiveWindow(&w.window);
    EXPECT_TRUE(button->isActive());
}

TEST(ZARNChiseledTextPopUpButton, ADisabledButtonIgnoresHoverAndFocusAndHandsClicksOn)
{
    PopUpWindow w;
    ZARNChiseledTextPopUpButton *button = w.chooser();
    using State = ZARNChiseledTextPopUpButton::State;
    // The button is given the focus first, so that disabling it has something to take away.
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->isFirstResponder());
    const QImage enabledIdle = button->image(State::idle);

    // This is the button's own switch, separate from QWidget::setEnabled, so isEnabled still
    // answers true. Code that needs to know whether the button can be used must not rely on
    // isEnabled.
    button->setButtonEnabled(false);
    EXPECT_TRUE(button->isEnabled()) << "the widget stays enabled";
    EXPECT_FALSE(button->isFirstResponder());
    EXPECT_FALSE(button->hasFocus());
    EXPECT_EQ(button->shownState(), State::idle);
    EXPECT_NE(button->image(State::idle), enabledIdle) << "the title in its disabled colour";

    w.enter();
    EXPECT_FALSE(button->isMouseOver());
    EXPECT_EQ(button->shownState(), State::idle);
    // The walk starts from the widget behind, so a single Tab would reach the button if it still
    // took part.
    w.behind->setFocus();
    QTest::keyClick(w.behind, Qt::Key_Tab);
    EXPECT_FALSE(button->hasFocus()) << "the focus walk passes it by";

    // The point (10, 10) in the button is (50, 40) in the widget behind, which counts the press.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(w.behind->presses, 1) << "the widget behind gets the click";
    EXPECT_FALSE(button->hasFocus());
    EXPECT_FALSE(button->menu()->isVisible());
    // Sent directly to the button although it has no focus, to check that its key handling refuses
    // as well.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_FALSE(button->menu()->isVisible());

    button->setButtonEnabled(true);
    EXPECT_EQ(button->shownState(), State::idle) << "idle until it takes the focus again";
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    // The count stays at 1: once enabled, the button keeps the click for itself.
    EXPECT_EQ(w.behind->presses, 1);
    EXPECT_TRUE(button->menu()->isVisible()) << "an enabled button opens its menu";
    button->menu()->hide();
    // Closing the menu must also end the pressed state, or the button would go on looking held
    // down.
    EXPECT_FALSE(button->isMouseDown());
}

TEST(ZARNChiseledTextPopUpButton, AChangeOfScreenDrawsThePicturesAgain)
{
    PopUpWindow w;
    ZARNChiseledTextPopUpButton *button = w.chooser();
    using State = ZARNChiseledTextPopUpButton::State;
    w.enter();
    // Two images with equal pixels still have different cache keys if they were drawn separately.
    // Comparing keys therefore shows a redraw that comparing the images would miss.
    const qint64 idle = button->image(State::idle).cacheKey();
    const qint64 over = button->image(State::mouseOver).cacheKey();
    // The signal is sent by hand with the same screen, so the redraw has to follow the signal and
    // not an actual difference between screens. The window handle exists because the window has
    // been shown.
    Q_EMIT w.window.windowHandle()->screenChanged(w.window.screen());
    EXPECT_NE(button->image(State::idle).cacheKey(), idle);
    EXPECT_NE(button->image(State::mouseOver).cacheKey(), over);
    // The redraw also drops the hover look, although the button was entered before and never left.
    EXPECT_EQ(button->shownState(), State::idle);
    EXPECT_EQ(button->image(State::idle).devicePixelRatio(), w.window.devicePixelRatioF());
}

// Two kinds of comparison are used: equal cache keys mean that the kept picture was returned,
// equal images mean that the pixels agree, whether or not they were drawn again.
TEST(ZARNChiseledTextPopUpButton, EachLookKeepsItsPictureUntilTheTitleChanges)
{
    PopUpWindow w;
    ZARNChiseledTextPopUpButton *button = w.chooser();
    using State = ZARNChiseledTextPopUpButton::State;
    // The look is switched by calling the button directly, without changing the active window.
    button->activate();
    const QImage active = button->image(State::idle);
    button->deactivate();
    const QImage inactive = button->image(State::idle);
    EXPECT_NE(inactive, active) << "an inactive button draws its title in its own colours";
    button->activate();
    EXPECT_EQ(button->image(State::idle).cacheKey(), active.cacheKey()) << "kept, not drawn again";
    EXPECT_EQ(button->shownImage(), active);

    // Another title: each look shows what drawing every picture again gives.
    button->selectItemAtIndex(1);
    // The active look was shown last, so the round starts with the inactive one, and the third
    // pass returns to a look already drawn for the new title.
    for (const bool look : {false, true, false}) {
        look ? button->activate() : button->deactivate();
        // The copy keeps its pixels when the button draws its pictures again, so it can be
        // compared with the result below.
        const QImage shown = button->image(State::idle);
        EXPECT_NE(shown, look ? active : inactive) << look;
        // Draws everything afresh as the reference; a picture left over from the old title would
        // differ from it.
        button->updateImages();
        EXPECT_EQ(shown, button->image(State::idle)) << look;
    }
}

TEST(TLMChiseledTextPopUpButton, SchemesTakeTheirFieldsColoursAndDrawInThem)
{
    using P = ZARNChiseledPopUpColor;
    using F = ZARNChiseledColor;
    // Pairs each label colour of the button with the role of the same name in the text field. The
    // two highlight colours are not listed, as the schemes leave them to the button.
    const std::pair<P, F> labelColours[] = {{P::active, F::active},
                                            {P::shadowActive, F::shadowActive},
                                            {P::inactive, F::inactive},
                                            {P::shadowInactive, F::shadowInactive},
                                            {P::disabled, F::disabled}};
    TLMChiseledTextPopUpButton first;
    TLMChiseledTextPopUpButton_2 second;
    ZARNChiseledTextPopUpButton plain;
    for (const auto &[popUp, field] : labelColours) {
        EXPECT_EQ(first.classColor(popUp), TLMChiseledTextField::schemeColor(field));
        EXPECT_EQ(second.classColor(popUp), TLMChiseledTextField_2::schemeColor(field));
    }
    // One colour of each scheme is checked as a fixed value, since the loop above would still pass
    // if field and button changed together.
    EXPECT_EQ(first.classColor(P::active), QColor::fromRgbF(0.96f, 0.96f, 0.96f, 1.0f));
    EXPECT_EQ(second.classColor(P::shadowActive), QColor::fromRgbF(0.05f, 0.05f, 0.05f, 0.9f));
    for (P highlight : {P::highlight, P::shadowHighlight})
        EXPECT_EQ(second.classColor(highlight), plain.classColor(highlight)) << "the button's own";

    // The casts give both pointers the base type, which the list needs in order to have a single
    // element type.
    for (ZARNChiseledTextPopUpButton *button : {static_cast<ZARNChiseledTextPopUpButton *>(&first),
                                                static_cast<ZARNChiseledTextPopUpButton *>(&plain)}) {
        button->addItemWithTitle(QStringLiteral("Balance"));
        button->selectItemAtIndex(0);
    }
    using State = ZARNChiseledTextPopUpButton::State;
    // Both buttons have the same title and state, so a difference between the pictures comes from
    // the colours of the scheme.
    EXPECT_NE(first.image(State::idle), plain.image(State::idle)) << "the title is drawn in the scheme";
}

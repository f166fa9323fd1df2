// The kit's push button: dimming in the background, the pressed picture, the delegate's veto of
// its shortcut and restacking while on.

#include "widgets/buttons/ZARNButton.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for a delegate with three possible answers: false refuses the shortcut, true would
// allow it, and an empty optional leaves it to the button. It also counts how often it was asked.
class RefusingDelegate : public ZARNButtonDelegate
{
public:
    std::optional<bool> answer = false;
    int asked = 0;
    std::optional<bool> buttonShouldPerformKeyEquivalent(ZARNButton *, const QKeySequence &) override
    {
        ++asked;
        return answer;
    }
};

// A plain black window, so that a dimmed button's pixels are 0.7 of the undimmed ones.
QWidget *blackWindow(QWidget &window)
{
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, Qt::black);
    window.setPalette(colours);
    // Without this a child widget does not fill its own background from the palette; here it makes
    // the black fill explicit for the grabbed picture.
    window.setAutoFillBackground(true);
    window.resize(200, 100);
    return &window;
}

} // namespace

// The opacity is checked both as a number and in the painted pixels, and then through each state
// that turns the dimming on or off: a background window, an inactive program, a hidden window, a
// disabled button and a button that opted out.
TEST(ZARNButton, DimsWhileItsWindowIsInTheBackground)
{
    QWidget window, other;
    blackWindow(window);
    auto *button = new ZARNButton(QStringLiteral("OK"), &window);
    button->setGeometry(20, 20, 100, 30);
    auto *disabled = new ZARNButton(QStringLiteral("No"), &window);
    disabled->setEnabled(false);
    auto *steady = new ZARNButton(QStringLiteral("Steady"), &window);
    steady->setDimsInBackground(false);
    window.show();
    other.show();

    QApplication::setActiveWindow(&window);
    EXPECT_EQ(button->layerOpacity(), 1.0);
    // The button covers (20, 20) with a size of 100 by 30, so (70, 35) is its centre.
    const QRgb full = window.grab().toImage().pixel(70, 35);

    QApplication::setActiveWindow(&other);
    EXPECT_DOUBLE_EQ(button->layerOpacity(), 0.7);
    const QRgb dimmed = window.grab().toImage().pixel(70, 35);
    // Over black the background adds nothing, so a green of 200 should come out as 140. The
    // tolerance of 2 allows for rounding.
    EXPECT_NEAR(qGreen(dimmed), qGreen(full) * 0.7, 2.0) << "painted at 0.7 over the black window";
    EXPECT_EQ(disabled->layerOpacity(), 1.0);
    EXPECT_EQ(steady->layerOpacity(), 1.0);

    QApplication::setActiveWindow(nullptr);
    EXPECT_DOUBLE_EQ(button->layerOpacity(), 0.7) << "an inactive program";
    window.hide();
    EXPECT_EQ(button->layerOpacity(), 1.0) << "hidden window";
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(button->layerOpacity(), 1.0);
    // The two exceptions are lifted while the window is active, so the next switch to the other
    // window shows that both buttons now dim like the first.
    steady->setDimsInBackground(true);
    disabled->setEnabled(true);
    QApplication::setActiveWindow(&other);
    EXPECT_DOUBLE_EQ(steady->layerOpacity(), 0.7);
    EXPECT_DOUBLE_EQ(disabled->layerOpacity(), 0.7);
}

TEST(ZARNButton, AKeyWindowWithASheetDimsAndControlsOutsideTheContentDoNot)
{
    ZARNWindow window;
    auto *button = new ZARNButton(QStringLiteral("OK"), &window);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(button->layerOpacity(), 1.0);
    ZARNWindow sheet;
    sheet.prepareForSheetness();
    // The sheet is attached without being shown and the window stays active, so the dimming here
    // comes from the attachment alone, and removing it must restore full opacity.
    window.QVsetAttachedSheet(&sheet);
    EXPECT_DOUBLE_EQ(button->layerOpacity(), 0.7);
    window.QVsetAttachedSheet(nullptr);
    EXPECT_EQ(button->layerOpacity(), 1.0);

    QMainWindow main;
    main.setCentralWidget(new QWidget);
    auto *inside = new ZARNButton(main.centralWidget());
    // Made without a parent; the status bar takes it over in addWidget, and it is destroyed with
    // the main window.
    auto *outside = new ZARNButton;
    main.statusBar()->addWidget(outside);
    main.show();
    // Activating the first window puts the main window in the background, the state in which the
    // two buttons should differ.
    QApplication::setActiveWindow(&window);
    EXPECT_DOUBLE_EQ(inside->layerOpacity(), 0.7);
    EXPECT_EQ(outside->layerOpacity(), 1.0) << "the status bar is not the window's content";
}

TEST(ZARNButton, PressedPictureKeepsTransparentCorners)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        // An opaque square from 4 to 11 on both axes, with a transparent margin that the darkening
        // must not fill.
        painter.fillRect(4, 4, 8, 8, QColor(250, 100, 50));
    }
    ZARNButton button;
    button.setIconSize(QSize(16, 16));
    button.setIcon(QIcon(picture));
    // The icon was given no picture for the Active mode, so this is the one the button derived
    // from the normal picture.
    const QImage pressed = button.icon().pixmap(QSize(16, 16), QIcon::Active).toImage();
    EXPECT_EQ(qAlpha(pressed.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(pressed.pixel(15, 15)), 0);
    const QRgb centre = pressed.pixel(8, 8);
    EXPECT_EQ(qAlpha(centre), 255);
    // The pressed picture has 0.8 of each colour value: 250 becomes 200 and 100 becomes 80, while
    // the alpha stays full.
    EXPECT_NEAR(qRed(centre), 200, 1);
    EXPECT_NEAR(qGreen(centre), 80, 1);
    EXPECT_EQ(button.icon().pixmap(QSize(16, 16), QIcon::Normal).toImage().pixel(8, 8), qRgb(250, 100, 50));

    QIcon both(picture);
    QPixmap own(16, 16);
    own.fill(Qt::blue);
    // This pressed picture is blue right into the corner, where a picture derived from the normal
    // one would be transparent.
    both.addPixmap(own, QIcon::Active);
    button.setIcon(both);
    EXPECT_EQ(button.icon().pixmap(QSize(16, 16), QIcon::Active).toImage().pixel(0, 0), qRgb(0, 0, 255))
        << "a layout's own pressed picture stays";
}

TEST(ZARNButton, DelegateMayRefuseTheShortcut)
{
    // Clicks from one Ctrl+Backspace, with the delegate and window active or not.
    const auto clicksOfOnePress = [](ZARNButtonDelegate *delegate, bool active, int expected) {
        // Each call builds its own windows and button, so no click or activation carries over to
        // the next case. The delegate belongs to the caller and outlives the button.
        QWidget window, other;
        auto *button = new ZARNButton(QStringLiteral("Remove"), &window);
        button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backspace));
        button->setDelegate(delegate);
        window.show();
        other.show();
        QApplication::setActiveWindow(active ? &window : &other);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::keyClick(&window, Qt::Key_Backspace, Qt::ControlModifier);
        // A click comes 0.1 s after the key; a loaded machine may take longer, so a test that
        // expects one waits for it, and then a little more for a second.
        if (expected > 0)
            clicks.wait(2000);
        // When no click is expected this is the one wait, and it is longer than the 0.1 s a click
        // would need to arrive.
        clicks.wait(250);
        return clicks.size();
    };
    RefusingDelegate refusing;
    EXPECT_EQ(clicksOfOnePress(&refusing, true, 0), 0);
    // One key press must lead to one question, even though the answer was a refusal.
    EXPECT_EQ(refusing.asked, 1);
    RefusingDelegate silent;
    silent.answer = std::nullopt;
    EXPECT_EQ(clicksOfOnePress(&silent, true, 1), 1) << "a delegate without an answer lets it fire";
    EXPECT_EQ(clicksOfOnePress(nullptr, true, 1), 1);
    EXPECT_EQ(clicksOfOnePress(nullptr, false, 0), 0) << "never in a window that is not active";
}

TEST(ZARNButton, MovesToBackWhenOnAndHandsOnTheFocus)
{
    QWidget window;
    window.resize(200, 100);
    // The field is made first and has the same frame as the button, so the button starts on top
    // and hides it completely.
    auto *field = new QWidget(&window);
    field->setFocusPolicy(Qt::StrongFocus);
    field->setGeometry(0, 0, 100, 40);
    auto *button = new ZARNButton(&window);
    button->setCheckable(true);
    button->setMovesToBackWhenOn(true);
    button->setGeometry(0, 0, 100, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    // Qt moves a widget within its parent's list of children when it is raised or lowered, so a
    // higher index means nearer the front.
    const auto stackIndex = [&] { return window.children().indexOf(button); };
    ASSERT_GT(stackIndex(), window.children().indexOf(field));

    // The point (10, 10) lies in both widgets. The click turns the button on, which sends it
    // behind the field, and the focus then goes to the field now on top.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button->isChecked());
    EXPECT_LT(stackIndex(), window.children().indexOf(field)) << "behind its sibling";
    EXPECT_TRUE(field->hasFocus()) << "the widget under the click takes the focus";

    // Turning it off from code, without a click, is enough to bring the button back to the front.
    button->setChecked(false);
    EXPECT_GT(stackIndex(), window.children().indexOf(field));
    ZARNButton alone;
    alone.setCheckable(true);
    alone.setMovesToBackWhenOn(true);
    alone.setChecked(true); // nothing to restack among
    EXPECT_TRUE(alone.isChecked());
}

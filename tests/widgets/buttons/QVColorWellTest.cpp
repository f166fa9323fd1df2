// The colour well and its shared panel, the one-colour question and the check box that enables
// controls.

#include "widgets/buttons/QVColorWell.h"
#include "widgets/buttons/QVEnableControlsButton.h"
#include "widgets/windows/QVSingleServingColorQuestionAndAnswerPanel.h"
#include "widgets/windows/ZARNWindow.h"

#include "TestSourcePaths.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Polls `done` up to 200 times with 5 ms of event processing between checks, so it gives up after
// about one second. It reports nothing on a timeout: the expectations after the call have to
// notice that the condition never came true. A condition that already holds costs no wait.
void turnUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(5);
}

TEST(QVColorWell, ActivationKeepsTheWellsOwnColourWhateverThePanelShows)
{
    QWidget window;
    auto *well = new QVColorWell(&window);
    well->setAccessibleName(QStringLiteral("Colour"));
    well->setColor(Qt::red);
    // The panel is shared, so whatever one test leaves in it is still there for the next. Green is
    // set first to make it differ from the well's red; with equal colours the test could not tell
    // which side won.
    QColorDialog *panel = QVColorWell::sharedColorPanel();
    panel->setCurrentColor(Qt::green);

    well->activate(true);
    // Activation is still under way when activate() returns and ends later in the event loop. The
    // checks up to the next turnUntil() therefore must not let events run.
    EXPECT_TRUE(well->isActivating());
    // The panel pushes its colour to the newly active well; the well still answers its old one.
    QMetaObject::invokeMethod(panel, "currentColorChanged", Q_ARG(QColor, QColor(Qt::green)));
    EXPECT_EQ(well->color(), QColor(Qt::red));

    // Once activation has ended the colour has gone from the well to the panel: the panel's green
    // is replaced by red, not the other way round.
    turnUntil([well] { return !well->isActivating(); });
    EXPECT_EQ(well->color(), QColor(Qt::red));
    EXPECT_EQ(panel->currentColor(), QColor(Qt::red));
    EXPECT_TRUE(well->isActive());

    // From now on the user's choice in the panel reaches the well and its action.
    QColor told;
    // `told` starts as an invalid colour, so the comparison with blue below can hold only if
    // colorChanged was really emitted.
    QObject::connect(well, &QVColorWell::colorChanged, &window, [&told](const QColor &c) { told = c; });
    panel->setCurrentColor(Qt::blue);
    EXPECT_EQ(well->color(), QColor(Qt::blue));
    EXPECT_EQ(told, QColor(Qt::blue));
    well->deactivate();
    // Yellow differs from the blue the panel shows, so the panel really changes here and the well
    // has something to ignore.
    panel->setCurrentColor(Qt::yellow);
    EXPECT_EQ(well->color(), QColor(Qt::blue)) << "an inactive well does not follow the panel";
    panel->hide();
}

TEST(QVColorWell, ThePanelOffersOpacityAsTheLastActivatedWellAsks)
{
    QWidget window;
    auto *withAlpha = new QVColorWell(&window);
    auto *without = new QVColorWell(&window);
    withAlpha->setShowAlpha(true);
    QColorDialog *panel = QVColorWell::sharedColorPanel();
    // The first well comes round twice: on, off, on again. The third turn shows that the option is
    // also switched back on after a well without opacity had the panel.
    for (QVColorWell *well : {withAlpha, without, withAlpha}) {
        well->activate(true);
        turnUntil([well] { return !well->isActivating(); });
        EXPECT_EQ(panel->testOption(QColorDialog::ShowAlphaChannel), well->showAlpha());
        EXPECT_EQ(QVColorWell::activeWell(), well);
    }
    panel->hide();
}

TEST(QVSingleServingColorQuestionAndAnswerPanel, AnswersByButton)
{
    // Differs from the red the cases start with, so an answer shows whether the choice in the well
    // was kept or dropped.
    const QColor wellChoice(10, 20, 30);
    const struct
    {
        const char *name;
        // No value means that the question starts without a colour; in `expected` it means that
        // the answer is no colour.
        std::optional<QColor> initial;
        const char *button;
        bool chooseInWell;
        std::optional<QColor> expected;
    } cases[] = {
        {"OK unchanged", QColor(Qt::red), "ok", false, QColor(Qt::red)},
        {"OK after a choice", QColor(Qt::red), "ok", true, wellChoice},
        {"Cancel after a choice", QColor(Qt::red), "cancel", true, QColor(Qt::red)},
        {"Cancel with nothing", std::nullopt, "cancel", true, std::nullopt},
        {"no value", QColor(Qt::red), "noValue", false, std::nullopt},
    };
    for (const auto &c : cases) {
        auto panel = QVSingleServingColorQuestionAndAnswerPanel::singleServingColorQuestionAndAnswerPanel();
        // The names are compared as text, and a name other than "ok" or "cancel" ends at the
        // no-value button.
        QPushButton *button = QString(c.button) == "ok"       ? panel->okButton()
                              : QString(c.button) == "cancel" ? panel->cancelButton()
                                                              : panel->noValueButton();
        // The timer has to be set before the question is asked, because runWithValueLabel()
        // returns only with the answer. The click happens while that call is waiting. In "Cancel
        // after a choice" the well goes from red to (10, 20, 30), then Cancel is pressed and the
        // answer is red again.
        QTimer::singleShot(20, panel.get(), [&] {
            EXPECT_TRUE(panel->window()->isVisible());
            EXPECT_TRUE(panel->window()->isModal());
            if (c.chooseInWell)
                panel->valueColorWell()->setColor(wellChoice);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        const std::optional<QColor> answer = panel->runWithValueLabel(
            QStringLiteral("Background:"), c.initial, QStringLiteral("Use Default Background"));
        EXPECT_EQ(answer, c.expected) << c.name;
        EXPECT_FALSE(panel->window()->isVisible()) << c.name;
        EXPECT_EQ(panel->valueLabelField()->text(), "Background:");
    }
}

TEST(QVSingleServingColorQuestionAndAnswerPanel, WithoutANoValueTitleTheButtonIsHidden)
{
    QVSingleServingColorQuestionAndAnswerPanel *panel =
        QVSingleServingColorQuestionAndAnswerPanel::sharedSingleServingColorQuestionAndAnswerPanel();
    bool hidden = false;
    QTimer::singleShot(20, panel, [&] {
        // Read while the question is open, since it is this run that was given no title for the
        // button. isHidden() tells the button's own state; isVisible() would be false for any
        // button once the window has closed.
        hidden = panel->noValueButton()->isHidden();
        // Answers through the panel's own slot for a pressed button, without a mouse event.
        panel->button(panel->okButton());
    });
    EXPECT_EQ(panel->runWithValueLabel(QStringLiteral("Colour:"), QColor(Qt::blue)), QColor(Qt::blue));
    EXPECT_TRUE(hidden);
    EXPECT_EQ(panel,
              QVSingleServingColorQuestionAndAnswerPanel::sharedSingleServingColorQuestionAndAnswerPanel());
}

// The program speaks US English: no text a layout shows or names for assistive technology spells
// "colour".
TEST(QVSingleServingColorQuestionAndAnswerPanel, LayoutTextsSpellColorTheUSWay)
{
    const QDir layouts(QStringLiteral(TALLOMIR_SOURCE_DIR "/resources/layouts"));
    const QStringList files = layouts.entryList({QStringLiteral("*.ui")}, QDir::Files);
    // A wrong path gives an empty list, and the loop below would then pass without having read a
    // single layout.
    ASSERT_FALSE(files.isEmpty());
    // The group stops at the next angle bracket, so one match never runs on into a following
    // element. Opening tags with attributes are not matched.
    const QRegularExpression text(QStringLiteral("<string>([^<]*)</string>"));
    QStringList british;
    for (const QString &name : files) {
        QFile file(layouts.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString layout = QString::fromUtf8(file.readAll());
        for (auto match = text.globalMatch(layout); match.hasNext();) {
            const QString shown = match.next().captured(1);
            if (shown.contains(QStringLiteral("colour"), Qt::CaseInsensitive))
                british << name + QStringLiteral(": ") + shown;
        }
    }
    // The hits are gathered first and checked once, so a failure lists all offending texts with
    // their layouts.
    EXPECT_TRUE(british.isEmpty()) << british.join(QStringLiteral(", ")).toStdString();

    QVSingleServingColorQuestionAndAnswerPanel *panel =
        QVSingleServingColorQuestionAndAnswerPanel::sharedSingleServingColorQuestionAndAnswerPanel();
    EXPECT_EQ(panel->window()->accessibleName(), QStringLiteral("Choose a Color"));
    EXPECT_EQ(panel->noValueButton()->accessibleName(), QStringLiteral("No Color"));
}

// The window owns the three controls and has to stay the first member: the initializers run in the
// order of declaration and pass its address as the parent.
struct EnableWindow
{
    QWidget window;
    QVEnableControlsButton *box = new QVEnableControlsButton(QStringLiteral("Use"), &window);
    QLineEdit *first = new QLineEdit(&window);
    QLineEdit *second = new QLineEdit(&window);
    EnableWindow()
    {
        box->setAccessibleName(QStringLiteral("Use"));
        first->setAccessibleName(QStringLiteral("First"));
        second->setAccessibleName(QStringLiteral("Second"));
        box->setGeometry(0, 0, 100, 24);
        first->setGeometry(0, 30, 100, 24);
        second->setGeometry(0, 60, 100, 24);
        box->setControlsToEnableWhenOn({first, second});
    }
};

TEST(QVEnableControlsButton, ControlsFollowEveryStateChange)
{
    EnableWindow w;
    // The steps share one box and build on each other: on, mixed, on by setNextState(), off by the
    // click, on by the space bar. Reordering them changes what the last three should give.
    const struct
    {
        std::function<void(QVEnableControlsButton *)> change;
        bool enabled;
    } steps[] = {
        {[](QVEnableControlsButton *b) { b->setState(1); }, true},
        {[](QVEnableControlsButton *b) { b->setState(-1); }, false}, // mixed counts as off
        {[](QVEnableControlsButton *b) { b->setNextState(); }, true},
        {[](QVEnableControlsButton *b) { QTest::mouseClick(b, Qt::LeftButton); }, false},
        {[](QVEnableControlsButton *b) {
             b->setFocus();
             QTest::keyClick(b, Qt::Key_Space);
         },
         true},
    };
    for (const auto &step : steps) {
        step.change(w.box);
        EXPECT_EQ(w.first->isEnabled(), step.enabled);
        EXPECT_EQ(w.second->isEnabled(), step.enabled);
        // In the mixed step isChecked() has to be false too, so that the box and its controls
        // agree.
        EXPECT_EQ(w.box->isChecked(), step.enabled);
    }

    // An empty list lets go of the controls as they are.
    w.box->setControlsToEnableWhenOn({});
    // The last step left the box on and the fields enabled. Turning it off now would disable them
    // if the box still held them.
    w.box->setState(0);
    EXPECT_TRUE(w.first->isEnabled());
    EXPECT_TRUE(w.box->controlsToEnableWhenOn().isEmpty());
}

TEST(QVEnableControlsButton, RestacksAndHandsOnTheFocusWhenOn)
{
    EnableWindow w;
    w.box->setViewToMoveBehindWhenOn(w.first);
    auto *third = new QLineEdit(&w.window);
    third->setAccessibleName(QStringLiteral("Third"));
    w.box->setViewToSetAsFirstResponderWhenOn(third);
    w.window.show();
    // hasFocus() is true only in the active window, so the window is shown and activated, and
    // events are processed, before focus is checked.
    QApplication::setActiveWindow(&w.window);
    w.first->setFocus();
    QApplication::processEvents();
    // Qt keeps sibling widgets in stacking order in children(), the rearmost first, so a smaller
    // index means further behind.
    auto index = [&w](QWidget *child) { return w.window.children().indexOf(child); };

    w.box->setState(1);
    EXPECT_LT(index(w.box), index(w.first)) << "behind the view while on";
    EXPECT_TRUE(third->hasFocus());

    w.box->setState(0);
    EXPECT_EQ(index(w.box), w.window.children().size() - 1) << "in front of all while off";
    EXPECT_TRUE(third->hasFocus()) << "turning off moves no focus";

    // A view that takes no focus leaves it where it is.
    third->setFocusPolicy(Qt::NoFocus);
    w.box->setState(1);
    w.first->setFocus();
    // The box is already on here. Setting the same state again must not take the focus from the
    // first field.
    w.box->setState(1);
    w.box->setState(1);
    EXPECT_TRUE(w.first->hasFocus());
}

} // namespace

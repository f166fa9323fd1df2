// The etched button and the colour schemes: the colours of each state with the disabled colour
// derived from the active one, a disabled title without any shadow, fonts kept through every state,
// class colours shared with the etched label, following the program in a kit window, the schemes'
// exact greys, and the third label scheme that steps aside while its field editor edits it.

#include "widgets/buttons/QVChiseledTextButton.h"
#include "widgets/buttons/TLMChiseledTextButton.h"
#include "widgets/text/TLMChiseledTextField.h"
#include "widgets/text/TLMChiseledTextFieldCell.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// One stretch of a title with the same formatting throughout. An invalid shadow means that the
// text has no shadow attribute, which is not the same as a transparent one.
struct TitleRun
{
    QString text;
    QColor colour;
    QVariant shadow;
    QString family;
    bool bold;
};

// Walks the blocks of the document and the fragments in each. Qt splits a block where the
// character format changes, so a bold word followed by plain text gives two runs. Only the first
// font family is kept, and it is empty if none is set.
QList<TitleRun> runsOf(const QTextDocument &document)
{
    QList<TitleRun> all;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            all.append({fragment.fragment().text(), format.foreground().color(),
                        format.property(ZARNChiseledText::shadowColorProperty),
                        format.fontFamilies().toStringList().value(0), format.fontWeight() >= QFont::Bold});
        }
    return all;
}

QColor grey(double white, double alpha)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// QColor stores each channel in 16 bits, so a value can be off by about 0.00001 after rounding.
// The tolerance of 0.0001 allows for that and still catches a difference of one step in 255, about
// 0.004.
void expectColour(const QColor &actual, const QColor &expected, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.redF(), expected.redF(), 1e-4);
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 1e-4);
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 1e-4);
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 1e-4);
}

} // namespace

TEST(QVChiseledTextButton, TitleColoursAndShadowFollowTheState)
{
    for (const auto kind : {QVChiseledTextButton::Kind::pushButton, QVChiseledTextButton::Kind::checkBox}) {
        SCOPED_TRACE(kind == QVChiseledTextButton::Kind::checkBox ? "check box" : "push button");
        QVChiseledTextButton button(kind);
        // Two formats on purpose: a bold word in a named font and a plain rest. Recolouring must
        // reach both runs without merging them or losing the font.
        button.setAttributedTitle(
            QStringLiteral("<span style=\"font-family:Monospace; font-weight:700\">Don't</span> "
                           "show this again"));
        EXPECT_EQ(button.isCheckable(), kind == QVChiseledTextButton::Kind::checkBox);
        EXPECT_TRUE(button.isActive()) << "a new button is active";
        EXPECT_EQ(button.shadowOffset(), QPointF(0, -1)) << "the shadow one point above the title";

        // The rows run in order on the same button, so each starts from the state the one before
        // left. The last repeats the first to show that colour and shadow return after being
        // disabled. The colours are read once, before any change of state.
        const struct
        {
            const char *name;
            bool enabled;
            bool active;
            QColor colour;
            QVariant shadow;
        } states[] = {
            {"active", true, true, button.activeColor(), button.shadowActiveColor()},
            {"inactive", true, false, button.inactiveColor(), button.shadowInactiveColor()},
            {"disabled, active", false, true, button.disabledColor(), {}},
            {"disabled, inactive", false, false, button.disabledColor(), {}},
            {"enabled again", true, true, button.activeColor(), button.shadowActiveColor()},
        };
        for (const auto &state : states) {
            SCOPED_TRACE(state.name);
            // Both parts of the state are set before the title is read. While disabled, being
            // active or not makes no difference to the colour.
            button.setEnabled(state.enabled);
            state.active ? button.activate() : button.deactivate();
            const QList<TitleRun> runs = runsOf(button.attributedTitle());
            // Stops the test here if the formatting was lost, before runs[0] is used below.
            ASSERT_EQ(runs.size(), 2);
            for (const TitleRun &run : runs) {
                EXPECT_EQ(run.colour, state.colour);
                EXPECT_EQ(run.shadow.isValid(), state.shadow.isValid())
                    << "no shadow attribute at all while disabled";
                if (state.shadow.isValid()) {
                    EXPECT_EQ(run.shadow.value<QColor>(), state.shadow.value<QColor>());
                }
            }
            EXPECT_EQ(runs[0].family, "Monospace") << "the title keeps its font";
            EXPECT_TRUE(runs[0].bold);
        }
    }
}

TEST(QVChiseledTextButton, AnActiveColourDerivesTheDisabledOne)
{
    QVChiseledTextButton button(QVChiseledTextButton::Kind::pushButton, QStringLiteral("Reset"));
    // Each colour channel is multiplied by 0.33 and the alpha becomes 0.9: 1.0 gives 0.33, 0.5
    // gives 0.165 and 0 stays 0.
    button.setActiveColor(QColor::fromRgbF(1.0f, 0.5f, 0.0f, 1.0f));
    expectColour(button.disabledColor(), QColor::fromRgbF(0.33f, 0.165f, 0.0f, 0.9f), "derived");
    EXPECT_EQ(runsOf(button.attributedTitle())[0].colour,
              QVChiseledTextButton::classColorOfClass(ZARNChiseledColor::active))
        << "shows only when the title is applied again";
    // Already active, but the call applies the title again and so brings in the new colour.
    button.activate();
    EXPECT_EQ(runsOf(button.attributedTitle())[0].colour, button.activeColor());
    // An invalid colour removes the button's own one. The disabled colour that was derived from it
    // goes too, and both fall back to the class colours.
    button.setActiveColor(QColor());
    EXPECT_EQ(button.activeColor(), QVChiseledTextButton::classColorOfClass(ZARNChiseledColor::active));
    EXPECT_EQ(button.disabledColor(), QVChiseledTextButton::classColorOfClass(ZARNChiseledColor::disabled));
    button.setInactiveColor(Qt::red);
    button.setInactiveColor(QColor());
    EXPECT_EQ(button.inactiveColor(), QVChiseledTextButton::classColorOfClass(ZARNChiseledColor::inactive));
}

TEST(QVChiseledTextButton, SharesItsClassColoursWithTheEtchedLabel)
{
    // Set through the button and read through the label, then the other way round, so the sharing
    // is shown in both directions. The objects are created after each change and start with the
    // colours of that moment.
    QVChiseledTextButton::setClassColor(ZARNChiseledColor::shadowInactive, Qt::green);
    EXPECT_EQ(ZARNChiseledTextField(QStringLiteral("x")).shadowInactiveColor(), QColor(Qt::green));
    ZARNChiseledTextField::setClassColor(ZARNChiseledColor::active, Qt::blue);
    EXPECT_EQ(QVChiseledTextButton().activeColor(), QColor(Qt::blue));
    // Class colours outlive the objects, so invalid ones are set to bring the defaults back for
    // later tests.
    QVChiseledTextButton::setClassColor(ZARNChiseledColor::shadowInactive, QColor());
    ZARNChiseledTextField::setClassColor(ZARNChiseledColor::active, QColor());
}

TEST(QVChiseledTextButton, InAKitWindowFollowsTheProgramNotTheWindow)
{
    ZARNWindow kitWindow;
    auto *button =
        new QVChiseledTextButton(QVChiseledTextButton::Kind::pushButton, QStringLiteral("OK"), &kitWindow);
    QWidget other;
    kitWindow.show();
    other.show();
    QApplication::setActiveWindow(&kitWindow);
    // Another window of the same program takes over, so the program as a whole stays active.
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(button->isActive()) << "its window losing the focus changes nothing";
    // No active window at all is how Qt shows a program in the background.
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(button->isActive()) << "the program going to the background does";
    EXPECT_EQ(runsOf(button->attributedTitle())[0].colour, button->inactiveColor());
    QApplication::setActiveWindow(&kitWindow);
    EXPECT_TRUE(button->isActive());
}

TEST(TLMChiseledSchemes, TakeTheirExactGreys)
{
    TLMChiseledTextButton button;
    TLMChiseledTextField field;
    TLMChiseledTextField_2 second;
    TLMChiseledTextField_3 third;
    // Reads the colours of fresh objects, with nothing set on them. The button's disabled grey is
    // one of its own and not derived from the active one: 0.149 times 0.33 would be about 0.05,
    // not 0.3.
    const struct
    {
        const char *name;
        QColor actual;
        QColor expected;
    } cases[] = {
        {"button active", button.activeColor(), grey(0.149, 1.0)},
        {"button shadow active", button.shadowActiveColor(), grey(0.8078, 0.9)},
        {"button inactive", button.inactiveColor(), grey(0.3, 0.9)},
        {"button shadow inactive", button.shadowInactiveColor(), grey(0.8078, 0.7)},
        {"button disabled", button.disabledColor(), grey(0.3, 1.0)},
        {"field active", field.activeColor(), grey(0.96, 1.0)},
        {"field shadow active", field.shadowActiveColor(), grey(0.1, 0.9)},
        {"field inactive", field.inactiveColor(), grey(0.7, 0.9)},
        {"field shadow inactive", field.shadowInactiveColor(), grey(0.1, 0.7)},
        {"field disabled", field.disabledColor(), grey(0.3, 0.7)},
        {"second active", second.activeColor(), grey(0.975, 1.0)},
        {"second shadow active", second.shadowActiveColor(), grey(0.05, 0.9)},
        {"second shadow inactive", second.shadowInactiveColor(), grey(0.05, 0.7)},
        {"second disabled", second.disabledColor(), grey(0.3, 0.7)},
        {"third inactive", third.inactiveColor(), grey(0.95, 1.0)},
        {"third shadow inactive", third.shadowInactiveColor(), grey(0.05, 0.95)},
        {"third disabled is its inactive", third.disabledColor(), grey(0.95, 1.0)},
    };
    for (const auto &row : cases)
        expectColour(row.actual, row.expected, row.name);
    EXPECT_EQ(second.shadowOffset(), QPointF(0, 1)) << "one point below the text";
    // Nothing calls activate here, so the constructor itself must have applied the scheme to the
    // title.
    EXPECT_EQ(runsOf(TLMChiseledTextButton(QVChiseledTextButton::Kind::pushButton, "Go").attributedTitle())[0]
                  .colour,
              button.activeColor())
        << "a new scheme button's title is in its scheme";
}

namespace {

// The third scheme with another inactive colour: its disabled colour follows.
class RedInactiveField : public TLMChiseledTextField_3
{
public:
    // While the base constructor runs, virtual calls do not reach this class yet, so the colours
    // were first filled from the base scheme. Calling it again here picks up the override below.
    RedInactiveField() { initColors(); }

protected:
    QColor classColor(ZARNChiseledColor which) const override
    {
        // Only the inactive colour changes. The test reads the disabled one and expects red there
        // as well, which shows that it is taken from the inactive colour and not from a fixed
        // grey.
        return which == ZARNChiseledColor::inactive ? QColor(Qt::red)
                                                    : TLMChiseledTextField_3::classColor(which);
    }
};

} // namespace

TEST(TLMChiseledSchemes, TheThirdFieldStepsAsideWhileEdited)
{
    EXPECT_EQ(RedInactiveField().disabledColor(), QColor(Qt::red));

    QWidget window;
    window.resize(200, 60);
    auto *field = new TLMChiseledTextField_3(&window);
    field->setStringValue(QStringLiteral("Statement Balance"));
    field->setGeometry(0, 0, 200, 30);
    // The count below looks for dark pixels on white, which light text would not give. The call
    // after it applies the colour to the text.
    field->setActiveColor(Qt::black);
    field->syncTextColorAndShadow();
    auto *elsewhere = new QLineEdit(&window);
    elsewhere->setGeometry(0, 30, 200, 30);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in an active window, and the rest of the test depends
    // on focus moving.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The field's own drawing, without the editor over it.
    const auto darkPixels = [field] {
        QImage image(field->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Empty flags leave out both the child widgets and the window background. The editor is
        // therefore not painted, and what is not text keeps the white it was filled with.
        field->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
        return dark;
    };
    // The starting point: if the field drew nothing dark now, finding nothing later would prove
    // nothing.
    EXPECT_GT(darkPixels(), 0);

    TLMChiseledTextFieldCell cell;
    EXPECT_TRUE(TLMChiseledTextFieldCell::allowsEditingTextAttributes());
    TLMChiseledTextFieldCellFieldEditor *editor = cell.fieldEditorForView(field);
    EXPECT_EQ(cell.fieldEditorForView(field), editor) << "one editor per cell";
    // The editor works for the field and starts with its text, so what is edited matches what was
    // drawn.
    EXPECT_EQ(editor->delegate(), field);
    EXPECT_EQ(editor->text(), field->stringValue());
    // Taking the focus is what makes the field stop drawing; creating the editor is not tested for
    // that.
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    EXPECT_TRUE(field->suspendDrawing());
    EXPECT_EQ(darkPixels(), 0) << "nothing of the etched text under the editor";
    // Moving the focus to another widget ends the editing, with no call to the field or the cell.
    elsewhere->setFocus();
    EXPECT_FALSE(field->suspendDrawing()) << "draws again once the editor lets go";
    EXPECT_GT(darkPixels(), 0);
}

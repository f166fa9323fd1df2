// The kit's text fields: the editing formatter and Escape of the text field, clicks that fall
// through fields that cannot take them, the amount fields' focus, the cell's table style, the text
// view's placeholder and the field that dims when disabled.

#include "widgets/text/QVTextField.h"
#include "model/currencies/TLMCurrency.h"
#include "support/TestPreferences.h"
#include "widgets/text/QVDimsWhenDisabledTextField.h"
#include "widgets/buttons/QVEnableControlsButton.h"
#include "widgets/text/QVTextFieldClickThrough.h"
#include "widgets/text/QVTextView.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window holding the fields of a test, active, so that focus and keys reach them.
struct FieldWindow
{
    // Declared before the line edit below, which takes its address as parent while the members are
    // being built.
    QWidget window;
    // Somewhere for the focus to be, so that a field under test starts without it and can lose it
    // again.
    QLineEdit *other = new QLineEdit(&window);

    FieldWindow()
    {
        other->setAccessibleName(QStringLiteral("Other"));
        other->setGeometry(0, 200, 100, 24);
        window.resize(320, 240);
    }
    void show()
    {
        // The window has to be shown and active before a child can really receive the focus.
        // Processing events lets all of this settle before the test goes on.
        window.show();
        QApplication::setActiveWindow(&window);
        other->setFocus();
        QApplication::processEvents();
    }
};

struct AmountFields : ::testing::Test
{
    TestPreferences preferences;
    TLMCurrency dollar;
    // Two formatters on the same currency: this one gives the amount as shown, such as "$
    // 1,234.50", the next one the bare text for editing, "1234.50". Both need dollar, so it is
    // declared first.
    TLMAmountFieldFormatter shown{dollar.formatter()};
    TLMAmountFieldFormatter editing{dollar.formatter(), true};
    FieldWindow window;
    QVTextField *field = new QVTextField(&window.window);
    // Members are destroyed in reverse order, so the editor goes before the field and the
    // formatters it was given.
    TLMAmountFieldEditor editor;

    AmountFields()
    {
        field->setObjectName(QStringLiteral("amountField"));
        field->setAccessibleName(QStringLiteral("Amount"));
        field->setGeometry(0, 0, 200, 24);
        field->setFormatter(&shown);
        field->setEditingFormatter(&editing);
        editor.setFormatterForField(field, &shown);
    }
    // Focus, then the turn on which the editor selects the text.
    void focus()
    {
        // On a mouse focus QLineEdit does not select its text, as it does on Tab, so a selection
        // seen afterwards comes from the editor.
        field->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
};

TEST_F(AmountFields, FocusShowsTheEditingTextSelectedAndLeavingShowsTheAmount)
{
    window.show();
    field->setObjectValue(1234.5);
    ASSERT_EQ(field->text(), "$ 1,234.50");
    focus();
    EXPECT_EQ(field->text(), "1234.50");
    EXPECT_EQ(field->selectedText(), "1234.50");
    // On focus the field swaps in its editing formatter and remembers the one it had. Losing the
    // focus puts that one back and clears the memory, as the checks below show.
    EXPECT_EQ(field->formatter(), &editing);
    EXPECT_EQ(field->savedFormatter(), &shown);

    window.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(field->formatter(), &shown);
    EXPECT_EQ(field->savedFormatter(), nullptr);
    EXPECT_EQ(field->text(), "$ 1,234.50");
}

TEST_F(AmountFields, ArithmeticAndThePreferenceOffLeaveTheTextAsTyped)
{
    window.show();
    const struct
    {
        const char *text;
        bool automatic;
    } cases[] = {{"=12+3", true}, {"$ 7.25", false}, {"=2*3", false}};
    // The first case has the preference on, so the leading "=" alone must keep the text. In the
    // second the preference alone must do it, and the third combines both.
    for (const auto &c : cases) {
        preferences.automaticallyEnterDecimalSeparatorValue = c.automatic;
        // Each round has to begin without the focus, because the editor acts at the moment the
        // field gains it.
        window.other->setFocus();
        field->setText(c.text);
        focus();
        EXPECT_EQ(field->text(), c.text) << c.text;
        EXPECT_NE(field->selectedText(), c.text) << c.text << ": nothing selects it";
    }
}

TEST_F(AmountFields, EscapeRestoresTheValueOfTheMomentOfFocus)
{
    window.show();
    field->setObjectValue(20.0);
    focus();
    // The text was selected by gaining the focus, so these keys replace it. The check that follows
    // makes sure that there is a change for Escape to undo.
    QTest::keyClicks(field, "99");
    ASSERT_NE(field->objectValue(), QVariant(20.0));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->objectValue(), QVariant(20.0));
    EXPECT_TRUE(field->hasFocus()) << "outside a table the focus stays";
}

TEST(QVTextField, EscapeInATableRowGivesTheFocusBackToTheTable)
{
    QTableWidget table(2, 1);
    table.setAccessibleName(QStringLiteral("Table"));
    auto *field = new QVTextField;
    field->setAccessibleName(QStringLiteral("Cell"));
    field->setText(QStringLiteral("before"));
    // The table takes over the field, which is why it is created without a parent and never
    // deleted here.
    table.setCellWidget(0, 0, field);
    table.show();
    QApplication::setActiveWindow(&table);
    field->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(field, "x");
    // As in the amount fields, Escape brings back the text from the moment of focus. Inside a
    // table the focus also moves, from the field to the table itself.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "before");
    EXPECT_TRUE(table.hasFocus());
}

TEST(QVTextField, ClicksFallThroughFieldsThatCannotTakeThem)
{
    FieldWindow window;
    auto *button = new QPushButton(QStringLiteral("under"), &window.window);
    button->setAccessibleName(QStringLiteral("Under"));
    button->setGeometry(0, 0, 200, 30);
    // Created after the button with the same geometry, so it lies on top and would get the click
    // if it could take it.
    auto *field = new QVTextField(&window.window);
    field->setAccessibleName(QStringLiteral("Field"));
    field->setGeometry(0, 0, 200, 30);
    field->setEnabled(false);
    window.show();
    QSignalSpy clicks(button, &QPushButton::clicked);
    // Through the window, which finds the widget under the point as a real click does.
    QTest::mouseClick(window.window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 15));
    EXPECT_EQ(clicks.count(), 1) << "the disabled field is not there for the mouse";
    // The search for a child at that point skips the disabled field. Once it is enabled again, the
    // same search finds it.
    EXPECT_EQ(window.window.childAt(100, 15), button);

    field->setEnabled(true);
    EXPECT_EQ(window.window.childAt(100, 15), field);
}

TEST(QVTextFieldClickThrough, AClickThatEnablesTheFieldGivesItTheFocus)
{
    FieldWindow window;
    auto *box = new QVEnableControlsButton(QStringLiteral("On"), &window.window);
    box->setAccessibleName(QStringLiteral("Enable"));
    box->setGeometry(0, 0, 200, 30);
    auto *field = new QLineEdit(&window.window);
    field->setAccessibleName(QStringLiteral("Field"));
    field->setGeometry(0, 0, 200, 30);
    QVTextFieldClickThrough::install(field);
    // The box starts switched off, so handing it the field disables the field at once.
    box->setControlsToEnableWhenOn({field});
    window.show();
    ASSERT_FALSE(field->isEnabled());

    // The click is aimed at the field but has to reach the box beneath. The box switches on and
    // enables the field, which must then take the focus from the same click.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(box->state(), QVEnableControlsButton::onState);
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(field->hasFocus());

    // An enabled field keeps its clicks.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(50, 15));
    // Had this click reached the box too, it would have switched it off again.
    EXPECT_EQ(box->state(), QVEnableControlsButton::onState);

    // A read-only one lets them through.
    field->setReadOnly(true);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(box->state(), QVEnableControlsButton::offState);
}

TEST(QVTextFieldCell, TitleRectInAndOutOfTableStyle)
{
    const QRect bounds(0, 10, 100, 30);
    const QRect platform(2, 12, 96, 26);
    // The title rectangle the platform would use. Outside a table it is kept and just moved up by
    // the adjustment: 3 turns y 12 into 9. In table style x and width stay, but the text height of
    // 16 is centred in the bounds: 10 + (30 - 16) / 2 = 17, and an adjustment of 2 gives 15. With
    // -10 the top is 27, and the height is cut to 13 to end at the bounds' 40.
    const struct
    {
        qint64 adjustment;
        bool table;
        QRect expected;
    } cases[] = {
        {0, false, platform},
        {3, false, QRect(2, 9, 96, 26)},
        {0, true, QRect(2, 17, 96, 16)},
        {2, true, QRect(2, 15, 96, 16)},
        {-10, true, QRect(2, 27, 96, 13)}, // never below the bounds
    };
    for (const auto &c : cases) {
        QVTextFieldCell cell;
        cell.setBaselineAdjustment(c.adjustment);
        EXPECT_EQ(cell.titleRectForBounds(bounds, platform, 16, c.table), c.expected)
            << c.adjustment << " " << c.table;
    }
    // The ring reaches 1 beyond the bounds at the left, right and bottom and 2 at the top: y 8
    // plus height 33 ends at 41, where the bounds end at 40.
    EXPECT_EQ(QVTextFieldCell::focusRingRect(bounds, true), QRect(-1, 8, 102, 33));

    QTableWidget table(1, 1);
    QWidget loose;
    auto *inside = new QLineEdit;
    table.setCellWidget(0, 0, inside);
    // With the mode left alone, the place of the widget decides: in a table or not. Mode 2 forces
    // the table style even for a loose widget, and mode 1 refuses it even inside a table.
    QVTextFieldCell cell;
    EXPECT_TRUE(cell.isTableStyle(inside));
    EXPECT_FALSE(cell.isTableStyle(&loose));
    cell.setViewMode(2);
    EXPECT_TRUE(cell.isTableStyle(&loose));
    cell.setViewMode(1);
    EXPECT_FALSE(cell.isTableStyle(inside));
}

TEST(QVTextView, RedrawsForThePlaceholderOnlyWhenTheTextTurnsEmptyOrNot)
{
    QVTextView view;
    view.setAccessibleName(QStringLiteral("Notes"));
    view.resize(200, 80);
    view.setPlaceholderString(QStringLiteral("Notes"));
    const struct
    {
        const char *text;
        int redraws;
    } steps[] = {{"a", 1}, {"ab", 1}, {"", 2}, {"", 2}, {"x", 3}};
    // All steps run on one view, so each count builds on the one before. From "a" to "ab" the text
    // stays non-empty and nothing is redrawn, while the step to "" crosses the border and adds
    // one. The length is kept up to date even in steps without a redraw.
    for (const auto &step : steps) {
        view.setPlainText(step.text);
        EXPECT_EQ(view.placeholderRedrawCount(), step.redraws) << step.text;
        EXPECT_EQ(view.placeholderLastTextLength(), quint64(qstrlen(step.text)));
    }

    // The placeholder is drawn while the view is empty, and only then.
    auto drawnWith = [&view](const QString &placeholder) {
        view.setPlaceholderString(placeholder);
        return view.viewport()->grab().toImage();
    };
    view.clear();
    // The pictures with and without a placeholder have to differ while the view is empty. With
    // text in it they have to be the same, which shows that the placeholder adds no pixels.
    EXPECT_NE(drawnWith(QStringLiteral("Notes")), drawnWith(QString()));
    view.setPlainText(QStringLiteral("typed"));
    EXPECT_EQ(drawnWith(QStringLiteral("Notes")), drawnWith(QString()));
}

TEST(QVDimsWhenDisabledTextField, DisabledTextIsGreyAndTheOwnColourComesBack)
{
    QVDimsWhenDisabledTextField field;
    field.setAccessibleName(QStringLiteral("Dims"));
    field.setTextColor(Qt::red);
    field.setText(QStringLiteral("MMMM"));
    field.resize(120, 24);
    // Grabbing makes the field paint, so a colour it sets while painting is in the palette by the
    // time it is read.
    auto drawnTextColor = [&field] {
        field.grab();
        return field.palette().color(QPalette::Text);
    };
    field.setEnabled(false);
    EXPECT_EQ(drawnTextColor(), QVDimsWhenDisabledTextField::disabledTextColor());
    field.setEnabled(true);
    // The red returns without being set again, so greying the text must not overwrite the field's
    // own colour.
    EXPECT_EQ(drawnTextColor(), QColor(Qt::red));
    EXPECT_EQ(field.textColor(), QColor(Qt::red));
}

} // namespace

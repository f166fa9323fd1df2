// Exchanging a sheet's field for a widget of another height, and resizing one in place: the window
// grows by the difference at the bottom and every other control keeps its place.

#include "widgets/windows/TLMResizeKeepingSubviews.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A 300 × 130 window at (100, 100): a label above a 22-point field, a button below it.
struct SheetWithField
{
    // Declared before the label and the button because their initialisers pass its address as
    // parent. Its destructor deletes the widgets that are still its children then, so no test
    // deletes the fixture's controls.
    QWidget window;
    QLabel *label = new QLabel(QStringLiteral("Payee"), &window);
    QWidget *field = nullptr;
    QPushButton *button = new QPushButton(QStringLiteral("OK"), &window);

    // The default argument is evaluated at each call, so every sheet built without an argument
    // gets a field of its own. The caller hands over an unparented widget, and the window takes
    // ownership below.
    explicit SheetWithField(QWidget *slot = new QLineEdit)
    {
        window.setGeometry(100, 100, 300, 130);
        label->setGeometry(10, 10, 100, 17);
        field = slot;
        // The parent comes before the geometry, so that the position counts from the window's
        // corner and not from the screen's.
        field->setParent(&window);
        field->setGeometry(10, 40, 200, 22);
        button->setGeometry(200, 90, 80, 30);
    }
};

// The widget comes back without a parent, so the caller owns it until something parents it. Its
// width of 150 differs from the field's 200.
QWidget *widgetOfHeight(int height)
{
    auto *widget = new QWidget;
    widget->resize(150, height);
    return widget;
}

void pressTab(QWidget *window)
{
    // The key goes straight to the widget the window records as focused, with no help from the
    // window system. The window must have a focus widget when this is called, since the result is
    // passed on unchecked.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(window->focusWidget(), &tab);
}

} // namespace

TEST(TLMResizeWindowKeepingSubviews, ExchangedFieldGrowsTheWindowAtTheBottom)
{
    const struct
    {
        const char *name;
        bool comboBox;
        // The window's height and the button's y both move by newHeight - 22. For 100 that is +78,
        // giving 130 + 78 = 208 and 90 + 78 = 168; for 12 it is -10, giving 120 and 80. newY is
        // the field's 40 with the one-point shift that depends on the kind of the old control.
        int newHeight, windowHeight, newY, buttonY;
    } cases[] = {
        {"taller widget for a field: one point lower", false, 100, 208, 41, 168},
        {"lower widget for a field", false, 12, 120, 41, 80},
        {"after a combo box: one point higher", true, 100, 208, 39, 168},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives the two branches a common type; QComboBox * and QLineEdit * alone would
        // not convert to each other.
        SheetWithField sheet(c.comboBox ? static_cast<QWidget *>(new QComboBox) : new QLineEdit);
        QWidget *replacement = widgetOfHeight(c.newHeight);
        TLMResizeWindowKeepingSubviews(sheet.field, replacement, &sheet.window, nullptr, nullptr, nullptr,
                                       nullptr);
        EXPECT_EQ(sheet.window.geometry(), QRect(100, 100, 300, c.windowHeight));
        EXPECT_EQ(sheet.label->pos(), QPoint(10, 10));
        EXPECT_EQ(replacement->parentWidget(), &sheet.window);
        EXPECT_EQ(replacement->pos(), QPoint(10, c.newY));
        // The window is not shown in this test, so isVisible() would be false for both widgets.
        // isHidden() still tells a widget that was hidden explicitly from one that would appear
        // along with its window.
        EXPECT_FALSE(replacement->isHidden());
        EXPECT_TRUE(sheet.field->isHidden());
        EXPECT_EQ(sheet.button->y(), c.buttonY);
        // bottom() is the last row inside the button, 90 + 30 - 1 = 119, which leaves 11. In the
        // first case the same distance comes from 208 - (168 + 30 - 1).
        EXPECT_EQ(sheet.window.height() - sheet.button->geometry().bottom(), 130 - 119)
            << "the button keeps its distance to the bottom";
    }
}

TEST(TLMResizeWindowKeepingSubviews, NothingChangesForTheSameWidgetOrWithoutAHolder)
{
    SheetWithField sheet;
    QWidget *replacement = widgetOfHeight(100);
    // The replacement is already a child at (0, 0), so being moved to the field's place would show
    // in the last check.
    replacement->setParent(&sheet.window);
    replacement->setGeometry(0, 0, 150, 100);
    // Each of the three calls lacks one thing: a different widget, a window, or a field to
    // replace. The checks come after all three, so a change made by any of them is caught.
    TLMResizeWindowKeepingSubviews(sheet.field, sheet.field, &sheet.window, nullptr, nullptr, nullptr,
                                   nullptr);
    TLMResizeWindowKeepingSubviews(sheet.field, replacement, nullptr, nullptr, nullptr, nullptr, nullptr);
    TLMResizeWindowKeepingSubviews(nullptr, replacement, &sheet.window, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(sheet.window.geometry(), QRect(100, 100, 300, 130));
    EXPECT_EQ(sheet.field->geometry(), QRect(10, 40, 200, 22));
    EXPECT_EQ(sheet.button->pos(), QPoint(200, 90));
    EXPECT_EQ(replacement->pos(), QPoint(0, 0));
}

TEST(TLMResizeWindowKeepingSubviews, TabRunsThroughTheNewContent)
{
    SheetWithField sheet;
    auto *previous = new QLineEdit(&sheet.window);
    previous->setGeometry(120, 10, 100, 22);
    auto *content = widgetOfHeight(60);
    auto *first = new QLineEdit(content);
    auto *last = new QLineEdit(content);
    last->move(0, 30);
    // The last four arguments are the first and last stops inside the new content, then the
    // controls before and after it in the Tab order.
    TLMResizeWindowKeepingSubviews(sheet.field, content, &sheet.window, first, last, previous, sheet.button);
    // Set explicitly so that the button accepts the focus from Tab whatever the platform's default
    // for push buttons is.
    sheet.button->setFocusPolicy(Qt::StrongFocus);
    sheet.window.show();
    // QApplication::focusWidget() answers for the active window, so the window has to be active
    // before the focus is set and read.
    QApplication::setActiveWindow(&sheet.window);
    previous->setFocus();
    // Each Tab starts from where the one before it ended: previous to first, first to last, last
    // to the button.
    QWidget *expected[] = {first, last, sheet.button};
    for (QWidget *widget : expected) {
        pressTab(&sheet.window);
        EXPECT_EQ(QApplication::focusWidget(), widget);
    }
}

TEST(TLMResizeWindowKeepingSubviews, InALayoutTheWidgetTakesTheFieldsPlace)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("Payee"));
    auto *field = new QLineEdit;
    // A fixed height makes the layout give the field exactly 22 points, so the expected growth is
    // 100 - 22 = 78.
    field->setFixedHeight(22);
    auto *button = new QPushButton(QStringLiteral("OK"));
    // The casts give the list one element type, which a range-for over a braced list needs.
    for (QWidget *widget :
         {static_cast<QWidget *>(label), static_cast<QWidget *>(field), static_cast<QWidget *>(button)})
        layout->addWidget(widget);
    window.setGeometry(100, 100, 300, 150);
    window.show();
    // Read after the window is shown, so that a size the layout imposes on showing is already part
    // of the comparison.
    const QRect before = window.geometry();
    auto *replacement = widgetOfHeight(100);
    replacement->setFixedHeight(100);
    TLMResizeWindowKeepingSubviews(field, replacement, &window, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(window.geometry(), before.adjusted(0, 0, 0, 78));
    // Index 1 is the field's old slot between label and button, and the field itself has left the
    // layout.
    EXPECT_EQ(layout->indexOf(replacement), 1);
    EXPECT_EQ(layout->indexOf(field), -1);
    EXPECT_TRUE(field->isHidden());
}

TEST(TLMResizeViewKeepingSubviews, InALayoutTheLayoutGivesTheNewHeight)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    field->setFixedHeight(22);
    auto *button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(field);
    layout->addWidget(button);
    window.setGeometry(100, 100, 300, 150);
    window.show();
    const QRect before = window.geometry();
    const int buttonToBottom = window.height() - button->y();
    // The change is 62.9 - 22 = 40.9, cut to 40 whole points, so the field ends at 62 and the
    // window grows by 40. The width of 0 is not applied.
    TLMResizeViewKeepingSubviews(field, &window, QSizeF(0, 62.9));
    // Applies the layout's pending geometry at once; otherwise the heights below would wait for
    // the event loop.
    layout->activate();
    EXPECT_EQ(window.geometry(), before.adjusted(0, 0, 0, 40));
    EXPECT_EQ(field->height(), 62);
    EXPECT_EQ(window.height() - button->y(), buttonToBottom);
}

TEST(TLMResizeViewKeepingSubviews, HeightChangesByWholePointsKeepingTheOthers)
{
    const struct
    {
        double newHeight;
        int fieldHeight, windowHeight, buttonY;
    } cases[] = {
        {32.7, 32, 140, 100}, {22.0, 22, 130, 90}, {12.2, 13, 121, 81}, // -9.8 truncates towards zero
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.newHeight);
        SheetWithField sheet;
        // The width of 999 must be ignored: the field stays 200 wide. For 32.7 the change of 10.7
        // becomes 10, so the field is 32 high, the window 140, and the button sits at 100.
        TLMResizeViewKeepingSubviews(sheet.field, &sheet.window, QSizeF(999, c.newHeight));
        EXPECT_EQ(sheet.window.geometry(), QRect(100, 100, 300, c.windowHeight));
        EXPECT_EQ(sheet.field->geometry(), QRect(10, 40, 200, c.fieldHeight));
        EXPECT_EQ(sheet.label->pos(), QPoint(10, 10));
        EXPECT_EQ(sheet.button->y(), c.buttonY);
    }
    SheetWithField sheet;
    // Without a window the call has nothing to grow, and the sheet's height stays at 130.
    TLMResizeViewKeepingSubviews(sheet.field, nullptr, QSizeF(10, 80));
    EXPECT_EQ(sheet.window.height(), 130);
}

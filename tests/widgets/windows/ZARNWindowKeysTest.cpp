// The keys that end a kit window: Return and Enter press its default button and Escape its cancel
// button once the focused control has let them go, while an open completion list, a cell editor
// and a text view keep what they use themselves.

#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/text/QVTextField.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A sheet-like window: a plain field, a completing box, a kit text field, a text view, a table whose
// cell is edited with a completing box, and OK (default) and Cancel.
struct KeyedWindow
{
    std::unique_ptr<ZARNWindow> window = std::make_unique<ZARNWindow>(nullptr, Qt::Dialog);
    QStandardItemModel model{3, 1};
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    // Declared after the window, so the spies are destroyed before the buttons they watch.
    std::unique_ptr<QSignalSpy> oks, cancels;

    KeyedWindow()
    {
        window->resize(420, 300);
        // Parenting comes first so that the frame counts from the window and the window owns the
        // widget. The object name is what control() searches for.
        const auto place = [this](QWidget *widget, const char *name, QRect frame) {
            widget->setParent(window.get());
            widget->setObjectName(QLatin1String(name));
            widget->setAccessibleName(QLatin1String(name));
            widget->setGeometry(frame);
        };
        place(new QLineEdit, "nameField", {10, 10, 200, 24});
        auto *box = new QVComboBox;
        box->cell()->setObjectValues({QStringLiteral("Grocer"), QStringLiteral("Garage")});
        place(box, "payeeBox", {10, 40, 200, 24});
        place(new QVTextField, "amountField", {10, 70, 200, 24});
        place(new QTextEdit, "notesView", {10, 100, 200, 60});
        auto *table = new ZARNTableView;
        table->setModel(&model);
        place(table, "splitTable", {220, 10, 190, 150});
        // This box does not go through place(): setIndexWidget puts it into the table and gives
        // the table ownership. It gets its object name by hand so that a test can find it.
        auto *cellBox = new QVComboBox;
        cellBox->setObjectName(QStringLiteral("cellBox"));
        // The value the cell editor has to restore when Escape ends the editing.
        cellBox->setText(QStringLiteral("Rent"));
        table->setIndexWidget(model.index(1, 0), cellBox);
        cancel = new QPushButton(QStringLiteral("Cancel"));
        place(cancel, "cancelButton", {220, 260, 90, 28});
        ok = new QPushButton(QStringLiteral("OK"));
        place(ok, "okButton", {320, 260, 90, 28});
        ok->setDefault(true);
        window->setCancelButton(cancel);
        oks = std::make_unique<QSignalSpy>(ok, &QPushButton::clicked);
        cancels = std::make_unique<QSignalSpy>(cancel, &QPushButton::clicked);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Typed keys and focus changes depend on the window being active, so the fixture waits
        // until it is.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ~KeyedWindow()
    {
        // Runs before the members are destroyed. A list left open would stay the active popup, and
        // press() in the next case would send its keys there.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
    }
    QWidget *control(const char *name) const { return window->findChild<QWidget *>(QLatin1String(name)); }
    // Keys go where the window system sends them: to an open list first.
    static void press(QWidget *focused, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Asked anew at each key, because the key before may have opened or closed the list.
        QWidget *popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : focused, key, modifiers);
    }
};

} // namespace

TEST(ZARNWindowKeys, ReturnEnterAndEscapePressTheDefaultAndCancelButtonsOnceTheControlLetsThemGo)
{
    const struct
    {
        const char *control;
        const char *typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // How often each button is clicked. Both are 0 where the control uses the key itself, as
        // the text view does with Return, and for Return with Control held, which is not a key for
        // the default button.
        int oks, cancels;
        const char *textAfter; // null: not looked at
    } cases[] = {
        {"nameField", "Rent", Qt::Key_Return, Qt::NoModifier, 1, 0, "Rent"},
        {"nameField", "Rent", Qt::Key_Enter, Qt::KeypadModifier, 1, 0, "Rent"},
        {"nameField", "Rent", Qt::Key_Escape, Qt::NoModifier, 0, 1, "Rent"},
        {"nameField", "Rent", Qt::Key_Return, Qt::ControlModifier, 0, 0, nullptr},
        // The box with no list up keeps what was typed and lets the window cancel.
        {"payeeBox", "Zoo", Qt::Key_Escape, Qt::NoModifier, 0, 1, "Zoo"},
        {"payeeBox", "Zoo", Qt::Key_Return, Qt::NoModifier, 1, 0, "Zoo"},
        {"amountField", "12.50", Qt::Key_Escape, Qt::NoModifier, 0, 1, "12.50"},
        {"amountField", "12.50", Qt::Key_Return, Qt::NoModifier, 1, 0, "12.50"},
        // A text view takes Return as a new line; Escape is the window's.
        {"notesView", "Paid", Qt::Key_Return, Qt::NoModifier, 0, 0, nullptr},
        {"notesView", "Paid", Qt::Key_Escape, Qt::NoModifier, 0, 1, nullptr},
        // A focused Cancel does not make Return cancel.
        {"cancelButton", "", Qt::Key_Return, Qt::NoModifier, 1, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " " << c.key << " " << c.modifiers.toInt());
        // A new window for each case, so that neither typed text nor clicks carry over from the
        // one before.
        KeyedWindow keyed;
        QWidget *focused = keyed.control(c.control);
        focused->setFocus();
        // An empty string types nothing, so the Cancel button's case tests the Return key alone.
        QTest::keyClicks(focused, QLatin1String(c.typed));
        KeyedWindow::press(focused, c.key, c.modifiers);
        EXPECT_EQ(keyed.oks->count(), c.oks);
        EXPECT_EQ(keyed.cancels->count(), c.cancels);
        // Also guards the cast: the rows for the text view and the button leave textAfter null,
        // since neither is a QLineEdit.
        if (c.textAfter)
            EXPECT_EQ(static_cast<QLineEdit *>(focused)->text(), QLatin1String(c.textAfter));
    }
}

TEST(ZARNWindowKeys, AnOpenListAndACellEditorKeepTheirKeys)
{
    {
        KeyedWindow keyed;
        auto *box = static_cast<QVComboBox *>(keyed.control("payeeBox"));
        box->setFocus();
        KeyedWindow::press(box, Qt::Key_F4);
        // Fatal, because without an open list the Escape below would go to the box and from there
        // to the window.
        ASSERT_TRUE(box->cell()->isListShowing());
        KeyedWindow::press(box, Qt::Key_Escape);
        EXPECT_FALSE(box->cell()->isListShowing());
        EXPECT_EQ(keyed.cancels->count(), 0) << "the first Escape closes the list";
        KeyedWindow::press(box, Qt::Key_F4);
        // Down moves to the first entry, and Return takes it. "Grocer" is first in the order the
        // values were given, not alphabetically.
        KeyedWindow::press(box, Qt::Key_Down);
        KeyedWindow::press(box, Qt::Key_Return);
        EXPECT_FALSE(box->cell()->isListShowing());
        EXPECT_EQ(box->text(), QStringLiteral("Grocer"));
        EXPECT_EQ(keyed.oks->count(), 0) << "Return chose in the list";
        // No popup is left, so press() sends this one to the box itself, which lets it through to
        // the window.
        KeyedWindow::press(box, Qt::Key_Escape);
        EXPECT_EQ(keyed.cancels->count(), 1) << "with the list closed Escape cancels";
    }
    {
        // A new window, so that the click counted above does not count here.
        KeyedWindow keyed;
        auto *cell = keyed.window->findChild<QVComboBox *>(QStringLiteral("cellBox"));
        cell->setFocus();
        // Changes the text first, so that getting "Rent" back shows a real restore. The editor has
        // then used the Escape, and Cancel is not pressed.
        QTest::keyClicks(cell, QStringLiteral("xy"));
        KeyedWindow::press(cell, Qt::Key_Escape);
        EXPECT_EQ(cell->text(), QStringLiteral("Rent")) << "the cell editor put its value back";
        EXPECT_EQ(keyed.cancels->count(), 0);
    }
}

TEST(ZARNWindowKeys, ADisabledOrHiddenButtonIsNotPressedAndASheetsButtonsAreItsOwn)
{
    {
        KeyedWindow keyed;
        // Both buttons are disabled while the box holds the focus, so its Return and Escape find
        // nothing to press.
        keyed.cancel->setEnabled(false);
        keyed.ok->setEnabled(false);
        auto *box = static_cast<QVComboBox *>(keyed.control("payeeBox"));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("Zoo"));
        KeyedWindow::press(box, Qt::Key_Return);
        KeyedWindow::press(box, Qt::Key_Escape);
        EXPECT_EQ(keyed.oks->count(), 0);
        EXPECT_EQ(keyed.cancels->count(), 0);
        // The box's behaviour follows this answer. With an enabled Cancel it keeps "Zoo" and lets
        // the window cancel; with none it takes Escape itself and goes back to its empty text.
        EXPECT_FALSE(ZARNWindow::escapePressesCancelButton(box));
        EXPECT_EQ(box->text(), QString()) << "with no Cancel to press the box puts its text back";
    }
    KeyedWindow keyed;
    // Hiding the button is enough to leave the window without a default button, though its default
    // flag is still set; showing it again brings it back.
    keyed.ok->hide();
    EXPECT_EQ(keyed.window->defaultButton(), nullptr);
    keyed.ok->show();
    ZARNWindow sheet(nullptr, Qt::Dialog);
    auto *sheetOK = new QPushButton(QStringLiteral("OK"), &sheet);
    sheetOK->setDefault(true);
    sheet.prepareForSheetness();
    // With the sheet attached, each window must still find its own default button, so that Return
    // in one does not press the other's.
    keyed.window->QVsetAttachedSheet(&sheet);
    sheet.show();
    EXPECT_EQ(keyed.window->defaultButton(), keyed.ok);
    EXPECT_EQ(sheet.defaultButton(), sheetOK);
    // Ends the attachment while both windows exist; the sheet is a local and is destroyed before
    // the window.
    keyed.window->endAttachedSheet();
}

// The entry sheets typed as a user types: Return and Enter store through OK, Escape cancels from
// any field (a payee box with no list up included) while a split cell keeps its own Return, the
// payee fill-in stays held back from Close to the end of the next Open, and the Change Entries
// sheet's completion list leaves OK and Cancel in sight.

#include "TLMEntrySheetFixture.h"

#include "entries/TLMMultipleChangeSheet.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/comboboxes/QVComboBoxListWindow.h"
#include "widgets/buttons/QVEnableControlsButton.h"

#include <QWindow>

namespace {

using namespace entrysheettest;

class TLMEntrySheetKeysTest : public TLMEntrySheetTest
{
protected:
    // Gives the sheet the keyboard as the window system does when it comes up.
    static void activate(QWidget *sheet)
    {
        sheet->windowHandle()->requestActivate();
        QApplication::setActiveWindow(sheet);
        EXPECT_TRUE(QTest::qWaitFor([sheet] { return QApplication::activeWindow() == sheet; }));
    }
    qsizetype entryCount() const { return checking->entries().size(); }
    // Keys go where the window system sends them: to an open list first.
    static void press(QWidget *focused, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : focused, key, modifiers);
    }
};

TEST_F(TLMEntrySheetKeysTest, ReturnAndEnterStoreThroughOKAndEscapeCancelsFromAnyField)
{
    enum Field { amount, payee, description, date };
    const struct
    {
        bool debit;
        Field field;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool stored;
    } cases[] = {
        {false, amount, Qt::Key_Return, Qt::NoModifier, true},
        {true, amount, Qt::Key_Enter, Qt::KeypadModifier, true},
        {true, payee, Qt::Key_Return, Qt::NoModifier, true},
        {false, date, Qt::Key_Return, Qt::NoModifier, true},
        {false, amount, Qt::Key_Escape, Qt::NoModifier, false},
        // A payee box with no list up no longer puts back its text: the sheet is cancelled.
        {true, payee, Qt::Key_Escape, Qt::NoModifier, false},
        {false, description, Qt::Key_Escape, Qt::NoModifier, false},
        {false, date, Qt::Key_Escape, Qt::NoModifier, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.debit ? "debit " : "deposit ") << c.field << " " << c.key);
        const qsizetype before = entryCount();
        if (c.debit)
            window->Entry_Debit(false);
        else
            window->Entry_Deposit(false);
        TLMEntrySheet *sheet = c.debit ? debitSheet() : depositSheet();
        ASSERT_TRUE(sheet->isOpen());
        activate(sheet);
        type(sheet->Amount_Field(), QStringLiteral("12.34"));
        sheet->Payee_Box()->setFocus();
        QTest::keyClicks(sheet->Payee_Box(), QStringLiteral("Zed's"));
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
        QWidget *focused = c.field == amount        ? static_cast<QWidget *>(sheet->Amount_Field())
                           : c.field == payee       ? static_cast<QWidget *>(sheet->Payee_Box())
                           : c.field == description ? static_cast<QWidget *>(sheet->Description_Box())
                                                    : sheet->DatePicker()->datePicker();
        focused->setFocus();
        press(focused, c.key, c.modifiers);
        EXPECT_FALSE(sheet->isOpen());
        if (sheet->isOpen())
            sheet->Cancel();
        ASSERT_EQ(entryCount(), before + (c.stored ? 1 : 0));
        if (c.stored) {
            const TLMAccountEntry *stored = checking->entries().last().get();
            EXPECT_DOUBLE_EQ(stored->amount(), c.debit ? -12.34 : 12.34);
            EXPECT_EQ(stored->toFrom(), QStringLiteral("Zed's"));
        }
    }
}

TEST_F(TLMEntrySheetKeysTest, ASplitCellAndAnOpenListTakeTheirKeysFirst)
{
    ASSERT_NE(document->addCategoryWithFullName(QStringLiteral("Food")), nullptr);
    window->Entry_Debit(false);
    TLMEntrySheet *sheet = debitSheet();
    activate(sheet);
    // An open category list takes Return and Escape; the sheet stays up.
    sheet->Category_Box()->setFocus();
    press(sheet->Category_Box(), Qt::Key_F4);
    ASSERT_TRUE(sheet->Category_Box()->cell()->isListShowing());
    press(sheet->Category_Box(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->Category_Box()->cell()->isListShowing());
    EXPECT_TRUE(sheet->isOpen());
    press(sheet->Category_Box(), Qt::Key_F4);
    press(sheet->Category_Box(), Qt::Key_Down);
    press(sheet->Category_Box(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_EQ(sheet->Category_Box()->text(), QStringLiteral("Food"));

    // A split cell being edited ends its edit on Return; the sheet stays up.
    sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::splitTab);
    sheet->Mode_Control();
    sheet->Split_AddLineItem();
    sheet->focusSplitRow(0, QStringLiteral("amount"));
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return editing(*sheet); }));
    QWidget *cell = sheet->focusWidget();
    QTest::keyClicks(cell, QStringLiteral("4"));
    press(cell, Qt::Key_Return);
    EXPECT_TRUE(sheet->isOpen());
    sheet->Cancel();
}

TEST_F(TLMEntrySheetKeysTest, ThePayeeFillInStaysHeldBackFromCloseToTheEndOfTheNextOpen)
{
    window->Entry_Deposit(false);
    TLMEntrySheet *sheet = depositSheet();
    EXPECT_FALSE(sheet->editState().autofillDisabled) << "open";
    // Closing from another tab switches back to the main tab on the way.
    sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::notesTab);
    sheet->Mode_Control();
    EXPECT_FALSE(sheet->editState().autofillDisabled) << "a tab switch leaves it as it was";
    sheet->Cancel();
    EXPECT_TRUE(sheet->editState().autofillDisabled) << "closed";
    sheet->editState().editEntry = checking->entries().first().get();
    sheet->Populate();
    EXPECT_TRUE(sheet->editState().autofillDisabled) << "filled, not yet open";
    sheet->Open();
    EXPECT_FALSE(sheet->editState().autofillDisabled) << "open again";
    sheet->Close();
    EXPECT_TRUE(sheet->editState().autofillDisabled) << "closed again";
}

TEST_F(TLMEntrySheetKeysTest, TheChangeEntriesSheetTakesItsKeysAndItsListLeavesOKInSight)
{
    for (int number = 0; number < 12; ++number)
        ASSERT_NE(document->addCategoryWithFullName(QStringLiteral("Category %1").arg(number)), nullptr);
    const auto open = [this] {
        entries().selectRows({rowOf(entryNumbered(20002).get()), rowOf(entryNumbered(20003).get())});
        window->Entry_Edit();
        auto *sheet = dynamic_cast<TLMMultipleChangeSheet *>(window->multipleChangeSheet());
        EXPECT_TRUE(sheet && sheet->isOpen());
        activate(sheet);
        return sheet;
    };
    TLMMultipleChangeSheet *sheet = open();
    sheet->Category_Change_Button()->click();
    sheet->Category_Box()->setFocus();
    press(sheet->Category_Box(), Qt::Key_F4);
    const QVComboBoxListWindow *list = sheet->Category_Box()->cell()->listWindow();
    ASSERT_TRUE(list->isVisible());
    for (const QPushButton *button : {sheet->OK_Button(), sheet->Cancel_Button()})
        EXPECT_FALSE(list->geometry().intersects(QRect(button->mapToGlobal(QPoint()), button->size())))
            << button->text().toStdString();
    press(sheet->Category_Box(), Qt::Key_Escape);
    EXPECT_TRUE(sheet->isOpen()) << "the first Escape closes the list";
    press(sheet->Category_Box(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isOpen());

    // Return stores: the new description reaches both entries.
    sheet = open();
    sheet->Description_Change_Button()->click();
    sheet->Description_Box()->setFocus();
    type(sheet->Description_Box(), QStringLiteral("Weekly"));
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->hide();
    press(sheet->Description_Box(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_EQ(entryNumbered(20002)->description(), QStringLiteral("Weekly"));
    EXPECT_EQ(entryNumbered(20003)->description(), QStringLiteral("Weekly"));
}

} // namespace

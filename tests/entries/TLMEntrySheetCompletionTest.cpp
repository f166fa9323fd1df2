// Completion in the real entry sheets, typed with keys: the boxes complete from the account's own
// payees and the document's categories, filter their lists as the user types, keep or drop a
// category's colon by how an item is chosen, and fill the category from the payee by how the payee
// box was left.

#include "TLMEntrySheetFixture.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/tables/ZARNTableEditingMoves.h"

#include <QListView>
#include <QWindow>

namespace {

using namespace entrysheettest;
using Moves = ZARNTableEditingMoves::Movement;

class TLMEntrySheetCompletionTest : public TLMEntrySheetTest
{
protected:
    void SetUp() override
    {
        TLMEntrySheetTest::SetUp();
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        savedMatching = preferences.showMatchingItemsInEntryDetailMenus();
        savedPopUp = preferences.automaticallyPopUpEntryDetailMenus();
        savedAutofill = preferences.autofillCategories();
        preferences.setShowMatchingItemsInEntryDetailMenus(true);
        preferences.setAutomaticallyPopUpEntryDetailMenus(true);
        preferences.setAutofillCategories(true);
        checking->setToFromStyle(2);
        checking->setPreferredTos(
            {QStringLiteral("Groceries"), QStringLiteral("Bagrov"), QStringLiteral("Bank")});
        ASSERT_NE(document->addCategoryWithFullName(QStringLiteral("Food:Groceries")), nullptr);
    }
    void TearDown() override
    {
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setShowMatchingItemsInEntryDetailMenus(savedMatching);
        preferences.setAutomaticallyPopUpEntryDetailMenus(savedPopUp);
        preferences.setAutofillCategories(savedAutofill);
        TLMEntrySheetTest::TearDown();
    }
    // A new debit's sheet with the keyboard in `box` (its text emptied), its cell's list set up again.
    TLMEntrySheet *newDebitTypingIn(QVComboBox *(TLMEntrySheet::*box)() const)
    {
        window->Entry_Debit(false);
        TLMEntrySheet *sheet = debitSheet();
        EXPECT_TRUE(sheet->isOpen());
        window->setupCustomComboBoxBehavior();
        // The main tab's fields show from the first opening on.
        EXPECT_TRUE((sheet->*box)()->isVisible());
        sheet->windowHandle()->requestActivate();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }));
        QApplication::setActiveWindow(sheet);
        (sheet->*box)()->setFocus();
        EXPECT_TRUE((sheet->*box)()->hasFocus());
        (sheet->*box)()->clear();
        return sheet;
    }
    static QStringList items(QVComboBox *box)
    {
        QStringList list;
        for (qint64 index = 0; index < box->cell()->numberOfItems(); ++index)
            list << box->cell()->itemStringAtIndex(index).value_or(QStringLiteral("<none>"));
        return list;
    }
    static QString header(const char *format, const QString &text)
    {
        return QString::fromUtf8(format).arg(text) + QVComboBoxCellAdditions::disabledItemMark;
    }

    bool savedMatching = true;
    bool savedPopUp = true;
    bool savedAutofill = true;
};

TEST_F(TLMEntrySheetCompletionTest, TypingCompletesInTheItemsSpellingAndFiltersTheListUnderItsHeaders)
{
    TLMEntrySheet *sheet = newDebitTypingIn(&TLMEntrySheet::Payee_Box);
    QVComboBox *box = sheet->Payee_Box();
    QTest::keyClicks(box, QStringLiteral("gro"));
    EXPECT_EQ(sheet->comboBoxCellCompletedString(box->cell(), QStringLiteral("gro")),
              QStringLiteral("Groceries"));
    EXPECT_EQ(box->text(), QStringLiteral("groceries"));
    EXPECT_EQ(box->selectedText(), QStringLiteral("ceries"));
    EXPECT_EQ(
        items(box),
        (QStringList{header("Items starting with \"%1\"", QStringLiteral("gro")), QStringLiteral("Groceries"),
                     header("Items containing \"%1\"", QStringLiteral("gro")), QStringLiteral("Bagrov")}));
    EXPECT_EQ(box->cell()->substringToHighlight(), QStringLiteral("gro"));
    EXPECT_EQ(box->cell()->indentationForItemAtIndex(0), 0);
    EXPECT_EQ(box->cell()->indentationForItemAtIndex(1), 8);
    EXPECT_TRUE(box->isListShowing());
    // Leaving the box gives the item's own spelling.
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->text(), QStringLiteral("Groceries"));
    sheet->Cancel();

    // A text that matches nothing leaves the list closed, and closes it when it was open.
    for (const QString &start : {QString(), QStringLiteral("b")}) {
        sheet = newDebitTypingIn(&TLMEntrySheet::Payee_Box);
        box = sheet->Payee_Box();
        QTest::keyClicks(box, start);
        EXPECT_EQ(box->isListShowing(), !start.isEmpty()) << start.toStdString();
        box->del(); // the completed tail
        QTest::keyClicks(box, QStringLiteral("xyz"));
        EXPECT_FALSE(box->isListShowing()) << start.toStdString();
        EXPECT_EQ(items(box), QStringList{header("No items matching \"%1\"", start + QStringLiteral("xyz"))})
            << items(box).join(u'|').toStdString();
        sheet->Cancel();
    }
}

TEST_F(TLMEntrySheetCompletionTest, AColonCompletesTheCategoryAndHowAnItemIsChosenKeepsOrDropsIt)
{
    TLMEntrySheet *sheet = newDebitTypingIn(&TLMEntrySheet::Category_Box);
    QVComboBox *box = sheet->Category_Box();
    QTest::keyClicks(box, QStringLiteral("Foo:"));
    EXPECT_EQ(box->text(), QStringLiteral("Food:"));
    const QStringList filtered{header("Items starting with \"%1\"", QStringLiteral("Food")),
                               QStringLiteral("Food"), QStringLiteral("Food:Groceries")};
    EXPECT_EQ(items(box), filtered);
    EXPECT_EQ(box->cell()->indexOfSelectedItem(), 1);

    // Arrowing down keeps the colon typed; Return takes the bare name.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), QStringLiteral("Food:Groceries:"));
    box->cell()->listKeyPressed(Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("Food:Groceries"));

    // Ending the edit strips every trailing colon.
    box->setText(QStringLiteral("Food::"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->text(), QStringLiteral("Food"));
    sheet->Cancel();
}

TEST_F(TLMEntrySheetCompletionTest, LeavingThePayeeFillsTheCategoryByHowItWasLeft)
{
    // An earlier debit to ACME in Office.
    window->Entry_Debit(false);
    TLMEntrySheet *sheet = debitSheet();
    sheet->Amount_Field()->setText(QStringLiteral("5.00"));
    sheet->Payee_Box()->setText(QStringLiteral("ACME"));
    sheet->Category_Box()->setText(QStringLiteral("Office"));
    ASSERT_TRUE(sheet->OK());

    const auto leave = [](TLMEntrySheet *sheet, const char *how) {
        if (QByteArray(how) == "tab")
            QTest::keyClick(sheet->Payee_Box(), Qt::Key_Tab);
        else if (QByteArray(how) == "return")
            QTest::keyClick(sheet->Payee_Box(), Qt::Key_Return);
        else
            sheet->Description_Box()->setFocus(Qt::MouseFocusReason);
    };
    const struct
    {
        const char *how;
        bool autofillDisabled;
        QString category;
    } cases[] = {
        {"tab", false, QStringLiteral("Office")},
        {"tab", true, QStringLiteral("Office")},
        {"click", false, QStringLiteral("Office")},
        {"click", true, QString()}, // closing or committing
        // Last: Return goes on to press OK, which stores an ACME debit with no category.
        {"return", false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << c.autofillDisabled);
        sheet = newDebitTypingIn(&TLMEntrySheet::Payee_Box);
        sheet->Category_Box()->clear();
        QTest::keyClicks(sheet->Payee_Box(), QStringLiteral("acme"));
        sheet->editState().autofillDisabled = c.autofillDisabled;
        leave(sheet, c.how);
        EXPECT_EQ(sheet->Category_Box()->text(), c.category);
        sheet->editState().autofillDisabled = false;
        sheet->Cancel();
    }

    // In a split table's payee cell Return runs the line's fill-in too.
    const struct
    {
        int movement;
        bool inSplitTable, autofillDisabled, runs;
    } movements[] = {
        {Moves::tabMovement, false, true, true},      {Moves::backtabMovement, false, true, true},
        {Moves::returnMovement, false, false, false}, {Moves::returnMovement, true, true, true},
        {Moves::otherMovement, false, false, true},   {Moves::otherMovement, true, true, false},
    };
    for (const auto &m : movements)
        EXPECT_EQ(TLMEntrySheet::toFromActionRuns(m.movement, m.inSplitTable, m.autofillDisabled), m.runs)
            << m.movement << m.inSplitTable << m.autofillDisabled;
}

TEST_F(TLMEntrySheetCompletionTest, WithoutMatchingItemsOrAnEditTheListsAreWholeOrEmpty)
{
    TLMPreferences::sharedPreferences()->setShowMatchingItemsInEntryDetailMenus(false);
    TLMEntrySheet *sheet = newDebitTypingIn(&TLMEntrySheet::Payee_Box);
    QVComboBox *box = sheet->Payee_Box();
    QTest::keyClicks(box, QStringLiteral("gro"));
    EXPECT_EQ(items(box),
              (QStringList{QStringLiteral("Bagrov"), QStringLiteral("Bank"), QStringLiteral("Groceries")}));
    for (qint64 index = 0; index < 3; ++index)
        EXPECT_EQ(box->cell()->indentationForItemAtIndex(index), 0);
    EXPECT_FALSE(box->isListShowing());
    sheet->Cancel();

    // Nothing being edited: no items, and an empty text for any index.
    box->cell()->reloadData();
    EXPECT_EQ(box->cell()->numberOfItems(), 0);
    EXPECT_EQ(sheet->comboBoxCellObjectValueForItemAtIndex(box->cell(), 2), QVariant(QString()));
}

TEST_F(TLMEntrySheetCompletionTest, ASplitCellListsItsLinesListOnlyWhileItsRowIsALine)
{
    TLMEntrySheet *sheet = newDebitTypingIn(&TLMEntrySheet::Payee_Box);
    sheet->Split_Model()->appendLine(QVariantMap{{QStringLiteral("toFrom"), QStringLiteral("Depot")}});
    auto *cellBox = new QVComboBox;
    cellBox->setProperty("tag", 100);
    cellBox->cell()->setDataSource(sheet);
    cellBox->cell()->setUsesDataSource(true);
    sheet->Split_Table()->setIndexWidget(sheet->Split_Model()->index(0, 2), cellBox);
    // The line's own payee counts among the candidates.
    EXPECT_EQ(items(cellBox), (QStringList{QStringLiteral("Bagrov"), QStringLiteral("Bank"),
                                           QStringLiteral("Depot"), QStringLiteral("Groceries")}));
    sheet->editState().editEntryDictionary->splitLineItems.clear();
    cellBox->cell()->reloadData();
    EXPECT_EQ(cellBox->cell()->numberOfItems(), 0);
    // Its completion still answers from the sheet's list.
    EXPECT_EQ(sheet->comboBoxCellCompletedString(cellBox->cell(), QStringLiteral("gro")),
              QStringLiteral("Groceries"));
    sheet->Cancel();
}

} // namespace

// Unifying the letter case of a payee or description from the real multiple-change sheet, typed and
// clicked offscreen: when its boxes offer the Update button, and the replace with its confirmation,
// read back with SQL in the selected entries' account only.

#include "TLMEntrySheetFixture.h"

#include "entries/TLMMultipleChangeSheet.h"
#include "platform/QVUserDefaults.h"
#include "support/TestTableDump.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/buttons/QVEnableControlsButton.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCell.h"

#include <QToolButton>

namespace {

using namespace entrysheettest;

// Checking pays ACME, acme and Acme and describes RENT and Rent; Savings has its own LANDLORD and
// ACME.
constexpr const char *multipleChangeVariantsSQL =
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "toFrom,description,modifiedDate) VALUES "
    "(0,10001,0,20004,20231204,-40,1,2147483647,'ACME','RENT',5),"
    "(0,10001,0,20005,20231205,-50,1,2147483647,'acme','Rent',5),"
    "(0,10002,0,20010,20231201,10,2,2147483647,'ACME','',5),"
    "(0,10002,0,20011,20231202,-20,1,2147483647,'LANDLORD','',5);";

// Runs the real sheet with the confirmation alert replaced: the runner set in SetUp records each
// alert's statement and returns `answer` in place of a user's click. Each test then reads the
// result from the sheet, the entries in memory and the database.
class TLMMultipleChangeSheetCaseVariantTest : public TLMEntrySheetTest
{
protected:
    const char *additionalSQL() const override { return multipleChangeVariantsSQL; }
    void SetUp() override
    {
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // The preferences are shared by the whole process, so the values found here are put back
        // in TearDown. The braces fill `saved` in member order, ask then popUp.
        saved = {preferences.askToChangeCaseInEntryDetails(),
                 preferences.automaticallyPopUpEntryDetailMenus()};
        preferences.setAskToChangeCaseInEntryDetails(true);
        preferences.setAutomaticallyPopUpEntryDetailMenus(false);
        QVUserDefaults::removeObject(TLMEntrySheet::dontShowEntryDetailReplaceWarningKey);
        TLMEntrySheetTest::SetUp();
        // The lambda holds `this` and reads `answer` when the alert runs, not when it is
        // installed, so a test can change the answer between clicks.
        TLMEntrySheet::setCaseVariantAlertRunner([this](QVAlert &alert) -> qint64 {
            statements << alert.statement();
            return answer;
        });
    }
    void TearDown() override
    {
        // Cleared first, because the runner points into this fixture and must not outlive it.
        TLMEntrySheet::setCaseVariantAlertRunner(nullptr);
        QVUserDefaults::removeObject(TLMEntrySheet::dontShowEntryDetailReplaceWarningKey);
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setAskToChangeCaseInEntryDetails(saved.ask);
        preferences.setAutomaticallyPopUpEntryDetailMenus(saved.popUp);
        TLMEntrySheetTest::TearDown();
    }

    // The sheet open on Checking's two debits Grocer and Garage, the box's Change box ticked and
    // the keyboard in the box.
    TLMMultipleChangeSheet *openTypingIn(QVComboBox *(TLMMultipleChangeSheet::*box)() const,
                                         QVEnableControlsButton *(TLMMultipleChangeSheet::*change)() const)
    {
        entries().selectRows({rowOf(entryNumbered(20002).get()), rowOf(entryNumbered(20003).get())});
        window->Entry_Edit();
        auto *sheet = dynamic_cast<TLMMultipleChangeSheet *>(window->multipleChangeSheet());
        // The gtest ASSERT macros need a function returning void, so a failure is recorded here
        // and null returned; callers must check for it.
        EXPECT_TRUE(sheet && sheet->isOpen());
        if (!sheet)
            return nullptr;
        // The wait accepts any active window, so the sheet is then made the active one explicitly.
        // A widget reports the focus only while its window is active.
        sheet->windowHandle()->requestActivate();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }));
        QApplication::setActiveWindow(sheet);
        (sheet->*change)()->click();
        (sheet->*box)()->setFocus();
        // Qt gives no focus to a disabled widget, so this also fails if the click on the Change
        // box left the box disabled.
        EXPECT_TRUE((sheet->*box)()->hasFocus());
        (sheet->*box)()->clear();
        return sheet;
    }
    // Null if the box has some other kind of cell.
    static TLMEntryDetailComboBoxCell *cellOf(QVComboBox *box)
    {
        return qobject_cast<TLMEntryDetailComboBoxCell *>(box->cell());
    }
    // The rows come back as one text joined by commas, in the order the query gives them.
    QString column(const char *sql) { return TestQueryColumn(document->database(), sql); }

    QStringList statements;
    // What the next alert returns: 0 stands for OK and 1 for Cancel.
    qint64 answer = 0;
    struct
    {
        bool ask, popUp;
    } saved{};
};

TEST_F(TLMMultipleChangeSheetCaseVariantTest, TheBoxesOfferTheButtonForAnotherSpellingInTheAccount)
{
    using Sheet = TLMMultipleChangeSheet;
    // Member pointers let one loop drive both fields. The offer needs a different spelling in the
    // selected entries' own account: "rent" matches neither RENT nor Rent and is offered, while
    // "Grocer" equals the only spelling there and is not.
    const struct
    {
        QVComboBox *(Sheet::*box)() const;
        QVEnableControlsButton *(Sheet::*change)() const;
        const char *typed;
        bool ask;
        bool offered;
    } cases[] = {
        {&Sheet::ToFrom_Box_, &Sheet::ToFrom_Change_Button, "Acme", true, true},
        {&Sheet::ToFrom_Box_, &Sheet::ToFrom_Change_Button, "ACME", true, true}, // acme differs
        {&Sheet::ToFrom_Box_, &Sheet::ToFrom_Change_Button, "GROCER", true, true},
        {&Sheet::ToFrom_Box_, &Sheet::ToFrom_Change_Button, "Grocer", true, false},   // one spelling only
        {&Sheet::ToFrom_Box_, &Sheet::ToFrom_Change_Button, "Landlord", true, false}, // Savings' payee
        {&Sheet::ToFrom_Box_, &Sheet::ToFrom_Change_Button, "Acme", false, false}, // closed list: ask first
        {&Sheet::Description_Box, &Sheet::Description_Change_Button, "rent", true, true},
        {&Sheet::Description_Box, &Sheet::Description_Change_Button, "Bread", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.ask ? " asking" : ""));
        // Set before the sheet opens, overriding the value from SetUp for this case.
        TLMPreferences::sharedPreferences()->setAskToChangeCaseInEntryDetails(c.ask);
        TLMMultipleChangeSheet *sheet = openTypingIn(c.box, c.change);
        ASSERT_NE(sheet, nullptr);
        QVComboBox *box = (sheet->*c.box)();
        TLMEntryDetailComboBoxCell *cell = cellOf(box);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->editingDelegate(), sheet);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(cell->replaceWindow() != nullptr, c.offered);
        // The guard keeps a missing button from crashing the test after the expectation above has
        // already failed.
        if (c.offered && cell->replaceButton()) {
            EXPECT_EQ(cell->replaceButton()->text(), QStringLiteral("Update to \"%1\"").arg(box->text()));
            EXPECT_EQ(cell->replaceButton()->toolTip(),
                      QStringLiteral("Update all items with the same spelling to \"%1\"").arg(box->text()));
        }
        // Cancelling leaves the entries as they were, so the next case starts from the same
        // spellings with a sheet opened anew. The offer must go away with the sheet.
        sheet->Cancel();
        EXPECT_EQ(cell->replaceWindow(), nullptr);
    }
}

TEST_F(TLMMultipleChangeSheetCaseVariantTest, UpdateRespellsTheSelectedEntriesAccountAfterTheConfirmation)
{
    TLMMultipleChangeSheet *sheet =
        openTypingIn(&TLMMultipleChangeSheet::ToFrom_Box_, &TLMMultipleChangeSheet::ToFrom_Change_Button);
    ASSERT_NE(sheet, nullptr);
    QVComboBox *box = sheet->ToFrom_Box_();
    // Taken before anything is typed, so the comparison after Cancel covers the whole dump and not
    // just the payees.
    const QStringList before = databaseContents();
    // An ASSERT in here leaves only the lambda, not the test; the check on the number of
    // statements after each call is what stops the test then.
    const auto typeAndClick = [&] {
        // The second call finds "Acme" still in the box, and new keys would be added to it.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("Acme"));
        QToolButton *button = cellOf(box)->replaceButton();
        ASSERT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    };

    // Cancel changes nothing.
    answer = 1;
    typeAndClick();
    ASSERT_EQ(statements.size(), 1);
    // One alert covers both ACME and acme, although it names only "acme".
    EXPECT_EQ(statements[0],
              "Are you sure you want to change all To/From Items spelled \"acme\" to \"Acme\"?");
    EXPECT_EQ(databaseContents(), before);
    // The dump shows only the database, so the entry in memory is checked apart.
    EXPECT_EQ(entryNumbered(20004)->toFrom(), "ACME");

    // OK respells Checking's entries, in memory and on disk, and leaves Savings' alone; the sheet
    // stays open with the box spelt as asked, and its list offers the one spelling.
    answer = 0;
    typeAndClick();
    // The earlier Cancel is not remembered: the second click asks again.
    ASSERT_EQ(statements.size(), 2);
    // Grocer and Garage, the selected entries, are still unchanged: the update touches other
    // spellings of the payee, not the selection.
    EXPECT_EQ(column("SELECT toFrom FROM entries WHERE accountNumber=10001 ORDER BY number"),
              "Employer,Grocer,Garage,Acme,Acme");
    EXPECT_EQ(column("SELECT toFrom FROM entries WHERE accountNumber=10002 ORDER BY number"),
              "ACME,LANDLORD");
    EXPECT_EQ(entryNumbered(20004)->toFrom(), "Acme");
    EXPECT_EQ(entryNumbered(20005)->toFrom(), "Acme");
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_EQ(box->text(), "Acme");
    const QStringList list = sheet->completionList(box->cell(), std::nullopt);
    EXPECT_TRUE(list.contains(QStringLiteral("Acme")));
    // QStringList::contains minds the letter case by default, so this is a separate check from the
    // one above.
    EXPECT_FALSE(list.contains(QStringLiteral("ACME")));
    // With a single spelling left in the account there is nothing to update, as with "Grocer" in
    // the first test.
    EXPECT_FALSE(cellOf(box)->shouldPresentReplaceOptionForString(QStringLiteral("Acme")));

    // The sheet's own change still goes into the selected entries.
    QTest::mouseClick(sheet->OK_Button(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_EQ(column("SELECT toFrom FROM entries WHERE number IN (20002,20003) ORDER BY number"),
              "Acme,Acme");
}

} // namespace

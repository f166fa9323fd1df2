// Unifying the letter case of a payee or description from the real entry sheets, typed and clicked
// offscreen: when the Update button is offered and what it says, the confirmation with its
// don't-show box, the rows rewritten (read back with SQL) in the edited entry's account only, the
// sheet's working lines and box, and a failed write that changes nothing anywhere.

#include "TLMEntrySheetFixture.h"
#include "entries/TLMSplitTableCells.h"
#include "entries/TLMSplitTableModel.h"

#include "model/schedules/TLMAccountSchedule.h"
#include "platform/QVUserDefaults.h"
#include "support/TestTableDump.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/comboboxes/TLMEntryDetailComboBox.h"
#include "widgets/comboboxes/TLMEntryDetailReplaceWindow.h"
#include "widgets/rowviews/TLMEntryDetailTableRowViewComboBox.h"

#include <QListView>
#include <QToolButton>

namespace {

using namespace entrysheettest;

// Checking adds ACME and Acme, a split debit "acme" with an "ACME" and a "Bread" line, a deposit
// described "Rent", a schedule "acme" with an "ACME" line, preferred payees of debits Acme, Bank and
// ACME and of deposits Landlord. Savings has its own ACME and EMPLOYER.
constexpr const char *sheetVariantsSQL =
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "toFrom,description,modifiedDate) VALUES "
    "(0,10001,0,20004,20231204,-40,1,2147483647,'ACME','',5),"
    "(0,10001,0,20005,20231205,50,2,2147483647,'Acme','Rent',5),"
    "(0,10001,0,20006,20231206,-60,513,2147483647,'acme','',5),"
    "(0,10001,0,20007,20231207,-70,1,2147483647,'Landlord','rent',5),"
    "(0,10002,0,20010,20231201,10,2,2147483647,'ACME','RENT',5),"
    "(0,10002,0,20011,20231202,-20,1,2147483647,'EMPLOYER','',5);"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
    "amount,exchangedAmount) VALUES "
    "(0,20006,2147483647,0,'ACME','',-40,-40),(0,20006,2147483647,0,'Bread','',-20,-20);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "description,modifiedDate,repeatIntervalType,repeatInterval,repeatUntilType) VALUES "
    "(0,10001,0,30001,20240201,-9,513,'acme','',5,4,1,1);"
    "INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
    "description,amount,exchangedAmount) VALUES (0,30001,2147483647,0,'ACME','',-9,-9);"
    "INSERT INTO preferredtos (name,accountCreator,accountNumber) VALUES "
    "('Acme',0,10001),('Bank',0,10001),('ACME',0,10001);"
    "INSERT INTO preferredfroms (name,accountCreator,accountNumber) VALUES ('Landlord',0,10001);";

// A confirmation as the scripted runner saw it.
struct Asked
{
    // Copied out of the alert during its run, so the tests can compare the wording after the sheet
    // is done with the alert.
    QString statement;
    QString message;
    QStringList buttons;
    // Read through isHidden(), which reports an explicit hide and so does not depend on the alert
    // being on screen.
    bool dontShowBoxShown = false;
    // The state in which the alert arrives, taken before the runner applies its own choice to the
    // box.
    bool dontShowBoxChecked = false;
};

// Runs the tests without a modal dialog: a lambda stands in for the alert, records it in
// `questions` and returns the scripted `answer`. The preferences and the don't-show default are
// shared by the whole process, so SetUp saves or clears them and TearDown puts them back.
class TLMEntrySheetCaseVariantTest : public TLMEntrySheetTest
{
protected:
    // The tests address these rows by number. Entry 20006 is the split one, and the Savings rows
    // are there to show that another account stays untouched.
    const char *additionalSQL() const override { return sheetVariantsSQL; }
    void SetUp() override
    {
        // These preferences outlive a single test, so their values are saved before being changed.
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // The order must match the members of `saved`: ask, matching, popUp.
        saved = {preferences.askToChangeCaseInEntryDetails(),
                 preferences.showMatchingItemsInEntryDetailMenus(),
                 preferences.automaticallyPopUpEntryDetailMenus()};
        preferences.setAskToChangeCaseInEntryDetails(true);
        preferences.setShowMatchingItemsInEntryDetailMenus(true);
        // With the pop-up off the offer appears in the floating window; tests that need the open
        // list turn this on themselves.
        preferences.setAutomaticallyPopUpEntryDetailMenus(false);
        // A value left over from elsewhere would suppress the confirmation, and `questions` would
        // stay empty.
        QVUserDefaults::removeObject(TLMEntrySheet::dontShowEntryDetailReplaceWarningKey);
        // Comes after the preferences, so that what the base fixture sets up already meets them.
        TLMEntrySheetTest::SetUp();
        // Takes the place of an error display: it counts the errors and empties the controller, so
        // that one failure is not counted again with the next.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            shownErrors += int(errors.actualErrors().size());
            errors.removeAllErrors();
        });
        // The returned number is an index into the buttons as the tests see them: 0 for OK, 1 for
        // Cancel.
        TLMEntrySheet::setCaseVariantAlertRunner([this](QVAlert &alert) -> qint64 {
            // The record is made before the box is set below; otherwise dontShowBoxChecked would
            // hold the test's choice and not the alert's initial state.
            Asked asked{alert.statement(),
                        alert.message(),
                        {},
                        !alert.dontShowThisAgainButton()->isHidden(),
                        alert.dontShowThisAgainButton()->isChecked()};
            for (const QVAlertButton *button : alert.buttons())
                asked.buttons << button->text();
            questions.append(asked);
            // Set before returning, because the sheet can look at the box only once the run is
            // over.
            alert.dontShowThisAgainButton()->setChecked(checkDontShow);
            return answer;
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it must be gone before the fixture is destroyed.
        TLMEntrySheet::setCaseVariantAlertRunner(nullptr);
        // A test that confirms with the box checked stores this default; removing it keeps the
        // next test's confirmation alive.
        QVUserDefaults::removeObject(TLMEntrySheet::dontShowEntryDetailReplaceWarningKey);
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setAskToChangeCaseInEntryDetails(saved.ask);
        preferences.setShowMatchingItemsInEntryDetailMenus(saved.matching);
        preferences.setAutomaticallyPopUpEntryDetailMenus(saved.popUp);
        TLMEntrySheetTest::TearDown();
    }

    // The sheet of the entry of that number open, the keyboard in `box` with its text emptied.
    TLMEntrySheet *editTypingIn(int32_t number, QVComboBox *(TLMEntrySheet::*box)() const)
    {
        // The shared pointer keeps the entry alive while its raw pointer goes into the selection.
        const auto entry = entryNumbered(number);
        entries().selectEntries({entry.get()});
        window->Entry_Edit();
        // Debits and deposits have separate sheets, so a caller gets the one that Entry_Edit
        // opened for this entry.
        TLMEntrySheet *sheet = entry->isDebit() ? debitSheet() : depositSheet();
        EXPECT_TRUE(sheet->isOpen());
        window->setupCustomComboBoxBehavior();
        sheet->windowHandle()->requestActivate();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }));
        // Qt gives a widget keyboard focus only in the active window, so the sheet is made active
        // before the box takes the focus.
        QApplication::setActiveWindow(sheet);
        (sheet->*box)()->setFocus();
        EXPECT_TRUE((sheet->*box)()->hasFocus());
        (sheet->*box)()->clear();
        return sheet;
    }
    static TLMEntryDetailComboBoxCell *cellOf(QVComboBox *box)
    {
        // Gives null for a cell of another class, hence the check in the first test before the
        // cell is used.
        return qobject_cast<TLMEntryDetailComboBoxCell *>(box->cell());
    }
    // Types the text and clicks the Update button beside the box; false without a button.
    bool typeAndClickUpdate(QVComboBox *box, const QString &text)
    {
        // Sent key by key so that the box goes through its editing steps. The keys add to the text
        // already there, so callers clear the box between two uses.
        QTest::keyClicks(box, text);
        // Looked up after typing, since whether there is a button depends on the text.
        QToolButton *button = cellOf(box)->replaceButton();
        if (!button || !button->isVisible())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        // True means the click was delivered; it says nothing about whether the user confirmed or
        // the write succeeded.
        return true;
    }
    // Several rows come back joined by commas, as in "Acme,Bread", so one comparison covers both
    // the values and their order.
    QString column(const char *sql) { return TestQueryColumn(document->database(), sql); }
    // Every payee of Checking's and Savings' records in memory, lines included, and their lists.
    QStringList payeesInMemory()
    {
        // Taken before and after an operation and compared whole, so a changed value, a lost line
        // or a different order shows up.
        QStringList values;
        for (TLMAccount *each : {checking, account(QStringLiteral("Savings"))}) {
            const auto add = [&](const TLMAccountEntry &record) {
                values << record.toFrom();
                // The indent sets a split line apart from a record's own payee, so a value that
                // moved from one to the other is noticed.
                for (const auto &line : record.splitLineItems())
                    values << QStringLiteral("  ") + line->toFrom();
            };
            for (const auto &entry : each->allEntries())
                add(*entry);
            for (const auto &schedule : each->schedules())
                add(*schedule);
            // The preferred names are joined in their order, so a reordered list also counts as a
            // change.
            values << each->tos_Specific().join(u',') << each->froms_Specific().join(u',');
        }
        return values;
    }
    QStringList workingPayees() const
    {
        QStringList values;
        // Without an open edit there is no dictionary, and the result is an empty list.
        if (window->entryEditState().editEntryDictionary)
            for (const QVariantMap &line : window->entryEditState().editEntryDictionary->splitLineItems)
                values << line.value(QStringLiteral("toFrom")).toString();
        return values;
    }

    // Grows by one with each confirmation, so its size also tells whether a replace asked at all.
    QList<Asked> questions;
    // Starts at 0, so a test that sets nothing confirms with OK.
    qint64 answer = 0;
    bool checkDontShow = false;
    // Counts single errors, not displays: one display with two errors adds two.
    int shownErrors = 0;
    struct
    {
        bool ask, matching, popUp;
    } saved{};
};

// Each row opens the sheet of entry 20004 afresh under its own preferences. For "acme" the account
// also holds ACME and Acme, so an offer is due; where it appears depends on whether the list is
// open.
TEST_F(TLMEntrySheetCaseVariantTest, TheButtonIsOfferedForAnotherSpellingInTheAccountAndSaysWhatItWillDo)
{
    const struct
    {
        const char *typed;
        bool ask;
        bool popsUp;
        // `floating` expects the offer in a window of its own, `strip` expects it inside the open
        // list; no row expects both.
        bool floating;
        bool strip;
    } cases[] = {
        {"acme", true, false, true, false},      {"Garage", true, false, false, false}, // one spelling only
        {"Employer", true, false, false, false}, // EMPLOYER is Savings'
        {"LANDLORD", true, false, true, false},  // a payee of the account's own
        {"acme", false, false, false, false},    // the closed list offers only when asked to
        {"acme", false, true, false, true},      // the open list offers regardless
    };
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.ask ? " asking" : "") + (c.popsUp ? " popping up" : ""));
        // Both preferences are set before the sheet opens and typing starts, so the whole edit
        // runs under them.
        preferences.setAskToChangeCaseInEntryDetails(c.ask);
        preferences.setAutomaticallyPopUpEntryDetailMenus(c.popsUp);
        TLMEntrySheet *sheet = editTypingIn(20004, &TLMEntrySheet::Payee_Box);
        TLMEntryDetailComboBoxCell *cell = cellOf(sheet->Payee_Box());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->editingDelegate(), sheet);
        QTest::keyClicks(sheet->Payee_Box(), QString::fromLatin1(c.typed));
        EXPECT_EQ(cell->replaceWindow() != nullptr, c.floating);
        // A replace view counts only together with a showing list.
        EXPECT_EQ(cell->replaceView() != nullptr && cell->isListShowing(), c.strip);
        if (c.floating || c.strip) {
            // The label is compared with what the box holds after the typing, not with the typed
            // constant.
            const QString typed = sheet->Payee_Box()->text();
            EXPECT_EQ(cell->replaceButton()->text(), QStringLiteral("Update to \"%1\"").arg(typed));
            EXPECT_EQ(cell->replaceButton()->toolTip(),
                      QStringLiteral("Update all items with the same spelling to \"%1\"").arg(typed));
        }
        // Closes the edit without storing, so the next row can open the same entry again.
        sheet->Cancel();
    }

    // A text of several lines is named by its first line.
    TLMEntrySheet &delegate = *debitSheet();
    // No edit is open any more; the two wording methods work from the string handed to them.
    TLMEntryDetailComboBoxCell *cell = cellOf(debitSheet()->Payee_Box());
    const struct
    {
        const char *string;
        const char *shown;
    } words[] = {
        {"Acme", "Acme"}, {"Acme\nSecond line", "Acme..."}, {"Acme\r\nX", "Acme..."}, {"\nX", "..."}};
    // "Acme\r\nX" must give "Acme..." without the carriage return, and "\nX" has an empty first
    // line, which leaves just the dots.
    for (const auto &w : words) {
        const QString string = QString::fromLatin1(w.string), shown = QString::fromLatin1(w.shown);
        EXPECT_EQ(delegate.replaceMessageForEntryDetailComboBoxCell(cell, string),
                  QStringLiteral("Update to \"%1\"").arg(shown));
        EXPECT_EQ(delegate.replaceButtonToolTipForEntryDetailComboBoxCell(cell, string),
                  QStringLiteral("Update all items with the same spelling to \"%1\"").arg(shown));
    }
}

// The sheet knows its own boxes by identity but split table cells by their tag, and the tag counts
// only while the sheet is open.
TEST_F(TLMEntrySheetCaseVariantTest, TheCellsKindIsItsBoxOrItsTagInTheSplitTableWhileTheSheetShows)
{
    TLMEntrySheet *sheet = editTypingIn(20006, &TLMEntrySheet::Payee_Box);
    TLMEntrySheet &delegate = *sheet;
    // The viewport is the parent and so owns the three cells; the test need not delete them.
    auto *toFromCell = new TLMEntryDetailTableRowViewComboBox(sheet->Split_Table()->viewport());
    auto *descriptionCell = new TLMEntryDetailTableRowViewComboBox(sheet->Split_Table()->viewport());
    auto *otherCell = new TLMEntryDetailTableRowViewComboBox(sheet->Split_Table()->viewport());
    // Tag 100 stands for the payee column and 101 for the description; 102 is neither and must
    // give no kind.
    sheet->attachCaseVariantDelegate(toFromCell->entryDetailCell(), 100);
    sheet->attachCaseVariantDelegate(descriptionCell->entryDetailCell(), 101);
    sheet->attachCaseVariantDelegate(otherCell->entryDetailCell(), 102);
    EXPECT_EQ(toFromCell->entryDetailCell()->editingDelegate(), &delegate);
    using Detail = TLMCompletionDetail;
    EXPECT_EQ(delegate.fieldKindOfCell(cellOf(sheet->Payee_Box())), Detail::toFrom);
    EXPECT_EQ(delegate.fieldKindOfCell(cellOf(sheet->Description_Box())), Detail::description);
    EXPECT_EQ(delegate.fieldKindOfCell(toFromCell->entryDetailCell()), Detail::toFrom);
    EXPECT_EQ(delegate.fieldKindOfCell(descriptionCell->entryDetailCell()), Detail::description);
    EXPECT_EQ(delegate.fieldKindOfCell(otherCell->entryDetailCell()), std::nullopt);
    sheet->Cancel();
    // The same cell answered toFrom before Cancel, so the loss comes from the sheet closing, not
    // from the cell.
    EXPECT_EQ(delegate.fieldKindOfCell(toFromCell->entryDetailCell()), std::nullopt);
    EXPECT_EQ(delegate.fieldKindOfCell(cellOf(sheet->Payee_Box())), Detail::toFrom);
}

// Moving through the list with the arrows must leave the replacement at the typed text, while a
// click adopts the clicked row's spelling.
TEST_F(TLMEntrySheetCaseVariantTest, ARowChosenWithTheMouseNotWithTheArrowsIsTheSpellingUpdateGives)
{
    // Overrides the fixture's setting, so that typing opens the list.
    TLMPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(true);
    TLMEntrySheet *sheet = editTypingIn(20004, &TLMEntrySheet::Payee_Box);
    QVComboBox *box = sheet->Payee_Box();
    TLMEntryDetailComboBoxCell *cell = cellOf(box);
    QTest::keyClicks(box, QStringLiteral("acm"));
    ASSERT_TRUE(cell->isListShowing());
    // Remembered before the arrow key, to prove that the key changes nothing.
    const std::optional<QString> typed = cell->replacementString();
    // The list holds one spelling of the payee, under its header.
    ASSERT_GE(cell->numberOfItems(), 2);
    // Row 0 is the header, so the payee is at index 1. Which spelling the list shows is left open;
    // the test goes on with whichever it finds.
    const QString item = cell->itemStringAtIndex(1).value_or(QString());
    ASSERT_EQ(item.compare(QStringLiteral("acme"), Qt::CaseInsensitive), 0);

    // An open popup receives the keyboard in place of the box, so the key goes there if there is
    // one.
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : box,
                    Qt::Key_Down);
    EXPECT_EQ(cell->replacementString(), typed);

    QListView *list = cell->tableView();
    // The click needs viewport coordinates, which is what visualRect() returns.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_FALSE(cell->isListShowing());
    EXPECT_EQ(cell->replacementString(), item);
    // The list has closed, so the offer must now be in the floating window.
    ASSERT_NE(cell->replaceWindow(), nullptr);
    EXPECT_EQ(cell->replaceButton()->text(), QStringLiteral("Update to \"%1\"").arg(item));
    QTest::mouseClick(cell->replaceButton(), Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1);
    // DISTINCT gives a single value only if the three entries ended up with the same spelling.
    EXPECT_EQ(column("SELECT DISTINCT toFrom FROM entries WHERE number IN (20004,20005,20006)"), item);
    sheet->Cancel();
}

// One sheet goes through four replaces: cancelled, confirmed, confirmed with the box checked, and
// unasked. Each step starts from the spellings and the stored default that the one before left
// behind.
TEST_F(TLMEntrySheetCaseVariantTest, UpdateRespellsTheAccountAfterTheConfirmationWhichCanBeTurnedOff)
{
    TLMEntrySheet *sheet = editTypingIn(20006, &TLMEntrySheet::Payee_Box);
    QVComboBox *box = sheet->Payee_Box();
    // Both snapshots are needed: the database and the records in memory could go out of step.
    const QStringList before = databaseContents();
    const QStringList memoryBefore = payeesInMemory();

    // Cancel, even with the box checked, changes and stores nothing.
    answer = 1;
    // Checked on purpose together with Cancel: the choice may be stored only when the replace is
    // confirmed.
    checkDontShow = true;
    ASSERT_TRUE(typeAndClickUpdate(box, QStringLiteral("Acme")));
    ASSERT_EQ(questions.size(), 1);
    // The old spelling is named in lower case, since several spellings are replaced at once and
    // none of them speaks for the rest.
    EXPECT_EQ(questions[0].statement,
              "Are you sure you want to change all To/From Items spelled \"acme\" to \"Acme\"?");
    EXPECT_EQ(questions[0].message, "This action can't be undone");
    EXPECT_EQ(questions[0].buttons, QStringList({"OK", "Cancel"}));
    EXPECT_TRUE(questions[0].dontShowBoxShown);
    EXPECT_FALSE(questions[0].dontShowBoxChecked);
    EXPECT_EQ(databaseContents(), before);
    EXPECT_EQ(payeesInMemory(), memoryBefore);
    EXPECT_EQ(workingPayees(), QStringList({"ACME", "Bread"}));
    EXPECT_FALSE(QVUserDefaults::boolForKey(TLMEntrySheet::dontShowEntryDetailReplaceWarningKey));
    // The offer goes away after the click even when the confirmation was cancelled.
    EXPECT_EQ(cellOf(box)->replaceWindow(), nullptr);

    // OK rewrites every spelling of Checking: entries, split lines, the schedule and its line, the
    // preferred list (which keeps the spelling once) and the sheet's working lines and box.
    answer = 0;
    checkDontShow = false;
    // Cancel left the typed text in the box; without clearing it the new keys would be added to
    // it.
    box->clear();
    ASSERT_TRUE(typeAndClickUpdate(box, QStringLiteral("Acme")));
    ASSERT_EQ(questions.size(), 2);
    // The first three payees are not spellings of acme and keep theirs; entries 20004 to 20006
    // held ACME, Acme and acme.
    EXPECT_EQ(column("SELECT toFrom FROM entries WHERE accountNumber=10001 ORDER BY number"),
              "Employer,Grocer,Garage,Acme,Acme,Acme,Landlord");
    EXPECT_EQ(column("SELECT toFrom FROM entries WHERE accountNumber=10002 ORDER BY number"),
              "ACME,EMPLOYER");
    EXPECT_EQ(column("SELECT toFrom FROM splitlineitems ORDER BY rowid"), "Acme,Bread");
    EXPECT_EQ(column("SELECT toFrom FROM schedules"), "Acme");
    EXPECT_EQ(column("SELECT toFrom FROM schedulesplitlineitems"), "Acme");
    // The list was Acme, Bank, ACME. The two spellings fall together into one row, which comes
    // after Bank.
    EXPECT_EQ(column("SELECT name FROM preferredtos ORDER BY rowid"), "Bank,Acme");
    EXPECT_EQ(entryNumbered(20004)->toFrom(), "Acme");
    EXPECT_EQ(entryNumbered(20006)->splitLineItems().value(0)->toFrom(), "Acme");
    EXPECT_EQ(checking->schedules().value(0)->toFrom(), "Acme");
    // The sheet edits a working copy of the lines; left with the old spelling, a later OK would
    // write ACME back.
    EXPECT_EQ(workingPayees(), QStringList({"Acme", "Bread"}));
    EXPECT_EQ(sheet->Split_Model()->cellText(0, TLMSplitTableModel::toFromColumn), "Acme");
    // The split table's to/from and description cells make the same offer.
    const QList<TLMSplitTableComboBox *> splitCells = sheet->splitEntryDetailCells();
    ASSERT_FALSE(splitCells.isEmpty());
    // The cells must still report to the sheet after the replace has changed the lines they show.
    for (TLMSplitTableComboBox *splitCell : splitCells)
        EXPECT_EQ(cellOf(splitCell)->editingDelegate(), sheet);
    EXPECT_EQ(box->text(), "Acme");
    EXPECT_FALSE(QVUserDefaults::boolForKey(TLMEntrySheet::dontShowEntryDetailReplaceWarningKey));
    EXPECT_EQ(shownErrors, 0);
    // Editing goes on in the box.
    EXPECT_EQ(cellOf(box)->editingView(), box);
    EXPECT_TRUE(box->hasFocus());

    // OK with the box checked stores the default, and the next replace asks nothing.
    checkDontShow = true;
    box->clear();
    ASSERT_TRUE(typeAndClickUpdate(box, QStringLiteral("ACME")));
    EXPECT_TRUE(QVUserDefaults::boolForKey(TLMEntrySheet::dontShowEntryDetailReplaceWarningKey));
    box->clear();
    ASSERT_TRUE(typeAndClickUpdate(box, QStringLiteral("acme")));
    // ACME brought the third question; the replace to acme after it ran without one.
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(column("SELECT DISTINCT toFrom FROM entries WHERE number IN (20004,20005,20006)"), "acme");
    EXPECT_EQ(column("SELECT toFrom FROM entries WHERE accountNumber=10002 ORDER BY number"),
              "ACME,EMPLOYER");
    EXPECT_EQ(workingPayees(), QStringList({"acme", "Bread"}));
    sheet->Cancel();

    // Descriptions ask their own question.
    QVUserDefaults::removeObject(TLMEntrySheet::dontShowEntryDetailReplaceWarningKey);
    // Cancel is enough here, as the step is about the wording.
    answer = 1;
    sheet = editTypingIn(20005, &TLMEntrySheet::Description_Box);
    ASSERT_TRUE(typeAndClickUpdate(sheet->Description_Box(), QStringLiteral("RENT")));
    ASSERT_EQ(questions.size(), 4);
    // Entry 20005 says "Rent" and 20007 "rent"; the statement again uses lower case for the old
    // spelling.
    EXPECT_EQ(questions[3].statement,
              "Are you sure you want to change all Descriptions spelled \"rent\" to \"RENT\"?");
    sheet->Cancel();
}

// The trigger makes SQLite refuse the payee update on entries, after which the database, the
// records, the working lines and the split table must be as before.
TEST_F(TLMEntrySheetCaseVariantTest, AFailedWriteShowsTheErrorsAndChangesNothingInMemoryOrOnDisk)
{
    TLMEntrySheet *sheet = editTypingIn(20006, &TLMEntrySheet::Payee_Box);
    // A temporary trigger belongs to this connection and is not part of the main database. It
    // fires for updates of toFrom only, so other writes still go through.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TEMP TRIGGER refuse BEFORE UPDATE OF toFrom ON main.entries "
                           "BEGIN SELECT RAISE(ABORT,'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Taken after the trigger exists, so the trigger itself cannot make the two dumps differ.
    const QStringList before = databaseContents();
    const QStringList memoryBefore = payeesInMemory();
    ASSERT_TRUE(typeAndClickUpdate(sheet->Payee_Box(), QStringLiteral("Acme")));
    // The question still comes, because the failure happens in the write that follows it.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_GE(shownErrors, 1);
    EXPECT_EQ(databaseContents(), before);
    EXPECT_EQ(payeesInMemory(), memoryBefore);
    EXPECT_EQ(workingPayees(), QStringList({"ACME", "Bread"}));
    EXPECT_EQ(sheet->Split_Model()->cellText(0, TLMSplitTableModel::toFromColumn), "ACME");
    sheet->Cancel();
    // The failed replace must leave no edit hanging that would keep the document from saving.
    EXPECT_TRUE(document->canSaveOrSync());
}

} // namespace

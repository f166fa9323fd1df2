// The Descriptions and To/From panes of the account sheet, driven with QTest: the specific lists
// edited in their outline and stored at OK, the styles, and importing another account's texts.

#include "AccountsWindowFixture.h"

#include "accounts/TLMAccountEditSheet.h"
#include "accounts/TLMSpecificListsPane.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/outlines/ZARNOutlineViewDataSource.h"
#include "widgets/outlines/ZARNOutlineViewItem.h"

#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Opens the account sheet through the accounts window and edits the lists of a
// TLMSpecificListsPane. The pane's data source is a tree: the root's children are the groups,
// Debits at 0 and Deposits at 1, and their children are the texts. A test selects a row, presses
// Add or Remove, types into the editor that Add opens, and compares the whole tree as strings.
// That order matters, since the selection decides where a new text goes and the typing needs an
// open editor. What was stored is then read from the database or from the account.
class TLMAccountLists : public AccountsWindowFixture
{
protected:
    TLMAccountEditSheet *editAccount(TLMAccountsDocumentController *window, const QString &name)
    {
        // The account is selected first because the edit command works on the window's current
        // account.
        window->selectAccount(account(name), std::monostate());
        window->account_Edit_Button();
        // The window hands out the sheet by its base type, while the panes are reached through the
        // concrete class. A missing sheet gives null, which the tests assert on.
        auto *sheet = dynamic_cast<TLMAccountEditSheet *>(window->accountEditSheet());
        if (sheet)
            sheet->accountEditSheet_ModeControl(TLMAccountEditSheetServices::descriptionsTab);
        return sheet;
    }
    // The texts of the pane's outline, "group: text, text" per group.
    static QStringList outlineTexts(const TLMSpecificListsPane &pane)
    {
        // A group without texts reads "Debits: " with the space kept. A single empty text joins to
        // the same string.
        QStringList groups;
        for (const auto &group : pane.dataSource().root().children()) {
            QStringList texts;
            for (const auto &child : group->children())
                texts << child->objectForKey(pane.valueKey()).toString();
            groups << group->objectForKey(pane.valueKey()).toString() + ": " + texts.join(", ");
        }
        return groups;
    }
    // A negative child stands for the group row itself. Indexes are not checked, so the group and
    // the text must exist.
    static void select(const TLMSpecificListsPane &pane, int group, int child)
    {
        const auto &node = pane.dataSource().root().children()[size_t(group)];
        const ZARNOutlineViewItem *item = child < 0 ? node.get() : node->children()[size_t(child)].get();
        const QModelIndex index = pane.dataSource().indexForItem(item);
        pane.controls().outline->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
    }
    // Types into the editor the outline opened, and ends the editing with Return.
    static void typeIntoEditor(const TLMSpecificListsPane &pane, const QString &text)
    {
        // The editor is found by keyboard focus, so the sheet must be the active window and
        // nothing may take the focus between Add and this call.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // A failed assertion returns from this helper alone; the calling test goes on.
        ASSERT_NE(editor, nullptr) << "no editor opened";
        EXPECT_TRUE(pane.controls().outline->isAncestorOf(editor));
        QTest::keyClicks(editor, text);
        // Leaving the editor ends the editing with the text typed.
        pane.controls().addButton->setFocus();
        // Moving the focus to the Add button ends the editing, not a Return key. Pending events
        // are handled here so that the caller reads the lists after the text has arrived.
        QApplication::processEvents();
    }
};

TEST_F(TLMAccountLists, TextsAddedToTheSpecificListsAreStoredAtOKAndBackAfterAReopen)
{
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    ASSERT_NE(window, nullptr);
    TLMAccountEditSheet *sheet = editAccount(window, QStringLiteral("Checking"));
    ASSERT_NE(sheet, nullptr);
    // Without an active window no widget has the application's focus, and typeIntoEditor would
    // find no editor.
    sheet->activateWindow();
    QApplication::setActiveWindow(sheet);
    TLMSpecificListsPane &pane = *sheet->descriptionsPane();
    EXPECT_EQ(outlineTexts(pane), QStringList({"Debits: ", "Deposits: "}));
    EXPECT_FALSE(pane.controls().outline->isEnabled()) << "the specific lists wait for Specific";

    pane.controls().specificButton->click();
    EXPECT_TRUE(pane.controls().outline->isEnabled());
    // With the group row selected, the new text becomes the group's first child.
    select(pane, 0, -1);
    QTest::mouseClick(pane.controls().addButton, Qt::LeftButton);
    EXPECT_EQ(outlineTexts(pane), QStringList({"Debits: ", "Deposits: "})) << "an empty text at first";
    typeIntoEditor(pane, QStringLiteral("Rent"));
    select(pane, 0, 0);
    QTest::mouseClick(pane.controls().addButton, Qt::LeftButton);
    typeIntoEditor(pane, QStringLiteral("Groceries"));
    // Rent is selected again although Groceries now follows it, so Power has to land between the
    // two and not at the end.
    select(pane, 0, 0);
    QTest::mouseClick(pane.controls().addButton, Qt::LeftButton);
    typeIntoEditor(pane, QStringLiteral("Power"));
    EXPECT_EQ(outlineTexts(pane), QStringList({"Debits: Rent, Power, Groceries", "Deposits: "}))
        << "each after the text selected";
    // A group row is never edited, changed or removed.
    select(pane, 1, -1);
    EXPECT_FALSE(pane.controls().changeButton->isEnabled());
    EXPECT_FALSE(pane.controls().removeButton->isEnabled());
    EXPECT_FALSE(pane.controls().outline->isEditableAtColumn(0, pane.dataSource().index(1, 0)));
    EXPECT_TRUE(pane.dataSource().index(1, 0).data(Qt::FontRole).value<QFont>().bold())
        << "group titles are bold";
    EXPECT_FALSE(pane.dataSource()
                     .index(0, 0, pane.dataSource().index(0, 0))
                     .data(Qt::FontRole)
                     .value<QFont>()
                     .bold());
    // Remove keeps the row: the next text is selected.
    select(pane, 0, 1);
    QTest::mouseClick(pane.controls().removeButton, Qt::LeftButton);
    EXPECT_EQ(outlineTexts(pane), QStringList({"Debits: Rent, Groceries", "Deposits: "}));

    // The To/From pane keeps a count of its own.
    TLMSpecificListsPane &toFrom = *sheet->toFromPane();
    // If the pop-up had no "25", findText would give -1 and the stored count below would not
    // match.
    toFrom.controls().somePopUp->setCurrentIndex(toFrom.controls().somePopUp->findText(QStringLiteral("25")));
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(", ").toStdString();
    // Style 2 is the Specific choice clicked above, and 0 is the untouched To/From pane's All. In
    // SQL, || gives NULL as soon as one part is NULL, so a column left unset cannot pass.
    EXPECT_EQ(text("SELECT descriptionsStyle || ' ' || toFromStyle || ' ' || toFromSomeSelectionCount "
                   "FROM accounts"),
              "2 0 25");

    // The account, the window and the sheet are all fetched again after this; pointers from before
    // it are not used any more.
    reopen();
    TLMAccount *checking = account(QStringLiteral("Checking"));
    ASSERT_NE(checking, nullptr);
    EXPECT_EQ(checking->debitDescriptions_Specific(), QStringList({"Rent", "Groceries"}));
    TLMAccountsDocumentController *reopened =
        dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    sheet = editAccount(reopened, QStringLiteral("Checking"));
    ASSERT_NE(sheet, nullptr);
    // The account keeps the texts in the order they were entered, Rent then Groceries, while the
    // pane filled from it lists Groceries first.
    EXPECT_EQ(outlineTexts(*sheet->descriptionsPane()),
              QStringList({"Debits: Groceries, Rent", "Deposits: "}));
    EXPECT_TRUE(sheet->descriptionsPane()->controls().specificButton->isChecked());
    QTest::mouseClick(sheet->accountEditSheet_Cancel_Button(), Qt::LeftButton);
}

TEST_F(TLMAccountLists, ImportingAddsEachTextOnceWhateverItsLetterCase)
{
    // Both accounts start with style 2, so the pane opens on its specific lists without a click on
    // Specific.
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version,descriptionsStyle) VALUES "
             "('Checking',0,10001,28,2),('Savings',0,10002,28,2);");
    ASSERT_NE(window, nullptr);
    account(QStringLiteral("Savings"))->setPreferredDebitDescriptions({"Rent", "rent", "Power"});
    account(QStringLiteral("Checking"))->setPreferredDebitDescriptions({"power"});
    TLMAccountEditSheet *sheet = editAccount(window, QStringLiteral("Checking"));
    ASSERT_NE(sheet, nullptr);
    TLMSpecificListsPane &pane = *sheet->descriptionsPane();
    QVPopUpButton *import = pane.controls().importButton;
    // Row 0 is the pop-up's title and not an account, which is why accounts are looked up by name.
    ASSERT_EQ(import->itemText(0), "Import Descriptions From:");
    pane.Import_Button(import->findText(QStringLiteral("Savings")));
    // Of Savings' three texts, Rent is new, rent matches the Rent just added, and Power matches
    // the power already there, which keeps its own spelling. One text is added in all.
    EXPECT_EQ(outlineTexts(pane), QStringList({"Debits: power, Rent", "Deposits: "}));
    pane.Import_Button(import->findText(QStringLiteral("Savings")));
    EXPECT_EQ(outlineTexts(pane), QStringList({"Debits: power, Rent", "Deposits: "}))
        << "nothing the second time";

    // Switched to All, the stored specific list stays as it was.
    pane.controls().allButton->click();
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    // The imported Rent is dropped as well: with All chosen, OK stores the style and leaves the
    // specific list at the single text set before the sheet opened.
    EXPECT_EQ(account(QStringLiteral("Checking"))->debitDescriptions_Specific(), QStringList({"power"}));
    EXPECT_EQ(account(QStringLiteral("Checking"))->descriptionsStyle(), 0);
}

} // namespace

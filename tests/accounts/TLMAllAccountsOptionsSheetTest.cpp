// The All Accounts options sheet on a real window: categories added, renamed, moved and removed
// with their replacements, currencies added, edited, removed and re-based, all kept in the working
// copy until OK stores it at once, or Cancel drops it; and a save the database refuses.

#include "AccountsWindowFixture.h"

#include "accounts/TLMAllAccountsOptionsSheetServices.h"
#include "accounts/TLMCategoriesOutlineModel.h"
#include "accounts/TLMEditCurrencyController.h"
#include "accounts/TLMRemoveCategoryController.h"
#include "model/currencies/TLMCurrency.h"
#include "model/preferences/TLMPreferences.h"
#include "support/TestModalSteps.h"
#include "support/TestPrompter.h"
#include "support/TestTableDump.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"

#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>

namespace {

// Food (101) with Dining (102), Groceries (103). Entries 20001 and 20002 are of Dining; schedule
// 60001 has a split line of Dining. Checking uses CAD; the base is USD, EUR 1.10 and GBP 1.30.
constexpr const char *kDocument =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1),('CAD','Canadian "
    "Dollar',0.75),"
    "('EUR','Euro',1.1),('GBP','Pound',1.3);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Food',0,101,5,2147483647,0),('Dining',0,102,5,0,101),('Groceries',0,103,5,2147483647,0);"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'CAD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,folderCreator,modifiedDate) VALUES "
    "(0,10001,0,20001,20240105,-10,1,0,102,2147483647,5),(0,10001,0,20002,20240106,-30,1,0,102,2147483647,5);"
    "INSERT INTO schedules "
    "(accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,modifiedDate,repeatIntervalType,repeatInterval,repeatUntilType) VALUES "
    "(0,10001,0,60001,20240101,-5,513,2147483647,0,5,4,1,1);"
    "INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
    "description,amount,exchangedAmount) VALUES (0,60001,0,102,'','',-5,-5);";

// Every category reference as "number:category", a null category as "-".
constexpr const char *kReferences =
    "SELECT group_concat(row, ' ') FROM ("
    "SELECT number||':'||CASE WHEN categoryCreator=2147483647 THEN '-' ELSE categoryNumber END AS row "
    "FROM entries UNION ALL SELECT entryNumber||'/'||CASE WHEN categoryCreator=2147483647 THEN '-' ELSE "
    "categoryNumber END FROM schedulesplitlineitems ORDER BY 1)";

constexpr const char *kCategoryNames =
    "SELECT group_concat(name) FROM (SELECT name FROM categories ORDER BY name)";

class TLMAllAccountsOptionsSheet : public AccountsWindowFixture
{
protected:
    void openSheet()
    {
        window = open(kDocument);
        ASSERT_NE(window, nullptr);
        sheet = window->allAccountsOptionsSheet();
        ASSERT_NE(sheet, nullptr);
        window->allAccountsOptions_Edit_MenuItem();
        outline = sheet->allAccountsOptionsSheet_Categories_Outline();
        model = static_cast<TLMCategoriesOutlineModel *>(outline->model());
    }
    QModelIndex row(const char *fullName)
    {
        for (const auto &category : sheet->editAllAccountsDictionary().categories) {
            for (const auto &each : TLMAccountEntryCategoryList{category} + category->allChildren()) {
                if (each->fullName() == QLatin1String(fullName))
                    return model->indexOfCategory(each.get());
            }
        }
        return {};
    }
    void select(std::initializer_list<const char *> fullNames)
    {
        outline->clearSelection();
        for (const char *name : fullNames)
            outline->selectionModel()->select(row(name),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList workingNames()
    {
        QStringList names;
        for (const auto &category : sheet->editAllAccountsDictionary().categories) {
            names << category->fullName();
            for (const auto &child : category->allChildren())
                names << child->fullName();
        }
        return names;
    }
    QPushButton *button(const char *name)
    {
        return sheet->allAccountsOptionsSheet()->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // As a click on the mode control's segment does.
    void chooseTab(int tag)
    {
        sheet->allAccountsOptionsSheetModeControl()->selectSegmentWithTag(tag);
        Q_EMIT sheet->allAccountsOptionsSheetModeControl()->segmentSelected(tag);
    }
    void pressOK() { sheet->allAccountsOptionsSheet_OK_Button()->click(); }
    bool sheetIsOpen() { return sheet->allAccountsOptionsSheet()->isVisible(); }
    // Removes the selection, answering the replacement window with `answer` once it is up.
    void removeAnswering(const std::function<void(TLMRemoveCategoryController &)> &answer)
    {
        TLMRemoveCategoryController &remover = TLMRemoveCategoryController::sharedRemoveCategoryController();
        TestModalSteps user({[&] {
            if (!remover.removeCategoryWindow()->isVisible())
                return false;
            answer(remover);
            return true;
        }});
        sheet->allAccountsOptionsSheet_Categories_Delete_Button()->click();
        EXPECT_TRUE(user.done());
    }
    // Runs `command`; once the currency editor is up, `edit` runs on it.
    void withEditor(const std::function<void()> &command,
                    const std::function<void(TLMEditCurrencyController &)> &edit)
    {
        TLMEditCurrencyController &editor = TLMEditCurrencyController::sharedEditCurrencyController();
        TestModalSteps user({[&] {
            if (!editor.editCurrencyWindow()->isVisible())
                return false;
            edit(editor);
            return true;
        }});
        command();
        EXPECT_TRUE(user.done());
    }
    std::shared_ptr<TLMEditingCurrency> workingCurrency(const char *code)
    {
        for (const auto &currency : sheet->editAllAccountsDictionary().currencies)
            if (currency->code() == QLatin1String(code))
                return currency;
        return nullptr;
    }
    void selectCurrency(const char *code)
    {
        const auto &list = sheet->editAllAccountsDictionary().currencies;
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i)->code() == QLatin1String(code))
                sheet->allAccountsOptionsSheet_Currencies_Table()->selectRow(i);
    }

    TestPrompter prompter;
    TLMAccountsDocumentController *window = nullptr;
    TLMAllAccountsOptionsSheetServices *sheet = nullptr;
    QTreeView *outline = nullptr;
    TLMCategoriesOutlineModel *model = nullptr;
};

TEST_F(TLMAllAccountsOptionsSheet, AddsFreeNamesAndCancelHandsTheirIdentifiersOutAgain)
{
    openSheet();
    const QString before = TestTableDump(document->database(), "categories");
    const QVUIID first = document->ideeGenerator().nextID();
    document->ideeGenerator().restoreCounter(); // the sheet remembered the counter before this one
    outline->clearSelection();
    QList<QVUIID> made;
    for (int i = 0; i < 3; ++i) {
        outline->clearSelection();
        sheet->allAccountsOptionsSheet_Categories_Add_Button()->click();
        made << model->categoryAtIndex(outline->currentIndex())->idee();
    }
    EXPECT_EQ(workingNames(),
              QStringList({"Category", "Category 1", "Category 2", "Food", "Food:Dining", "Groceries"}));
    EXPECT_EQ(made.first(), first);
    sheet->allAccountsOptionsSheet_Cancel_Button()->click();
    EXPECT_FALSE(sheetIsOpen());
    EXPECT_EQ(TestTableDump(document->database(), "categories"), before);
    EXPECT_EQ(document->nextIdee(), first);
}

TEST_F(TLMAllAccountsOptionsSheet, TheCommandAgainKeepsTheOpenSheetsChanges)
{
    openSheet();
    outline->clearSelection();
    sheet->allAccountsOptionsSheet_Categories_Add_Button()->click();
    window->allAccountsOptions_Edit_MenuItem();
    EXPECT_TRUE(workingNames().contains("Category"));
    sheet->allAccountsOptionsSheet_Cancel_Button()->click();
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAllAccountsOptionsSheet, CategoriesTabTakesAndKeepsItsSize)
{
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const QSizeF before = preferences->allAccountsCategoriesSectionSize();
    preferences->setAllAccountsCategoriesSectionSize(QSizeF(600, 400));
    openSheet();
    EXPECT_EQ(sheet->categoriesViewSize(), QSize(600, 400));
    ZARNWindow *window = sheet->allAccountsOptionsSheet();
    window->resize(window->size() + QSize(40, 20));
    EXPECT_EQ(outline->size(), QSize(620, 366));
    // The other tabs keep the size the sheet has.
    chooseTab(TLMAllAccountsOptionsSheetServices::currenciesTab);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    chooseTab(TLMAllAccountsOptionsSheetServices::categoriesTab);
    window->resize(QSize(10, 10));
    EXPECT_EQ(sheet->categoriesViewSize(), QSize(452, 252));
    window->resize(QSize(664, 440));
    pressOK();
    EXPECT_EQ(preferences->allAccountsCategoriesSectionSize(), QSizeF(640, 340));
    preferences->setAllAccountsCategoriesSectionSize(before);
}

TEST_F(TLMAllAccountsOptionsSheet, AddMakesASiblingOfTheShallowestSelectedCategory)
{
    const struct
    {
        const char *name;
        std::initializer_list<const char *> selection;
        const char *added;
    } cases[] = {
        {"parent and child selected", {"Food", "Food:Dining"}, "Category"},
        {"child alone selected", {"Food:Dining"}, "Food:Category"},
    };
    openSheet();
    for (const auto &each : cases) {
        select(each.selection);
        sheet->allAccountsOptionsSheet_Categories_Add_Button()->click();
        EXPECT_EQ(model->categoryAtIndex(outline->currentIndex())->fullName(), each.added) << each.name;
    }
}

TEST_F(TLMAllAccountsOptionsSheet, RefusedNamesKeepTheEditorOpenAndOKWaits)
{
    openSheet();
    const struct
    {
        const char *name;
        const char *typed;
    } cases[] = {{"blank", ""}, {"sibling in other case", "GROCERIES"}};
    for (const auto &each : cases) {
        outline->edit(row("Food"));
        // The editor of the edit before is hidden until it is deleted.
        QLineEdit *editor = nullptr;
        for (auto *each : outline->findChildren<QLineEdit *>(
                 QStringLiteral("allAccountsOptionsSheet_Categories_NameEditor")))
            editor = each->isVisible() ? each : editor;
        ASSERT_NE(editor, nullptr) << each.name;
        editor->setText(QString::fromUtf8(each.typed));
        prompter.asked.clear();
        pressOK();
        EXPECT_TRUE(sheetIsOpen()) << each.name;
        ASSERT_EQ(prompter.asked.size(), 1) << each.name;
        EXPECT_TRUE(editor->isVisible()) << each.name;
        EXPECT_TRUE(row("Food").isValid()) << each.name;
        editor->setText(QStringLiteral("Food"));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    EXPECT_EQ(text(kCategoryNames), "Dining,Food,Groceries");
}

TEST_F(TLMAllAccountsOptionsSheet, DropOntoOwnChildIsRefused)
{
    openSheet();
    std::unique_ptr<QMimeData> drag(model->mimeData({row("Food")}));
    EXPECT_FALSE(model->canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, row("Food:Dining")));
    EXPECT_TRUE(model->canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, row("Groceries")));
    // A drag of another outline is never taken.
    TLMCategoriesOutlineModel other;
    other.setCategories(&sheet->editAllAccountsDictionary().categories);
    std::unique_ptr<QMimeData> foreign(
        other.mimeData({other.indexOfCategory(model->categoryAtIndex(row("Groceries")))}));
    EXPECT_FALSE(model->canDropMimeData(foreign.get(), Qt::MoveAction, -1, 0, row("Food")));
}

TEST_F(TLMAllAccountsOptionsSheet, RemovedCategoryInUseIsReplacedAtOK)
{
    openSheet();
    select({"Food:Dining"});
    QStringList offered;
    removeAnswering([&](TLMRemoveCategoryController &remover) {
        for (int i = 0; i < remover.newCategoryButton()->count(); ++i)
            offered << remover.newCategoryButton()->itemText(i);
        remover.newCategoryButton()->setCurrentIndex(offered.indexOf("Groceries"));
        remover.OK();
    });
    EXPECT_EQ(offered, QStringList({"Food", "Groceries", "", "None"}));
    EXPECT_EQ(workingNames(), QStringList({"Food", "Groceries"}));
    EXPECT_EQ(text(kReferences), "20001:102 20002:102 60001/102");
    pressOK();
    EXPECT_FALSE(sheetIsOpen());
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(u',').toStdString();
    EXPECT_EQ(text("SELECT group_concat(creator||'/'||number) FROM removedcategories"), "0/102");
    EXPECT_EQ(text(kReferences), "20001:103 20002:103 60001/103");
    reopen();
    EXPECT_EQ(text(kReferences), "20001:103 20002:103 60001/103");
}

TEST_F(TLMAllAccountsOptionsSheet, CancelledReplacementRemovesNothing)
{
    openSheet();
    select({"Food"});
    removeAnswering([](TLMRemoveCategoryController &remover) { remover.cancel(); });
    EXPECT_EQ(workingNames(), QStringList({"Food", "Food:Dining", "Groceries"}));
    EXPECT_TRUE(sheet->editAllAccountsDictionary().categorySubstitutions.isEmpty());
}

TEST_F(TLMAllAccountsOptionsSheet, RemovingEveryCategoryAsksFirstAndLeavesRecordsWithoutOne)
{
    openSheet();
    select({"Food", "Groceries"});
    prompter.answers = {1}; // Cancel
    sheet->allAccountsOptionsSheet_Categories_Delete_Button()->click();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().statement, "Are you sure you want to remove all Categories?");
    EXPECT_EQ(workingNames().size(), 3);
    select({"Food", "Groceries"});
    prompter.answers = {0}; // Continue
    sheet->allAccountsOptionsSheet_Categories_Delete_Button()->click();
    EXPECT_TRUE(workingNames().isEmpty());
    pressOK();
    EXPECT_EQ(text(kReferences), "20001:- 20002:- 60001/-");
    EXPECT_EQ(text("SELECT count(*) FROM categories"), "0");
}

TEST_F(TLMAllAccountsOptionsSheet, ChoosingAnotherBaseKeepsEveryConversion)
{
    openSheet();
    const double before = workingCurrency("GBP")->convertAmount(100, *workingCurrency("USD"));
    QVPopUpButton *base = sheet->allAccountsOptionsSheet_Currencies_BaseCurrency_Button();
    base->setCurrentIndex(base->findText(QStringLiteral("EUR (Euro)")));
    Q_EMIT base->activated(base->currentIndex());
    EXPECT_EQ(workingCurrency("EUR")->rate(), 1.0);
    EXPECT_EQ(sheet->editAllAccountsDictionary().currency, workingCurrency("EUR"));
    EXPECT_EQ(workingCurrency("GBP")->convertAmount(100, *workingCurrency("USD")), before);
    EXPECT_EQ(before, 130.0);
}

TEST_F(TLMAllAccountsOptionsSheet, CurrenciesInUseAndTheLastOneStay)
{
    openSheet();
    selectCurrency("CAD");
    button("allAccountsOptionsSheet_Currencies_Remove_Button")->click();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message.left(49), "The selected Currency is in use in one or more Ac");
    sheet->allAccountsOptionsSheet_Currencies_Table()->selectAll();
    button("allAccountsOptionsSheet_Currencies_Remove_Button")->click();
    EXPECT_EQ(sheet->editAllAccountsDictionary().currencies.size(), 4);
}

TEST_F(TLMAllAccountsOptionsSheet, CurrencyEditorRefusesBadCodesAndFillsTheReciprocal)
{
    openSheet();
    const struct
    {
        const char *name;
        const char *code;
        const char *statement;
    } refused[] = {{"two characters", "US", "The entered Currency code is not the correct length."},
                   {"another's code in other case", "usd", "The entered Currency code is already in use."}};
    QString reciprocal;
    withEditor([this] { button("allAccountsOptionsSheet_Currencies_Add_Button")->click(); },
               [&](TLMEditCurrencyController &editor) {
                   for (const auto &each : refused) {
                       prompter.asked.clear();
                       editor.editCurrencyWindow_Code_Field_()->setText(QString::fromUtf8(each.code));
                       editor.editCurrencyWindow_OK_Button_()->click();
                       EXPECT_TRUE(editor.editCurrencyWindow()->isVisible()) << each.name;
                       EXPECT_EQ(prompter.asked.value(0).statement, each.statement) << each.name;
                   }
                   QLineEdit *rate = editor.editCurrencyWindow_BasePerCurrency_Field();
                   rate->clear();
                   QTest::keyClicks(rate, QStringLiteral("2"));
                   reciprocal = editor.editCurrencyWindow_CurrencyPerBase_Field()->text();
                   editor.editCurrencyWindow_Cancel_Button();
               });
    EXPECT_EQ(reciprocal, QLocale().toString(0.5, 'f', 5));
    EXPECT_EQ(sheet->editAllAccountsDictionary().currencies.size(), 4);
}

TEST_F(TLMAllAccountsOptionsSheet, EditorHidesTheRateOfTheBaseOnly)
{
    openSheet();
    const struct
    {
        const char *code;
        bool rateShown;
    } cases[] = {{"USD", false}, {"EUR", true}, {"USD", false}};
    QList<int> heights;
    for (const auto &each : cases) {
        selectCurrency(each.code);
        bool shown = !each.rateShown;
        withEditor([this] { button("allAccountsOptionsSheet_Currencies_Edit_Button")->click(); },
                   [&](TLMEditCurrencyController &editor) {
                       shown = editor.editCurrencyWindow_Rate_View()->isVisible();
                       heights << editor.editCurrencyWindow()->height();
                       // The base currency's label names the base on the rate rows of another.
                       if (each.rateShown)
                           EXPECT_EQ(editor.editCurrencyWindow_CurrencyPerBase_LabelSuffix_Field()->text(),
                                     "USD");
                       editor.editCurrencyWindow_Cancel_Button();
                   });
        EXPECT_EQ(shown, each.rateShown) << each.code;
    }
    ASSERT_EQ(heights.size(), 3);
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_EQ(heights[0], heights[2]);
}

TEST_F(TLMAllAccountsOptionsSheet, ChangedCodeOfACurrencyInUseFollowsItsAccounts)
{
    openSheet();
    selectCurrency("CAD");
    withEditor([this] { button("allAccountsOptionsSheet_Currencies_Edit_Button")->click(); },
               [](TLMEditCurrencyController &editor) {
                   editor.editCurrencyWindow_Code_Field_()->setText(QStringLiteral("CAN"));
                   editor.editCurrencyWindow_OK_Button_()->click();
               });
    pressOK();
    EXPECT_EQ(text("SELECT currency FROM accounts"), "CAN");
    reopen();
    EXPECT_EQ(account(QStringLiteral("Checking"))->currency()->code(), "CAN");
}

TEST_F(TLMAllAccountsOptionsSheet, RefusedSaveKeepsEverythingAndTheSheetOpen)
{
    openSheet();
    ASSERT_TRUE(execute("CREATE TEMP TRIGGER refuseTombstones BEFORE INSERT ON removedcategories BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    QString before;
    for (const char *table :
         {"categories", "removedcategories", "entries", "schedulesplitlineitems", "currencies"})
        before += TestTableDump(document->database(), table);
    const auto treeBefore = document->categories();
    select({"Food:Dining"});
    removeAnswering([](TLMRemoveCategoryController &remover) {
        remover.newCategoryButton()->setCurrentIndex(1); // Groceries
        remover.OK();
    });
    pressOK();
    QString after;
    for (const char *table :
         {"categories", "removedcategories", "entries", "schedulesplitlineitems", "currencies"})
        after += TestTableDump(document->database(), table);
    EXPECT_EQ(after, before);
    EXPECT_EQ(document->categories(), treeBefore);
    EXPECT_EQ(account(QStringLiteral("Checking"))->entryWithIdee(QVUIIDMake(0, 20001))->category(),
              QVUIIDMake(0, 102));
    EXPECT_TRUE(sheetIsOpen());
    EXPECT_FALSE(shownErrors.isEmpty());
    sheet->allAccountsOptionsSheet_Cancel_Button()->click();
}

} // namespace

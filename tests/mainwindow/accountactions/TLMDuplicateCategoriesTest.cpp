// Categories with the same full name, merged as a document opens: sets that differ in letter case
// go through the real resolver window, sets spelled alike merge without asking, every entry ends
// with the one category left, the rows say so after a reopen, and a merge that cannot be stored
// leaves the tree as it was.

#include "app/TLMDocumentController.h"
#include "app/ZARNController.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/accountactions/TLMResolveDuplicateCategoriesController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestLaunchedProgram.h"
#include "support/TestModalSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Food (9001) and food (9002) at the top, each with one entry; Food:Dining (9003) and food:Dining
// (9004) below them, each with one split line of entry 20003.
constexpr const char *kFoodAndFood =
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Food',0,9001,5,2147483647,0),('food',0,9002,5,2147483647,0),('Dining',0,9003,5,0,9001),"
    "('Dining',0,9004,5,0,9002),('Rent',0,9005,5,2147483647,0);"
    "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
    "('Checking',0,10001,28,'USD',0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,folderCreator) VALUES (0,10001,0,20001,20260101,-10,1,0,9001,2147483647),"
    "(0,10001,0,20002,20260102,-20,1,0,9002,2147483647),(0,10001,0,20003,20260103,-30,513,2147483647,0,"
    "2147483647);"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
    "amount,exchangedAmount) VALUES (0,20003,0,9003,'','',-10,-10),(0,20003,0,9004,'','',-20,-20);";

// Two top-level Food (9001, 9002), each with a child Dining (9003, 9004) that one entry uses.
constexpr const char *kTwoFoods =
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Food',0,9001,5,2147483647,0),('Food',0,9002,5,2147483647,0),('Dining',0,9003,5,0,9001),"
    "('Dining',0,9004,5,0,9002);"
    "INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES "
    "('Checking',0,10001,28,'USD',0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,folderCreator) VALUES (0,10001,0,20001,20260101,-10,1,0,9003,2147483647),"
    "(0,10001,0,20002,20260102,-20,1,0,9004,2147483647);";

// The category rows as "name<parentNumber" by number, and the entries' and lines' categories.
constexpr const char *kCategoryRows =
    "SELECT group_concat(row, ' ') FROM (SELECT name||'<'||parentNumber AS row FROM categories ORDER BY "
    "number)";
// UNION ALL keeps repeated numbers, so two users of one category show as that number twice. The
// condition on the creator drops split entry 20003, which has no category of its own; its two
// lines are listed instead.
constexpr const char *kUses =
    "SELECT group_concat(n, ' ') FROM (SELECT categoryNumber AS n FROM entries WHERE "
    "categoryCreator=0 UNION ALL SELECT categoryNumber FROM splitlineitems)";

// Each test writes duplicates into a package, opens it through the real document controller, and
// looks at the tree in memory and, after closing, at the rows in the file. Errors raised on the
// way are gathered in shown instead of being displayed.
class TLMDuplicateCategories : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TestLaunchWithoutDocument(controller));
        // The handler captures this fixture, so it must not outlive it; TearDown() takes it out
        // again.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &entry : errors.actualErrors())
                shown << entry->name();
            // Emptied once the names are noted, so the same errors are not collected a second time
            // at the next display.
            errors.removeAllErrors();
        });
    }
    void TearDown() override
    {
        // An EXPECT, so that the resets below run even when the program refuses to end.
        EXPECT_TRUE(controller.applicationShouldTerminate());
        // The hooks are static and last beyond a test, while the lambdas given to them refer to
        // locals of the test body. With none set, the real resolver window is asked, which the
        // tests with modal steps count on.
        TLMAccountsDocumentController::setDuplicateCategoriesResolver(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        // The preference is shared by the whole process, so a changed value would carry over into
        // the next test.
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(true);
    }

    static TLMDocumentController &documents() { return TLMDocumentController::sharedDocumentController(); }
    QString packageDatabase() const { return QDir(package).filePath(QStringLiteral("Accounts.db")); }

    // Runs the SQL on the file before any document is opened, so the program meets the duplicates
    // as stored data and not as edits of its own.
    void makePackage(const char *sql)
    {
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        execOnFile(packageDatabase(), sql);
    }
    // Opens the package and waits until the window has been filled (the merge runs at its end).
    TLMAccountsDocument *open(const std::function<void(TLMAccountsDocument &)> &beforeFilling = {})
    {
        TLMAccountsDocument *document =
            documents().openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and null handed back for the caller to assert on.
        EXPECT_NE(document, nullptr);
        if (!document)
            return nullptr;
        // The document and its database are open at this point but the merge has not run, which
        // makes this the place to put an obstacle in its way.
        if (beforeFilling)
            beforeFilling(*document);
        // Filling, merging and a possible resolver window all happen while this wait handles
        // events. Modal steps and resolver hooks therefore have to be in place before open() is
        // called.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return document->openingState() == TLMAccountsDocument::openingStateOpen; }, 5000));
        return document;
    }
    // Closes the document; its package then holds what the session wrote.
    void close() { ASSERT_TRUE(documents().closeOpenDocument()); }
    // Lists the tree in the document's own order. A full name carries its parents, as in
    // "Food:Dining", so the list shows names, nesting and leftover duplicates at once.
    static QStringList fullNames(TLMAccountsDocument &document)
    {
        QStringList names;
        for (const auto &category : document.allCategories())
            names << category->fullName();
        return names;
    }

    ZARNController controller;
    // Has to stay declared before package, whose initial value is built from it; members are
    // initialised in the order of their declaration.
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Household.tlaccounts"));
    QStringList shown;
};

// The resolver window as the user sees it: each row's choices, then the steps at it.
std::function<bool()> inResolver(QList<QStringList> *offered, int row, const QString &choice, bool ok)
{
    // The step is tried repeatedly and returns false until the resolver is the active modal
    // window. Everything is captured by copy, but offered is a pointer, so the caller's list has
    // to live until the step has run.
    return [=] {
        TLMResolveDuplicateCategoriesController &resolver =
            TLMResolveDuplicateCategoriesController::sharedResolveDuplicateCategoriesController();
        if (QApplication::activeModalWidget() != resolver.window())
            return false;
        QTableView *table = resolver.tableView();
        // The pop-ups are cell widgets in column 1. A row without one adds an empty list, so
        // offered keeps one item for each row.
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            auto *box = qobject_cast<QComboBox *>(table->indexWidget(table->model()->index(r, 1)));
            QStringList items;
            for (int i = 0; box && i < box->count(); ++i)
                items << box->itemText(i);
            offered->append(items);
        }
        if (auto *box = qobject_cast<QComboBox *>(table->indexWidget(table->model()->index(row, 1)))) {
            // findText() gives -1 for a spelling that is not on offer, which would leave the
            // pop-up without a choice.
            box->setCurrentIndex(box->findText(choice));
            // Setting the index in code does not emit activated(), which Qt keeps for a choice by
            // the user, so it is emitted here to complete the imitation.
            Q_EMIT box->activated(box->currentIndex());
        }
        const QString button = ok ? QStringLiteral("okButton") : QStringLiteral("cancelButton");
        // Comes last, because the click ends the modal run and the rows have to be read and set
        // before that.
        QTest::mouseClick(resolver.window()->findChild<QPushButton *>(button), Qt::LeftButton);
        return true;
    };
}

TEST_F(TLMDuplicateCategories, ChoosingTheLowerCaseSpellingLeavesOneFoodWithEveryEntryAlsoAfterAReopen)
{
    makePackage(kFoodAndFood);
    QList<QStringList> offered;
    TLMAccountsDocument *document = nullptr;
    {
        // Installed before open(), which does not return while the resolver window is waiting for
        // an answer.
        TestModalSteps user({inResolver(&offered, 0, QStringLiteral("food"), true)});
        document = open();
        EXPECT_TRUE(user.done());
    }
    ASSERT_NE(document, nullptr);
    // One row only: the two Dining differ in their parents' spelling, not in their own, so they
    // are not asked about. "FOOD" is offered as a style although no row is spelled that way.
    EXPECT_EQ(offered, QList<QStringList>({{"Food", "food", "FOOD"}}));
    // Food:Dining and food:Dining were spelled alike: merged without asking, under the survivor.
    EXPECT_EQ(fullNames(*document), QStringList({"food", "food:Dining", "Rent"}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    close();
    // The chosen spelling goes to the first row: 9001 stays and is renamed to "food", while 9002
    // and 9004 are gone. Read after close(), so it is what the session left in the file.
    EXPECT_EQ(textOnFile(packageDatabase(), kCategoryRows), "food<0 Dining<9001 Rent<0");
    // Entry 20002 moved from 9002 to 9001, and the second split line from 9004 to 9003. No use
    // points to a removed row.
    EXPECT_EQ(textOnFile(packageDatabase(), kUses), "9001 9001 9003 9003");

    // Opened again: nothing left to ask.
    int asked = 0;
    // Takes the window's place and counts the calls. An unexpected question would then fail the
    // count below instead of leaving a modal window open.
    TLMAccountsDocumentController::setDuplicateCategoriesResolver([&](const QVariantMap &) {
        ++asked;
        return QStringList();
    });
    document = open();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(fullNames(*document), QStringList({"food", "food:Dining", "Rent"}));
}

TEST_F(TLMDuplicateCategories, CancelKeepsBothSpellingsAndAsksAgainAtTheNextOpening)
{
    makePackage(kFoodAndFood);
    QList<QStringList> offered;
    {
        // "FOOD" is picked before Cancel is clicked, so the test also shows that a choice already
        // made in the window is dropped.
        TestModalSteps user({inResolver(&offered, 0, QStringLiteral("FOOD"), false)});
        TLMAccountsDocument *document = open();
        EXPECT_TRUE(user.done());
        ASSERT_NE(document, nullptr);
        // The sets spelled alike are merged all the same, into the first Food's Dining.
        EXPECT_EQ(fullNames(*document), QStringList({"Food", "Food:Dining", "food", "Rent"}));
    }
    close();
    // food (9002) survives with its own entry but has lost its child: 9004 was merged into 9003,
    // which stays under 9001.
    EXPECT_EQ(textOnFile(packageDatabase(), kCategoryRows), "Food<0 food<0 Dining<9001 Rent<0");
    EXPECT_EQ(textOnFile(packageDatabase(), kUses), "9001 9002 9003 9003");

    QList<QVariantMap> asked;
    TLMAccountsDocumentController::setDuplicateCategoriesResolver([&](const QVariantMap &collisions) {
        asked << collisions;
        return QStringList();
    });
    ASSERT_NE(open(), nullptr);
    // Exactly one question for the whole opening, carrying the sets together in one map.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().value("fullNames").toStringList(), QStringList{"Food"});
    // Position by position this list belongs to fullNames. It holds the spellings found in the
    // document, not the styles the window would add, so "FOOD" is missing here.
    EXPECT_EQ(asked.first().value("nameArrays").toList(), QVariantList{QStringList({"Food", "food"})});
}

// Merging the two Food puts two Dining under one parent, which then have to be merged as well. The
// counts below would show 2 if the merge stopped at the top level.
TEST_F(TLMDuplicateCategories, TwoFoodsWithADiningEachMergeWithoutAskingAndTheRowsAreRewritten)
{
    makePackage(kTwoFoods);
    int asked = 0;
    TLMAccountsDocumentController::setDuplicateCategoriesResolver([&](const QVariantMap &) {
        ++asked;
        return QStringList();
    });
    TLMAccountsDocument *document = open();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(fullNames(*document), QStringList({"Food", "Food:Dining"}));
    ASSERT_EQ(document->categories().size(), 1);
    EXPECT_EQ(document->categories().first()->children().size(), 1);
    close();
    EXPECT_EQ(textOnFile(packageDatabase(), "SELECT count(*) FROM categories WHERE name='Food'"), "1");
    EXPECT_EQ(textOnFile(packageDatabase(), "SELECT count(*) FROM categories WHERE name='Dining'"), "1");
    EXPECT_EQ(textOnFile(packageDatabase(), kCategoryRows), "Food<0 Dining<9001");
    // Both entries use a Dining and none uses Food directly, so the move from 9004 to 9003 shows
    // that uses of a nested duplicate follow too.
    EXPECT_EQ(textOnFile(packageDatabase(), kUses), "9003 9003");
}

TEST_F(TLMDuplicateCategories, AMergeThatCannotBeStoredLeavesTheTreeAsItWasAndIsShown)
{
    makePackage(kTwoFoods);
    // The trigger makes any delete on the category table fail. Being temporary, it belongs to this
    // connection and is not written into the package. It is created before the window is filled,
    // so the merge runs into it.
    TLMAccountsDocument *document = open([](TLMAccountsDocument &opened) {
        // The category rows cannot be rewritten in this session.
        ASSERT_EQ(sqlite3_exec(opened.database(),
                               "CREATE TEMP TRIGGER keepCategories BEFORE DELETE ON main.categories "
                               "BEGIN SELECT RAISE(ABORT, 'kept'); END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    });
    ASSERT_NE(document, nullptr);
    // The full set of four names, in the order of the rows: a merge is kept in memory only if it
    // could be stored.
    EXPECT_EQ(fullNames(*document), QStringList({"Food", "Food:Dining", "Food", "Food:Dining"}));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(document->categories().size(), 2);
    // Checks the links in both directions, as a tree put back by halves could list a child whose
    // parent pointer still leads to the other Food.
    for (const auto &food : document->categories()) {
        ASSERT_EQ(food->children().size(), 1);
        EXPECT_EQ(food->children().first()->parent(), food.get());
    }
    QStringList uses;
    for (const auto &entry : document->accounts().first()->entries())
        uses << QString::number(entry->category().number);
    // Sorted, so the comparison does not depend on the order in which the account lists its
    // entries.
    uses.sort();
    EXPECT_EQ(uses, QStringList({"9003", "9004"})) << "the entries keep their own Dining";
    // Removed before TearDown() ends the program, so that category rows can be written again while
    // the document closes.
    ASSERT_EQ(
        sqlite3_exec(document->database(), "DROP TRIGGER temp.keepCategories", nullptr, nullptr, nullptr),
        SQLITE_OK);
}

} // namespace

namespace {

// The resolver's rows for name sets: each row's pop-up items (a separator shows as "-"), then the
// chosen spellings after "Every Word in Lowercase" and OK.
TEST(TLMResolveDuplicateCategoriesWindow, OffersTheFourStylesThenTheSetsOwnSpellingsAndSetsAllToAStyle)
{
    // In a one-word name the first two styles coincide, so three items remain. "Home Improvement"
    // has four distinct ones, then a separator and the one spelling that matches none of them. A
    // set's own spelling equal to a style, such as "GAS", is not listed twice.
    const struct
    {
        QStringList names;
        QStringList items;
        QString lowerCased;
    } rows[] = {
        {{"groceries", "Groceries"}, {"Groceries", "groceries", "GROCERIES"}, "groceries"},
        {{"Home Improvement", "hOME iMPROVEMENT"},
         {"Home Improvement", "Home improvement", "home improvement", "HOME IMPROVEMENT", "-",
          "hOME iMPROVEMENT"},
         "home improvement"},
        {{"Gas", "GAS"}, {"Gas", "gas", "GAS"}, "gas"},
    };
    QVariantList nameArrays;
    QStringList fullNames;
    for (const auto &row : rows) {
        nameArrays << row.names;
        // Gives each set its place under a parent, as in "Home:groceries". The two lists are
        // matched by position, so both are filled in the same loop.
        fullNames << QStringLiteral("Home:") + row.names.first();
    }
    TLMResolveDuplicateCategoriesController &resolver =
        TLMResolveDuplicateCategoriesController::sharedResolveDuplicateCategoriesController();
    QList<QStringList> offered;
    QStringList initial;
    // Handed over before runForCollisions() is called, since that call returns only after the step
    // has clicked OK.
    TestModalSteps user({[&] {
        if (QApplication::activeModalWidget() != resolver.window())
            return false;
        QTableView *table = resolver.tableView();
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            auto *box = qobject_cast<QComboBox *>(table->indexWidget(table->model()->index(r, 1)));
            QStringList items;
            for (int i = 0; box && i < box->count(); ++i)
                items << (box->itemText(i).isEmpty() ? QStringLiteral("-") : box->itemText(i));
            offered << items;
            initial << (box ? box->currentText() : QString());
        }
        // The user's own spelling in the second row, then every row to lower case.
        auto *second = qobject_cast<QComboBox *>(table->indexWidget(table->model()->index(1, 1)));
        // Index 5 is "hOME iMPROVEMENT": four styles at 0 to 3, the separator at 4, then the set's
        // own spelling.
        second->setCurrentIndex(5);
        Q_EMIT second->activated(5);
        const QList<QAction *> styles = resolver.actionButton()->menu()->actions();
        EXPECT_FALSE(styles.first()->isEnabled()) << "Set All to";
        // Found by the style number stored in the action, not by its title. It runs after the
        // choice in the second row and has to override it.
        for (QAction *style : styles)
            if (style->data().toInt() == TLMResolveDuplicateCategoriesController::lowerCase)
                style->trigger();
        QTest::mouseClick(resolver.window()->findChild<QPushButton *>(QStringLiteral("okButton")),
                          Qt::LeftButton);
        return true;
    }});
    const QStringList chosen = resolver.runForCollisions(
        {{QStringLiteral("fullNames"), fullNames}, {QStringLiteral("nameArrays"), nameArrays}});
    EXPECT_TRUE(user.done());
    QList<QStringList> expectedItems;
    QStringList lowerCased;
    for (const auto &row : rows) {
        expectedItems << row.items;
        lowerCased << row.lowerCased;
    }
    EXPECT_EQ(offered, expectedItems);
    // Noted before any choice was made, so these are the window's own suggestions, even where no
    // name in the set is spelled that way in first place.
    EXPECT_EQ(initial, QStringList({"Groceries", "Home Improvement", "Gas"}))
        << "every word capitalised first";
    // One spelling for each set, in the order given. The second is "home improvement", so setting
    // all rows replaced the spelling picked by hand.
    EXPECT_EQ(chosen, lowerCased);
    // The controller is shared, so sets left over from one run could turn up in the next.
    EXPECT_TRUE(resolver.data().isEmpty()) << "nothing kept after the run";
}

} // namespace

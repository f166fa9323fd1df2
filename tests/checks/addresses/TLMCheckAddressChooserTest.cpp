// The payee-group list and the two windows that pick or type one address: the address chooser
// and the new-address window, on their real widgets.
#include "CheckAddressesFixture.h"

#include "checks/addresses/TLMCheckAddressChooser.h"
#include "checks/addresses/TLMNewCheckAddressController.h"
#include "checks/addresses/TLMPayeeGroupFonts.h"
#include "checks/addresses/TLMPayeeGroupList.h"
#include "checks/addresses/TLMPayeeGroupModel.h"
#include "widgets/text/QVTextView.h"

#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

// Builds an address that belongs to no document, with creator 0 and the given number as its
// identifier, so that a list can be filled without opening a database.
std::shared_ptr<TLMCheckAddress> address(const char *to, const QString &text, int32_t number)
{
    auto made = std::make_shared<TLMCheckAddress>();
    made->setIdee(QVUIIDMake(0, number));
    made->setTo(QString::fromUtf8(to));
    made->setAddress(text);
    return made;
}

} // namespace

using TLMCheckAddressChooserTest = CheckAddressesFixture;

// The fixture stores Payee 10 before Payee 2, and both Bob and bob, so the expected order can come
// neither from the order of insertion nor from a plain comparison of characters.
TEST_F(TLMCheckAddressChooserTest, PayeesSortByDisplayOrderAndNamesDifferingInCaseStayApart)
{
    openAddresses();
    TLMCheckAddressChooser &chooser = TLMCheckAddressChooser::sharedCheckAddressChooser();
    // The chooser comes from a static accessor and can still hold what an earlier test gave it, so
    // the document of this test is handed over before anything is read from the list.
    chooser.setDocument(document.get());
    TLMPayeeGroupList &list = chooser.list();
    // Digits compare as numbers, which puts Payee 2 before Payee 10. Letters compare without case
    // first, so bob stands next to Bob and not after the capitalised names, yet it keeps a row of
    // its own.
    EXPECT_EQ(list.allCheckToNames(), QStringList({"Ann", "Bob", "bob", "Payee 2", "Payee 10"}));
    // The lookup matches case exactly: bob holds just 30007, while 30003 and 30004 belong to Bob.
    // A spelling that no payee has, such as BOB, finds nothing instead of the nearest match.
    EXPECT_EQ(list.checkToWithName(QStringLiteral("bob"))->addresses.first()->address(),
              QStringLiteral("4 Ash Pl"));
    EXPECT_EQ(list.checkToWithName(QStringLiteral("BOB")), nullptr);
    // Each payee's addresses in order of their text.
    EXPECT_EQ(list.checkToWithName(QStringLiteral("Ann"))->addresses.first()->idee().number, 30001);
    // The chooser's rows are the document's own addresses.
    EXPECT_EQ(chooser.checkAddressWithIdee(QVUIIDMake(0, 30003)),
              document->checkAddressWithIdee(QVUIIDMake(0, 30003)));
}

TEST_F(TLMCheckAddressChooserTest, PayeeRowsAreBoldHeadingsThatCannotBeSelectedOrClosed)
{
    openAddresses();
    TLMCheckAddressChooser &chooser = TLMCheckAddressChooser::sharedCheckAddressChooser();
    chooser.setDocument(document.get());
    QTreeView *outline = chooser.addressesOutlineView();
    // Row 0 at the top level is the heading Ann, and row 0 below it is her first address. The
    // checks that follow compare these two kinds of row.
    const QModelIndex group = outline->model()->index(0, 0);
    const QModelIndex first = outline->model()->index(0, 0, group);
    EXPECT_FALSE(outline->model()->flags(group) & Qt::ItemIsSelectable);
    EXPECT_TRUE(outline->model()->flags(first) & Qt::ItemIsSelectable);
    EXPECT_TRUE(group.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(first.data(Qt::FontRole).value<QFont>().bold());
    // With no arrows drawn and expanding switched off for the user, a collapsed payee could not be
    // opened again by hand. The list therefore has to keep its payees expanded itself, which is
    // checked next.
    EXPECT_FALSE(outline->rootIsDecorated());
    EXPECT_FALSE(outline->itemsExpandable());
    EXPECT_TRUE(outline->isExpanded(group));
    // A click on a payee row selects nothing.
    outline->selectionModel()->select(group, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(chooser.list().selectedItem());
}

TEST_F(TLMCheckAddressChooserTest, SelectingAnIdentifierFallsBackToTheFirstAddressOfTheFirstPayee)
{
    openAddresses();
    TLMCheckAddressChooser &chooser = TLMCheckAddressChooser::sharedCheckAddressChooser();
    chooser.setDocument(document.get());
    // The first case leaves 30004 selected, so the second also shows that an unknown identifier
    // moves the selection to 30001, Ann's first address, instead of leaving the old one in place.
    const struct
    {
        const char *name;
        QVUIID asked;
        int32_t selected;
    } cases[] = {
        {"an address of the list", QVUIIDMake(0, 30004), 30004},
        {"an identifier no address has", QVUIIDMake(0, 99999), 30001},
        {"the null identifier", QVUIIDNull(), 30001},
    };
    for (const auto &row : cases) {
        chooser.selectCheckAddressWithIdee(row.asked);
        const TLMPayeeGroupItem item = chooser.list().selectedItem();
        // A selected heading would have no address to read, so this has to stop the test before
        // the next line uses the pointer.
        ASSERT_TRUE(item.isAddress()) << row.name;
        EXPECT_EQ(item.address->idee().number, row.selected) << row.name;
    }
}

TEST_F(TLMCheckAddressChooserTest, TheRunAnswersTheAddressChosenAndNothingOtherwise)
{
    openAddresses();
    TLMCheckAddressChooser &chooser = TLMCheckAddressChooser::sharedCheckAddressChooser();
    QDialog *window = chooser.window();
    QTreeView *outline = chooser.addressesOutlineView();
    // Rows are counted in display order, and a negative child stands for the payee's own row.
    auto rowOf = [&](int group, int child) {
        const QModelIndex parent = outline->model()->index(group, 0);
        return child < 0 ? parent : outline->model()->index(child, 0, parent);
    };
    // The press of a double click selects what it can, then the list sends its double action.
    auto doubleClick = [&](const QModelIndex &index) {
        outline->selectionModel()->select(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Sending the signal directly avoids aiming a mouse at a position, so the row does not
        // have to be scrolled into view.
        Q_EMIT outline->doubleClicked(index);
    };
    auto clickOK = [&] {
        window->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        return true;
    };
    const struct
    {
        const char *name;
        std::function<bool()> step;
        int32_t chosen; // 0: none
    } cases[] = {
        {"OK with nothing selected", clickOK, 0},
        {"a double click on an address",
         [&] {
             // Group 1 is Bob, and his addresses sort as 5 Oak Ave, then 7 Pine Rd, so child 1 is
             // 30004.
             doubleClick(rowOf(1, 1));
             return true;
         },
         30004},
        {"OK on a selected address",
         [&] {
             chooser.selectCheckAddressWithIdee(QVUIIDMake(0, 30006));
             return clickOK();
         },
         30006},
        {"Cancel after selecting",
         [&] {
             // This is the selection of the case before. Only the button differs, which shows that
             // a selected row is not answered unless it is confirmed.
             chooser.selectCheckAddressWithIdee(QVUIIDMake(0, 30006));
             window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
             return true;
         },
         0},
    };
    for (const auto &row : cases) {
        chooser.setDocument(document.get());
        // The chooser outlives each round, so a row selected earlier would otherwise turn the case
        // with nothing selected into a real choice.
        outline->clearSelection();
        QRect placed;
        // The steps have to be set up before runModal, which does not return until the window
        // closes. The first one answers false while the window is not up, and it also fails if the
        // double click on the heading closed the window.
        TestModalSteps steps({[&] {
                                  if (!isUp(window))
                                      return false;
                                  placed = chooser.view()->geometry();
                                  // A double click on a payee row does nothing.
                                  doubleClick(rowOf(0, -1));
                                  return window->isVisible();
                              },
                              row.step});
        const std::shared_ptr<TLMCheckAddress> chosen = chooser.runModal();
        EXPECT_TRUE(steps.done()) << row.name;
        EXPECT_EQ(chosen ? chosen->idee().number : 0, row.chosen) << row.name;
        // The view reaches 7 beyond the window on the left and right, hence 14 more in width. It
        // starts 15 from the top and is 70 shorter: in a window 400 high it covers 15 to 345 and
        // leaves 55 for the buttons.
        EXPECT_EQ(placed, QRect(-7, 15, window->width() + 14, window->height() - 70)) << row.name;
    }
}

// The default height has a floor of two lines and grows with the address that has the most lines,
// whichever payee owns it. The list is built on a bare tree view here, without a window or a
// document.
TEST(TLMPayeeGroupList, TheDefaultRowHeightFitsTheAddressWithTheMostLines)
{
    QTreeView outline;
    TLMPayeeGroupList list(&outline, TLMPayeeGroupList::Members::copies, {TLMPayeeGroupModel::addressColumn});
    const QString five = QStringLiteral("1\n2\n3\n4\n5");
    const struct
    {
        const char *name;
        TLMCheckAddressList addresses;
        QString measured;
    } cases[] = {
        {"no addresses", {}, QStringLiteral("Xy\nXy")},
        {"none over two lines",
         {address("Ann", "1 Main St\nSpringfield", 1), address("Bob", "5 Oak Ave", 2)},
         QStringLiteral("Xy\nXy")},
        {"one of five lines", {address("Ann", "1 Main St", 1), address("Bob", five, 2)}, five},
    };
    for (const auto &row : cases) {
        list.setCheckAddresses(row.addresses);
        // The 4.0 is the vertical cell inset of 2.0 counted above and below the text. Changing the
        // inset without the height, or the reverse, breaks one of these two checks.
        EXPECT_DOUBLE_EQ(list.rowHeight(), TLMPayeeGroupTextHeight(row.measured, TLMPayeeGroupFont()) + 4.0)
            << row.name;
        EXPECT_EQ(list.cellInset(), QSizeF(0, 2.0)) << row.name;
    }
    // Guards the measuring itself: five lines must exceed twice the height of two lines. If line
    // breaks were ignored, the comparisons in the loop could still agree with each other.
    EXPECT_GT(TLMPayeeGroupTextHeight(five, TLMPayeeGroupFont()),
              2 * TLMPayeeGroupTextHeight(QStringLiteral("Xy\nXy"), TLMPayeeGroupFont()));
    // Each row is as tall as its own text.
    const QModelIndex tall = outline.model()->index(0, 0, outline.model()->index(1, 0));
    // Uses the list of the last case, where Bob's only address has five lines, and compares it
    // with his one-line heading. A row under a collapsed payee has an empty rectangle, so this
    // also needs the payee to be expanded.
    EXPECT_GT(outline.visualRect(tall).height(), outline.visualRect(outline.model()->index(1, 0)).height());
}

// An empty optional means that the window was cancelled. That differs from an empty text, which OK
// does not accept.
TEST_F(TLMCheckAddressChooserTest, TheNewAddressWindowAnswersOnlyATypedTextConfirmedWithOK)
{
    TLMNewCheckAddressController &controller =
        TLMNewCheckAddressController::sharedNewCheckAddressController();
    QDialog *window = controller.window();
    QVTextView *text = controller.addressTextView();
    EXPECT_EQ(text->placeholderString(), QStringLiteral("Street\nCity, State  ZIP"));
    auto button = [&](const char *name) { return window->findChild<QPushButton *>(QLatin1String(name)); };
    const struct
    {
        const char *name;
        const char *typed;
        const char *pressed;
        std::optional<QString> answer;
    } cases[] = {
        {"Cancel with a typed text", "12 Bay Rd", "cancelButton", std::nullopt},
        {"OK with a typed text", "12 Bay Rd", "OKButton", QStringLiteral("12 Bay Rd")},
        {"Cancel with nothing typed", "", "cancelButton", std::nullopt},
    };
    for (const auto &row : cases) {
        bool stayedOpen = false;
        TestModalSteps steps({[&] {
            if (!isUp(window))
                return false;
            // OK with an empty text leaves the window up.
            button("OKButton")->click();
            // Each round presses OK before typing. Had the text cancelled in the first round been
            // kept, this press would close the window in the second, so the check also proves that
            // a run starts empty.
            stayedOpen = window->isVisible();
            QTest::keyClicks(text, QString::fromUtf8(row.typed));
            button(row.pressed)->click();
            return true;
        }});
        const std::optional<QString> answer = controller.runModal();
        EXPECT_TRUE(steps.done()) << row.name;
        EXPECT_TRUE(stayedOpen) << row.name;
        EXPECT_EQ(answer, row.answer) << row.name;
    }
}

// An import replaces the text only when the contact has both a name and an address. In the other
// cases the text already typed has to survive, and OK then answers it.
TEST_F(TLMCheckAddressChooserTest, ImportTakesTheContactsAddressAndOnlyAContactWithOne)
{
    TLMNewCheckAddressController &controller =
        TLMNewCheckAddressController::sharedNewCheckAddressController();
    QVTextView *text = controller.addressTextView();
    QPushButton *import = controller.importButtonControl();
    const struct
    {
        const char *name;
        std::optional<TLMPickedContact> contact;
        QString text;
    } cases[] = {
        {"a contact with an address", TLMPickedContact{"Ann Lee", "1 Main St\nSpringfield"},
         QStringLiteral("1 Main St\nSpringfield")},
        {"a contact without an address", TLMPickedContact{"Ann Lee", ""}, QStringLiteral("typed")},
        {"a contact without a name", TLMPickedContact{"", "1 Main St"}, QStringLiteral("typed")},
        {"no contact chosen", std::nullopt, QStringLiteral("typed")},
    };
    for (const auto &row : cases) {
        // Constructing the picker installs it and leaving the round removes it, so it must exist
        // before the window runs. A fresh one also starts its count of runs at 0.
        ScriptedContactsPicker picker;
        picker.answer = row.contact;
        std::optional<QString> answer;
        TestModalSteps steps({[&] {
            if (!isUp(controller.window()))
                return false;
            EXPECT_TRUE(import->isEnabled()) << row.name;
            // A known text is put in first, so that a refused contact can be told from one that
            // emptied the field.
            text->setPlainText(QStringLiteral("typed"));
            import->click();
            EXPECT_EQ(text->toPlainText(), row.text) << row.name;
            controller.OKButton();
            return true;
        }});
        answer = controller.runModal();
        // The picker runs once even when its answer is then refused, so the refusal comes from
        // checking the contact and not from skipping the question.
        EXPECT_EQ(picker.runs, 1) << row.name;
        EXPECT_EQ(answer, row.text) << row.name;
    }
    // Without a picker the command cannot be used.
    TestModalSteps steps({[&] {
        if (!isUp(controller.window()))
            return false;
        // The picker of the last round removed itself at the end of the loop, which is why this
        // run has none.
        EXPECT_FALSE(import->isEnabled());
        controller.cancelButton();
        return true;
    }});
    EXPECT_EQ(controller.runModal(), std::nullopt);
}

// The contacts picker over card files the tests write: its rows and headings, the search, the
// selection kept across a search, pictures and row heights, the modal run, the rebuild after the
// cards change, and the alert when there are no cards.

#include "contacts/QVContactsController.h"
#include "contacts/QVContactsList.h"
#include "contacts/QVContactsTableModel.h"
#include "contacts/QVContactsTableView.h"
#include "platform/QVAddressBook.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "support/TestEventLoop.h"
#include "support/TestPrompter.h"
#include "widgets/windows/ZARNWindow.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The PNG is built in memory and returned as base64 on a single line, because Qt's toBase64 adds
// no breaks. It can therefore follow "PHOTO;ENCODING=b;TYPE=PNG:" directly in a card. The fill
// matters, since a new QImage of a given size starts with undefined pixels.
QByteArray pngOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data().toBase64();
}

// The closing line is appended straight after the argument, so the lines passed in must end with
// their own CRLF. Without it END:VCARD would become part of the last property.
QByteArray card(const QByteArray &lines)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
}

// Settings and card files are put in place before a test builds its controller. That controller is
// a local of the test body, so it is gone before TearDown removes the keys and before the
// temporary folder is deleted.
class ContactsPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVUserDefaults::setObject(QVContactsController::vCardFolderKey, folder.path());
        // Pinning the ordering keeps the expected names independent of whatever the settings held
        // before. A test that wants the other order overrides it before preparing the list.
        QVUserDefaults::setInteger(QVAddressBook::nameOrderingKey, QVAddressBook::lastNameFirst);
    }
    void TearDown() override
    {
        QVUserDefaults::removeObject(QVContactsController::vCardFolderKey);
        QVUserDefaults::removeObject(QVAddressBook::nameOrderingKey);
        // SetUp never writes the two frame keys. Clearing them here keeps a window frame stored
        // during one test from reaching the next.
        QVUserDefaults::removeObject(QVContactsController::modalWindowFrameName);
        QVUserDefaults::removeObject(QVContactsController::windowFrameName);
    }
    // Opening with WriteOnly truncates, so a second call with the same name replaces all earlier
    // cards; to add one, pass the old bytes plus the new. The file is closed on return, which
    // flushes it. A failed ASSERT leaves just this helper, and the calling test goes on.
    void writeCards(const QByteArray &bytes, const QString &name = QStringLiteral("people.vcf"))
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The shown rows as "heading" for headings and "name|address" otherwise.
    QStringList shownRows(QVContactsController &controller)
    {
        // Texts come from the table's model and the heading flag from filteredContacts(), so the
        // result makes sense only while both hold the same rows in the same order.
        QStringList rows;
        const QAbstractItemModel *model = controller.contactsTable()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, QVContactsTableModel::nameColumn).data().toString();
            if (controller.filteredContacts()[row].isGroupHeader())
                rows << "[" + name + "]";
            else
                rows << name + "|" + model->index(row, QVContactsTableModel::addressColumn).data().toString();
        }
        return rows;
    }
    // Gives the first row with that UID. For a person with two addresses, the second address is at
    // the result plus one. A UID that is not shown gives -1, so check or be sure of the person
    // before using the result as an index.
    int rowOf(QVContactsController &controller, const QString &uid)
    {
        for (int row = 0; row < controller.filteredContacts().size(); ++row)
            if (controller.filteredContacts()[row].UID() == uid)
                return row;
        return -1;
    }

    QTemporaryDir folder;
    TestPrompter prompter;
};

// Each card covers one situation: two addresses with a wide picture, a company without an address,
// an address without a name, neither of them, a name starting with a digit, two names sharing
// "Smith", a narrow but tall picture, and markup in a name. Changing a card shifts the expected
// rows and counts in several tests.
const QByteArray everyone =
    card("UID:jane\r\nN:Public;Jane;Q.;;\r\nPHOTO;ENCODING=b;TYPE=PNG:" + pngOfSize(96, 64) +
         "\r\nADR:;;1 Main St;Springfield;IL;62701;\r\nADR:;;9 Elm St;Shelbyville;;;\r\n") +
    card("UID:acme\r\nORG:Acme\r\n") + card("UID:nobody\r\nADR:;;5 Nowhere Rd;;;;\r\n") +
    card("UID:empty\r\nNOTE:nothing to show\r\n") + card("UID:3m\r\nORG:3M\r\nADR:;;3 Tape Way;;;;\r\n") +
    card("UID:smith\r\nN:Smith;Al;;;\r\nADR:;;7 Oak Ave;;;;\r\n") +
    card("UID:smithers\r\nN:Smithers;Wayland;;;\r\nADR:;;8 Yew Ct;;;;\r\n") +
    card("UID:tall\r\nN:Tall;Tim;;;\r\nPHOTO;ENCODING=b;TYPE=PNG:" + pngOfSize(40, 200) +
         "\r\nADR:;;2 Up St;;;;\r\n") +
    card("UID:tags\r\nN:<b>Bold</b>;Ed;;;\r\n");

TEST_F(ContactsPickerTest, ListsOneRowPerAddressUnderHeadingsWithNamesOnlyOnAPersonsFirstRow)
{
    writeCards(everyone);
    QVContactsController controller;
    controller.preShowPrep();
    EXPECT_EQ(shownRows(controller),
              (QStringList{"[3]", "3M|3 Tape Way", "[A]", "Acme|", "[B]", "<b>Bold</b> Ed|", "[P]",
                           "Public Jane Q.|1 Main St\nSpringfield IL 62701", "|9 Elm St\nShelbyville", "[S]",
                           "Smith Al|7 Oak Ave", "Smithers Wayland|8 Yew Ct", "[T]", "Tall Tim|2 Up St",
                           "[No Name]", "|5 Nowhere Rd"}));
    // Headings are not counted. The 16 rows hold 7 headings, which leaves 9: two for jane and one
    // each for 3m, acme, tags, smith, smithers, tall and nobody.
    EXPECT_EQ(controller.contactCount()->text(), "9 names/addresses");

    const QList<QVContactEntry> &rows = controller.filteredContacts();
    const QVContactEntry &jane = rows[rowOf(controller, "jane")];
    EXPECT_EQ(jane.sortString(), "Public Jane Q");
    // The two numbers are the start and length of a part of the text: 0 and 6 cover "Public". The
    // sort string checked above lacks the final dot that the displayed name keeps.
    EXPECT_EQ(jane.displayName(), (QVContactName{"Public Jane Q.", 0, 6}));
    // The 96 by 64 picture becomes a 48 by 48 square; a proportional scale would have given 48 by
    // 32.
    EXPECT_EQ(jane.personPicture().size(), QSize(48, 48));
    EXPECT_TRUE(rows[rowOf(controller, "jane") + 1].personPicture().isNull());
    EXPECT_EQ(rows[rowOf(controller, "acme")].displayName(), (QVContactName{"Acme", 0, 4}));
    // A card with neither name nor address gets no row at all, not even under [No Name].
    EXPECT_EQ(rowOf(controller, "empty"), -1);
    // Markup in a name is text: the tags come out as they were typed.
    EXPECT_EQ(rows[rowOf(controller, "tags")].sortString(), "b>Bold</b> Ed");
}

TEST_F(ContactsPickerTest, PicturesAreScaledOnlyWhenWiderThan48PointsAndSetTheRowHeight)
{
    writeCards(everyone);
    QVContactsController controller;
    controller.preShowPrep();
    const int tall = rowOf(controller, "tall");
    // At 40 wide this picture is under the limit of 48, so its height of 200 stays and decides the
    // row height.
    EXPECT_EQ(controller.filteredContacts()[tall].personPicture().size(), QSize(40, 200));
    EXPECT_EQ(controller.heightOfRow(tall), 200);
    // heightOfRow() is the computed value and rowHeight() the one the view really uses. Checking
    // both catches a height that is calculated but never applied.
    EXPECT_EQ(controller.contactsTable()->rowHeight(tall), 200);
    const int line = controller.tableRowHeight();
    const int smith = rowOf(controller, "smith");
    EXPECT_EQ(controller.heightOfRow(smith), line);
    EXPECT_EQ(controller.contactsTable()->rowHeight(smith), line);
    // The larger of text and picture wins. With a line height of 17 the text needs 34 and the row
    // is 48; with 30 it needs 60 and the row is 60.
    EXPECT_EQ(controller.contactsTable()->rowHeight(rowOf(controller, "jane")), std::max(2 * line, 48));
    // Two lines of address against a picture of 48 points.
    EXPECT_EQ(controller.heightOfRow(rowOf(controller, "jane")), std::max(2 * line, 48));
}

TEST_F(ContactsPickerTest, FirstNameFirstWhenTheUserChoseIt)
{
    QVUserDefaults::setInteger(QVAddressBook::nameOrderingKey, QVAddressBook::firstNameFirst);
    writeCards(everyone);
    QVContactsController controller;
    controller.preShowPrep();
    const QVContactEntry &jane = controller.filteredContacts()[rowOf(controller, "jane")];
    // "Public" now starts at position 8, after "Jane Q. ". The sort string stays last name first,
    // so the display order does not move her to another heading.
    EXPECT_EQ(jane.displayName(), (QVContactName{"Jane Q. Public", 8, 6}));
    EXPECT_EQ(jane.sortString(), "Public Jane Q");
}

TEST_F(ContactsPickerTest, SearchShowsMatchesUnderTheirHeadingsAndCountsThem)
{
    writeCards(everyone);
    QVContactsController controller;
    controller.preShowPrep();
    struct Case
    {
        const char *typed;
        QStringList rows;
        QString count;
    };
    // The cases run in order on one controller, so each search starts from the result of the one
    // before. "SHELBY" matches just the second of Jane's addresses, and that row then carries her
    // name because it is the first one shown for her. The rows for the empty text are captured
    // while this list is built, before any search, so they are the full list.
    const QList<Case> cases = {
        {"sm", {"[S]", "Smith Al|7 Oak Ave", "Smithers Wayland|8 Yew Ct"}, "2 names/addresses"},
        {"smithe", {"[S]", "Smithers Wayland|8 Yew Ct"}, "1 name/address"},
        {"SHELBY", {"[P]", "Public Jane Q.|9 Elm St\nShelbyville"}, "1 name/address"},
        {"xy", {}, "0 names/addresses"},
        {"", shownRows(controller), "9 names/addresses"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        controller.searchField()->setText(c.typed);
        EXPECT_EQ(shownRows(controller), c.rows);
        EXPECT_EQ(controller.contactCount()->text(), c.count);
        // The text is remembered as typed, capitals included, and not in its folded form.
        EXPECT_EQ(controller.priorSearchArgument(), c.typed);
    }
}

TEST(ContactsList, ANarrowingSearchStartsWithThePreviousTextWithoutRegardToCaseOrAccents)
{
    struct Case
    {
        const char *name;
        QString text, prior;
        bool narrows;
    };
    // A longer text starting with the previous one can match nothing the previous one missed. "sé"
    // after "Se" folds to the same "se", and equal texts count as narrowing too. An empty previous
    // text does not, although every text starts with it.
    const QList<Case> cases = {
        {"one more letter", "smi", "sm", true}, {"another text", "xy", "smi", false},
        {"another case", "SMI", "sm", true},    {"an accent", QString::fromUtf8("sé"), "Se", true},
        {"no previous text", "sm", "", false},  {"a shorter text", "s", "sm", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVContactsList::narrows(c.text, c.prior), c.narrows);
    }
    EXPECT_EQ(QVContactsList::foldedForSearch(QString::fromUtf8("Müller")), "muller");
}

TEST_F(ContactsPickerTest, ASelectedPersonIsSelectedAgainAfterASearchOnlyWithOneAddress)
{
    writeCards(everyone);
    QVContactsController controller;
    controller.preShowPrep();
    int notifications = 0;
    const void *announced = nullptr;
    const auto token = QVNotificationCenter::defaultCenter().addObserver(
        QVContactsController::contactSelectedNotification, nullptr, [&](const QVNotification &notification) {
            ++notifications;
            announced = notification.object;
        });

    controller.contactsTable()->selectRow(rowOf(controller, "smith"));
    EXPECT_EQ(notifications, 1);
    // The notification carries the address of the entry inside filteredContacts(), not of a copy,
    // so an observer should read it at once and not keep the pointer.
    EXPECT_EQ(announced, &controller.filteredContacts()[rowOf(controller, "smith")]);
    // The search moves Smith from row 10 to row 1, below [S], so the selection has to be found
    // again by person and not by row number.
    controller.searchField()->setText("smi");
    const QModelIndexList selected = controller.contactsTable()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), rowOf(controller, "smith"));
    // Restoring the selection is not a new choice by the user and must not be announced again.
    EXPECT_EQ(notifications, 1);

    controller.searchField()->clear();
    controller.contactsTable()->selectRow(rowOf(controller, "jane"));
    // One more than before, from selecting Jane; clearing the search field added none.
    EXPECT_EQ(notifications, 2);
    // "e" matches Jane's name, so both of her address rows remain. With two candidates neither is
    // selected.
    controller.searchField()->setText("e");
    EXPECT_TRUE(controller.contactsTable()->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(notifications, 2);

    // Headings cannot be selected.
    controller.contactsTable()->selectRow(0);
    EXPECT_TRUE(controller.contactsTable()->selectionModel()->selectedRows().isEmpty());
    // The observer writes to local variables of this test, so it has to be removed before they go
    // out of scope.
    QVNotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ContactsPickerTest, TheModalRunAnswersTheSelectedRowOnlyAfterOKOrADoubleClickOnAPerson)
{
    writeCards(everyone);
    QVContactsController controller;
    // The button is looked up at each call because every run has its own modal window, and
    // modalWindow() is null between runs.
    const auto button = [&controller](const char *name) {
        return controller.modalWindow()->findChild<QPushButton *>(name);
    };
    struct Case
    {
        const char *name;
        std::function<void()> act;
        QString answer;
    };
    const QList<Case> cases = {
        {"OK with a selection",
         [&] {
             controller.contactsTable()->selectRow(rowOf(controller, "smith"));
             button("OKButton")->click();
         },
         "smith"},
        {"Cancel with a selection",
         [&] {
             controller.contactsTable()->selectRow(rowOf(controller, "smith"));
             button("cancelButton")->click();
         },
         ""},
        {"Escape", [&] { QTest::keyClick(controller.modalWindow(), Qt::Key_Escape); }, ""},
        {"OK without a selection",
         [&] {
             // The cases share one controller, so a selection could be left from an earlier one;
             // clearing it makes the case hold whatever ran before.
             controller.contactsTable()->clearSelection();
             button("OKButton")->click();
         },
         ""},
        {"a double-click on a heading, then on a person",
         [&] {
             QTableView *table = controller.contactsTable();
             // Row 0 is the heading [3]. The window must still be up afterwards, as the assertion
             // below checks. Emitting the signal directly sends no mouse events, which is why the
             // person's row is selected by hand before the second emit.
             Q_EMIT table->doubleClicked(table->model()->index(0, QVContactsTableModel::nameColumn));
             ASSERT_NE(controller.modalWindow(), nullptr);
             const int acme = rowOf(controller, "acme");
             table->selectRow(acme);
             Q_EMIT table->doubleClicked(table->model()->index(acme, QVContactsTableModel::nameColumn));
         },
         "acme"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool acted = false;
        // runModal() does not return until the window is answered, so the action is queued first
        // and runs inside its event loop. If the window never appears, the ASSERT leaves just this
        // lambda and "acted" stays false, which the test checks after the run.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(TestSpinEventLoop(
                5000, [&] { return controller.modalWindow() && controller.modalWindow()->isVisible(); }));
            QApplication::processEvents();
            c.act();
            acted = true;
        });
        // A fault that leaves the window up fails instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (controller.modalWindow())
                controller.modalButton(0);
        });
        // Ten seconds is longer than the five the action may wait for the window, so the guard
        // does not cut a slow start short. It is destroyed with each pass of the loop and cannot
        // end a later run.
        guard.start(10000);
        const std::optional<QVContactEntry> answer = controller.runModal();
        EXPECT_TRUE(acted);
        // No answer becomes a null QString, which Qt compares as equal to the "" in the cases.
        EXPECT_EQ(answer ? answer->UID() : QString(), c.answer);
        EXPECT_EQ(controller.modalWindow(), nullptr);
        // Once the modal window is gone, the contacts view has to be in the controller's own
        // window.
        EXPECT_TRUE(controller.contactsView()->window() == controller.window());
    }
}

TEST_F(ContactsPickerTest, ChangedCardsAreReadAfterThreeSecondsWhileShownOrAtTheNextActivation)
{
    writeCards(everyone);
    QVContactsController controller;
    controller.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    const qsizetype before = controller.filteredContacts().size();

    writeCards(everyone + card("UID:new\r\nN:Newman;Ned;;;\r\nADR:;;4 New St;;;;\r\n"));
    // The change is noticed through the event loop, so the test spins until the timer is running.
    // The rows must still be the old ones at that point.
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return controller.pendingRebuild().isActive(); }));
    EXPECT_EQ(controller.pendingRebuild().interval(), QVContactsController::rebuildDelayMilliseconds);
    EXPECT_EQ(controller.filteredContacts().size(), before);
    // Calling the handler directly saves waiting out the delay. It must also stop the timer, or
    // the same change would be read twice.
    controller.handleABDatabaseChanged();
    EXPECT_FALSE(controller.pendingRebuild().isActive());
    // Two more rows: Newman and the new heading [N].
    EXPECT_EQ(controller.filteredContacts().size(), before + 2);

    controller.window()->hide();
    writeCards(everyone);
    // With the window hidden a change just sets the flag and starts no timer; the reading is left
    // to the next activation.
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return controller.databaseChangedFlag(); }));
    EXPECT_FALSE(controller.pendingRebuild().isActive());
    controller.showWindow();
    // The activation is called by hand, so the test does not depend on the desktop giving the
    // program focus again.
    controller.applicationDidBecomeActive();
    EXPECT_FALSE(controller.databaseChangedFlag());
    EXPECT_EQ(controller.filteredContacts().size(), before);
}

TEST_F(ContactsPickerTest, WithoutCardsTheAlertNamesTheFolderAndTheListStaysEmpty)
{
    const QString missing = folder.filePath("Nowhere");
    // This replaces the folder from SetUp with one that was never created.
    QVUserDefaults::setObject(QVContactsController::vCardFolderKey, missing);
    QVContactsController controller;
    controller.preShowPrep();
    // This stops the test when nothing was asked, since the lines below read the first element.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked[0].statement.endsWith(" would like to access your contacts."));
    EXPECT_TRUE(prompter.asked[0].message.contains("\"" + missing + "\""))
        << prompter.asked[0].message.toStdString();
    EXPECT_TRUE(controller.contactEntries().isEmpty());
    EXPECT_EQ(controller.contactCount()->text(), "0 names/addresses");
}

} // namespace

namespace {

TEST(ContactEntry, DescribesItselfAndAnswersItsKeys)
{
    QVContactEntry entry;
    entry.setSerialNumber(3);
    entry.setSortString(QString());
    entry.setDisplayName({"Lee Ann", 0, 3});
    entry.setDisplayAddress("1 Main St\nSalem");
    EXPECT_EQ(entry.description(),
              "Header=No, Serial=3, Sort=<>, Display=<Lee Ann>, Address=<1 Main St\nSalem>");
    // A null sort string is stored as an empty one that is not null.
    EXPECT_FALSE(entry.sortString().isNull());
    struct Case
    {
        const char *key;
        QVariant value;
    };
    // The name key answers the text alone, without the start and length. No UID was set on this
    // entry, and its key answers an invalid variant.
    const QList<Case> cases = {
        {"displayNameString", QString("Lee Ann")},
        {"displayAddress", QString("1 Main St\nSalem")},
        {"isGroupHeader", 0},
        {"UID", QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(entry.valueForKey(c.key), c.value);
    }
    entry.setIsGroupHeader(true);
    EXPECT_TRUE(entry.description().startsWith("Header=Yes"));
}

} // namespace

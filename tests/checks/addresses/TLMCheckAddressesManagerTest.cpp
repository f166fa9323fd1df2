// The address manager on its real window over a document's working database: adding payees and
// addresses, the rules of editing, removing with its questions, and an OK that stores everything
// or nothing.
#include "CheckAddressesFixture.h"

#include "checks/addresses/TLMCheckAddressEditDelegate.h"
#include "checks/addresses/TLMCheckAddressesManager.h"
#include "checks/addresses/TLMPayeeGroupList.h"
#include "checks/addresses/TLMPayeeGroupModel.h"
#include "foundation/identifiers/QVKitNames.h"
#include "support/TestClock.h"
#include "support/TestTableDump.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeView>

namespace {

// The text expected for an address the manager makes up itself. It is compared exactly, including
// the line break and the two spaces before the number.
const QString sampleAddress = QStringLiteral("123 Any Street\nAny Town, Any State  45678");

} // namespace

// The tests drive one shared manager either by calling its commands directly or through run(),
// which opens the real window. Edits collect in the manager's list and reach the document and its
// tables only through OK, so most tests look at both sides.
class TLMCheckAddressesManagerTest : public CheckAddressesFixture
{
protected:
    // The same manager serves each test and keeps its list after a run. Calling setDocument starts
    // again from the document's stored addresses.
    TLMCheckAddressesManager &manager() { return TLMCheckAddressesManager::sharedCheckAddressesManager(); }
    TLMPayeeGroupList &list() { return manager().list(); }
    // Selects a payee's row, or with an index one of its addresses in display order. An index past
    // the end yields a null address and so selects the payee's row instead. The assertion leaves
    // only this helper, not the test that called it.
    void select(const char *payee, int address = -1)
    {
        const TLMPayeeGroupRef group = list().checkToWithName(QString::fromUtf8(payee));
        ASSERT_TRUE(group) << payee;
        list().selectItem({group, address < 0 ? nullptr : group->addresses.value(address)});
    }
    // Runs the manager with the user's `steps`, the first once the window is up.
    bool run(QList<std::function<bool()>> steps)
    {
        QDialog *window = manager().window();
        // The added first step holds back the caller's steps until the window is the active modal
        // one.
        steps.prepend([window] { return isUp(window); });
        TestModalSteps user(steps);
        // This blocks until a step closes the window, so a caller's last step has to press OK or
        // Cancel. The answer is true after a successful OK and false after Cancel.
        const bool confirmed = manager().runModal();
        EXPECT_TRUE(user.done());
        return confirmed;
    }
    // Returns a step instead of clicking at once: the button is looked up and pressed when its
    // turn comes, while the window is up.
    std::function<bool()> press(const char *button)
    {
        return [this, button] {
            manager().window()->findChild<QPushButton *>(QLatin1String(button))->click();
            return true;
        };
    }
    // Joins the contents of the four tables into one text. Equal texts before and after an action
    // show that it wrote nothing to them, without naming single rows.
    QString tables()
    {
        QString dump;
        for (const char *table : {"checkaddresses", "removedcheckaddresses", "entries", "modifications"})
            dump +=
                QString::fromLatin1(table) + QLatin1Char(':') + TestTableDump(document->database(), table);
        return dump;
    }
};

TEST_F(TLMCheckAddressesManagerTest, NewPayeesTakeTheNextFreeNameWithOneSampleAddress)
{
    openAddresses();
    manager().setDocument(document.get());
    // The commands work on the list without the window being shown. The first call takes the plain
    // name, and the second finds it in use and appends 1.
    manager().addButton(TLMCheckAddressesManager::newPayee);
    manager().addButton(TLMCheckAddressesManager::newPayee);
    for (const QString &name : {QStringLiteral("Someone New"), QStringLiteral("Someone New 1")}) {
        const TLMPayeeGroupRef group = list().checkToWithName(name);
        ASSERT_TRUE(group) << name.toStdString();
        ASSERT_EQ(group->addresses.size(), 1);
        EXPECT_EQ(group->addresses.first()->address(), sampleAddress);
        EXPECT_EQ(group->addresses.first()->to(), name);
    }
    // The payee just added is selected; a new address joins the selected payee.
    EXPECT_EQ(list().selectedItem().group->to, QStringLiteral("Someone New 1"));
    // The new payee began with one sample address, and this adds a second to it because it is
    // still the selected one.
    manager().addButton(TLMCheckAddressesManager::newAddress);
    EXPECT_EQ(list().checkToWithName(QStringLiteral("Someone New 1"))->addresses.size(), 2);
    // Nothing reaches the document before OK.
    EXPECT_EQ(document->checkAddresses().size(), 7);
}

TEST_F(TLMCheckAddressesManagerTest, ContactsAddToTheSelectedPayeeOrTheOneOfTheirName)
{
    openAddresses();
    ScriptedContactsPicker picker;
    // A selected payee takes the address whatever the contact is called: with Bob selected, Cy
    // Dorn's address goes to Bob. Without a selection the contact's name decides, joining a payee
    // of that name or making a new one.
    const struct
    {
        const char *name;
        const char *selected;
        std::optional<TLMPickedContact> contact;
        const char *payee; // where the address lands; null: nowhere
    } cases[] = {
        {"a contact named as a payee", nullptr, TLMPickedContact{"Payee 2", "8 Fir St"}, "Payee 2"},
        {"a new name", nullptr, TLMPickedContact{"Cy Dorn", "8 Fir St"}, "Cy Dorn"},
        {"a selected payee", "Bob", TLMPickedContact{"Cy Dorn", "8 Fir St"}, "Bob"},
        {"a contact without an address", nullptr, TLMPickedContact{"Cy Dorn", ""}, nullptr},
        {"no contact chosen", nullptr, std::nullopt, nullptr},
    };
    for (const auto &row : cases) {
        // Loading the document again drops the edits and the selection of the case before.
        // Otherwise the address added to Bob would still be selected in the cases that expect no
        // selection.
        manager().setDocument(document.get());
        if (row.selected)
            select(row.selected);
        picker.answer = row.contact;
        const QStringList before = list().allCheckToNames();
        manager().addButton(TLMCheckAddressesManager::addressFromContacts);
        if (!row.payee) {
            EXPECT_EQ(list().allCheckToNames(), before) << row.name;
            EXPECT_FALSE(list().selectedItem()) << row.name;
            continue;
        }
        // The command selects what it added, so the selection tells both which payee received the
        // address and which address it is.
        const TLMPayeeGroupItem added = list().selectedItem();
        ASSERT_TRUE(added.isAddress()) << row.name;
        EXPECT_EQ(added.group->to, QString::fromUtf8(row.payee)) << row.name;
        EXPECT_EQ(added.address->address(), QStringLiteral("8 Fir St")) << row.name;
    }
}

TEST_F(TLMCheckAddressesManagerTest, EditsEndOnlyWithATextAndANameNoOtherPayeeHas)
{
    openAddresses();
    manager().setDocument(document.get());
    const TLMPayeeGroupRef bob = list().checkToWithName(QStringLiteral("Bob"));
    const TLMPayeeGroupItem bobsGroup{bob, nullptr};
    const TLMPayeeGroupItem bobsAddress{bob, bob->addresses.first()};
    // Names must be unique to the letter: Bob may not become Ann but may become ANN, just as Bob
    // and bob already stand side by side. Keeping the own name counts as no conflict. An address
    // has to be non-empty but may repeat the text of another.
    const struct
    {
        const char *name;
        TLMPayeeGroupItem item;
        const char *text;
        bool ends;
    } cases[] = {
        {"an empty payee name", bobsGroup, "", false},
        {"an empty address", bobsAddress, "", false},
        {"another payee's name", bobsGroup, "Ann", false},
        {"its own name", bobsGroup, "Bob", true},
        {"a new name", bobsGroup, "Robert", true},
        {"a name another payee has in another case", bobsGroup, "ANN", true},
        {"an address text that another address has", bobsAddress, "1 Main St\nSpringfield", true},
    };
    for (const auto &row : cases)
        EXPECT_EQ(manager().textShouldEndEditing(row.item, QString::fromUtf8(row.text)), row.ends)
            << row.name;

    // A rename, also to the payee's own name in another case, renames the payee of its addresses.
    for (const QString &name : {QStringLiteral("BOB"), QStringLiteral("Robert")}) {
        // The rename changes the group in place, so the reference taken before it shows the new
        // name.
        manager().setObjectValue(bobsGroup, name);
        EXPECT_EQ(bob->to, name);
        // The payee's name is stored with each address, in the checkTo column, and not in a table
        // of payees. A rename that missed one of Bob's two addresses would split him into two
        // payees after saving.
        for (const auto &address : bob->addresses)
            EXPECT_EQ(address->to(), name);
    }
}

TEST_F(TLMCheckAddressesManagerTest, ReturnInAnAddressStartsANewLineAndARefusedEditStaysOpen)
{
    openAddresses();
    manager().setDocument(document.get());
    QTreeView *outline = manager().addressesOutlineView();
    TLMCheckAddressEditDelegate *delegate = manager().editDelegate();
    QStringList stored;
    bool refusedStayedOpen = false;
    const bool confirmed =
        run({[&] {
                 select("Payee 2", 0);
                 outline->edit(outline->currentIndex());
                 // The delegate opens a box of several lines for an address and a single-line
                 // field for a payee. Return therefore means a new line in the first and the end
                 // of the edit in the second.
                 auto *box = qobject_cast<QPlainTextEdit *>(delegate->openEditor());
                 if (!box)
                     return false;
                 // With the cursor at the end, Return and the typed words make a second line: 3
                 // Cedar Ct becomes 3 Cedar Ct, line break, Capital City.
                 box->moveCursor(QTextCursor::End);
                 QTest::keyClick(box, Qt::Key_Return);
                 QTest::keyClicks(box, QStringLiteral("Capital City"));
                 EXPECT_EQ(delegate->openEditor(), box);
                 return true;
             },
             [&] {
                 // Ending the edit stores the text, then the list grows the row.
                 const TLMPayeeGroupRef payee2 = list().checkToWithName(QStringLiteral("Payee 2"));
                 const TLMPayeeGroupItem edited{payee2, payee2->addresses.first()};
                 // Measured while the editor is still open, when the list holds the old text of
                 // one line. After the edit ends it would be too late for a comparison.
                 const double oneLine = list().heightOfRowByItem(edited);
                 EXPECT_TRUE(delegate->endEditing());
                 stored << edited.address->address();
                 // The row grows to the new number of lines.
                 EXPECT_GT(list().heightOfRowByItem(edited), oneLine);
                 select("Payee 2");
                 outline->edit(outline->currentIndex());
                 auto *field = qobject_cast<QLineEdit *>(delegate->openEditor());
                 if (!field)
                     return false;
                 // Ann is another payee's name, so Return must leave this field open with the text
                 // in it.
                 field->setText(QStringLiteral("Ann"));
                 QTest::keyClick(field, Qt::Key_Return);
                 // Refused, and OK cannot end it either.
                 manager().OKButton();
                 // OK first tries to end the open edit. As that is refused, the window must stay
                 // up with the same editor, or the unfinished name would be lost or saved.
                 refusedStayedOpen = delegate->openEditor() == field && isUp(manager().window());
                 field->setText(QStringLiteral("Payee Two"));
                 QTest::keyClick(field, Qt::Key_Return);
                 return true;
             },
             press("cancelButton")});
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(stored, QStringList({QStringLiteral("3 Cedar Ct\nCapital City")}));
    EXPECT_TRUE(refusedStayedOpen);
    // Cancel leaves the edits in the manager's own list until a document is set again, so the
    // accepted name can still be read here while the document keeps its old payees.
    EXPECT_TRUE(list().checkToWithName(QStringLiteral("Payee Two")));
    EXPECT_EQ(documentAddressTexts().filter(QStringLiteral("Payee")).size(), 2)
        << "the document is unchanged";
}

TEST_F(TLMCheckAddressesManagerTest, RemovingAsksOnlyForUsedAddressesInTheSingularOrThePlural)
{
    openAddresses();
    // The wording follows the number of used addresses being removed, not the number of entries
    // that use them or of rows that go. It is compared exactly, double spaces included.
    const QString one =
        QStringLiteral("You're about to remove an address that's assigned to one or more Entries.  "
                       "Are you sure you want to continue?");
    const QString some =
        QStringLiteral("You're about to remove some addresses that're assigned to one or more "
                       "Entries.  Are you sure you want to continue?");
    // Removing Ann takes two addresses, but only 30001 is in use, so the question is in the
    // singular. Bob's 30003 and 30004 are both in use and give the plural. Payee 2 disappears
    // together with its only address, since a payee without addresses is not listed.
    const struct
    {
        const char *name;
        const char *payee;
        int address; // -1: the payee's row
        QString asked;
        // The position of the button pressed: 0 is Remove and 1 is Cancel. It has no effect in the
        // cases where nothing is asked.
        qint64 answer;
        QStringList payeesAfter;
        int removed;
    } cases[] = {
        {"the only address of a payee", "Payee 2", 0, QString(), 0, {"Ann", "Bob", "bob", "Payee 10"}, 1},
        {"one of two unused addresses",
         "Ann",
         1,
         QString(),
         0,
         {"Ann", "Bob", "bob", "Payee 2", "Payee 10"},
         1},
        {"an address two entries use", "Ann", 0, one, 0, {"Ann", "Bob", "bob", "Payee 2", "Payee 10"}, 1},
        {"a payee with one used address", "Ann", -1, one, 0, {"Bob", "bob", "Payee 2", "Payee 10"}, 2},
        {"a payee with two used addresses", "Bob", -1, some, 0, {"Ann", "bob", "Payee 2", "Payee 10"}, 2},
        {"cancelled", "Bob", -1, some, 1, {"Ann", "Bob", "bob", "Payee 2", "Payee 10"}, 0},
    };
    for (const auto &row : cases) {
        // Brings back the full list, so that each case removes from the same seven addresses and
        // none depends on the one before.
        manager().setDocument(document.get());
        prompter.asked.clear();
        prompter.answers = {row.answer};
        select(row.payee, row.address);
        const int before = int(manager().removedCheckAddresses().size());
        // The Delete key in the list removes as the button does.
        QTest::keyClick(manager().addressesOutlineView(), Qt::Key_Delete);
        // A null text marks the cases in which no question may appear.
        if (row.asked.isNull()) {
            EXPECT_TRUE(prompter.asked.isEmpty()) << row.name;
        } else {
            ASSERT_EQ(prompter.asked.size(), 1) << row.name;
            EXPECT_EQ(prompter.asked.first().statement, row.asked) << row.name;
            EXPECT_EQ(prompter.asked.first().buttonTitles, QStringList({"Remove", "Cancel"})) << row.name;
        }
        EXPECT_EQ(list().allCheckToNames(), row.payeesAfter) << row.name;
        // Removed addresses are counted as they leave the list, before any OK. A cancelled
        // question must add none.
        EXPECT_EQ(manager().removedCheckAddresses().size() - before, row.removed) << row.name;
    }
}

TEST_F(TLMCheckAddressesManagerTest, InUseShowsACheckMarkWithItsToolTipGreyForPayees)
{
    openAddresses();
    manager().setDocument(document.get());
    TLMPayeeGroupModel *model = list().model();
    // The column is found by its identifier, so the test does not depend on where it stands in the
    // list.
    const int inUse = model->columnWithIdentifier(TLMPayeeGroupModel::inUseColumn);
    auto cell = [&](const char *payee, int address) {
        const TLMPayeeGroupRef group = list().checkToWithName(QString::fromUtf8(payee));
        return model->indexForItem({group, address < 0 ? nullptr : group->addresses.value(address)}, inUse);
    };
    // One used address is enough to mark its payee: Ann is marked although 9 Elm St is unused.
    // Grey sets this derived mark apart from the black one of the address itself. An unmarked cell
    // holds a single space, not an empty text.
    const struct
    {
        const char *name;
        QModelIndex cell;
        QString mark;
        QString toolTip;
        bool grey;
    } cases[] = {
        {"a used address", cell("Ann", 0), QVCheckMarkString(),
         "This Address is assigned to one or more Entries.", false},
        {"an unused address", cell("Ann", 1), " ", QString(), false},
        {"a payee with a used address", cell("Ann", -1), QVCheckMarkString(),
         "This To contains an Address that's assigned to one or more Entries.", true},
        {"a payee without", cell("Payee 2", -1), " ", QString(), false},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(row.cell.data().toString(), row.mark) << row.name;
        EXPECT_EQ(row.cell.data(Qt::ToolTipRole).toString(), row.toolTip) << row.name;
        EXPECT_EQ(row.cell.data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::lightGray), row.grey)
            << row.name;
    }
}

// Identifiers given out during a run must not be used up when it is cancelled. Two equal runs are
// compared, each adding two payees and ending with Cancel.
TEST_F(TLMCheckAddressesManagerTest, CancelHandsTheSameIdentifiersOutAgainAndLeavesTheDocument)
{
    openAddresses();
    QList<QVUIID> taken;
    auto add = [&] {
        manager().addButton(TLMCheckAddressesManager::newPayee);
        // The payee just added is the selected one and has a single address, so its first address
        // carries the identifier just given out.
        taken << list().selectedItem().group->addresses.first()->idee();
        return true;
    };
    const QString before = tables();
    manager().setDocument(document.get());
    EXPECT_FALSE(run({add, add, press("cancelButton")}));
    manager().setDocument(document.get());
    EXPECT_FALSE(run({add, add, press("cancelButton")}));
    ASSERT_EQ(taken.size(), 4);
    // Positions 0 and 1 come from the first run, 2 and 3 from the second. The runs repeat each
    // other, while the two identifiers within one run have to differ.
    EXPECT_TRUE(QVUIIDEqual(taken[0], taken[2]));
    EXPECT_TRUE(QVUIIDEqual(taken[1], taken[3]));
    EXPECT_FALSE(QVUIIDEqual(taken[0], taken[1]));
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(document->checkAddresses().size(), 7);
}

TEST_F(TLMCheckAddressesManagerTest, AnAddressAddedAndRemovedInOneRunLeavesNoTombstone)
{
    openAddresses();
    manager().setDocument(document.get());
    EXPECT_TRUE(run({[&] {
                         manager().addButton(TLMCheckAddressesManager::newPayee);
                         // The new payee is still selected, so this removes it again before it was
                         // ever stored.
                         manager().removeButton();
                         return true;
                     },
                     press("OKButton")}));
    EXPECT_TRUE(prompter.asked.isEmpty());
    // A tombstone records the removal of an address the document had stored. This one existed only
    // in the manager's list, so OK leaves no row for it and the seven addresses stay.
    EXPECT_EQ(text("SELECT count(*) FROM removedcheckaddresses"), QStringLiteral("0"));
    EXPECT_EQ(text("SELECT count(*) FROM checkaddresses"), QStringLiteral("7"));
}

TEST_F(TLMCheckAddressesManagerTest, OKStoresTheTombstoneDetachesTheEntriesAndRewritesTheList)
{
    openAddresses();
    const QDateTime now(QDate(2026, 12, 17), QTime(9, 30), Qt::UTC);
    // The clock stands still during the run, so the removal date written by OK can be compared
    // exactly.
    TestClock clock(now);
    manager().setDocument(document.get());
    // Ann's first address is used by two entries, so removing it asks one question, answered here
    // with Remove.
    prompter.answers = {0};
    EXPECT_TRUE(run({[&] {
                         select("Ann", 0);
                         manager().removeButton();
                         manager().addButton(TLMCheckAddressesManager::newPayee);
                         return true;
                     },
                     press("OKButton")}));
    EXPECT_EQ(
        TestQueryRows(document->database(), "SELECT creator,number,removedDate FROM removedcheckaddresses"),
        QStringLiteral("0|30001|%1").arg(QVTimeIntervalSinceReferenceDate(now), 0, 'f', 1));
    // Both entries that used 30001 now store the creator value of the null identifier.
    EXPECT_EQ(TestQueryColumn(
                  document->database(),
                  "SELECT checkAddressCreator FROM entries WHERE number IN (20001,20002) ORDER BY number"),
              QStringLiteral("2147483647,2147483647"));
    // An identifier has two parts. One distinct number over the detached entries shows that the
    // second part was reset as well, and not left at 30001.
    EXPECT_EQ(
        text("SELECT count(DISTINCT checkAddressNumber) FROM entries WHERE checkAddressCreator=2147483647"),
        QStringLiteral("1"));
    for (const int32_t number : {20001, 20002})
        EXPECT_TRUE(QVUIIDIsNull(entry(number)->checkAddress())) << number;
    // Entry 20003 uses another address and must keep it: only the entries of the removed address
    // are detached.
    EXPECT_EQ(entry(20003)->checkAddress().number, 30003);
    // The table and the document hold the list shown, payee by payee.
    QStringList shown;
    for (const TLMPayeeGroupRef &group : list().checkAddresses())
        for (const auto &address : group->addresses)
            shown << group->to + QLatin1Char('/') + address->address();
    // The document keeps them by payee, then address (names alike in case may take either order).
    const QStringList kept = documentAddressTexts();
    // The sizes are compared as well as the sets, because a set would hide an address stored
    // twice.
    EXPECT_EQ(kept.size(), shown.size());
    EXPECT_EQ(QSet<QString>(kept.begin(), kept.end()), QSet<QString>(shown.begin(), shown.end()));
    // Reading by rowid gives the order in which the rows were written, which has to be the order
    // of the document's list.
    EXPECT_EQ(TestQueryColumn(document->database(),
                              "SELECT checkTo || '/' || address FROM checkaddresses ORDER BY rowid"),
              kept.join(u','));
    EXPECT_TRUE(shown.contains(QStringLiteral("Someone New/") + sampleAddress));

    // Opening the document again reads everything from storage, so the checks below no longer rest
    // on objects that OK changed in memory.
    reopen();
    for (const int32_t number : {20001, 20002})
        EXPECT_TRUE(QVUIIDIsNull(entry(number)->checkAddress())) << number;
    // Seven addresses, less the removed one, plus the sample address of the new payee, makes seven
    // again. The missing 30001 shows that they are not the old seven.
    EXPECT_EQ(document->checkAddresses().size(), 7);
    EXPECT_EQ(document->checkAddressWithIdee(QVUIIDMake(0, 30001)), nullptr);
}

TEST_F(TLMCheckAddressesManagerTest, AFailedOKChangesNothingShowsTheErrorsAndKeepsTheEdits)
{
    openAddresses();
    // The trigger makes the database refuse tombstones, so an OK that has addresses to remove
    // fails partway through its writing.
    ASSERT_TRUE(execute("CREATE TRIGGER refuseTombstones BEFORE INSERT ON removedcheckaddresses "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    manager().setDocument(document.get());
    // One answer is enough for both attempts, because the question belongs to the removal and not
    // to OK.
    prompter.answers = {0};
    const QString before = tables();
    const TLMCheckAddressList listBefore = document->checkAddresses();
    bool stayedOpen = false;
    QString afterFailure;
    bool listKept = false;
    QList<int32_t> entriesKept;
    EXPECT_TRUE(run({[&] {
                         select("Bob");
                         manager().removeButton();
                         manager().addButton(TLMCheckAddressesManager::newPayee);
                         return true;
                     },
                     [&] {
                         // The button's method is called directly because the failure has to be
                         // examined while the window is still up.
                         manager().OKButton();
                         stayedOpen = isUp(manager().window());
                         afterFailure = tables();
                         listKept = document->checkAddresses() == listBefore;
                         for (const int32_t number : {20003, 20004})
                             entriesKept << entry(number)->checkAddress().number;
                         // Lifted only after the state has been recorded, so that the second OK
                         // can succeed with the same edits.
                         EXPECT_TRUE(execute("DROP TRIGGER refuseTombstones"));
                         return true;
                     },
                     [&] {
                         // The user's edits are still there for a second OK.
                         EXPECT_FALSE(list().checkToWithName(QStringLiteral("Bob")));
                         EXPECT_TRUE(list().checkToWithName(QStringLiteral("Someone New")));
                         return true;
                     },
                     press("OKButton")}));
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(shownErrors.isEmpty());
    // The dump covers the entries and modifications as well as the two address tables, so no part
    // of the failed save may remain.
    EXPECT_EQ(afterFailure, before);
    EXPECT_TRUE(listKept);
    // The entries in memory must still point to Bob's addresses. Detaching them before the save
    // succeeded would leave them out of step with the tables.
    EXPECT_EQ(entriesKept, QList<int32_t>({30003, 30004}));
    // Bob's two addresses give two tombstones: the failed attempt added none, and the second did
    // not write any twice.
    EXPECT_EQ(text("SELECT count(*) FROM removedcheckaddresses"), QStringLiteral("2"));
    EXPECT_EQ(text("SELECT count(*) FROM entries WHERE checkAddressCreator=2147483647"), QStringLiteral("2"));
    EXPECT_EQ(text("SELECT count(*) FROM checkaddresses WHERE checkTo='Bob'"), QStringLiteral("0"));
    // Seven addresses less Bob's two, plus the new payee's one, makes six. The separate payee bob
    // is among them.
    EXPECT_EQ(text("SELECT count(*) FROM checkaddresses"), QStringLiteral("6"));
    // Stored once: the second OK detached the entries in memory too.
    for (const int32_t number : {20003, 20004})
        EXPECT_TRUE(QVUIIDIsNull(entry(number)->checkAddress())) << number;
}

TEST_F(TLMCheckAddressesManagerTest, TheContactsCommandIsOffWhileNoPickerIsInstalled)
{
    // The shell installs the program's picker; the window is shown here without one.
    TLMSetContactsPicker(nullptr);
    // A document is open and the list is filled, so a disabled command can only be due to the
    // absent picker.
    openAddresses();
    manager().setDocument(document.get());
    QMenu *menu = manager().addControl()->menu();
    ASSERT_NE(menu, nullptr);
    // The command's constant doubles as its position in the menu, so the entries have to stay in
    // the order of the constants.
    QAction *fromContacts = menu->actions().value(TLMCheckAddressesManager::addressFromContacts);
    ASSERT_NE(fromContacts, nullptr);
    // The menu updates its entries when it is about to open. Sending the signal by hand triggers
    // that without showing a menu, and it has to be repeated after the picker is installed.
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(fromContacts->isEnabled());
    // Asked anyway, it adds nothing.
    manager().addButton(TLMCheckAddressesManager::addressFromContacts);
    EXPECT_EQ(list().allCheckToNames().size(), 5);
    ScriptedContactsPicker picker;
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(fromContacts->isEnabled());
}

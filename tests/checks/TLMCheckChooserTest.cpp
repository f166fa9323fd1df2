// The check chooser on the real window: which debits it lists in each mode, the ticking, the
// numbering in list order, the warning for numbers in use, the address pop-up, and the addresses
// stored at its print button in one savepoint.

#include "CheckChooserFixture.h"

#include "checks/TLMCheckChooserController.h"
#include "checks/TLMCheckChooserOutlineViewController.h"
#include "model/checks/TLMCheckTo.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Each test hands the chooser debits by entry number, calls its slots directly and reads the
// outcome from the chooser entries, the named widgets and the database. Rows are addressed by
// payee, since the chooser keeps its own list order rather than the order in which the numbers
// were given.
class CheckChooser : public CheckChooserFixture
{
protected:
    TLMCheckChooserController chooser;

    template <typename T> T *control(const char *name)
    {
        T *found = chooser.window()->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Returns the first entry with this payee, so the payees in one test have to differ. A
    // function with a return value cannot use ASSERT, so a miss is recorded with ADD_FAILURE and
    // the first row stands in, which needs a list that is not empty.
    std::shared_ptr<TLMCheckChooserEntry> row(const char *payee)
    {
        for (const auto &each : chooser.checkEntries())
            if (each->toFrom() == QLatin1String(payee))
                return each;
        ADD_FAILURE() << "no row " << payee;
        return chooser.checkEntries().front();
    }
    // Sends each payee through printToggle as a list of one. The toggle unticks a list that is
    // wholly ticked, so naming a row that is already ticked would clear it.
    void tick(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            chooser.printToggle({row(name)});
    }
};

TEST_F(CheckChooser, ListModeNarrowsByLookBackAndPrintedState)
{
    chooser.setEntries(debits({20001, 20002, 20003, 20004}));
    // Look-back choice 2 leaves out Landlord and show choice 0 leaves out Grocer, which was
    // printed before; two of the four debits remain. The two filters are then widened one at a
    // time to 3 and 4 rows.
    chooser.lookBackControl(2);
    control<QComboBox>("showButton")->setCurrentIndex(0);
    chooser.showButton(0);
    EXPECT_EQ(payees(chooser.filteredEntries()), (QStringList{"Water Co", "Power Co"}));
    EXPECT_EQ(chooser.dataSource().rowCount(), 2);

    chooser.showButton(1);
    EXPECT_EQ(payees(chooser.filteredEntries()), (QStringList{"Water Co", "Power Co", "Grocer"}));
    EXPECT_EQ(row("Grocer")->printStatus(),
              QStringLiteral("This Entry has been printed before.  Its check number will be updated."));
    // Listing an entry does not tick it in this mode, unlike the explicit mode, where the entries
    // given start out ticked.
    EXPECT_TRUE(chooser.printEntries().isEmpty());
    EXPECT_FALSE(control<QWidget>("lookBackAndShowView")->isHidden());

    chooser.lookBackControl(4);
    EXPECT_EQ(chooser.filteredEntries().size(), 4);
}

TEST_F(CheckChooser, ExplicitModeListsAndTicksEveryEntryGiven)
{
    chooser.setExplicitCheckEntries(debits({20001, 20004}));
    EXPECT_EQ(payees(chooser.printEntries()), (QStringList{"Landlord", "Grocer"}));
    EXPECT_TRUE(control<QWidget>("lookBackAndShowView")->isHidden());
    EXPECT_EQ(control<QLabel>("printCountField")->text(), QStringLiteral("2 Checks:"));
    EXPECT_TRUE(control<QPushButton>("printButton")->isEnabled());
}

TEST_F(CheckChooser, CountLabelAndPrintButtonFollowTheTicks)
{
    chooser.setEntries(debits({20002, 20003}));
    const struct
    {
        const char *name;
        std::vector<const char *> ticked;
        const char *label;
        bool printable;
    } cases[] = {
        {"none", {}, "0 Checks:", false},
        {"one", {"Power Co"}, "1 Check:", true},
        {"two", {"Power Co", "Water Co"}, "2 Checks:", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The chooser lives through all the cases, so ticks left by the previous one are cleared
        // first.
        for (const auto &each : chooser.checkEntries())
            each->setPrint(false);
        for (const char *name : c.ticked)
            row(name)->setPrint(true);
        // setPrint changes the entry only; the label and the button catch up in this call.
        chooser.syncUserInterface();
        EXPECT_EQ(control<QLabel>("printCountField")->text(), QLatin1String(c.label));
        EXPECT_EQ(control<QPushButton>("printButton")->isEnabled(), c.printable);
    }
}

TEST_F(CheckChooser, ToggleOnAMixTicksAllThenUnticksAll)
{
    chooser.setEntries(debits({20002, 20003}));
    // With one of two rows ticked, the first toggle of both ticks the other one. Only the second,
    // which finds them all ticked, clears them.
    tick({"Power Co"});
    chooser.printToggle(chooser.checkEntries());
    EXPECT_EQ(chooser.printEntries().size(), 2);
    chooser.printToggle(chooser.checkEntries());
    EXPECT_TRUE(chooser.printEntries().isEmpty());
}

TEST_F(CheckChooser, TakenNumbersWarnButStillNumberInListOrderWhateverTheSort)
{
    chooser.setEntries(debits({20002, 20003, 20004}));
    chooser.lookBackControl(4);
    chooser.setStartingCheckNumber(100);
    // Three checks from 100 need 100 to 102. As 102 and up are free, the clash behind the warning
    // lies at 100 or 101.
    tick({"Power Co", "Water Co", "Landlord"});
    EXPECT_TRUE(control<QWidget>("startingCheckNumberStatusView")->isVisibleTo(chooser.window()));
    // Both sorts rearrange only the table. Numbers go out in the order of the chooser's own list,
    // Landlord, Water Co, Power Co, and the warning does not stop the numbering.
    chooser.dataSource().sortByColumnIdentifier(QStringLiteral("printStatus"), true);
    chooser.dataSource().sortByColumnIdentifier(QStringLiteral("amount"), false);
    chooser.printButton();
    EXPECT_EQ(row("Landlord")->checkNumberToPrint(), 100);
    EXPECT_EQ(row("Water Co")->checkNumberToPrint(), 101);
    EXPECT_EQ(row("Power Co")->checkNumberToPrint(), 102);

    // From 102 on no number is taken.
    chooser.setStartingCheckNumber(102);
    EXPECT_FALSE(control<QWidget>("startingCheckNumberStatusView")->isVisibleTo(chooser.window()));
}

TEST_F(CheckChooser, StartingNumbersOutsideTheRangeAreRefused)
{
    // Two ticked checks need the start and the number after it. 2147483646 still fits, because the
    // second check gets 2147483647, the largest signed 32-bit value; starting there would push the
    // second check past it.
    chooser.setExplicitCheckEntries(debits({20002, 20003}));
    chooser.setStartingCheckNumber(100);
    const struct
    {
        const char *name;
        const char *typed;
        bool accepted;
    } cases[] = {
        {"zero", "0", false},
        {"negative", "-4", false},
        {"not a number", "12a", false},
        {"past the limit for two checks", "2147483647", false},
        {"the last that fits two", "2147483646", true},
        {"one", "1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        control<QLineEdit>("startingCheckNumberField")->setText(QLatin1String(c.typed));
        // Setting the text in code does not count as the end of an edit in Qt, so the slot is
        // called by hand to have the number read.
        chooser.startingCheckNumberField();
        EXPECT_EQ(control<QPushButton>("printButton")->isEnabled(), c.accepted);
        EXPECT_EQ(control<QWidget>("startingCheckNumberStatusView")->isVisibleTo(chooser.window()),
                  !c.accepted);
    }
}

TEST_F(CheckChooser, RememberedAddressIsPreselectedAndNoAddressLeavesTheMemoryAlone)
{
    chooser.setExplicitCheckEntries(debits({20001}));
    auto grocer = row("Grocer");
    EXPECT_EQ(grocer->checkAddress().number, 30001);
    TLMCheckChooserController::AddressMenu menu = chooser.addressMenu(*grocer);
    QStringList titles;
    for (const auto &item : menu.items)
        titles << item.title;
    EXPECT_EQ(titles,
              (QStringList{"Original Address", "1 Market St", "", "Grocer", "1 Market St", "", "No Address",
                           "Choose Address...", "", "New Address...", "Manage Addresses..."}));
    EXPECT_EQ(menu.items.at(0).tag, TLMCheckChooserController::headerTag);
    // "1 Market St" stands in the menu twice, at 1 and at 4. Comparing the title accepts either
    // place; what matters is that the remembered address is the one selected.
    EXPECT_EQ(titles.at(menu.selectedIndex), QStringLiteral("1 Market St"));

    chooser.chooseAddressMenuItem(*grocer, int(titles.indexOf(QStringLiteral("No Address"))));
    EXPECT_TRUE(QVUIIDIsNull(grocer->checkAddress()));
    // The payee's row is compared whole around the print: choosing no address for one check must
    // not wipe the address remembered for Grocer.
    const QStringList before = dump({"checktos"});
    chooser.printButton();
    EXPECT_EQ(dump({"checktos"}), before);
    EXPECT_EQ(document.checkToWithTo(QStringLiteral("Grocer"))->lastCheckAddress().number, 30001);
    // 131072 is 0x20000. The bit is set although the stored address is null, which tells a
    // deliberate "No Address" from an entry where nothing was chosen.
    EXPECT_EQ(text("SELECT entryFlags & 0x20000 FROM entries WHERE number=20001"), QStringLiteral("131072"));
    EXPECT_TRUE(QVUIIDIsNull(entry(20001)->checkAddress()));
}

TEST_F(CheckChooser, PrintButtonRemembersPayeesAndStoresTheChosenAddresses)
{
    chooser.setExplicitCheckEntries(debits({20002}));
    auto power = row("Power Co");
    chooser.chooseSpecificCheckAddress(*power, document.checkAddressWithIdee(QVUIIDMake(0, 30001)));
    chooser.printButton();
    // Power Co gets its row in checktos through this print, with the chosen address as its last
    // one, while the entry takes the same address and the chosen bit.
    EXPECT_EQ(text("SELECT lastCheckAddressNumber FROM checktos WHERE checkTo='Power Co'"),
              QStringLiteral("30001"));
    EXPECT_EQ(
        text("SELECT checkAddressNumber || '/' || (entryFlags & 0x20000) FROM entries WHERE number=20002"),
        QStringLiteral("30001/131072"));
    EXPECT_EQ(shownErrors, 0);
}

TEST_F(CheckChooser, AFailedStoreAtThePrintButtonKeepsEverythingAndShowsTheErrors)
{
    chooser.setExplicitCheckEntries(debits({20002}));
    auto power = row("Power Co");
    chooser.chooseSpecificCheckAddress(*power, document.checkAddressWithIdee(QVUIIDMake(0, 30001)));
    // Only updates of entries are refused, so a write to checktos could succeed by itself. The
    // comparison of both tables shows that it is undone along with the failed one.
    exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON entries BEGIN SELECT RAISE(ABORT,'refused'); END;");
    const QStringList before = dump({"entries", "checktos"});
    const QVUIID address = entry(20002)->checkAddress();
    const qsizetype payeeCount = document.checkTos().size();
    chooser.printButton();
    EXPECT_EQ(dump({"entries", "checktos"}), before);
    // The objects in memory have to go back too: no payee added, the entry's address and flag as
    // before, and no check number handed to the row.
    EXPECT_EQ(document.checkTos().size(), payeeCount);
    EXPECT_EQ(document.checkToWithTo(QStringLiteral("Power Co")), nullptr);
    EXPECT_TRUE(QVUIIDEqual(entry(20002)->checkAddress(), address));
    EXPECT_FALSE(entry(20002)->entryFlag(TLMAccountEntry::CheckAddressChosenFlag));
    EXPECT_EQ(power->checkNumberToPrint(), 0);
    EXPECT_GE(shownErrors, 1);
}

} // namespace

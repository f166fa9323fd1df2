// The document window's menu rules over plain descriptions of the window: no window, no display.

#include "store/menus/TLMMenuValidation.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using State = TLMMenuValidationState;
using Kind = TLMMenuKind;

// An opened document, its window key, the register of the current account (one of two) on screen.
State accountRegister()
{
    // The base that the other states are derived from: loaded, key, no sheet or modal window set,
    // two accounts and five entries, so a row can take away one condition and show that this one
    // alone turns the item off. Mode tag 0 is the register; the tests below use 1 for the
    // reconcile tab, 2 for schedules and 3 for summaries.
    State state;
    state.openingState = 1;
    state.key = true;
    state.openDocumentCount = 1;
    state.accountCount = 2;
    state.currentAccount = true;
    state.accountModeTag = 0;
    state.registerEntryCount = 5;
    return state;
}

// The All Accounts register on screen.
State allAccountsRegister()
{
    // The account's mode tag is reset as the All Accounts one is set, since the tag that holds a
    // value tells which view is on screen. 10 is the register there, 11 the summary.
    State state = accountRegister();
    state.currentAccount = false;
    state.accountModeTag.reset();
    state.allAccountsModeTag = 10;
    return state;
}

// Each flag says that at least one selected entry lacks the mark, so the defaults describe entries
// with no mark at all, and passing false means that the whole selection carries it. The flags are
// positional: reconciled, cleared, tax-deductible, void.
TLMSelectedEntriesSummary selected(qsizetype count, bool anyNotReconciled = true, bool anyNotCleared = true,
                                   bool anyNotTaxDeductible = true, bool anyNotVoid = true)
{
    return {count, anyNotReconciled, anyNotCleared, anyNotTaxDeductible, anyNotVoid};
}

// One row of a table: the item asked about, the window's state and the answer expected. The
// constructor lets a row leave out its last two values.
struct Case
{
    Case(const char *name, Kind menu, int tag, State state, bool enabled,
         std::optional<QString> title = std::nullopt, QString itemTitle = QString())
        : name(name), menu(menu), tag(tag), state(std::move(state)), enabled(enabled),
          title(std::move(title)), itemTitle(std::move(itemTitle))
    {
    }
    const char *name;
    Kind menu;
    int tag;
    State state;
    bool enabled;
    // Empty is an expectation too: the answer must hold no title, so that the item keeps the one
    // it has. A row that leaves this out for an item that does get a title fails.
    std::optional<QString> title;
    // What the item reads before it is validated, an input and not an expectation. Only the
    // reconcileContext rows give one, since their tags are all 0 and the title has to tell the
    // items apart.
    QString itemTitle;
};

// Runs a whole table. The expectations do not stop at a failure, and the trace adds the row's name
// to it, so one run reports every row that is wrong.
void check(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TLMMenuItemValidation answer = TLMValidateMenuItem(c.menu, c.tag, c.itemTitle, c.state);
        EXPECT_EQ(answer.enabled, c.enabled);
        EXPECT_EQ(answer.title, c.title);
    }
}

// Takes the state by value and changes the copy, so a base shared by many rows stays as it was.
// Calls can be nested or chained, as when a state with two entries selected is then given another
// tab.
State with(State state, const std::function<void(State &)> &change)
{
    change(state);
    return state;
}

// Goes through the menu kinds with a mix of tags, those with special rules and some without, and
// expects each item off and untitled in both opening states other than 1.
TEST(MenuValidation, NothingIsOnUntilTheWindowHasLoadedTheDocument)
{
    for (const int openingState : {0, 2}) {
        State state = accountRegister();
        state.openingState = openingState;
        // With two entries selected and the window key, many of these items would be on and
        // retitled in state 1, so the opening state alone accounts for the answers.
        state.selectedEntries = selected(2);
        state.selectionEmpty = false;
        // Counts through the enumerators as numbers, which covers every kind only while other
        // stays the first, find the last and the values between them have no gaps. A kind added
        // after find would go untested here.
        for (int kind = int(Kind::other); kind <= int(Kind::find); ++kind)
            for (const int tag : {-1, 0, 1, 2, 3, 10, 11, 21, 33, 41, 60, 100}) {
                // The loops share the same two expectations, so a failure could not be placed
                // without these three values.
                SCOPED_TRACE(testing::Message()
                             << "opening state " << openingState << ", menu " << kind << ", tag " << tag);
                const TLMMenuItemValidation answer = TLMValidateMenuItem(Kind(kind), tag, QString(), state);
                EXPECT_FALSE(answer.enabled);
                // Show Accounts and the selection's titles keep what they read.
                EXPECT_FALSE(answer.title.has_value());
            }
    }
}

// Title and enabling are decided separately. The title follows the number of selected entries even
// where the command is off: two entries under the schedules tab give a disabled "Remove
// Entries...". With nothing selected there is no title at all.
TEST(MenuValidation, EntryCommandsFollowTheSelectionAndRetitleToIt)
{
    const State base = accountRegister();
    // The base sets no selected entries, so it serves unchanged as the empty selection; the name
    // makes the rows readable.
    const State none = base;
    const State one = with(base, [](State &s) { s.selectedEntries = selected(1); });
    const State two = with(base, [](State &s) { s.selectedEntries = selected(2); });
    // Without the confirmation the command acts at once, so its title loses the ellipsis: "Remove
    // Entries" in place of "Remove Entries...".
    const State twoNoAsking = with(two, [](State &s) { s.entryRemoveConfirm = false; });
    // All Accounts treats commands differently by count: with two entries Remove and the mark
    // items stay on while Change goes off, and with one entry Change is on again.
    const State allTwo = with(allAccountsRegister(), [](State &s) { s.selectedEntries = selected(2); });
    const State allOne = with(allAccountsRegister(), [](State &s) { s.selectedEntries = selected(1); });
    const State schedulesTab = with(two, [](State &s) { s.accountModeTag = 2; });
    const State reconcileTab = with(two, [](State &s) { s.accountModeTag = 1; });
    const State notKey = with(two, [](State &s) { s.key = false; });
    // Tags without a rule of their own, 20 and 44 here, follow the key window alone. The transfer
    // rows show that a transfer needs two accounts: tag 2 is off with one, tag 3 is on with the
    // base's two.
    check({
        {"remove one", Kind::entry, 11, one, true, QStringLiteral("Remove Entry...")},
        {"remove two", Kind::entry, 11, two, true, QStringLiteral("Remove Entries...")},
        {"remove two without asking", Kind::entry, 11, twoNoAsking, true, QStringLiteral("Remove Entries")},
        {"remove none keeps its title", Kind::entry, 11, none, false},
        {"remove in the reconcile register", Kind::entry, 11, reconcileTab, true,
         QStringLiteral("Remove Entries...")},
        {"remove under the schedules tab", Kind::entry, 11, schedulesTab, false,
         QStringLiteral("Remove Entries...")},
        {"remove, window not key", Kind::entry, 11, notKey, false, QStringLiteral("Remove Entries...")},
        {"change one", Kind::entry, 10, one, true, QStringLiteral("Change Entry...")},
        {"change two", Kind::entry, 10, two, true, QStringLiteral("Change Entries...")},
        {"change none keeps its title", Kind::entry, 10, none, false},
        {"change one in All Accounts", Kind::entry, 10, allOne, true, QStringLiteral("Change Entry...")},
        {"change two in All Accounts", Kind::entry, 10, allTwo, false, QStringLiteral("Change Entries...")},
        {"remove two in All Accounts", Kind::entry, 11, allTwo, true, QStringLiteral("Remove Entries...")},
        {"tax two in All Accounts", Kind::entry, 42, allTwo, true, QStringLiteral("As Tax-Deductible")},
        {"void two in All Accounts", Kind::entry, 43, allTwo, true, QStringLiteral("As Void")},
        {"resolve two in All Accounts", Kind::entry, 41, allTwo, true, QStringLiteral("As Resolved")},
        {"duplicate one", Kind::entry, 12, one, true},
        {"duplicate two", Kind::entry, 12, two, false},
        {"to schedule one", Kind::entry, 34, one, true},
        {"to schedule in All Accounts", Kind::entry, 34, allOne, false},
        {"new deposit", Kind::entry, 0, none, true},
        {"new deposit in All Accounts", Kind::entry, 0, allAccountsRegister(), false},
        {"new transfer with one account", Kind::entry, 2, with(base, [](State &s) { s.accountCount = 1; }),
         false},
        {"new transfer with two accounts", Kind::entry, 3, base, true},
        {"an untold tag", Kind::entry, 20, notKey, false},
        {"an untold tag, key", Kind::entry, 44, base, true},
        {"mark items share the rules", Kind::entry, 42, one, true, QStringLiteral("As Tax-Deductible")},
    });
}

// A mark command sets the mark while any selected entry lacks it and takes it away once all have
// it, and its title says which. A void and a valid entry together therefore read "As Void", and
// two void ones "As Valid".
TEST(MenuValidation, MarkTitlesNameWhatTheCommandWouldDo)
{
    const State base = accountRegister();
    // Captures the base by reference and copies it on each call, so every selection below starts
    // from the same register and differs in its summary only.
    const auto marks = [&base](TLMSelectedEntriesSummary summary) {
        return with(base, [summary](State &s) { s.selectedEntries = summary; });
    };
    // One cleared, reconciled entry: nothing left to resolve.
    const State clearedReconciled = marks(selected(1, false, false));
    const State voidOne = marks(selected(1, true, true, true, false));
    // The same summary as for two valid entries: the flags cannot tell a mixed selection from an
    // unmarked one, and the commands need no such difference.
    const State voidAndValid = marks(selected(2, true, true, true, true));
    const State twoVoid = marks(selected(2, true, true, true, false));
    const State taxOne = marks(selected(1, true, true, false));
    const State taxAndNot = marks(selected(2, true, true, true));
    const State unclearedOne = marks(selected(1));
    // Being reconciled turns the void command off but leaves its title, which still comes from the
    // void flag and reads "As Valid".
    const State reconciledVoid = marks(selected(1, false, false, true, false));
    // Reconciled entries are closed to resolving and voiding but not to the tax mark, so the same
    // clearedReconciled state gives a disabled item for tag 41 and an enabled one for tag 42.
    check({
        {"resolve one cleared, reconciled", Kind::entry, 41, clearedReconciled, false,
         QStringLiteral("As Unresolved")},
        {"resolve one not cleared", Kind::entry, 41, unclearedOne, true, QStringLiteral("As Resolved")},
        {"resolve none keeps its title", Kind::entry, 41, base, false},
        {"void one void", Kind::entry, 43, voidOne, true, QStringLiteral("As Valid")},
        {"void a void and a valid", Kind::entry, 43, voidAndValid, true, QStringLiteral("As Void")},
        {"void two void", Kind::entry, 43, twoVoid, true, QStringLiteral("As Valid")},
        {"void one reconciled", Kind::entry, 43, reconciledVoid, false, QStringLiteral("As Valid")},
        {"tax one deductible", Kind::entry, 42, taxOne, true, QStringLiteral("As Taxable")},
        {"tax a deductible and a taxable", Kind::entry, 42, taxAndNot, true,
         QStringLiteral("As Tax-Deductible")},
        {"tax one reconciled stays on", Kind::entry, 42, clearedReconciled, true,
         QStringLiteral("As Tax-Deductible")},
    });
}

// The window applies titles to the same item again and again; the Remove title never grows.
TEST(MenuValidation, RepeatedValidationNeverDoublesTheEllipsis)
{
    // Stands in for the menu item, which keeps its text from one validation to the next.
    QString shown = QStringLiteral("Remove Entry...");
    State state = accountRegister();
    // Repeats a count, changes it both ways and passes through an empty selection, so that titles
    // are set over the same text, over another text and not at all.
    for (const qsizetype count : {2, 2, 0, 1, 1, 2, 0}) {
        state.selectedEntries = selected(count);
        const TLMMenuItemValidation answer = TLMValidateMenuItem(Kind::entry, 11, QString(), state);
        // A count of 0 answers without a title, and the item must then go on showing the last one.
        if (answer.title)
            shown = *answer.title;
        EXPECT_FALSE(shown.endsWith(QStringLiteral("....")));
    }
    // The last count with a title is 2, and the closing 0 leaves that title in place.
    EXPECT_EQ(shown, QStringLiteral("Remove Entries..."));
}

TEST(MenuValidation, ViewColumnsSortAndTypesFollowTheRegisterShown)
{
    // A bit set in which bit n stands for the column with tag n: bits 0 and 6 make 65, so sorting
    // by tag 6 is on and by tag 3 off.
    const State base =
        with(accountRegister(), [](State &s) { s.registerColumnTags = (1u << 0) | (1u << 6); });
    // The changed mask leaves only column 0, though the rows asked of this state turn on the view
    // shown.
    const State all = with(allAccountsRegister(), [](State &s) { s.registerColumnTags = 1u << 0; });
    const State summaries = with(base, [](State &s) { s.accountModeTag = 3; });
    // With the account's tag reset and no All Accounts tag set, no view is on screen. Columns stay
    // on in that state while Go to Today goes off, so the two rules cannot share one test of the
    // view.
    const State neither = with(base, [](State &s) { s.accountModeTag.reset(); });
    // The columns menu does not go by the mask: tag 7 is on in an account although bit 7 is clear.
    // Sorting does, but within a limit, as tag 15 is off even with every bit set. Categories look
    // at selectionEmpty and not at the count of selected entries, which is why a split row is
    // enough to turn them on.
    check({
        {"balance column in an account", Kind::viewColumns, 7, base, true},
        {"balance column in All Accounts", Kind::viewColumns, 7, all, false},
        {"date column in All Accounts", Kind::viewColumns, 0, all, true},
        {"columns under the summaries tab", Kind::viewColumns, 0, summaries, false},
        {"columns with neither view", Kind::viewColumns, 7, neither, true},
        {"sort by a column in the register", Kind::viewSortBy, 6, base, true},
        {"sort by a column not in the register", Kind::viewSortBy, 3, base, false},
        {"sort by a tag past the columns", Kind::viewSortBy, 15,
         with(base, [](State &s) { s.registerColumnTags = ~0u; }), false},
        {"sort by under the summaries tab", Kind::viewSortBy, 0, summaries, false},
        {"types in an account", Kind::entryTypes, 0, base, true},
        {"types in All Accounts", Kind::entryTypes, 0, all, false},
        {"categories without a selection", Kind::entryCategories, 0, base, false},
        {"categories with a split row selected", Kind::entryCategories, 0,
         with(base, [](State &s) { s.selectionEmpty = false; }), true},
        {"categories in All Accounts", Kind::entryCategories, 0,
         with(all, [](State &s) { s.selectionEmpty = false; }), true},
        {"reconcile tab in All Accounts", Kind::view, 2, all, false},
        {"register tab in All Accounts", Kind::view, 1, all, true},
        {"search options under schedules", Kind::viewSearchOptions, 0,
         with(base, [](State &s) { s.accountModeTag = 2; }), false},
        {"search options in All Accounts", Kind::viewSearchOptions, 0, all, true},
        {"go to today in a register", Kind::entry, 33, base, true},
        {"go to today under summaries", Kind::entry, 33, summaries, false},
        {"go to today in the All Accounts summary", Kind::entry, 33,
         with(all, [](State &s) { s.allAccountsModeTag = 11; }), false},
        {"go to today with neither view", Kind::entry, 33, neither, false},
    });
}

TEST(MenuValidation, TheAccountsPanelItemNamesWhatItWillDo)
{
    using Drawer = State::Drawer;
    // The title names where the panel can go next, so a panel in motion counts as already arrived:
    // closing reads "Show Accounts" and opening "Hide Accounts". The key window affects only
    // whether tag 1 is on, and tag 2 in the same menu does without it.
    const auto drawer = [](Drawer d) { return with(accountRegister(), [d](State &s) { s.drawer = d; }); };
    check({
        {"closed", Kind::window, 1, drawer(Drawer::closed), true, QStringLiteral("Show Accounts")},
        {"closing", Kind::window, 1, drawer(Drawer::closing), true, QStringLiteral("Show Accounts")},
        {"opening", Kind::window, 1, drawer(Drawer::opening), true, QStringLiteral("Hide Accounts")},
        {"open", Kind::window, 1, drawer(Drawer::open), true, QStringLiteral("Hide Accounts")},
        {"open, not key", Kind::window, 1, with(drawer(Drawer::open), [](State &s) { s.key = false; }), false,
         QStringLiteral("Hide Accounts")},
        {"another window item, not key", Kind::window, 2,
         with(accountRegister(), [](State &s) { s.key = false; }), true},
    });
}

// Rules that depend on what stands for the account on screen: the account itself, a folder or
// smart folder under it, or All Accounts. Editing the account goes off while a folder is shown,
// and the folder items each want their own kind.
TEST(MenuValidation, AccountMenuFollowsTheAccountAndItsSubAccount)
{
    const State base = accountRegister();
    const State folder = with(base, [](State &s) { s.subAccount = State::SubAccount::folder; });
    const State smart = with(base, [](State &s) { s.subAccount = State::SubAccount::smartFolder; });
    // The balances are 0.004 apart, less than half a cent, and must count as equal. The row that
    // lowers the statement to 99.99 makes the gap 0.014, and reconciling goes off.
    const State reconcilable = with(base, [](State &s) {
        s.accountHasResolvedUnreconciledEntries = true;
        s.accountResolvedBalance = 100.004;
        s.accountStatementBalance = 100;
    });
    // The dock item needs no key window but gives way to a sheet, whereas the Show submenu goes
    // off as soon as the window is not key.
    check({
        {"lock with a password", Kind::account, 60, with(base, [](State &s) { s.accountHasPassword = true; }),
         true},
        {"lock without a password", Kind::account, 60, base, false},
        {"edit the account", Kind::account, 20, base, true},
        {"edit the account with a folder shown", Kind::account, 20, folder, false},
        {"folder item with a folder", Kind::account, 22, folder, true},
        {"folder item with a smart folder", Kind::account, 12, smart, false},
        {"smart folder item with a smart folder", Kind::account, 21, smart, true},
        {"remove in All Accounts", Kind::account, 10, allAccountsRegister(), false},
        {"add in All Accounts", Kind::account, 13, allAccountsRegister(), true},
        {"reconcile when resolved meets the statement", Kind::account, 30, reconcilable, true},
        {"reconcile a cent apart", Kind::account, 30,
         with(reconcilable, [](State &s) { s.accountStatementBalance = 99.99; }), false},
        {"reconcile with nothing resolved", Kind::account, 30, base, false},
        {"unresolve all", Kind::account, 31, reconcilable, true},
        {"undo the reconciliation", Kind::account, 32,
         with(base, [](State &s) { s.accountReconciled = true; }), true},
        {"show submenu, not key", Kind::accountShow, 0, with(base, [](State &s) { s.key = false; }), false},
        {"the Add button's account item in All Accounts", Kind::accountAdd, 2, allAccountsRegister(), false},
        {"the Add button's other item in All Accounts", Kind::accountAdd, 1, allAccountsRegister(), true},
        {"dock without a sheet, not key", Kind::dock, 0, with(base, [](State &s) { s.key = false; }), true},
        {"dock with a sheet", Kind::dock, 0, with(base, [](State &s) { s.sheet = true; }), false},
    });
}

TEST(MenuValidation, FileMenuPrintsChecksAndRegistersWhenThereIsSomethingToPrint)
{
    const State base = accountRegister();
    // Both flags are set so that the rows can keep something printable and change only the modal
    // state or the tab.
    const State checks = with(base, [](State &s) {
        s.canPrintChecks = true;
        s.canPrintChecksFromSelection = true;
    });
    const State all = allAccountsRegister();
    // Printing a register needs entries, printing checks needs an account on screen as well as
    // something printable, and a sheet or a modal window holds back the commands that would open
    // over it. Tag 0 has no rule here and stays on without the key window, while the new document
    // item in fileNew does not.
    check({
        {"print checks", Kind::file, 22, checks, true},
        {"print checks with nothing printable", Kind::file, 22, base, false},
        {"print checks under a modal window", Kind::file, 22, with(checks, [](State &s) { s.modal = true; }),
         false},
        {"print selected checks", Kind::file, 23, checks, true},
        {"print selected checks under schedules", Kind::file, 23,
         with(checks, [](State &s) { s.accountModeTag = 2; }), false},
        {"print checks in All Accounts", Kind::file, 22, with(all, [](State &s) { s.canPrintChecks = true; }),
         false},
        {"print the register", Kind::file, 21, base, true},
        {"print an empty register", Kind::file, 21, with(base, [](State &s) { s.registerEntryCount = 0; }),
         false},
        {"print under schedules", Kind::file, 21, with(base, [](State &s) { s.accountModeTag = 2; }), false},
        {"print a summary", Kind::file, 21,
         with(base,
              [](State &s) {
                  // An entry count of 0 would turn printing off in the register, so this row shows
                  // that a summary does not depend on it.
                  s.accountModeTag = 3;
                  s.registerEntryCount = 0;
              }),
         true},
        {"print All Accounts", Kind::file, 21, all, true},
        {"print an empty All Accounts register", Kind::file, 21,
         with(all, [](State &s) { s.registerEntryCount = 0; }), false},
        {"print the All Accounts summary", Kind::file, 21,
         with(all,
              [](State &s) {
                  // The same for All Accounts, whose summary is told by its own mode tag.
                  s.allAccountsModeTag = 11;
                  s.registerEntryCount = 0;
              }),
         true},
        {"backup with a sheet", Kind::file, 3, with(base, [](State &s) { s.sheet = true; }), false},
        {"backup", Kind::file, 3, base, true},
        {"merge with a document", Kind::file, 51, base, true},
        {"merge with a document with a sheet", Kind::file, 51, with(base, [](State &s) { s.sheet = true; }),
         false},
        {"merge with a document under a modal window", Kind::file, 51,
         with(base, [](State &s) { s.modal = true; }), false},
        {"reveal", Kind::file, 60, base, true},
        {"an item the window does not own, not key", Kind::file, 0,
         with(base, [](State &s) { s.key = false; }), true},
        {"new from a file with a sheet", Kind::fileNew, 2, with(base, [](State &s) { s.sheet = true; }),
         false},
        {"new document, not key", Kind::fileNew, 1, with(base, [](State &s) { s.key = false; }), false},
    });
}

// Covers the schedule, reminder, speech, summary, import and export, find and reconcile context
// menus, mostly with one or two conditions changed per row.
TEST(MenuValidation, LaterMenusHaveTheirRulesAlready)
{
    const State base = accountRegister();
    const State schedulesTab = with(base, [](State &s) {
        s.accountModeTag = 2;
        s.accountHasSchedules = true;
    });
    // The window is not key but the reminder sheet is, so the reminder items must go by the sheet.
    // Two of three entries are selected and all of those are committed, which makes the title
    // "Uncommit". With none selected it falls back to "Commit" and the item is off, even though
    // the committed flag is still set.
    const State reminder = with(base, [](State &s) {
        s.key = false;
        s.reminderSheetKey = true;
        s.reminderEntryCount = 3;
        s.reminderSelectedCount = 2;
        s.reminderAllSelectedCommitted = true;
    });
    const State emptyRegister = with(base, [](State &s) { s.registerEntryCount = 0; });
    // Changing a schedule takes exactly one row, removing takes one or more and puts its title in
    // the plural from two on. In the reconcile context rows the title decides: in an empty
    // register "Speak Entry" is off and "Columns" on, both with tag 0.
    check({
        {"change schedule, one row", Kind::schedule, 4,
         with(schedulesTab, [](State &s) { s.scheduleSelectedRows = 1; }), true},
        {"change schedule, two rows", Kind::schedule, 5,
         with(schedulesTab, [](State &s) { s.scheduleSelectedRows = 2; }), false},
        {"remove one schedule", Kind::schedule, 6,
         with(schedulesTab, [](State &s) { s.scheduleSelectedRows = 1; }), true,
         QStringLiteral("Remove Schedule...")},
        {"remove two schedules", Kind::schedule, 6,
         with(schedulesTab, [](State &s) { s.scheduleSelectedRows = 2; }), true,
         QStringLiteral("Remove Schedules...")},
        {"remove schedules under the register", Kind::schedule, 6,
         with(base,
              [](State &s) {
                  // Schedules exist and one is selected, so the register tab is the only thing
                  // that turns the item off; the title still follows the row count.
                  s.accountHasSchedules = true;
                  s.scheduleSelectedRows = 1;
              }),
         false, QStringLiteral("Remove Schedule...")},
        {"new transfer schedule with one account", Kind::schedule, 2,
         with(base, [](State &s) { s.accountCount = 1; }), false},
        {"new schedule under a modal window", Kind::schedule, 0, with(base, [](State &s) { s.modal = true; }),
         false},
        {"reminder: all selected to commit", Kind::scheduleReminder, 0, reminder, true,
         QStringLiteral("Uncommit")},
        {"reminder: one selected not to commit", Kind::scheduleReminder, 0,
         with(reminder, [](State &s) { s.reminderAllSelectedCommitted = false; }), true,
         QStringLiteral("Commit")},
        {"reminder: none selected", Kind::scheduleReminder, 0,
         with(reminder, [](State &s) { s.reminderSelectedCount = 0; }), false, QStringLiteral("Commit")},
        {"reminder: another item", Kind::scheduleReminder, 3, reminder, true},
        {"speak follows the reminder list", Kind::entrySpeak, 30, reminder, true},
        {"speak with nothing in the reminder list selected", Kind::entrySpeak, 30,
         with(reminder,
              [](State &s) {
                  // The register has a selection and its window is key, which would be enough
                  // without the sheet. The item is off all the same, so the reminder list takes
                  // precedence while its sheet is key.
                  s.reminderSelectedCount = 0;
                  s.selectionEmpty = false;
                  s.key = true;
              }),
         false},
        {"speak the register's selection", Kind::entrySpeak, 30,
         with(base, [](State &s) { s.selectionEmpty = false; }), true},
        {"speak, not key", Kind::entrySpeak, 30,
         with(base,
              [](State &s) {
                  // The selection is there, which leaves the missing key window as the reason for
                  // the item being off.
                  s.selectionEmpty = false;
                  s.key = false;
              }),
         false},
        {"speak from the start of an empty register", Kind::entrySpeak, 32, emptyRegister, false},
        {"summary's first item under the register", Kind::summary, 0, base, true},
        {"summary's items under the register", Kind::summary, 1, base, false},
        {"summary's items with a summary shown", Kind::summary, 1,
         with(base,
              [](State &s) {
                  // Both are needed: the summaries tab on screen and a summary selected in it. All
                  // Accounts has the same pair in fields of its own, set in the next row.
                  s.accountModeTag = 3;
                  s.accountHasSelectedSummary = true;
              }),
         true},
        {"All Accounts summary's items", Kind::summary, 1,
         with(allAccountsRegister(),
              [](State &s) {
                  s.allAccountsModeTag = 11;
                  s.documentHasSelectedSummary = true;
              }),
         true},
        {"export everything in All Accounts", Kind::exportItems, 2, allAccountsRegister(), true},
        {"export an account in All Accounts", Kind::exportItems, 1, allAccountsRegister(), false},
        {"import in All Accounts", Kind::importItems, 0, allAccountsRegister(), false},
        {"find, not key", Kind::find, 0, with(base, [](State &s) { s.key = false; }), false},
        {"reconcile context: change with entries", Kind::reconcileContext, 0, base, true, std::nullopt,
         QStringLiteral("Change Entry...")},
        {"reconcile context: speak an empty register", Kind::reconcileContext, 0, emptyRegister, false,
         std::nullopt, QStringLiteral("Speak Entry")},
        {"reconcile context: another item of an empty register", Kind::reconcileContext, 0, emptyRegister,
         true, std::nullopt, QStringLiteral("Columns")},
        {"a menu of no rule", Kind::other, 5, with(base, [](State &s) { s.key = false; }), true},
    });
}

TEST(MenuValidation, OutletNamesAndColumnTags)
{
    // A submenu's outlet gives the kind of the menu whose rules it shares, here the Mark submenu
    // that of the entry menu, and a name without rules gives other.
    EXPECT_EQ(TLMMenuKindOfOutlet(QStringLiteral("entryMenu_Mark_Menu")), Kind::entry);
    EXPECT_EQ(TLMMenuKindOfOutlet(QStringLiteral("view_SearchOptions_Last_Menu")), Kind::viewSearchOptions);
    EXPECT_EQ(TLMMenuKindOfOutlet(QStringLiteral("helpMenu")), Kind::other);
    // These tags are the ones the columns menu uses, so balance is the 7 of the column rows above.
    // An identifier with no column gives -1, which cannot be mistaken for the valid tag 0.
    EXPECT_EQ(TLMMenuColumnTagOfIdentifier(QStringLiteral("balance")), 7);
    EXPECT_EQ(TLMMenuColumnTagOfIdentifier(QStringLiteral("dateModified")), 14);
    EXPECT_EQ(TLMMenuColumnTagOfIdentifier(QStringLiteral("memo")), -1);
}

TEST(MenuValidation, TheSelectionSummaryStopsOnceNothingCanChange)
{
    struct Entry
    {
        bool r, c, t, v;
        bool reconciled() const { return r; }
        bool cleared() const { return c; }
        bool isTaxDeductible() const { return t; }
        bool isVoid() const { return v; }
    };
    const Entry all{true, true, true, true}, none{false, false, false, false};
    // The same entry twice counts as two, since the summary counts pointers and does not look for
    // duplicates.
    const std::vector<const Entry *> marked = {&all, &all};
    // The second entry turns all four flags true, after which the third can change nothing. The
    // count must still be 3, so it cannot come from the number of entries looked at before
    // stopping.
    const std::vector<const Entry *> mixed = {&all, &none, &all};
    const TLMSelectedEntriesSummary markedSummary = TLMSelectedEntriesSummary::of(marked);
    EXPECT_EQ(markedSummary.count, 2);
    EXPECT_FALSE(markedSummary.anyNotReconciled || markedSummary.anyNotCleared ||
                 markedSummary.anyNotTaxDeductible || markedSummary.anyNotVoid);
    const TLMSelectedEntriesSummary mixedSummary = TLMSelectedEntriesSummary::of(mixed);
    EXPECT_EQ(mixedSummary.count, 3);
    EXPECT_TRUE(mixedSummary.anyNotReconciled && mixedSummary.anyNotCleared &&
                mixedSummary.anyNotTaxDeductible && mixedSummary.anyNotVoid);
}

} // namespace

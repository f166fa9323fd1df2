/*
 * Decides, for one menu item at a time, whether it is enabled and whether its title changes,
 * reading nothing but the state description handed in. An outlet name is first turned into a menu
 * kind; TLMValidateMenuItem then sends the item's tag to the rule function for that kind, which
 * returns the answer. Most rules combine the key window flag with small predicates that tell which
 * view is on screen and in which mode. Nothing is kept between calls except two constant lookup
 * tables, so equal input gives an equal answer.
 */
#include "store/menus/TLMMenuValidation.h"

#include "foundation/numbers/QVNumeric.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

namespace {

// Qt gives the source string back when no translation is installed, so the result can serve both
// as a title to show and as a title to compare with.
QString text(const char *source)
{
    return QCoreApplication::translate("Tallomir", source);
}

using State = TLMMenuValidationState;
using Answer = TLMMenuItemValidation;

// The presence of the tag is the test, not its value: mode 0 (entries) counts as being in the
// account view just as mode 3 does.
bool accountView(const State &state)
{
    return state.accountModeTag.has_value();
}

bool allAccountsView(const State &state)
{
    return state.allAccountsModeTag.has_value();
}

// False when the account view is absent, whatever the list, so a caller can ask about modes
// without testing accountView first. The early return also guards the dereference below.
bool accountModeIs(const State &state, std::initializer_list<int> tags)
{
    if (!state.accountModeTag)
        return false;
    for (const int tag : tags)
        if (*state.accountModeTag == tag)
            return true;
    return false;
}

// The presence test comes first because an empty optional must not be dereferenced; without the
// All Accounts view the answer is false for any tag.
bool allAccountsModeIs(const State &state, int tag)
{
    return state.allAccountsModeTag && *state.allAccountsModeTag == tag;
}

// A register is on screen: the entries or reconcile register of an account, or the All Accounts
// register.
bool registerShown(const State &state)
{
    // The account view decides alone when its tag is set; the All Accounts tag is then not
    // consulted. With neither tag set the last line gives false, so no register counts as shown.
    if (accountView(state))
        return accountModeIs(state, {0, 1});
    return allAccountsModeIs(state, 10);
}

// An answer with no title, which leaves the item reading as it does.
Answer on(bool enabled)
{
    return {enabled, std::nullopt};
}

Answer windowItem(int tag, const State &state)
{
    if (tag != 1)
        return on(true);
    // The drawer's movement counts as its goal: while opening it already reads "Hide Accounts",
    // while closing already "Show Accounts". The title is given even when the item is disabled.
    const bool showing = state.drawer == State::Drawer::opening || state.drawer == State::Drawer::open;
    return {state.key, showing ? text("Hide Accounts") : text("Show Accounts")};
}

// The smart folder commands (11, 21) do without a current account, while the folder commands (12,
// 22) need one. Tag 20 is for a current account that is neither kind of folder.
Answer accountItem(int tag, const State &state)
{
    const bool key = state.key;
    const bool account = key && state.currentAccount;
    switch (tag) {
    case 2:
    case 10:
        return on(account);
    case 11:
    case 21:
        return on(key && state.subAccount == State::SubAccount::smartFolder);
    case 12:
    case 22:
        return on(account && state.subAccount == State::SubAccount::folder);
    case 20:
        return on(account && state.subAccount == State::SubAccount::none);
    case 30:
        // The account can be reconciled: what is resolved meets the statement to the cent.
        return on(account && state.accountHasResolvedUnreconciledEntries &&
                  QVRoundToCents(state.accountResolvedBalance - state.accountStatementBalance) == 0);
    case 31:
        return on(account && state.accountHasResolvedUnreconciledEntries);
    case 32:
        return on(account && state.accountReconciled);
    case 60:
        return on(account && state.accountHasPassword);
    default:
        return on(key);
    }
}

// "As Resolved" / "As Unresolved" and their like: the first while any selected entry lacks the
// mark, so that the command sets it on all; the second once every one has it.
std::optional<QString> markTitle(const State &state, bool anyWithout, const char *set, const char *clear)
{
    // With nothing selected each "any without" flag is false, which would read as if the mark were
    // set throughout; returning no title keeps the present one instead.
    if (state.selectedEntries.count == 0)
        return std::nullopt;
    return anyWithout ? text(set) : text(clear);
}

// Titles follow the number of selected entries even where the item ends up disabled, so the
// wording and the enabled flag can be read separately.
Answer entryItem(int tag, const State &state)
{
    const bool key = state.key;
    const qsizetype selected = state.selectedEntries.count;
    const bool shown = registerShown(state);
    switch (tag) {
    case 0:
    case 1:
        return on(key && state.currentAccount);
    case 2:
    case 3:
        return on(key && state.currentAccount && state.accountCount >= 2);
    case 10: {
        // Several entries can be changed together in an account's register, but in the All
        // Accounts view exactly one: two selected entries give on in the former and off in the
        // latter. Removing, below, has no such limit.
        Answer answer = on(key && selected >= 1 && shown && (!allAccountsView(state) || selected < 2));
        if (selected >= 1)
            answer.title = selected == 1 ? text("Change Entry...") : text("Change Entries...");
        return answer;
    }
    case 11: {
        Answer answer = on(key && selected >= 1 && shown);
        if (selected >= 1) {
            const QString title = selected == 1 ? text("Remove Entry") : text("Remove Entries");
            // The title is made from its bare form each time, so that "..." never doubles.
            answer.title = state.entryRemoveConfirm ? QStringLiteral("%1...").arg(title) : title;
        }
        return answer;
    }
    case 12:
        return on(key && selected == 1 && shown);
    case 33:
        return on(key && shown);
    case 34:
        // Not the same as `shown`: the All Accounts view rules this item out altogether, and when
        // neither view's tag is set a single selected entry is enough.
        return on(key && selected == 1 && (!accountView(state) || accountModeIs(state, {0, 1})) &&
                  !allAccountsView(state));
    case 41:
        // One unreconciled entry in the selection is enough: two reconciled and one not leaves the
        // command on, three reconciled turns it off. The tax mark (42) has no such condition, so
        // it stays available for reconciled entries.
        return {key && selected >= 1 && shown && state.selectedEntries.anyNotReconciled,
                markTitle(state, state.selectedEntries.anyNotCleared, "As Resolved", "As Unresolved")};
    case 42:
        return {key && selected >= 1 && shown, markTitle(state, state.selectedEntries.anyNotTaxDeductible,
                                                         "As Tax-Deductible", "As Taxable")};
    case 43:
        return {key && selected >= 1 && shown && state.selectedEntries.anyNotReconciled,
                markTitle(state, state.selectedEntries.anyNotVoid, "As Void", "As Valid")};
    default:
        return on(key);
    }
}

Answer speakItem(int tag, const State &state)
{
    switch (tag) {
    case 30:
        // Must be asked before the document window's rule: while the reminder sheet is the key
        // window, `key` is false for the document window and the item would be off despite
        // selected reminders.
        if (state.reminderSheetKey)
            return on(state.reminderSelectedCount > 0);
        // Tests selectionEmpty rather than the count of whole entries, so a selected split line
        // alone can be spoken although the change and remove commands are off for it.
        return on(state.key && !state.selectionEmpty && registerShown(state));
    case 31:
        return on(state.key && !state.selectionEmpty && registerShown(state));
    case 32:
        return on(state.key && state.registerEntryCount >= 1 && registerShown(state));
    default:
        return on(true);
    }
}

Answer viewItem(int tag, const State &state)
{
    return on(state.key && !((tag == 2 || tag == 3) && allAccountsView(state)));
}

// Must equal the length of the identifier list in TLMMenuColumnTagOfIdentifier, whose positions
// are the tags; a column added there without raising this could not be sorted by.
constexpr int columnTagCount = 15;
// The position of "balance" in that same list, counted from 0.
constexpr int balanceColumnTag = 7;

// Does not look at which columns the outline has. With neither view's tag set, the key window
// alone decides.
Answer columnsItem(int tag, const State &state)
{
    if (accountView(state))
        return on(state.key && accountModeIs(state, {0, 1}) && state.currentAccount);
    if (allAccountsView(state))
        // The All Accounts register has no balance column.
        return on(state.key && allAccountsModeIs(state, 10) && tag != balanceColumnTag);
    return on(state.key);
}

Answer sortByItem(int tag, const State &state)
{
    // The range test has to precede the shift, since shifting by a negative or too large amount is
    // undefined; it also turns away the -1 of an unknown identifier. With registerColumnTags 9
    // (bits 0 and 3), tag 3 gives 9 & 8 = 8 and passes, while tag 1 gives 9 & 2 = 0 and is off.
    if (!state.key || tag < 0 || tag >= columnTagCount || !(state.registerColumnTags & (1u << tag)))
        return on(false);
    // The two view tests follow one another without an else, so if both tags were set, both
    // conditions would have to hold.
    if (accountView(state) && !(accountModeIs(state, {0, 1}) && state.currentAccount))
        return on(false);
    if (allAccountsView(state) && !allAccountsModeIs(state, 10))
        return on(false);
    return on(true);
}

Answer fileItem(int tag, const State &state)
{
    const bool key = state.key;
    switch (tag) {
    case 1:
        return on(key && state.currentAccount);
    case 3:
    case 51:
    case 70:
        return on(key && !state.modal && !state.sheet);
    case 10:
    case 50:
        return on(key);
    case 21:
        if (!key)
            return on(false);
        if (accountView(state))
            return on(state.currentAccount && !accountModeIs(state, {2}) &&
                      (!accountModeIs(state, {0, 1}) || state.registerEntryCount >= 1));
        // The All Accounts register prints only with an entry to print.
        if (allAccountsModeIs(state, 10))
            return on(state.registerEntryCount >= 1);
        return on(true);
    case 22:
        // Printing checks works from any mode of the account view; printing them from the
        // selection (23) requires one of its two registers.
        return on(!state.modal && accountView(state) && state.currentAccount && key && state.canPrintChecks);
    case 23:
        return on(!state.modal && accountModeIs(state, {0, 1}) && state.currentAccount && key &&
                  state.canPrintChecksFromSelection);
    case 30:
    case 40:
        // Does not ask for the key window, so these stay on while another window has it, provided
        // no modal window or sheet is up.
        return on(!state.modal && !state.sheet);
    case 60:
        return on(key && state.openDocumentCount >= 1);
    default:
        return on(true);
    }
}

Answer fileNewItem(int tag, const State &state)
{
    if (tag == 2 || tag == 3)
        return on(!state.modal && !state.sheet);
    if (tag == 1)
        return on(state.key);
    return on(true);
}

// The one rule that goes by title instead of tag. The four strings must match the menu's titles to
// the letter, "..." included, and are translated before comparing; a title that matches none falls
// through to the last line, where neither an account nor an entry is required.
Answer reconcileContextItem(const QString &title, const State &state)
{
    static const char *const entryCommands[] = {"Change Entry...", "Remove Entry...", "Resolve Entry",
                                                "Speak Entry"};
    for (const char *command : entryCommands)
        if (title == text(command))
            return on(state.currentAccount && state.key && state.registerEntryCount >= 1);
    return on(state.key);
}

Answer scheduleItem(int tag, const State &state)
{
    const bool key = state.key;
    // Tags 4 to 6 act on selected rows of the schedule table, so they need the schedules mode and
    // an account that has some; the others work from any mode.
    const bool scheduleTab = state.currentAccount && accountModeIs(state, {2}) && state.accountHasSchedules;
    switch (tag) {
    case 0:
    case 1:
        return on(!state.modal && state.currentAccount && key);
    case 2:
    case 3:
        return on(!state.modal && state.currentAccount && state.accountCount >= 2 && key);
    case 4:
    case 5:
        return on(scheduleTab && state.scheduleSelectedRows == 1 && key);
    case 6: {
        // Removing accepts several rows where 4 and 5 need exactly one. With no row selected the
        // title is left alone.
        Answer answer = on(scheduleTab && state.scheduleSelectedRows >= 1 && key);
        if (state.scheduleSelectedRows >= 1)
            answer.title =
                state.scheduleSelectedRows == 1 ? text("Remove Schedule...") : text("Remove Schedules...");
        return answer;
    }
    case 7:
        return on(!state.modal && key);
    default:
        return on(key);
    }
}

Answer reminderItem(int tag, const State &state)
{
    // The key flag is not consulted, because it speaks of the document window and these items
    // belong to the sheet's own list.
    Answer answer = on(state.reminderEntryCount > 0 && state.reminderSelectedCount > 0);
    if (tag == 0)
        answer.title = state.reminderSelectedCount > 0 && state.reminderAllSelectedCommitted
                           ? text("Uncommit")
                           : text("Commit");
    return answer;
}

// Tag 0 needs no selected summary and works in any mode. The other tags need the summary mode of
// the view on screen, 3 for an account or 11 for All Accounts, and a summary selected there.
Answer summaryItem(int tag, const State &state)
{
    if (accountView(state))
        return on(state.currentAccount && state.key &&
                  (tag == 0 || (accountModeIs(state, {3}) && state.accountHasSelectedSummary)));
    if (allAccountsView(state))
        return on(state.key &&
                  (tag == 0 || (allAccountsModeIs(state, 11) && state.documentHasSelectedSummary)));
    return on(state.key);
}

} // namespace

// Outlets mapped to one kind are told apart by tag alone, so their items' tags must not clash
// unless they share a rule. The table is built on the first call, and a name not in it gives
// `other`, whose items stay on once the document has loaded.
TLMMenuKind TLMMenuKindOfOutlet(const QString &outletName)
{
    static const QHash<QString, TLMMenuKind> kinds = {
        {QStringLiteral("windowMenu"), TLMMenuKind::window},
        {QStringLiteral("dockMenu"), TLMMenuKind::dock},
        {QStringLiteral("accountAdd_Menu"), TLMMenuKind::accountAdd},
        {QStringLiteral("account_Menu"), TLMMenuKind::account},
        {QStringLiteral("account_Menu_Show_Menu"), TLMMenuKind::accountShow},
        {QStringLiteral("entryMenu"), TLMMenuKind::entry},
        {QStringLiteral("entryMenu_Mark_Menu"), TLMMenuKind::entry},
        {QStringLiteral("entryMenu_Speak_Menu"), TLMMenuKind::entrySpeak},
        {QStringLiteral("entryMenu_Types_Menu"), TLMMenuKind::entryTypes},
        {QStringLiteral("entryMenu_Categories_Menu"), TLMMenuKind::entryCategories},
        {QStringLiteral("view_Menu"), TLMMenuKind::view},
        {QStringLiteral("view_Columns_Menu"), TLMMenuKind::viewColumns},
        {QStringLiteral("view_SortBy_Menu"), TLMMenuKind::viewSortBy},
        {QStringLiteral("view_SearchOptions_Menu"), TLMMenuKind::viewSearchOptions},
        {QStringLiteral("view_SearchOptions_This_Menu"), TLMMenuKind::viewSearchOptions},
        {QStringLiteral("view_SearchOptions_Last_Menu"), TLMMenuKind::viewSearchOptions},
        {QStringLiteral("file_Menu"), TLMMenuKind::file},
        {QStringLiteral("file_New_Menu"), TLMMenuKind::fileNew},
        {QStringLiteral("reconcile_Menu"), TLMMenuKind::reconcileContext},
        {QStringLiteral("scheduleMenu"), TLMMenuKind::schedule},
        {QStringLiteral("scheduleReminderSheet_Menu"), TLMMenuKind::scheduleReminder},
        {QStringLiteral("summaryMenu"), TLMMenuKind::summary},
        {QStringLiteral("export_Menu"), TLMMenuKind::exportItems},
        {QStringLiteral("import_Menu"), TLMMenuKind::importItems},
        {QStringLiteral("find_Menu"), TLMMenuKind::find},
    };
    return kinds.value(outletName, TLMMenuKind::other);
}

int TLMMenuColumnTagOfIdentifier(const QString &identifier)
{
    // The order is the meaning: an identifier's position is its tag and also its bit in
    // registerColumnTags, so "date" is 0 and "balance" 7. New columns belong at the end, along
    // with a higher columnTagCount; inserting one earlier would shift the tags after it.
    static const QStringList identifiers = {
        QStringLiteral("date"),          QStringLiteral("check"),       QStringLiteral("type"),
        QStringLiteral("description"),   QStringLiteral("toFrom"),      QStringLiteral("cleared"),
        QStringLiteral("amount"),        QStringLiteral("balance"),     QStringLiteral("category"),
        QStringLiteral("taxDeductible"), QStringLiteral("notes"),       QStringLiteral("deposit"),
        QStringLiteral("debit"),         QStringLiteral("dateCreated"), QStringLiteral("dateModified")};
    return int(identifiers.indexOf(identifier));
}

TLMMenuItemValidation TLMValidateMenuItem(TLMMenuKind menu, int tag, const QString &title,
                                          const TLMMenuValidationState &state)
{
    // Nothing of the window is ready until it has loaded the document.
    if (state.openingState != 1)
        return on(false);
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // without a rule.
    switch (menu) {
    case TLMMenuKind::window:
        return windowItem(tag, state);
    case TLMMenuKind::dock:
        // The dock menu does not depend on the key window; a sheet on the document window is what
        // turns it off.
        return on(state.currentAccount && !state.sheet);
    case TLMMenuKind::accountAdd:
        // Tag 2 alone needs a current account; the rest can be used without one.
        return on(state.key && (tag != 2 || state.currentAccount));
    case TLMMenuKind::account:
        return accountItem(tag, state);
    case TLMMenuKind::accountShow:
    case TLMMenuKind::find:
        return on(state.key);
    case TLMMenuKind::entry:
        return entryItem(tag, state);
    case TLMMenuKind::entrySpeak:
        return speakItem(tag, state);
    case TLMMenuKind::view:
        return viewItem(tag, state);
    case TLMMenuKind::viewColumns:
        return columnsItem(tag, state);
    case TLMMenuKind::viewSortBy:
        return sortByItem(tag, state);
    case TLMMenuKind::viewSearchOptions:
        return on(state.key &&
                  (accountView(state) ? accountModeIs(state, {0, 1}) : allAccountsModeIs(state, 10)));
    case TLMMenuKind::entryTypes:
        // Needs no selection, unlike the categories below, and is off in the All Accounts view
        // because accountModeIs is false there.
        return on(state.key && accountModeIs(state, {0, 1}) && state.currentAccount);
    case TLMMenuKind::entryCategories:
        return on(state.key && !state.selectionEmpty &&
                  ((accountView(state) && accountModeIs(state, {0, 1}) && state.currentAccount) ||
                   (!accountView(state) && allAccountsModeIs(state, 10))));
    case TLMMenuKind::file:
        return fileItem(tag, state);
    case TLMMenuKind::fileNew:
        return fileNewItem(tag, state);
    case TLMMenuKind::reconcileContext:
        return reconcileContextItem(title, state);
    case TLMMenuKind::schedule:
        return scheduleItem(tag, state);
    case TLMMenuKind::scheduleReminder:
        return reminderItem(tag, state);
    case TLMMenuKind::summary:
        return summaryItem(tag, state);
    case TLMMenuKind::exportItems:
        // Tag 2 exports without a current account, while importing always needs one.
        return on(state.key && (tag == 2 || state.currentAccount));
    case TLMMenuKind::importItems:
        return on(state.key && state.currentAccount);
    case TLMMenuKind::other:
        break;
    }
    return on(true);
}

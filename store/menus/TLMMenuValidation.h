// Which of the document window's menu items are on, and what some of them read, decided from a
// plain description of what the window shows and what is selected. The window fills the
// description; the rules here read nothing else, so that they hold the same for every menu and
// can be checked without a display.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The menus the window's items live in, by the outlet that holds them. The Entry menu's Mark
// submenu shares the Entry menu's rules; the three search options menus share theirs.
enum class TLMMenuKind {
    other,
    window,
    dock,
    accountAdd,
    account,
    accountShow,
    entry,
    entrySpeak,
    view,
    viewColumns,
    viewSortBy,
    viewSearchOptions,
    entryTypes,
    entryCategories,
    file,
    fileNew,
    reconcileContext,
    schedule,
    scheduleReminder,
    summary,
    exportItems,
    importItems,
    find,
};

// The menu kind of a main-menu outlet name ("entryMenu", "view_Columns_Menu", ...); `other` for
// a name no rule is about.
TLMMenuKind TLMMenuKindOfOutlet(const QString &outletName);

// What the selected whole entries of the register on screen are like, gathered in one pass.
struct TLMSelectedEntriesSummary
{
    qsizetype count = 0;
    bool anyNotReconciled = false;
    bool anyNotCleared = false;
    bool anyNotTaxDeductible = false;
    bool anyNotVoid = false;

    // Takes one more selected entry's marks into account, leaving `count` to the caller; true
    // once every mark is known to be missing somewhere, when further entries can change nothing.
    template <typename Entry> bool noteMarks(const Entry &entry)
    {
        anyNotReconciled = anyNotReconciled || !entry.reconciled();
        anyNotCleared = anyNotCleared || !entry.cleared();
        anyNotTaxDeductible = anyNotTaxDeductible || !entry.isTaxDeductible();
        anyNotVoid = anyNotVoid || !entry.isVoid();
        return anyNotReconciled && anyNotCleared && anyNotTaxDeductible && anyNotVoid;
    }

    template <typename Entries> static TLMSelectedEntriesSummary of(const Entries &entries)
    {
        TLMSelectedEntriesSummary summary;
        summary.count = qsizetype(entries.size());
        for (const auto &entry : entries)
            if (summary.noteMarks(*entry))
                break;
        return summary;
    }
};

struct TLMMenuValidationState
{
    enum class SubAccount { none, folder, smartFolder };
    enum class Drawer { closed, opening, open, closing };

    // The document's opening state: 1 once the window has loaded it.
    int openingState = 0;
    // The document window is the application's key window.
    bool key = false;
    // The application runs a modal window; the document window has a sheet attached.
    bool modal = false;
    bool sheet = false;
    int openDocumentCount = 0;
    qsizetype accountCount = 0;

    bool currentAccount = false;
    SubAccount subAccount = SubAccount::none;
    // The selected segment tag of the account view's mode control (0 entries, 1 reconcile,
    // 2 schedules, 3 summaries) while it is in the window, and of the All Accounts view's (10
    // entries, 11 summary) while that one is.
    std::optional<int> accountModeTag;
    std::optional<int> allAccountsModeTag;

    // The current account.
    bool accountHasResolvedUnreconciledEntries = false;
    double accountResolvedBalance = 0;
    double accountStatementBalance = 0;
    bool accountReconciled = false;
    bool accountHasPassword = false;
    bool accountHasSchedules = false;
    bool accountHasSelectedSummary = false;
    bool documentHasSelectedSummary = false;
    bool canPrintChecks = false;
    bool canPrintChecksFromSelection = false;

    // The register on screen: its selected whole entries, whether any row (entry or split line)
    // is selected, how many entries it lists, and which register columns (bit n for the column of
    // tag n) its outline has.
    TLMSelectedEntriesSummary selectedEntries;
    bool selectionEmpty = true;
    qsizetype registerEntryCount = 0;
    uint32_t registerColumnTags = 0;

    // The schedule table's selected rows.
    qsizetype scheduleSelectedRows = 0;
    // The reminder sheet: whether it is the key window, and its list.
    bool reminderSheetKey = false;
    qsizetype reminderEntryCount = 0;
    qsizetype reminderSelectedCount = 0;
    bool reminderAllSelectedCommitted = false;

    Drawer drawer = Drawer::closed;
    // The preference entryRemoveConfirm: the remove command asks first, and says so with "...".
    bool entryRemoveConfirm = true;
};

struct TLMMenuItemValidation
{
    bool enabled = false;
    // The item's new title; none keeps the title it has.
    std::optional<QString> title;
};

// The answer for the item of `tag` (and, in the reconcile register's context menu, of `title`)
// in `menu`.
TLMMenuItemValidation TLMValidateMenuItem(TLMMenuKind menu, int tag, const QString &title,
                                          const TLMMenuValidationState &state);

// The tags of the register columns in the Columns and Sort By submenus, by identifier; -1 for none.
int TLMMenuColumnTagOfIdentifier(const QString &identifier);

// How the window and its entry sheets meet. The window keeps the edit state that the deposit and
// debit sheets share and makes the sheets through TLMMakeEntrySheet; a sheet asks the window for
// the document, for attaching and detaching itself, for the account view's entries tab and for
// the items of its type pop-up (whose list belongs to the account's types).
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

class QWidget;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountsDocument;
class ZARNWindow;

// The working dictionary `editEntryDictionary`: its keys are the fields below. It exists only
// from Populate to Close; the sheet's controls and this hold the user's changes, never the entry.
struct TLMEntryEditDictionary
{
    // "splitLineItems": one dictionary per split line item in the entry's order, "category" holding
    // the category's full name (empty when the document has no such category) and the amounts as
    // stored (a debit's are negative).
    QList<QVariantMap> splitLineItems;
    // "linked": a transfer whose mirror entry was found; "linkedEntry" and "linkedAccount" then
    // name the mirror and its account.
    bool linked = false;
    std::shared_ptr<TLMAccountEntry> linkedEntry;
    TLMAccount *linkedAccount = nullptr;
    // "currencyExchangeRate": absent unless a linked transfer with an amount gives one.
    std::optional<double> currencyExchangeRate;
    std::optional<int> currencyExchangeRateMode;
};

struct TLMEntryEditState
{
    // The entry the open sheet edits. A new entry is held by `newEntry` until OK gives it to its
    // account or Cancel drops it; an existing one is only pointed at.
    TLMAccountEntry *editEntry = nullptr;
    std::shared_ptr<TLMAccountEntry> newEntry;
    bool editEntryIsNew = false;
    bool editEntryWasSplit = false;
    int32_t editSplitLineItemIndex = -1;
    // The register column that chooses the focused field; null for none. "notes" also chooses
    // the Notes tab.
    QString editIdentifier;
    std::optional<TLMEntryEditDictionary> editEntryDictionary;
    // Set while a sheet switches tabs, commits or closes, and from Close to the end of the next
    // Open: a payee box that ends editing then fills nothing from the payee.
    bool autofillDisabled = true;
    // Several entries for the multiple-change sheet.
    QList<TLMAccountEntry *> editEntries;
    bool editEntriesContainsDeposits = false;
    bool editEntriesContainsDebits = false;
};

// The rate a transfer's two amounts give, at full precision: a rate of 0.0067 between two
// currencies must survive. None for an amount of 0, so that the exchange helper falls back to the
// currencies' own rates instead of dividing by zero.
std::optional<double> TLMEntryCurrencyExchangeRate(double amount, double linkedExchangedAmount);

// One item of the type pop-up: a type (by identifier), a separator, or "None" (null type).
struct TLMEntryTypeMenuItem
{
    QString title;
    QVUIID type;
    bool separator = false;
    // The type numbers checks: choosing it in the debit sheet turns the check box on.
    bool check = false;
};

enum class TLMEntrySheetKind { deposit, debit };

class TLMEntrySheetServices
{
public:
    virtual ~TLMEntrySheetServices() = default;
    virtual TLMAccountsDocument *entrySheetDocument() const = 0;
    // Brings the window to the front and shows the sheet attached to it.
    virtual void entrySheetBegin(ZARNWindow *sheet) = 0;
    virtual void entrySheetEnd(ZARNWindow *sheet) = 0;
    // The account view switches to its entries tab unless it shows entries or the reconciliation.
    virtual void entrySheetShowEntriesTab() = 0;
    // The type pop-up's items for the entry, "None" last.
    virtual QList<TLMEntryTypeMenuItem> entrySheetTypeMenuItems(const TLMAccountEntry &entry) = 0;
    // After OK stored the entry: the window refreshes its register, balances, accounts list and
    // Entry submenus, selects the entry and keeps the account's last entry date (and, for a check
    // from the debit sheet, its last check number).
    virtual void entrySheetDidStore(TLMAccountEntry &entry, TLMEntrySheetKind kind)
    {
        std::ignore = entry;
        std::ignore = kind;
    }
    // Entries of the account changed in place while the sheet was open (a payee or description
    // respelt everywhere): the register shown redraws them.
    virtual void entrySheetDidChangeEntriesInPlace() {}
    // A rapid button after a stored entry: the next new entry of that kind.
    virtual void entrySheetStartEntry(TLMEntrySheetKind kind) { std::ignore = kind; }
    // Whether the window shows All Accounts, where the rapid buttons are hidden.
    virtual bool entrySheetShowsAllAccounts() const { return false; }
};

// The items of TLMEntryTypeMenuItem for an entry until the account's own list takes over: each
// active type of the entry's kind in the account's order, then the entry's type after a separator
// when it is inactive or of the other kind, then a separator and "None".
QList<TLMEntryTypeMenuItem> TLMEntryTypeMenuItems(const TLMAccountEntry &entry);

// The column identifier that chooses the field for a click on a register cell: in a split row only
// "description", "toFrom", "category" and "amount" count; none (null) for no column.
QString TLMEntryEditIdentifierForClickedColumn(const QString &columnIdentifier, bool splitRow);

// What the window asks of one entry sheet.
class TLMEntrySheetInterface
{
public:
    virtual ~TLMEntrySheetInterface() = default;
    virtual TLMEntrySheetKind sheetKind() const = 0;
    virtual ZARNWindow *sheetWindow() = 0;
    // Fills the controls and the working dictionary from `editEntry` and the edit state.
    virtual void Populate() = 0;
    virtual void Open() = 0;
    // Ends editing, hides the sheet and resets it to its main tab.
    virtual void Close() = 0;
    // Closes without storing, drops a new entry and lowers the save-permission counter.
    virtual void Cancel() = 0;
    virtual bool isOpen() const = 0;
    // The payee label pop-up's action with the item of `tag` (1: transfer account).
    virtual void FromLabel_Button(int tag) = 0;
    // Stores the sheet's values into the entry, all or nothing, and closes the sheet: true when
    // the entry reached the database; false keeps the sheet open with the user's values.
    virtual bool OK() = 0;
    // The keyboard on the field selectWhichFieldFirstWhenAddingEntries names.
    virtual void focusForNewEntry() = 0;
    // The keyboard on the field or split cell the edit state's identifier and line item name; the
    // sheet opens in between when a split cell is to be edited.
    virtual void focusForChangeAndOpen() = 0;
};

// A sheet of that kind on `parent` (which owns it); both references outlive it.
TLMEntrySheetInterface *TLMMakeEntrySheet(TLMEntrySheetKind kind, TLMEntrySheetServices &services,
                                          TLMEntryEditState &state, QWidget *parent);

// How the window and its multiple-change sheet meet. The sheet changes several selected entries at
// once, each field only where its Change box is on; it shares the window's edit state with the
// entry sheets (the selected entries, the reference entry and the working dictionary) and asks the
// window for the document, the shown account, attaching and detaching itself, the account view's
// entries tab, the items of its type pop-up and, after a stored change, the refreshed register.
#pragma once

#include "entries/TLMEntrySheetServices.h"

#include <QList>

class QWidget;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountsDocument;
class ZARNWindow;

class TLMMultipleChangeSheetServices
{
public:
    virtual ~TLMMultipleChangeSheetServices() = default;
    virtual TLMAccountsDocument *multipleChangeSheetDocument() const = 0;
    // The account the window shows; null in All Accounts.
    virtual TLMAccount *multipleChangeSheetAccount() const = 0;
    // Brings the window to the front and shows the sheet attached to it.
    virtual void multipleChangeSheetBegin(ZARNWindow *sheet) = 0;
    virtual void multipleChangeSheetEnd(ZARNWindow *sheet) = 0;
    // The account view switches to its entries tab unless it shows entries or the reconciliation.
    virtual void multipleChangeSheetShowEntriesTab() = 0;
    // The type pop-up's items for the reference entry, "None" last.
    virtual QList<TLMEntryTypeMenuItem> multipleChangeSheetTypeMenuItems(const TLMAccountEntry &entry) = 0;
    // After OK stored the change: the shown register, balances, accounts list and Entry submenus
    // refreshed and the changed entries selected again. `ownRowsOnly`: the change shows in the
    // entries' own rows alone, no other row of a register needs drawing again.
    virtual void multipleChangeSheetDidStore(const QList<TLMAccountEntry *> &entries, bool ownRowsOnly) = 0;
    // While the sheet is open, entries of the account were respelt where they are: the shown
    // register draws them again.
    virtual void multipleChangeSheetDidChangeEntriesInPlace() {}
};

// What the window asks of the sheet.
class TLMMultipleChangeSheetInterface
{
public:
    virtual ~TLMMultipleChangeSheetInterface() = default;
    virtual ZARNWindow *sheetWindow() = 0;
    // Fills the controls and the working dictionary from the edit state's entries.
    virtual void Populate() = 0;
    virtual void Open() = 0;
    // Stores the ticked fields into every entry, all or nothing, then closes, refreshes and lowers
    // the save-permission counter: true when the change reached the database; false keeps the
    // sheet open with the user's values and the counter raised.
    virtual bool OK() = 0;
    // Closes without storing and lowers the save-permission counter.
    virtual void Cancel() = 0;
    // Hides the sheet and drops the working state.
    virtual void Close() = 0;
    virtual bool isOpen() const = 0;
};

// The sheet on `parent` (which owns it); both references outlive it.
TLMMultipleChangeSheetInterface *TLMMakeMultipleChangeSheet(TLMMultipleChangeSheetServices &services,
                                                            TLMEntryEditState &state, QWidget *parent);

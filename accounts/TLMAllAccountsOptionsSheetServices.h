// What the document window asks of the All Accounts options sheet, where the document's categories
// and currencies are changed: the sheet works on a working copy the window gives it (Populate) and
// never writes; at OK the window stores the working copy, all or nothing, and closes the sheet
// only when that succeeded.
#pragma once

#include "store/document/TLMAllAccountsOptionsSave.h"

#include <QSize>

#include <functional>
#include <memory>

class QAbstractButton;
class QPushButton;
class QTableView;
class QTreeView;
class QVPopUpButton;
class QVSegmentedControl;
class ZARNTabView;
class ZARNWindow;

class TLMAllAccountsOptionsSheetServices
{
public:
    // Segment tags of the mode control, one per tab.
    enum Tab { generalTab = 0, categoriesTab = 1, currenciesTab = 2 };

    static std::unique_ptr<TLMAllAccountsOptionsSheetServices> makeAllAccountsOptionsSheet();
    virtual ~TLMAllAccountsOptionsSheetServices() = default;

    virtual ZARNWindow *allAccountsOptionsSheet() const = 0;
    // Fills the tabs from the working copy, which the sheet keeps until Close; new categories take
    // their identifiers from `nextIdee`. The categories view gets `categoriesSize`.
    virtual void allAccountsOptionsSheet_Populate(TLMAllAccountsOptionsWorkingCopy workingCopy,
                                                  std::function<QVUIID()> nextIdee, QSize categoriesSize) = 0;
    virtual TLMAllAccountsOptionsWorkingCopy &editAllAccountsDictionary() = 0;
    // The leaving check of the tab shown: false while a category name cannot be ended.
    virtual bool selectedTabMayBeLeft() = 0;
    // Drops the working copy and empties the tabs.
    virtual void allAccountsOptionsSheet_Close() = 0;
    virtual QSize categoriesViewSize() const = 0;

    virtual QVSegmentedControl *allAccountsOptionsSheetModeControl() const = 0;
    virtual ZARNTabView *allAccountsOptionsSheet_TabView() const = 0;
    virtual QTreeView *allAccountsOptionsSheet_Categories_Outline() const = 0;
    virtual QPushButton *allAccountsOptionsSheet_Categories_Add_Button() const = 0;
    virtual QPushButton *allAccountsOptionsSheet_Categories_Delete_Button() const = 0;
    virtual QTableView *allAccountsOptionsSheet_Currencies_Table() const = 0;
    virtual QVPopUpButton *allAccountsOptionsSheet_Currencies_BaseCurrency_Button() const = 0;
    virtual QPushButton *allAccountsOptionsSheet_OK_Button() const = 0;
    virtual QPushButton *allAccountsOptionsSheet_Cancel_Button() const = 0;
};

// The check chooser: the window that opens first in every print of checks. It lists the candidate
// debits, lets the user tick the ones to print, set the first check's number and pick, per check,
// the address printed under the payee. In list mode the rows are the account's recent debits,
// narrowed by a look-back in months and by whether printed ones show; in explicit mode the rows
// are exactly the entries handed in, all ticked. Its print button remembers each payee's address,
// stores the chosen addresses in the entries, all in one savepoint, and numbers the ticked rows in
// list order.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableView;
class QWidget;
class TLMAccountEntry;
class TLMAccountsDocument;
class TLMCheckAddress;
class TLMCheckChooserEntry;
class TLMCheckChooserOutlineViewController;

class TLMCheckChooserController : public QObject
{
    Q_OBJECT

public:
    using Entries = QList<std::shared_ptr<TLMAccountEntry>>;
    using Rows = QList<std::shared_ptr<TLMCheckChooserEntry>>;

    // One item of a row's address pop-up.
    struct AddressMenuItem
    {
        enum Kind { header, address, separator, noAddress, chooseAddress, newAddress, manageAddresses };
        Kind kind = separator;
        QString title;
        // -2700 for the headers, which are never enabled; -1 for the commands.
        int tag = 0;
        std::shared_ptr<TLMCheckAddress> checkAddress;
    };
    struct AddressMenu
    {
        QList<AddressMenuItem> items;
        int selectedIndex = -1;
    };
    static constexpr int headerTag = -2700;

    static TLMCheckChooserController &sharedCheckChooserController();
    TLMCheckChooserController();
    ~TLMCheckChooserController() override;

    void setEntries(const Entries &entries);
    void setExplicitCheckEntries(const Entries &entries);
    void setStartingCheckNumber(int32_t number);
    int32_t startingCheckNumber() const { return m_startingCheckNumber; }
    // The largest starting number that leaves room for every ticked check below the 32-bit limit.
    int32_t highestStartingCheckNumber() const;

    // Runs the window modal to the whole program; the ticked rows, numbered in list order, or
    // none when cancelled or when storing the addresses failed.
    Rows run();
    // Rows shown and ticked, in list order.
    Rows printEntries() const;
    double printEntriesTotal() const;
    Rows filteredEntries() const;
    const Rows &checkEntries() const { return m_checkEntries; }
    bool explicitlyPopulated() const { return m_explicitlyPopulated; }
    void setExplicitlyPopulated(bool explicitly);
    int32_t lookBack() const { return m_lookBack; }
    bool showAllEntries() const { return m_showAllEntries; }

    void syncUserInterface();
    void updateCheckEntryPrintStatuses();
    void showOrHideStartingCheckNumberStatusView();
    void updateTableRowHeights();

    // Controls of the window.
    void printToggle(const Rows &rows);
    void printSelectionButton();
    void printAllButton();
    void lookBackControl(int months);
    void showButton(int index);
    void startingCheckNumberField();
    // Stores the payees' addresses and the chosen addresses, then ends the run with the ticked
    // rows; when the store fails the errors show and the window stays open.
    void printButton();
    void cancelButton();

    // The address pop-up of a row, and its commands.
    AddressMenu addressMenu(const TLMCheckChooserEntry &row) const;
    void chooseAddressMenuItem(TLMCheckChooserEntry &row, int index);
    void chooseSpecificCheckAddress(TLMCheckChooserEntry &row,
                                    const std::shared_ptr<TLMCheckAddress> &address);
    void removeCheckAddress(TLMCheckChooserEntry &row);
    void newCheckAddress(TLMCheckChooserEntry &row);
    void chooseCheckAddress(TLMCheckChooserEntry &row);
    void manageCheckAddresses();
    bool canChooseCheckAddress() const;

    QDialog *window() const { return m_window; }
    QTableView *checkEntriesOutlineView() const { return m_table; }
    TLMCheckChooserOutlineViewController &dataSource() const { return *m_dataSource; }
    TLMAccountsDocument *document() const;

private:
    void fill(const Entries &entries, bool explicitly);
    void reloadTable();
    void openAddressPopUps();
    bool storeChosenAddresses(const Rows &rows);

    Entries m_entries;
    Rows m_checkEntries;
    int32_t m_lookBack = 2;
    bool m_showAllEntries = true;
    int32_t m_startingCheckNumber = 100;
    bool m_explicitlyPopulated = false;
    QPointer<QDialog> m_window;
    QTableView *m_table = nullptr;
    QSlider *m_lookBackSlider = nullptr;
    QLineEdit *m_lookBackField = nullptr;
    QComboBox *m_showButton = nullptr;
    QWidget *m_lookBackAndShowView = nullptr;
    QLineEdit *m_startingCheckNumberField = nullptr;
    QLabel *m_printCountField = nullptr;
    QLabel *m_printTotalField = nullptr;
    QPushButton *m_printButton = nullptr;
    QWidget *m_startingCheckNumberStatusView = nullptr;
    TLMCheckChooserOutlineViewController *m_dataSource = nullptr;
};

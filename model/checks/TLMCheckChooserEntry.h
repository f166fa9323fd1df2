// One row of the check chooser: a full copy of a register entry (same identifier, date, amount,
// check number, check address, payee and account) that also carries what a print run needs to know
// about that check, and the entry it was made from, so that the run can write its results back.
// After filling, the chooser changes only the address (`checkAddress`), `print`, `printStatus`,
// `menuItemIndex` and `checkNumberToPrint` of a row.
#pragma once

#include "model/entries/TLMAccountEntry.h"

#include <QString>

#include <cstdint>
#include <memory>

class TLMCheckChooserEntry : public TLMAccountEntry
{
public:
    TLMCheckChooserEntry() = default;

    // A row copied from `entry`, which it keeps as its source (not owned: its account owns it).
    static std::shared_ptr<TLMCheckChooserEntry> chooserEntryWithEntry(TLMAccountEntry &entry);
    std::shared_ptr<TLMAccountEntry> copy() const override;

    // The selected item of the row's address pop-up.
    int64_t menuItemIndex() const { return m_menuItemIndex; }
    void setMenuItemIndex(int64_t index) { m_menuItemIndex = index; }
    // The row is ticked for printing.
    bool print() const { return m_print; }
    void setPrint(bool print) { m_print = print; }
    // The warning shown in the status column; null when there is none.
    QString printStatus() const { return m_printStatus; }
    void setPrintStatus(const QString &status) { m_printStatus = status; }
    // The entry the row was made from.
    TLMAccountEntry *entry() const { return m_entry; }
    void setEntry(TLMAccountEntry *entry) { m_entry = entry; }
    // The row's check address when the chooser was filled, if it named an existing address; else
    // the null identifier.
    QVUIID originalCheckAddress() const { return m_originalCheckAddress; }
    void setOriginalCheckAddress(const QVUIID &address) { m_originalCheckAddress = address; }
    // The number the check is printed with.
    int64_t checkNumberToPrint() const { return m_checkNumberToPrint; }
    void setCheckNumberToPrint(int64_t number) { m_checkNumberToPrint = number; }

    // Row orders, -1, 0 or 1 for the receiver against the argument; rows of equal value keep the
    // order of their identifiers. A row without a status comes before every status.
    int printIsGreaterThan(const TLMCheckChooserEntry &other) const;
    int printIsGreaterThan_Reversed(const TLMCheckChooserEntry &other) const;
    int printStatusIsGreaterThan(const TLMCheckChooserEntry &other) const;
    int printStatusIsGreaterThan_Reversed(const TLMCheckChooserEntry &other) const;

private:
    int64_t m_menuItemIndex = 1;
    bool m_print = false;
    QString m_printStatus;
    TLMAccountEntry *m_entry = nullptr;
    QVUIID m_originalCheckAddress = QVUIIDNull();
    int64_t m_checkNumberToPrint = 0;
};

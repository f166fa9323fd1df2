// Which field of an entry sheet takes the keyboard when the sheet opens: for a new entry the one the
// preferences name, for a change the one under the register column the user double-clicked.
#pragma once

#include "entries/TLMEntrySheetServices.h"

#include <QString>

enum class TLMEntrySheetField {
    unchanged, // the focus stays where it is
    initial,   // the main tab's initial field
    date,
    amount,
    type,
    payee,           // the payee box
    transferAccount, // the transfer-account pop-up
    none,            // "toFrom" with neither payee box nor account pop-up shown
    category,
    description,
    notes,
    checkNumber,
};

// What the sheet shows when the choice is made.
struct TLMEntrySheetFocusContext
{
    bool debitSheet = false;
    bool amountEnabled = true;
    bool payeeShown = true;
    bool transferAccountShown = false;
    bool entryIsCheck = false;
    // selectWhichFieldFirstWhenChangingEntries
    int changingPreference = 1;
};

// The field for a change: `editIdentifier` by the focus table, anything else by the preference.
TLMEntrySheetField TLMEntrySheetFieldForChange(const QString &editIdentifier,
                                               const TLMEntrySheetFocusContext &context);

// The field for a new entry by selectWhichFieldFirstWhenAddingEntries.
TLMEntrySheetField TLMEntrySheetFieldForNewEntry(int addingPreference);

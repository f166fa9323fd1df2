// The entry sheets' and the multiple-change sheet's type button: filled with the type items given
// and set to an entry's type.
#pragma once

#include "entries/TLMEntrySheetServices.h"

#include <QList>

class QVPopUpButton;
class TLMAccountEntry;

// Adds the items after what the button holds and selects the entry's type among the account's
// debit or deposit types: an inactive type of the account selects the line three from the end, a
// type of no account the last line.
void TLMFillEntryTypeButton(QVPopUpButton *button, const QList<TLMEntryTypeMenuItem> &items,
                            const TLMAccountEntry &entry, bool debit);

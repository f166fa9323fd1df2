// What the entry sheets share with the other sheets that edit entries' fields (the multiple-change
// sheet, the schedule sheets): reading a typed amount and a category's full name, and filling a
// type button with an entry's type items.
#pragma once

#include "entries/TLMEntrySheetServices.h"
#include "foundation/identifiers/QVUIID.h"

#include <QString>

#include <optional>

class QLineEdit;
class TLMAccountsDocument;
class TLMAmountFieldFormatter;

namespace TLMEntryFieldReading {

// The value of a sum typed after "=", or none when it works out to no finite number.
std::optional<double> evaluateArithmetic(const QString &text);

// An amount field's value: nothing typed reads as zero, text that is not wholly an amount (or a
// sum that works out to no number) as none, with the reason in `why` when asked.
std::optional<double> readAmount(const QLineEdit *field, const TLMAmountFieldFormatter *formatter,
                                 QString *why = nullptr);

// As readAmount, for OK and the tabs: a refused field keeps its text, is marked until it is typed
// in again, takes the keyboard, and an alert names the field and says why.
std::optional<double> readAmountOrRefuse(QLineEdit *field, const TLMAmountFieldFormatter *formatter);

// The category of a full name, added to the document when it has none: the null identifier for no
// category, none when the category could not be added.
std::optional<QVUIID> categoryForFullName(TLMAccountsDocument *document, const QString &fullName);

} // namespace TLMEntryFieldReading

class QVPopUpButton;
class TLMAccountEntry;

// Adds the items after what the button holds and selects the entry's type among the account's
// debit or deposit types: an inactive type of the account selects the line three from the end, a
// type of no account the last line.
void TLMFillEntryTypeButton(QVPopUpButton *button, const QList<TLMEntryTypeMenuItem> &items,
                            const TLMAccountEntry &entry, bool debit);

// Whether the two check printing commands have anything to print: an entry can become a check when
// it is a debit, not void, and moves money. The command from the account looks at the last twelve
// months only; the command from the selection at whatever the user picked.
#pragma once

#include <QDateTime>
#include <QList>

#include <memory>

class TLMAccountEntry;

namespace TLMCheckPrintingEligibility {

// A debit, not void, with an amount other than 0.
bool isPrintableCheck(const TLMAccountEntry &entry);
// True when one of `entries` is a printable check dated on or after the day twelve months before
// `now`.
bool canPrintChecks(const QList<std::shared_ptr<TLMAccountEntry>> &entries, const QDateTime &now);
// True when one of the selected entries is a printable check, whatever its date.
bool canPrintChecksFromSelection(const QList<TLMAccountEntry *> &selectedEntries);

} // namespace TLMCheckPrintingEligibility

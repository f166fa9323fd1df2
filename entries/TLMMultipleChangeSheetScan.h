// What several selected entries have in common, found in one pass over them: whether they are of
// one kind, whether their amount may change together, whether they go to at most one transfer
// account, which of their to/from, description and category they share, whether any of them or of
// their other halves is reconciled, and the mixed states of their cleared and tax-deductible flags.
// The sheet enables its fields and fills its controls from these.
#pragma once

#include <QList>

class TLMAccount;
class TLMAccountEntry;
class TLMAccountsDocument;

struct TLMMultipleChangeFacts
{
    // Three-state flags: every entry has it, none has it, or some have it.
    enum class Mixed { off, on, mixed };

    bool sameKind = true;
    // Same kind, and no entry is split, reconciled or has a reconciled other half.
    bool amountChangeable = true;
    // Same kind, and the other halves' accounts (none counting as one value) are at most one.
    bool oneTransferAccount = true;
    // The one account the other halves are in while oneTransferAccount holds; null for none.
    TLMAccount *transferAccount = nullptr;
    // Every entry without an other half has the reference entry's to/from, exactly.
    bool sameToFrom = true;
    bool sameDescription = true;
    bool sameCategory = true;
    // No entry and no other half is reconciled.
    bool noneReconciled = true;
    Mixed cleared = Mixed::off;
    Mixed taxDeductible = Mixed::off;
};

// The facts of `entries`, the first of which is the reference entry. Each entry's other half is
// looked up in `document`; nothing when the list is empty.
TLMMultipleChangeFacts TLMMultipleChangeScan(const QList<TLMAccountEntry *> &entries,
                                             TLMAccountsDocument &document);

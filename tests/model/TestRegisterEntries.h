// Entries for the register's tests: a dated amount with an identifier of creator 1, a debit when
// the amount is below zero and a deposit otherwise, and any further flag bits.
#pragma once

#include "model/entries/TLMAccountEntry.h"

#include <memory>

inline std::shared_ptr<TLMAccountEntry> makeRegisterEntry(int32_t number, int32_t date, double amount,
                                                          int32_t flags = 0)
{
    auto entry = std::make_shared<TLMAccountEntry>();
    entry->setIdee(QVUIIDMake(1, number));
    entry->setDate(date);
    entry->setAmount(amount);
    if (amount < 0)
        entry->setIsDebit(true);
    else
        entry->setIsDeposit(true);
    if (flags)
        entry->setEntryFlag(flags, true);
    return entry;
}

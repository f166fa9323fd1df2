// An entry's place in the order of TLMAccountEntry::dateIsGreaterThan: date, then creator, then
// number. Comparing these keys gives that order without a call per pair, for the walks over every
// entry of an account that check or follow it.
#pragma once

#include "model/entries/TLMAccountEntry.h"

#include <cstdint>
#include <tuple>

using TLMEntryDateOrderKey = std::tuple<int32_t, int32_t, int32_t>;

inline TLMEntryDateOrderKey TLMEntryDateOrderKeyOf(const TLMAccountEntry &entry)
{
    // Not virtual: a walk over 100,000 entries reads this for each.
    const QVUIID idee = entry.TLMAccountEntry::idee();
    return {entry.date(), idee.creator, idee.number};
}

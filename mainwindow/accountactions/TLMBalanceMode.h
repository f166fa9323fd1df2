// The figures the balance pop-ups under the registers offer. The codes are stored in the
// preferences (balanceMode, allAccountsBalanceMode), so they never change; 7 has no item and
// shows 0, as does any code above 9.
#pragma once

#include <cstdint>

enum TLMBalanceMode : int32_t {
    TLMBalanceModeBalance = 0,
    TLMBalanceModeTodaysBalance = 1,
    TLMBalanceModeSearchTotal = 2,
    TLMBalanceModeUnresolvedTotal = 3,
    TLMBalanceModeResolvedTotal = 4,
    TLMBalanceModeDebitsTotal = 5,
    TLMBalanceModeDepositsTotal = 6,
    TLMBalanceModeNone = 7,
    TLMBalanceModeRunningBalance = 8,
    TLMBalanceModeSelectionTotal = 9,
};

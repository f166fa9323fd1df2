// What the entry sheets share with the schedule sheets for a transfer and its to/from: the
// category a to/from was last given, the exchange helper over an amount or over the split lines,
// and the split table's exchanged column.
#pragma once

#include "entries/TLMCurrencyExchangeHelperServices.h"
#include "entries/TLMEntryTransferSupport.h"

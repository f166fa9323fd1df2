/*
 * Divides the exchanged amount by the entry's amount; zero gives no rate.
 */
#include "entries/TLMEntrySheetServices.h"

std::optional<double> TLMEntryCurrencyExchangeRate(double amount, double linkedExchangedAmount)
{
    if (amount == 0)
        return std::nullopt;
    return linkedExchangedAmount / amount;
}

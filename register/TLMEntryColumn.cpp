/*
 * Turns a column identifier into a sort code, and a sort code with a direction into a comparator.
 * refillGivesShownRows in TLMRegisterRefresh.cpp takes both steps in turn and calls the chosen
 * member function on neighbouring rows. A new column needs an identifier, an enum value, a table
 * entry here and, if entries are to sort by it, a case in the switch.
 */
#include "register/TLMEntryColumn.h"

#include <QHash>

// Matching is exact, case included: "toFrom" gives 6, while "tofrom" is not found and gives 0, the
// same code as "check". The table is built on the first call and kept.
int32_t TLMEntrySortCodeForColumn(const QString &identifier)
{
    using namespace TLMEntryColumn;
    static const QHash<QString, int32_t> codes{
        {check, TLMEntrySortCheck},
        {date, TLMEntrySortDate},
        {type, TLMEntrySortType},
        {description, TLMEntrySortDescription},
        {amount, TLMEntrySortAmount},
        {cleared, TLMEntrySortCleared},
        {toFrom, TLMEntrySortToFrom},
        {balance, TLMEntrySortBalance},
        {category, TLMEntrySortCategory},
        {notes, TLMEntrySortNotes},
        {deposit, TLMEntrySortDeposit},
        {debit, TLMEntrySortDebit},
        {account, TLMEntrySortAccount},
        {taxDeductible, TLMEntrySortTaxDeductible},
        {dateCreated, TLMEntrySortDateCreated},
        {dateModified, TLMEntrySortDateModified},
        {import, TLMEntrySortImport},
    };
    return codes.value(identifier, TLMEntrySortCheck);
}

std::optional<TLMAccountEntry::Comparator> TLMEntryComparatorForSortCode(int32_t code, bool descending)
{
    using E = TLMAccountEntry;
    const auto pick = [descending](E::Comparator ascending, E::Comparator reversed) {
        return std::optional<E::Comparator>(descending ? reversed : ascending);
    };
    // The switch runs on a plain int32_t, so an enumerator without a case brings no compiler
    // warning and lands in the default.
    switch (code) {
    case TLMEntrySortCheck:
        return pick(&E::checkNumberIsGreaterThan, &E::checkNumberIsGreaterThan_Reversed);
    case TLMEntrySortDate:
        return pick(&E::dateIsGreaterThan, &E::dateIsGreaterThan_Reversed);
    case TLMEntrySortType:
        return pick(&E::typePrimaryDateSecondaryIsGreaterThan,
                    &E::typePrimaryDateSecondaryIsGreaterThan_Reversed);
    case TLMEntrySortDescription:
        return pick(&E::descriptionIsGreaterThan, &E::descriptionIsGreaterThan_Reversed);
    // Codes 4, 11 and 12 share one pair, so the three columns order entries alike.
    case TLMEntrySortAmount:
    case TLMEntrySortDeposit:
    case TLMEntrySortDebit:
        return pick(&E::amountIsGreaterThan, &E::amountIsGreaterThan_Reversed);
    case TLMEntrySortCleared:
        return pick(&E::clearedIsGreaterThan, &E::clearedIsGreaterThan_Reversed);
    case TLMEntrySortToFrom:
        return pick(&E::toFromIsGreaterThan, &E::toFromIsGreaterThan_Reversed);
    case TLMEntrySortBalance:
        return pick(&E::balanceIsGreaterThan, &E::balanceIsGreaterThan_Reversed);
    case TLMEntrySortCategory:
        return pick(&E::categoryPrimaryDateSecondaryIsGreaterThan,
                    &E::categoryPrimaryDateSecondaryIsGreaterThan_Reversed);
    case TLMEntrySortNotes:
        return pick(&E::notesIsGreaterThan, &E::notesIsGreaterThan_Reversed);
    case TLMEntrySortAccount:
        return pick(&E::accountIsGreaterThan, &E::accountIsGreaterThan_Reversed);
    case TLMEntrySortTaxDeductible:
        return pick(&E::taxDeductibleIsGreaterThan, &E::taxDeductibleIsGreaterThan_Reversed);
    case TLMEntrySortDateCreated:
        return pick(&E::createdDateIsGreaterThan, &E::createdDateIsGreaterThan_Reversed);
    case TLMEntrySortDateModified:
        return pick(&E::modifiedDateIsGreaterThan, &E::modifiedDateIsGreaterThan_Reversed);
    // 100 and gaps such as 9 come here; refillGivesShownRows then expects the rows in the list's
    // own order.
    default:
        return std::nullopt;
    }
}

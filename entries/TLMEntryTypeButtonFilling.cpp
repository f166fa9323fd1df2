/*
 * Puts a list of type items into a pop-up button and selects the entry's type by position. The
 * positions rest on the order in which TLMEntryTypeMenuItems builds its list: the active types
 * first, then perhaps a separator and one extra type, then a separator and None. The button has to
 * be empty beforehand, and debit has to match the side the items were built for.
 */
#include "entries/TLMEntryTypeButtonFilling.h"

#include "foundation/identifiers/QVUIID.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryType.h"
#include "widgets/buttons/QVPopUpButton.h"

#include <algorithm>

void TLMFillEntryTypeButton(QVPopUpButton *button, const QList<TLMEntryTypeMenuItem> &items,
                            const TLMAccountEntry &entry, bool debit)
{
    for (const TLMEntryTypeMenuItem &item : items) {
        if (item.separator)
            button->insertSeparator(button->count());
        else
            button->addItem(item.title, QVariant::fromValue(QVUIIDAdditions::stringFromUIID(item.type)));
    }
    TLMAccount *account = entry.account();
    const QVUIID type = entry.type();
    const auto sameType = [&type](const auto &candidate) { return QVUIIDEqual(candidate->idee(), type); };
    const TLMAccountEntryTypeList active =
        account ? (debit ? account->debitTypes() : account->depositTypes()) : TLMAccountEntryTypeList{};
    const bool ofAccount =
        account && !QVUIIDIsNull(type) &&
        (account->typeWithIdee(type) ||
         std::any_of(account->inactiveTypes().begin(), account->inactiveTypes().end(), sameType));
    // The place among the active types is also the button's index, because they are added first
    // and in the same order.
    const auto activeIndex = std::find_if(active.begin(), active.end(), sameType);
    // No account, no type or a type foreign to the account selects None, the last item. An owned
    // type that is not active is the extra one, third from the end: with four active types the
    // items run 0 to 7, the extra type is 5, and 8 - 3 gives 5.
    if (!ofAccount)
        button->setCurrentIndex(button->count() - 1);
    else if (activeIndex != active.end())
        button->setCurrentIndex(int(activeIndex - active.begin()));
    else
        button->setCurrentIndex(button->count() - 3);
}

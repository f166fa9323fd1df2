/*
 * Builds the list of types an entry can be given: the active types of its account for its side,
 * its own type if that is not among them, and None. Separators count as items, and
 * TLMFillEntryTypeButton finds its selection by position, so a change of the order here needs a
 * change there. Without an account only a separator and None remain.
 */
#include "entries/TLMEntrySheetServices.h"

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryType.h"

#include <QCoreApplication>

QList<TLMEntryTypeMenuItem> TLMEntryTypeMenuItems(const TLMAccountEntry &entry)
{
    QList<TLMEntryTypeMenuItem> items;
    const TLMAccount *account = entry.account();
    const bool debit = entry.isDebit();
    if (account) {
        const TLMAccountEntryTypeList types = debit ? account->debitTypes() : account->depositTypes();
        for (const auto &type : types)
            items << TLMEntryTypeMenuItem{type->name(), type->idee(), false, type->isCheck()};
        const QVUIID own = entry.type();
        bool listed = false;
        for (const auto &type : types)
            listed = listed || QVUIIDEqual(type->idee(), own);
        // Without the extra item, an entry whose type is inactive or belongs to the other side
        // would have no item to show it.
        if (!listed && !QVUIIDIsNull(own)) {
            std::shared_ptr<TLMAccountEntryType> extra;
            for (const auto &type : account->types())
                if (QVUIIDEqual(type->idee(), own))
                    extra = type;
            // The inactive types are searched only while nothing has been found among the
            // account's own types.
            for (const auto &type : account->inactiveTypes())
                if (!extra && QVUIIDEqual(type->idee(), own))
                    extra = type;
            if (extra) {
                items << TLMEntryTypeMenuItem{QString(), QVUIIDNull(), true};
                items << TLMEntryTypeMenuItem{extra->name(), extra->idee(), false, extra->isCheck()};
            }
        }
    }
    items << TLMEntryTypeMenuItem{QString(), QVUIIDNull(), true};
    items << TLMEntryTypeMenuItem{QCoreApplication::translate("TLMEntrySheet", "None"), QVUIIDNull(), false};
    return items;
}

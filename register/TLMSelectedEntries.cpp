#include "register/TLMSelectedEntries.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/entries/TLMAccountEntry.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QSet>

TLMAccountEntryList TLMSelectedEntries(const TLMAccountEntryOutlineViewController &list)
{
    // An entry row's index names its place in the register's list, and the selected rows come in
    // ascending order: the shared entries are taken from there in list order, without a walk of
    // the whole list.
    TLMAccountEntryList selected;
    const ZARNOutlineView *view = list.outlineView();
    if (!view)
        return selected;
    const TLMAccountEntryList &shown = list.entries();
    for (const qint64 row : list.selectedEntriesRowIndexes()) {
        const QModelIndex item = view->itemAtRow(row);
        if (list.entryOfIndex(item))
            selected.append(shown.at(item.row()));
    }
    return selected;
}

QList<TLMAccount *> TLMAccountsOfEntries(const TLMAccountEntryList &entries)
{
    QList<TLMAccount *> accounts;
    QSet<const TLMAccount *> seen;
    for (const auto &entry : entries)
        if (TLMAccount *account = entry->account(); account && !seen.contains(account)) {
            seen.insert(account);
            accounts.append(account);
        }
    return accounts;
}

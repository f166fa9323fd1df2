/*
 * Turns the register's selection into shared entries in the order the list holds them, and finds
 * the accounts a list of entries belongs to, each once and in order of first appearance.
 */
#include "mainwindow/TLMSelectedEntries.h"

#include "mainwindow/TLMAccountEntryOutlineViewController.h"
#include "model/entries/TLMAccountEntry.h"

#include <QSet>

TLMAccountEntryList TLMSelectedEntries(const TLMAccountEntryOutlineViewController &list)
{
    // A set makes the pass over the whole list one lookup per entry.
    QSet<const TLMAccountEntry *> chosen;
    for (const TLMAccountEntry *entry : list.selectedEntries())
        chosen.insert(entry);
    TLMAccountEntryList selected;
    if (chosen.isEmpty())
        return selected;
    for (const auto &entry : list.entries())
        if (chosen.contains(entry.get()))
            selected.append(entry);
    return selected;
}

QList<TLMAccount *> TLMAccountsOfEntries(const TLMAccountEntryList &entries)
{
    QList<TLMAccount *> accounts;
    // Keeps a repeated account out of the result; entries without an account are skipped.
    QSet<const TLMAccount *> seen;
    for (const auto &entry : entries)
        if (TLMAccount *account = entry->account(); account && !seen.contains(account)) {
            seen.insert(account);
            accounts.append(account);
        }
    return accounts;
}

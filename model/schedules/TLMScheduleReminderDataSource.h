// The reminder list's data: the due occurrence entries the reminder sheet shows, the commit set
// (the entries marked to be committed, and the skipped ones, which have left the list), the
// currency of the totals, and the edits of a few fields of an occurrence. Membership is by object
// identity: the entries are the schedules' temporary occurrence entries, in no account until the
// sheet's OK adds them.
#pragma once

#include "model/entries/TLMAccountEntry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>

class TLMCurrency;

class TLMScheduleReminderDataSource
{
public:
    using Entries = QList<std::shared_ptr<TLMAccountEntry>>;

    TLMScheduleReminderDataSource();

    // The key of the list in an account's view state.
    static QString tableIdentifier() { return QStringLiteral("scheduleReminder"); }

    // Replaces the list and marks every entry dated today or earlier; empties the commit set.
    void setEntries(const Entries &entries);
    const Entries &entries() const { return m_entries; }
    const Entries &entriesToCommit() const { return m_entriesToCommit; }

    // Null means the document's currency; the window sets it.
    void setBaseCurrency(std::shared_ptr<TLMCurrency> currency);
    const std::shared_ptr<TLMCurrency> &baseCurrency() const { return m_baseCurrency; }

    bool IsEntryCommitted(const TLMAccountEntry *entry) const;
    void CommitEntry(const std::shared_ptr<TLMAccountEntry> &entry);
    void UncommitEntry(const TLMAccountEntry *entry);
    // Marks, or unmarks, every listed entry at once; skipped ones stay in the commit set.
    void commitListed();
    void uncommitListed();
    // Skips the occurrence: it leaves the list and stays, last, in the commit set.
    void RemoveEntry(const std::shared_ptr<TLMAccountEntry> &entry);
    // Whether the entry was skipped: in the commit set, not in the list (a walk over the list).
    bool isSkipped(const TLMAccountEntry *entry) const;

    // The amounts of the marked entries still listed, and of every listed entry, each converted
    // from its account's currency into the base currency.
    double entriesToCommitTotal() const;
    double entriesTotal() const;

    // The entry at the row; null outside the list.
    std::shared_ptr<TLMAccountEntry> rowToEntry(qsizetype row) const;

    // The edit of a cell, by the column's identifier: "check", "description", "toFrom" and
    // "amount". An amount the account's currency does not read wholly leaves the amount as it was
    // and answers false; the other columns are left alone.
    bool setObjectValue(const QVariant &value, const QString &identifier, qsizetype row);

private:
    double totalOf(const Entries &entries, bool markedOnly) const;

    Entries m_entries;
    Entries m_entriesToCommit;
    // The commit set's members, for lookups in constant time: the totals ask for every entry.
    QSet<const TLMAccountEntry *> m_committed;
    std::shared_ptr<TLMCurrency> m_baseCurrency;
};

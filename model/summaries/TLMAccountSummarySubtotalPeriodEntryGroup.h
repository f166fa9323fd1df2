// The entries a summary period lists, in groups: one group per account, type, description, to/from
// or category, as the summary groups them, each with its total. A split entry whose lines fall
// into several groups stands in each of them as a group entry holding only that group's lines.
#pragma once

#include "foundation/numbers/QVNumeric.h"
#include "model/entries/TLMAccountEntry.h"

#include <QList>
#include <QString>

#include <memory>

// A split entry as one group lists it: a copy of the entry (same identifier, same account) that
// holds only some of its split lines, the lines themselves shared with the entry.
class TLMAccountSummarySubtotalPeriodEntryGroupEntry : public TLMAccountEntry
{
public:
    // A copy of `entry`; the caller gives it its lines with setSplitLineItems.
    explicit TLMAccountSummarySubtotalPeriodEntryGroupEntry(const TLMAccountEntry &entry);

    // The whole entry's stored amount, not the total of the lines this group holds: the row shows
    // the entry as it is, its lines below show this group's part.
    double amount() const { return storedAmount(); }
};

class TLMAccountSummarySubtotalPeriodEntryGroup
{
public:
    TLMAccountSummarySubtotalPeriodEntryGroup() = default;

    QString name() const { return m_name; }
    // A copy; a null text stores the empty text.
    void setName(const QString &name);
    // Changed in place by the computation.
    QList<std::shared_ptr<TLMAccountEntry>> &entries() { return m_entries; }
    const QList<std::shared_ptr<TLMAccountEntry>> &entries() const { return m_entries; }
    void setEntries(const QList<std::shared_ptr<TLMAccountEntry>> &entries) { m_entries = entries; }
    // Rounded to cents.
    double total() const { return m_total; }
    void setTotal(double total) { m_total = QVRoundToCents(total); }

    // The localized standard comparison of the names: -1, 0 or 1.
    int nameIsGreaterThan(const TLMAccountSummarySubtotalPeriodEntryGroup &other) const;

private:
    QString m_name = QStringLiteral("");
    QList<std::shared_ptr<TLMAccountEntry>> m_entries;
    double m_total = 0;
};

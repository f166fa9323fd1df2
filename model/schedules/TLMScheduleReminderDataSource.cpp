// The reminder list's entries, marks, skips, totals and edits.
#include "model/schedules/TLMScheduleReminderDataSource.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMAmountFormatter.h"

#include <algorithm>
#include <cmath>

// The base currency is never null, here or after setBaseCurrency, because totalOf dereferences it
// without a test.
TLMScheduleReminderDataSource::TLMScheduleReminderDataSource()
    : m_baseCurrency(std::make_shared<TLMCurrency>())
{
}

// Starts a new list and drops all earlier marks and skips. Entries dated today or before begin
// marked, later ones unmarked. The entries must not be null.
void TLMScheduleReminderDataSource::setEntries(const Entries &entries)
{
    m_entries = entries;
    m_entriesToCommit.clear();
    m_committed.clear();
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    for (const auto &entry : entries)
        if (entry->date() <= today) {
            m_entriesToCommit.append(entry);
            m_committed.insert(entry.get());
        }
}

void TLMScheduleReminderDataSource::setBaseCurrency(std::shared_ptr<TLMCurrency> currency)
{
    m_baseCurrency = currency ? std::move(currency) : std::make_shared<TLMCurrency>();
}

bool TLMScheduleReminderDataSource::IsEntryCommitted(const TLMAccountEntry *entry) const
{
    return entry && m_committed.contains(entry);
}

// m_entriesToCommit keeps the order and shares ownership, while m_committed answers lookups by
// address. Both must change together; the shared ownership keeps those addresses valid. Marking an
// entry twice has no effect.
void TLMScheduleReminderDataSource::CommitEntry(const std::shared_ptr<TLMAccountEntry> &entry)
{
    if (!entry || m_committed.contains(entry.get()))
        return;
    m_entriesToCommit.append(entry);
    m_committed.insert(entry.get());
}

void TLMScheduleReminderDataSource::UncommitEntry(const TLMAccountEntry *entry)
{
    // Removing from the set also tells whether the entry was marked, so the list is searched only
    // when there is something to find.
    if (!entry || !m_committed.remove(entry))
        return;
    // From the end: the commit set's last entries are the ones marked or skipped last.
    for (qsizetype index = m_entriesToCommit.size() - 1; index >= 0; --index)
        if (m_entriesToCommit[index].get() == entry) {
            m_entriesToCommit.removeAt(index);
            return;
        }
}

// Entries already marked keep their place in the commit order; the others are appended in list
// order.
void TLMScheduleReminderDataSource::commitListed()
{
    for (const auto &entry : m_entries)
        CommitEntry(entry);
}

// Clears the marks of listed entries only. Skipped entries are no longer in m_entries, so they
// stay in the commit set.
void TLMScheduleReminderDataSource::uncommitListed()
{
    QSet<const TLMAccountEntry *> listed;
    for (const auto &entry : m_entries)
        listed.insert(entry.get());
    m_entriesToCommit.removeIf([&](const auto &entry) { return listed.contains(entry.get()); });
    for (const TLMAccountEntry *entry : std::as_const(listed))
        m_committed.remove(entry);
}

// Skips an entry: it leaves the list but stays in the commit set, which is how isSkipped
// recognises it. Unmarking first moves it to the end: with A, B and C marked, skipping A gives the
// commit order B, C, A and the list B, C.
void TLMScheduleReminderDataSource::RemoveEntry(const std::shared_ptr<TLMAccountEntry> &entry)
{
    if (!entry)
        return;
    UncommitEntry(entry.get());
    CommitEntry(entry);
    m_entries.removeOne(entry);
}

bool TLMScheduleReminderDataSource::isSkipped(const TLMAccountEntry *entry) const
{
    return IsEntryCommitted(entry) && std::none_of(m_entries.begin(), m_entries.end(),
                                                   [&](const auto &each) { return each.get() == entry; });
}

double TLMScheduleReminderDataSource::totalOf(const Entries &entries, bool markedOnly) const
{
    double total = 0;
    for (const auto &entry : entries) {
        if (markedOnly && !IsEntryCommitted(entry.get()))
            continue;
        const TLMAccount *account = entry->account();
        const std::shared_ptr<TLMCurrency> currency = account ? account->currency() : nullptr;
        // An entry without an account or currency is added unconverted, as if already in the base
        // currency.
        total += currency ? currency->convertAmount(entry->amount(), *m_baseCurrency) : entry->amount();
    }
    return total;
}

double TLMScheduleReminderDataSource::entriesToCommitTotal() const
{
    // Sums over the listed entries, so skipped ones, though in the commit set, are not counted.
    return totalOf(m_entries, true);
}

double TLMScheduleReminderDataSource::entriesTotal() const
{
    return totalOf(m_entries, false);
}

// A row outside the list gives null, which setObjectValue answers with false.
std::shared_ptr<TLMAccountEntry> TLMScheduleReminderDataSource::rowToEntry(qsizetype row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries[row] : nullptr;
}

// Applies one edited cell to its entry. False means the row, the column or the value was not
// accepted, and the entry is left unchanged.
bool TLMScheduleReminderDataSource::setObjectValue(const QVariant &value, const QString &identifier,
                                                   qsizetype row)
{
    const std::shared_ptr<TLMAccountEntry> entry = rowToEntry(row);
    if (!entry)
        return false;
    const QString text = value.isValid() ? value.toString() : QString();
    if (identifier == QLatin1String("check")) {
        bool isNumber = false;
        const int32_t number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
                                   ? (isNumber = true, value.toInt())
                                   : text.trimmed().toInt(&isNumber);
        // An empty text means the entry is no check: the mark is cleared and no number is set. "
        // 102 " is trimmed and stored as 102, while "10a" is refused.
        const bool isCheck =
            value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int || !text.isEmpty();
        // A check number that is no whole number is refused, not stored as 0.
        if (isCheck && !isNumber)
            return false;
        entry->setIsCheck(isCheck);
        if (isCheck)
            entry->setCheckNumber(number);
        return true;
    }
    if (identifier == QLatin1String("description")) {
        entry->setDescription(text);
        return true;
    }
    if (identifier == QLatin1String("toFrom")) {
        entry->setToFrom(text);
        return true;
    }
    if (identifier != QLatin1String("amount"))
        return false;
    double amount = 0;
    // A numeric value bypasses the formatter, so it needs no account or currency; a text needs
    // both.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int) {
        amount = value.toDouble();
    } else {
        // A text the currency does not read wholly is refused: taken as 0 it would commit a
        // wrong entry.
        const TLMAccount *account = entry->account();
        const std::shared_ptr<TLMCurrency> currency = account ? account->currency() : nullptr;
        if (!currency)
            return false;
        QVariant read;
        QString why;
        if (!currency->formatter()->getObjectValue(&read, text, &why) || !read.isValid())
            return false;
        amount = read.toDouble();
    }
    // A NaN or infinite amount would spoil every total it is added to.
    if (!std::isfinite(amount))
        return false;
    // The sign comes from the entry's kind, not from the input: 25 typed for a debit is stored as
    // -25, and -25 typed for a deposit as 25.
    if (entry->isDebit())
        entry->setAmount(-std::fabs(amount));
    else if (entry->isDeposit())
        entry->setAmount(std::fabs(amount));
    return true;
}

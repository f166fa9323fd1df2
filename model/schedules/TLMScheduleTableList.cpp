/*
 * Keeps an account's schedules in display order and turns the saved sort and selection of the view
 * state into rows. Sorting runs from a column identifier to a numeric code, from the code and
 * direction to a comparison function, and from there into a stable sort of the list. New lists,
 * new preferences and added schedules all pass through the saved column, so they land in the same
 * order. Row numbers hold only until the next sort or removal, which is why a selection is carried
 * across a sort as identifiers.
 */
#include "model/schedules/TLMScheduleTableList.h"

#include "foundation/identifiers/QVUIID.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"

#include <algorithm>
#include <set>

namespace {

using Compare = int (*)(TLMAccountSchedule &, TLMAccountSchedule &);

// Wraps a comparison method of the entry class in a plain function, so that it fits the same
// pointer type as the schedule's own comparisons. It compiles because a schedule is also an entry.
template <int (TLMAccountEntry::*Method)(const TLMAccountEntry &) const>
int entryCompare(TLMAccountSchedule &a, TLMAccountSchedule &b)
{
    return (a.*Method)(b);
}

// The date comparisons are not const methods, so every comparison here takes its schedules by
// non-const reference.
template <int (TLMAccountSchedule::*Method)(TLMAccountSchedule &)>
int scheduleCompare(TLMAccountSchedule &a, TLMAccountSchedule &b)
{
    return (a.*Method)(b);
}

// Null for a code without a column, such as 0, 5 or 7; sortBy takes that as leaving the order
// alone.
Compare comparator(int code, bool descending)
{
    switch (code) {
    case TLMScheduleTableList::dateSort:
        return descending ? scheduleCompare<&TLMAccountSchedule::nextEntryDateIsGreaterThan_Reversed>
                          : scheduleCompare<&TLMAccountSchedule::nextEntryDateIsGreaterThan>;
    case TLMScheduleTableList::typeSort:
        return descending ? entryCompare<&TLMAccountEntry::typePrimaryDateSecondaryIsGreaterThan_Reversed>
                          : entryCompare<&TLMAccountEntry::typePrimaryDateSecondaryIsGreaterThan>;
    case TLMScheduleTableList::descriptionSort:
        return descending ? entryCompare<&TLMAccountEntry::descriptionIsGreaterThan_Reversed>
                          : entryCompare<&TLMAccountEntry::descriptionIsGreaterThan>;
    case TLMScheduleTableList::amountSort:
        return descending ? entryCompare<&TLMAccountEntry::amountIsGreaterThan_Reversed>
                          : entryCompare<&TLMAccountEntry::amountIsGreaterThan>;
    case TLMScheduleTableList::toFromSort:
        return descending ? entryCompare<&TLMAccountEntry::toFromIsGreaterThan_Reversed>
                          : entryCompare<&TLMAccountEntry::toFromIsGreaterThan>;
    case TLMScheduleTableList::categorySort:
        return descending ? entryCompare<&TLMAccountEntry::categoryPrimaryDateSecondaryIsGreaterThan_Reversed>
                          : entryCompare<&TLMAccountEntry::categoryPrimaryDateSecondaryIsGreaterThan>;
    default:
        return nullptr;
    }
}

} // namespace

const QStringList &TLMScheduleTableList::columnIdentifiers()
{
    // The positions pair with the codes in sortCodeForColumnIdentifier. These texts are also saved
    // as the selected column, so after a renaming an old saved value would no longer be found.
    static const QStringList identifiers = {QStringLiteral("date"),        QStringLiteral("type"),
                                            QStringLiteral("description"), QStringLiteral("amount"),
                                            QStringLiteral("toFrom"),      QStringLiteral("category")};
    return identifiers;
}

int TLMScheduleTableList::sortCodeForColumnIdentifier(const QString &identifier)
{
    // In the order of columnIdentifiers, since the index found there picks the code: "toFrom" is
    // at index 4 and gives 6, "category" at 5 gives 8. A new column needs its place in both lists.
    static const int codes[] = {dateSort, typeSort, descriptionSort, amountSort, toFromSort, categorySort};
    const qsizetype index = columnIdentifiers().indexOf(identifier);
    return index < 0 ? noSort : codes[index];
}

void TLMScheduleTableList::setSchedules(const Schedules &schedules)
{
    m_schedules = schedules;
    // The sort and the selection lookup dereference every row without a check, so no null may stay
    // in the list.
    m_schedules.removeAll(nullptr);
    sortBySavedColumn();
}

void TLMScheduleTableList::setAccountPreferences(std::shared_ptr<TLMAccountPreferences> preferences)
{
    m_preferences = std::move(preferences);
    sortBySavedColumn();
}

void TLMScheduleTableList::sortBy(int code, bool descending)
{
    const Compare compare = comparator(code, descending);
    if (!compare)
        return;
    // Rows that compare equal keep the order they had before, in both directions, because
    // descending uses its own comparison instead of turning the list round.
    std::stable_sort(m_schedules.begin(), m_schedules.end(),
                     [compare](const auto &a, const auto &b) { return compare(*a, *b) < 0; });
}

void TLMScheduleTableList::sortByColumnIdentifier(const QString &identifier, bool descending)
{
    if (identifier.isNull())
        return;
    sortBy(sortCodeForColumnIdentifier(identifier), descending);
}

void TLMScheduleTableList::sortBySavedColumn()
{
    if (!m_preferences)
        return;
    const QString table = tableIdentifier();
    sortByColumnIdentifier(m_preferences->selectedColumnIdentifierForTableIdentifier(table),
                           m_preferences->sortDescendingForTableIdentifier(table));
}

void TLMScheduleTableList::addSchedule(const std::shared_ptr<TLMAccountSchedule> &schedule)
{
    if (!schedule)
        return;
    m_schedules.append(schedule);
    sortBySavedColumn();
}

void TLMScheduleTableList::removeSchedule(const TLMAccountSchedule *schedule)
{
    if (!schedule)
        return;
    // Compares addresses, not identifiers. The remaining rows keep their order, so no new sort is
    // needed.
    m_schedules.removeIf([schedule](const auto &listed) { return listed.get() == schedule; });
}

std::shared_ptr<TLMAccountSchedule> TLMScheduleTableList::rowToSchedule(qint64 row) const
{
    // A row of -1, as rowOfSchedule and rowAfterRemoval answer for none, gives null here.
    return row >= 0 && row < m_schedules.size() ? m_schedules.at(row) : nullptr;
}

qint64 TLMScheduleTableList::rowOfSchedule(const TLMAccountSchedule *schedule) const
{
    for (qsizetype row = 0; row < m_schedules.size(); ++row)
        if (m_schedules.at(row).get() == schedule)
            return row;
    return -1;
}

TLMScheduleTableList::Schedules TLMScheduleTableList::schedulesAtRows(const QList<qint64> &rows) const
{
    Schedules schedules;
    // Rows outside the list are dropped, so the result can be shorter than the rows given; it
    // follows their order.
    for (const qint64 row : rows)
        if (auto schedule = rowToSchedule(row))
            schedules.append(schedule);
    return schedules;
}

QVariantList TLMScheduleTableList::ideesOfSchedules(const Schedules &schedules)
{
    QVariantList idees;
    for (const auto &schedule : schedules)
        idees.append(QVUIIDAdditions::dataWithUIID(schedule->idee()));
    return idees;
}

std::optional<QList<qint64>> TLMScheduleTableList::rowsOfSavedSelection() const
{
    if (m_schedules.isEmpty() || !m_preferences)
        return std::nullopt;
    const QString table = tableIdentifier();
    const std::optional<QVariantList> saved = m_preferences->selectedIdeesForTableIdentifier(table);
    // No saved list and an empty saved list differ: the first falls back to the saved row index,
    // the second ends at row 0 below.
    if (!saved) {
        const qint64 row = m_preferences->selectedEntryIndexForTableIdentifier(table);
        if (row >= 0 && row < m_schedules.size())
            return QList<qint64>{row};
        return std::nullopt;
    }
    // The set needs an ordering, which the pair supplies: creator first, then number.
    const auto key = [](const QVUIID &idee) { return std::pair(idee.creator, idee.number); };
    std::set<std::pair<int32_t, int32_t>> wanted;
    for (const QVariant &data : *saved)
        wanted.insert(key(QVUIIDAdditions::asUIID(data.toByteArray())));
    QList<qint64> rows;
    // Counts distinct identifiers rather than rows. With A and B saved and two rows both carrying
    // A, two rows are found but only one identifier is met, so the answer is row 0.
    std::set<std::pair<int32_t, int32_t>> met;
    for (qsizetype row = 0; row < m_schedules.size(); ++row) {
        const auto found = wanted.find(key(m_schedules.at(row)->idee()));
        if (found != wanted.end()) {
            rows.append(row);
            met.insert(*found);
        }
    }
    // A saved schedule that has gone (removed elsewhere) gives the first row instead.
    if (wanted.empty() || met.size() != wanted.size())
        return QList<qint64>{0};
    return rows;
}

bool TLMScheduleTableList::clickedColumn(const QString &identifier, const QList<qint64> &selectedRows)
{
    const QString table = tableIdentifier();
    bool descending = false;
    if (m_preferences) {
        // Must come before the sort: the selected rows are positions in the present order and
        // would name other schedules afterwards.
        m_preferences->setSelectedIdees(ideesOfSchedules(schedulesAtRows(selectedRows)), table);
        // The stored direction is turned before it is saved, so a list saved as ascending becomes
        // descending on the click. Without preferences nothing is stored, and each click sorts
        // ascending and answers false.
        descending = !m_preferences->sortDescendingForTableIdentifier(table);
        m_preferences->setSortDescending(descending, table);
        m_preferences->setSelectedColumnIdentifier(identifier, table);
    }
    const int code = sortCodeForColumnIdentifier(identifier);
    // An unknown column sorts by date here, whereas sortByColumnIdentifier leaves the order alone
    // for it.
    sortBy(code == noSort ? int(dateSort) : code, descending);
    return descending;
}

qint64 TLMScheduleTableList::rowAfterRemoval(qint64 lowest, qint64 remaining)
{
    // With lowest 2 and 5 rows left, row 2 is answered; with lowest 3 and 3 left, row 3 no longer
    // exists and the last row, 2, is taken.
    if (remaining > lowest)
        return lowest;
    return remaining > 0 ? remaining - 1 : -1;
}

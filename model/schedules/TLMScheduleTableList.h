// The schedule table's list of one account's schedules, without the table: the rows in display
// order, sorted by a column's code and direction, and the selection kept by identifiers in the
// account's view state under the table identifier "schedule". The Qt model and the table ask it for
// rows; the view state survives a new list, a new order and a restart.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class TLMAccountPreferences;
class TLMAccountSchedule;

class TLMScheduleTableList
{
public:
    using Schedules = QList<std::shared_ptr<TLMAccountSchedule>>;
    // Sort codes of the columns; 0 leaves the order as it is.
    enum SortCode {
        noSort = 0,
        dateSort = 1,
        typeSort = 2,
        descriptionSort = 3,
        amountSort = 4,
        toFromSort = 6,
        categorySort = 8
    };

    static QString tableIdentifier() { return QStringLiteral("schedule"); }
    // "date", "type", "description", "amount", "toFrom", "category".
    static const QStringList &columnIdentifiers();
    // The code of a column; 0 for an identifier outside the table.
    static int sortCodeForColumnIdentifier(const QString &identifier);

    const Schedules &schedules() const { return m_schedules; }
    // Replaces the rows; with preferences, sorts them by the saved column and direction.
    void setSchedules(const Schedules &schedules);
    void setAccountPreferences(std::shared_ptr<TLMAccountPreferences> preferences);
    const std::shared_ptr<TLMAccountPreferences> &accountPreferences() const { return m_preferences; }

    // Sorts in place, stably; the descending form uses the reversed comparators.
    void sortBy(int code, bool descending);
    void sortByColumnIdentifier(const QString &identifier, bool descending);
    // By the saved column and direction; nothing without preferences.
    void sortBySavedColumn();

    // Appends (null ignored) and sorts by the saved column; removes (null ignored).
    void addSchedule(const std::shared_ptr<TLMAccountSchedule> &schedule);
    void removeSchedule(const TLMAccountSchedule *schedule);

    std::shared_ptr<TLMAccountSchedule> rowToSchedule(qint64 row) const;
    // The row of that very object; -1 when it is not listed.
    qint64 rowOfSchedule(const TLMAccountSchedule *schedule) const;
    // The schedules of the rows given (ascending), and their identifiers as 8-byte data.
    Schedules schedulesAtRows(const QList<qint64> &rows) const;
    static QVariantList ideesOfSchedules(const Schedules &schedules);

    // The rows the saved selection names: the saved selected row when no identifiers are saved
    // (nothing when it lies outside); those rows when every saved identifier is listed; otherwise
    // row 0. Nothing for an empty list or without preferences.
    std::optional<QList<qint64>> rowsOfSavedSelection() const;
    // A header click: the selected identifiers are saved, the direction flips (whichever column),
    // the column becomes the saved one and the rows are sorted by it (by date when it is no
    // column of the table). Answers the new direction.
    bool clickedColumn(const QString &identifier, const QList<qint64> &selectedRows);

    // The row to select after removing rows whose lowest was `lowest`: that row when the list is
    // still longer, else the new last row; none (-1) for an empty list.
    static qint64 rowAfterRemoval(qint64 lowest, qint64 remaining);

private:
    Schedules m_schedules;
    std::shared_ptr<TLMAccountPreferences> m_preferences;
};

// The schedule tab's table as the document window holds it: the list of the shown account's
// schedules in the order of the saved column and direction, the selection kept by identifiers in
// the account's view state, and the cells. The window's commands ask it for the selected schedules
// and tell it what changed; it tells the window of double clicks, the Delete key and selection
// changes.
#pragma once

#include <QFont>
#include <QList>
#include <QVariantList>

#include <functional>
#include <memory>

class TLMAccount;
class TLMAccountPreferences;
class TLMAccountSchedule;
class TLMAccountsDocument;
class ZARNTableView;

class TLMScheduleTableServices
{
public:
    using Schedules = QList<std::shared_ptr<TLMAccountSchedule>>;
    // The data source of `table`, with the table identifier "schedule".
    static std::unique_ptr<TLMScheduleTableServices> makeScheduleTable(ZARNTableView &table,
                                                                       TLMAccountsDocument *document);
    virtual ~TLMScheduleTableServices() = default;

    virtual void setAccount(TLMAccount *account) = 0;
    // The view state: the columns' widths and order, the sort, and the selection to restore.
    virtual void setAccountPreferences(std::shared_ptr<TLMAccountPreferences> preferences) = 0;
    // The rows anew (none for no account), sorted and with the saved selection.
    virtual void setSchedules(const Schedules &schedules) = 0;
    virtual const Schedules &schedules() const = 0;
    virtual void setFont(const QFont &font) = 0;

    virtual QList<qint64> selectedRows() const = 0;
    virtual Schedules selectedSchedules() const = 0;
    virtual QVariantList selectedSchedulesIdees() const = 0;
    // The one schedule of the clicked row (a double click), or of the selected row.
    virtual std::shared_ptr<TLMAccountSchedule> rowToSchedule(qint64 row) const = 0;
    virtual qint64 clickedRow() const = 0;
    // The identifier of the column last clicked; none when no column was.
    virtual QString clickedColumnIdentifier() const = 0;
    virtual void selectRow(qint64 row) = 0;
    virtual void selectSchedule(const TLMAccountSchedule *schedule) = 0;
    virtual void removeSchedule(const TLMAccountSchedule *schedule) = 0;
    virtual void redraw() = 0;
    // A click on the header of a column (sorts the other way round each time).
    virtual void clickedTableColumn(const QString &identifier) = 0;

    // What the window does on a double click on a row, on the Delete key, and after each change of
    // the selection (the user's changes also mark the view state changed).
    virtual void setDoubleAction(std::function<void()> action) = 0;
    virtual void setDeleteAction(std::function<void()> action) = 0;
    virtual void setSelectionDidChange(std::function<void(bool byUser)> changed) = 0;

    // Edit › Copy writes the selected schedules to the clipboard; Edit › Paste adds the clipboard's
    // schedules, or its one copied register entry, to the shown account, all or nothing, and
    // selects them. After a paste the window brings its menus, buttons and accounts list up to date.
    virtual void setPasteDidFinish(std::function<void()> finished) = 0;
};

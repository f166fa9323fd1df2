// The schedule tab's table: the list (TLMScheduleTableList), its cells (TLMScheduleTableModel)
// and the table's clicks, keys and selection, with the view state of the table identifier
// "schedule" in the shown account's preferences.
#include "schedules/TLMScheduleTableServices.h"

#include "model/preferences/TLMAccountPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/schedules/TLMScheduleTableList.h"
#include "schedules/TLMScheduleTableModel.h"
#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/tables/ZARNTableViewDelegate.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>

namespace {

class TLMScheduleTable : public TLMScheduleTableServices, private ZARNTableViewDelegate
{
public:
    TLMScheduleTable(ZARNTableView &table, TLMAccountsDocument *document)
        : table(&table), model(new TLMScheduleTableModel(list, &table))
    {
        model->setDocument(document);
        table.setModel(model);
        table.setDelegate(this);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setSelectionMode(QAbstractItemView::ExtendedSelection);
        table.setEditTriggers(QAbstractItemView::NoEditTriggers);
        table.verticalHeader()->hide();
        table.horizontalHeader()->setSectionsClickable(true);
        table.horizontalHeader()->setSectionsMovable(true);
        table.horizontalHeader()->setStretchLastSection(true);
        table.setTextElideMode(Qt::ElideRight);
        for (const auto &[column, width] : {std::pair{0, 110}, {1, 70}, {2, 150}, {3, 90}, {4, 140}})
            table.setColumnWidth(column, width);
        QObject::connect(table.horizontalHeader(), &QHeaderView::sectionClicked, model, [this](int section) {
            clickedTableColumn(TLMScheduleTableList::columnIdentifiers().value(section));
        });
        QObject::connect(&table, &QAbstractItemView::doubleClicked, model, [this](const QModelIndex &index) {
            lastClickedRow = index.row();
            lastClickedColumn = TLMScheduleTableList::columnIdentifiers().value(index.column());
            // A click below the rows does nothing.
            if (index.isValid() && doubleAction)
                doubleAction();
            lastClickedRow = -1;
            lastClickedColumn.clear();
        });
        QObject::connect(table.selectionModel(), &QItemSelectionModel::selectionChanged, model, [this] {
            if (selectionDidChange && !restoring)
                selectionDidChange(false);
        });
    }

    void setAccount(TLMAccount *) override {}

    void setAccountPreferences(std::shared_ptr<TLMAccountPreferences> preferences) override
    {
        list.setAccountPreferences(std::move(preferences));
        reconfigureTable();
        redraw();
        restoreSelectionFromPreferences();
    }

    void setSchedules(const Schedules &schedules) override
    {
        list.setSchedules(schedules);
        redraw();
        restoreSelectionFromPreferences();
    }

    const Schedules &schedules() const override { return list.schedules(); }
    void setFont(const QFont &font) override { model->setFont(font); }

    QList<qint64> selectedRows() const override
    {
        QList<qint64> rows;
        if (!table || !table->selectionModel())
            return rows;
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    Schedules selectedSchedules() const override { return list.schedulesAtRows(selectedRows()); }
    QVariantList selectedSchedulesIdees() const override
    {
        return TLMScheduleTableList::ideesOfSchedules(selectedSchedules());
    }
    std::shared_ptr<TLMAccountSchedule> rowToSchedule(qint64 row) const override
    {
        return list.rowToSchedule(row);
    }
    qint64 clickedRow() const override { return lastClickedRow; }
    QString clickedColumnIdentifier() const override { return lastClickedColumn; }

    void selectRow(qint64 row) override
    {
        if (!table || row < 0 || row >= model->rowCount())
            return;
        table->selectRowAlone(int(row));
        QVNSTableViewAdditions::centerRowInVisibleArea(*table, row);
        if (const auto &preferences = list.accountPreferences())
            preferences->setSelectedRow(row, TLMScheduleTableList::tableIdentifier());
    }

    void selectSchedule(const TLMAccountSchedule *schedule) override
    {
        selectRow(list.rowOfSchedule(schedule));
    }

    void removeSchedule(const TLMAccountSchedule *schedule) override { list.removeSchedule(schedule); }

    void redraw() override
    {
        if (!table)
            return;
        model->redraw();
        // The saved column shows its sort direction.
        const auto &preferences = list.accountPreferences();
        const QString table_ = TLMScheduleTableList::tableIdentifier();
        QString column =
            preferences ? preferences->selectedColumnIdentifierForTableIdentifier(table_) : QString();
        int section = int(TLMScheduleTableList::columnIdentifiers().indexOf(column));
        if (section < 0)
            section = 0;
        const bool descending = preferences && preferences->sortDescendingForTableIdentifier(table_);
        table->horizontalHeader()->setSortIndicatorShown(true);
        table->horizontalHeader()->setSortIndicator(section,
                                                    descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }

    void clickedTableColumn(const QString &identifier) override
    {
        list.clickedColumn(identifier, selectedRows());
        redraw();
        restoreSelectionFromPreferences();
    }

    void setDoubleAction(std::function<void()> action) override { doubleAction = std::move(action); }
    void setDeleteAction(std::function<void()> action) override { deleteAction = std::move(action); }
    void setSelectionDidChange(std::function<void(bool)> changed) override
    {
        selectionDidChange = std::move(changed);
    }

private:
    // The saved widths and order of the columns; "show" is not applied.
    void reconfigureTable()
    {
        const auto &preferences = list.accountPreferences();
        if (!table || !preferences)
            return;
        QHeaderView *header = table->horizontalHeader();
        const QStringList &identifiers = TLMScheduleTableList::columnIdentifiers();
        int place = 0;
        for (const QVariant &saved :
             preferences->columnsForTableIdentifier(TLMScheduleTableList::tableIdentifier())) {
            const QVariantMap column = saved.toMap();
            const int logical =
                int(identifiers.indexOf(column.value(QStringLiteral("identifier")).toString()));
            if (logical < 0)
                continue;
            const double width = column.value(QStringLiteral("width"), -1.0).toDouble();
            if (width > -1.0)
                header->resizeSection(logical, int(width));
            header->moveSection(header->visualIndex(logical), place++);
        }
    }

    void restoreSelectionFromPreferences()
    {
        const std::optional<QList<qint64>> rows = list.rowsOfSavedSelection();
        if (!rows || !table)
            return;
        restoring = true;
        table->clearSelection();
        QItemSelection selection;
        for (const qint64 row : *rows)
            selection.select(model->index(int(row), 0), model->index(int(row), model->columnCount() - 1));
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        restoring = false;
        if (!rows->isEmpty())
            QVNSTableViewAdditions::centerRowInVisibleArea(*table, rows->first());
        if (selectionDidChange)
            selectionDidChange(false);
    }

    // ZARNTableViewDelegate.
    std::optional<bool> tableViewDeleteBackward(ZARNTableView *) override
    {
        if (deleteAction)
            deleteAction();
        return true;
    }
    void tableViewUserDidChangeSelection(ZARNTableView *) override
    {
        if (selectionDidChange)
            selectionDidChange(true);
    }

    QPointer<ZARNTableView> table;
    TLMScheduleTableList list;
    TLMScheduleTableModel *model;
    std::function<void()> doubleAction;
    std::function<void()> deleteAction;
    std::function<void(bool)> selectionDidChange;
    qint64 lastClickedRow = -1;
    QString lastClickedColumn;
    bool restoring = false;
};

} // namespace

std::unique_ptr<TLMScheduleTableServices>
TLMScheduleTableServices::makeScheduleTable(ZARNTableView &table, TLMAccountsDocument *document)
{
    return std::make_unique<TLMScheduleTable>(table, document);
}

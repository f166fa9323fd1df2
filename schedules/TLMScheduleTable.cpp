// The schedule tab's table: the list (TLMScheduleTableList), its cells (TLMScheduleTableModel),
// the table's clicks, keys, selection, copy and paste, with the view state of the table identifier
// "schedule" in the shown account's preferences.
#include "schedules/TLMScheduleTableServices.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMSchedulePaste.h"
#include "interchange/TLMSchedulePasteboard.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/schedules/TLMScheduleTableList.h"
#include "schedules/TLMScheduleTableModel.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/tables/ZARNTableViewDelegate.h"
#include "widgets/windows/QVAlert.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPointer>

namespace {

// Ties three parts together: `list` holds the rows and their order, `model` reads them for
// drawing, and the view shows them. Whatever changes the rows or their order goes to `list` first,
// then through redraw(), which resets the model and so loses the view's selection, and last
// through restoreSelectionFromPreferences(), which selects the rows again.
class TLMScheduleTable : public TLMScheduleTableServices, private ZARNTableViewDelegate
{
public:
    // `list` is declared before `model`, so it already exists when the model takes its reference.
    // The model is a child of the table, which deletes it.
    TLMScheduleTable(ZARNTableView &table, TLMAccountsDocument *document)
        : table(&table), document(document), model(new TLMScheduleTableModel(list, &table))
    {
        model->setDocument(document);
        // This has to come before the selectionChanged connection below, because setModel() gives
        // the view a new selection model and a connection to an earlier one would hear nothing.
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
        // The pairs are logical column and width. Column 5 has none because the last section
        // stretches to fill the table.
        for (const auto &[column, width] : {std::pair{0, 110}, {1, 70}, {2, 150}, {3, 90}, {4, 140}})
            table.setColumnWidth(column, width);
        QObject::connect(table.horizontalHeader(), &QHeaderView::sectionClicked, model, [this](int section) {
            clickedTableColumn(TLMScheduleTableList::columnIdentifiers().value(section));
        });
        // The clicked row and column are set only while doubleAction runs. Afterwards clickedRow()
        // answers -1 and clickedColumnIdentifier() is empty again, so the action must read them
        // before it returns.
        QObject::connect(&table, &QAbstractItemView::doubleClicked, model, [this](const QModelIndex &index) {
            lastClickedRow = index.row();
            lastClickedColumn = TLMScheduleTableList::columnIdentifiers().value(index.column());
            // A click below the rows does nothing.
            if (index.isValid() && doubleAction)
                doubleAction();
            lastClickedRow = -1;
            lastClickedColumn.clear();
        });
        // Changes made while `restoring` is set are kept quiet here, as
        // restoreSelectionFromPreferences() reports once itself at its end. The flag passed is
        // false; true comes from the delegate's user change and from selectSchedules().
        QObject::connect(table.selectionModel(), &QItemSelectionModel::selectionChanged, model, [this] {
            if (selectionDidChange && !restoring)
                selectionDidChange(false);
        });
    }

    // Only remembers the account, which paste needs. The rows stay as they are until
    // setSchedules() is called.
    void setAccount(TLMAccount *shown) override { account = shown; }

    // The columns are placed first, then the sort arrow is drawn on them, then the selection is
    // put back, since the reset in redraw() clears it. With null preferences the columns keep
    // their present layout and the arrow goes to the first column, ascending.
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

    // The selection model reports rows in no promised order, so they are sorted from top to
    // bottom; selectedSchedules(), and through it Copy, follows that order. Empty once the table
    // is gone.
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

    // A row outside the table is ignored, which also covers a negative row from selectSchedule().
    // While the document is locked the model counts no rows, so nothing is selected or saved.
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

    // Changes the list alone. The model is not told here, so the caller must follow with redraw().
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
        // An identifier that is missing or unknown gives -1 and falls back to the first column. A
        // saved "amount" gives section 3. The header only shows the arrow; the sorting itself is
        // left to the list.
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
        // The selected rows are read before redraw(), since the model reset would leave nothing to
        // read.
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
    void setPasteDidFinish(std::function<void()> finished) override { pasteDidFinish = std::move(finished); }

private:
    // The saved widths and order of the columns; "show" is not applied.
    void reconfigureTable()
    {
        const auto &preferences = list.accountPreferences();
        if (!table || !preferences)
            return;
        QHeaderView *header = table->horizontalHeader();
        const QStringList &identifiers = TLMScheduleTableList::columnIdentifiers();
        // Counts only the columns that are known, so an unknown saved one leaves no gap. Saved as
        // "amount", "other", "date": amount moves to place 0, "other" is skipped, date goes to
        // place 1, and the columns not named follow behind.
        int place = 0;
        for (const QVariant &saved :
             preferences->columnsForTableIdentifier(TLMScheduleTableList::tableIdentifier())) {
            const QVariantMap column = saved.toMap();
            const int logical =
                int(identifiers.indexOf(column.value(QStringLiteral("identifier")).toString()));
            if (logical < 0)
                continue;
            // A column saved without a width reads as -1 and keeps its present width. Fractions
            // are cut off, so 110.7 becomes 110.
            const double width = column.value(QStringLiteral("width"), -1.0).toDouble();
            if (width > -1.0)
                header->resizeSection(logical, int(width));
            header->moveSection(header->visualIndex(logical), place++);
        }
    }

    void restoreSelectionFromPreferences()
    {
        // No value and an empty list differ: without a value the selection is left alone and
        // nobody is told, while an empty list clears the selection and reports it.
        const std::optional<QList<qint64>> rows = list.rowsOfSavedSelection();
        if (!rows || !table)
            return;
        // Clearing and selecting can each emit selectionChanged. The flag holds these back, so the
        // window hears of one change, after the rows are in place.
        restoring = true;
        table->clearSelection();
        QItemSelection selection;
        // Each range spans the whole row, because selectedRows() counts a row only when all its
        // columns are selected.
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
        // The answer is true even when no action is set.
        if (deleteAction)
            deleteAction();
        return true;
    }
    void tableViewUserDidChangeSelection(ZARNTableView *) override
    {
        if (selectionDidChange)
            selectionDidChange(true);
    }

    // Copy and paste (ZARNTableViewDelegate). Without a selection nothing is written.
    bool addDataToPasteboard(QMimeData &pasteboard, ZARNTableView *) override
    {
        const Schedules selected = selectedSchedules();
        if (!document || selected.isEmpty() || !table)
            return false;
        // These plain pointers are borrowed; `selected` holds the shared ones and keeps the
        // schedules alive until the pasteboard is written.
        QList<TLMAccountSchedule *> schedules;
        for (const auto &schedule : selected)
            schedules.append(schedule.get());
        TLMSchedulePasteboard::addSchedules(schedules, *document,
                                            TLMApplicationShellServices::processIdentifier(),
                                            table->stringFromSelection(), pasteboard);
        return true;
    }

    std::optional<bool> canAddDataFromPasteboard(const QMimeData &pasteboard, ZARNTableView *) override
    {
        return account && document && TLMEntryPasteboard::schedulePayload(pasteboard).has_value();
    }

    // Answers false only when the account, the document or a readable payload is missing. Once a
    // payload is read the answer is true, even if the question is declined or the paste fails.
    std::optional<bool> addDataFromPasteboard(const QMimeData &pasteboard, ZARNTableView *) override
    {
        const double startTime = QVTimeIntervalSinceReferenceDate();
        if (!account || !document)
            return false;
        const std::optional<TLMEntryPasteboard::SchedulePayload> payload =
            TLMEntryPasteboard::schedulePayload(pasteboard);
        if (!payload)
            return false;
        const QString agent =
            TLMLoggingLevel >= 2 ? QStringLiteral("-[TLMScheduleTableView paste:]") : QString();
        document->cancelSaveOrSync();
        // Paired with the true in the deleter of `lower` below. A shared_ptr runs its deleter even
        // when it holds null, which a unique_ptr would not, so changing that type would leave
        // saving held back.
        document->setCanSaveOrSync(false, agent);
        // Every way out below lowers the counter again.
        const std::shared_ptr<void> lower(nullptr, [&](void *) { document->setCanSaveOrSync(true, agent); });

        TLMSchedulePaste::Request request;
        request.schedules = payload->schedules;
        request.sameDocument = payload->documentID == document->documentID();
        // The payload carries the account's identifier in encoded form, so it is decoded through
        // this document's creators controller before it is compared.
        request.sameAccount =
            QVUIIDEqual(document->creatorsController().encodedUIIDToUIID(payload->account), account->idee());
        request.startTime = startTime;
        const qsizetype count = request.schedules.size();
        if (TLMSchedulePaste::needsTransferQuestion(request.schedules, account->idee(),
                                                    document->creatorsController())) {
            const std::unique_ptr<QVAlert> alert(
                QVAlert::alertWithTitle(QString(), TLMSchedulePaste::transferStatement(count),
                                        TLMSchedulePaste::transferMessage(count, account->name()), QPixmap(),
                                        TLMSchedulePaste::transferButtons()));
            // Button 0 goes ahead. Any other answer leaves before pasteSchedules() is called, so
            // the account is unchanged.
            if (!alert || alert->runModal() != 0)
                return true;
        }
        const auto pasted =
            TLMSchedulePaste::pasteSchedules(request, *document, *account, table ? table->window() : nullptr);
        if (!pasted)
            return true; // the errors are shown
        // The list must hold the new schedules before selectSchedules() can find their rows. This
        // call also restores the saved selection, which the pasted rows then replace.
        setSchedules(account->schedules());
        selectSchedules(*pasted);
        if (pasteDidFinish)
            pasteDidFinish();
        if (table)
            table->setFocus(Qt::OtherFocusReason);
        return true;
    }

    // Schedules without a row in the list are skipped, and if none has one the selection ends up
    // empty. `restoring` is not set here, so the selectionChanged handler may report false before
    // the closing call reports true.
    void selectSchedules(const Schedules &schedules)
    {
        if (!table)
            return;
        QItemSelection selection;
        for (const auto &schedule : schedules)
            if (const qint64 row = list.rowOfSchedule(schedule.get()); row >= 0)
                selection.select(model->index(int(row), 0), model->index(int(row), model->columnCount() - 1));
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // This is the row of the first schedule given that was found, which need not be the
        // topmost one selected.
        if (!selection.isEmpty())
            QVNSTableViewAdditions::centerRowInVisibleArea(*table, selection.first().top());
        if (selectionDidChange)
            selectionDidChange(true);
    }

    // Becomes null when the table is deleted first, hence the checks before its use.
    QPointer<ZARNTableView> table;
    TLMAccountsDocument *document = nullptr;
    TLMAccount *account = nullptr;
    // Must stay declared above `model`, which is built with a reference to it.
    TLMScheduleTableList list;
    TLMScheduleTableModel *model;
    std::function<void()> doubleAction;
    std::function<void()> deleteAction;
    std::function<void(bool)> selectionDidChange;
    std::function<void()> pasteDidFinish;
    qint64 lastClickedRow = -1;
    QString lastClickedColumn;
    bool restoring = false;
};

} // namespace

// The caller owns the result. The table's delegate, its connections and the model's reference to
// the list all point into it, so it must live for as long as the table is in use.
std::unique_ptr<TLMScheduleTableServices>
TLMScheduleTableServices::makeScheduleTable(ZARNTableView &table, TLMAccountsDocument *document)
{
    return std::make_unique<TLMScheduleTable>(table, document);
}

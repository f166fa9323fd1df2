// A register: the model and controller of the outline that lists entries with their split lines.
//
// Rows are virtual: the controller keeps the list of entries it was given and answers the view from
// it, with no object per row. A top-level index is an entry; a child index is one of the entry's
// split lines that the smart folder and the filter let through, and its internal pointer names the
// entry. Columns are named by TLMEntryColumn identifiers: the window layout's columns, then the
// virtual "deposit", "debit", "dateCreated" and "dateModified" that the controller adds hidden.
//
// The controller sorts (the header never does), keeps the columns, sort column and direction in the
// account preferences' table of its identifier, and expands again the entries the user left
// expanded. A derived register (the check chooser's, the import preview's) overrides the sort and
// the data answers.
#pragma once

#include "register/TLMRegisterAppearance.h"
#include "register/TLMRegisterCellRoles.h"
#include "register/TLMRegisterRowFacts.h"
#include "model/entries/TLMAccountEntry.h"
#include "widgets/outlines/ZARNOutlineTopRows.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class QVDateFormatter;
class TLMAccountEntryCellDelegate;
class TLMAccountPreferences;
class TLMAccountsDocument;
class TLMFilter;

class TLMAccountEntryOutlineViewController : public QAbstractItemModel, public ZARNOutlineTopRows
{
    Q_OBJECT
public:
    using Entries = QList<std::shared_ptr<TLMAccountEntry>>;
    enum Role {
        ElideModeRole = TLMRegisterCellRoles::ElideModeRole,
        ObliquenessRole = TLMRegisterCellRoles::ObliquenessRole,
        UnderlineRole = TLMRegisterCellRoles::UnderlineRole,
        CheckBoxEnabledRole = TLMRegisterCellRoles::CheckBoxEnabledRole,
    };
    struct Column
    {
        QString identifier;
        QString title;
        // The layout's width; 0 keeps the view's.
        int width = 0;
    };

    explicit TLMAccountEntryOutlineViewController(QObject *parent = nullptr);
    ~TLMAccountEntryOutlineViewController() override;

    // The columns of an account's register as the window lays them out.
    static QList<Column> registerLayoutColumns();
    // The window layout's columns; before the view is attached.
    void setLayoutColumns(const QList<Column> &columns);
    QList<Column> columns() const { return modelColumns; }
    int columnWithIdentifier(const QString &identifier) const;

    // The document whose entries are shown; a locked one shows no rows.
    void setDocument(TLMAccountsDocument *document) { accountsDocument = document; }
    TLMAccountsDocument *document() const { return accountsDocument; }
    // Told when a header click changed the stored view state.
    void setAccountPreferencesChangedHandler(std::function<void()> handler)
    {
        preferencesChanged = std::move(handler);
    }
    // Told of a click on the "cleared" or "taxDeductible" check box of an entry row, with the
    // column's identifier; the handler changes the entry. Without one the boxes do not change.
    using CheckBoxClickHandler = std::function<void(TLMAccountEntry &entry, const QString &column)>;
    void setCheckBoxClickHandler(CheckBoxClickHandler handler) { checkBoxClicked = std::move(handler); }
    void setOutlineView(ZARNOutlineView *view);
    ZARNOutlineView *outlineView() const { return view; }
    // A null identifier stores the empty text.
    void setTableIdentifier(const QString &identifier)
    {
        table = identifier.isNull() ? QString("") : identifier;
    }
    QString tableIdentifier() const { return table; }
    void setAppearance(const TLMRegisterAppearance &appearance);
    const TLMRegisterAppearance &appearance() const { return cellAppearance; }

    void setEntries(const Entries &entries);
    void setAccountPreferences(const std::shared_ptr<TLMAccountPreferences> &preferences);
    void setEntries(const Entries &entries, const std::shared_ptr<TLMAccountPreferences> &preferences);
    // Rows that stand in date order already, with whether each has split lines, as read at the
    // balance revision `revision`: shown as setEntries() shows them, without reading each entry
    // again to learn that.
    void setEntriesInDateOrder(const Entries &entries, uint64_t revision, std::vector<uint8_t> withLines);
    // The comparator the rows were last sorted by, as the stored sort chose it; none while unsorted.
    std::optional<TLMAccountEntry::Comparator> sortOrder() const { return rowOrder; }
    // Lets go of the rows and of the preferences they were shown with. The columns stay as they
    // are: the next preferences arrange them whatever they were.
    void clearEntries();
    const Entries &entries() const { return rows; }
    std::shared_ptr<TLMAccountPreferences> accountPreferences() const { return preferences; }
    // Applied to the split lines shown, the smart folder first; nothing is redrawn.
    void setFilter(std::shared_ptr<TLMFilter> filter) { rowFilter = std::move(filter); }
    void setSmartFolder(std::shared_ptr<TLMFilter> smartFolder) { rowSmartFolder = std::move(smartFolder); }
    TLMAccountEntry::SplitLineItems filterEntrySplitLineItems(const TLMAccountEntry &entry) const;
    std::shared_ptr<TLMFilter> filter() const { return rowFilter; }
    std::shared_ptr<TLMFilter> smartFolder() const { return rowSmartFolder; }
    // The selection from before a filter was applied, kept for the window; nothing is redrawn.
    void setPreFilterSelectedItems(const Entries &items) { preFilterItems = items; }
    const Entries &preFilterSelectedItems() const { return preFilterItems; }

    void addVirtualTableColumns();
    void ReconfigureOutlineView();
    void selectTableColumnWithIdentifier(const QString &identifier);
    // A click on the header of the model column `column`.
    void clickedTableColumn(int column);
    virtual void sortByColumnIdentifier(const QString &identifier, bool descending);
    virtual void sortBy(int32_t code, bool descending);
    // Draws every row again from the entries; the selected entries stay selected where still shown.
    void redraw();
    // Every entry row's cells are drawn again from the entries, keeping rows and selection.
    void reloadData();

    // Takes the entries out of the rows and reloads the view, the entries left open open again;
    // the selection is left as it is.
    void removeEntries(const Entries &entries);
    // Brings the rows to what a refill from the same filter would show after a command added,
    // changed or took out `changed`, without the refill: each leaves its row and, when `shows` lets
    // it through, takes its place among the sorted rows, found by binary search; the rows are drawn
    // again for their running balances. The selection ends as the refill followed by selecting
    // `selected` leaves it. Answers false, changing nothing, where that cannot be exact: rows not
    // known to be in a sort's order, or sorted by running balance, which the change moves.
    bool placeEntries(const Entries &changed,
                      const std::function<bool(const std::shared_ptr<TLMAccountEntry> &)> &shows,
                      const TLMAccountEntry *selected);
    // The visible row of an entry or of a split line (matched by identity); -1 when not shown.
    qint64 rowForItemTest(const TLMAccountEntry *entry,
                          const TLMAccountEntrySplitLineItem *line = nullptr) const;
    // Where the first entry of that identifier stands in the rows; notFound for none.
    static constexpr qint64 notFound = std::numeric_limits<qint64>::max();
    qint64 indexOfEntryWithIdee(const QVUIID &idee) const;
    // The entry made last (the latest creation time, the last row of those); notFound for no rows.
    qint64 indexOfLastEnteredEntry() const;

    // The entry of a visible row, the split line's entry for a split row; null for no row.
    TLMAccountEntry *rowToEntry(qint64 row) const;
    // The picture a drag of the visible `rows` carries: the first entry's account icon, or the
    // picture of several accounts, badged with the number of entries.
    QImage dragImageForRows(const std::vector<qint64> &rows) const;

    // The selection, read from the view (empty without rows or view). Rows are visible rows,
    // positions indexes into `entries`.
    TLMAccountEntry *selectedEntry() const;
    // An entry's row, or a split line's (`line` set, `entry` its entry).
    struct Item
    {
        TLMAccountEntry *entry = nullptr;
        TLMAccountEntrySplitLineItem *line = nullptr;
    };
    // The items of the selected rows, in row order.
    QList<Item> selection() const;
    // The entries whose rows are selected, in row order; split rows add nothing.
    QList<TLMAccountEntry *> selectedEntries() const;
    std::vector<qint64> selectedEntriesRowIndexes() const;
    // The position of the first selected row's entry; 0 for no selection, notFound for a split row.
    qint64 selectedEntryIndex() const;
    QVariantList selectedEntriesIdees() const;

    // Selecting; each stores what it selected in the account preferences.
    void selectRow(qint64 row);
    void selectRows(const std::vector<qint64> &rows);
    // Centres the selection when it is out of sight, animated as `animate` says.
    void centerSelection(bool animate);
    void selectEntryIndex(qint64 position);
    void selectEntryIndexes(std::vector<qint64> positions);
    void selectEntry(const TLMAccountEntry *entry);
    void selectEntries(const QList<const TLMAccountEntry *> &entries);
    // Entries and split line items (as from `selection`); nothing when none is shown, the first
    // position for an empty list.
    void selectItems(const QList<Item> &items);
    void restoreSelectionFromPreferences();
    void scrollToEntry(const TLMAccountEntry *entry);
    // The visible row of the entry at `position`; -1 when it is not shown.
    qint64 rowOfPosition(qint64 position) const;

    // The model.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The entry rows in one call, for the register's layout: only entries with split lines may
    // have children.
    bool writeTopRowIndexes(QModelIndex *first, size_t stride, int from, int count) const override;
    std::vector<int> topRowsThatMayHaveChildren() const override;
    // A check state set on an entry row's check box is a click on it, handed to the handler.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Drags out of the register (TLMAccountEntryOutlineViewControllerDrag.cpp): entry rows may be
    // dragged once a writer is set, and the drag moves the dragged entries, in row order, as the
    // writer puts them on the drag's data; split rows add nothing.
    using DraggedEntriesWriter =
        std::function<void(const QList<TLMAccountEntry *> &entries, QMimeData &data)>;
    void setDraggedEntriesWriter(DraggedEntriesWriter writer) { draggedEntriesWriter = std::move(writer); }
    bool dragsEntries() const { return bool(draggedEntriesWriter); }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    TLMAccountEntry *entryOfIndex(const QModelIndex &index) const;
    TLMAccountEntrySplitLineItem *splitLineItemOfIndex(const QModelIndex &index) const;

protected:
    // The answer for one cell of an entry row or a split row (the other null).
    virtual QVariant entryValue(const TLMAccountEntry &entry, const QString &column, int row, int role) const;
    virtual QVariant splitLineItemValue(const TLMAccountEntrySplitLineItem &item, const QString &column,
                                        int role) const;
    // Whether the column's cells may answer CheckBoxEnabledRole at all ("cleared" and
    // "taxDeductible"); a derived register that gives another column check boxes names it too.
    virtual bool columnMayHoldCheckBoxes(const QString &column) const;

private:
    bool showsRows() const;
    // redraw without keeping the selection, for callers that choose it next.
    void redrawRows();
    // Opens the rows of the entries flagged open in this register's table, after a reset closed them.
    void expandFlaggedRows();
    // The selected entry rows, ascending, without the split rows under them.
    void forEachSelectedEntryRow(const std::function<void(qint64 row, const QModelIndex &item)> &visit) const;
    bool isEntryRowExpanded(int row) const;
    int todayDateNumber() const;
    QString amountText(const TLMAccountEntry &entry, double amount) const;
    // The shared short-date formatter's text of a date number, kept per date: a register shows
    // a few entries a day, and each date's text is drawn again on every paint.
    QString dateText(int32_t dateNumber) const;
    void addVirtualColumn(const QString &identifier, const QString &title, const QString &copyOf, int width);
    void columnDidMove();

    TLMAccountsDocument *accountsDocument = nullptr;
    QPointer<ZARNOutlineView> view;
    TLMAccountEntryCellDelegate *cellDelegate = nullptr;
    Entries rows;
    std::shared_ptr<TLMAccountPreferences> preferences;
    std::shared_ptr<TLMFilter> rowFilter;
    std::shared_ptr<TLMFilter> rowSmartFolder;
    Entries preFilterItems;
    QString table = QStringLiteral("");
    QList<Column> modelColumns;
    TLMRegisterAppearance cellAppearance;
    std::function<void()> preferencesChanged;
    CheckBoxClickHandler checkBoxClicked;
    DraggedEntriesWriter draggedEntriesWriter;
    QMetaObject::Connection columnMoved;
    QMetaObject::Connection headerClicked;
    // Forgets what is kept about the rows' order.
    void rowsChanged();
    // The sort the rows are known to be in: set by sortBy, forgotten when rows come from outside
    // or entries change in place (a changed key may leave its row out of order).
    std::optional<TLMAccountEntry::Comparator> rowOrder;
    int32_t rowOrderCode = 0;
    void expandIfFlagged(int position);
    // One row inserted at or removed from `at`, what is kept about the others kept.
    void rowsMoved(int at, bool inserted);
    // Whether the entry of each row has split lines, read once per change of the rows: the view
    // asks about every row, and a flag beside the others is quicker to read than each entry.
    const std::vector<uint8_t> &rowsWithLines() const
    {
        return rowHasLinesValid ? rowHasLines : readRowsWithLines();
    }
    const std::vector<uint8_t> &readRowsWithLines() const;
    // The rows whose entries have split lines, ascending, read with the flags.
    const std::vector<int> &rowsHavingLines() const
    {
        if (!rowHasLinesValid)
            readRowsWithLines();
        return linesRows;
    }
    // Whether the model column may hold check boxes, kept per column: flags asks it of every row.
    bool columnHoldsCheckBoxes(int column) const
    {
        if (checkBoxColumns.size() != size_t(modelColumns.size()))
            readCheckBoxColumns();
        return checkBoxColumns[size_t(column)];
    }
    void readCheckBoxColumns() const;
    // The flags of any cell, as `flags` answers them when its quick look does not.
    Qt::ItemFlags cellFlags(const QModelIndex &item) const;
    mutable std::vector<uint8_t> checkBoxColumns;
    // Where the entries whose split rows the view asked for stand: the parents of split rows.
    mutable QHash<const TLMAccountEntry *, int> rowOfEntry;
    mutable std::vector<uint8_t> rowHasLines;
    mutable std::vector<int> linesRows;
    mutable bool rowHasLinesValid = false;
    // The order and split lines of the last few lists of rows, read once each.
    mutable TLMRegisterRowFacts rowFacts;
    mutable int today = 0;
    // The texts of dates, and the formatter they were made by (held, so that a formatter made
    // after it is another).
    mutable QHash<int32_t, QString> dateTexts;
    mutable std::shared_ptr<QVDateFormatter> dateTextsFormatter;
    // The last answer of selectedEntries, whose memory the next one reuses.
    mutable QList<TLMAccountEntry *> selectedEntriesList;
};

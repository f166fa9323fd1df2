// The kit's outline view, the base of the register and the accounts list: a tree over any item
// model that shares with ZARNTableView its keys ("ZARNOutlineViewKeyDownNotification" after every
// key), the user's selection changes, hidden columns, header, cell insets, Copy and its drawing
// (ZARNRowDrawing), and adds
// - the outline column (Qt's tree position), which moves to a neighbour when it is hidden; the last
//   shown column cannot be hidden;
// - a saved default column set (order, visibility, widths) that can be restored;
// - disclosure indicators drawn from the delegate's images or the kit's own, left of the first cell,
//   unless the delegate hides an item's marker; the delegate may draw under each row first;
// - the tables' empty text, drawn by the outline itself while it has no rows;
// - expanding or collapsing a set of rows at once (batchExpandOrCollapse), also by an Alt-click in
//   the disclosure band of a selected row, while `selectedRowIndexes` reports that set;
// - Copy with four spaces before the first field for each level of a row;
// - a disabled look: grey text on a light grey ground and disabled scroll bars, restored after;
// - drags whose picture the delegate may give, and auto-expanded rows collapsed after a drop.
// Rows are the visible rows from the top, as ZARNRowDrawingView counts them. The delegate is
// optional and never owned.
#pragma once

#include "widgets/tables/ZARNEmptyStringSource.h"
#include "widgets/tables/ZARNNSTableColumnAdditions.h"
#include "widgets/tables/ZARNRowDrawingView.h"
#include "widgets/tables/ZARNTableColumns.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"
#include "widgets/application/ZARNUserSelection.h"

#include <QHash>
#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>
#include <optional>
#include <vector>

class ZARNNSTableHeaderView;
class ZARNTableCellDelegate;
class ZARNOutlineViewDelegate;

class ZARNOutlineView : public QTreeView,
                        public ZARNDataWidthMeasuring,
                        public ZARNRowDrawingView,
                        public ZARNEmptyStringSource
{
    Q_OBJECT
public:
    // The selection look of a new outline, kept apart from the table's; the launch sets both.
    static constexpr quint32 initialDefaultHighlightStyle = 81;
    static void setDefaultHighlightStyle(quint32 style);
    static quint32 defaultHighlightStyle();

    explicit ZARNOutlineView(QWidget *parent = nullptr);
    ~ZARNOutlineView() override;

    void setModel(QAbstractItemModel *model) override;
    // Qt's reset closes every row: the outline's rows are the model's top rows again.
    void reset() override;
    // While no row is open, nothing is hidden and no row spans, the rows are the model's top rows
    // in order: they are then laid out in one pass that asks each row only whether it can have
    // children, not Qt's walk that asks each row five questions. Any other outline is Qt's.
    void doItemsLayout() override;
    ZARNOutlineViewDelegate *delegate() const { return outlineDelegate; }
    void setDelegate(ZARNOutlineViewDelegate *delegate) { outlineDelegate = delegate; }

    // Rows: the visible rows from the top.
    qint64 numberOfRows() const override;
    QModelIndex itemAtRow(qint64 row) const;
    // The visible row of an item; -1 when it is not shown.
    qint64 rowForItem(const QModelIndex &item) const;
    int levelForRow(qint64 row) const;

    // Selection. While `pretendAllIsSelected`, every row; while a batch expand or collapse runs, its
    // rows; else the rows holding a selected cell. Ascending.
    std::vector<qint64> selectedRowIndexes() const;
    // The visible rows holding a cell of `selection`, ascending.
    std::vector<qint64> rowsOfSelection(const QItemSelection &selection) const;
    // Calls `visit` with each selected row, ascending, as selectedRowIndexes lists them, without
    // making the list; `visit` answers the next row it wants (a row it answers at or below the
    // present one goes on with the next).
    void forEachSelectedRow(const std::function<qint64(qint64 row)> &visit) const;
    // Every visible row as a selection: one range for the top rows and one for the children of
    // each expanded row.
    QItemSelection selectionOfAllRows() const;
    // The whole rows of `rows` (visible rows, ascending) as a selection: a range per run of
    // following model rows under one parent, the children of expanded rows between them or not.
    QItemSelection selectionOfRows(const std::vector<qint64> &rows) const;
    // Select All as the user's own change, which the delegate hears of.
    void selectAllByUser();
    // Selects whole rows (visible rows, ascending), adding them to the selection or replacing it.
    virtual void selectRowIndexes(const std::vector<qint64> &rows, bool extend);
    // Every visible row, in a range per parent rather than Qt's range made again for each row.
    void selectAll() override;
    bool pretendAllIsSelected() const { return pretendAll; }
    void setPretendAllIsSelected(bool pretend);
    const std::optional<std::vector<qint64>> &batchExpandingOrCollapsingSelection() const
    {
        return batchRows;
    }
    const std::optional<std::vector<qint64>> &savedBatchExpandingOrCollapsingSelection() const
    {
        return savedBatchSelection;
    }
    // Expands (or collapses) the items of `rows` directly, laid out once at the end.
    void batchExpandOrCollapse(bool expand, const std::vector<qint64> &rows);

    // Columns.
    ZARNTableColumns &columns() const { return *tableColumnSet; }
    int numberOfColumns() const { return tableColumnSet->count(); }
    QList<ZARNTableColumn *> tableColumns() const { return tableColumnSet->tableColumns(); }
    // The logical index of the column holding the tree.
    int outlineTableColumn() const;
    // Hides the shown column at `column`; the outline moves to a neighbour first when it is the
    // outline column. Nothing for an index outside the columns or the last shown column.
    void hideColumn(int column);
    void hideColumnWithIdentifier(const QString &identifier);
    ZARNTableColumn *hiddenTableColumnWithIdentifier(const QString &identifier) const;
    QList<ZARNTableColumn *> hiddenTableColumns() const { return tableColumnSet->hiddenTableColumns(); }
    void showColumnWithIdentifier(const QString &identifier);
    // Remembers the shown columns, their order and their widths.
    void saveDefaultTableColumns();
    // The saved columns' identifiers; the shown ones when none were saved.
    QStringList defaultTableColumns() const;
    // Brings back the saved columns in their order and widths, hiding every other; the outline
    // column stays when it is among them, else the first saved column takes the tree. Nothing
    // without a saved set.
    void restoreDefaultTableColumns();
    ZARNNSTableHeaderView *tableHeaderView() const;
    // The header's height, to the nearest pixel; the rows are laid out below it at once.
    void setHeaderViewHeight(float height);

    // Drawing.
    quint32 highlightStyle() const override { return outlineHighlightStyle; }
    void setHighlightStyle(quint32 style);
    bool highlightsSelection() const override { return drawsSelection; }
    void setHighlightsSelection(bool highlights);
    bool highlightFollowsIndentation() const { return followsIndentation; }
    void setHighlightFollowsIndentation(bool follows);
    QSizeF cellInset() const override { return inset; }
    void setCellInset(const QSizeF &cellInset);
    QList<QColor> alternatingRowBackgroundColors() const { return rowBackgroundColors; }
    void setAlternatingRowBackgroundColors(const QList<QColor> &colors);
    bool drawRectDisabled() const { return drawingDisabled; }
    void setDrawRectDisabled(bool disabled) { drawingDisabled = disabled; }
    // The texts drawn while the outline has no rows, as the kit's tables show theirs: the styled one
    // as it is, else the plain one grey and bold. Setting one does not redraw.
    QString emptyString() const override { return plainEmptyString; }
    void setEmptyString(const QString &text) { plainEmptyString = text; }
    QString emptyAttributedString() const override { return styledEmptyString; }
    void setEmptyAttributedString(const QString &text) { styledEmptyString = text; }

    // The row drawing's view of the outline.
    Kind rowDrawingKind() const override { return Kind::outline; }
    QAbstractItemView *rowDrawingItemView() const override { return const_cast<ZARNOutlineView *>(this); }
    int numberOfDrawnRows() const override { return int(numberOfRows()); }
    int rowAtViewportY(int y) const override;
    QRectF rectOfRow(int row) const override;
    bool isRowSelected(int row) const override;
    double intercellSpacingHeight() const override { return 0; }
    double rowHeightWithoutSpacing() const override;
    QColor alternatingRowBackgroundColor(bool odd) const override;
    bool usesAlternatingRowBackgroundColors() const override { return alternatingRowColors(); }
    QImage customHighlightImageForRow(int row) override;
    bool highlightsCellContents(const QModelIndex &index, bool selected) const override;
    int shownColumnPosition(int logicalColumn) const override
    {
        return tableColumnSet->position(logicalColumn);
    }
    int numberOfShownColumns() const override { return numberOfColumns(); }
    double highlightIndentationOfRow(int row) const override;

    // Copy.
    quint64 copyToClipboardStyle() const { return copyStyle; }
    void setCopyToClipboardStyle(quint64 style) { copyStyle = style; }
    QString stringFromSelection() const;
    // Replaces the clipboard with the selected rows as plain and tab-separated text; a subclass
    // whose rows are records writes its own data.
    virtual void copy();

    // Keys and editing.
    int returnKeyBehavior() const { return returnBehavior; }
    void setReturnKeyBehavior(int behavior) { returnBehavior = behavior; }
    void deleteBackward();
    // Whether the item's cell in the shown column may be edited: the model's flags allowing it, and
    // then the delegate's answer, or else the column's own flag.
    bool isEditableAtColumn(qint64 column, const QModelIndex &item) const;
    // Starts editing the cell of a visible row, its text selected when `select`; answers whether it
    // did. Editing then moves as in the kit's tables: Return down, Tab and Backtab across.
    bool editColumn(qint64 column, qint64 row, bool select = true);
    bool measuringTableColumnDataWidths() const { return measuring; }
    void setMeasuringTableColumnDataWidths(bool measuringNow) override { measuring = measuringNow; }
    void initDataWidthItemOption(QStyleOptionViewItem *option) const override { initViewItemOption(option); }

    // Drags. Whether rows Qt expanded while hovering a drag are collapsed after an accepted drop (no
    // by default for an outline made in code) and after a failed one (yes).
    void setShouldCollapseAutoExpandedItemsForDeposits(bool collapse) { collapseForDeposits = collapse; }
    void setShouldCollapseAutoExpandedItemsForFailedDeposits(bool collapse)
    {
        collapseForFailedDeposits = collapse;
    }
    bool shouldCollapseAutoExpandedItemsForDeposited(bool deposited) const
    {
        return deposited ? collapseForDeposits : collapseForFailedDeposits;
    }
    bool inDragPrep() const { return dragPrep; }

    // The strip of a row where an Alt-click expands or collapses the selection: 16 points at the
    // row's indentation in the outline column.
    bool isInDisclosureBand(const QPoint &viewportPoint, qint64 row) const;
    // Whether the outline sits on a page that its shown window does not show (the account's
    // register while All Accounts shows): what needs its rows laid out can wait for its showing.
    bool isOnHiddenPage() const { return !isVisible() && window()->isVisible(); }
    // Runs `step` when the outline next shows; a later call replaces it, an empty one drops it.
    void runWhenShown(std::function<void()> step) { stepWhenShown = std::move(step); }

protected:
    // Lay out the header and scroll bars without painting the scroll bars again where they stay.
    void updateGeometries() override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;
    bool viewportEvent(QEvent *event) override;
    // The rows on screen, for any change of the selection.
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

    // Runs a change the user asked for; the delegate hears of it when the selection changed.
    void runAsUserInput(const std::function<void()> &handler);

private:
    void rowsMayHaveChanged() { visibleRowsValid = false; }
    // Paints again what the keyboard focus changes: the frame, and the rows of `before` and the
    // current item.
    void repaintFocusLook(const QModelIndex &before);
    // Runs `layOut`, painting the scroll bars' containers again only where they moved.
    void layOutHoldingScrollBarRepaints(const std::function<void()> &layOut);
    void rebuildVisibleRows() const;
    bool layOutTopRowsInOrder();
    // A visible row's item, model row, parent and level, once the rows are rebuilt. While no row
    // is open they are the root's rows, answered without a list of them.
    size_t shownRowCount() const { return flatRows ? flatRowCount : visibleRows.size(); }
    QModelIndex shownItem(size_t row) const
    {
        return flatRows ? model()->index(int(row), 0, rootIndex()) : visibleRows[row];
    }
    int shownModelRow(size_t row) const { return flatRows ? int(row) : visibleRows[row].row(); }
    QModelIndex shownParent(size_t row) const { return flatRows ? QModelIndex(rootIndex()) : visibleParents[row]; }
    int shownLevel(size_t row) const { return flatRows ? 0 : visibleLevels[row]; }
    // The whole rows that `nextRow` answers (ascending; -1 ends them) as a selection.
    QItemSelection selectionOfRowsFrom(const std::function<qint64()> &nextRow) const;
    void visitRowsOfSelection(const QItemSelection &selection,
                              const std::function<qint64(qint64 row)> &visit) const;
    void saveState();
    void applyEnabledLook(bool enabled);
    bool altClickOnSelectedDisclosure(const QMouseEvent &event, qint64 *row) const;

    // Painting. How much of a painted row the selection holds: none of it, some cells (asked cell
    // by cell), or every cell.
    enum class RowSelection : quint8 { none, partly, whole };
    // What one paint knows: its rows (from the one above the clip to the last in it, each with its
    // item and its selection, found in one pass over the selection rather than once per cell) and
    // the header's visual columns it draws.
    struct PaintedRows
    {
        int first = 0;
        std::vector<QModelIndex> items;
        std::vector<RowSelection> selection;
        int leftColumn = 0;
        int rightColumn = -1;
    };
    void beginPaint(const QRegion &region);
    // The selection of a painted row; nothing outside a paint or its rows.
    std::optional<RowSelection> paintedRowSelection(int row) const;
    // Draws a row cell by cell as QTreeView::drawRow does, but with the paint's selection; false
    // (and nothing drawn) for a row it leaves to Qt.
    bool drawRowCells(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void collapseAutoExpanded(bool deposited);

    ZARNOutlineViewDelegate *outlineDelegate = nullptr;
    ZARNTableColumns *tableColumnSet = nullptr;
    ZARNTableCellDelegate *cellDelegate = nullptr;
    ZARNUserSelection userSelection;
    quint32 outlineHighlightStyle;
    bool drawsSelection = true;
    bool followsIndentation = true;
    bool drawingDisabled = false;
    bool pretendAll = false;
    bool measuring = false;
    bool dragPrep = false;
    bool collapseForDeposits = false;
    bool collapseForFailedDeposits = true;
    quint64 copyStyle = 1;
    int returnBehavior = 1;
    QSizeF inset;
    QList<QColor> rowBackgroundColors;
    QString plainEmptyString;
    QString styledEmptyString;
    std::optional<std::vector<qint64>> batchRows;
    std::optional<std::vector<qint64>> savedBatchSelection;
    // The saved default columns by identifier, in order, and each one's width.
    std::optional<QStringList> defaultColumns;
    QHash<QString, int> defaultColumnWidths;
    // The colours and scroll bar states kept while the outline is disabled.
    std::optional<QPalette> savedPalette;
    bool savedVerticalScrollerEnabled = true;
    bool savedHorizontalScrollerEnabled = true;
    // Rows Qt expanded while a drag hovered over them.
    QList<QPersistentModelIndex> autoExpanded;
    // Whether a row may have been opened since Qt last closed every row (a reset or a new model).
    // Qt says so of each row it opens, so while none was, the shown rows are the root's rows.
    bool anyRowOpened = false;
    // The layout left for the outline's showing: it sits on a page its shown window does not show.
    bool geometriesAwaitShow = false;
    std::function<void()> stepWhenShown;
    // The visible rows and their levels, rebuilt when rows are shown or hidden; while no row is
    // open only their number (the lists stay empty).
    mutable bool flatRows = false;
    mutable size_t flatRowCount = 0;
    mutable std::vector<QModelIndex> visibleRows;
    mutable std::vector<QModelIndex> visibleParents;
    mutable std::vector<int> visibleLevels;
    mutable QHash<QModelIndex, qint64> rowOfItem; // made on first use
    mutable bool visibleRowsValid = false;
    mutable bool rowOfItemValid = false;
    qint64 pendingAltClickRow = -1;
    std::optional<PaintedRows> painted;
    // The item under the mouse as Qt's hover look knows it; its row is left to Qt's drawing.
    QPersistentModelIndex hoveredItem;
};

extern const QString ZARNOutlineViewKeyDownNotification;

// The kit's table view, the list of nearly every window: a table over any item model that adds
// to Qt's view
// - keys: a single Page Up or Page Down scrolls smoothly by a page, Return and the delete keys go
//   first to the delegate, Escape leaves full screen, and every key is announced afterwards
//   ("ZARNTableViewKeyDownNotification");
// - selection callbacks for the changes the user makes, never for those the program makes;
// - hiding and showing columns (a shown column comes back at the right end);
// - Copy of the selected rows as tab-separated text, Paste through the delegate, and Select All, as
//   actions validated like menu items;
// - a grey text over the table while it has no rows;
// - editing that moves down with Return and across cells with Tab and Backtab, skipping cells
//   that cannot be edited and wrapping at the ends;
// - a header that sizes a column to its contents on a double-click at its right edge;
// - its own drawing (ZARNRowDrawing, ZARNTableCellDelegate): alternating row backgrounds also
//   beyond the rows, the selection in the shape and colours of its highlight style with white (bold,
//   shadowed) text, cells inset by `cellInset`, and the marks of a drop on or between rows.
// Rows are the model's rows under the root; columns are counted among the shown columns, left to
// right (see ZARNTableColumns). The delegate is optional and never owned.
#pragma once

#include "foundation/numbers/QVRGBAColor.h"
#include "widgets/tables/ZARNEmptyStringSource.h"
#include "widgets/tables/ZARNNSTableColumnAdditions.h"
#include "widgets/tables/ZARNRowDrawingView.h"
#include "widgets/tables/ZARNTableColumns.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"
#include "widgets/tables/ZARNTableViewEmptyStringOverlayView.h"
#include "widgets/application/ZARNUserSelection.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QPainter;
class ZARNNSTableHeaderView;
class ZARNTableCellDelegate;
class ZARNTableViewDelegate;
struct QVMenuItem;

class ZARNTableView : public QTableView,
                      public ZARNEmptyStringSource,
                      public ZARNDataWidthMeasuring,
                      public ZARNRowDrawingView
{
    Q_OBJECT
public:
    // The selection look of a new table (the drawing reads it): rectangular, bold shadowed text,
    // drawn by the kit. The launch sets it from the preferences.
    static constexpr quint32 initialDefaultHighlightStyle = ZARNTableDefaultHighlight::initialStyle;
    static constexpr quint32 boldHighlightedTextStyle = ZARNTableDefaultHighlight::boldWhiteShadowedText;
    static void setDefaultHighlightStyle(quint32 style);
    static quint32 defaultHighlightStyle();
    // The colour selections are drawn in instead of the system's accent colour
    // (ZARNTableDefaultHighlight): the program's once set, else the user default
    // "tableHighlightColor" (a colour text), read with the first table and at every refresh of the
    // selection colours; nothing means the system's.
    static void setDefaultHighlightColor(const std::optional<QVRGBAColor> &color);
    // The colour text of "tableHighlightColor", read as a colour; nothing without the default.
    static std::optional<QVRGBAColor> highlightColorFromUserDefaults();
    static std::optional<QVRGBAColor> defaultHighlightColor();

    explicit ZARNTableView(QWidget *parent = nullptr);
    ~ZARNTableView() override;

    void setModel(QAbstractItemModel *model) override;

    ZARNTableViewDelegate *delegate() const { return tableDelegate; }
    void setDelegate(ZARNTableViewDelegate *delegate);

    quint32 highlightStyle() const override { return tableHighlightStyle; }
    void setHighlightStyle(quint32 style);

    // Drawing.
    QSizeF cellInset() const override { return inset; }
    void setCellInset(const QSizeF &cellInset);
    // The backgrounds of even and odd rows while `alternatingRowColors()` is on; empty (the
    // default) means the palette's base and alternate base.
    QList<QColor> alternatingRowBackgroundColors() const { return rowBackgroundColors; }
    void setAlternatingRowBackgroundColors(const QList<QColor> &colors);
    // The row drawing's view of the table.
    QAbstractItemView *rowDrawingItemView() const override { return const_cast<ZARNTableView *>(this); }
    int numberOfDrawnRows() const override { return int(numberOfRows()); }
    int rowAtViewportY(int y) const override { return rowAt(y); }
    QRectF rectOfRow(int row) const override;
    bool isRowSelected(int row) const override;
    double intercellSpacingHeight() const override { return showGrid() ? 1 : 0; }
    double rowHeightWithoutSpacing() const override;
    QColor alternatingRowBackgroundColor(bool odd) const override;
    bool usesAlternatingRowBackgroundColors() const override { return alternatingRowColors(); }
    QImage customHighlightImageForRow(int row) override;
    bool highlightsCellContents(const QModelIndex &index, bool selected) const override;
    int shownColumnPosition(int logicalColumn) const override;
    int numberOfShownColumns() const override { return numberOfColumns(); }

    // Columns.
    ZARNTableColumns &columns() const { return *tableColumnSet; }
    int numberOfColumns() const { return tableColumnSet->count(); }
    QList<ZARNTableColumn *> tableColumns() const { return tableColumnSet->tableColumns(); }
    int columnWithIdentifier(const QString &identifier) const;
    // Takes the shown column at `column` out of the table (its sort indicator goes); an index
    // outside the shown columns changes nothing.
    void hideColumn(int column);
    void hideColumnWithIdentifier(const QString &identifier);
    ZARNTableColumn *hiddenTableColumnWithIdentifier(const QString &identifier) const;
    QList<ZARNTableColumn *> hiddenTableColumns() const;
    // Shows a hidden column again, at the right end; nothing for a column that is not hidden.
    void showColumnWithIdentifier(const QString &identifier);
    ZARNTableColumns::AutoresizingStyle columnAutoresizingStyle() const;
    void setColumnAutoresizingStyle(ZARNTableColumns::AutoresizingStyle style);
    ZARNNSTableHeaderView *tableHeaderView() const;
    void setHeaderViewHeight(float height);

    // Copy and paste.
    quint64 copyToClipboardStyle() const { return copyStyle; }
    void setCopyToClipboardStyle(quint64 style);
    // The selected rows as text (ZARNTableTextCopy), under the column titles with style 2.
    QString stringFromSelection() const;
    // Puts the selected rows on the clipboard: what the delegate writes, or else the text as plain
    // text and tab-separated values.
    void copy();
    // Hands the clipboard's data to the delegate, unless it says it cannot take it.
    void paste();
    // Select All as the user's own change, which the delegate hears of.
    void selectAllByUser();
    // Whether the menu item (by its action name: "copy", "paste", "selectAll") may be chosen.
    bool validateMenuItem(const QVMenuItem &item) const;
    QAction *copyAction() const { return copyMenuAction; }
    QAction *pasteAction() const { return pasteMenuAction; }
    QAction *selectAllAction() const { return selectAllMenuAction; }
    // Brings the three actions' enabled states up to date.
    void validateActions();

    // Rows and the empty text.
    qint64 numberOfRows() const override;
    void reloadData();
    void noteNumberOfRowsChanged();
    // Shows the overlay with the empty text while the table has no rows, and removes it otherwise.
    void syncEmptyStringOverlayView();
    ZARNTableViewEmptyStringOverlayView *emptyStringOverlayView() const { return overlay; }
    QString emptyString() const override { return plainEmptyString; }
    void setEmptyString(const QString &text);
    QString emptyAttributedString() const override { return styledEmptyString; }
    void setEmptyAttributedString(const QString &text);

    // Editing. Return with behaviour 1 (the default) moves editing down the column; any other
    // value ends the edit where it is.
    static constexpr int returnMovesEditingDown = 1;
    int returnKeyBehavior() const { return returnBehavior; }
    void setReturnKeyBehavior(int behavior) { returnBehavior = behavior; }
    // Whether the cell may be edited: a shown column and a row of the model, the model's flags
    // allowing it, and then the delegate's answer, or else the column's own flag.
    bool isEditableAtColumn(qint64 column, qint64 row) const;
    // Starts editing an editable cell, its text selected when `select`; answers whether it did.
    bool editColumn(qint64 column, qint64 row, bool select = true);
    // The list-showing editor that told the table it edits a cell (the completing combo box).
    QWidget *editedCell() const { return editedCellWidget; }
    void setEditedCell(QWidget *cell) { editedCellWidget = cell; }
    // A row's text control (ZARNTableRowTextControl) ended its editing with `movement`.
    void textControlDidEndEditing(QWidget *control, int movement);
    // Selects `row` and nothing else, and makes it the current row.
    void selectRowAlone(int row);

    // Asks the delegate about the delete-backward command; its answer is not used.
    void deleteBackward();

    // Measuring columns (ZARNNSTableColumnAdditions): cells are prepared as selected cells while it
    // runs, so that bold selected text fits.
    bool measuringTableColumnDataWidths() const { return measuring; }
    void setMeasuringTableColumnDataWidths(bool measuringNow) override { measuring = measuringNow; }
    // True while Qt makes the picture of the rows a drag carries: they are drawn without highlighted
    // text, which would be white on nothing.
    bool inDragPrep() const { return dragPrep; }
    void initDataWidthItemOption(QStyleOptionViewItem *option) const override { initViewItemOption(option); }
    // Qt's sizing to contents measures as the kit does.
    int sizeHintForColumn(int column) const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;
    void paintEvent(QPaintEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void makeActions();
    // Runs Qt's handling of a mouse or key event as the user's; `pressed` also reports the change
    // as a response to the mouse (a click changes a selection on its press or on its release).
    void runAsUserInput(const std::function<void()> &handler, bool pressed = false);
    void rightMouseDown(QMouseEvent *event);
    bool clicksBlockedByModalWindow() const;
    bool editableAt(const QList<int> &shown, int column, int row) const;
    QModelIndex indexOfEditor(QWidget *editor) const;
    // Where editing goes after an edit of `edited` ended with `movement`; `endEditing` ends the edit
    // (keeping its movement, or committing without moving on).
    void moveEditing(const QModelIndex &edited, int movement, bool listShowing,
                     const std::function<void(bool keepMovement)> &endEditing);
    void refreshOverlayGeometry();
    // Where a drop would go, as the kit marks it: on a row (-1: the whole table) or between two.
    struct DropMark
    {
        bool onRow;
        int row;
        int upperRow;
        int lowerRow;
    };
    std::optional<DropMark> dropMarkAt(int row) const;
    void drawDropMark(QPainter &painter);

    ZARNTableViewDelegate *tableDelegate = nullptr;
    ZARNTableColumns *tableColumnSet = nullptr;
    ZARNUserSelection userSelection;
    QList<QMetaObject::Connection> modelConnections;
    quint32 tableHighlightStyle;
    quint64 copyStyle = 1;
    int returnBehavior = returnMovesEditingDown;
    QString plainEmptyString;
    QString styledEmptyString;
    QPointer<ZARNTableViewEmptyStringOverlayView> overlay;
    QPointer<QWidget> editedCellWidget;
    // The cells of the editors this view opened; few are open at once.
    std::vector<std::pair<QPointer<QWidget>, QPersistentModelIndex>> editorIndexes;
    bool measuring = false;
    bool dragPrep = false;
    QSizeF inset;
    QList<QColor> rowBackgroundColors;
    ZARNTableCellDelegate *cellDelegate = nullptr;
    std::optional<DropMark> dropMark;
    QAction *copyMenuAction = nullptr;
    QAction *pasteMenuAction = nullptr;
    QAction *selectAllMenuAction = nullptr;
};

extern const QString ZARNTableViewKeyDownNotification;

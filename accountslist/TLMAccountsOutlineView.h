// The accounts list's outline: the kit's outline with
// - the cells of smart folders and folders starting where the top-level cells start, their rows
//   indented by nothing (only top-level rows show disclosure indicators);
// - a choice of whether a click may leave no row selected;
// - the keyboard focus taken by a click only on a row that is chosen already, so that choosing a
//   row leaves the keyboard where it was;
// - the keyboard modifiers of the key being handled, which the Delete key's rule reads;
// - a double click reported with its point in the list's coordinates;
// - drags of its own rows within it, which its window validates and makes
//   (TLMAccountsOutlineViewRowDrag.cpp), and of entries from a register onto its rows
//   (TLMAccountsOutlineViewEntryDrop.cpp); other drags are the kit's.
#pragma once

#include "accountslist/TLMAccountsListItem.h"
#include "accountslist/TLMAccountsListRowDropping.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QPointer>

#include <functional>
#include <optional>

class TLMAccountsOutlineView : public ZARNOutlineView
{
    Q_OBJECT
public:
    explicit TLMAccountsOutlineView(QWidget *parent = nullptr);

    bool allowsEmptySelection() const { return emptySelectionAllowed; }
    void setAllowsEmptySelection(bool allows) { emptySelectionAllowed = allows; }
    // Selects the row of the item alone, never extending the selection; an invalid item clears it.
    void selectItem(const QModelIndex &item);
    // None outside the handling of a key.
    Qt::KeyboardModifiers currentKeyModifiers() const { return keyModifiers; }
    // Entries dragged out of a register (TLMAccountsOutlineViewEntryDrop.cpp) are dropped onto the
    // row under the pointer, never between rows; the window says whether that row takes them and
    // takes them. Other drags go on to the outline's own handling.
    using EntryDropHandler = std::function<bool(const TLMAccountsListItem &item, const QMimeData *data)>;
    void setEntryDropHandlers(EntryDropHandler validate, EntryDropHandler accept);

    // Dragging rows within the list: the window that answers, and where the drag of rows now over
    // the list would land (nothing: refused, or no such drag).
    void setRowDropping(TLMAccountsListRowDropping *dropping) { rowDropping = dropping; }
    std::optional<TLMAccountsListDropTarget> rowDropTarget() const { return rowTarget; }
    static bool isRowDrag(const QMimeData *pasteboard);
    // How a drop's source is read: the drag's own source unless tests put another reader in
    // (null goes back to the drag's).
    using DropSourceReader = std::function<QObject *(const QDropEvent &event)>;
    static void setDropSourceReader(DropSourceReader reader);

Q_SIGNALS:
    // A double click, at its point in the list's coordinates (the scrolled content's).
    void doubleAction(const QPoint &point);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startRowDrag();
    void rowDragEnterEvent(QDragEnterEvent *event);
    void rowDragMoveEvent(QDragMoveEvent *event);
    void rowDropEvent(QDropEvent *event);
    void endRowDragHover();
    TLMAccountsListDropTarget proposedRowDrop(const QPoint &viewportPoint) const;
    void showRowDropIndicator();

    // Whether the event carries dragged entries, which the entry handlers answer whole.
    static bool carriesEntries(const QDropEvent *event);
    void entryDragMove(QDragMoveEvent *event);
    void entryDrop(QDropEvent *event);
    EntryDropHandler entryDropValidate;
    EntryDropHandler entryDropAccept;
    QPointer<TLMAccountsListRowDropping> rowDropping;
    std::optional<TLMAccountsListDropTarget> rowTarget;
    QWidget *rowDropIndicator = nullptr;
    bool emptySelectionAllowed = false;
    Qt::KeyboardModifiers keyModifiers = Qt::NoModifier;
    // The widget that had the focus before a click gave it to the list; null otherwise.
    QPointer<QWidget> focusBeforeClick;
    QPointer<QWidget> lastFocusElsewhere;
};

// What a kit table asks the object that runs it: its keys, the user's selection changes, editing
// moves, copy and paste of its rows, and pictures for its selection. Every call is optional: the defaults
// answer nothing (nullopt, or false where the call has no answer of its own), which the table treats as a
// delegate that does not implement the call. Nothing a delegate does may throw into the table: a call that
// throws is logged and counts as not implemented.
#pragma once

#include <optional>

#include <QImage>
#include <QRect>
#include <QtGlobal>

class QMimeData;
class ZARNTableView;
struct ZARNTableColumn;

class ZARNTableViewDelegate
{
public:
    virtual ~ZARNTableViewDelegate() = default;

    // After a click (its press, drag or release) changed the selection.
    virtual void tableViewSelectionDidChangeInResponseToUserInput(ZARNTableView *) {}
    // Before a right click selects the unselected row under the pointer; false keeps the selection.
    virtual std::optional<bool> tableViewShouldSelectRow(ZARNTableView *, qint64 row)
    {
        Q_UNUSED(row);
        return std::nullopt;
    }
    // Return or Enter; true: handled, the table does nothing more with the key.
    virtual std::optional<bool> tableViewReturnKey(ZARNTableView *) { return std::nullopt; }
    // Backspace or Delete; true: handled, the table does nothing more with the key. Asked without
    // a key (deleteBackward), the answer is not used.
    virtual std::optional<bool> tableViewDeleteBackward(ZARNTableView *) { return std::nullopt; }
    // After each selection change the user made with the mouse or the keyboard, once per change;
    // never for a selection the program sets.
    virtual void tableViewUserDidChangeSelection(ZARNTableView *) {}
    // Before Tab moves editing to (column, row) from (fromColumn, fromRow), columns counted among
    // the shown columns; the delegate may change the target.
    virtual void tableViewWillTabToColumn(ZARNTableView *, qint64 &column, qint64 &row, qint64 fromColumn,
                                          qint64 fromRow)
    {
        Q_UNUSED(column);
        Q_UNUSED(row);
        Q_UNUSED(fromColumn);
        Q_UNUSED(fromRow);
    }
    // Whether the cell of `column` in `row` may be edited; without an answer, the column's own flag.
    virtual std::optional<bool> tableViewShouldEditTableColumn(ZARNTableView *, const ZARNTableColumn &column,
                                                               qint64 row)
    {
        Q_UNUSED(column);
        Q_UNUSED(row);
        return std::nullopt;
    }

    // Copy and paste. The table itself never asks the first; delegates validate their own menu
    // items with it.
    virtual std::optional<bool> canAddDataToPasteboard(const QMimeData &pasteboard, ZARNTableView *)
    {
        Q_UNUSED(pasteboard);
        return std::nullopt;
    }
    // Copy: writes the selected rows into `pasteboard`, which the table then puts on the clipboard
    // as it is, adding nothing. Answers true when implemented; the default answers false and the
    // table writes its rows as text.
    virtual bool addDataToPasteboard(QMimeData &pasteboard, ZARNTableView *)
    {
        Q_UNUSED(pasteboard);
        return false;
    }
    // Whether the clipboard holds data this table can take; false disables Paste.
    virtual std::optional<bool> canAddDataFromPasteboard(const QMimeData &pasteboard, ZARNTableView *)
    {
        Q_UNUSED(pasteboard);
        return std::nullopt;
    }
    // Paste: takes the clipboard's data. A payload that does not parse must be ignored whole and
    // answered false; true when it was pasted.
    virtual std::optional<bool> addDataFromPasteboard(const QMimeData &pasteboard, ZARNTableView *)
    {
        Q_UNUSED(pasteboard);
        return std::nullopt;
    }

    // Drawing. A picture that stands for the selection of `row` (and for a drop on it): drawn in the
    // selection's shape in place of its colours and outline. A null image draws the standard way.
    virtual QImage tableViewCustomHighlightImageForRow(ZARNTableView *, qint64 row)
    {
        Q_UNUSED(row);
        return {};
    }
    // Before the table draws `rect` of its viewport.
    virtual void tableViewWillDrawRect(ZARNTableView *, const QRect &rect) { Q_UNUSED(rect); }
};

// A table delegate for the kit's table tests: it counts what the table tells it and answers what
// the test sets (nothing, by default, as a delegate that implements nothing).
#pragma once

#include "widgets/tables/ZARNTableColumn.h"
#include "widgets/tables/ZARNTableViewDelegate.h"

#include <QList>
#include <QMimeData>

#include <functional>

// Stands in for a table's delegate and works in two directions. Callbacks from the table raise
// counters or append to lists, which a test reads after driving the table. Answers come from
// optionals and functions the test fills in beforehand; left alone, they give an empty optional,
// false or a null image. Nothing is reset between callbacks, so counts and lists grow for the life
// of the object.
struct TestTableDelegate : ZARNTableViewDelegate
{
    // One tab step: the cell the table proposes to go to, and the cell it leaves.
    struct Tab
    {
        qint64 column, row, fromColumn, fromRow;
    };

    // Two different callbacks report selection changes. Each has a counter of its own, so a test
    // can tell which of them the table called.
    int userSelectionChanges = 0;
    int pressSelectionChanges = 0;
    int returnKeys = 0;
    int deleteKeys = 0;
    // Called without a check for emptiness, unlike the other functions here, so it needs a
    // callable at all times; assigning nullptr would make the next return key throw
    // std::bad_function_call.
    std::function<std::optional<bool>()> returnAnswer = [] { return std::nullopt; };
    std::optional<bool> deleteAnswer;
    std::optional<bool> selectRowAnswer;
    QList<Tab> tabs;
    // Gets the target by reference, so what it writes to column and row goes back to the table.
    std::function<void(qint64 &column, qint64 &row)> redirectTab;
    std::function<std::optional<bool>(const ZARNTableColumn &, qint64)> shouldEdit;
    std::function<bool(QMimeData &)> writeCopy;
    std::optional<bool> canPaste;
    std::function<std::optional<bool>(const QMimeData &)> pasteData;
    std::function<QImage(qint64 row)> highlightImage;
    QList<QRect> drawnRects;

    void tableViewSelectionDidChangeInResponseToUserInput(ZARNTableView *) override
    {
        ++pressSelectionChanges;
    }
    std::optional<bool> tableViewShouldSelectRow(ZARNTableView *, qint64) override { return selectRowAnswer; }
    std::optional<bool> tableViewReturnKey(ZARNTableView *) override
    {
        ++returnKeys;
        return returnAnswer();
    }
    std::optional<bool> tableViewDeleteBackward(ZARNTableView *) override
    {
        ++deleteKeys;
        return deleteAnswer;
    }
    void tableViewUserDidChangeSelection(ZARNTableView *) override { ++userSelectionChanges; }
    void tableViewWillTabToColumn(ZARNTableView *, qint64 &column, qint64 &row, qint64 fromColumn,
                                  qint64 fromRow) override
    {
        // Recorded before the redirect runs, so tabs holds the table's own proposal and not the
        // changed target.
        tabs.append({column, row, fromColumn, fromRow});
        if (redirectTab)
            redirectTab(column, row);
    }
    std::optional<bool> tableViewShouldEditTableColumn(ZARNTableView *, const ZARNTableColumn &column,
                                                       qint64 row) override
    {
        return shouldEdit ? shouldEdit(column, row) : std::nullopt;
    }
    bool addDataToPasteboard(QMimeData &pasteboard, ZARNTableView *) override
    {
        // With no function set this is false, meaning that nothing was written.
        return writeCopy && writeCopy(pasteboard);
    }
    std::optional<bool> canAddDataFromPasteboard(const QMimeData &, ZARNTableView *) override
    {
        return canPaste;
    }
    std::optional<bool> addDataFromPasteboard(const QMimeData &pasteboard, ZARNTableView *) override
    {
        return pasteData ? pasteData(pasteboard) : std::nullopt;
    }
    QImage tableViewCustomHighlightImageForRow(ZARNTableView *, qint64 row) override
    {
        return highlightImage ? highlightImage(row) : QImage();
    }
    void tableViewWillDrawRect(ZARNTableView *, const QRect &rect) override { drawnRects.append(rect); }
};

/*
 * Passes every table delegate call on to the controller in proxyTarget and returns its answer as
 * it is. The target is checked on each call, so it may be set, changed or cleared between calls;
 * without one, each call answers as the ZARNTableViewDelegate default does: nullopt, false, a null
 * image or nothing. Only the request for a cell widget changes its name on the way, from
 * tableViewViewForTableColumn to viewBasedTableView.
 */
#include "widgets/tables/ZARNTableViewDelegateProxy.h"

QWidget *ZARNTableViewDelegateProxy::tableViewViewForTableColumn(ZARNTableView *table,
                                                                 const ZARNTableColumn &column, qint64 row)
{
    // The target type does not derive from ZARNTableViewViewSource, so a table that casts its
    // delegate to that type finds the proxy. Without a target, null leaves the cell drawn the
    // standard way.
    return proxyTarget ? proxyTarget->viewBasedTableView(table, column, row) : nullptr;
}

void ZARNTableViewDelegateProxy::tableViewSelectionDidChangeInResponseToUserInput(ZARNTableView *table)
{
    if (proxyTarget)
        proxyTarget->tableViewSelectionDidChangeInResponseToUserInput(table);
}

std::optional<bool> ZARNTableViewDelegateProxy::tableViewShouldSelectRow(ZARNTableView *table, qint64 row)
{
    // nullopt is not the same as false here: false would keep the selection on a right click,
    // while nullopt counts as no answer.
    return proxyTarget ? proxyTarget->tableViewShouldSelectRow(table, row) : std::nullopt;
}

std::optional<bool> ZARNTableViewDelegateProxy::tableViewReturnKey(ZARNTableView *table)
{
    return proxyTarget ? proxyTarget->tableViewReturnKey(table) : std::nullopt;
}

std::optional<bool> ZARNTableViewDelegateProxy::tableViewDeleteBackward(ZARNTableView *table)
{
    return proxyTarget ? proxyTarget->tableViewDeleteBackward(table) : std::nullopt;
}

void ZARNTableViewDelegateProxy::tableViewUserDidChangeSelection(ZARNTableView *table)
{
    if (proxyTarget)
        proxyTarget->tableViewUserDidChangeSelection(table);
}

void ZARNTableViewDelegateProxy::tableViewWillTabToColumn(ZARNTableView *table, qint64 &column, qint64 &row,
                                                          qint64 fromColumn, qint64 fromRow)
{
    // Column and row go on by reference, so a target that changes them changes the table's own
    // values; without a target they keep what the table put in.
    if (proxyTarget)
        proxyTarget->tableViewWillTabToColumn(table, column, row, fromColumn, fromRow);
}

std::optional<bool> ZARNTableViewDelegateProxy::tableViewShouldEditTableColumn(ZARNTableView *table,
                                                                               const ZARNTableColumn &column,
                                                                               qint64 row)
{
    return proxyTarget ? proxyTarget->tableViewShouldEditTableColumn(table, column, row) : std::nullopt;
}

std::optional<bool> ZARNTableViewDelegateProxy::canAddDataToPasteboard(const QMimeData &pasteboard,
                                                                       ZARNTableView *table)
{
    return proxyTarget ? proxyTarget->canAddDataToPasteboard(pasteboard, table) : std::nullopt;
}

bool ZARNTableViewDelegateProxy::addDataToPasteboard(QMimeData &pasteboard, ZARNTableView *table)
{
    // False stands both for no target and for a target that does not implement the call; in either
    // case the table writes its rows as text.
    return proxyTarget && proxyTarget->addDataToPasteboard(pasteboard, table);
}

std::optional<bool> ZARNTableViewDelegateProxy::canAddDataFromPasteboard(const QMimeData &pasteboard,
                                                                         ZARNTableView *table)
{
    return proxyTarget ? proxyTarget->canAddDataFromPasteboard(pasteboard, table) : std::nullopt;
}

std::optional<bool> ZARNTableViewDelegateProxy::addDataFromPasteboard(const QMimeData &pasteboard,
                                                                      ZARNTableView *table)
{
    return proxyTarget ? proxyTarget->addDataFromPasteboard(pasteboard, table) : std::nullopt;
}

QImage ZARNTableViewDelegateProxy::tableViewCustomHighlightImageForRow(ZARNTableView *table, qint64 row)
{
    return proxyTarget ? proxyTarget->tableViewCustomHighlightImageForRow(table, row) : QImage();
}

void ZARNTableViewDelegateProxy::tableViewWillDrawRect(ZARNTableView *table, const QRect &rect)
{
    if (proxyTarget)
        proxyTarget->tableViewWillDrawRect(table, rect);
}

// Lets a controller give the cells of view-based tables through a method of another name, so that
// only the tables whose delegate is the proxy are asked for cell widgets, while the controller
// stays the plain delegate of its other tables. Every other delegate call goes to the target
// unchanged: a call the target does not answer is not answered.
#pragma once

#include "widgets/tables/ZARNTableViewDelegate.h"

class QWidget;

// What a kit table asks of a delegate that gives it cell widgets.
class ZARNTableViewViewSource
{
public:
    virtual ~ZARNTableViewViewSource() = default;
    // The widget of the cell (the table takes it); null for a cell drawn the standard way.
    virtual QWidget *tableViewViewForTableColumn(ZARNTableView *table, const ZARNTableColumn &column,
                                                 qint64 row) = 0;
};

// The controller behind a proxy: a table delegate that also makes cell widgets.
class ZARNTableViewDelegateProxyTarget : public ZARNTableViewDelegate
{
public:
    virtual QWidget *viewBasedTableView(ZARNTableView *table, const ZARNTableColumn &column, qint64 row) = 0;
};

class ZARNTableViewDelegateProxy : public ZARNTableViewDelegate, public ZARNTableViewViewSource
{
public:
    ZARNTableViewDelegateProxyTarget *target() const { return proxyTarget; }
    // Not owned.
    void setTarget(ZARNTableViewDelegateProxyTarget *target) { proxyTarget = target; }

    QWidget *tableViewViewForTableColumn(ZARNTableView *table, const ZARNTableColumn &column,
                                         qint64 row) override;

    void tableViewSelectionDidChangeInResponseToUserInput(ZARNTableView *table) override;
    std::optional<bool> tableViewShouldSelectRow(ZARNTableView *table, qint64 row) override;
    std::optional<bool> tableViewReturnKey(ZARNTableView *table) override;
    std::optional<bool> tableViewDeleteBackward(ZARNTableView *table) override;
    void tableViewUserDidChangeSelection(ZARNTableView *table) override;
    void tableViewWillTabToColumn(ZARNTableView *table, qint64 &column, qint64 &row, qint64 fromColumn,
                                  qint64 fromRow) override;
    std::optional<bool> tableViewShouldEditTableColumn(ZARNTableView *table, const ZARNTableColumn &column,
                                                       qint64 row) override;
    std::optional<bool> canAddDataToPasteboard(const QMimeData &pasteboard, ZARNTableView *table) override;
    bool addDataToPasteboard(QMimeData &pasteboard, ZARNTableView *table) override;
    std::optional<bool> canAddDataFromPasteboard(const QMimeData &pasteboard, ZARNTableView *table) override;
    std::optional<bool> addDataFromPasteboard(const QMimeData &pasteboard, ZARNTableView *table) override;
    QImage tableViewCustomHighlightImageForRow(ZARNTableView *table, qint64 row) override;
    void tableViewWillDrawRect(ZARNTableView *table, const QRect &rect) override;

private:
    ZARNTableViewDelegateProxyTarget *proxyTarget = nullptr;
};

// What a view-based kit table asks of a delegate that gives its rows row views (QVTableRowView):
// one per row, made when the row is first painted and kept until the rows change.
#pragma once

#include <QtGlobal>

class QVTableRowView;
class ZARNTableView;

class ZARNTableViewRowViewSource
{
public:
    virtual ~ZARNTableViewRowViewSource() = default;
    // A new row view for `row` (the table takes it), or null for a row drawn the standard way.
    virtual QVTableRowView *tableViewRowViewForRow(ZARNTableView *table, qint64 row) = 0;
};

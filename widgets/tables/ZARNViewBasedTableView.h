// The kit table whose cells are widgets: it keeps the kit table's keys, columns, copy and paste and
// empty text, but draws its rows and selection the standard way rather than the kit's. The widgets
// come from its delegate when the delegate gives cell widgets (ZARNTableViewDelegateProxy): asked
// for every cell of every shown column whenever the model's rows change; a cell without one is
// drawn as a standard cell. A delegate, or a proxy's target, that gives row views
// (ZARNTableViewRowViewSource) has each row's background and selection drawn by the row's view
// (QVTableRowView) instead.
#pragma once

#include "widgets/tables/ZARNTableView.h"

#include <map>
#include <memory>

class QVTableRowView;
class ZARNTableViewRowViewSource;

class ZARNViewBasedTableView : public ZARNTableView
{
    Q_OBJECT
public:
    explicit ZARNViewBasedTableView(QWidget *parent = nullptr);
    ~ZARNViewBasedTableView() override;

    void setModel(QAbstractItemModel *model) override;
    // Asks the delegate for every cell's widget again.
    void reloadCellViews();
    // The row view of a row, asked of the delegate the first time; null when the delegate gives
    // none or for a row outside the model.
    QVTableRowView *rowViewAtRow(int row);

protected:
    // A row view draws its selection across the whole row, also beyond the last column, where the
    // table itself would not draw again when the selection moves.
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void paintEvent(QPaintEvent *event) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;

private:
    // The delegate's row views, or those of the controller behind a proxy delegate.
    ZARNTableViewRowViewSource *rowViewSource() const;
    bool drawsRowViews() const;

    QList<QMetaObject::Connection> rowConnections;
    std::map<int, std::unique_ptr<QVTableRowView>> rowViews;
    ZARNTableViewRowViewSource *rowViewsSource = nullptr; // the source the row views came from
};

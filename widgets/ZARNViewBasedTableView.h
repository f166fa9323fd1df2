// The kit table whose cells are widgets: it keeps the kit table's keys, columns, copy and paste and
// empty text, but draws its rows and selection the standard way rather than the kit's. The widgets
// come from its delegate when the delegate gives cell widgets (ZARNTableViewDelegateProxy): asked
// for every cell of every shown column whenever the model's rows change; a cell without one is
// drawn as a standard cell.
#pragma once

#include "widgets/ZARNTableView.h"

class ZARNViewBasedTableView : public ZARNTableView
{
    Q_OBJECT
public:
    explicit ZARNViewBasedTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // Asks the delegate for every cell's widget again.
    void reloadCellViews();

protected:
    void paintEvent(QPaintEvent *event) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;

private:
    QList<QMetaObject::Connection> rowConnections;
};

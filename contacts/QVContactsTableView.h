// The contacts picker's table: a kit table on which a click in the active window first clears the
// selection, so that clicking the selected row selects it anew and announces it again.
#pragma once

#include "widgets/tables/ZARNTableView.h"

class QVContactsTableView : public ZARNTableView
{
    Q_OBJECT
public:
    using ZARNTableView::ZARNTableView;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

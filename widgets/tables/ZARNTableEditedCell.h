// An editor of a kit table's cell that shows a list (the completing combo box): while its list is
// open, Return picks from the list and editing stays in the same cell. Such an editor tells the
// table when it begins editing (ZARNTableView::setEditedCell).
#pragma once

class ZARNTableEditedCell
{
public:
    virtual ~ZARNTableEditedCell() = default;
    virtual bool isListShowing() const = 0;
};

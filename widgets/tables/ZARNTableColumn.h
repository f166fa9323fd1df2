// What the kit's tables keep about one column of their model beside the header: the name the
// program finds it by, the title that copies of rows start with, the limits that sizing to the
// contents keeps to, and whether its cells may be edited.
#pragma once

#include <QString>
#include <qnamespace.h>

#include <limits>

struct ZARNTableColumn
{
    // The header data of this role names a column (a string); a column without it is named by its
    // model column's number.
    static constexpr int identifierRole = Qt::UserRole;

    QString identifier;
    QString title;
    double minWidth = 10;
    double maxWidth = std::numeric_limits<float>::max();
    // The column's own answer to whether its cells may be edited, when the table's delegate does not
    // answer; the model's flags must allow editing as well.
    bool editable = true;
    // The model column it shows.
    int logicalIndex = -1;
};

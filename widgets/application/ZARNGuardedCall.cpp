// Guarded calls into delegates and models.

#include "widgets/application/ZARNGuardedCall.h"

void ZARNLogGuardedFailure(const char *what, const char *reason)
{
    QVLog(QStringLiteral("%s failed: %s"), what, reason);
}

ZARNModelExtent ZARNModelExtent::of(const QAbstractItemModel &model, const QModelIndex &parent)
{
    // Both counts are read in one guarded call, so if either throws the answer is 0 by 0 and every
    // cell then counts as outside.
    return ZARNGuardedCall("the model's extent", ZARNModelExtent{}, [&] {
        return ZARNModelExtent{model.rowCount(parent), model.columnCount(parent)};
    });
}

void ZARNLogCellOutsideModel(int row, int column, const ZARNModelExtent &extent)
{
    // With 5 rows the last valid row is 4, so row 5 lands here.
    QVLog(QStringLiteral("no cell at row %d, column %d of a model of %d rows and %d columns"), row, column,
          extent.rows, extent.columns);
}

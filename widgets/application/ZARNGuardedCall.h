// Calls from the kit's views into code of the program (delegates, models) run inside Qt's event
// handling, which no exception may cross: a call that throws is logged and answers its fallback,
// and a model read outside the model's rows or columns answers an empty value and a log line.
#pragma once

#include "foundation/diagnostics/QVLog.h"

#include <QAbstractItemModel>
#include <QVariant>

#include <exception>
#include <utility>

void ZARNLogGuardedFailure(const char *what, const char *reason);

template <typename Result, typename Call>
Result ZARNGuardedCall(const char *what, Result fallback, Call &&call)
{
    try {
        return std::forward<Call>(call)();
    } catch (const std::exception &exception) {
        ZARNLogGuardedFailure(what, exception.what());
    } catch (...) {
        ZARNLogGuardedFailure(what, "an exception of no standard type");
    }
    return fallback;
}

template <typename Call> void ZARNGuardedCall(const char *what, Call &&call)
{
    try {
        std::forward<Call>(call)();
    } catch (const std::exception &exception) {
        ZARNLogGuardedFailure(what, exception.what());
    } catch (...) {
        ZARNLogGuardedFailure(what, "an exception of no standard type");
    }
}

// The model's extent under one parent, read once for many cells.
struct ZARNModelExtent
{
    int rows = 0;
    int columns = 0;
    static ZARNModelExtent of(const QAbstractItemModel &model, const QModelIndex &parent);
};

void ZARNLogCellOutsideModel(int row, int column, const ZARNModelExtent &extent);

// The data of a cell, or an empty value (and a log line) for a cell outside `extent` or a model
// that throws. Inline: copies read it for every cell of thousands of rows.
inline QVariant ZARNGuardedModelData(const QAbstractItemModel &model, const QModelIndex &parent, int row,
                                     int column, const ZARNModelExtent &extent, int role = Qt::DisplayRole)
{
    if (row < 0 || row >= extent.rows || column < 0 || column >= extent.columns) {
        ZARNLogCellOutsideModel(row, column, extent);
        return {};
    }
    return ZARNGuardedCall("reading the model", QVariant(),
                           [&] { return model.data(model.index(row, column, parent), role); });
}

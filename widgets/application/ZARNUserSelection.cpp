// The watch connects to the selection model the view has when the event arrives, so that a model
// or selection model replaced meanwhile needs no bookkeeping.

#include "widgets/application/ZARNUserSelection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPointer>

bool ZARNUserSelection::runAsUserInput(const std::function<void()> &handler)
{
    if (depth > 0) {
        handler();
        return false;
    }
    changed = false;
    QMetaObject::Connection watch;
    if (QItemSelectionModel *selection = view.selectionModel())
        watch = QObject::connect(selection, &QItemSelectionModel::selectionChanged,
                                 [this](const QItemSelection &selected, const QItemSelection &deselected) {
                                     if (!selected.isEmpty() || !deselected.isEmpty())
                                         changed = true;
                                 });
    ++depth;
    handler();
    --depth;
    QObject::disconnect(watch);
    return changed;
}

// Pointer lookups in lists of pointers, which may hold null entries; positions count every entry.
#pragma once

#include "foundation/collections/QVNotFound.h"

#include <QList>

template <typename P> qint64 QV_indexOfPointer(const QList<P *> &pointers, const void *pointer)
{
    const qsizetype index = pointers.indexOf(static_cast<P *>(const_cast<void *>(pointer)));
    return index < 0 ? QVNotFound : qint64(index);
}

template <typename P> bool QV_containsPointer(const QList<P *> &pointers, const void *pointer)
{
    return QV_indexOfPointer(pointers, pointer) != QVNotFound;
}

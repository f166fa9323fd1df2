// The keyed archiver's object reference: a property-list value of its own kind, which names an
// object of the archive by its index.
#pragma once

#include <QMetaType>
#include <QtGlobal>

struct QVPropertyListUID
{
    quint64 value = 0;
    bool operator==(const QVPropertyListUID &) const = default;
};
Q_DECLARE_METATYPE(QVPropertyListUID)

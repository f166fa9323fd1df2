// Changing lists in place: inserting many elements, replacing one, and removing many at once. The
// removal that filtering large entry lists relies on works by identity from ten objects up, with a
// sorted table of addresses, so it costs a logarithmic search per element instead of a scan.
#pragma once

#include "foundation/collections/QVNSArrayAdditions.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace QVNSMutableArrayAdditions {

// Inserts `objects` in order from `index`; an index equal to the count appends, a larger one does
// nothing.
template <typename T> void insertObjects(QList<T> &array, const QList<T> &objects, qsizetype index)
{
    if (index < 0 || index > array.size())
        return;
    for (qsizetype i = 0; i < objects.size(); ++i)
        array.insert(index + i, objects.at(i));
}

// Replaces the first element equal to `oldObject`.
template <typename T> void replaceObject(QList<T> &array, const T &oldObject, const T &newObject)
{
    for (T &element : array) {
        if (QVObjectsAreEqual(element, oldObject)) {
            element = newObject;
            return;
        }
    }
}

} // namespace QVNSMutableArrayAdditions

// Keeps the elements for which `remove` is false, in their order, rebuilding the list once.
template <typename T>
void QVRemoveElementsWhere(QList<T> &array, const std::function<bool(const T &)> &remove)
{
    QList<T> kept;
    kept.reserve(array.size());
    for (const T &element : array)
        if (!remove(element))
            kept.append(element);
    array = std::move(kept);
}

namespace QVNSMutableArrayAdditions {

// Removal by identity, three ways to the same result: a set of addresses, a scan of `objects` for
// each element, and the scan applied element by element.
template <QVPointerLike T> void removeObjectsInArray_Optimized2(QList<T> &array, const QList<T> &objects)
{
    QSet<const void *> addresses;
    for (const T &object : objects)
        addresses.insert(QVObjectAddress(object));
    QVRemoveElementsWhere<T>(array, [&](const T &e) { return addresses.contains(QVObjectAddress(e)); });
}

template <QVPointerLike T> void removeObjectsInArray_Optimized3(QList<T> &array, const QList<T> &objects)
{
    QVRemoveElementsWhere<T>(array, [&](const T &e) {
        return QVNSArrayAdditions::containsObjectIdenticalTo(objects, QVObjectAddress(e));
    });
}

template <QVPointerLike T>
void removeObjectsInArray_Optimized_Original(QList<T> &array, const QList<T> &objects)
{
    removeObjectsInArray_Optimized3(array, objects);
}

// Removes the objects of `objects`: fewer than ten by equality, ten or more by identity (a list of
// values has no identity, so values are always removed by equality).
template <typename T> void removeObjectsInArray_Optimized(QList<T> &array, const QList<T> &objects)
{
    if (objects.isEmpty())
        return;
    if constexpr (QVPointerLike<T>) {
        if (objects.size() >= 10) {
            std::vector<const void *> addresses;
            addresses.reserve(size_t(objects.size()));
            for (const T &object : objects)
                addresses.push_back(QVObjectAddress(object));
            std::sort(addresses.begin(), addresses.end(), std::less<const void *>());
            QVRemoveElementsWhere<T>(array, [&](const T &e) {
                return std::binary_search(addresses.begin(), addresses.end(), QVObjectAddress(e),
                                          std::less<const void *>());
            });
            return;
        }
    }
    QVRemoveElementsWhere<T>(array,
                             [&](const T &e) { return QVNSArrayAdditions::containsObjectTest(objects, e); });
}

} // namespace QVNSMutableArrayAdditions

// Operations on lists used all over the program: property-list data of a QVariantList, index
// lookups, identity tests, joining numbers into text, copies and filtering paths by file type.
// Lists of pointers (raw or shared) have identity, the pointer itself, and equality, the pointed-to
// objects' operator== where they have one; lists of values have equality only.
#pragma once

#include "foundation/collections/QVNSIndexSetAdditions.h"
#include "foundation/numbers/QVCheckedNumbers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>

template <typename T>
concept QVPointerLike = std::is_pointer_v<T> || requires(const T &p)
{
    p.get();
    *p;
};

template <QVPointerLike T> const void *QVObjectAddress(const T &object)
{
    if constexpr (std::is_pointer_v<T>)
        return object;
    else
        return object.get();
}

// Equality as the elements report it: identical pointers are equal, and distinct ones are when the
// objects compare equal.
template <typename T> bool QVObjectsAreEqual(const T &a, const T &b)
{
    if constexpr (QVPointerLike<T>) {
        if (QVObjectAddress(a) == QVObjectAddress(b))
            return true;
        if constexpr (requires { *a == *b; })
            return a && b && *a == *b;
        else
            return false;
    } else {
        return a == b;
    }
}

// The integer or floating value of a number element; the integer value of a fraction is its whole
// part, as a cast gives it. A value with no 64-bit whole part (NaN, 1e300) gives 0, logged.
template <typename T> qint64 QVIntegerValue(const T &number)
{
    if constexpr (std::is_same_v<T, QVariant>)
        return QVIntegerFromNumber<qint64>(number, 0, "number");
    else if constexpr (std::is_floating_point_v<T>)
        return QVIntegerFromDouble<qint64>(number, 0, "number");
    else
        return qint64(number);
}
template <typename T> double QVDoubleValue(const T &number)
{
    if constexpr (std::is_same_v<T, QVariant>)
        return number.toDouble();
    else
        return double(number);
}

namespace QVNSArrayAdditions {

// The list or dictionary that XML or binary property-list data holds; nothing when the data is no
// property list or its root is of the other kind. Used as initWithData<QVariantList>(data).
template <typename T> [[nodiscard]] std::optional<T> initWithData(const QByteArray &data);
template <> [[nodiscard]] std::optional<QVariantList> initWithData<QVariantList>(const QByteArray &data);

// The list as XML property-list data; empty when an element has no property-list form.
[[nodiscard]] QByteArray data(const QVariantList &array);

// For each object, the index of the receiver's first equal element; objects it lacks add nothing.
template <typename T> QVIndexSet indexesOfObjects(const QList<T> &array, const QList<T> &objects)
{
    QVIndexSet indexes;
    for (const T &object : objects) {
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (QVObjectsAreEqual(array.at(i), object)) {
                indexes.insert(i);
                break;
            }
        }
    }
    return indexes;
}

// The elements at the indexes, in ascending order. Every index must be below the count; one that is
// not is left out.
template <typename T> QList<T> objectsAtIndexes(const QList<T> &array, const QVIndexSet &indexes)
{
    QList<T> objects;
    for (qint64 index : indexes) {
        Q_ASSERT(index < array.size());
        if (index < array.size())
            objects.append(array.at(qsizetype(index)));
    }
    return objects;
}

// The elements from `index` to the end; empty when the index is not below the count.
template <typename T> QList<T> subarrayFromIndex(const QList<T> &array, qsizetype index)
{
    return index >= 0 && index < array.size() ? array.mid(index) : QList<T>();
}
template <typename T> QList<T> mutableSubarrayFromIndex(const QList<T> &array, qsizetype index)
{
    return subarrayFromIndex(array, index);
}

// The receiver's elements in order without those equal to one of `other`; repeated equal elements
// appear once, at their first place.
template <typename T> QList<T> minusArray(const QList<T> &array, const QList<T> &other)
{
    QList<T> result;
    const auto holds = [](const QList<T> &list, const T &element) {
        return std::any_of(list.begin(), list.end(),
                           [&](const T &e) { return QVObjectsAreEqual(e, element); });
    };
    for (const T &element : array)
        if (!holds(other, element) && !holds(result, element))
            result.append(element);
    return result;
}

template <QVPointerLike T> bool containsObjectIdenticalTo(const QList<T> &array, const void *object)
{
    return std::any_of(array.begin(), array.end(), [&](const T &e) { return QVObjectAddress(e) == object; });
}
template <QVPointerLike T> bool containsObjectIdenticalToTest(const QList<T> &array, const void *object)
{
    return containsObjectIdenticalTo(array, object);
}
template <typename T> bool containsObjectTest(const QList<T> &array, const T &object)
{
    return std::any_of(array.begin(), array.end(), [&](const T &e) { return QVObjectsAreEqual(object, e); });
}

// Joins the strings `block` makes of the elements; a null separator means ",".
template <typename T>
QString componentsWithBlock(const QList<T> &array, const std::function<QString(const T &)> &block,
                            const QString &separator = QString())
{
    QStringList parts;
    parts.reserve(array.size());
    for (const T &element : array)
        parts.append(block(element));
    return parts.join(separator.isNull() ? QStringLiteral(",") : separator);
}

// Each element's integer value as "%ld" would write it, joined; a null separator means ",".
template <typename T>
QString componentsJoinedAsIntegerNumbersSeparatedByString(const QList<T> &array,
                                                          const QString &separator = QString())
{
    return componentsWithBlock<T>(
        array, [](const T &e) { return QString::number(QVIntegerValue(e)); }, separator);
}

// Each element's value with six decimals ("%f"), joined; a null separator means ",".
template <typename T>
QString componentsJoinedAsDoubleNumbersSeparatedByString(const QList<T> &array,
                                                         const QString &separator = QString())
{
    return componentsWithBlock<T>(
        array, [](const T &e) { return QString::number(QVDoubleValue(e), 'f', 6); }, separator);
}

// Copies of nested lists and dictionaries. Qt's containers are values, so a copy shares nothing
// that a change to it could reach; these keep the callers' intent visible.
QVariantList deepCopy(const QVariantList &array);
QVariantList deepMutableCopy(const QVariantList &array);

// The paths, in order, of existing items (files or folders) whose content type (a MIME type) is or inherits
// one of `types`; a type written "audio/*" takes every type of that media type.
QStringList pathsMatchingTypes(const QStringList &paths, const QStringList &types);
// The same for file URLs; other URLs are skipped.
QList<QUrl> URLsMatchingTypes(const QList<QUrl> &urls, const QStringList &types);

} // namespace QVNSArrayAdditions

// What the property-list readers and writers share: which values a property list holds, and the
// bounds every reader keeps so that a small hostile file cannot take unbounded stack, memory or
// time.
#pragma once

#include <QString>
#include <QVariant>

// Arrays and dictionaries nest at most this deep (the root container is level 1), in every reader
// and writer: property lists of both formats and keyed archives.
inline constexpr int QVPropertyListMaxDepth = 512;

// The kinds of value a property list holds, and the Qt types that map to each.
enum class QVPropertyListKind {
    Dictionary, // QVariantMap, QVariantHash
    Array,      // QVariantList, QStringList
    String,     // QString
    Boolean,    // bool
    Integer,    // the signed integer types
    Unsigned,   // the unsigned integer types
    Real,       // double, float
    Data,       // QByteArray
    Date,       // QDateTime
    UID,        // QVPropertyListUID
    None,       // anything else: no property-list form
};

[[nodiscard]] QVPropertyListKind QVPropertyListKindOf(const QVariant &value);

// The writers' reason for refusing a value of kind None.
[[nodiscard]] QString QVPropertyListNoFormError(const QVariant &value);

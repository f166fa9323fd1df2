// Checked readers of the values of account dictionaries, which may come from old files: a value
// of the wrong kind, not finite or out of range reads as none.
#pragma once

#include "foundation/numbers/QVCheckedNumbers.h"

#include <QVariant>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace TLMAccountDictionaryValues {

inline bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The integer value of a number, truncated toward zero.
inline std::optional<int64_t> integerValue(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QVCheckedIntegerFromDouble<int64_t>(value.toDouble());
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const quint64 number = value.toULongLong();
        if (number > quint64(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(number);
    }
    return value.toLongLong();
}

// As integerValue, for a value that must fit 32 bits.
inline std::optional<int32_t> int32Value(const QVariant &value)
{
    const std::optional<int64_t> number = integerValue(value);
    if (!number || *number < std::numeric_limits<int32_t>::min() ||
        *number > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(*number);
}

inline std::optional<double> finiteValue(const QVariant &value)
{
    if (!isNumber(value) || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

} // namespace TLMAccountDictionaryValues

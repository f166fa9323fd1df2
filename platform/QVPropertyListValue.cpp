/*
 * Sorts a QVariant into a property-list kind by its stored type alone, and words the error for
 * values that have none. Nothing is converted and containers are not looked into, so a list
 * holding an unsupported value still counts as an Array.
 */
#include "platform/QVPropertyListValue.h"

#include "platform/QVPropertyListUID.h"

QVPropertyListKind QVPropertyListKindOf(const QVariant &value)
{
    // A declared metatype gets its id at run time, so it cannot be a case label below.
    if (value.metaType() == QMetaType::fromType<QVPropertyListUID>())
        return QVPropertyListKind::UID;
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return QVPropertyListKind::Dictionary;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QVPropertyListKind::Array;
    case QMetaType::QString:
        return QVPropertyListKind::String;
    case QMetaType::Bool:
        return QVPropertyListKind::Boolean;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QVPropertyListKind::Integer;
    // Kept apart from Integer because a quint64 can exceed the largest qint64,
    // 9223372036854775807.
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QVPropertyListKind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return QVPropertyListKind::Real;
    case QMetaType::QByteArray:
        return QVPropertyListKind::Data;
    case QMetaType::QDateTime:
        return QVPropertyListKind::Date;
    default:
        return QVPropertyListKind::None;
    }
}

QString QVPropertyListNoFormError(const QVariant &value)
{
    // An invalid QVariant has no type name, so the word "invalid" stands in for the null pointer.
    return QStringLiteral("a value of type %1 has no property-list form")
        .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "invalid"));
}

// Property lists (XML and binary) as Qt values, over libplist. The one place where property-list
// nodes and QVariant meet: dictionary ↔ QVariantMap, array ↔ QVariantList, string ↔ QString,
// integer ↔ qint64, real ↔ double, boolean ↔ bool, data ↔ QByteArray, date ↔ QDateTime (UTC),
// and the keyed archiver's UID ↔ QVPropertyListUID.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

struct QVPropertyListUID
{
    quint64 value = 0;
    bool operator==(const QVPropertyListUID &) const = default;
};
Q_DECLARE_METATYPE(QVPropertyListUID)

// Reads an XML or binary property list. An invalid QVariant when the data does not parse;
// `error` (may be null) then says why.
QVariant QVPropertyListFromData(const QByteArray &data, QString *error = nullptr);

// Writes a property list. Empty data when the value holds something a property list cannot
// (an invalid QVariant, or a type outside the list above); `error` then says which.
QByteArray QVPropertyListXMLData(const QVariant &value, QString *error = nullptr);
QByteArray QVPropertyListBinaryData(const QVariant &value, QString *error = nullptr);

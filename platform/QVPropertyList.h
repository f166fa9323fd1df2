// Property lists (XML and binary) as Qt values: dictionary ↔ QVariantMap, array ↔ QVariantList,
// string ↔ QString, integer ↔ qint64, real ↔ double, boolean ↔ bool, data ↔ QByteArray, date ↔
// QDateTime (UTC, to the millisecond, years 1 to 9999), and the keyed archiver's UID ↔
// QVPropertyListUID. The readers take files from outside (old documents, preferences, a peer) and
// keep bounds on nesting and on how far shared objects expand, so that no input costs more than a
// few times its size; numbers are read and written with a decimal point whatever the locale.
// Files are read whole and written either in place or atomically (a new file written beside the
// old one and renamed over it).
#pragma once

#include "platform/QVPropertyListUID.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// Reads an XML or binary property list. An invalid QVariant when the data does not parse or passes
// a reader's bound (QVBinaryPropertyListReader.h, QVXMLPropertyListReader.h); `error` (may be
// null) then says why.
[[nodiscard]] QVariant QVPropertyListFromData(const QByteArray &data, QString *error = nullptr);

// Writes a property list. Empty data when the value holds something a property list cannot
// (an invalid QVariant, a type outside the list above, a date outside its years, nesting deeper
// than the readers take; in XML also a string holding NUL or another character XML cannot carry);
// `error` then says which.
[[nodiscard]] QByteArray QVPropertyListXMLData(const QVariant &value, QString *error = nullptr);
[[nodiscard]] QByteArray QVPropertyListBinaryData(const QVariant &value, QString *error = nullptr);

// Reads the property list stored in the file at `path`; an invalid QVariant when the file cannot be
// read or does not hold a property list.
[[nodiscard]] QVariant QVPropertyListFromFile(const QString &path, QString *error = nullptr);

// Writes `data` to the file at `path`. Fails when a file exists there and is not writable, or when
// its folder is not writable. In place, the file is truncated and written in one block (a failure
// may leave it truncated); atomically, the data goes to a new file beside it that replaces the old
// one only once every byte is written and flushed, so a failure leaves the old file as it was.
[[nodiscard]] bool QVWriteDataToFile(const QByteArray &data, const QString &path, bool atomically,
                                     QString *error = nullptr);

// Writes `value` as an XML property list with QVWriteDataToFile; false when it has no
// property-list form.
[[nodiscard]] bool QVPropertyListWriteXMLToFile(const QVariant &value, const QString &path, bool atomically,
                                                QString *error = nullptr);

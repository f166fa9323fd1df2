// Keyed archives of property-list values: the binary property list with "$archiver", "$version",
// "$top" and "$objects", in which containers, dates and mutable strings and data are dictionaries
// that name their class through a "$class" reference and refer to their members by UID. Only the
// property-list value classes are read (dictionaries, arrays, strings, numbers, booleans, data,
// dates); an archive that names any other class reads as nothing, so a stored or received blob can
// never make the program build anything but plain values.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// The archive of `rootObject` (a QVariantMap, QVariantList, QString, number, bool, QByteArray or
// QDateTime, nested freely); empty data when it holds anything else.
[[nodiscard]] QByteArray QVKeyedArchiveDataWithRootObject(const QVariant &rootObject,
                                                          QString *error = nullptr);

// The root object of an archive; an invalid QVariant, with the reason in `error` for the caller to
// log, when the data is no keyed archive, names a class outside the property-list value classes, or
// refers to objects that are missing or that contain themselves.
[[nodiscard]] QVariant QVKeyedArchiveObjectWithData(const QByteArray &data, QString *error = nullptr);

// Dictionaries (string keys) as property-list data and files, and their copies.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace QVNSDictionaryAdditions {

// See QVNSArrayAdditions.h: initWithData<QVariantMap>(data).
template <typename T> [[nodiscard]] std::optional<T> initWithData(const QByteArray &data);
template <> [[nodiscard]] std::optional<QVariantMap> initWithData<QVariantMap>(const QByteArray &data);

// The dictionary as XML property-list data; empty when a value has no property-list form.
[[nodiscard]] QByteArray data(const QVariantMap &dictionary);

// Writes the dictionary's XML property-list data to `path`. Fails when there is no data, when an
// existing file there or its folder is not writable, or when the write fails. In place, a failure
// may leave the file truncated; atomically, a complete new file is written beside the old one and
// renamed over it, so a failure leaves the old file as it was.
[[nodiscard]] bool writeToFile2(const QVariantMap &dictionary, const QString &path, bool atomically);

// Copies of nested dictionaries: values already, so a copy shares nothing a change could reach.
QVariantMap deepCopy(const QVariantMap &dictionary);
QVariantMap deepMutableCopy(const QVariantMap &dictionary);

} // namespace QVNSDictionaryAdditions

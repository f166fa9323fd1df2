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
// existing file there or its folder is not writable, or when the write fails. Either way the file is
// written atomically (QVNSFileManagerAdditions::writeDataAtomicallyToPath): a complete new file,
// synced, renamed over the old one, so a failure leaves the old file as it was; `atomically` no
// longer changes anything, as writing in place could leave a truncated file.
[[nodiscard]] bool writeToFile2(const QVariantMap &dictionary, const QString &path, bool atomically);

// Copies of nested dictionaries: values already, so a copy shares nothing a change could reach.
QVariantMap deepCopy(const QVariantMap &dictionary);
QVariantMap deepMutableCopy(const QVariantMap &dictionary);

} // namespace QVNSDictionaryAdditions

// Extended attributes of files and folders, by URL. The plain copy of the file operations copies
// them too, so they stand apart from the file manager's other additions, which build on that copy.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace QVNSFileManagerAdditions {

[[nodiscard]] QStringList extendedAttributeNamesOfItemAtURL(const QUrl &url);
[[nodiscard]] QByteArray extendedAttribute(const QString &name, const QUrl &url);
// Creates the attribute; fails when it exists already.
[[nodiscard]] bool setExtendedAttribute(const QByteArray &data, const QString &name, const QUrl &url);
[[nodiscard]] bool removeExtendedAttribute(const QString &name, const QUrl &url);
[[nodiscard]] bool removeExtendedAttributesFromItemAtURL(const QUrl &url);
[[nodiscard]] bool copyExtendedAttributesFromItemAtURL(const QUrl &source, const QUrl &destination);
[[nodiscard]] bool replaceExtendedAttributesOfItemAtURL(const QUrl &target, const QUrl &source);

} // namespace QVNSFileManagerAdditions

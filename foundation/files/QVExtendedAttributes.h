// Extended attributes of files and folders, by URL. The plain copy of the file operations copies
// them too, so they stand apart from the file manager's other additions, which build on that copy.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace QVNSFileManagerAdditions {

QStringList extendedAttributeNamesOfItemAtURL(const QUrl &url);
QByteArray extendedAttribute(const QString &name, const QUrl &url);
// Creates the attribute; fails when it exists already.
bool setExtendedAttribute(const QByteArray &data, const QString &name, const QUrl &url);
bool removeExtendedAttribute(const QString &name, const QUrl &url);
bool removeExtendedAttributesFromItemAtURL(const QUrl &url);
bool copyExtendedAttributesFromItemAtURL(const QUrl &source, const QUrl &destination);
bool replaceExtendedAttributesOfItemAtURL(const QUrl &target, const QUrl &source);

} // namespace QVNSFileManagerAdditions

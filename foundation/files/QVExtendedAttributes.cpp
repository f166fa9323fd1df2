/*
 * Lists, reads, creates and removes extended attributes through the system's xattr calls, and
 * builds the bulk removal, copy and replacement from those single steps. The calls used here
 * follow symbolic links, so a link's target is what they read and change. Failures come back as an
 * empty result or false, without a reason. The bulk operations stop at the first failure and do
 * not undo what they have already done.
 */
#include "foundation/files/QVExtendedAttributes.h"

#include "foundation/collections/QVNSDataAdditions.h"

#include <QFile>

#include <sys/xattr.h>

namespace QVNSFileManagerAdditions {

namespace {

// A URL that names no local file gives an empty path, which every call below refuses.
QByteArray nativeName(const QUrl &url)
{
    return QFile::encodeName(url.isLocalFile() ? url.toLocalFile() : QString());
}

} // namespace

QStringList extendedAttributeNamesOfItemAtURL(const QUrl &url)
{
    const QByteArray path = nativeName(url);
    // With no buffer the call only reports the size needed. Zero (no attributes) and -1 (an error)
    // both give an empty list.
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    if (size <= 0)
        return {};
    QByteArray buffer(size, '\0');
    const ssize_t read = ::listxattr(path.constData(), buffer.data(), size_t(buffer.size()));
    if (read <= 0)
        return {};
    // The list may have shrunk since it was measured, so the unused tail is cut off. If it grew,
    // the second call fails and the result is empty.
    buffer.truncate(read);
    QStringList names;
    // Each length counts the closing NUL: "user.a" has length 7, of which 6 bytes are the name.
    for (const auto &[location, length] : QVNSDataAdditions::nullTerminatedStringRanges(buffer))
        names.append(QString::fromUtf8(buffer.constData() + location, length - 1));
    return names;
}

QByteArray extendedAttribute(const QString &name, const QUrl &url)
{
    const QByteArray path = nativeName(url), key = name.toUtf8();
    const ssize_t size = ::getxattr(path.constData(), key.constData(), nullptr, 0);
    // A missing attribute, an unreadable one and one with an empty value all look the same to the
    // caller.
    if (size <= 0)
        return {};
    QByteArray value(size, '\0');
    // The value may change between the two reads; a different length means it did.
    if (::getxattr(path.constData(), key.constData(), value.data(), size_t(size)) != size)
        return {};
    return value;
}

bool setExtendedAttribute(const QByteArray &data, const QString &name, const QUrl &url)
{
    return ::setxattr(nativeName(url).constData(), name.toUtf8().constData(), data.constData(),
                      size_t(data.size()), XATTR_CREATE) == 0;
}

bool removeExtendedAttribute(const QString &name, const QUrl &url)
{
    return ::removexattr(nativeName(url).constData(), name.toUtf8().constData()) == 0;
}

bool removeExtendedAttributesFromItemAtURL(const QUrl &url)
{
    // The names are collected before the first removal, so removing attributes does not disturb
    // the loop.
    for (const QString &name : extendedAttributeNamesOfItemAtURL(url)) {
        if (!removeExtendedAttribute(name, url))
            return false;
    }
    return true;
}

bool copyExtendedAttributesFromItemAtURL(const QUrl &source, const QUrl &destination)
{
    for (const QString &name : extendedAttributeNamesOfItemAtURL(source)) {
        if (!setExtendedAttribute(extendedAttribute(name, source), name, destination))
            return false;
    }
    return true;
}

bool replaceExtendedAttributesOfItemAtURL(const QUrl &target, const QUrl &source)
{
    // Removal comes first because setExtendedAttribute refuses a name that exists already; if it
    // fails, nothing is copied. The two URLs must name different items, or the removal would leave
    // nothing to copy.
    return removeExtendedAttributesFromItemAtURL(target) &&
           copyExtendedAttributesFromItemAtURL(source, target);
}

} // namespace QVNSFileManagerAdditions

// Property-list data of lists, copies and filtering paths by file type.

#include "foundation/collections/QVNSArrayAdditions.h"

#include "platform/QVPropertyList.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace QVNSArrayAdditions {

// The data is parsed into a QVariant first and the root's type then decides, so an empty root list
// still gives a value while a dictionary root gives nothing.
template <> std::optional<QVariantList> initWithData<QVariantList>(const QByteArray &data)
{
    const QVariant value = QVPropertyListFromData(data);
    // The exact type is tested before converting because toList() answers an empty list for a type
    // it cannot convert, which would look like a genuine empty list.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

QByteArray data(const QVariantList &array)
{
    return QVPropertyListXMLData(array);
}

// Returning the argument only shares its storage; Qt detaches the copy when either side is first
// written, so the cost of copying is paid then.
QVariantList deepCopy(const QVariantList &array)
{
    return array;
}

QVariantList deepMutableCopy(const QVariantList &array)
{
    return array;
}

namespace {

bool fileMatchesTypes(const QString &path, const QStringList &types)
{
    // An item that is not there has no type to read; a folder has one ("inode/directory").
    if (!QFileInfo::exists(path))
        return false;
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path);
    if (!type.isValid())
        return false;
    for (const QString &wanted : types) {
        if (wanted.endsWith(QLatin1String("/*")) ? type.name().startsWith(wanted.chopped(1))
                                                 : type.inherits(wanted))
            return true;
    }
    return false;
}

} // namespace

QStringList pathsMatchingTypes(const QStringList &paths, const QStringList &types)
{
    QStringList matching;
    for (const QString &path : paths)
        if (fileMatchesTypes(path, types))
            matching.append(path);
    return matching;
}

QList<QUrl> URLsMatchingTypes(const QList<QUrl> &urls, const QStringList &types)
{
    QList<QUrl> matching;
    // The scheme is tested first because toLocalFile() gives an empty path for other URLs. The
    // original URL is kept, not one rebuilt from the path.
    for (const QUrl &url : urls)
        if (url.isLocalFile() && fileMatchesTypes(url.toLocalFile(), types))
            matching.append(url);
    return matching;
}

} // namespace QVNSArrayAdditions

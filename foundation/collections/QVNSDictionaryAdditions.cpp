// Property-list data and files of dictionaries, and their copies.

#include "foundation/collections/QVNSDictionaryAdditions.h"

#include "foundation/files/QVNSFileManagerAdditions.h"
#include "platform/QVPropertyList.h"

#include <QFileInfo>

namespace QVNSDictionaryAdditions {

template <> std::optional<QVariantMap> initWithData<QVariantMap>(const QByteArray &data)
{
    const QVariant value = QVPropertyListFromData(data);
    // toMap() would turn an unsuitable root into an empty map, so the type is checked first to
    // tell that from an empty dictionary.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

QByteArray data(const QVariantMap &dictionary)
{
    return QVPropertyListXMLData(dictionary);
}

bool writeToFile2(const QVariantMap &dictionary, const QString &path, bool)
{
    const QByteArray contents = data(dictionary);
    const QFileInfo info(path);
    // Renaming over a file needs no write permission on the file itself, so a read-only one is
    // refused here explicitly. A path with no file yet passes, since isWritable() is false for it
    // too.
    if (contents.isEmpty() || (info.exists() && !info.isWritable()))
        return false;
    // No error object is passed, so callers learn only that the write failed.
    return QVNSFileManagerAdditions::writeDataAtomicallyToPath(contents, path, nullptr);
}

QVariantMap deepCopy(const QVariantMap &dictionary)
{
    return dictionary;
}

QVariantMap deepMutableCopy(const QVariantMap &dictionary)
{
    return dictionary;
}

} // namespace QVNSDictionaryAdditions

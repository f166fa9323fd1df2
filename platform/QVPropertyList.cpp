#include "platform/QVPropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <limits>
#include <memory>
#include <plist/plist.h>

namespace {

// 1 January 2001 00:00:00 UTC, the epoch of property-list dates, in Unix seconds.
constexpr qint64 kReferenceDateSecs = 978307200;

using PlistPtr = std::unique_ptr<void, decltype(&plist_free)>;

QVariant toVariant(plist_t node, int depth)
{
    if (!node || depth > 512)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(value, depth + 1));
            free(key);
        }
        free(iter);
        return map;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(int(count));
        for (uint32_t i = 0; i < count; ++i)
            list.append(toVariant(plist_array_get_item(node, i), depth + 1));
        return list;
    }
    case PLIST_STRING: {
        char *text = nullptr;
        plist_get_string_val(node, &text);
        const QString result = QString::fromUtf8(text ? text : "");
        free(text);
        return result;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Negative integers are stored as their 64-bit two's complement.
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        const QByteArray result(bytes, qsizetype(length));
        free(bytes);
        return result;
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        return QDateTime::fromMSecsSinceEpoch((kReferenceDateSecs + seconds) * 1000 + micros / 1000, Qt::UTC);
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue(QVPropertyListUID{value});
    }
    default:
        return {};
    }
}

[[nodiscard]] plist_t fromVariant(const QVariant &value, QString *error, int depth)
{
    if (depth > 512) {
        if (error)
            *error = QStringLiteral("nested too deeply");
        return nullptr;
    }
    if (value.metaType() == QMetaType::fromType<QVPropertyListUID>())
        return plist_new_uid(value.value<QVPropertyListUID>().value);
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t item = fromVariant(it.value(), error, depth + 1);
            if (!item) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
        }
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant &element : value.toList()) {
            plist_t item = fromVariant(element, error, depth + 1);
            if (!item) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, item);
        }
        return array;
    }
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 msecs = value.toDateTime().toMSecsSinceEpoch() - kReferenceDateSecs * 1000;
        const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        return plist_new_date(int32_t(seconds), int32_t((msecs - seconds * 1000) * 1000));
    }
    default:
        if (error)
            *error = QStringLiteral("a value of type %1 has no property-list form")
                         .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "invalid"));
        return nullptr;
    }
}

} // namespace

QVariant QVPropertyListFromData(const QByteArray &data, QString *error)
{
    if (error)
        error->clear();
    if (data.isEmpty() || data.size() > std::numeric_limits<int32_t>::max()) {
        if (error)
            *error = QStringLiteral("no property-list data");
        return {};
    }
    plist_t root = nullptr;
    if (plist_is_binary(data.constData(), uint32_t(data.size())))
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    else
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    if (!root) {
        if (error)
            *error = QStringLiteral("the data is not a property list");
        return {};
    }
    PlistPtr owner(root, plist_free);
    return toVariant(root, 0);
}

QByteArray QVPropertyListXMLData(const QVariant &value, QString *error)
{
    plist_t root = fromVariant(value, error, 0);
    if (!root)
        return {};
    PlistPtr owner(root, plist_free);
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    const QByteArray result(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return result;
}

QByteArray QVPropertyListBinaryData(const QVariant &value, QString *error)
{
    plist_t root = fromVariant(value, error, 0);
    if (!root)
        return {};
    PlistPtr owner(root, plist_free);
    char *bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    const QByteArray result(bin, qsizetype(length));
    plist_to_bin_free(bin);
    return result;
}

QVariant QVPropertyListFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return QVPropertyListFromData(file.readAll(), error);
}

bool QVWriteDataToFile(const QByteArray &data, const QString &path, bool atomically, QString *error)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if ((info.exists() && !info.isWritable()) || !folder.isDir() || !folder.isWritable()) {
        if (error)
            *error = QStringLiteral("%1 is not writable").arg(path);
        return false;
    }
    if (!atomically) {
        QFile file(path);
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             file.write(data) == data.size() && file.flush();
        if (!written && error)
            *error = file.errorString();
        return written;
    }
    // The new file is written beside the old one (same file system, so the rename is atomic) and
    // renamed over it only after the whole of it has been written and synced.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool QVPropertyListWriteXMLToFile(const QVariant &value, const QString &path, bool atomically, QString *error)
{
    const QByteArray data = QVPropertyListXMLData(value, error);
    if (data.isEmpty())
        return false;
    return QVWriteDataToFile(data, path, atomically, error);
}

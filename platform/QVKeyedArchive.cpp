#include "platform/QVKeyedArchive.h"

#include "platform/QVPropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <optional>

namespace {

const QString kArchiver = QStringLiteral("NSKeyedArchiver");
constexpr qint64 kVersion = 100000;
constexpr int kMaxDepth = 512;
// 1 January 2001 00:00:00 UTC, the epoch of archived dates, in Unix milliseconds.
constexpr qint64 kReferenceDateMSecs = 978307200000;

// The class names that may appear in an archive, with the class chain written for each.
const QHash<QString, QStringList> &valueClasses()
{
    static const QHash<QString, QStringList> classes{
        {"NSDictionary", {"NSDictionary", "NSObject"}},
        {"NSMutableDictionary", {"NSMutableDictionary", "NSDictionary", "NSObject"}},
        {"NSArray", {"NSArray", "NSObject"}},
        {"NSMutableArray", {"NSMutableArray", "NSArray", "NSObject"}},
        {"NSString", {"NSString", "NSObject"}},
        {"NSMutableString", {"NSMutableString", "NSString", "NSObject"}},
        {"NSData", {"NSData", "NSObject"}},
        {"NSMutableData", {"NSMutableData", "NSData", "NSObject"}},
        {"NSDate", {"NSDate", "NSObject"}},
        {"NSNumber", {"NSNumber", "NSValue", "NSObject"}},
    };
    return classes;
}

bool isUID(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QVPropertyListUID>();
}

class Encoder
{
public:
    QVariantList objects{QStringLiteral("$null")};
    QString error;

    [[nodiscard]] std::optional<QVPropertyListUID> encode(const QVariant &value, int depth)
    {
        if (depth > kMaxDepth) {
            error = QStringLiteral("nested too deeply");
            return std::nullopt;
        }
        switch (value.typeId()) {
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return encodeDictionary(value.toMap(), depth);
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return encodeArray(value.toList(), depth);
        case QMetaType::QDateTime: {
            const double time = double(value.toDateTime().toMSecsSinceEpoch() - kReferenceDateMSecs) / 1000.0;
            return append(QVariantMap{{"NS.time", time}, {"$class", classReference("NSDate")}});
        }
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            // Strings, data, numbers and booleans are stored as they are.
            return append(value);
        default:
            error = QStringLiteral("a value of type %1 cannot be archived")
                        .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "invalid"));
            return std::nullopt;
        }
    }

private:
    QHash<QString, QVPropertyListUID> classUIDs;

    QVPropertyListUID append(const QVariant &object)
    {
        objects.append(object);
        return QVPropertyListUID{quint64(objects.size() - 1)};
    }

    QVariant classReference(const QString &name)
    {
        auto found = classUIDs.constFind(name);
        if (found == classUIDs.constEnd()) {
            const QVariantMap description{{"$classname", name},
                                          {"$classes", QVariant(valueClasses().value(name))}};
            found = classUIDs.insert(name, append(description));
        }
        return QVariant::fromValue(*found);
    }

    [[nodiscard]] std::optional<QVPropertyListUID> encodeArray(const QVariantList &list, int depth)
    {
        // The container's slot comes first, as the platform's archiver numbers them.
        const QVPropertyListUID uid = append(QVariant());
        QVariantList members;
        for (const QVariant &element : list) {
            const auto member = encode(element, depth + 1);
            if (!member)
                return std::nullopt;
            members.append(QVariant::fromValue(*member));
        }
        objects[qsizetype(uid.value)] =
            QVariantMap{{"NS.objects", members}, {"$class", classReference("NSArray")}};
        return uid;
    }

    [[nodiscard]] std::optional<QVPropertyListUID> encodeDictionary(const QVariantMap &map, int depth)
    {
        const QVPropertyListUID uid = append(QVariant());
        QVariantList keys;
        QVariantList members;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto key = encode(it.key(), depth + 1);
            const auto member = key ? encode(it.value(), depth + 1) : std::nullopt;
            if (!member)
                return std::nullopt;
            keys.append(QVariant::fromValue(*key));
            members.append(QVariant::fromValue(*member));
        }
        objects[qsizetype(uid.value)] = QVariantMap{
            {"NS.keys", keys}, {"NS.objects", members}, {"$class", classReference("NSDictionary")}};
        return uid;
    }
};

class Decoder
{
public:
    explicit Decoder(const QVariantList &objects) : objects(objects) {}
    QString error;

    // The value of the object that `reference` names; nullopt when it cannot be read. UID 0 (the
    // archiver's nil) gives an invalid QVariant.
    [[nodiscard]] std::optional<QVariant> decode(const QVariant &reference, int depth)
    {
        if (!isUID(reference))
            return fail(QStringLiteral("a member is not an object reference"));
        const quint64 index = reference.value<QVPropertyListUID>().value;
        if (index == 0)
            return QVariant();
        if (index >= quint64(objects.size()))
            return fail(QStringLiteral("object %1 does not exist").arg(index));
        if (const auto found = decoded.constFind(index); found != decoded.constEnd())
            return *found;
        if (depth > kMaxDepth || open.contains(index))
            return fail(QStringLiteral("object %1 contains itself or is nested too deeply").arg(index));
        const QVariant &object = objects.at(qsizetype(index));
        if (object.typeId() != QMetaType::QVariantMap) {
            if (isUID(object) || object.typeId() == QMetaType::QVariantList)
                return fail(QStringLiteral("object %1 is not a value").arg(index));
            return object;
        }
        open.insert(index);
        const std::optional<QVariant> result = decodeInstance(object.toMap(), depth);
        open.remove(index);
        if (result)
            decoded.insert(index, *result);
        return result;
    }

private:
    const QVariantList &objects;
    // Objects being decoded (a reference back to one is a cycle), and those done: an object that
    // many others share is decoded once, so a small archive cannot cost exponential time.
    QSet<quint64> open;
    QHash<quint64, QVariant> decoded;

    [[nodiscard]] std::nullopt_t fail(const QString &message)
    {
        if (error.isEmpty())
            error = message;
        return std::nullopt;
    }

    [[nodiscard]] std::optional<QVariant> decodeInstance(const QVariantMap &instance, int depth)
    {
        const QVariant classReference = instance.value("$class");
        if (!isUID(classReference) ||
            classReference.value<QVPropertyListUID>().value >= quint64(objects.size()))
            return fail(QStringLiteral("an object has no class"));
        const QString className = objects.at(qsizetype(classReference.value<QVPropertyListUID>().value))
                                      .toMap()
                                      .value("$classname")
                                      .toString();
        if (className == "NSDictionary" || className == "NSMutableDictionary")
            return decodeDictionary(instance, depth);
        if (className == "NSArray" || className == "NSMutableArray")
            return decodeArray(instance.value("NS.objects"), depth);
        if (className == "NSDate") {
            const QVariant time = instance.value("NS.time");
            if (time.typeId() != QMetaType::Double && time.typeId() != QMetaType::LongLong)
                return fail(QStringLiteral("a date has no time"));
            return QDateTime::fromMSecsSinceEpoch(kReferenceDateMSecs + qRound64(time.toDouble() * 1000.0),
                                                  Qt::UTC);
        }
        if (className == "NSString" || className == "NSMutableString")
            return plainMember(instance.value("NS.string"), QMetaType::QString);
        if (className == "NSData" || className == "NSMutableData")
            return plainMember(instance.value("NS.data"), QMetaType::QByteArray);
        return fail(QStringLiteral("an object of class %1 cannot be read").arg(className));
    }

    [[nodiscard]] std::optional<QVariant> plainMember(const QVariant &member, int typeId)
    {
        if (member.typeId() == typeId)
            return member;
        return fail(QStringLiteral("a string or data object has no contents"));
    }

    [[nodiscard]] std::optional<QVariant> decodeArray(const QVariant &members, int depth)
    {
        if (members.typeId() != QMetaType::QVariantList)
            return fail(QStringLiteral("an array has no members"));
        QVariantList list;
        for (const QVariant &member : members.toList()) {
            const auto element = decode(member, depth + 1);
            if (!element)
                return std::nullopt;
            if (element->isValid())
                list.append(*element);
        }
        return list;
    }

    [[nodiscard]] std::optional<QVariant> decodeDictionary(const QVariantMap &instance, int depth)
    {
        const QVariant keys = instance.value("NS.keys");
        const QVariant members = instance.value("NS.objects");
        if (keys.typeId() != QMetaType::QVariantList || members.typeId() != QMetaType::QVariantList ||
            keys.toList().size() != members.toList().size())
            return fail(QStringLiteral("a dictionary's keys and values do not match"));
        QVariantMap map;
        const QVariantList keyList = keys.toList();
        const QVariantList memberList = members.toList();
        for (qsizetype i = 0; i < keyList.size(); ++i) {
            const auto key = decode(keyList.at(i), depth + 1);
            if (!key)
                return std::nullopt;
            if (key->typeId() != QMetaType::QString)
                return fail(QStringLiteral("a dictionary key is not a string"));
            const auto value = decode(memberList.at(i), depth + 1);
            if (!value)
                return std::nullopt;
            if (value->isValid())
                map.insert(key->toString(), *value);
        }
        return map;
    }
};

// The first class named anywhere in the archive, as an object's class or in its class chain, that
// is not a property-list value class (or their common bases), or a null string. The whole archive
// is checked, whether or not the root reaches the object.
QString foreignClassName(const QVariantList &objects)
{
    static const QSet<QString> known = [] {
        QSet<QString> names;
        for (auto it = valueClasses().cbegin(); it != valueClasses().cend(); ++it)
            for (const QString &name : it.value())
                names.insert(name);
        return names;
    }();
    for (const QVariant &object : objects) {
        const QVariantMap map = object.toMap();
        if (!map.contains("$classname") && !map.contains("$classes"))
            continue;
        const QString name = map.value("$classname").toString();
        if (!valueClasses().contains(name))
            return name.isEmpty() ? QStringLiteral("(unnamed)") : name;
        for (const QVariant &base : map.value("$classes").toList())
            if (!known.contains(base.toString()))
                return base.toString();
    }
    return {};
}

} // namespace

QByteArray QVKeyedArchiveDataWithRootObject(const QVariant &rootObject, QString *error)
{
    if (error)
        error->clear();
    Encoder encoder;
    const auto root = encoder.encode(rootObject, 0);
    if (!root) {
        if (error)
            *error = encoder.error;
        return {};
    }
    const QVariantMap archive{{"$archiver", kArchiver},
                              {"$version", kVersion},
                              {"$top", QVariantMap{{"root", QVariant::fromValue(*root)}}},
                              {"$objects", encoder.objects}};
    return QVPropertyListBinaryData(archive, error);
}

QVariant QVKeyedArchiveObjectWithData(const QByteArray &data, QString *error)
{
    QString reason;
    const QVariantMap archive = QVPropertyListFromData(data, &reason).toMap();
    const QVariant objects = archive.value("$objects");
    const QVariantMap top = archive.value("$top").toMap();
    QVariant result;
    if (reason.isEmpty() && (archive.value("$archiver").toString() != kArchiver ||
                             objects.typeId() != QMetaType::QVariantList || !top.contains("root")))
        reason = QStringLiteral("the data is no keyed archive");
    if (reason.isEmpty()) {
        const QString foreign = foreignClassName(objects.toList());
        if (!foreign.isNull())
            reason = QStringLiteral("the archive names the class %1").arg(foreign);
    }
    if (reason.isEmpty()) {
        const QVariantList objectList = objects.toList();
        Decoder decoder(objectList);
        const auto root = decoder.decode(top.value("root"), 0);
        if (root && root->isValid())
            result = *root;
        else
            reason =
                decoder.error.isEmpty() ? QStringLiteral("the archive has no root object") : decoder.error;
    }
    if (error)
        *error = reason;
    return result;
}

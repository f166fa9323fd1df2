/*
 * Turns a tree of plain values into the flat object table of a keyed archive, and such a table
 * back into a tree. Writing gives each value a slot in the table and lets containers name their
 * members by slot number; the finished table is then written as a binary property list. Reading
 * runs in stages, each only if the one before found no fault: parse, check the outer keys, check
 * every class named in the table, then follow references from the root. Both directions limit
 * nesting to the same depth, and a failure anywhere gives up the whole result.
 */
#include "platform/QVKeyedArchive.h"

#include "platform/QVPropertyList.h"
#include "platform/QVPropertyListDate.h"
#include "platform/QVPropertyListValue.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <optional>

namespace {

// Written into each archive and required when reading one.
const QString kArchiver = QStringLiteral("NSKeyedArchiver");
constexpr qint64 kVersion = 100000;

// The class names that may appear in an archive, with the class chain written for each.
const QHash<QString, QStringList> &valueClasses()
{
    // The table serves both directions. The encoder writes these chains, and classError accepts
    // only the keys as class names and only the chain entries as bases. A new entry passes that
    // check but still needs its own branch in decodeInstance to be readable; NSNumber has none, as
    // the encoder stores numbers directly.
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

// The type must match exactly, so a plain integer is not taken for a reference.
bool isUID(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QVPropertyListUID>();
}

// Flattens one value tree into the object table. Each value is added anew even if an equal one is
// there already; only class descriptions are shared. After a failure the table is incomplete and
// must be thrown away.
class Encoder
{
public:
    // Slot 0 stands for nil, so no real value gets UID 0.
    QVariantList objects{QStringLiteral("$null")};
    QString error;

    // Adds the value and all it contains to the table and returns its slot. The depth is the
    // number of containers around it; on failure the error is set and nullopt passes up through
    // every caller.
    [[nodiscard]] std::optional<QVPropertyListUID> encode(const QVariant &value, int depth)
    {
        switch (value.typeId()) {
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            // The outermost container has depth 0, so exactly QVPropertyListMaxDepth nested
            // containers still fit. Values that are not containers are not limited here.
            if (depth >= QVPropertyListMaxDepth) {
                error = QStringLiteral("nested too deeply");
                return std::nullopt;
            }
            if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
                return encodeArray(value.toList(), depth);
            // A hash becomes a sorted map first, so its entries are written in key order.
            return encodeDictionary(value.toMap(), depth);
        case QMetaType::QDateTime:
            // The class reference is evaluated before the append, so for a lone date the class
            // description takes slot 1 and the date slot 2.
            if (const auto time = QVPropertyListReferenceSeconds(value.toDateTime()))
                return append(QVariantMap{{"NS.time", *time}, {"$class", classReference("NSDate")}});
            error = QStringLiteral("a date is invalid or lies outside years 1 to 9999");
            return std::nullopt;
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
            // An invalid QVariant has no type name, hence the substitute word.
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

    // Adds a class description the first time its name is needed and gives the same UID from then
    // on.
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
            // Members take their slots while the container's own slot still holds an empty
            // placeholder.
            const auto member = encode(element, depth + 1);
            if (!member)
                return std::nullopt;
            members.append(QVariant::fromValue(*member));
        }
        // The slot is found by index because the members may have made the list reallocate. The
        // right side is evaluated first, so the class description it may append cannot disturb the
        // slot either. A list holding "a" gives slot 1 for the array, 2 for "a" and 3 for the
        // class.
        objects[qsizetype(uid.value)] =
            QVariantMap{{"NS.objects", members}, {"$class", classReference("NSArray")}};
        return uid;
    }

    [[nodiscard]] std::optional<QVPropertyListUID> encodeDictionary(const QVariantMap &map, int depth)
    {
        const QVPropertyListUID uid = append(QVariant());
        QVariantList keys;
        QVariantList members;
        // Keys and members are filled in step, since the reader pairs them by position. A map of
        // "k" to 5 takes slot 1 for itself, 2 for "k", 3 for 5 and 4 for the class.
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

// Rebuilds values by following references through the table, calling itself for members of
// containers. It keeps a reference to the list it is given, which must outlive it.
class Decoder
{
public:
    explicit Decoder(const QVariantList &objects) : objects(objects) {}
    QString error;

    // A decoded object, with the number of arrays and dictionaries nested in it (itself included).
    struct Decoded
    {
        QVariant value;
        int depth = 0;
    };

    // The object that `reference` names, `depth` containers down; nullopt when it cannot be read.
    // UID 0 (the archiver's nil) gives an invalid QVariant.
    [[nodiscard]] std::optional<Decoded> decode(const QVariant &reference, int depth)
    {
        if (!isUID(reference))
            return fail(QStringLiteral("a member is not an object reference"));
        const quint64 index = reference.value<QVPropertyListUID>().value;
        // Nil is no error here: containers leave it out, and only a nil root makes the read fail.
        if (index == 0)
            return Decoded{};
        if (index >= quint64(objects.size()))
            return fail(QStringLiteral("object %1 does not exist").arg(index));
        // This comes before the cycle test, and an object still being decoded is not in it. No
        // depth test is needed for a finished object, because each container around it adds that
        // object's depth to its own and is checked below.
        if (const auto found = decoded.constFind(index); found != decoded.constEnd())
            return *found;
        // A plain value may sit at exactly the maximum depth, hence the strict comparison. A
        // container there gets through, but makes the outermost count one too many and fails
        // below.
        if (depth > QVPropertyListMaxDepth || open.contains(index))
            return fail(QStringLiteral("object %1 contains itself or is nested too deeply").arg(index));
        const QVariant &object = objects.at(qsizetype(index));
        // Values stored directly need no class and are returned as they are. A bare list or
        // reference in the table is refused, since arrays must come as instances with a class.
        if (object.typeId() != QMetaType::QVariantMap) {
            if (isUID(object) || object.typeId() == QMetaType::QVariantList)
                return fail(QStringLiteral("object %1 is not a value").arg(index));
            return Decoded{object, 0};
        }
        open.insert(index);
        const std::optional<Decoded> result = decodeInstance(object.toMap(), depth);
        // Cleared once the object is finished, so two members may refer to the same object without
        // it looking like a cycle.
        open.remove(index);
        // An object read once is shared wherever it is referred to again, so its whole depth is
        // checked here, not only the part below the place it was first reached from.
        if (result && result->depth > QVPropertyListMaxDepth)
            return fail(QStringLiteral("object %1 is nested too deeply").arg(index));
        // Failures need not be remembered, because the first one ends the whole decoding.
        if (result)
            decoded.insert(index, *result);
        return result;
    }

private:
    const QVariantList &objects;
    // Objects being decoded (a reference back to one is a cycle), and those done: an object that
    // many others share is decoded once, so a small archive cannot cost exponential time.
    QSet<quint64> open;
    QHash<quint64, Decoded> decoded;

    // Keeps only the first message, which names the actual cause. The return type lets callers
    // fail and return in one statement.
    [[nodiscard]] std::nullopt_t fail(const QString &message)
    {
        if (error.isEmpty())
            error = message;
        return std::nullopt;
    }

    [[nodiscard]] std::optional<Decoded> decodeInstance(const QVariantMap &instance, int depth)
    {
        // A missing "$class" gives an invalid QVariant, which is not a reference and so fails the
        // test.
        const QVariant classReference = instance.value("$class");
        if (!isUID(classReference) ||
            classReference.value<QVPropertyListUID>().value >= quint64(objects.size()))
            return fail(QStringLiteral("an object has no class"));
        // If the slot holds something other than a map, toMap gives an empty one, and the missing
        // name is caught below. This also covers a class reference to slot 0.
        const QVariant className = objects.at(qsizetype(classReference.value<QVPropertyListUID>().value))
                                       .toMap()
                                       .value("$classname");
        if (className.typeId() != QMetaType::QString)
            return fail(QStringLiteral("an object's class has no name"));
        // Only the name itself picks the branch; the class chain is not consulted.
        const QString name = className.toString();
        if (name == "NSDictionary" || name == "NSMutableDictionary")
            return decodeDictionary(instance, depth);
        if (name == "NSArray" || name == "NSMutableArray")
            return decodeArray(instance.value("NS.objects"), depth);
        if (name == "NSDate")
            return decodeDate(instance.value("NS.time"));
        if (name == "NSString" || name == "NSMutableString")
            return plainMember(instance.value("NS.string"), QMetaType::QString);
        if (name == "NSData" || name == "NSMutableData")
            return plainMember(instance.value("NS.data"), QMetaType::QByteArray);
        return fail(QStringLiteral("an object of class %1 cannot be read").arg(name));
    }

    [[nodiscard]] std::optional<Decoded> decodeDate(const QVariant &time)
    {
        if (time.typeId() != QMetaType::Double && time.typeId() != QMetaType::LongLong)
            return fail(QStringLiteral("a date has no time"));
        const auto date = QVPropertyListDateWithReferenceSeconds(time.toDouble());
        if (!date)
            return fail(QStringLiteral("a date is not a number or lies outside years 1 to 9999"));
        return Decoded{*date, 0};
    }

    [[nodiscard]] std::optional<Decoded> plainMember(const QVariant &member, int typeId)
    {
        // Compared by exact type, since QVariant would otherwise turn a number into a string
        // without complaint.
        if (member.typeId() == typeId)
            return Decoded{member, 0};
        return fail(QStringLiteral("a string or data object has no contents"));
    }

    [[nodiscard]] std::optional<Decoded> decodeArray(const QVariant &members, int depth)
    {
        if (members.typeId() != QMetaType::QVariantList)
            return fail(QStringLiteral("an array has no members"));
        // An empty array already counts as one level.
        Decoded result{QVariantList(), 1};
        QVariantList list;
        for (const QVariant &member : members.toList()) {
            const auto element = decode(member, depth + 1);
            if (!element)
                return std::nullopt;
            // Nil members are dropped, so the list can be shorter than the archived one: 1, nil, 2
            // is read as 1, 2.
            if (element->value.isValid())
                list.append(element->value);
            // The deepest member decides: beside plain values, a member of depth 3 makes this
            // array 4 deep.
            result.depth = qMax(result.depth, element->depth + 1);
        }
        result.value = list;
        return result;
    }

    [[nodiscard]] std::optional<Decoded> decodeDictionary(const QVariantMap &instance, int depth)
    {
        const QVariant keys = instance.value("NS.keys");
        const QVariant members = instance.value("NS.objects");
        // Keys and values are paired by index below, so the lists must be equally long.
        if (keys.typeId() != QMetaType::QVariantList || members.typeId() != QMetaType::QVariantList ||
            keys.toList().size() != members.toList().size())
            return fail(QStringLiteral("a dictionary's keys and values do not match"));
        Decoded result{QVariantMap(), 1};
        QVariantMap map;
        const QVariantList keyList = keys.toList();
        const QVariantList memberList = members.toList();
        for (qsizetype i = 0; i < keyList.size(); ++i) {
            const auto key = decode(keyList.at(i), depth + 1);
            if (!key)
                return std::nullopt;
            // This also refuses a nil key, whose QVariant has no type.
            if (key->value.typeId() != QMetaType::QString)
                return fail(QStringLiteral("a dictionary key is not a string"));
            const auto value = decode(memberList.at(i), depth + 1);
            if (!value)
                return std::nullopt;
            // A nil value leaves its key out of the map, and if a key occurs twice the later value
            // replaces the earlier.
            if (value->value.isValid())
                map.insert(key->value.toString(), value->value);
            result.depth = qMax(result.depth, value->depth + 1);
        }
        result.value = map;
        return result;
    }
};

// Why the classes the archive names may not be read: the first class named anywhere, as an
// object's class or in its class chain, that is not a property-list value class (or their common
// bases), or a class description whose names are not strings; a null string when every one may be
// read. The whole archive is checked, whether or not the root reaches the object.
QString classError(const QVariantList &objects)
{
    // Includes bases such as NSObject and NSValue, which may stand in a chain but are not accepted
    // as an object's own class.
    static const QSet<QString> known = [] {
        QSet<QString> names;
        for (auto it = valueClasses().cbegin(); it != valueClasses().cend(); ++it)
            for (const QString &name : it.value())
                names.insert(name);
        return names;
    }();
    for (const QVariant &object : objects) {
        const QVariantMap map = object.toMap();
        // Either key marks a class description, so one that lacks the other is refused as
        // malformed. An archived dictionary with such a key is not mistaken for one, as its keys
        // are separate string objects.
        if (!map.contains("$classname") && !map.contains("$classes"))
            continue;
        const QVariant name = map.value("$classname");
        const QVariant chain = map.value("$classes");
        if (name.typeId() != QMetaType::QString || chain.typeId() != QMetaType::QVariantList)
            return QStringLiteral("the archive holds a malformed class description");
        if (!valueClasses().contains(name.toString()))
            return QStringLiteral("the archive names the class %1").arg(name.toString());
        for (const QVariant &base : chain.toList()) {
            if (base.typeId() != QMetaType::QString)
                return QStringLiteral("the archive holds a malformed class description");
            if (!known.contains(base.toString()))
                return QStringLiteral("the archive names the class %1").arg(base.toString());
        }
    }
    return {};
}

} // namespace

// Encodes the tree first, because the outer map needs both the root's UID and the completed table.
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
    // Data that fails to parse, or whose top level is not a map, gives an empty map here. In the
    // second case the "$archiver" test then supplies the reason.
    const QVariantMap archive = QVPropertyListFromData(data, &reason).toMap();
    const QVariant objects = archive.value("$objects");
    const QVariantMap top = archive.value("$top").toMap();
    QVariant result;
    if (reason.isEmpty() && (archive.value("$archiver").toString() != kArchiver ||
                             objects.typeId() != QMetaType::QVariantList || !top.contains("root")))
        reason = QStringLiteral("the data is no keyed archive");
    // Runs before any object is decoded, so an archive that names a refused class builds no
    // values.
    if (reason.isEmpty())
        reason = classError(objects.toList());
    if (reason.isEmpty()) {
        // Named rather than passed directly, because the decoder keeps only a reference and a
        // temporary would be destroyed too early.
        const QVariantList objectList = objects.toList();
        Decoder decoder(objectList);
        const auto root = decoder.decode(top.value("root"), 0);
        // A nil root decodes without an error message, so that case gets its own reason.
        if (root && root->value.isValid())
            result = root->value;
        else
            reason =
                decoder.error.isEmpty() ? QStringLiteral("the archive has no root object") : decoder.error;
    }
    // Also assigned on success, where the empty reason clears whatever the caller's string held.
    if (error)
        *error = reason;
    return result;
}

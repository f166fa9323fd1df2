#include "platform/QVBinaryPropertyListWriter.h"

#include "platform/QVPropertyListDate.h"
#include "platform/QVPropertyListUID.h"
#include "platform/QVPropertyListValue.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

namespace {

void appendBigEndian(QByteArray &data, quint64 value, int size)
{
    char bytes[8];
    for (int i = 0; i < size; ++i)
        bytes[i] = char((value >> ((size - 1 - i) * 8)) & 0xff);
    data.append(bytes, size);
}

// The fewest bytes, of 1, 2, 4 or 8, that hold `value`.
int byteCount(quint64 value)
{
    return value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffff ? 4 : 8;
}

// The encoders append an object's bytes to `object`.
void appendInteger(QByteArray &object, quint64 value, bool isSigned)
{
    if (isSigned && qint64(value) < 0) {
        object.append(char(0x13));
        appendBigEndian(object, value, 8);
    } else if (value > quint64(std::numeric_limits<qint64>::max())) {
        // Unsigned values past the signed range take 16 bytes, the value in the lower half.
        object.append(char(0x14));
        appendBigEndian(object, 0, 8);
        appendBigEndian(object, value, 8);
    } else {
        const int size = byteCount(value);
        object.append(char(0x10 | std::countr_zero(unsigned(size))));
        appendBigEndian(object, value, size);
    }
}

// A marker of kind `kind` with `count` members, bytes or characters.
void appendMarker(QByteArray &object, int kind, qsizetype count)
{
    if (count < 15) {
        object.append(char(kind << 4 | int(count)));
        return;
    }
    object.append(char(kind << 4 | 0xf));
    appendInteger(object, quint64(count), false);
}

void appendDouble(QByteArray &object, int marker, double value)
{
    object.append(char(marker));
    appendBigEndian(object, std::bit_cast<quint64>(value), 8);
}

void appendString(QByteArray &object, const QString &text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        appendMarker(object, 0x5, text.size());
        for (QChar c : text)
            object.append(char(c.unicode()));
        return;
    }
    appendMarker(object, 0x6, text.size());
    for (QChar c : text)
        appendBigEndian(object, c.unicode(), 2);
}

class Writer
{
public:
    QString error;

    // The index of the object written for `value`, `depth` containers down.
    [[nodiscard]] std::optional<quint64> add(const QVariant &value, int depth)
    {
        switch (QVPropertyListKindOf(value)) {
        case QVPropertyListKind::Dictionary:
        case QVPropertyListKind::Array:
            return addContainer(value, depth);
        case QVPropertyListKind::String:
            appendString(leaf(), value.toString());
            return addLeaf();
        case QVPropertyListKind::Boolean:
            leaf().append(value.toBool() ? char(0x09) : char(0x08));
            return addLeaf();
        case QVPropertyListKind::Integer:
            appendInteger(leaf(), quint64(value.toLongLong()), true);
            return addLeaf();
        case QVPropertyListKind::Unsigned:
            appendInteger(leaf(), value.toULongLong(), false);
            return addLeaf();
        case QVPropertyListKind::Real:
            appendDouble(leaf(), 0x23, value.toDouble());
            return addLeaf();
        case QVPropertyListKind::Data: {
            const QByteArray data = value.toByteArray();
            QByteArray &object = leaf();
            appendMarker(object, 0x4, data.size());
            object.append(data);
            return addLeaf();
        }
        case QVPropertyListKind::Date:
            if (const auto seconds = QVPropertyListReferenceSeconds(value.toDateTime())) {
                appendDouble(leaf(), 0x33, *seconds);
                return addLeaf();
            }
            error = QStringLiteral("a date is invalid or lies outside years 1 to 9999");
            return std::nullopt;
        case QVPropertyListKind::UID: {
            const quint64 uid = value.value<QVPropertyListUID>().value;
            const int size = byteCount(uid);
            QByteArray &object = leaf();
            object.append(char(0x80 | (size - 1)));
            appendBigEndian(object, uid, size);
            return addLeaf();
        }
        case QVPropertyListKind::None:
            break;
        }
        error = QVPropertyListNoFormError(value);
        return std::nullopt;
    }

    [[nodiscard]] QByteArray data() const
    {
        const int referenceSize = byteCount(quint64(objects.size()));
        QByteArray data("bplist00");
        qsizetype size = 8 + 32;
        for (const Object &object : objects)
            size += object.bytes.size() + object.references.size() * referenceSize + 8;
        data.reserve(size);
        QList<quint64> offsets;
        offsets.reserve(objects.size());
        for (const Object &object : objects) {
            offsets.append(quint64(data.size()));
            data.append(object.bytes);
            for (quint64 reference : object.references)
                appendBigEndian(data, reference, referenceSize);
        }
        const quint64 tableOffset = quint64(data.size());
        const int offsetSize = byteCount(tableOffset);
        for (quint64 offset : offsets)
            appendBigEndian(data, offset, offsetSize);
        data.append(QByteArray(6, '\0'));
        data.append(char(offsetSize));
        data.append(char(referenceSize));
        appendBigEndian(data, quint64(objects.size()), 8);
        appendBigEndian(data, 0, 8);
        appendBigEndian(data, tableOffset, 8);
        return data;
    }

private:
    struct Object
    {
        QByteArray bytes;
        // A container's members (a dictionary's keys, then its values).
        QList<quint64> references;
    };
    QList<Object> objects;
    // Leaves written so far, by their bytes: equal ones are written once.
    QHash<QByteArray, quint64> leaves;
    // A leaf is encoded here and looked up before it is kept: in a long list most leaves (the
    // dictionaries' keys, flags, small numbers) are written already, and cost no allocation then.
    QByteArray scratch;
    // The dictionaries' keys, by their text.
    QHash<QString, quint64> keys;

    QByteArray &leaf()
    {
        scratch.resize(0);
        return scratch;
    }

    quint64 addLeaf()
    {
        auto found = leaves.constFind(scratch);
        if (found == leaves.constEnd()) {
            objects.append(Object{scratch, {}});
            found = leaves.insert(scratch, quint64(objects.size() - 1));
            // The kept bytes are shared with the scratch buffer: the next leaf starts a new one.
            scratch = QByteArray();
        }
        return *found;
    }

    quint64 addKey(const QString &key)
    {
        auto found = keys.constFind(key);
        if (found == keys.constEnd()) {
            appendString(leaf(), key);
            found = keys.insert(key, addLeaf());
        }
        return *found;
    }

    [[nodiscard]] std::optional<quint64> addContainer(const QVariant &value, int depth)
    {
        if (depth >= QVPropertyListMaxDepth) {
            error = QStringLiteral("nested too deeply");
            return std::nullopt;
        }
        // The container takes its index before its members, as the platform's writer numbers them.
        const quint64 index = quint64(objects.size());
        objects.append(Object{});
        QList<quint64> references;
        qsizetype count = 0;
        const bool isArray = QVPropertyListKindOf(value) == QVPropertyListKind::Array;
        if (isArray) {
            const QVariantList list = value.toList();
            count = list.size();
            references.reserve(count);
            for (const QVariant &member : list) {
                const auto reference = add(member, depth + 1);
                if (!reference)
                    return std::nullopt;
                references.append(*reference);
            }
        } else {
            const QVariantMap map = value.toMap();
            count = map.size();
            QList<quint64> values;
            references.reserve(2 * count);
            values.reserve(count);
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                const auto member = add(it.value(), depth + 1);
                if (!member)
                    return std::nullopt;
                references.append(addKey(it.key()));
                values.append(*member);
            }
            references.append(values);
        }
        QByteArray marker;
        appendMarker(marker, isArray ? 0xa : 0xd, count);
        objects[qsizetype(index)] = Object{marker, references};
        return index;
    }
};

} // namespace

QByteArray QVBinaryPropertyListWrite(const QVariant &value, QString *error)
{
    Writer writer;
    const auto root = writer.add(value, 0);
    if (error)
        *error = root ? QString() : writer.error;
    return root ? writer.data() : QByteArray();
}

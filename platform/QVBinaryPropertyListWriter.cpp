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
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        data.append(char((value >> shift) & 0xff));
}

// The fewest bytes, of 1, 2, 4 or 8, that hold `value`.
int byteCount(quint64 value)
{
    return value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffff ? 4 : 8;
}

QByteArray integerObject(quint64 value, bool isSigned)
{
    QByteArray object;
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
    return object;
}

// A marker of kind `kind` with `count` members, bytes or characters.
QByteArray markerObject(int kind, qsizetype count)
{
    if (count < 15)
        return QByteArray(1, char(kind << 4 | int(count)));
    return char(kind << 4 | 0xf) + integerObject(quint64(count), false);
}

QByteArray doubleObject(int marker, double value)
{
    QByteArray object(1, char(marker));
    appendBigEndian(object, std::bit_cast<quint64>(value), 8);
    return object;
}

QByteArray stringObject(const QString &text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return markerObject(0x5, text.size()) + text.toLatin1();
    QByteArray object = markerObject(0x6, text.size());
    for (QChar c : text)
        appendBigEndian(object, c.unicode(), 2);
    return object;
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
            return addLeaf(stringObject(value.toString()));
        case QVPropertyListKind::Boolean:
            return addLeaf(QByteArray(1, value.toBool() ? char(0x09) : char(0x08)));
        case QVPropertyListKind::Integer:
            return addLeaf(integerObject(quint64(value.toLongLong()), true));
        case QVPropertyListKind::Unsigned:
            return addLeaf(integerObject(value.toULongLong(), false));
        case QVPropertyListKind::Real:
            return addLeaf(doubleObject(0x23, value.toDouble()));
        case QVPropertyListKind::Data: {
            const QByteArray data = value.toByteArray();
            return addLeaf(markerObject(0x4, data.size()) + data);
        }
        case QVPropertyListKind::Date:
            if (const auto seconds = QVPropertyListReferenceSeconds(value.toDateTime()))
                return addLeaf(doubleObject(0x33, *seconds));
            error = QStringLiteral("a date is invalid or lies outside years 1 to 9999");
            return std::nullopt;
        case QVPropertyListKind::UID: {
            const quint64 uid = value.value<QVPropertyListUID>().value;
            const int size = byteCount(uid);
            QByteArray object(1, char(0x80 | (size - 1)));
            appendBigEndian(object, uid, size);
            return addLeaf(object);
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

    quint64 addLeaf(const QByteArray &bytes)
    {
        auto found = leaves.constFind(bytes);
        if (found == leaves.constEnd()) {
            objects.append(Object{bytes, {}});
            found = leaves.insert(bytes, quint64(objects.size() - 1));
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
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                const auto member = add(it.value(), depth + 1);
                if (!member)
                    return std::nullopt;
                references.append(addLeaf(stringObject(it.key())));
                values.append(*member);
            }
            references.append(values);
        }
        objects[qsizetype(index)] = Object{markerObject(isArray ? 0xa : 0xd, count), references};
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

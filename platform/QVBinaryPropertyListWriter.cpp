#include "platform/QVBinaryPropertyListWriter.h"

#include "platform/QVBinaryPropertyListBuilder.h"
#include "platform/QVPropertyListDate.h"
#include "platform/QVPropertyListUID.h"
#include "platform/QVPropertyListValue.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

namespace {

using namespace QVBinaryPropertyListEncoding;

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
        data.reserve(8 + bytes.size() + references.size() * referenceSize + objects.size() * 8 + 32);
        std::vector<quint64> offsets;
        offsets.reserve(size_t(objects.size()));
        for (const Object &object : objects) {
            offsets.push_back(quint64(data.size()));
            data.append(bytes.constData() + object.offset, object.length);
            for (qsizetype i = 0; i < object.referenceCount; ++i)
                appendBigEndian(data, references.at(object.firstReference + i), referenceSize);
        }
        appendTrailer(data, offsets, referenceSize, 0);
        return data;
    }

private:
    // Every object's own bytes lie in `bytes`; a container's members (a dictionary's keys, then its
    // values) are a stretch of `references`. One buffer for all keeps a list of many small values
    // from costing an allocation each.
    struct Object
    {
        qsizetype offset = 0;
        qsizetype length = 0;
        qsizetype firstReference = 0;
        qsizetype referenceCount = 0;
    };
    struct Span
    {
        qsizetype offset;
        qsizetype length;
    };
    // Spans of `bytes` hashed and compared by their contents.
    struct SpanHash
    {
        const QByteArray *bytes;
        size_t operator()(const Span &span) const
        {
            return qHashBits(bytes->constData() + span.offset, size_t(span.length));
        }
    };
    struct SpanEqual
    {
        const QByteArray *bytes;
        bool operator()(const Span &a, const Span &b) const
        {
            return a.length == b.length && std::memcmp(bytes->constData() + a.offset,
                                                       bytes->constData() + b.offset, size_t(a.length)) == 0;
        }
    };

    QByteArray bytes;
    QList<Object> objects;
    QList<quint64> references;
    // Members of the containers being written, innermost last.
    QList<quint64> pending;
    // Leaves written so far, by their bytes: equal ones are written once.
    std::unordered_map<Span, quint64, SpanHash, SpanEqual> leaves{64, SpanHash{&bytes}, SpanEqual{&bytes}};
    // A leaf is encoded here, then looked up: most leaves of a long list (the dictionaries' keys,
    // flags, small numbers) are written already.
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
        // The candidate goes to the end of the buffer; it stays there only when it is new.
        const Span span{bytes.size(), scratch.size()};
        bytes.append(scratch);
        const auto found = leaves.find(span);
        if (found != leaves.end()) {
            bytes.resize(span.offset);
            return found->second;
        }
        objects.append(Object{span.offset, span.length, 0, 0});
        const quint64 index = quint64(objects.size() - 1);
        leaves.emplace(span, index);
        return index;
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
        const qsizetype first = pending.size();
        qsizetype count = 0;
        const bool isArray = QVPropertyListKindOf(value) == QVPropertyListKind::Array;
        if (isArray) {
            const QVariantList list = value.toList();
            count = list.size();
            for (const QVariant &member : list) {
                const auto reference = add(member, depth + 1);
                if (!reference)
                    return std::nullopt;
                pending.append(*reference);
            }
        } else {
            const QVariantMap map = value.toMap();
            count = map.size();
            // Pairs of key and value while the members are written; keys first once they all are.
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                const auto member = add(it.value(), depth + 1);
                if (!member)
                    return std::nullopt;
                pending.append(addKey(it.key()));
                pending.append(*member);
            }
        }
        Object object;
        object.offset = bytes.size();
        appendMarker(bytes, isArray ? 0xa : 0xd, count);
        object.length = bytes.size() - object.offset;
        object.firstReference = references.size();
        object.referenceCount = pending.size() - first;
        if (isArray) {
            references.append(pending.mid(first));
        } else {
            for (qsizetype i = first; i < pending.size(); i += 2)
                references.append(pending.at(i));
            for (qsizetype i = first + 1; i < pending.size(); i += 2)
                references.append(pending.at(i));
        }
        pending.resize(first);
        objects[qsizetype(index)] = object;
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

/*
 * Encodes property-list objects one at a time and joins them into a finished binary list. Adding a
 * leaf or container appends the object's own bytes to `bytes`, records their stretch in `objects`
 * and returns the record's index, which containers take as a member; the members' indices gather
 * in `references`. `dataWithRoot` then copies each object out followed by its references, since
 * the width of a reference depends on the final number of objects, and ends with the offset table
 * and trailer. The encoding functions keep no state of their own, and `value` walks a QVariant
 * tree through the same calls.
 */
#include "platform/QVBinaryPropertyListBuilder.h"

#include "platform/QVPropertyListDate.h"
#include "platform/QVPropertyListUID.h"
#include "platform/QVPropertyListValue.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace QVBinaryPropertyListEncoding {

// Shifts each byte down in turn, the highest first: 0x012c in 2 bytes gives 01, then 2c. `size`
// may be 8 at most, the room in the buffer, and bytes of `value` above `size` are dropped
// silently, so the caller must pick a width that holds the value.
void appendBigEndian(QByteArray &data, quint64 value, int size)
{
    char bytes[8];
    for (int i = 0; i < size; ++i)
        bytes[i] = char((value >> ((size - 1 - i) * 8)) & 0xff);
    data.append(bytes, size);
}

int byteCount(quint64 value)
{
    return value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffff ? 4 : 8;
}

void appendInteger(QByteArray &object, quint64 value, bool isSigned)
{
    // A negative number takes 8 bytes however small it is, because shorter integers are read back
    // as unsigned: -1 becomes 0x13 and eight ff bytes.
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
        // The low nibble is the power of two of the length, so sizes 1, 2, 4 and 8 give 0 to 3:
        // 300 needs 2 bytes and becomes 11 01 2c.
        object.append(char(0x10 | std::countr_zero(unsigned(size))));
        appendBigEndian(object, value, size);
    }
}

void appendMarker(QByteArray &object, int kind, qsizetype count)
{
    // The nibble value 0xf announces a separate count, so 15 itself already needs the long form.
    // With kind 5, a count of 3 gives 53 and a count of 20 gives 5f 10 14.
    if (count < 15) {
        object.append(char(kind << 4 | int(count)));
        return;
    }
    object.append(char(kind << 4 | 0xf));
    appendInteger(object, quint64(count), false);
}

void appendDouble(QByteArray &object, int marker, double value)
{
    // The caller's marker carries both kind and length: the low nibble 3 of 0x23 and 0x33 stands
    // for 2^3 bytes.
    object.append(char(marker));
    appendBigEndian(object, std::bit_cast<quint64>(value), 8);
}

void appendString(QByteArray &object, const QString &text)
{
    // An empty text counts as ASCII and becomes the single byte 50.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        appendMarker(object, 0x5, text.size());
        const qsizetype start = object.size();
        object.resize(start + text.size());
        // The pointer is taken after the resize, which may move the buffer.
        char *out = object.data() + start;
        for (QChar c : text)
            *out++ = char(c.unicode());
        return;
    }
    // The count is in UTF-16 units, not characters or bytes, so a surrogate pair counts as two.
    appendMarker(object, 0x6, text.size());
    for (QChar c : text)
        appendBigEndian(object, c.unicode(), 2);
}

void appendTrailer(QByteArray &data, const std::vector<quint64> &offsets, int referenceSize, quint64 root)
{
    const quint64 tableOffset = quint64(data.size());
    // Every object starts before the table, so a width that holds the table's own offset holds all
    // the entries: a table at 300 gives entries of 2 bytes.
    const int offsetSize = byteCount(tableOffset);
    const qsizetype start = data.size();
    data.resize(start + qsizetype(offsets.size()) * offsetSize);
    char *out = data.data() + start;
    for (quint64 offset : offsets)
        for (int byte = offsetSize - 1; byte >= 0; --byte)
            *out++ = char((offset >> (byte * 8)) & 0xff);
    // The trailer is 32 bytes: six zeros, the two widths, then three numbers of 8 bytes each. The
    // reader finds these fields by their distance from the end, so their order and sizes are
    // fixed.
    data.append(QByteArray(6, '\0'));
    data.append(char(offsetSize));
    data.append(char(referenceSize));
    appendBigEndian(data, quint64(offsets.size()), 8);
    appendBigEndian(data, root, 8);
    appendBigEndian(data, tableOffset, 8);
}

} // namespace QVBinaryPropertyListEncoding

using namespace QVBinaryPropertyListEncoding;

// Closes the object that began at `offset`. Its length is whatever was appended since, so the
// caller notes the offset first, appends one object's bytes and calls this before anything else is
// written.
QVBinaryPropertyListBuilder::Reference QVBinaryPropertyListBuilder::addObject(qsizetype offset)
{
    objects.push_back(Object{offset, bytes.size() - offset, 0, 0});
    return Reference(objects.size() - 1);
}

QVBinaryPropertyListBuilder::Reference QVBinaryPropertyListBuilder::integer(qint64 number)
{
    const qsizetype offset = bytes.size();
    // The cast keeps the two's complement, which `appendInteger` turns back to see the sign.
    appendInteger(bytes, quint64(number), true);
    return addObject(offset);
}

QVBinaryPropertyListBuilder::Reference QVBinaryPropertyListBuilder::real(double number)
{
    const qsizetype offset = bytes.size();
    appendDouble(bytes, 0x23, number);
    return addObject(offset);
}

QVBinaryPropertyListBuilder::Reference QVBinaryPropertyListBuilder::boolean(bool flag)
{
    const qsizetype offset = bytes.size();
    bytes.append(flag ? char(0x09) : char(0x08));
    return addObject(offset);
}

QVBinaryPropertyListBuilder::Reference QVBinaryPropertyListBuilder::string(const QString &text)
{
    const qsizetype offset = bytes.size();
    appendString(bytes, text);
    return addObject(offset);
}

QVBinaryPropertyListBuilder::Reference QVBinaryPropertyListBuilder::data(const char *data, qsizetype size)
{
    const qsizetype offset = bytes.size();
    appendMarker(bytes, 0x4, size);
    bytes.append(data, size);
    return addObject(offset);
}

QVBinaryPropertyListBuilder::Reference QVBinaryPropertyListBuilder::data(const QByteArray &data)
{
    return this->data(data.constData(), data.size());
}

// Only texts added through here are found again; the same text added with `string` is a separate
// object.
QVBinaryPropertyListBuilder::Reference QVBinaryPropertyListBuilder::key(const QString &text)
{
    // Few keys, many dictionaries: a short list searched from the start beats hashing the text.
    for (const auto &[known, reference] : keys)
        if (known.size() == text.size() && known == text)
            return reference;
    const Reference reference = string(text);
    keys.emplace_back(text, reference);
    return reference;
}

// Takes an index with a blank record that `container` must fill exactly once before
// `dataWithRoot`. A blank record writes no bytes, so its offset would point at the object after
// it.
QVBinaryPropertyListBuilder::Reference QVBinaryPropertyListBuilder::reserve()
{
    objects.push_back(Object{});
    return Reference(objects.size() - 1);
}

// Appends only the marker and count to `bytes`; the members' indices go to `references` and get
// their final width later. For a dictionary the count is in pairs but the record counts keys and
// values: 3 pairs give the marker d3 and 6 references. With a count of 0 nothing is read through
// the pointers.
QVBinaryPropertyListBuilder::Reference
QVBinaryPropertyListBuilder::container(int kind, size_t count, const Reference *first,
                                       const Reference *second, std::optional<Reference> reserved)
{
    Object object;
    object.offset = bytes.size();
    appendMarker(bytes, kind, qsizetype(count));
    object.length = bytes.size() - object.offset;
    object.firstReference = qsizetype(references.size());
    references.insert(references.end(), first, first + count);
    if (second)
        references.insert(references.end(), second, second + count);
    object.referenceCount = qsizetype(references.size()) - object.firstReference;
    if (reserved) {
        // The record replaces the blank one in place, so indices already handed out stay valid and
        // the container keeps a lower number than members added after `reserve`.
        objects[*reserved] = object;
        return *reserved;
    }
    objects.push_back(object);
    return Reference(objects.size() - 1);
}

QVBinaryPropertyListBuilder::Reference
QVBinaryPropertyListBuilder::array(const Reference *members, size_t count, std::optional<Reference> reserved)
{
    return container(0xa, count, members, nullptr, reserved);
}

QVBinaryPropertyListBuilder::Reference
QVBinaryPropertyListBuilder::dictionary(const Reference *keys, const Reference *values, size_t count,
                                        std::optional<Reference> reserved)
{
    return container(0xd, count, keys, values, reserved);
}

// Works down the tree, each container reserving its index, adding its members and then passing
// their references to `array` or `dictionary`. When a member fails, the enclosing calls return
// nothing too and their reserved records stay blank, so the list must not be finished after that.
std::optional<QVBinaryPropertyListBuilder::Reference>
QVBinaryPropertyListBuilder::value(const QVariant &value, int depth)
{
    switch (QVPropertyListKindOf(value)) {
    case QVPropertyListKind::Dictionary:
    case QVPropertyListKind::Array: {
        // `depth` counts the containers above this value. One at the limit would make the nesting
        // one deeper than the limit, which the reader refuses.
        if (depth >= QVPropertyListMaxDepth) {
            error = QStringLiteral("nested too deeply");
            return std::nullopt;
        }
        const Reference index = reserve();
        if (QVPropertyListKindOf(value) == QVPropertyListKind::Array) {
            std::vector<Reference> members;
            for (const QVariant &member : value.toList()) {
                const auto reference = this->value(member, depth + 1);
                if (!reference)
                    return std::nullopt;
                members.push_back(*reference);
            }
            return array(members.data(), members.size(), index);
        }
        std::vector<Reference> keyReferences;
        std::vector<Reference> valueReferences;
        const QVariantMap map = value.toMap();
        // The map iterates in key order, so equal maps give the same order of pairs. The value is
        // added before its key, and the two vectors stay in step because both are extended only
        // after the value succeeded.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto reference = this->value(it.value(), depth + 1);
            if (!reference)
                return std::nullopt;
            keyReferences.push_back(key(it.key()));
            valueReferences.push_back(*reference);
        }
        return dictionary(keyReferences.data(), valueReferences.data(), keyReferences.size(), index);
    }
    case QVPropertyListKind::String:
        return string(value.toString());
    case QVPropertyListKind::Boolean:
        return boolean(value.toBool());
    case QVPropertyListKind::Integer:
        return integer(value.toLongLong());
    case QVPropertyListKind::Unsigned: {
        const qsizetype offset = bytes.size();
        // Passed as unsigned so that a number of 2^63 or more gets the 16-byte form; `integer`
        // would write it as a negative one.
        appendInteger(bytes, value.toULongLong(), false);
        return addObject(offset);
    }
    case QVPropertyListKind::Real:
        return real(value.toDouble());
    case QVPropertyListKind::Data:
        return data(value.toByteArray());
    case QVPropertyListKind::Date:
        if (const auto seconds = QVPropertyListReferenceSeconds(value.toDateTime())) {
            const qsizetype offset = bytes.size();
            appendDouble(bytes, 0x33, *seconds);
            return addObject(offset);
        }
        error = QStringLiteral("a date is invalid or lies outside years 1 to 9999");
        return std::nullopt;
    case QVPropertyListKind::UID: {
        const quint64 uid = value.value<QVPropertyListUID>().value;
        const int size = byteCount(uid);
        const qsizetype offset = bytes.size();
        // A UID's nibble is its length less one, unlike an integer's power of two: 300 becomes 81
        // 01 2c.
        bytes.append(char(0x80 | (size - 1)));
        appendBigEndian(bytes, uid, size);
        return addObject(offset);
    }
    case QVPropertyListKind::None:
        break;
    }
    error = QVPropertyListNoFormError(value);
    return std::nullopt;
}

// Only sets room aside; adding more than was announced still works and costs a reallocation.
void QVBinaryPropertyListBuilder::reserveCapacity(qsizetype objectCount, qsizetype byteCount)
{
    objects.reserve(size_t(objectCount));
    references.reserve(size_t(objectCount));
    bytes.reserve(byteCount);
}

// An array reserved first, then filled with true and 1, shows the layout. `bytes` holds 09, 10 01
// and a2 in the order written, but the output follows the indices: the header, a2 01 02, 09, 10
// 01. The offsets are 8, 11 and 12, and the table starts at 14.
QByteArray QVBinaryPropertyListBuilder::dataWithRoot(Reference root) const
{
    // The objects with their references, written into a buffer sized once.
    const int referenceSize = byteCount(quint64(objects.size()));
    // The copying below has no bounds checks and relies on this sum being exact. It is, as long as
    // each stretch of `bytes` and `references` belongs to one record; filling a reserved index
    // twice would leave the end of the buffer unwritten.
    const qsizetype bodySize = 8 + bytes.size() + qsizetype(references.size()) * referenceSize;
    QByteArray data(bodySize, Qt::Uninitialized);
    char *out = data.data();
    std::memcpy(out, "bplist00", 8);
    out += 8;
    std::vector<quint64> offsets;
    offsets.reserve(objects.size());
    for (const Object &object : objects) {
        // The offset is taken from the output, since the header and the references in between
        // shift objects away from their places in `bytes`.
        offsets.push_back(quint64(out - data.constData()));
        std::memcpy(out, bytes.constData() + object.offset, size_t(object.length));
        out += object.length;
        for (qsizetype i = 0; i < object.referenceCount; ++i) {
            const quint64 reference = references[size_t(object.firstReference + i)];
            for (int byte = referenceSize - 1; byte >= 0; --byte)
                *out++ = char((reference >> (byte * 8)) & 0xff);
        }
    }
    // Makes room for the table and the 32-byte trailer in one step. This may move the buffer, so
    // `out` must not be used from here on.
    data.reserve(bodySize + qsizetype(objects.size()) * byteCount(quint64(bodySize)) + 32);
    appendTrailer(data, offsets, referenceSize, root);
    return data;
}

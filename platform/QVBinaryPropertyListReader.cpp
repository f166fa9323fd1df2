/*
 * Turns the bytes of a binary property list into a QVariant tree. The trailer is checked first, as
 * it gives the object count, the widths of offsets and references and the place of the offset
 * table, and the later steps rely on the ranges it establishes. Reading then starts at the top
 * object and recurses through references. Results and weights are kept by index in `objects`, so a
 * shared object is decoded once while its weight is added again for each reference to it. The
 * first failure ends the read, and its message reaches the caller.
 */
#include "platform/QVBinaryPropertyListReader.h"

#include "platform/QVPropertyListDate.h"
#include "platform/QVPropertyListUID.h"
#include "platform/QVPropertyListValue.h"

#include <bit>
#include <optional>
#include <vector>

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;
// The fixed allowances let small lists share freely: an input of 100 bytes may stand for 1,048,676
// values.
constexpr quint64 kValueAllowance = quint64(1) << 20;
constexpr quint64 kByteAllowance = quint64(64) << 20;

// Object markers: the high nibble of an object's first byte.
enum Marker : int {
    Simple = 0x0,
    // For integers and reals the low nibble is the power of two of the length in bytes; for data,
    // strings and containers it is a count.
    Integer = 0x1,
    Real = 0x2,
    Date = 0x3,
    Data = 0x4,
    ASCIIString = 0x5,
    UTF16String = 0x6,
    UID = 0x8,
    Array = 0xa,
    Dictionary = 0xd,
};

// The sums that an object's tree adds up to, kept per object so that a shared one is counted
// without being walked again. They stop just above the bound, so they cannot overflow.
struct Weight
{
    // Counts the object itself and everything below it, a shared object once for each reference.
    quint64 values = 0;
    quint64 bytes = 0;
    int depth = 0; // of nested containers
};

// Serves a single `read`. It keeps a pointer into the caller's data, not a copy, so that data must
// outlive the reader.
class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : bytes(reinterpret_cast<const uchar *>(data.constData())), size(quint64(data.size())),
          maxValues(size + kValueAllowance), maxBytes(4 * size + kByteAllowance)
    {
    }

    QString error;

    [[nodiscard]] std::optional<QVariant> read()
    {
        if (!readTrailer())
            return std::nullopt;
        // The trailer check has limited the count to the entries that fit in the table, so this
        // allocation stays in proportion to the input.
        objects.resize(size_t(objectCount));
        if (!readObject(top, 0))
            return std::nullopt;
        return objects[size_t(top)].value;
    }

private:
    // `Reading` marks the objects on the path from the top to the current one; meeting such an
    // object again means a cycle.
    enum class State : quint8 { Unread, Reading, Read };
    struct Object
    {
        State state = State::Unread;
        Weight weight;
        QVariant value;
    };

    const uchar *bytes;
    // The bounds below are initialized from `size`, so it must stay declared before them.
    const quint64 size;
    const quint64 maxValues;
    const quint64 maxBytes;
    int offsetSize = 0;
    int referenceSize = 0;
    quint64 objectCount = 0;
    quint64 top = 0;
    // Objects lie between the header and the offset table.
    quint64 tableOffset = 0;
    std::vector<Object> objects;

    // Keeps the first message, the one closest to the cause, and returns false so that a caller
    // can fail in one statement.
    [[nodiscard]] bool fail(const QString &message)
    {
        if (error.isEmpty())
            error = message;
        return false;
    }

    // Reads big-endian, so 01 2c gives 300. The caller must have checked that the range lies
    // within the input and that `length` is at most 8, since higher bytes would be shifted out.
    quint64 readUnsigned(quint64 at, int length) const
    {
        quint64 value = 0;
        for (int i = 0; i < length; ++i)
            value = value << 8 | bytes[at + quint64(i)];
        return value;
    }

    // Whether `length` bytes from `at` lie inside the objects.
    bool fits(quint64 at, quint64 length) const { return at <= tableOffset && length <= tableOffset - at; }

    [[nodiscard]] bool readTrailer()
    {
        // The smallest list has the header, one object of one byte, one table entry of one byte
        // and the trailer: 42 bytes.
        if (size < kHeaderSize + kTrailerSize + 2)
            return fail(QStringLiteral("the binary property list is truncated"));
        const quint64 trailer = size - kTrailerSize;
        offsetSize = bytes[trailer + 6];
        referenceSize = bytes[trailer + 7];
        objectCount = readUnsigned(trailer + 8, 8);
        top = readUnsigned(trailer + 16, 8);
        tableOffset = readUnsigned(trailer + 24, 8);
        // Once this passes, any table entry below `objectCount` can be read without another check.
        // The count is compared by division because multiplying a huge count by the width could
        // wrap. With the table at 14, the trailer at 17 and offsets of one byte, at most 3 objects
        // are accepted.
        if (offsetSize < 1 || offsetSize > 8 || referenceSize < 1 || referenceSize > 8 || objectCount == 0 ||
            top >= objectCount || tableOffset <= quint64(kHeaderSize) || tableOffset >= trailer ||
            objectCount > (trailer - tableOffset) / quint64(offsetSize))
            return fail(QStringLiteral("the binary property list's trailer is malformed"));
        return true;
    }

    // An object's count of members, bytes or characters: in the marker's low nibble, or after it
    // as an integer object when the nibble is 0xf.
    [[nodiscard]] std::optional<quint64> readCount(int nibble, quint64 &at)
    {
        if (nibble != 0xf)
            return quint64(nibble);
        // The marker byte must be known to lie inside before it is looked at, so the order of
        // these tests matters. Nibbles above 3 are refused because the count has to fit in 64
        // bits.
        if (!fits(at, 1) || bytes[at] >> 4 != Integer || (bytes[at] & 0xf) > 3 ||
            !fits(at + 1, quint64(1) << (bytes[at] & 0xf))) {
            std::ignore = fail(QStringLiteral("an object's length is malformed"));
            return std::nullopt;
        }
        const int length = 1 << (bytes[at] & 0xf);
        const quint64 count = readUnsigned(at + 1, length);
        // Moves the caller's position past the count to the first member or character. For 5f 10
        // 14 the count is 20 and the position advances by 2; a count in the nibble leaves it
        // unchanged.
        at += 1 + quint64(length);
        return count;
    }

    [[nodiscard]] bool withinBounds(const Weight &weight)
    {
        if (weight.values > maxValues || weight.bytes > maxBytes)
            return fail(QStringLiteral("the binary property list's shared objects expand too far"));
        if (weight.depth > QVPropertyListMaxDepth)
            return fail(QStringLiteral("the binary property list is nested too deeply"));
        return true;
    }

    // Adds a member's weight to its container's, refusing once the tree passes a bound.
    [[nodiscard]] bool add(Weight &total, const Weight &member)
    {
        // Both terms are at most one above the bound, so the addition cannot wrap, and capping at
        // one above keeps an excess visible to `withinBounds`. Sharing grows fast: an array naming
        // one leaf twice weighs 3 values, an array naming that array twice weighs 7, the next 15.
        total.values = qMin(total.values + member.values, maxValues + 1);
        total.bytes = qMin(total.bytes + member.bytes, maxBytes + 1);
        // A leaf has depth 0, so a container of leaves has depth 1.
        total.depth = qMax(total.depth, member.depth + 1);
        return withinBounds(total);
    }

    // Reads object `index` into `objects` unless it is read already. `depth` counts the containers
    // above it, so that the recursion stops at the nesting bound.
    [[nodiscard]] bool readObject(quint64 index, int depth)
    {
        // References come straight from the input and may name any number, so the index is checked
        // before it selects an element.
        if (index >= objectCount)
            return fail(QStringLiteral("object %1 does not exist").arg(index));
        Object &object = objects[size_t(index)];
        // A shared object returns here before the depth test, even if it is now reached further
        // down than when it was read. The depth kept in its weight covers that case: `add` refuses
        // the container when the combined nesting is too deep.
        if (object.state == State::Read)
            return true;
        if (object.state == State::Reading)
            return fail(QStringLiteral("object %1 contains itself").arg(index));
        if (depth > QVPropertyListMaxDepth)
            return fail(QStringLiteral("the binary property list is nested too deeply"));
        const quint64 at = readUnsigned(tableOffset + index * quint64(offsetSize), offsetSize);
        // An object must start between the header and the table, which also makes its first byte
        // readable in `readValue`.
        if (at < quint64(kHeaderSize) || at >= tableOffset)
            return fail(QStringLiteral("object %1 lies outside the list").arg(index));
        // Must be set before the members are read, or a cycle would recurse until the depth limit
        // instead of being named.
        object.state = State::Reading;
        // `object` stays valid: `objects` never grows once the trailer is read.
        if (!readValue(at, depth, object))
            return false;
        object.state = State::Read;
        return true;
    }

    // Expects `at` to lie inside the objects. A `break` in the switch leads to the shared message
    // at the end, which quotes the whole first byte in hex, so an unsupported 00 is reported as
    // kind 00.
    [[nodiscard]] bool readValue(quint64 at, int depth, Object &object)
    {
        const int marker = bytes[at] >> 4;
        const int nibble = bytes[at] & 0xf;
        quint64 body = at + 1;
        // The weight of a plain leaf; `readBytes` adds the size of its contents and
        // `readContainer` replaces the whole.
        object.weight = Weight{1, 0, 0};
        switch (marker) {
        case Simple:
            if (nibble != 0x8 && nibble != 0x9)
                break;
            object.value = nibble == 0x9;
            return true;
        case Integer:
            return readInteger(body, nibble, object);
        case Real:
        case Date:
            return readRealOrDate(body, marker, nibble, object);
        case UID:
            // The nibble is the length less one, so 81 is followed by 2 bytes and 7 is the most
            // that 64 bits can hold.
            if (nibble > 7 || !fits(body, quint64(nibble) + 1))
                break;
            object.value = QVariant::fromValue(QVPropertyListUID{readUnsigned(body, nibble + 1)});
            return true;
        case Data:
        case ASCIIString:
        case UTF16String:
            return readBytes(body, marker, nibble, object);
        case Array:
        case Dictionary:
            return readContainer(body, marker, nibble, depth, object);
        default:
            break;
        }
        return fail(
            QStringLiteral("an object of kind %1 cannot be read").arg(int(bytes[at]), 2, 16, QChar('0')));
    }

    [[nodiscard]] bool readInteger(quint64 body, int nibble, Object &object)
    {
        // 1, 2 and 4 bytes are unsigned, 8 are signed; 16 bytes hold the unsigned values above the
        // signed range in their lower half, which is kept as its two's complement.
        if (nibble > 4 || !fits(body, quint64(1) << nibble))
            return fail(QStringLiteral("an integer is malformed"));
        const int length = 1 << nibble;
        // For 16 bytes the upper half is skipped. Short forms cannot be negative, so 10 ff is 255,
        // while 13 with eight ff bytes is -1.
        object.value = qint64(readUnsigned(body + quint64(length > 8 ? 8 : 0), qMin(length, 8)));
        return true;
    }

    [[nodiscard]] bool readRealOrDate(quint64 body, int marker, int nibble, Object &object)
    {
        // The 4-byte form is accepted for reals only; a date must have 8 bytes.
        const bool isFloat = marker == Real && nibble == 2;
        if (!(isFloat || nibble == 3) || !fits(body, isFloat ? 4 : 8))
            return fail(QStringLiteral("a real or date is malformed"));
        const double value = isFloat ? double(std::bit_cast<float>(quint32(readUnsigned(body, 4))))
                                     : std::bit_cast<double>(readUnsigned(body, 8));
        if (marker == Real) {
            object.value = value;
            return true;
        }
        const auto date = QVPropertyListDateWithReferenceSeconds(value);
        if (!date)
            return fail(QStringLiteral("a date is not a number or lies outside years 1 to 9999"));
        object.value = *date;
        return true;
    }

    [[nodiscard]] bool readBytes(quint64 body, int marker, int nibble, Object &object)
    {
        const auto count = readCount(nibble, body);
        if (!count)
            return false;
        const quint64 unit = marker == UTF16String ? 2 : 1;
        // Dividing the room left, rather than multiplying the count, keeps a huge count from
        // wrapping. It also keeps the count within the input's size, so the conversion to
        // `qsizetype` loses nothing.
        if (*count > (tableOffset - qMin(body, tableOffset)) / unit)
            return fail(QStringLiteral("a string or data object runs past the list"));
        const auto *start = reinterpret_cast<const char *>(bytes + body);
        const qsizetype length = qsizetype(*count);
        if (marker == Data) {
            // Copies the bytes, as the string branches do, so the result does not depend on the
            // input staying alive.
            object.value = QByteArray(start, length);
        } else if (marker == ASCIIString) {
            // Strings of this kind are ASCII; UTF-8 reads ASCII alike and what older writers put
            // there besides.
            object.value = QString::fromUtf8(start, length);
        } else {
            QString text(length, Qt::Uninitialized);
            // Units are put together byte by byte, since they are big-endian and may start at an
            // odd address.
            for (qsizetype i = 0; i < length; ++i)
                text[i] = QChar(char16_t(readUnsigned(body + quint64(i) * 2, 2)));
            object.value = text;
        }
        // A QString takes 2 bytes per UTF-16 unit, so 10 ASCII characters weigh 20. UTF-8 never
        // decodes to more units than it has bytes, so the figure is not too low for other text.
        object.weight.bytes = *count * (marker == Data ? 1 : 2);
        return withinBounds(object.weight);
    }

    [[nodiscard]] bool readContainer(quint64 body, int marker, int nibble, int depth, Object &object)
    {
        const auto count = readCount(nibble, body);
        if (!count)
            return false;
        const quint64 references = marker == Dictionary ? 2 : 1;
        // A dictionary needs two references per pair: 3 pairs with references of one byte need 6
        // bytes. Passing this check makes every `reference` call below stay inside the objects and
        // bounds the list's `reserve`.
        if (*count > (tableOffset - qMin(body, tableOffset)) / quint64(referenceSize) / references)
            return fail(QStringLiteral("an array or dictionary runs past the list"));
        const auto reference = [&](quint64 i) {
            return readUnsigned(body + i * quint64(referenceSize), referenceSize);
        };
        // Starts with the container itself, so an empty one still weighs one value and one level
        // of nesting.
        Weight weight{1, 0, 1};
        QVariantList list;
        QVariantMap map;
        if (marker == Array)
            list.reserve(qsizetype(*count));
        for (quint64 i = 0; i < *count; ++i) {
            if (marker == Dictionary) {
                const quint64 key = reference(i);
                // The weight is added right after each member is read, so an expansion that goes
                // too far stops here and not after the whole container is built.
                if (!readObject(key, depth + 1) || !add(weight, objects[size_t(key)].weight))
                    return false;
                if (objects[size_t(key)].value.typeId() != QMetaType::QString)
                    return fail(QStringLiteral("a dictionary key is not a string"));
            }
            // Keys come first and values after them in the same order: with 3 pairs, key 1 belongs
            // to reference 4.
            const quint64 member = reference(marker == Dictionary ? *count + i : i);
            if (!readObject(member, depth + 1) || !add(weight, objects[size_t(member)].weight))
                return false;
            if (marker == Array)
                list.append(objects[size_t(member)].value);
            else
                map.insert(objects[size_t(reference(i))].value.toString(), objects[size_t(member)].value);
        }
        object.weight = weight;
        object.value = marker == Array ? QVariant(list) : QVariant(map);
        return true;
    }
};

} // namespace

bool QVIsBinaryPropertyList(const QByteArray &data)
{
    return data.startsWith("bplist00");
}

QVariant QVBinaryPropertyListRead(const QByteArray &data, QString *error)
{
    // The header is skipped, not compared; `QVIsBinaryPropertyList` is the test for it.
    Reader reader(data);
    const auto value = reader.read();
    // After a successful read the message is empty, which clears whatever the caller's string
    // held.
    if (error)
        *error = reader.error;
    return value ? *value : QVariant();
}

// A binary property list ("bplist00") written object by object, for writers that know their
// values' kinds and would spend more on building a tree of QVariants than on the encoding itself.
// Leaves are encoded as QVBinaryPropertyListWrite encodes them. A container is written from the
// references of its members, which may come before or after it (`reserve` takes its index first).
// Dictionary keys are shared through `key`; any other leaf is a new object each time it is added,
// and a writer that wants equal values shared keeps their references itself.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

// How each object is encoded, shared with QVBinaryPropertyListWrite: appended to `object`.
namespace QVBinaryPropertyListEncoding {
void appendBigEndian(QByteArray &data, quint64 value, int size);
// The fewest bytes, of 1, 2, 4 or 8, that hold `value`.
int byteCount(quint64 value);
void appendInteger(QByteArray &object, quint64 value, bool isSigned);
// A marker of kind `kind` with `count` members, bytes or characters.
void appendMarker(QByteArray &object, int kind, qsizetype count);
void appendDouble(QByteArray &object, int marker, double value);
void appendString(QByteArray &object, const QString &text);
// The list's offset table and trailer after `data` holds every object (at `offsets`), `root` the
// top object and references taking `referenceSize` bytes.
void appendTrailer(QByteArray &data, const std::vector<quint64> &offsets, int referenceSize, quint64 root);
} // namespace QVBinaryPropertyListEncoding

class QVBinaryPropertyListBuilder
{
public:
    using Reference = quint32;

    // Leaves.
    Reference integer(qint64 value);
    Reference real(double value);
    Reference boolean(bool value);
    Reference string(const QString &text);
    Reference data(const QByteArray &bytes);
    Reference data(const char *bytes, qsizetype size);
    // A dictionary key, written once for every dictionary that uses it.
    Reference key(const QString &text);
    // Any property-list value through the general writer's rules (dictionaries, arrays and leaves of
    // QVPropertyListKind); nothing, with `error` set, for a value without that form.
    std::optional<Reference> value(const QVariant &value, int depth = 1);

    // A container whose members are the references, a dictionary's keys then its values in the same
    // order; `reserved` (from `reserve`) keeps the index taken before the members were written.
    Reference array(const Reference *members, size_t count, std::optional<Reference> reserved = {});
    Reference dictionary(const Reference *keys, const Reference *values, size_t count,
                         std::optional<Reference> reserved = {});
    // An index for a container written later.
    Reference reserve();

    // The whole list with `root` as its top object, and reserves room for about `objects` objects
    // of `bytes` bytes in all.
    [[nodiscard]] QByteArray dataWithRoot(Reference root) const;
    void reserveCapacity(qsizetype objectCount, qsizetype byteCount);

    QString error;

private:
    struct Object
    {
        qsizetype offset = 0;
        qsizetype length = 0;
        qsizetype firstReference = 0;
        qsizetype referenceCount = 0;
    };
    Reference addObject(qsizetype offset);
    Reference container(int kind, size_t count, const Reference *first, const Reference *second,
                        std::optional<Reference> reserved);

    QByteArray bytes;
    std::vector<Object> objects;
    std::vector<Reference> references;
    std::vector<std::pair<QString, Reference>> keys;
};

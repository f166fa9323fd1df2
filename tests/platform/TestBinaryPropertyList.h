// Binary property lists put together object by object, so that tests can hand the reader what no
// writer produces: objects shared by many references, deep nesting, strings holding NUL.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <bit>

// One object: its marker and inline bytes, then the references that follow them (an array's
// members; a dictionary's keys, then its values).
struct TestPlistObject
{
    QByteArray head;
    QList<quint64> references;
};

inline void appendTestBigEndian(QByteArray &data, quint64 value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        data.append(char((value >> shift) & 0xff));
}

// A marker byte of kind `kind` (the high nibble) for `count` members, bytes or characters.
inline QByteArray testPlistMarker(int kind, quint64 count)
{
    QByteArray marker(1, char(kind << 4 | int(qMin<quint64>(count, 15))));
    if (count >= 15) {
        marker.append(char(0x13));
        appendTestBigEndian(marker, count, 8);
    }
    return marker;
}

inline TestPlistObject testPlistArray(const QList<quint64> &members)
{
    return {testPlistMarker(0xa, quint64(members.size())), members};
}

inline TestPlistObject testPlistDictionary(const QList<quint64> &keys, const QList<quint64> &values)
{
    return {testPlistMarker(0xd, quint64(keys.size())), keys + values};
}

// A string object as the byte-per-character form (kind 5) or UTF-16 (kind 6).
inline TestPlistObject testPlistASCIIString(const QByteArray &bytes)
{
    return {testPlistMarker(0x5, quint64(bytes.size())) + bytes, {}};
}

inline TestPlistObject testPlistUTF16String(const QString &text)
{
    QByteArray head = testPlistMarker(0x6, quint64(text.size()));
    for (QChar unit : text)
        appendTestBigEndian(head, unit.unicode(), 2);
    return {head, {}};
}

inline TestPlistObject testPlistDate(double secondsSinceReferenceDate)
{
    QByteArray head(1, char(0x33));
    appendTestBigEndian(head, std::bit_cast<quint64>(secondsSinceReferenceDate), 8);
    return {head, {}};
}

// The whole file: header, objects, offset table and trailer, with `top` as the root object.
inline QByteArray testBinaryPlist(const QList<TestPlistObject> &objects, quint64 top = 0)
{
    const int referenceSize = objects.size() <= 0xff ? 1 : objects.size() <= 0xffff ? 2 : 4;
    const int offsetSize = 4;
    QByteArray data("bplist00");
    QList<quint64> offsets;
    for (const TestPlistObject &object : objects) {
        offsets.append(quint64(data.size()));
        data.append(object.head);
        for (quint64 reference : object.references)
            appendTestBigEndian(data, reference, referenceSize);
    }
    const quint64 tableOffset = quint64(data.size());
    for (quint64 offset : offsets)
        appendTestBigEndian(data, offset, offsetSize);
    data.append(QByteArray(6, '\0'));
    data.append(char(offsetSize));
    data.append(char(referenceSize));
    appendTestBigEndian(data, quint64(objects.size()), 8);
    appendTestBigEndian(data, top, 8);
    appendTestBigEndian(data, tableOffset, 8);
    return data;
}

// Record identifiers and their text, data and value forms.

#include "foundation/identifiers/QVUIID.h"

#include "foundation/numbers/QVLenientNumbers.h"

#include <QStringList>
#include <QUuid>
#include <QtEndian>

#include <array>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

// Wraps the raw array so that a QVariant can hold it. The type is local to this file, so such
// values are made by valueWithCFUUIDBytes and read by CFUUIDBytesValue.
struct UUIDBytes
{
    uint8_t bytes[16];
};

} // namespace

Q_DECLARE_METATYPE(UUIDBytes)

QVUIID QVUIIDMake(int32_t creator, int32_t number)
{
    return QVUIID{creator, number};
}

QVUIID QVUIIDNull()
{
    // random() answers 0 to 2147483647, so the cast loses nothing and the number is not negative.
    return QVUIID{QVUIIDNullCreator, int32_t(::random())};
}

bool QVUIIDIsNull(const QVUIID *uiid)
{
    // A null pointer answers false, so false does not prove that there is an identifier to read.
    return uiid && uiid->creator == QVUIIDNullCreator;
}

bool QVUIIDIsNull(const QVUIID &uiid)
{
    // The alternate null has a creator of its own and is not null by this test; code that must
    // exclude both has to ask QVUIIDIsAlternateNull too.
    return uiid.creator == QVUIIDNullCreator;
}

QVUIID QVUIIDAlternateNull()
{
    return QVUIID{QVUIIDAlternateNullCreator, int32_t(::random())};
}

bool QVUIIDIsAlternateNull(const QVUIID &uiid)
{
    return uiid.creator == QVUIIDAlternateNullCreator;
}

bool QVUIIDEqual(const QVUIID &a, const QVUIID &b)
{
    return a.creator == b.creator && a.number == b.number;
}

int QVUIIDCompare(const QVUIID &a, const QVUIID &b)
{
    // Comparing rather than subtracting avoids overflow between distant values. {2, 1} sorts
    // before {1, 9}, and null identifiers come first, their creator being the largest 32-bit
    // integer.
    if (a.creator != b.creator)
        return a.creator > b.creator ? -1 : 1;
    if (a.number != b.number)
        return a.number > b.number ? -1 : 1;
    return 0;
}

QVEncodedUIID QVEncodedUIIDMake(const uint8_t *uuidBytes, int32_t number)
{
    QVEncodedUIID encoded;
    // Without bytes the creator keeps the zero UUID that the struct starts with.
    if (uuidBytes)
        std::memcpy(encoded.creatorUUID, uuidBytes, 16);
    encoded.number = number;
    return encoded;
}

QVEncodedUIID QVEncodedUIIDNull()
{
    QVEncodedUIID encoded;
    // The creator stays the zero UUID while the number varies, so two nulls rarely compare equal;
    // test creatorUUID with QVUUIDBytesAreZero instead.
    encoded.number = int32_t(::random());
    return encoded;
}

bool QVEncodedUIIDEqual(const QVEncodedUIID &a, const QVEncodedUIID &b)
{
    return std::memcmp(a.creatorUUID, b.creatorUUID, 16) == 0 && a.number == b.number;
}

bool QVUUIDBytesAreZero(const uint8_t *uuidBytes)
{
    for (int i = 0; i < 16; ++i)
        if (uuidBytes[i] != 0)
            return false;
    return true;
}

QVUIID QVsqlite3_column_UIID(sqlite3_stmt *statement, int i)
{
    // The unsigned steps keep the low 32 bits: a stored 4294967295 reads as -1. SQL NULL reads as
    // 0, so two NULL columns give {0, 0}, which is not a null identifier.
    const auto creator = int32_t(uint32_t(uint64_t(sqlite3_column_int64(statement, i))));
    const auto number = int32_t(uint32_t(uint64_t(sqlite3_column_int64(statement, i + 1))));
    return QVUIID{creator, number};
}

namespace QVUIIDAdditions {

QString stringFromUIID(const QVUIID &uiid)
{
    return QStringLiteral("%1-%2").arg(uiid.creator).arg(uiid.number);
}

QVUIID asUIID(const QString &text)
{
    // Parts after the second are ignored, so "3-17-9" reads like "3-17". Text with no hyphen gives
    // a null identifier.
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return QVUIIDNull();
    return QVUIID{QVLenientIntValue(parts.at(0)), QVLenientIntValue(parts.at(1))};
}

QVEncodedUIID asEncodedUIID(const QString &text)
{
    QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return QVEncodedUIIDNull();
    // The UUID has four hyphens of its own, so a full text splits into six parts. The number must
    // come off the end before the remaining five are joined again.
    const int32_t number = QVLenientIntValue(parts.takeLast());
    const QUuid uuid(parts.join(QLatin1Char('-')));
    // A UUID text that does not parse gives the zero UUID.
    const QByteArray bytes = uuid.toRfc4122();
    return QVEncodedUIIDMake(reinterpret_cast<const uint8_t *>(bytes.constData()), number);
}

QByteArray dataWithUIID(const QVUIID &uiid)
{
    // The two writes fill all 8 bytes, so none stays uninitialized. The byte order is the same on
    // every machine: {1, 258} becomes 01 00 00 00 02 01 00 00.
    QByteArray data(8, Qt::Uninitialized);
    qToLittleEndian<int32_t>(uiid.creator, data.data());
    qToLittleEndian<int32_t>(uiid.number, data.data() + 4);
    return data;
}

QByteArray dataWithEncodedUIID(const QVEncodedUIID &uiid)
{
    QByteArray data(20, Qt::Uninitialized);
    // The UUID bytes keep their order; only the number is converted.
    std::memcpy(data.data(), uiid.creatorUUID, 16);
    qToLittleEndian<int32_t>(uiid.number, data.data() + 16);
    return data;
}

QVUIID asUIID(const QByteArray &data)
{
    // Longer data is accepted and its tail ignored, so the 20-byte encoded form would pass here as
    // well: the caller must know which form it holds.
    if (data.size() < 8)
        return QVUIIDNull();
    return QVUIID{qFromLittleEndian<int32_t>(data.constData()),
                  qFromLittleEndian<int32_t>(data.constData() + 4)};
}

QVEncodedUIID asEncodedUIID(const QByteArray &data)
{
    if (data.size() < 20)
        return QVEncodedUIIDNull();
    return QVEncodedUIIDMake(reinterpret_cast<const uint8_t *>(data.constData()),
                             qFromLittleEndian<int32_t>(data.constData() + 16));
}

QVariant valueWithUIID(const QVUIID &uiid)
{
    return QVariant::fromValue(uiid);
}

QVUIID UIIDValue(const QVariant &value)
{
    // The exact type is required because value() answers a default {0, 0} when it cannot convert,
    // and that would pass for a real identifier.
    if (value.metaType() != QMetaType::fromType<QVUIID>())
        return QVUIIDNull();
    return value.value<QVUIID>();
}

QVariant valueWithEncodedUIID(const QVEncodedUIID &uiid)
{
    return QVariant::fromValue(uiid);
}

QVEncodedUIID encodedUIIDValue(const QVariant &value)
{
    // Tested first for the same reason: a default-made result would have the number 0 each time,
    // and such results would all compare equal.
    if (value.metaType() != QMetaType::fromType<QVEncodedUIID>())
        return QVEncodedUIIDNull();
    return value.value<QVEncodedUIID>();
}

QVariant valueWithCFUUIDBytes(const uint8_t *uuidBytes)
{
    UUIDBytes bytes{};
    if (uuidBytes)
        std::memcpy(bytes.bytes, uuidBytes, 16);
    return QVariant::fromValue(bytes);
}

void CFUUIDBytesValue(const QVariant &value, uint8_t *bytes)
{
    if (!bytes)
        return;
    // Another type that carries a UUID, such as QUuid or QByteArray, is not converted and gives
    // zeros.
    if (value.metaType() != QMetaType::fromType<UUIDBytes>()) {
        std::memset(bytes, 0, 16);
        return;
    }
    // The temporary that value() returns lives until the end of this statement, long enough for
    // the copy.
    std::memcpy(bytes, value.value<UUIDBytes>().bytes, 16);
}

} // namespace QVUIIDAdditions

// Record identifiers. A UIID is a creator (index into the document's creators list) and a number
// (that creator's counter); an encoded UIID carries the creator's 16 UUID bytes instead of the
// index, for identifiers that leave the document. Plain value functions, safe on any thread.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>

struct sqlite3_stmt;

struct QVUIID
{
    int32_t creator = 0;
    int32_t number = 0;
};

struct QVEncodedUIID
{
    uint8_t creatorUUID[16] = {};
    int32_t number = 0;
};

Q_DECLARE_METATYPE(QVUIID)
Q_DECLARE_METATYPE(QVEncodedUIID)

constexpr int32_t QVUIIDNullCreator = 0x7fffffff;
constexpr int32_t QVUIIDAlternateNullCreator = 0x7ffffffe;

QVUIID QVUIIDMake(int32_t creator, int32_t number);
// The null identifier carries a random number: test null-ness with QVUIIDIsNull, never equality.
QVUIID QVUIIDNull();
bool QVUIIDIsNull(const QVUIID *uiid);
bool QVUIIDIsNull(const QVUIID &uiid);
QVUIID QVUIIDAlternateNull();
bool QVUIIDIsAlternateNull(const QVUIID &uiid);
bool QVUIIDEqual(const QVUIID &a, const QVUIID &b);
// Descending order: -1 when a's creator (then number) is greater, 1 when smaller, 0 when equal.
int QVUIIDCompare(const QVUIID &a, const QVUIID &b);

QVEncodedUIID QVEncodedUIIDMake(const uint8_t *uuidBytes, int32_t number);
QVEncodedUIID QVEncodedUIIDNull();
bool QVEncodedUIIDEqual(const QVEncodedUIID &a, const QVEncodedUIID &b);
bool QVUUIDBytesAreZero(const uint8_t *uuidBytes);

// Creator from column i, number from column i + 1, each cut to its low 32 bits.
QVUIID QVsqlite3_column_UIID(sqlite3_stmt *statement, int i);

namespace QVUIIDAdditions {

// Text forms: "creator-number"; the encoded form is the UUID text, a hyphen and the number.
QString stringFromUIID(const QVUIID &uiid);
QVUIID asUIID(const QString &text);
QVEncodedUIID asEncodedUIID(const QString &text);

// Data forms: 8 bytes (creator, number, little-endian) and 20 bytes (UUID bytes, number).
// Data too short reads as a null identifier.
QByteArray dataWithUIID(const QVUIID &uiid);
QByteArray dataWithEncodedUIID(const QVEncodedUIID &uiid);
QVUIID asUIID(const QByteArray &data);
QVEncodedUIID asEncodedUIID(const QByteArray &data);

// Value objects. A value that holds no UIID reads as a null identifier.
QVariant valueWithUIID(const QVUIID &uiid);
QVUIID UIIDValue(const QVariant &value);
QVariant valueWithEncodedUIID(const QVEncodedUIID &uiid);
QVEncodedUIID encodedUIIDValue(const QVariant &value);
QVariant valueWithCFUUIDBytes(const uint8_t *uuidBytes);
// Copies the 16 bytes held by such a value into `bytes`; zero bytes for any other value.
void CFUUIDBytesValue(const QVariant &value, uint8_t *bytes);

} // namespace QVUIIDAdditions

inline bool operator==(const QVUIID &a, const QVUIID &b)
{
    return QVUIIDEqual(a, b);
}
inline bool operator==(const QVEncodedUIID &a, const QVEncodedUIID &b)
{
    return QVEncodedUIIDEqual(a, b);
}

// Text encodings by the numbers documents store for them (an account's import and export
// encodings), on ICU's converters: Qt's own converters know no Windows or Mac code pages. Numbers
// the table below does not know decode as UTF-8 and are kept as they were stored.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

using QVStringEncodingNumber = quint64;

// The stored numbers; others are 0x80000000 plus the number of the older encoding registry that
// stored files use (0x80000632, GB 18030).
enum : QVStringEncodingNumber {
    QVASCIIStringEncoding = 1,
    QVJapaneseEUCStringEncoding = 3,
    QVUTF8StringEncoding = 4,
    QVISOLatin1StringEncoding = 5,
    QVShiftJISStringEncoding = 8,
    QVISOLatin2StringEncoding = 9,
    QVUnicodeStringEncoding = 10,
    QVWindowsCP1251StringEncoding = 11,
    QVWindowsCP1252StringEncoding = 12,
    QVWindowsCP1253StringEncoding = 13,
    QVWindowsCP1254StringEncoding = 14,
    QVWindowsCP1250StringEncoding = 15,
    QVMacOSRomanStringEncoding = 30,
    QVUTF16BigEndianStringEncoding = 0x90000100,
    QVUTF16LittleEndianStringEncoding = 0x94000100,
    QVISOLatin9StringEncoding = 0x8000020F,
    QVKOI8RStringEncoding = 0x80000A02,
    QVBig5StringEncoding = 0x80000A03,
    QVKoreanEUCStringEncoding = 0x80000940,
    QVGB18030StringEncoding = 0x80000632,
};

// The line (from 1; CR, LF and CR LF each end one) and the column (from 1, in characters) of the
// position in the text.
void QVTextLineAndColumn(QStringView text, qsizetype position, qsizetype *line, qsizetype *column);

// Where bytes stopped decoding: the offset of the first byte that did not decode, and its line and
// column in the text decoded before it (both from 1; CR, LF and CR LF each end a line; the column
// counts characters).
struct QVStringDecodingFault
{
    qsizetype byteOffset = -1;
    qsizetype line = 0;
    qsizetype column = 0;
};

// A character that encoding could not hold: its position in the text (in UTF-16 units) and the
// character itself.
struct QVUnencodableCharacter
{
    qsizetype position = 0;
    char32_t character = 0;
};

struct QVStringEncodingItem
{
    QVStringEncodingNumber encoding = 0;
    QString name;
};

class QVStringEncoding
{
public:
    // The encodings an encoding menu offers, in menu order, with the names it shows.
    static QList<QVStringEncodingItem> availableStringEncodings();
    // The items of every encoding menu of the program (import options, export accessories): the
    // default C-string encoding, UTF-16, UTF-8, a separator (an item with no name), then every
    // other available encoding sorted by name. The default item comes first and is the one to
    // select when nothing else is.
    static QList<QVStringEncodingItem> populateEncodingMenu(QVStringEncodingNumber defaultCStringEncoding);
    // "Unicode (UTF-8)" and the like; a number the table does not know is named by its number.
    static QString localizedNameOfStringEncoding(QVStringEncodingNumber encoding);
    static bool isKnownStringEncoding(QVStringEncodingNumber encoding);
    // ICU's converter name of the encoding ("UTF-8" for numbers the table does not know).
    static const char *converterNameOfStringEncoding(QVStringEncodingNumber encoding);

    // The whole of `bytes` in `encoding`, or false with where it stopped. A byte-order mark of the
    // encoding is not part of the text.
    [[nodiscard]] static bool decode(const QByteArray &bytes, QVStringEncodingNumber encoding, QString *text,
                                     QVStringDecodingFault *fault = nullptr);
    // The encoding the bytes are most likely in: a byte-order mark, else UTF-8 when they are valid
    // UTF-8, else ICU's detector's best guess. 0 when nothing could be guessed.
    static QVStringEncodingNumber detectedStringEncoding(const QByteArray &bytes);
    // Decodes in `encoding`, and when that fails in the detected encoding; `used` tells which one
    // read the bytes. False, with the fault in `encoding`, when neither reads them.
    [[nodiscard]] static bool decodeDetectingOnFailure(const QByteArray &bytes,
                                                       QVStringEncodingNumber encoding, QString *text,
                                                       QVStringEncodingNumber *used = nullptr,
                                                       QVStringDecodingFault *fault = nullptr);

    // The text in `encoding`; each character it cannot hold is written as the encoding's
    // substitute ("?" mostly) and listed in `unencodable`.
    static QByteArray encode(const QString &text, QVStringEncodingNumber encoding,
                             QList<QVUnencodableCharacter> *unencodable = nullptr);
};

// ICU's converters do the work: decoding stops at the first byte sequence that is not valid in the
// encoding (a file read in the wrong encoding must be noticed, not silently mended), encoding
// substitutes and lists what it could not hold, and ICU's detector guesses when a file's encoding
// is not the chosen one.
#include "platform/QVStringEncoding.h"

#include "platform/QVLocalizedStandardCompare.h"

#include <QStringView>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace {

// One row ties a stored number to ICU's converter name and to the name shown in menus. The table
// is searched by number for decoding and encoding, and by converter name to turn the detector's
// answer back into a number.
struct EncodingRow
{
    QVStringEncodingNumber encoding;
    const char *converter;
    const char *name;
};

// Menu order: Unicode first, then by script.
constexpr EncodingRow encodingRows[] = {
    {QVUTF8StringEncoding, "UTF-8", "Unicode (UTF-8)"},
    {QVUnicodeStringEncoding, "UTF-16", "Unicode (UTF-16)"},
    {QVUTF16BigEndianStringEncoding, "UTF-16BE", "Unicode (UTF-16BE)"},
    {QVUTF16LittleEndianStringEncoding, "UTF-16LE", "Unicode (UTF-16LE)"},
    {QVASCIIStringEncoding, "US-ASCII", "Western (ASCII)"},
    {QVISOLatin1StringEncoding, "ISO-8859-1", "Western (ISO Latin 1)"},
    {QVISOLatin9StringEncoding, "ISO-8859-15", "Western (ISO Latin 9)"},
    {QVWindowsCP1252StringEncoding, "windows-1252", "Western (Windows Latin 1)"},
    {QVMacOSRomanStringEncoding, "macintosh", "Western (Mac OS Roman)"},
    {QVISOLatin2StringEncoding, "ISO-8859-2", "Central European (ISO Latin 2)"},
    {QVWindowsCP1250StringEncoding, "windows-1250", "Central European (Windows Latin 2)"},
    {QVWindowsCP1251StringEncoding, "windows-1251", "Cyrillic (Windows)"},
    {0x80000205, "ISO-8859-5", "Cyrillic (ISO 8859-5)"},
    {QVKOI8RStringEncoding, "KOI8-R", "Cyrillic (KOI8-R)"},
    {QVWindowsCP1253StringEncoding, "windows-1253", "Greek (Windows)"},
    {0x80000207, "ISO-8859-7", "Greek (ISO 8859-7)"},
    {QVWindowsCP1254StringEncoding, "windows-1254", "Turkish (Windows Latin 5)"},
    {0x80000505, "windows-1255", "Hebrew (Windows)"},
    {0x80000208, "ISO-8859-8", "Hebrew (ISO 8859-8)"},
    {0x80000506, "windows-1256", "Arabic (Windows)"},
    {0x80000206, "ISO-8859-6", "Arabic (ISO 8859-6)"},
    {QVShiftJISStringEncoding, "Shift_JIS", "Japanese (Shift JIS)"},
    {QVJapaneseEUCStringEncoding, "EUC-JP", "Japanese (EUC)"},
    {21, "ISO-2022-JP", "Japanese (ISO 2022-JP)"},
    {QVGB18030StringEncoding, "GB18030", "Simplified Chinese (GB 18030)"},
    {QVBig5StringEncoding, "Big5", "Traditional Chinese (Big 5)"},
    {QVKoreanEUCStringEncoding, "EUC-KR", "Korean (EUC)"},
};

// Returns nullptr for a number not in the table; each caller picks its own fallback, such as the
// UTF-8 converter or a name made from the number.
const EncodingRow *rowOf(QVStringEncodingNumber encoding)
{
    for (const EncodingRow &row : encodingRows) {
        if (row.encoding == encoding)
            return &row;
    }
    return nullptr;
}

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    // U_SUCCESS also accepts ICU's warnings, so only a real error gives the empty converter that
    // callers test for.
    return U_SUCCESS(status) ? std::move(converter) : Converter();
}

bool startsWith(const QByteArray &bytes, const char *prefix, qsizetype length)
{
    // The size is checked first, so the comparison never reads past the end of short or empty
    // input.
    return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.constData());
}

// A file stored as UTF-16 without a byte-order mark is read in the byte order its zero bytes
// suggest: the high bytes of Latin text are zero, and they come second in little-endian order.
const char *utf16ConverterFor(const QByteArray &bytes)
{
    // With a mark present, ICU's "UTF-16" converter takes the byte order from it and leaves it out
    // of the text.
    if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2))
        return "UTF-16";
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // "Hi" in little-endian order is 48 00 69 00: both zeros are at odd offsets, 2 against 0,
        // so UTF-16LE is chosen. A tie, as in empty input or bytes without zeros, falls to
        // UTF-16BE.
        if (bytes[i] == 0)
            ++(i % 2 ? oddZeros : evenZeros);
    }
    return oddZeros > evenZeros ? "UTF-16LE" : "UTF-16BE";
}

bool isValidUTF8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int32_t length = int32_t(std::min<qsizetype>(bytes.size(), INT32_MAX));
    for (int32_t i = 0; i < length;) {
        UChar32 character = 0;
        // U8_NEXT moves i past the sequence itself, which is why the loop has no increment. It
        // gives a negative character for an ill-formed sequence and also for one cut short by the
        // end.
        U8_NEXT(data, i, length, character);
        if (character < 0)
            return false;
    }
    // The macro counts in 32 bits, so longer input is checked only up to that limit and then
    // reported as not valid. Empty input is valid.
    return bytes.size() <= INT32_MAX;
}

void recordUnencodable(const void *context, UConverterFromUnicodeArgs *arguments, const UChar *codeUnits,
                       int32_t length, UChar32 codePoint, UConverterCallbackReason reason, UErrorCode *status)
{
    // ICU also calls this for events that concern no character, such as reset and close. The
    // context must not be touched then: encode declares its converter before the context pair, so
    // ucnv_close runs after the pair is gone.
    if (reason <= UCNV_IRREGULAR) {
        auto *list = static_cast<std::pair<const UChar *, QList<QVUnencodableCharacter> *> *>(
            const_cast<void *>(context));
        // The source pointer already stands behind the character, so its length is taken off. In
        // "a€b" written as ISO Latin 1 the pointer is at 2 and the length is 1, which gives
        // position 1; a surrogate pair in the same place gives 3 - 2 = 1.
        if (list->second)
            list->second->append({qsizetype(arguments->source - list->first) - length, char32_t(codePoint)});
    }
    // Clears the error so that the conversion goes on. ICU's callback reads its context as an
    // option, so it gets nullptr for plain substitution and not the pair used above.
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, arguments, codeUnits, length, codePoint, reason, status);
}

} // namespace

void QVTextLineAndColumn(QStringView text, qsizetype position, qsizetype *line, qsizetype *column)
{
    // A position outside the text counts as its nearest end.
    position = std::clamp<qsizetype>(position, 0, text.size());
    qsizetype lines = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < position; ++i) {
        const QChar character = text[i];
        if (character == QLatin1Char('\n') || character == QLatin1Char('\r')) {
            if (character == QLatin1Char('\r') && i + 1 < position && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++lines;
            lineStart = i + 1;
        }
    }
    qsizetype characters = 0;
    for (qsizetype i = lineStart; i < position; ++i) {
        // A low surrogate that follows its high one is not counted again, so a character of two
        // units moves the column by one. Unpaired surrogates count as one each.
        if (!(text[i].isLowSurrogate() && i > lineStart && text[i - 1].isHighSurrogate()))
            ++characters;
    }
    if (line)
        *line = lines;
    if (column)
        *column = characters + 1;
}

QList<QVStringEncodingItem> QVStringEncoding::availableStringEncodings()
{
    QList<QVStringEncodingItem> items;
    for (const EncodingRow &row : encodingRows)
        items.append({row.encoding, QString::fromLatin1(row.name)});
    return items;
}

QList<QVStringEncodingItem>
QVStringEncoding::populateEncodingMenu(QVStringEncodingNumber defaultCStringEncoding)
{
    QList<QVStringEncodingItem> items;
    QList<QVStringEncodingNumber> listed;
    // 10 and 4 are QVUnicodeStringEncoding and QVUTF8StringEncoding. With 4 as the default the
    // menu starts with UTF-8, then UTF-16, as the check against listed drops the second 4. A
    // default the table does not know still gets an item, named by its number.
    for (const QVStringEncodingNumber encoding :
         {defaultCStringEncoding, QVStringEncodingNumber(10), QVStringEncodingNumber(4)}) {
        if (!listed.contains(encoding)) {
            items.append({encoding, localizedNameOfStringEncoding(encoding)});
            listed.append(encoding);
        }
    }
    // The separator is not entered in listed, since it stands for no encoding.
    items.append({0, QString()});
    QList<QVStringEncodingItem> others = availableStringEncodings();
    std::stable_sort(others.begin(), others.end(), [](const auto &a, const auto &b) {
        return QVLocalizedStandardCompare::localizedStandardCompare(a.name, b.name) < 0;
    });
    for (const QVStringEncodingItem &item : std::as_const(others)) {
        if (!listed.contains(item.encoding)) {
            items.append(item);
            listed.append(item.encoding);
        }
    }
    return items;
}

QString QVStringEncoding::localizedNameOfStringEncoding(QVStringEncodingNumber encoding)
{
    if (const EncodingRow *row = rowOf(encoding))
        return QString::fromLatin1(row->name);
    return QStringLiteral("Unknown encoding (%1)").arg(encoding);
}

bool QVStringEncoding::isKnownStringEncoding(QVStringEncodingNumber encoding)
{
    return rowOf(encoding) != nullptr;
}

const char *QVStringEncoding::converterNameOfStringEncoding(QVStringEncodingNumber encoding)
{
    const EncodingRow *row = rowOf(encoding);
    return row ? row->converter : "UTF-8";
}

bool QVStringEncoding::decode(const QByteArray &bytes, QVStringEncodingNumber encoding, QString *text,
                              QVStringDecodingFault *fault)
{
    const char *name = converterNameOfStringEncoding(encoding);
    QByteArrayView input(bytes);
    if (encoding == QVUnicodeStringEncoding)
        name = utf16ConverterFor(bytes);
    // ICU passes a UTF-8 byte-order mark through as a character; it is no part of the text.
    if (qstrcmp(name, "UTF-8") == 0 && startsWith(bytes, "\xEF\xBB\xBF", 3))
        input = input.sliced(3);
    Converter converter = openConverter(name);
    UErrorCode status = U_ZERO_ERROR;
    // ICU's default callback would put a replacement character for bad bytes and go on; this one
    // makes the conversion stop with an error.
    if (converter)
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (!converter || U_FAILURE(status)) {
        if (fault)
            *fault = {0, 1, 1};
        return false;
    }

    // The length is a first guess that the loop below can double. The minimum of 16 matters for
    // empty input, since doubling 0 would never give room.
    QString decoded(std::max<qsizetype>(input.size(), 16), Qt::Uninitialized);
    const char *source = input.data();
    const char *const sourceLimit = source + input.size();
    qsizetype written = 0;
    for (;;) {
        // Worked out anew in each pass, because resize may move the buffer; only the offset in
        // written stays good. The source pointer and the converter's state carry on from where the
        // full buffer stopped them.
        auto *begin = reinterpret_cast<UChar *>(decoded.data());
        UChar *target = begin + written;
        status = U_ZERO_ERROR;
        // The true argument says that no more input follows, so a sequence cut off at the end is
        // an error and not left pending.
        ucnv_toUnicode(converter.get(), &target, begin + decoded.size(), &source, sourceLimit, nullptr, true,
                       &status);
        written = target - begin;
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        decoded.resize(decoded.size() * 2);
    }
    decoded.truncate(written);
    if (U_FAILURE(status)) {
        if (fault) {
            char invalid[32];
            int8_t invalidLength = sizeof invalid;
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidChars(converter.get(), invalid, &invalidLength, &ignored);
            fault->byteOffset = (source - bytes.constData()) - (U_SUCCESS(ignored) ? invalidLength : 0);
            QVTextLineAndColumn(decoded, decoded.size(), &fault->line, &fault->column);
        }
        return false;
    }
    // Reached only on success, so a failed decode leaves the caller's text as it was;
    // decodeDetectingOnFailure can therefore try twice with the same pointer.
    if (text)
        *text = std::move(decoded);
    return true;
}

QVStringEncodingNumber QVStringEncoding::detectedStringEncoding(const QByteArray &bytes)
{
    if (startsWith(bytes, "\xEF\xBB\xBF", 3))
        return QVUTF8StringEncoding;
    if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2))
        return QVUnicodeStringEncoding;
    // Comes before the detector, so plain ASCII and empty input are reported as UTF-8 without a
    // guess.
    if (isValidUTF8(bytes))
        return QVUTF8StringEncoding;

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), ucsdet_close);
    if (U_FAILURE(status))
        return 0;
    // ICU does not copy the text, so the bytes must outlive the detector, as they do within this
    // call. Its length is 32-bit, so only the first part of larger input is judged.
    ucsdet_setText(detector.get(), bytes.constData(), int32_t(std::min<qsizetype>(bytes.size(), INT32_MAX)),
                   &status);
    const UCharsetMatch *match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || !match)
        return 0;
    const char *detected = ucsdet_getName(match, &status);
    if (U_FAILURE(status) || !detected)
        return 0;
    for (const EncodingRow &row : encodingRows) {
        // ucnv_compareNames ignores case, hyphens and underscores, so "shift-jis" would match
        // "Shift_JIS". A detected encoding that has no row gives 0.
        if (ucnv_compareNames(row.converter, detected) == 0)
            return row.encoding;
    }
    return 0;
}

bool QVStringEncoding::decodeDetectingOnFailure(const QByteArray &bytes, QVStringEncodingNumber encoding,
                                                QString *text, QVStringEncodingNumber *used,
                                                QVStringDecodingFault *fault)
{
    if (decode(bytes, encoding, text, fault)) {
        if (used)
            *used = encoding;
        return true;
    }
    const QVStringEncodingNumber detected = detectedStringEncoding(bytes);
    // The second attempt passes no fault, so the one from the chosen encoding stays, even when the
    // detected encoding then succeeds. Trying the same encoding again would only fail again, so it
    // is skipped.
    if (detected == 0 || detected == encoding || !decode(bytes, detected, text))
        return false;
    if (used)
        *used = detected;
    return true;
}

QByteArray QVStringEncoding::encode(const QString &text, QVStringEncodingNumber encoding,
                                    QList<QVUnencodableCharacter> *unencodable)
{
    Converter converter = openConverter(converterNameOfStringEncoding(encoding));
    // An empty result therefore means either an empty text or a converter that could not be
    // opened.
    if (!converter)
        return {};
    const auto *start = reinterpret_cast<const UChar *>(text.utf16());
    // Gives the callback the start of the text, from which it measures positions, and the caller's
    // list, which may be null.
    std::pair<const UChar *, QList<QVUnencodableCharacter> *> context(start, unencodable);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), recordUnencodable, &context, nullptr, nullptr, &status);

    // Two bytes a unit is a first guess. Ten characters of three bytes each in UTF-8 start with
    // room for 20, overflow, double to 40 and are cut to 30 at the end.
    QByteArray encoded(std::max<qsizetype>(text.size() * 2, 16), Qt::Uninitialized);
    const UChar *source = start;
    qsizetype written = 0;
    for (;;) {
        char *begin = encoded.data();
        char *target = begin + written;
        status = U_ZERO_ERROR;
        // The true argument also lets encodings with shift states finish: ISO-2022-JP writes its
        // escape back to ASCII after the last character.
        ucnv_fromUnicode(converter.get(), &target, begin + encoded.size(), &source, start + text.size(),
                         nullptr, true, &status);
        written = target - begin;
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        encoded.resize(encoded.size() * 2);
    }
    encoded.truncate(written);
    return encoded;
}

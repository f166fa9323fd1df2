/*
 * Parses an XML property list into a QVariant, or gives an invalid one and the message of the
 * first failure. Reader pulls tokens from a single QXmlStreamReader: nextElement steps from tag to
 * tag, readText gathers the text of a leaf, and readValue and readContainer call each other to go
 * down through dictionaries and arrays. On success each value reader leaves the stream on the end
 * tag of its element, and the next nextElement call relies on that. Failure travels up as nullopt
 * while the message waits in error.
 */
#include "platform/QVXMLPropertyListReader.h"

#include "platform/QVPropertyListDate.h"
#include "platform/QVPropertyListUID.h"
#include "platform/QVPropertyListValue.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <charconv>
#include <optional>

namespace {

// The number written by the `count` ASCII digits of `text` from `at`; -1 when any is missing or
// no digit.
int digits(QStringView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
            return -1;
        value = value * 10 + (text[i].unicode() - '0');
    }
    return value;
}

// "YYYY-MM-DDTHH:MM:SSZ", with an optional fraction of a second before the "Z", rounded to the
// millisecond.
std::optional<QDateTime> parseDate(QStringView text)
{
    // The length is tested first so that the fixed positions can be read; 20 is the length without
    // a fraction.
    if (text.size() < 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || !text.endsWith(u'Z'))
        return std::nullopt;
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const QTime time(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
    // A field with a character that is no digit comes back as -1. QTime refuses that, and QDate
    // does for month and day, but it accepts negative years, hence the separate test of the year.
    if (!date.isValid() || date.year() < 1 || !time.isValid())
        return std::nullopt;
    int msecs = 0;
    if (text.size() > 20) {
        const QStringView fraction = text.sliced(20, text.size() - 21);
        if (text[19] != u'.' || fraction.isEmpty())
            return std::nullopt;
        for (QChar c : fraction)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        // Four digits are taken, padded with zeros on the right, and the last one rounds: ".1235"
        // gives (1235 + 5) / 10 = 124 and ".5" gives (5000 + 5) / 10 = 500. ".9996" gives 1000,
        // which addMSecs carries into the next second.
        msecs = (digits(fraction.left(4).toString().leftJustified(4, u'0'), 0, 4) + 5) / 10;
    }
    const QDateTime result = QDateTime(date, time, Qt::UTC).addMSecs(msecs);
    if (!QVPropertyListReferenceSeconds(result))
        return std::nullopt;
    return result;
}

std::optional<qint64> parseInteger(QStringView text)
{
    // The sign and the "0x" are taken off by hand because from_chars reads neither for an unsigned
    // number: "-0x10" leaves "10" in base 16 and ends as -16. Characters outside Latin-1 turn into
    // "?" and fail as digits.
    QByteArray bytes = text.trimmed().toLatin1();
    const bool negative = bytes.startsWith('-');
    if (negative || bytes.startsWith('+'))
        bytes.remove(0, 1);
    int base = 10;
    if (bytes.startsWith("0x") || bytes.startsWith("0X")) {
        base = 16;
        bytes.remove(0, 2);
    }
    quint64 magnitude = 0;
    const auto [end, status] = std::from_chars(bytes.cbegin(), bytes.cend(), magnitude, base);
    // The whole text must be used up, so "12abc" is refused, as is a number too large for 64 bits.
    if (bytes.isEmpty() || status != std::errc() || end != bytes.cend())
        return std::nullopt;
    // Exactly 2^63 passes, being the magnitude of the lowest qint64. Subtracting from 0 while
    // still unsigned, as below, avoids signed overflow.
    if (negative && magnitude > quint64(1) << 63)
        return std::nullopt;
    // Values past the signed range are kept as their two's complement, as the writers store them.
    return qint64(negative ? 0 - magnitude : magnitude);
}

std::optional<double> parseReal(QStringView text)
{
    // from_chars ignores the locale, so the decimal point is "." on every system. It takes a
    // leading "-" but no "+", which is therefore removed.
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    double value = 0;
    const auto [end, status] = std::from_chars(bytes.cbegin(), bytes.cend(), value);
    if (bytes.isEmpty() || status != std::errc() || end != bytes.cend())
        return std::nullopt;
    return value;
}

class Reader
{
public:
    explicit Reader(const QByteArray &data) : xml(data) {}

    QString error;

    [[nodiscard]] std::optional<QVariant> read()
    {
        if (!nextElement(true))
            return std::nullopt;
        // The value stands inside <plist>, or alone as the document's element.
        const bool wrapped = xml.name() == QLatin1String("plist");
        if (wrapped && !nextElement(false))
            return std::nullopt;
        // An empty <plist> stops on its own end tag here, so it is refused as having no value.
        if (xml.tokenType() != QXmlStreamReader::StartElement)
            return fail(QStringLiteral("the property list holds no value"));
        auto value = readValue(0);
        // Also reached when readValue failed; refuse then keeps the message already set, so this
        // one does not hide the real cause.
        if (!value || (wrapped && (!nextElement(false) || xml.tokenType() != QXmlStreamReader::EndElement)))
            return fail(QStringLiteral("the property list holds more than one value"));
        // Reads on to the end so that malformed content after the value, such as a second root
        // element, is still found.
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            return fail(xml.errorString());
        return value;
    }

private:
    QXmlStreamReader xml;

    bool refuse(const QString &message)
    {
        // The first message stays: callers further out fail in turn with vaguer ones. An error of
        // the XML parser goes before the given message.
        if (error.isEmpty())
            error = xml.hasError() ? xml.errorString() : message;
        return false;
    }

    std::nullopt_t fail(const QString &message)
    {
        refuse(message);
        return std::nullopt;
    }

    // Moves to the next start or end tag, past comments, processing instructions and white space;
    // false on anything else. In the prolog (`prolog`), a document type that declares entities is
    // refused.
    [[nodiscard]] bool nextElement(bool prolog)
    {
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return !prolog;
            case QXmlStreamReader::Characters:
                if (!xml.isWhitespace())
                    return refuse(QStringLiteral("text stands outside a value"));
                break;
            case QXmlStreamReader::DTD:
                // The predefined entities, such as the one for "&", need no declaration and keep
                // working.
                if (!xml.entityDeclarations().isEmpty())
                    return refuse(QStringLiteral("the property list declares entities"));
                break;
            case QXmlStreamReader::Invalid:
            case QXmlStreamReader::EntityReference:
                return refuse(QStringLiteral("the property list is not well-formed XML"));
            default:
                break;
            }
        }
        return refuse(QStringLiteral("the property list ends early"));
    }

    // The text of the current element up to its end tag; nullopt when it holds an element, an
    // entity left unresolved or a NUL character.
    [[nodiscard]] std::optional<QString> readText()
    {
        // The text can arrive in several pieces, for instance on both sides of a comment, so they
        // are added up until the end tag.
        QString text;
        for (;;) {
            switch (xml.readNext()) {
            case QXmlStreamReader::Characters:
                text += xml.text();
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::EntityReference:
                return fail(QStringLiteral("a value refers to an entity the list does not declare"));
            case QXmlStreamReader::EndElement:
                if (text.contains(QChar(0)))
                    return fail(QStringLiteral("a string holds a NUL character"));
                return text;
            // A nested start tag lands here, and so does malformed XML, for which refuse reports
            // the parser's own message.
            default:
                return fail(QStringLiteral("a value holds more than text"));
            }
        }
    }

    [[nodiscard]] std::optional<QVariant> readValue(int depth)
    {
        // Copied, because the name is only a view into the reader and reading on replaces it.
        const QString name = xml.name().toString();
        if (name == QLatin1String("dict") || name == QLatin1String("array"))
            return readContainer(name == QLatin1String("dict"), depth);
        const auto text = readText();
        if (!text)
            return std::nullopt;
        // Stays empty for an unknown element as well as for text that its parser refused, so both
        // end in the same failure below.
        std::optional<QVariant> value;
        if (name == QLatin1String("string"))
            value = *text;
        else if (name == QLatin1String("integer"))
            value = parseInteger(*text);
        else if (name == QLatin1String("real"))
            value = parseReal(*text);
        else if (name == QLatin1String("true") || name == QLatin1String("false"))
            value = text->trimmed().isEmpty() ? std::optional<QVariant>(name == QLatin1String("true"))
                                              : std::nullopt;
        else if (name == QLatin1String("date"))
            value = parseDate(text->trimmed());
        else if (name == QLatin1String("data"))
            value = readData(*text);
        if (!value)
            return fail(QStringLiteral("a <%1> holds no value of its kind").arg(name));
        return value;
    }

    std::optional<QVariant> readData(const QString &text)
    {
        QByteArray base64 = text.toLatin1();
        // Line breaks and indentation inside the element are taken out, since the strict decoding
        // would stop at them.
        base64.replace(' ', "").replace('\t', "").replace('\n', "").replace('\r', "");
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }

    [[nodiscard]] std::optional<QVariant> readContainer(bool isDictionary, int depth)
    {
        // The outermost value has depth 0, so QVPropertyListMaxDepth containers may stand inside
        // one another and one more is refused. This bounds the recursion between readValue and
        // readContainer.
        if (depth >= QVPropertyListMaxDepth)
            return fail(QStringLiteral("the property list is nested too deeply"));
        QVariantList list;
        QVariantMap map;
        while (nextElement(false)) {
            if (xml.tokenType() == QXmlStreamReader::EndElement) {
                // The XML form of an archiver's reference: a dictionary of the one key "CF$UID".
                if (isDictionary && map.size() == 1 && map.first().typeId() == QMetaType::LongLong &&
                    map.firstKey() == QLatin1String("CF$UID"))
                    return QVariant::fromValue(QVPropertyListUID{quint64(map.first().toLongLong())});
                // A dictionary with further keys, or whose "CF$UID" is not an <integer>, stays an
                // ordinary map.
                return isDictionary ? QVariant(map) : QVariant(list);
            }
            QString key;
            if (isDictionary) {
                if (xml.name() != QLatin1String("key"))
                    return fail(QStringLiteral("a dictionary holds a value without a key"));
                auto text = readText();
                if (!text || !nextElement(false) || xml.tokenType() != QXmlStreamReader::StartElement)
                    return fail(QStringLiteral("a dictionary holds a key without a value"));
                key = *text;
            }
            const auto member = readValue(depth + 1);
            if (!member)
                return std::nullopt;
            // When a key is repeated, the last value wins. The map is sorted by key, so the file's
            // order of entries is not kept.
            if (isDictionary)
                map.insert(key, *member);
            else
                list.append(*member);
        }
        // Reached only when nextElement has failed, and it has already set the message.
        return std::nullopt;
    }
};

} // namespace

QVariant QVXMLPropertyListRead(const QByteArray &data, QString *error)
{
    Reader reader(data);
    const auto value = reader.read();
    // On success the caller's string is cleared, so an old message does not linger; error may be
    // null.
    if (error)
        *error = value ? QString() : reader.error;
    return value ? *value : QVariant();
}

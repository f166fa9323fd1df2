/*
 * Turns vCard bytes into a list of people in one forward pass. readCards cuts the bytes into
 * physical lines, joins continuation lines back on and hands each whole line to parseLine, which
 * fills a Property with its name and parameter names in upper case. A card opens at BEGIN, one
 * person collects the properties inside it, and END closes it. Text values pass through textOf
 * before they are split, so the transfer encoding and charset are undone first and the backslash
 * escapes last.
 */
#include "platform/QVVCardReader.h"

#include <QStringDecoder>

namespace QVVCardReader {

namespace {

struct Property
{
    QByteArray name;
    // Parameter names upper-cased; a bare parameter of 2.1 ("QUOTED-PRINTABLE", "BASE64") is kept
    // as a name with an empty value.
    QList<std::pair<QByteArray, QByteArray>> parameters;
    QByteArray value;

    QByteArray parameter(const QByteArray &key) const
    {
        // The first match wins when a parameter is repeated. An absent parameter and one without a
        // value both give empty, which is why hasBareParameter exists.
        for (const auto &[name, value] : parameters)
            if (name == key)
                return value;
        return {};
    }
    bool hasBareParameter(const QByteArray &key) const
    {
        for (const auto &[name, value] : parameters)
            if (value.isEmpty() && name == key)
                return true;
        return false;
    }
    bool isQuotedPrintable() const
    {
        return parameter("ENCODING").toUpper() == "QUOTED-PRINTABLE" || hasBareParameter("QUOTED-PRINTABLE");
    }
    bool isBase64() const
    {
        const QByteArray encoding = parameter("ENCODING").toUpper();
        return encoding == "B" || encoding == "BASE64" || hasBareParameter("BASE64");
    }
};

// Splits at `separator` outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray &text, char separator)
{
    // The quotes stay in the parts, and parseLine strips them from the values. Empty parts are
    // kept, so there is one part more than there are splits: ADR;LABEL="a;b";TYPE=home gives three
    // parts at ";", with the quoted semicolon left alone.
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

// The name, parameters and value of one unfolded line; false when it has no name or no colon.
bool parseLine(const QByteArray &line, Property *property)
{
    // A colon inside double quotes belongs to a parameter's value, so the head ends at the first
    // colon outside them.
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return false;
    const QList<QByteArray> head = splitOutsideQuotes(line.left(colon), ';');
    QByteArray name = head.first().trimmed().toUpper();
    // A group prefix ("item1.ADR") names nothing the picker uses.
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    if (name.isEmpty())
        return false;
    property->name = name;
    property->parameters.clear();
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray parameter = head[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0) {
            property->parameters.append({parameter.toUpper(), QByteArray()});
        } else {
            QByteArray value = parameter.mid(equals + 1);
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            property->parameters.append({parameter.left(equals).toUpper(), value});
        }
    }
    property->value = line.mid(colon + 1);
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(const QByteArray &value)
{
    QByteArray bytes;
    bytes.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // "=41" becomes 4 * 16 + 1 = 65, the letter A. An "=" that neither starts two hex digits
        // nor stands before a line break is kept as it is.
        if (value[i] == '=' && i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 &&
            hexDigit(value[i + 2]) >= 0) {
            bytes.append(char(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2])));
            i += 2;
        } else if (value[i] == '=' && i + 1 < value.size() &&
                   (value[i + 1] == '\n' || value[i + 1] == '\r')) {
            // A soft line break left inside the value.
            ++i;
        } else {
            bytes.append(value[i]);
        }
    }
    return bytes;
}

// The value as text: quoted-printable undone, then read in its CHARSET (UTF-8 without one or when
// the charset is unknown).
QString textOf(const Property &property)
{
    // The bytes are restored before the charset is applied, since one character may span several
    // groups: "=C3=A9" is two bytes but a single letter in UTF-8.
    const QByteArray bytes =
        property.isQuotedPrintable() ? decodeQuotedPrintable(property.value) : property.value;
    const QByteArray charset = property.parameter("CHARSET");
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// Splits a structured value at unescaped `separator` and undoes the escapes of each part.
QStringList splitEscaped(const QString &text, QChar separator)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash takes the next character with it, so an escaped separator never splits:
        // "a\,b,c" at a comma gives "a,b" and "c". A backslash at the very end has nothing to
        // escape and is kept.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[++i];
            current.append(next == u'n' || next == u'N' ? QChar(u'\n') : next);
        } else if (c == separator) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

// A component that is a list ("a,b") as its items joined by `joiner`, escapes undone.
QString joinList(const QString &component, const QString &joiner)
{
    // Items that are empty after trimming are dropped, so "a, ,b" joined by a space gives "a b"
    // without a doubled space.
    QStringList items = splitEscaped(component, u',');
    for (QString &item : items)
        item = item.trimmed();
    items.removeAll(QString());
    return items.join(joiner);
}

// The raw (still escaped) components of a structured value: split at unescaped semicolons.
QStringList rawComponents(const QString &text)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The backslash is kept together with the character after it, because joinList and
        // splitEscaped undo escapes later. Undone here, "a\,b" would reach them as "a,b" and be
        // split into two items.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            current.append(text[i]);
            current.append(text[++i]);
        } else if (text[i] == u';') {
            parts.append(current);
            current.clear();
        } else {
            current.append(text[i]);
        }
    }
    parts.append(current);
    return parts;
}

QString component(const QStringList &components, qsizetype index)
{
    // A card may give fewer components than the property allows; a missing one reads as empty.
    return index < components.size() ? joinList(components[index], QStringLiteral(" ")) : QString();
}

// The picture's bytes, or empty (with a log line) when it is too large or does not decode; a
// picture named by an outside address is not fetched.
QByteArray pictureOf(const Property &property, const QString &where, const LogSink &log)
{
    QByteArray encoded = property.value;
    bool base64 = property.isBase64();
    // In a data URI the part before the comma decides whether the bytes are base64, whatever the
    // ENCODING parameter says: "data:image/png;base64,AAAA" leaves "AAAA" to decode.
    if (encoded.startsWith("data:")) {
        const qsizetype comma = encoded.indexOf(',');
        if (comma < 0)
            return {};
        base64 = encoded.left(comma).endsWith(";base64");
        encoded = encoded.mid(comma + 1);
    }
    if (!base64)
        return {};
    // The strict decoding below fails on white space, so it is all removed first: simplified turns
    // each run into one space, and the replace takes those out.
    encoded = encoded.simplified().replace(' ', QByteArray());
    // Four base64 characters carry three bytes, so the size is judged before any decoding: 16
    // characters count as 16 / 4 * 3 = 12 bytes.
    if (encoded.size() / 4 * 3 > maximumPictureBytes) {
        log(QStringLiteral("%1: picture of over %2 bytes dropped").arg(where).arg(maximumPictureBytes));
        return {};
    }
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        log(QStringLiteral("%1: picture that is not base64 dropped").arg(where));
        return {};
    }
    return *decoded;
}

// Splits the bytes into physical lines at CR LF, LF or CR.
QList<QByteArray> physicalLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.append(bytes.mid(start, i - start));
            // CR LF is one break. Taken as two, it would put an empty line after each line, which
            // would cut folded lines off from their continuations and upset the line numbers in
            // the log.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // Keeps a last line that has no break after it; a final break adds no empty line.
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

bool startsLogicalLine(const QByteArray &line)
{
    // An empty line counts as a start, so it ends the folding of the line above it.
    return !line.startsWith(' ') && !line.startsWith('\t');
}

// A 2.1 quoted-printable line that ends in "=" goes on in the next physical line.
bool continuesQuotedPrintable(const QByteArray &line)
{
    if (!line.endsWith('='))
        return false;
    // Only the part before the colon is searched, and the encoding must be named there. Without
    // this, a base64 value whose padding ends in "=" would swallow the line after it.
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

} // namespace

// The components must still hold their escapes, as rawComponents leaves them, because they are
// split at commas here. The components "", "", "1 Main St,Floor 2", "Springfield", "", "12345" and
// "USA" give the lines "1 Main St", "Floor 2", "Springfield 12345" and "USA".
QStringList formatAddress(const QStringList &components)
{
    QStringList lines;
    for (qsizetype index : {0, 1})
        if (index < components.size())
            lines.append(joinList(components[index], QStringLiteral(", ")));
    if (components.size() > 2)
        for (const QString &street : splitEscaped(components[2], u','))
            lines.append(street.split(u'\n'));
    QStringList cityLine;
    for (qsizetype index : {3, 4, 5})
        cityLine.append(component(components, index));
    cityLine.removeAll(QString());
    lines.append(cityLine.join(u' '));
    lines.append(component(components, 6));
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines;
}

QList<QVVCardPerson> readCards(const QByteArray &bytes, const QString &fileName, const LogSink &log)
{
    QList<QVVCardPerson> people;
    if (bytes.size() > maximumFileBytes) {
        log(QStringLiteral("%1: file of over %2 bytes not read").arg(fileName).arg(maximumFileBytes));
        return people;
    }
    const QList<QByteArray> lines = physicalLines(bytes);
    bool inCard = false;
    bool cardTooLarge = false;
    bool havePicture = false;
    qsizetype cardBytes = 0;
    int cardNumber = 0;
    QVVCardPerson person;
    // Runs at END, at a BEGIN inside an open card and at the end of the input. The second card of
    // a.vcf gets the identifier "a.vcf#2" if it has no UID. The person is reset after the move so
    // that nothing carries over into the next card.
    const auto finishCard = [&] {
        if (person.uniqueIdentifier.isEmpty())
            person.uniqueIdentifier = QStringLiteral("%1#%2").arg(fileName).arg(cardNumber);
        people.append(std::move(person));
        person = QVVCardPerson();
        inCard = false;
    };

    qsizetype index = 0;
    while (index < lines.size()) {
        // Counted from 1 and taken before continuation lines are consumed, so the log names the
        // place where a folded line begins.
        const qsizetype lineNumber = index + 1;
        QByteArray line = lines[index++];
        bool tooLong = line.size() > maximumLineBytes;
        while (index < lines.size() && (!startsLogicalLine(lines[index]) || continuesQuotedPrintable(line))) {
            const QByteArray &next = lines[index++];
            if (tooLong)
                continue;
            // In a quoted-printable soft break the "=" goes and the next line is joined whole. In
            // ordinary folding, only the one leading space or tab of the next line goes. The test
            // looks at the line as joined so far, so the piece just added decides whether another
            // follows.
            if (continuesQuotedPrintable(line)) {
                line.chop(1);
                line.append(next);
            } else {
                line.append(next.mid(1));
            }
            tooLong = line.size() > maximumLineBytes;
        }
        const QString where = QStringLiteral("%1 line %2").arg(fileName).arg(lineNumber);
        if (tooLong) {
            log(QStringLiteral("%1: line of over %2 bytes skipped").arg(where).arg(maximumLineBytes));
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        Property property;
        if (!parseLine(line, &property)) {
            log(QStringLiteral("%1: line without a name and a colon skipped").arg(where));
            continue;
        }
        if (property.name == "BEGIN" && property.value.trimmed().toUpper() == "VCARD") {
            // A card that never ended keeps what was read of it.
            if (inCard)
                finishCard();
            inCard = true;
            cardTooLarge = false;
            havePicture = false;
            cardBytes = 0;
            ++cardNumber;
            continue;
        }
        if (!inCard) {
            log(QStringLiteral("%1: line outside a card skipped").arg(where));
            continue;
        }
        // Handled before the size check, so a card that has run over its limit is still closed
        // here, whatever value END carries.
        if (property.name == "END") {
            finishCard();
            continue;
        }
        cardBytes += line.size();
        if (cardBytes > maximumCardBytes) {
            // Logged once per card: cardBytes only grows until the next BEGIN, so each later
            // property of the card is skipped here too.
            if (!cardTooLarge)
                log(QStringLiteral("%1: card of over %2 bytes, its rest skipped")
                        .arg(where)
                        .arg(maximumCardBytes));
            cardTooLarge = true;
            continue;
        }
        if (property.name == "UID") {
            person.uniqueIdentifier = textOf(property).trimmed();
        } else if (property.name == "N") {
            // The order is last, first, middle: "Doe;Jane;Q" sets lastName to "Doe", firstName to
            // "Jane" and middleName to "Q". A repeated UID, N or ORG replaces the earlier value,
            // while each ADR adds an address.
            const QStringList parts = rawComponents(textOf(property));
            person.lastName = component(parts, 0).trimmed();
            person.firstName = component(parts, 1).trimmed();
            person.middleName = component(parts, 2).trimmed();
        } else if (property.name == "ORG") {
            // Only the first component, the organisation's own name, is kept; the units that may
            // follow it are left out.
            person.organization = component(rawComponents(textOf(property)), 0).trimmed();
        } else if (property.name == "ADR") {
            const QStringList address = formatAddress(rawComponents(textOf(property)));
            if (!address.isEmpty())
                person.addresses.append(address);
        } else if (property.name == "PHOTO" && !havePicture) {
            person.imageData = pictureOf(property, where, log);
            // Set only when bytes came out, so that a later PHOTO is still tried after one that
            // was dropped.
            havePicture = !person.imageData.isEmpty();
        }
    }
    if (inCard)
        finishCard();
    return people;
}

} // namespace QVVCardReader

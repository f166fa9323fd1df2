/*
 * Turns a QVariant tree into property-list XML in a depth-first walk that appends to one growing
 * buffer. The entry point makes a Writer whose buffer already holds the header and the opening
 * plist tag, starts the walk at depth 0, and adds the closing tag only after success. Containers
 * call back into the walk one level deeper, and each piece of output gets its indent from its
 * depth. The first failure stores its reason and travels up as false, and the partly filled buffer
 * is then dropped.
 */
#include "platform/QVXMLPropertyListWriter.h"

#include "platform/QVPropertyListDate.h"
#include "platform/QVPropertyListUID.h"
#include "platform/QVPropertyListValue.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

namespace {

// Whether XML 1.0 can carry the character `c`.
bool isXMLCharacter(char32_t c)
{
    // The gap from 0xd800 to 0xdfff is the surrogate range, so half of a pair fails here.
    // writeText passes single UTF-16 units and must therefore recognise a full pair before it
    // asks.
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
           (c >= 0x10000 && c <= 0x10ffff);
}

QByteArray realText(double value)
{
    // Not-a-number and the infinities get their fixed words first, because to_chars would spell
    // them its own way.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    char digits[64];
    // Without a precision argument to_chars gives the shortest text that reads back as the same
    // double (0.1 gives "0.1") and ignores the locale. It adds no terminating NUL, so the length
    // comes from result.ptr.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return QByteArray(digits, result.ptr - digits);
}

QByteArray dateText(const QDateTime &date)
{
    // The caller has checked the date first, which keeps the year within four digits. For example,
    // 14:14:15.007 on 29 February 2024 at one hour ahead of UTC becomes
    // "2024-02-29T13:14:15.007Z".
    const QDateTime utc = date.toUTC();
    const int msec = utc.time().msec();
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6")
                       .arg(utc.date().year(), 4, 10, QChar('0'))
                       .arg(utc.date().month(), 2, 10, QChar('0'))
                       .arg(utc.date().day(), 2, 10, QChar('0'))
                       .arg(utc.time().hour(), 2, 10, QChar('0'))
                       .arg(utc.time().minute(), 2, 10, QChar('0'))
                       .arg(utc.time().second(), 2, 10, QChar('0'));
    // Padded to three digits, since 7 milliseconds must read ".007" and not ".7".
    if (msec != 0)
        text += QStringLiteral(".%1").arg(msec, 3, 10, QChar('0'));
    return (text + u'Z').toLatin1();
}

class Writer
{
public:
    QString error;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";

    // Writes `value` `depth` containers down; false when it has no XML form.
    [[nodiscard]] bool write(const QVariant &value, int depth)
    {
        switch (QVPropertyListKindOf(value)) {
        case QVPropertyListKind::Dictionary:
        case QVPropertyListKind::Array:
            return writeContainer(value, depth);
        case QVPropertyListKind::String:
            return writeText("string", value.toString(), depth);
        case QVPropertyListKind::Boolean:
            line(value.toBool() ? "<true/>" : "<false/>", depth);
            return true;
        case QVPropertyListKind::Integer:
            element("integer", QByteArray::number(value.toLongLong()), depth);
            return true;
        case QVPropertyListKind::Unsigned:
            // Kept apart from Integer because a value above 9223372036854775807 has no signed
            // 64-bit form; the element is the same.
            element("integer", QByteArray::number(value.toULongLong()), depth);
            return true;
        case QVPropertyListKind::Real:
            element("real", realText(value.toDouble()), depth);
            return true;
        case QVPropertyListKind::Data:
            element("data", value.toByteArray().toBase64(), depth);
            return true;
        case QVPropertyListKind::Date:
            if (!QVPropertyListReferenceSeconds(value.toDateTime()))
                return refuse(QStringLiteral("a date is invalid or lies outside years 1 to 9999"));
            element("date", dateText(value.toDateTime()), depth);
            return true;
        case QVPropertyListKind::UID:
            // The platform's XML form of an archiver's reference.
            line("<dict>", depth);
            element("key", "CF$UID", depth + 1);
            element("integer", QByteArray::number(value.value<QVPropertyListUID>().value), depth + 1);
            line("</dict>", depth);
            return true;
        case QVPropertyListKind::None:
            break;
        }
        return refuse(QVPropertyListNoFormError(value));
    }

private:
    // Returns false so that a caller can record the reason and fail in one statement.
    bool refuse(const QString &message)
    {
        error = message;
        return false;
    }

    void line(const QByteArray &text, int depth)
    {
        // The root value stands at the left margin like <plist> itself.
        xml.append(QByteArray(qMax(depth, 0), '\t'));
        xml.append(text);
        xml.append('\n');
    }

    // The text goes in as it is, so it must already be free of markup: numbers, dates and base64
    // are by nature, and writeText escapes the rest.
    void element(const char *name, const QByteArray &text, int depth)
    {
        line(QByteArray("<") + name + '>' + text + "</" + name + '>', depth);
    }

    [[nodiscard]] bool writeText(const char *name, const QString &text, int depth)
    {
        QString escaped;
        escaped.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A character above U+FFFF takes two units: U+1F600 is D83D followed by DE00. Such a
            // pair skips the character test, which would refuse either half alone.
            const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            if (!pair && !isXMLCharacter(c.unicode()))
                return refuse(QStringLiteral("a string holds the character U+%1, which XML cannot carry")
                                  .arg(c.unicode(), 4, 16, QChar('0')));
            if (c == u'&')
                escaped += QLatin1String("&amp;");
            else if (c == u'<')
                escaped += QLatin1String("&lt;");
            else if (c == u'>')
                escaped += QLatin1String("&gt;");
            else if (c == u'\r')
                // A raw carriage return would read back as a line feed.
                escaped += QLatin1String("&#13;");
            else
                escaped += c;
            // Takes the second half along and moves past it, so the loop never meets it as an
            // unpaired surrogate.
            if (pair)
                escaped += text.at(++i);
        }
        element(name, escaped.toUtf8(), depth);
        return true;
    }

    [[nodiscard]] bool writeContainer(const QVariant &value, int depth)
    {
        // The depth counts the enclosing containers, so the root has 0 and the deepest container
        // allowed has QVPropertyListMaxDepth - 1. This also bounds the recursion between write and
        // this method.
        if (depth >= QVPropertyListMaxDepth)
            return refuse(QStringLiteral("nested too deeply"));
        const bool isArray = QVPropertyListKindOf(value) == QVPropertyListKind::Array;
        const char *name = isArray ? "array" : "dict";
        // At most one of the two is filled, so a single emptiness test and two loops in a row
        // serve both kinds.
        const QVariantList list = isArray ? value.toList() : QVariantList();
        const QVariantMap map = isArray ? QVariantMap() : value.toMap();
        if (list.isEmpty() && map.isEmpty()) {
            line(QByteArray("<") + name + "/>", depth);
            return true;
        }
        line(QByteArray("<") + name + '>', depth);
        for (const QVariant &member : list)
            if (!write(member, depth + 1))
                return false;
        // QVariantMap iterates in ascending key order, so equal dictionaries give equal text. Keys
        // pass through writeText and are escaped and refused like strings.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (!writeText("key", it.key(), depth + 1) || !write(it.value(), depth + 1))
                return false;
        line(QByteArray("</") + name + '>', depth);
        return true;
    }
};

} // namespace

QByteArray QVXMLPropertyListWrite(const QVariant &value, QString *error)
{
    Writer writer;
    const bool written = writer.write(value, 0);
    // Set on success too, to an empty string, so an old message does not linger.
    if (error)
        *error = writer.error;
    return written ? writer.xml + "</plist>\n" : QByteArray();
}

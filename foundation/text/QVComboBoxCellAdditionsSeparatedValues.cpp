// Writing and reading delimited text. The reader walks the text once. A field without quotes is
// copied out of the text in one piece; a quoted field gathers its pieces between the quotes in one
// reusable buffer and is then copied out at its own size. Every field is thus one allocation of
// its own length, so reading grows with the text and no more.

#include "foundation/text/QVComboBoxCellAdditions.h"

#include <algorithm>

namespace QVComboBoxCellAdditions {

namespace {

bool isQuote(QChar character)
{
    return character == QChar(0x0022) || character == QChar(0x201C) || character == QChar(0x201D);
}

bool isLineEnd(QChar character)
{
    return character == QLatin1Char('\r') || character == QLatin1Char('\n');
}

// An empty field is the null text.
QString fieldText(const QChar *characters, qsizetype length)
{
    return length == 0 ? QString() : QString(characters, length);
}

// Reads one field from `position`, leaving `position` on the separator or line end that closed
// it, or at `end`. A quote opens a quoted part anywhere in the field; inside it separators and
// line ends are text, two quotes stand for one, and a single quote closes it.
QString readField(const QChar *characters, qsizetype &position, qsizetype end, QChar separator,
                  QString &buffer)
{
    const qsizetype start = position;
    while (position < end && !isQuote(characters[position]) && !isLineEnd(characters[position]) &&
           characters[position] != separator)
        ++position;
    if (position == end || !isQuote(characters[position]))
        return fieldText(characters + start, position - start);

    buffer.resize(0);
    bool quoted = false;
    qsizetype pieceStart = start;
    while (position < end) {
        const QChar character = characters[position];
        if (isQuote(character)) {
            buffer.append(characters + pieceStart, position - pieceStart);
            if (!quoted) {
                quoted = true;
            } else if (position + 1 < end && isQuote(characters[position + 1])) {
                buffer.append(characters[position + 1]);
                ++position;
            } else {
                quoted = false;
            }
            pieceStart = ++position;
        } else if (!quoted && (isLineEnd(character) || character == separator)) {
            break;
        } else {
            ++position;
        }
    }
    buffer.append(characters + pieceStart, position - pieceStart);
    return fieldText(buffer.constData(), buffer.size());
}

// Reads one logical line from `position` up to `end`; answers its fields and leaves `position`
// after the line end that closed it. `contentEnd` receives the position of that line end.
// A line of more than one field reserves room for `expectedFields` (the most a line had so far).
QStringList readLine(const QString &text, qsizetype &position, qsizetype end, QChar separator,
                     qsizetype *contentEnd, QString &buffer, qsizetype expectedFields = 0)
{
    const QChar *characters = text.constData();
    QString first = readField(characters, position, end, separator, buffer);
    const bool alone = position >= end || isLineEnd(characters[position]);
    QStringList fields;
    fields.reserve(alone ? 1 : std::max<qsizetype>(expectedFields, 2));
    fields.append(std::move(first));
    qsizetype lineEnd = end;
    while (position < end) {
        if (isLineEnd(characters[position])) {
            lineEnd = position++;
            break;
        }
        ++position; // the separator
        fields.append(readField(characters, position, end, separator, buffer));
    }
    if (contentEnd)
        *contentEnd = lineEnd;
    return fields;
}

// Calls `visit` with each logical line's range and fields.
template <typename Visit> void readLines(const QString &text, QChar separator, Visit visit)
{
    qsizetype position = 0;
    const qsizetype end = text.size();
    while (position < end && isLineEnd(text[position]))
        ++position;
    QString buffer;
    qsizetype expectedFields = 0;
    while (position < end) {
        const qsizetype start = position;
        qsizetype contentEnd = end;
        QStringList fields = readLine(text, position, end, separator, &contentEnd, buffer, expectedFields);
        expectedFields = std::max(expectedFields, fields.size());
        visit(QVTextRange{start, contentEnd - start}, std::move(fields));
    }
}

} // namespace

QString stringByFormattingAsDataFieldWithDelimiter(const QString &text, const QString &delimiter)
{
    // Every character the reader takes for a quote, the typographic ones included, is quoted and
    // doubled, so that a field reads back as the same one field.
    const bool hasQuote = std::any_of(text.cbegin(), text.cend(), isQuote);
    const bool needsQuotes = hasQuote || (!delimiter.isEmpty() && text.contains(delimiter)) ||
                             text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return text;
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(QLatin1Char('"'));
    for (const QChar character : text) {
        quoted.append(character);
        if (isQuote(character))
            quoted.append(character);
    }
    quoted.append(QLatin1Char('"'));
    return quoted;
}

QString stringWithLineComponents(const QVariantList &components, const QString &fieldDelimiter)
{
    QString line;
    for (const QVariant &component : components) {
        if (component.typeId() == QMetaType::QString)
            line += stringByFormattingAsDataFieldWithDelimiter(component.toString(), fieldDelimiter);
        line += fieldDelimiter;
    }
    line.chop(fieldDelimiter.size());
    return line;
}

QString stringWithLineComponents(const QStringList &components, const QString &fieldDelimiter)
{
    return stringWithLineComponents(QVariantList(components.begin(), components.end()), fieldDelimiter);
}

QString stringWithLinesWithComponents(const QList<QVariantList> &lines, const QString &fieldDelimiter,
                                      const QString &lineDelimiter)
{
    QString text;
    for (const QVariantList &line : lines)
        text += stringWithLineComponents(line, fieldDelimiter) + lineDelimiter;
    text.chop(lineDelimiter.size());
    return text;
}

QString stringWithLinesWithComponents(const QList<QStringList> &lines, const QString &fieldDelimiter,
                                      const QString &lineDelimiter)
{
    QList<QVariantList> components;
    for (const QStringList &line : lines)
        components.append(QVariantList(line.begin(), line.end()));
    return stringWithLinesWithComponents(components, fieldDelimiter, lineDelimiter);
}

QList<QStringList> separatedValuesWithValueSeparator(const QString &text, QChar separator)
{
    QList<QStringList> lines;
    readLines(text, separator, [&](QVTextRange, QStringList &&fields) { lines.append(std::move(fields)); });
    return lines;
}

QList<QVariantMap> separatedValuesWithValueSeparator(const QString &text, QChar separator,
                                                     const QStringList &valueNames)
{
    QList<QVariantMap> records;
    readLines(text, separator, [&](QVTextRange, QStringList &&fields) {
        QVariantMap record;
        for (qsizetype i = 0; i < fields.size() && i < valueNames.size(); ++i)
            record.insert(valueNames[i], fields[i]);
        records.append(record);
    });
    return records;
}

QList<QVTextRange> separatedValuesLineRangesWithValueSeparator(const QString &text, QChar separator)
{
    QList<QVTextRange> ranges;
    readLines(text, separator, [&](QVTextRange range, QStringList &&) { ranges.append(range); });
    return ranges;
}

QStringList separatedValuesLineComponentsInRange(const QString &text, QVTextRange range, QChar separator)
{
    const qsizetype start = qBound<qsizetype>(0, range.location, text.size());
    const qsizetype end = qBound<qsizetype>(start, range.location + range.length, text.size());
    qsizetype position = start;
    QString buffer;
    return readLine(text, position, end, separator, nullptr, buffer);
}

QStringList separatedValuesLineComponentsWithValueSeparator(const QString &text, QChar separator)
{
    return separatedValuesLineComponentsInRange(text, QVTextRange{0, text.size()}, separator);
}

} // namespace QVComboBoxCellAdditions

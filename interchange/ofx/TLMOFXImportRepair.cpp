// The repair of OFX 1.x SGML into XML. Both passes copy the text forward once; where an aggregate
// needs to know whether its end tag comes anywhere later, the last place of every end tag is
// found in one pass first, so a file of many unclosed aggregates is not searched again for each.
#include "interchange/ofx/TLMOFXImport.h"

#include <QHash>

namespace {

bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t')
            return false;
    }
    return true;
}

QStringView trimmed(QStringView text, qsizetype *start)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    *start = first;
    return text.mid(first, last - first);
}

// Names longer than this are looked for in the text itself rather than kept in the table.
constexpr qsizetype longestKeptName = 256;

// Where the last end tag of each name (folded) begins.
class EndTagTable
{
public:
    explicit EndTagTable(QStringView text) : m_text(text)
    {
        // Each "</" is followed to its ">" only as far as a kept name can reach, so the pass stays
        // linear however many "</" there are. A statement repeats the same few end tags: the entry
        // of the last name is updated without folding it again.
        QStringView lastName;
        qsizetype *lastPlace = nullptr;
        for (qsizetype i = text.indexOf(u"</"); i >= 0; i = text.indexOf(u"</", i + 2)) {
            const qsizetype close =
                text.mid(i + 2, std::min(longestKeptName + 1, text.size() - i - 2)).indexOf(u'>');
            if (close < 0)
                continue;
            const QStringView name = text.mid(i + 2, close);
            if (lastPlace && name == lastName) {
                *lastPlace = i;
                continue;
            }
            lastName = name;
            lastPlace = &m_last[name.toString().toCaseFolded()];
            *lastPlace = i;
        }
    }

    // Whether "</" + name + ">" occurs at or after the position, in any case.
    bool occursFrom(QStringView name, qsizetype position)
    {
        if (name.size() > longestKeptName) {
            const QString endTag = QStringLiteral("</") + name.toString() + u'>';
            return m_text.indexOf(endTag, position, Qt::CaseInsensitive) >= 0;
        }
        if (m_lastAsked.isNull() || name != m_lastAsked) {
            const auto found = m_last.constFind(name.toString().toCaseFolded());
            m_lastAsked = name;
            m_lastAnswer = found == m_last.constEnd() ? -1 : *found;
        }
        return m_lastAnswer >= position;
    }

private:
    QStringView m_text;
    QHash<QString, qsizetype> m_last;
    QStringView m_lastAsked;
    qsizetype m_lastAnswer = -1;
};

class RepairWriter
{
public:
    explicit RepairWriter(QStringView source, TLMOFXImport::OffsetMap *offsets)
        : m_source(source), m_offsets(offsets)
    {
        m_result.reserve(source.size() * 2); // room for the end tags of open leaf elements
    }
    // Copies source[from, from + count).
    void copy(qsizetype from, qsizetype count)
    {
        if (count <= 0)
            return;
        anchor(from);
        m_result += m_source.mid(from, count);
    }
    // Adds text of the repair's own, placed at the source position `at`.
    void insert(QStringView text, qsizetype at)
    {
        anchor(at);
        m_result += text;
        anchor(at);
    }
    QString take() { return std::move(m_result); }

private:
    void anchor(qsizetype source)
    {
        if (m_offsets)
            m_offsets->push_back({m_result.size(), source});
    }
    QStringView m_source;
    TLMOFXImport::OffsetMap *m_offsets;
    QString m_result;
};

} // namespace

QString TLMOFXImport::addMissingEndTagsToElementsInString(const QString &string, OffsetMap *offsets)
{
    if (offsets)
        offsets->clear();
    const QStringView text(string);
    const qsizetype length = text.size();
    EndTagTable endTags(text);
    RepairWriter out(text, offsets);
    qsizetype position = 0;
    while (position < length) {
        // A run of text, then "<".
        const qsizetype open = text.indexOf(u'<', position);
        if (open < 0) {
            out.copy(position, length - position);
            break;
        }
        out.copy(position, open + 1 - position);
        position = open + 1;
        // The tag, then ">".
        const qsizetype close = text.indexOf(u'>', position);
        if (close == position)
            break;
        if (close < 0) {
            out.copy(position, length - position);
            break;
        }
        const QStringView tag = text.mid(position, close - position);
        out.copy(position, close + 1 - position);
        position = close + 1;
        if (tag.startsWith(u'/'))
            continue;
        // The content after a start tag.
        const qsizetype next = text.indexOf(u'<', position);
        if (next < 0) {
            out.copy(position, length - position);
            break;
        }
        const QStringView content = text.mid(position, next - position);
        if (isBlank(content)) {
            // An aggregate, or an empty element when its end tag comes nowhere later.
            if (!endTags.occursFrom(tag, position))
                out.insert(QString(QStringLiteral("</") + tag.toString() + u'>'), position);
            continue;
        }
        // A leaf: its value trimmed, then its end tag unless the next tag is that end tag.
        qsizetype valueStart = 0;
        const QStringView value = trimmed(content, &valueStart);
        out.copy(position + valueStart, value.size());
        position = next;
        const qsizetype nextClose = text.indexOf(u'>', next + 1);
        if (nextClose == next + 1 || nextClose < 0)
            break;
        const QStringView nextTag = text.mid(next + 1, nextClose - next - 1);
        const QString endTag = QStringLiteral("</") + tag.toString() + u'>';
        if (!nextTag.startsWith(u'/') || nextTag.mid(1).compare(tag, Qt::CaseInsensitive) != 0) {
            out.insert(endTag, next);
        } else if (nextTag.mid(1) != tag) {
            // An end tag in another case closes the element too, written as its start tag is so
            // that the XML reads.
            out.insert(endTag, next);
            position = nextClose + 1;
        }
    }
    return out.take();
}

QString TLMOFXImport::escapePhysicalEntitiesInElementsInString(const QString &string, OffsetMap *offsets)
{
    if (offsets)
        offsets->clear();
    static const QStringView knownNames[] = {u"amp", u"lt", u"gt", u"quot", u"apos"};
    // No known name is longer; a ";" further on cannot end one.
    constexpr qsizetype longestName = 4;
    const QStringView text(string);
    const qsizetype length = text.size();
    RepairWriter out(text, offsets);
    qsizetype position = 0;
    while (position < length) {
        const qsizetype ampersand = text.indexOf(u'&', position);
        if (ampersand < 0) {
            out.copy(position, length - position);
            break;
        }
        out.copy(position, ampersand + 1 - position);
        position = ampersand + 1;
        const qsizetype semicolon =
            text.mid(position, std::min(longestName + 1, length - position)).indexOf(u';');
        if (semicolon > 0) {
            const QStringView name = text.mid(position, semicolon);
            if (std::any_of(std::begin(knownNames), std::end(knownNames), [&](QStringView known) {
                    return name.compare(known, Qt::CaseInsensitive) == 0;
                })) {
                out.copy(position, semicolon + 1);
                position += semicolon + 1;
                continue;
            }
        }
        out.insert(u"amp;", position);
    }
    return out.take();
}

/*
 * Turns an HTML fragment into plain text in one forward scan, without building a document. Tags
 * vanish except br and p, which become line breaks. References are decoded through referenceText,
 * which falls back to the predefined entity table that is also callable on its own. An empty
 * answer from either means the name is unknown, and the scan then keeps the ampersand as ordinary
 * text.
 */
#include "interchange/ofx/TLMOFXHTMLText.h"

namespace {

// A reference's character: the predefined five, a non-breaking space, or a number.
QString referenceText(QStringView name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(u"#x") || name.startsWith(u"#X") ? name.mid(2).toUInt(&ok, 16)
                                                                           : name.mid(1).toUInt(&ok, 10);
        // Overflow and stray characters also clear ok; "#x41" gives 65, the letter A.
        if (!ok || code == 0 || code > 0x10FFFF)
            return {};
        const char32_t character = code;
        return QString::fromUcs4(&character, 1);
    }
    if (name.compare(u"nbsp", Qt::CaseInsensitive) == 0)
        return QStringLiteral(" ");
    return TLMOFXPredefinedEntity(name);
}

bool isBreakTag(QStringView tag)
{
    QStringView name = tag;
    if (name.startsWith(u'/'))
        name = name.mid(1);
    qsizetype end = 0;
    while (end < name.size() && name[end].isLetterOrNumber())
        ++end;
    // Cutting at the first other character lets "br/", "/p" and "p class=x" match, while "pre"
    // does not.
    name = name.left(end);
    return name.compare(u"br", Qt::CaseInsensitive) == 0 || name.compare(u"p", Qt::CaseInsensitive) == 0;
}

} // namespace

QString TLMOFXPredefinedEntity(QStringView name)
{
    static const struct
    {
        const char16_t *name;
        char16_t character;
    } entities[] = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto &entity : entities) {
        if (name.compare(QStringView(entity.name), Qt::CaseInsensitive) == 0)
            return QString(QChar(entity.character));
    }
    return QStringLiteral("");
}

QString TLMOFXHTMLText(const QString &html)
{
    QString text;
    text.reserve(html.size());
    qsizetype position = 0;
    while (position < html.size()) {
        const QChar c = html[position];
        if (c == u'<') {
            const qsizetype close = html.indexOf(u'>', position + 1);
            if (close < 0)
                break; // an unfinished tag ends the text
            if (isBreakTag(QStringView(html).mid(position + 1, close - position - 1)))
                text += u'\n';
            position = close + 1;
        } else if (c == u'&') {
            const qsizetype semicolon = html.indexOf(u';', position + 1);
            const QStringView name =
                semicolon < 0 ? QStringView() : QStringView(html).mid(position + 1, semicolon - position - 1);
            // The length limit keeps a bare ampersand from pairing with a distant semicolon: in
            // "R&D costs for May; paid" the name would be 15 characters long.
            const QString character = semicolon < 0 || name.size() > 10 ? QString() : referenceText(name);
            if (character.isEmpty()) {
                text += c;
                ++position;
            } else {
                text += character;
                // Resuming after the semicolon decodes only once, so "&amp;lt;" becomes "&lt;".
                position = semicolon + 1;
            }
        } else {
            // Runs of white space read as one space, as a browser shows them.
            if (c.isSpace()) {
                // A line break counts as space too, so indentation after a br is dropped.
                if (!text.isEmpty() && !text.back().isSpace())
                    text += u' ';
            } else {
                text += c;
            }
            ++position;
        }
    }
    return text.trimmed();
}

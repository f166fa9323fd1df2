#include "interchange/ofx/TLMOFXXMLTree.h"

#include "foundation/collections/QVXMLDictionaryFactory.h"

#include <QXmlStreamReader>

#include <vector>

namespace {

bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

void appendText(QVXMLTreeNode &parent, QStringView text)
{
    if (text.isEmpty())
        return;
    if (!parent.children.empty() && parent.children.back().kind == QVXMLTreeNode::Kind::Text)
        parent.children.back().string += text;
    else
        parent.children.push_back({QVXMLTreeNode::Kind::Text, text.toString(), {}});
}

// The character of a numeric reference ("#38", "#x26"), or nothing.
QString numericReference(QStringView name)
{
    bool ok = false;
    const uint code = name.startsWith(u"#x") || name.startsWith(u"#X") ? name.mid(2).toUInt(&ok, 16)
                                                                       : name.mid(1).toUInt(&ok, 10);
    if (!ok || code > 0x10FFFF)
        return {};
    const char32_t character = code;
    return QString::fromUcs4(&character, 1);
}

// Splits the raw characters of one text into text and entity-reference children. Character
// references are text; named references become nodes. A text of white space alone is dropped;
// spaces between references in a longer text are kept.
void appendRawText(QVXMLTreeNode &parent, QStringView raw)
{
    if (isBlank(raw))
        return;
    qsizetype position = 0;
    while (position < raw.size()) {
        const qsizetype ampersand = raw.indexOf(u'&', position);
        const qsizetype semicolon = ampersand < 0 ? -1 : raw.indexOf(u';', ampersand);
        if (ampersand < 0 || semicolon < 0) {
            appendText(parent, raw.mid(position));
            break;
        }
        appendText(parent, raw.mid(position, ampersand - position));
        const QStringView name = raw.mid(ampersand + 1, semicolon - ampersand - 1);
        if (name.startsWith(u'#'))
            appendText(parent, numericReference(name));
        else
            parent.children.push_back({QVXMLTreeNode::Kind::EntityReference, name.toString(), {}});
        position = semicolon + 1;
    }
}

// One shared text for each element name, rather than a new one for every element of a long
// statement.
class ElementNames
{
public:
    QString name(QStringView name)
    {
        for (const QString &known : m_names) {
            if (known == name)
                return known;
        }
        if (m_names.size() < 128)
            m_names.append(name.toString());
        return name.toString();
    }

private:
    QList<QString> m_names;
};

} // namespace

std::unique_ptr<QVXMLTreeNode> TLMOFXXMLTreeWithText(const QString &text, TLMOFXXMLTreeFault *fault)
{
    auto document = std::make_unique<QVXMLTreeNode>();
    document->kind = QVXMLTreeNode::Kind::Document;
    // The open elements; each is the last child of the one before, which gets no new child while
    // it is open, so the pointers stay valid.
    std::vector<QVXMLTreeNode *> open{document.get()};
    QXmlStreamReader reader(text);
    ElementNames names;
    qsizetype previous = 0;
    const auto fail = [&](const QString &reason, bool malformed = false) {
        if (fault)
            *fault = {reason, qsizetype(reader.characterOffset()), malformed};
        return nullptr;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const qsizetype offset = qsizetype(reader.characterOffset());
        switch (token) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("The document declares a DTD, which no OFX file needs and which is "
                                       "not read."));
        case QXmlStreamReader::StartElement:
            if (qsizetype(open.size()) > QVXMLDictionaryFactory::maximumDepth)
                return fail(QStringLiteral("The elements are nested more than %1 levels deep.")
                                .arg(QVXMLDictionaryFactory::maximumDepth));
            open.back()->children.push_back(
                {QVXMLTreeNode::Kind::Element, names.name(reader.qualifiedName()), {}});
            open.push_back(&open.back()->children.back());
            break;
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                open.back()->children.push_back(
                    {QVXMLTreeNode::Kind::CDATASection, reader.text().toString(), {}});
            } else if (open.size() > 1) {
                // The parser has read one character past the text: the "<" of the next token.
                QStringView raw = QStringView(text).mid(previous, offset - previous);
                qsizetype end = offset;
                if (raw.endsWith(u'<')) {
                    raw.chop(1);
                    --end;
                }
                appendRawText(*open.back(), raw);
                previous = end;
                continue;
            }
            break;
        case QXmlStreamReader::EntityReference:
            open.back()->children.push_back(
                {QVXMLTreeNode::Kind::EntityReference, reader.name().toString(), {}});
            break;
        default:
            break;
        }
        previous = offset;
    }
    if (reader.hasError())
        return fail(reader.errorString(), true);
    return document;
}

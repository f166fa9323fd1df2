// Reading the file: its encoding from the first bytes and the SGML header, the repair into XML,
// the tree, and the error statuses. Every refusal names the place in the user's own file where
// reading stopped, so offsets in the repaired text are led back through the repair.
#include "interchange/ofx/TLMOFXImport.h"

#include "foundation/collections/QVXMLDictionaryFactory.h"
#include "interchange/ofx/TLMOFXHTMLText.h"
#include "interchange/ofx/TLMOFXXMLTree.h"

namespace {

const QString ofxStartTag = QStringLiteral("<OFX>");
const QString ofxEndTag = QStringLiteral("</OFX>");

// The encoding the first bytes give: a byte-order mark, else Windows-1252.
QVStringEncodingNumber firstEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QVUTF16LittleEndianStringEncoding;
    if (bytes.startsWith("\xFE\xFF"))
        return QVUTF16BigEndianStringEncoding;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QVUTF8StringEncoding;
    return QVWindowsCP1252StringEncoding;
}

// The value after `key` in the header: leading spaces and line ends skipped, up to the next space
// or line end. Null when the header lacks the key or begins with it.
QString headerValue(QStringView header, QLatin1StringView key)
{
    const qsizetype found = header.indexOf(key, 0, Qt::CaseInsensitive);
    if (found <= 0)
        return {};
    qsizetype start = found + key.size();
    const auto separates = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
    while (start < header.size() && separates(header[start]))
        ++start;
    qsizetype end = start;
    while (end < header.size() && !separates(header[end]))
        ++end;
    return header.mid(start, end - start).toString();
}

// The Windows code page of that number, when the platform has it.
std::optional<QVStringEncodingNumber> windowsCodePage(int number)
{
    const QByteArray name = "windows-" + QByteArray::number(number);
    for (const QVStringEncodingItem &item : QVStringEncoding::availableStringEncodings()) {
        if (qstricmp(QVStringEncoding::converterNameOfStringEncoding(item.encoding), name.constData()) == 0)
            return item.encoding;
    }
    return std::nullopt;
}

QVStringEncodingNumber headerEncoding(QStringView header)
{
    const QString encoding = headerValue(header, QLatin1StringView("ENCODING:"));
    if (encoding.isNull())
        return QVWindowsCP1252StringEncoding;
    if (encoding.compare(u"UTF-8", Qt::CaseInsensitive) == 0 ||
        encoding.compare(u"UNICODE", Qt::CaseInsensitive) == 0)
        return QVUTF8StringEncoding;
    const QString charset = headerValue(header, QLatin1StringView("CHARSET:"));
    if (!charset.isNull()) {
        for (const char *latin1 : {"ISO-8859-1", "8859-1", "NONE"}) {
            if (charset.compare(QLatin1StringView(latin1), Qt::CaseInsensitive) == 0)
                return QVISOLatin1StringEncoding;
        }
        qsizetype digits = 0;
        while (digits < charset.size() && charset[digits].isDigit())
            ++digits;
        bool ok = false;
        const int number = charset.left(digits).toInt(&ok);
        if (ok)
            return windowsCodePage(number).value_or(QVWindowsCP1252StringEncoding);
        return QVWindowsCP1252StringEncoding;
    }
    if (encoding.compare(u"UTF-16", Qt::CaseInsensitive) == 0)
        return QVUnicodeStringEncoding;
    return QVWindowsCP1252StringEncoding;
}

// Whether "<?xml " occurs anywhere, in any case; "<?" is looked for first, which is quick in a long
// statement that has none.
bool containsXMLDeclaration(QStringView text)
{
    for (qsizetype i = text.indexOf(u"<?"); i >= 0; i = text.indexOf(u"<?", i + 2)) {
        if (text.mid(i + 2, 4).compare(u"xml ", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The end of the text, where reading stopped when something never came.
void endOf(const QString &text, qsizetype *line, qsizetype *column)
{
    QVTextLineAndColumn(text, text.size(), line, column);
}

} // namespace

TLMOFXImport::TLMOFXImport() = default;
TLMOFXImport::~TLMOFXImport() = default;

bool TLMOFXImport::refuse(const QString &path, const QString &reason, qsizetype line, qsizetype column)
{
    m_refusal = {path, reason, line, column};
    m_tree.reset();
    return false;
}

bool TLMOFXImport::initWithContentsOfFile(const QString &path)
{
    m_refusal = {};
    const std::optional<QByteArray> bytes = TLMReadImportFileBytes(path, &m_refusal);
    if (!bytes) {
        m_tree.reset();
        return false;
    }
    return initWithData(*bytes, path);
}

bool TLMOFXImport::initWithData(const QByteArray &data, const QString &path)
{
    m_refusal = {};
    m_parseErrors.clear();
    if (data.size() < 8)
        return refuse(path, QStringLiteral("The file is shorter than 8 bytes, too short to be an OFX file."));
    if (data.size() > TLMImportFileSizeLimit)
        return refuse(path,
                      QStringLiteral("The file is larger than 256 MB, more than an import file can be."));

    QString text;
    const QVStringEncodingNumber first = firstEncoding(data);
    const bool decoded = QVStringEncoding::decode(data, first, &text);
    if (!decoded || containsXMLDeclaration(text)) {
        // OFX 2.x: XML, read as UTF-8, which is what these files declare, unless a byte-order mark
        // says otherwise; bytes that are not UTF-8 are read as Windows-1252.
        QVStringDecodingFault fault;
        const QVStringEncodingNumber encoding =
            first == QVWindowsCP1252StringEncoding ? QVUTF8StringEncoding : first;
        if (!QVStringEncoding::decode(data, encoding, &text, &fault) &&
            !QVStringEncoding::decode(data, QVWindowsCP1252StringEncoding, &text))
            return refuse(path,
                          QStringLiteral("The text cannot be read as %1.")
                              .arg(QVStringEncoding::localizedNameOfStringEncoding(encoding)),
                          fault.line, fault.column);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1); // a byte-order mark the decoder kept
        const std::optional<QString> checked = TLMCheckImportText(std::move(text), path, &m_refusal);
        if (!checked)
            return false;
        TLMOFXXMLTreeFault treeFault;
        std::unique_ptr<QVXMLTreeNode> tree = TLMOFXXMLTreeWithText(*checked, &treeFault);
        if (!tree) {
            // Some banks declare XML and still leave their elements open as OFX 1.x does.
            if (treeFault.malformed && readSGML(*checked, path))
                return true;
            qsizetype line = 0;
            qsizetype column = 0;
            QVTextLineAndColumn(*checked, std::min(treeFault.offset, checked->size()), &line, &column);
            return refuse(path, QStringLiteral("The OFX text does not read as XML: %1").arg(treeFault.reason),
                          line, column);
        }
        findParseErrorsInTree(tree.get());
        m_tree = std::move(tree);
        return true;
    }

    // OFX 1.x: SGML behind a header that names its encoding.
    const qsizetype start = text.indexOf(ofxStartTag, 0, Qt::CaseInsensitive);
    if (start < 0) {
        qsizetype line = 0;
        qsizetype column = 0;
        endOf(text, &line, &column);
        return refuse(path, QStringLiteral("The file holds no <OFX> element, so it is not an OFX file."),
                      line, column);
    }
    if (start > 0) {
        const QVStringEncodingNumber encoding = headerEncoding(QStringView(text).left(start));
        QVStringDecodingFault fault;
        // The text is already in the first encoding when the header names that one.
        if (encoding != first && !QVStringEncoding::decode(data, encoding, &text, &fault))
            return refuse(path,
                          QStringLiteral("The text cannot be read as %1, the encoding its header names.")
                              .arg(QVStringEncoding::localizedNameOfStringEncoding(encoding)),
                          fault.line, fault.column);
    }
    const std::optional<QString> checked = TLMCheckImportText(std::move(text), path, &m_refusal);
    if (!checked)
        return false;
    return readSGML(*checked, path);
}

bool TLMOFXImport::readSGML(const QString &source, const QString &path)
{
    const qsizetype start = source.indexOf(ofxStartTag, 0, Qt::CaseInsensitive);
    const qsizetype end = start < 0 ? -1 : source.indexOf(ofxEndTag, start, Qt::CaseInsensitive);
    if (start < 0 || end < 0) {
        qsizetype line = 0;
        qsizetype column = 0;
        endOf(source, &line, &column);
        return refuse(path,
                      start < 0
                          ? QStringLiteral("The file holds no <OFX> element, so it is not an OFX file.")
                          : QStringLiteral("The file ends before the </OFX> that closes its <OFX>: it is "
                                           "cut short or is not an OFX file."),
                      line, column);
    }
    const QString body = source.mid(start, end + ofxEndTag.size() - start);
    const QString repaired =
        escapePhysicalEntitiesInElementsInString(addMissingEndTagsToElementsInString(body));
    TLMOFXXMLTreeFault treeFault;
    std::unique_ptr<QVXMLTreeNode> tree = TLMOFXXMLTreeWithText(repaired, &treeFault);
    if (!tree) {
        // The repair again, keeping where its text came from, to name the place in the file.
        OffsetMap repairOffsets;
        OffsetMap escapeOffsets;
        std::ignore = escapePhysicalEntitiesInElementsInString(
            addMissingEndTagsToElementsInString(body, &repairOffsets), &escapeOffsets);
        const qsizetype inBody = sourceOffset(
            repairOffsets, sourceOffset(escapeOffsets, std::min(treeFault.offset, repaired.size())));
        qsizetype line = 0;
        qsizetype column = 0;
        QVTextLineAndColumn(source, std::min(start + inBody, source.size()), &line, &column);
        return refuse(path, QStringLiteral("The OFX text does not read as XML: %1").arg(treeFault.reason),
                      line, column);
    }
    findParseErrorsInTree(tree.get());
    m_tree = std::move(tree);
    return true;
}

qsizetype TLMOFXImport::sourceOffset(const OffsetMap &offsets, qsizetype resultOffset)
{
    // The last stretch that starts at or before the offset; text inserted by the repair maps to
    // the place it was inserted at.
    const auto after =
        std::upper_bound(offsets.begin(), offsets.end(), resultOffset,
                         [](qsizetype offset, const OffsetAnchor &anchor) { return offset < anchor.result; });
    if (after == offsets.begin())
        return resultOffset;
    const OffsetAnchor &anchor = *(after - 1);
    const qsizetype next = after == offsets.end() ? -1 : after->source;
    const qsizetype mapped = anchor.source + (resultOffset - anchor.result);
    return next >= anchor.source ? std::min(mapped, next) : mapped;
}

bool TLMOFXImport::findParseErrorsInData(const QByteArray &data)
{
    const QVariantMap tree = QVXMLDictionaryFactory::dictionaryWithData(data);
    const auto valueAt = [&tree](const QString &keyPath) {
        QVariant value = tree;
        for (const QString &key : keyPath.split(u'.')) {
            if (value.typeId() != QMetaType::QVariantMap)
                return QVariant();
            value = value.toMap().value(key);
        }
        return value;
    };
    const auto addStatus = [this](const QVariant &status, const QString &path) {
        if (status.typeId() != QMetaType::QVariantMap)
            return;
        QVariantMap record = status.toMap();
        const QVariant code = record.value(QStringLiteral("CODE"));
        if (code.typeId() != QMetaType::QString || code.toString().trimmed().toInt() == 0)
            return;
        record.insert(QStringLiteral("parseErrorKeyPath"), path);
        m_parseErrors.append(record);
    };
    const QString signon = QStringLiteral("OFX.SIGNONMSGSRSV1.SONRS.STATUS");
    addStatus(valueAt(signon), signon);
    for (const QString &path :
         {QStringLiteral("OFX.BANKMSGSRSV1.STMTTRNRS"), QStringLiteral("OFX.LOANMSGSRSV1.LOANSTMTTRNRS"),
          QStringLiteral("OFX.CREDITCARDMSGSRSV1.CCSTMTTRNRS")}) {
        const QVariant responses = valueAt(path);
        if (responses.typeId() == QMetaType::QVariantList) {
            const QVariantList list = responses.toList();
            for (qsizetype i = 0; i < list.size(); ++i)
                addStatus(list.at(i).toMap().value(QStringLiteral("STATUS")),
                          QStringLiteral("%1[%2]").arg(path).arg(i));
        } else if (responses.typeId() == QMetaType::QVariantMap) {
            addStatus(responses.toMap().value(QStringLiteral("STATUS")), path);
        }
    }
    return !m_parseErrors.isEmpty();
}

namespace {

// The one element child of that name, as a key of the dictionary reader names it: none when the
// name is missing or repeated (the reader then holds a list).
const QVXMLTreeNode *onlyChild(const QVXMLTreeNode *node, QStringView name)
{
    if (!node)
        return nullptr;
    const QVXMLTreeNode *found = nullptr;
    for (const QVXMLTreeNode &child : node->children) {
        if (child.kind != QVXMLTreeNode::Kind::Element || child.string != name)
            continue;
        if (found)
            return nullptr;
        found = &child;
    }
    return found;
}

} // namespace

// The same statuses as findParseErrorsInData finds in the dictionary form of the document, read
// from the tree already built rather than from a second parse of the whole file.
void TLMOFXImport::findParseErrorsInTree(const QVXMLTreeNode *document)
{
    const QVXMLTreeNode *root = onlyChild(document, u"OFX");
    const auto addStatus = [this](const QVXMLTreeNode *status, const QString &path) {
        if (!status)
            return;
        QVariantMap record;
        for (const QVXMLTreeNode &field : status->children) {
            if (field.kind != QVXMLTreeNode::Kind::Element || record.contains(field.string))
                continue;
            const bool aggregate =
                std::any_of(field.children.begin(), field.children.end(), [](const QVXMLTreeNode &child) {
                    return child.kind == QVXMLTreeNode::Kind::Element;
                });
            if (aggregate)
                record.insert(field.string, QVariantMap());
            else if (!field.children.empty())
                record.insert(field.string, parseValueNode(&field));
            else
                record.insert(field.string, QVariantMap());
        }
        const QVariant code = record.value(QStringLiteral("CODE"));
        if (code.typeId() != QMetaType::QString || code.toString().trimmed().toInt() == 0)
            return;
        record.insert(QStringLiteral("parseErrorKeyPath"), path);
        m_parseErrors.append(record);
    };
    addStatus(onlyChild(onlyChild(onlyChild(root, u"SIGNONMSGSRSV1"), u"SONRS"), u"STATUS"),
              QStringLiteral("OFX.SIGNONMSGSRSV1.SONRS.STATUS"));
    for (const auto &[set, response] :
         {std::pair{u"BANKMSGSRSV1", u"STMTTRNRS"}, std::pair{u"LOANMSGSRSV1", u"LOANSTMTTRNRS"},
          std::pair{u"CREDITCARDMSGSRSV1", u"CCSTMTTRNRS"}}) {
        const QVXMLTreeNode *messages = onlyChild(root, set);
        if (!messages)
            continue;
        std::vector<const QVXMLTreeNode *> responses;
        for (const QVXMLTreeNode &child : messages->children) {
            if (child.kind == QVXMLTreeNode::Kind::Element && child.string == response)
                responses.push_back(&child);
        }
        const QString path = QStringLiteral("OFX.%1.%2").arg(QStringView(set), QStringView(response));
        if (responses.size() == 1) {
            addStatus(onlyChild(responses.front(), u"STATUS"), path);
            continue;
        }
        for (size_t i = 0; i < responses.size(); ++i)
            addStatus(onlyChild(responses[i], u"STATUS"), QStringLiteral("%1[%2]").arg(path).arg(i));
    }
}

QString TLMOFXImport::parseValueNode(const QVXMLTreeNode *node)
{
    QString value = QStringLiteral("");
    if (!node)
        return value;
    for (const QVXMLTreeNode &child : node->children) {
        switch (child.kind) {
        case QVXMLTreeNode::Kind::Text:
            value += child.string;
            break;
        case QVXMLTreeNode::Kind::CDATASection:
            value += child.string.startsWith(QLatin1StringView("<html>"), Qt::CaseInsensitive)
                         ? TLMOFXHTMLText(child.string)
                         : child.string;
            break;
        case QVXMLTreeNode::Kind::EntityReference:
            value += TLMOFXPredefinedEntity(child.string);
            break;
        default:
            break;
        }
    }
    return value;
}

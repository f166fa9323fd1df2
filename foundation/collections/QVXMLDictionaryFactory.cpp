// The XML reader that builds nested dictionaries as the elements arrive.

#include "foundation/collections/QVXMLDictionaryFactory.h"

#include "foundation/diagnostics/QVLog.h"

#include <QFile>
#include <QXmlStreamReader>

QVariantMap QVXMLDictionaryFactory::dictionaryWithContentsOfURL(const QUrl &url)
{
    return QVXMLDictionaryFactory().parseURL(url);
}

QVariantMap QVXMLDictionaryFactory::dictionaryWithData(const QByteArray &data)
{
    return QVXMLDictionaryFactory().parseData(data);
}

QVariantMap QVXMLDictionaryFactory::parseURL(const QUrl &url)
{
    reset();
    QFile file(url.isLocalFile() ? url.toLocalFile() : QString());
    if (!file.open(QIODevice::ReadOnly)) {
        QVLog("parserError:  %@", file.errorString());
        return dictionary;
    }
    QXmlStreamReader reader(&file);
    return parse(reader);
}

QVariantMap QVXMLDictionaryFactory::parseData(const QByteArray &data)
{
    reset();
    QXmlStreamReader reader(data);
    return parse(reader);
}

void QVXMLDictionaryFactory::reset()
{
    dictionary.clear();
    elementsStack = {Element{}};
    mixedElementDepth = 0;
    elementsPathComponents.clear();
    elementString = QString();
}

QVariantMap QVXMLDictionaryFactory::parse(QXmlStreamReader &reader)
{
    // Qualified names, as written, with no namespace resolution.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            reader.raiseError(QStringLiteral("Documents with a document type definition are not read."));
            break;
        case QXmlStreamReader::StartElement:
            // Each level is one dictionary inside another; a hostile document nested hundreds of
            // thousands deep would exhaust the stack when the tree is freed.
            if (elementsStack.size() > maximumDepth) {
                reader.raiseError(
                    QStringLiteral("Elements nested deeper than %1 are not read.").arg(maximumDepth));
                break;
            }
            parserDidStartElement(reader.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA())
                parserFoundCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            parserDidEndElement();
            break;
        case QXmlStreamReader::EndDocument:
            parserDidEndDocument();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        QVLog("parserError:  %@", QStringLiteral("%1 (line %2, column %3)")
                                      .arg(reader.errorString())
                                      .arg(reader.lineNumber())
                                      .arg(reader.columnNumber()));
        // Elements still open keep what they hold so far, so the caller sees the partial tree.
        elementString = QString();
        mixedElementDepth = 0;
        while (elementsStack.size() > 1)
            parserDidEndElement();
    }
    dictionary = elementsStack.first().children;
    return dictionary;
}

void QVXMLDictionaryFactory::parserDidStartElement(const QString &elementName)
{
    // Once an element has text, child elements that follow are not entered: their character data
    // joins the element's text, and their ends are matched by this depth count.
    if (!elementString.isNull()) {
        ++mixedElementDepth;
        return;
    }
    elementsPathComponents.append(elementName);
    elementsStack.append(Element{elementName, {}});
}

void QVXMLDictionaryFactory::parserFoundCharacters(const QString &string)
{
    if (!elementString.isNull())
        elementString.append(string);
    else if (!string.trimmed().isEmpty())
        elementString = string;
}

void QVXMLDictionaryFactory::parserDidEndElement()
{
    if (mixedElementDepth > 0) {
        --mixedElementDepth;
        return;
    }
    if (elementsStack.size() < 2)
        return;
    const Element element = elementsStack.takeLast();
    elementsPathComponents.removeLast();
    QVariant value = element.children;
    if (!elementString.isNull()) {
        value = elementString;
        elementString = QString();
    }
    store(elementsStack.last().children, element.name, value);
}

void QVXMLDictionaryFactory::parserDidEndDocument()
{
    QVLog("%s DONE", "-[QVXMLDictionaryFactory parserDidEndDocument:]");
}

void QVXMLDictionaryFactory::store(QVariantMap &parent, const QString &name, const QVariant &value)
{
    // An element's own value is a dictionary or a text, never a list, so a list under the name means
    // the name came before.
    auto existing = parent.find(name);
    if (existing == parent.end())
        parent.insert(name, value);
    else if (existing->typeId() == QMetaType::QVariantList)
        // In place: a copy of the list for every repeated element (a statement's thousands of
        // transactions) would make reading a long document take time in the square of its length.
        static_cast<QVariantList *>(existing->data())->append(value);
    else
        *existing = QVariantList{*existing, value};
}

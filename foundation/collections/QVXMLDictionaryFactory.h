// Turns an XML document into nested dictionaries keyed by element name, so that callers read it
// with key paths ("OFX.SIGNONMSGSRSV1.SONRS.STATUS"). An element with children becomes a dictionary
// of them, an element with text its text (untrimmed), an empty element an empty dictionary, and a
// name repeated in one parent a list of the values in document order. Attributes, namespaces,
// comments and CDATA sections play no part. Documents carrying a DTD are refused, so no entity of
// the document's own making is ever expanded and nothing outside the document is read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class QXmlStreamReader;

class QVXMLDictionaryFactory
{
public:
    // Elements nested deeper are not read: the document ends there as at an error.
    static constexpr qsizetype maximumDepth = 512;

    // The tree of the document at a local file URL, or of the data. A document that does not parse
    // gives what was built before the error (often an empty dictionary), and the error is logged.
    static QVariantMap dictionaryWithContentsOfURL(const QUrl &url);
    static QVariantMap dictionaryWithData(const QByteArray &data);

private:
    // One factory per document: the state below is reset for each parse.
    QVariantMap parseURL(const QUrl &url);
    QVariantMap parseData(const QByteArray &data);
    // One open element: its name and the dictionary of its children.
    struct Element
    {
        QString name;
        QVariantMap children;
    };

    void reset();
    QVariantMap parse(QXmlStreamReader &reader);
    void parserDidStartElement(const QString &elementName);
    void parserFoundCharacters(const QString &string);
    void parserDidEndElement();
    void parserDidEndDocument();
    static void store(QVariantMap &parent, const QString &name, const QVariant &value);

    QVariantMap dictionary;
    QList<Element> elementsStack;
    // Depth of child elements inside a text element that are not entered; see parserDidStartElement.
    int mixedElementDepth = 0;
    QStringList elementsPathComponents;
    // Text of the current element; null until a run holding a non-blank character comes.
    QString elementString;
};

// A check template or one of its elements, shared by reference: the template editor changes them in
// place and the print panel keeps the chosen template by identity, so every holder sees one object.
// Its dictionary form is the one of the templates file, except that an Image element's "Data" holds
// a QImage in memory and PNG bytes in the file (TLMCheckTemplateStore converts).
#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class TLMCheckDictionary;
using TLMCheckDictionaryRef = std::shared_ptr<TLMCheckDictionary>;
using TLMCheckDictionaryList = QList<TLMCheckDictionaryRef>;

class TLMCheckDictionary
{
public:
    // The keys whose arrays hold elements, in drawing order: page elements before check elements.
    static const QString pageElementsKey;
    static const QString checkElementsKey;

    // Every dictionary of an element list becomes an element of its own; other values are kept as
    // they are.
    static TLMCheckDictionaryRef fromVariantMap(const QVariantMap &dictionary);
    QVariantMap toVariantMap() const;
    // A copy at every level: its elements are new objects too.
    TLMCheckDictionaryRef deepCopy() const;

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    void removeValue(const QString &key);

    // The text of a key; the null text when it holds none.
    QString string(const QString &key) const;
    // The numeric value of a key, integer or real; `fallback` when it holds no number.
    double number(const QString &key, double fallback = 0) const;
    // Point and size texts ("{36, 540.5}") read leniently: numbers in order, a missing one zero.
    QPointF point(const QString &key) const;
    QSizeF size(const QString &key) const;

    // The elements of "Page Elements" or "Check Elements"; empty when the list is missing.
    TLMCheckDictionaryList elements(const QString &key) const { return m_elements.value(key); }
    bool hasElements(const QString &key) const { return m_elements.contains(key); }
    void setElements(const QString &key, const TLMCheckDictionaryList &elements)
    {
        m_elements.insert(key, elements);
    }

private:
    QVariantMap m_values;
    QMap<QString, TLMCheckDictionaryList> m_elements;
};

// The numbers of a point or size text in order; missing ones read as zero.
QPointF TLMCheckPointFromText(const QString &text);
QSizeF TLMCheckSizeFromText(const QString &text);

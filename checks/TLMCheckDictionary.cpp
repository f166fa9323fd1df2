/*
 * Converts nested variant maps into a tree of shared dictionary objects and back, and reads typed
 * values from them. Plain values sit in m_values and the two element lists in m_elements, so a
 * lookup of one kind does not see the other. Conversion and copying recurse through the element
 * lists, which must hold no null references. The typed readers never fail: a missing or unsuitable
 * value gives a null text, the fallback or zeros.
 */
#include "checks/TLMCheckDictionary.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

const QString TLMCheckDictionary::pageElementsKey = QStringLiteral("Page Elements");
const QString TLMCheckDictionary::checkElementsKey = QStringLiteral("Check Elements");

namespace {

bool isElementsKey(const QString &key)
{
    return key == TLMCheckDictionary::pageElementsKey || key == TLMCheckDictionary::checkElementsKey;
}

// The first two numbers of a point or size text; what is missing or does not read stays zero.
std::array<double, 2> twoNumbers(const QString &text)
{
    // Numbers are found by pattern, so braces and commas do not matter: "{36, 540.5}" gives 36 and
    // 540.5, while "{, 5}" gives 5 and 0, since order counts and not position.
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    std::array<double, 2> numbers{0, 0};
    auto matches = number.globalMatch(text);
    for (size_t i = 0; i < numbers.size() && matches.hasNext(); ++i) {
        bool ok = false;
        const double value = matches.next().captured().toDouble(&ok);
        // A number too large for a double, such as "1e999", becomes zero but still uses up its
        // place.
        numbers[i] = ok && std::isfinite(value) ? value : 0;
    }
    return numbers;
}

} // namespace

TLMCheckDictionaryRef TLMCheckDictionary::fromVariantMap(const QVariantMap &dictionary)
{
    auto made = std::make_shared<TLMCheckDictionary>();
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        // An elements key whose value is not a list is kept as a plain value, so it survives the
        // way back through toVariantMap.
        if (isElementsKey(it.key()) && it.value().typeId() == QMetaType::QVariantList) {
            TLMCheckDictionaryList elements;
            // Items that are not maps are dropped: a list of a map, a text and a map yields two
            // elements.
            for (const QVariant &element : it.value().toList())
                if (element.typeId() == QMetaType::QVariantMap)
                    elements.append(fromVariantMap(element.toMap()));
            made->m_elements.insert(it.key(), elements);
        } else {
            made->m_values.insert(it.key(), it.value());
        }
    }
    return made;
}

QVariantMap TLMCheckDictionary::toVariantMap() const
{
    QVariantMap dictionary = m_values;
    for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
        QVariantList elements;
        for (const TLMCheckDictionaryRef &element : it.value())
            elements.append(element->toVariantMap());
        // Should a key stand in both maps, its elements replace the plain value.
        dictionary.insert(it.key(), elements);
    }
    return dictionary;
}

TLMCheckDictionaryRef TLMCheckDictionary::deepCopy() const
{
    auto copy = std::make_shared<TLMCheckDictionary>();
    copy->m_values = m_values;
    for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
        TLMCheckDictionaryList elements;
        // Copying m_elements directly would copy only the references, and an edit to an element
        // would then show in both templates.
        for (const TLMCheckDictionaryRef &element : it.value())
            elements.append(element->deepCopy());
        copy->m_elements.insert(it.key(), elements);
    }
    return copy;
}

bool TLMCheckDictionary::contains(const QString &key) const
{
    return m_values.contains(key) || m_elements.contains(key);
}

void TLMCheckDictionary::removeValue(const QString &key)
{
    // Both maps are cleared of the key, so contains() is false afterwards whichever kind it held.
    m_values.remove(key);
    m_elements.remove(key);
}

QString TLMCheckDictionary::string(const QString &key) const
{
    const QVariant value = m_values.value(key);
    // No conversion takes place: a stored number 12 reads as the null text.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

double TLMCheckDictionary::number(const QString &key, double fallback) const
{
    const QVariant value = m_values.value(key);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        // A bool counts as 1 or 0. The text "12" is not parsed and gives the fallback, as does a
        // missing key.
        return value.toDouble();
    default:
        return fallback;
    }
}

QPointF TLMCheckDictionary::point(const QString &key) const
{
    // A missing key reads as (0, 0), the same as a stored zero point; contains() tells them apart.
    return TLMCheckPointFromText(string(key));
}

QSizeF TLMCheckDictionary::size(const QString &key) const
{
    return TLMCheckSizeFromText(string(key));
}

QPointF TLMCheckPointFromText(const QString &text)
{
    const auto numbers = twoNumbers(text);
    return {numbers[0], numbers[1]};
}

QSizeF TLMCheckSizeFromText(const QString &text)
{
    const auto numbers = twoNumbers(text);
    // Text without numbers gives a size of 0 by 0, not the invalid -1 by -1 of a default QSizeF.
    return {numbers[0], numbers[1]};
}

// Dictionaries from XML documents, and merging dictionaries key by key.

#include "foundation/collections/QVNSMutableDictionaryAdditions.h"

#include "foundation/collections/QVXMLDictionaryFactory.h"

namespace QVNSMutableDictionaryAdditions {

std::optional<QVariantMap> initXMLDictionaryWithContentsOfURL(const QUrl &url)
{
    QVariantMap dictionary = QVXMLDictionaryFactory::dictionaryWithContentsOfURL(url);
    if (dictionary.isEmpty())
        return std::nullopt;
    return dictionary;
}

void addEntriesFromDictionary(QVariantMap &dictionary, const QVariantMap &other, quint32 options)
{
    if (options & QVAddEntriesReceiverKeysOnly) {
        // keys() is a separate list taken before any insertion, so the walk does not depend on the
        // map being changed. With {a:1, b:2} and {b:3, c:4} the result is {a:1, b:3}; the plain
        // merge below also adds c:4.
        addEntries(dictionary, dictionary.keys(), other);
        return;
    }
    // For a key in both, the value from `other` replaces the receiver's.
    dictionary.insert(other);
}

void addEntries(QVariantMap &dictionary, const QStringList &keys, const QVariantMap &other)
{
    for (const QString &key : keys) {
        // Searching, rather than calling value(), keeps the receiver's entry when `other` lacks
        // the key; value() would overwrite it with an invalid QVariant.
        const auto found = other.constFind(key);
        if (found != other.constEnd())
            dictionary.insert(key, *found);
    }
}

void deepCopyEntries(QVariantMap &dictionary, const QStringList &keys, const QVariantMap &other)
{
    addEntries(dictionary, keys, other);
}

void deepMutableCopyEntries(QVariantMap &dictionary, const QStringList &keys, const QVariantMap &other)
{
    addEntries(dictionary, keys, other);
}

} // namespace QVNSMutableDictionaryAdditions

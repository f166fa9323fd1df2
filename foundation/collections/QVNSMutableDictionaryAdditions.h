// Filling dictionaries from XML documents and from other dictionaries, key by key.
#pragma once

#include "foundation/collections/QVNSDictionaryAdditions.h"

#include <QStringList>
#include <QUrl>

// Option bits of addEntriesFromDictionary.
enum : quint32 {
    // Only keys the receiver already holds are updated; none is added.
    QVAddEntriesReceiverKeysOnly = 0x1,
    // Values are stored as deep copies, or deep mutable copies (the latter with 0x1 and without 0x100).
    QVAddEntriesDeepCopy = 0x100,
    QVAddEntriesDeepMutableCopy = 0x200,
};

namespace QVNSMutableDictionaryAdditions {

// The nested dictionary that QVXMLDictionaryFactory makes of the XML document at a local file URL;
// nothing when it makes an empty one.
[[nodiscard]] std::optional<QVariantMap> initXMLDictionaryWithContentsOfURL(const QUrl &url);

// Merges `other` into the dictionary as the option bits say. Qt's values are never shared between
// dictionaries, so the copy bits store the same values as a plain merge would.
void addEntriesFromDictionary(QVariantMap &dictionary, const QVariantMap &other, quint32 options);

// For each key in order, stores the other dictionary's value when it has one.
void addEntries(QVariantMap &dictionary, const QStringList &keys, const QVariantMap &other);
void deepCopyEntries(QVariantMap &dictionary, const QStringList &keys, const QVariantMap &other);
void deepMutableCopyEntries(QVariantMap &dictionary, const QStringList &keys, const QVariantMap &other);

} // namespace QVNSMutableDictionaryAdditions

// Sort keys of texts shown to people, for sorting many of them in the order of
// localizedStandardCompare (letter case ignored, digit runs by value, the default locale, the root
// collation under the C locale). The comparison's collator turns each distinct text into a collation key, a
// string of bytes, once; sorting the keys byte by byte gives the collator's own order, and each text's place
// in that order is then an integer that sorts it as the collator would. One object serves one sort: it
// follows the default locale of the moment it is made.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct UCollator;

class TLMLocalizedStandardSortKeys
{
public:
    // Sort keys of the default locale; null where they would not always answer as
    // localizedStandardCompare does: a locale whose collator cannot be made, and one that orders
    // accents from the end of the text, whose collation keys ICU orders unlike its comparison for
    // some texts.
    static std::unique_ptr<TLMLocalizedStandardSortKeys> forDefaultLocale();

    TLMLocalizedStandardSortKeys(const TLMLocalizedStandardSortKeys &) = delete;
    TLMLocalizedStandardSortKeys &operator=(const TLMLocalizedStandardSortKeys &) = delete;

    // Adds a text and answers the number of its distinct text: equal texts share one, numbered
    // from 0 in the order they were first added. None when the collator failed on the text.
    std::optional<uint32_t> add(const QString &text);
    // Each distinct text's place, by number, in the order of localizedStandardCompare: texts it
    // finds equal share a place, and the places run from 0 without gaps.
    std::vector<uint32_t> places() const;

private:
    // A collation key: its first eight bytes as one number, most significant first and padded
    // with zeros, and the bytes after them. Every key but the empty text's ends with a zero byte
    // and has no other; the empty text's key is all zeros.
    struct Key
    {
        uint64_t head = 0;
        const char *tail = nullptr;
    };

    explicit TLMLocalizedStandardSortKeys(std::shared_ptr<const UCollator> collator)
        : m_collator(std::move(collator))
    {
    }
    std::optional<QByteArray> collationKey(const QString &text) const;
    static int compare(const Key &a, const Key &b);

    std::shared_ptr<const UCollator> m_collator; // the comparison's collator of the thread
    QHash<QString, uint32_t> m_numbers;
    std::vector<QByteArray> m_bytes; // by number; a key's tail points into its bytes
    std::vector<Key> m_keys;         // by number
};

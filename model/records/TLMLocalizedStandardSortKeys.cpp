/*
 * Gives each distinct text a number and keeps its collation key under that number, then ranks all
 * the keys together. Texts go in through add(), which asks ICU for a key only for a text not seen
 * before; places() sorts the numbers by key and turns them into ranks. Ranks cover just the texts
 * added so far, so a caller adds everything before asking for them. The key, its bytes and its
 * number must be stored together, since the number is the index into both vectors.
 */
#include "model/records/TLMLocalizedStandardSortKeys.h"

#include "platform/QVLocalizedStandardCompare.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <limits>

std::unique_ptr<TLMLocalizedStandardSortKeys> TLMLocalizedStandardSortKeys::forDefaultLocale()
{
    std::shared_ptr<const UCollator> collator = QVLocalizedStandardCompare::collatorForDefaultLocale();
    if (!collator)
        return nullptr;
    // A collation that orders accents from the end of the text: for some texts ICU's keys then
    // disagree with its comparison.
    UErrorCode status = U_ZERO_ERROR;
    const bool accentsFromTheEnd =
        ucol_getAttribute(collator.get(), UCOL_FRENCH_COLLATION, &status) == UCOL_ON;
    if (U_FAILURE(status) || accentsFromTheEnd)
        return nullptr;
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<TLMLocalizedStandardSortKeys>(
        new TLMLocalizedStandardSortKeys(std::move(collator)));
}

std::optional<uint32_t> TLMLocalizedStandardSortKeys::add(const QString &text)
{
    if (const auto found = m_numbers.constFind(text); found != m_numbers.cend())
        return *found;
    if (m_keys.size() >= std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    std::optional<QByteArray> bytes = collationKey(text);
    if (!bytes)
        return std::nullopt;
    Key key;
    // The bytes 01 2A 00 give the head 0x012A000000000000, so comparing heads as integers compares
    // the bytes from the first on.
    for (qsizetype i = 0; i < 8; ++i)
        key.head = key.head << 8 | (i < bytes->size() ? uint8_t(bytes->at(i)) : 0u);
    // A key of eight bytes or fewer has its tail at the array's own closing zero. The pointer
    // outlives the move into m_bytes because moving a QByteArray hands over its storage.
    key.tail = bytes->constData() + std::min<qsizetype>(8, bytes->size());
    const auto number = uint32_t(m_keys.size());
    m_bytes.push_back(std::move(*bytes));
    m_keys.push_back(key);
    m_numbers.insert(text, number);
    return number;
}

std::vector<uint32_t> TLMLocalizedStandardSortKeys::places() const
{
    std::vector<uint32_t> byPlace(m_keys.size());
    for (uint32_t number = 0; number < byPlace.size(); ++number)
        byPlace[number] = number;
    std::sort(byPlace.begin(), byPlace.end(),
              [this](uint32_t a, uint32_t b) { return compare(m_keys[a], m_keys[b]) < 0; });
    std::vector<uint32_t> places(m_keys.size());
    uint32_t place = 0;
    for (size_t i = 0; i < byPlace.size(); ++i) {
        // Sorted keys A, A, B get the places 0, 0, 1.
        if (i > 0 && compare(m_keys[byPlace[i - 1]], m_keys[byPlace[i]]) != 0)
            ++place;
        places[byPlace[i]] = place;
    }
    return places;
}

// The empty text's key is empty: the collator puts the empty text before every other, even one
// that it otherwise finds equal to nothing. Every other key starts with a byte 1 to stay above it.
std::optional<QByteArray> TLMLocalizedStandardSortKeys::collationKey(const QString &text) const
{
    if (text.isEmpty())
        return QByteArray();
    // Keeps 17 + 3 * length, computed below, within 32 bits.
    if (text.size() > std::numeric_limits<int32_t>::max() / 4)
        return std::nullopt;
    const auto *characters = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = int32_t(text.size());
    QByteArray bytes(1 + 16 + 3 * length, '\x01');
    auto room = int32_t(bytes.size() - 1);
    int32_t size = ucol_getSortKey(m_collator.get(), characters, length,
                                   reinterpret_cast<uint8_t *>(bytes.data() + 1), room);
    // ICU answers the size it needs even when the room is too small, so one second call is enough.
    if (size > room) {
        bytes.resize(1 + size);
        room = size;
        size = ucol_getSortKey(m_collator.get(), characters, length,
                               reinterpret_cast<uint8_t *>(bytes.data() + 1), room);
    }
    if (size <= 0 || size > room)
        return std::nullopt;
    bytes.truncate(1 + size);
    return bytes;
}

int TLMLocalizedStandardSortKeys::compare(const Key &a, const Key &b)
{
    if (a.head != b.head)
        return a.head < b.head ? -1 : 1;
    // Equal heads that hold the final zero byte are equal keys.
    if ((a.head & 0xff) == 0)
        return 0;
    // Reached only when the first eight bytes hold no zero, so both tails still end in one and
    // strcmp stops there.
    const int result = std::strcmp(a.tail, b.tail);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

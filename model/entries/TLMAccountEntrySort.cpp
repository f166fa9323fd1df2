// Sorting a register by a register comparator. Compared entry against entry, a sort reads each
// entry's keys again on every comparison: it follows the entry's pointer, adds up its split lines
// for the amount and runs the collator over its texts. Here each entry's keys are read once, as
// integers in the comparator's order: a text as its place among the register's texts in the
// collation's order, a number as its bits in number order, then the date, check order, flag or
// identifier. The rows of keys are sorted as the comparator orders the entries, ties kept in
// their order as the stable comparison sort keeps them, and the entries take the rows' order.
// A comparator that the columns below do not describe, texts whose collation keys could not
// answer as the collator does, and NaN sort through the comparator itself.
#include "model/entries/TLMAccountEntry.h"

#include "model/accounts/TLMAccount.h"
#include "model/records/TLMIntegerKeyRows.h"
#include "model/records/TLMLocalizedStandardSortKeys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using Entry = TLMAccountEntry;
using Entries = QList<std::shared_ptr<Entry>>;

// A 32-bit integer as a word whose unsigned order is the integer's order.
uint64_t orderedWord(int32_t value)
{
    return uint32_t(value) ^ 0x80000000u;
}

// An amount or a time as a word whose unsigned order is the number's order; minus zero is zero,
// as the comparators find them equal.
uint64_t orderedWord(double value)
{
    const auto bits = std::bit_cast<uint64_t>(value == 0 ? 0.0 : value);
    return bits >> 63 ? ~bits : bits | uint64_t(1) << 63;
}

// Each key as its comparator reads it, as a word whose unsigned order is the key's order; a text
// or a number comes as it is and is made a word later. The comparators read the members
// themselves, so a getter that a subclass could override is called on this class.
using TextKey = QString (*)(const Entry &);
using NumberKey = double (*)(const Entry &);
using WordKey = uint64_t (*)(const Entry &);

QString accountName(const Entry &entry)
{
    return entry.account() ? entry.account()->name() : QString();
}

const TLMImportIdentificationData &importData(const Entry &entry)
{
    static const TLMImportIdentificationData none;
    const TLMImportIdentificationData *data = entry.importIdentificationData();
    return data ? *data : none;
}

uint64_t dateWord(const Entry &entry)
{
    return orderedWord(entry.date());
}

// Checks first, by number; every other entry after them, all alike, in the value that the rows
// place just past the largest check number.
uint64_t checkOrderWord(const Entry &entry)
{
    return entry.isCheck() ? orderedWord(entry.checkNumber()) : TLMIntegerKeyRows::top;
}

// The identifier: creator, then number.
uint64_t creatorWord(const Entry &entry)
{
    return orderedWord(entry.Entry::idee().creator);
}

uint64_t numberWord(const Entry &entry)
{
    return orderedWord(entry.Entry::idee().number);
}

constexpr int maximumWordKeys = 4;
static_assert(1 + maximumWordKeys <= TLMIntegerKeyRows::maximumKeys);

// A comparator's keys in the order it compares them: a text or a number first, when it has one,
// then integer keys; each sorts smaller first. The reversed twin negates the whole answer.
struct Keys
{
    TextKey text = nullptr;
    NumberKey number = nullptr;
    std::array<WordKey, maximumWordKeys> words = {};
};

constexpr Keys textThen(TextKey text, std::array<WordKey, maximumWordKeys> words)
{
    return {text, nullptr, words};
}

constexpr Keys numberThenIdee(NumberKey number)
{
    return {nullptr, number, {creatorWord, numberWord}};
}

// What of an entry its keys read, to be fetched ahead: only its first members (its account,
// identifier, date, amount, check number, flags, category and type lie in its first 64 bytes), or
// members further on.
enum class Reads { start, further };

struct Column
{
    Entry::Comparator ascending;
    Entry::Comparator descending; // null when the comparator has no twin
    Keys keys;
    Reads reads = Reads::further;
};

const Column columns[] = {
    {&Entry::accountIsGreaterThan, &Entry::accountIsGreaterThan_Reversed,
     textThen(accountName, {dateWord, creatorWord, numberWord}), Reads::start},
    {&Entry::checkNumberIsGreaterThan,
     &Entry::checkNumberIsGreaterThan_Reversed,
     {.words = {checkOrderWord, creatorWord, numberWord}},
     Reads::start},
    {&Entry::dateIsGreaterThan,
     &Entry::dateIsGreaterThan_Reversed,
     {.words = {dateWord, creatorWord, numberWord}},
     Reads::start},
    {&Entry::datePrimaryCheckSecondaryIsGreaterThan,
     &Entry::datePrimaryCheckSecondaryIsGreaterThan_Reversed,
     {.words = {dateWord, checkOrderWord, creatorWord, numberWord}},
     Reads::start},
    {&Entry::descriptionIsGreaterThan, &Entry::descriptionIsGreaterThan_Reversed,
     textThen([](const Entry &e) { return e.description(); }, {creatorWord, numberWord})},
    {&Entry::toFromIsGreaterThan, &Entry::toFromIsGreaterThan_Reversed,
     textThen([](const Entry &e) { return e.toFrom(); }, {creatorWord, numberWord})},
    {&Entry::typePrimaryDateSecondaryIsGreaterThan, &Entry::typePrimaryDateSecondaryIsGreaterThan_Reversed,
     textThen([](const Entry &e) { return e.typeName(); }, {dateWord, creatorWord, numberWord}),
     Reads::start},
    {&Entry::categoryPrimaryDateSecondaryIsGreaterThan,
     &Entry::categoryPrimaryDateSecondaryIsGreaterThan_Reversed,
     textThen([](const Entry &e) { return e.categoryFullName(); }, {dateWord, creatorWord, numberWord}),
     Reads::start},
    {&Entry::amountIsGreaterThan, &Entry::amountIsGreaterThan_Reversed,
     numberThenIdee([](const Entry &e) { return e.amount(); })},
    {&Entry::balanceIsGreaterThan, &Entry::balanceIsGreaterThan_Reversed,
     numberThenIdee([](const Entry &e) { return e.cachedRunningBalance(); })},
    {&Entry::ideeIsGreaterThan,
     &Entry::ideeIsGreaterThan_Reversed,
     {.words = {creatorWord, numberWord}},
     Reads::start},
    {&Entry::clearedIsGreaterThan,
     &Entry::clearedIsGreaterThan_Reversed,
     {.words = {[](const Entry &e) { return uint64_t(e.cleared()); }, creatorWord, numberWord}},
     Reads::start},
    {&Entry::taxDeductibleIsGreaterThan,
     &Entry::taxDeductibleIsGreaterThan_Reversed,
     {.words = {[](const Entry &e) { return uint64_t(e.isTaxDeductible()); }, creatorWord, numberWord}},
     Reads::start},
    {&Entry::notesIsGreaterThan, &Entry::notesIsGreaterThan_Reversed,
     textThen([](const Entry &e) { return e.notes(); }, {creatorWord, numberWord})},
    {&Entry::modifiedDateIsGreaterThan, &Entry::modifiedDateIsGreaterThan_Reversed,
     numberThenIdee([](const Entry &e) { return e.Entry::modifiedDate(); })},
    {&Entry::userModifiedDateIsGreaterThan, &Entry::userModifiedDateIsGreaterThan_Reversed,
     numberThenIdee([](const Entry &e) { return e.userModifiedDate(); })},
    {&Entry::createdDateIsGreaterThan, &Entry::createdDateIsGreaterThan_Reversed,
     numberThenIdee([](const Entry &e) { return e.createdDate(); })},
    {&Entry::importIdentificationDataOriginalDateIsGreaterThan,
     nullptr,
     {.words = {[](const Entry &e) { return orderedWord(importData(e).originalDate()); }}}},
    {&Entry::importIdentificationDataOriginalAmountIsGreaterThan,
     nullptr,
     {.number = [](const Entry &e) { return importData(e).originalAmount(); }}},
};

int keyCountOf(const Column &column)
{
    const auto words =
        std::count_if(column.keys.words.begin(), column.keys.words.end(), [](WordKey word) { return word; });
    return (column.keys.text || column.keys.number ? 1 : 0) + int(words);
}

// Reads the keys of one entry as words into `keys`, in the column's order: the text as its number
// among the distinct texts, the number as its ordered word, the integer keys as they come. False
// when the text has no sort key or the number is NaN (the comparators find NaN equal to every
// number, which no order of words can give).
bool readKeys(const Column &column, const Entry &entry, TLMLocalizedStandardSortKeys *texts, uint64_t *keys)
{
    if (column.keys.text) {
        const std::optional<uint32_t> number = texts->add(column.keys.text(entry));
        if (!number)
            return false;
        *keys++ = *number;
    } else if (column.keys.number) {
        const double number = column.keys.number(entry);
        if (std::isnan(number))
            return false;
        *keys++ = orderedWord(number);
    }
    for (const WordKey word : column.keys.words) {
        if (word)
            *keys++ = word(entry);
    }
    return true;
}

// The entries set aside while a list is put in order. It is kept for the next sort on the thread,
// unless it is larger than a register of a quarter million entries needs.
using Spare = std::vector<std::shared_ptr<Entry>>;

void keepSpare(Spare &spare)
{
    if (spare.capacity() > (size_t(1) << 18))
        spare = {};
}

// Puts the entries in the order of the positions. The ones already in place at the start stay;
// the others are all moved aside, then each place takes its entry, so that the reads do not wait
// on each other.
void reorder(Entries &entries, const uint64_t *positions, Spare &spare)
{
    const auto count = size_t(entries.size());
    size_t first = 0;
    while (first < count && positions[first] == first)
        ++first;
    if (first == count)
        return;
    std::shared_ptr<Entry> *items = entries.data();
    std::move(items + first, items + count, spare.begin() + first);
    for (size_t place = first; place < count; ++place)
        items[place] = std::move(spare[positions[place]]);
}

// A list of the entries set aside (copies of a shared list's) in the order of the positions.
Entries listInOrder(Spare &spare, size_t count, const uint64_t *positions)
{
    Entries sorted(qsizetype(count), nullptr);
    std::shared_ptr<Entry> *items = sorted.data();
    for (size_t place = 0; place < count; ++place)
        items[place] = std::move(spare[positions[place]]);
    return sorted;
}

// Sorts through the entries' keys; false, leaving the entries as they were, when that cannot give
// the comparator's order.
bool sortByKeys(Entries &entries, TLMAccountEntry::Comparator comparator)
{
    const auto found =
        std::find_if(std::begin(columns), std::end(columns), [comparator](const Column &column) {
            return column.ascending == comparator || (column.descending && column.descending == comparator);
        });
    if (found == std::end(columns))
        return false;
    const Column &column = *found;
    std::unique_ptr<TLMLocalizedStandardSortKeys> texts;
    if (column.keys.text && !(texts = TLMLocalizedStandardSortKeys::forDefaultLocale()))
        return false;

    // Entries lie wherever they were made: each is read once, and the ones a little further on
    // are fetched meanwhile, no more of each than the keys read: a register larger than the
    // caches is read from memory, and every line fetched in vain slows the ones needed.
    //
    // A list that another holds too (a register's rows are the document's list) takes its own
    // copies of the entries. Each copy counts one more user in the count that make_shared lays
    // just before the entry, so the copies are taken as the keys are read, with the same lines
    // fetched, rather than in a walk of their own over every entry again.
    const auto count = size_t(entries.size());
    const int keyCount = keyCountOf(column);
    TLMIntegerKeyRows rows(count, keyCount);
    const std::shared_ptr<Entry> *items = entries.constData();
    const bool shared = !entries.isDetached();
    thread_local Spare spare;
    if (spare.size() < count)
        spare.resize(count);
    constexpr size_t fetchAhead = 32, line = 64;
    const size_t fetched = column.reads == Reads::start ? 64 : sizeof(Entry);
    // Fetched from the byte before the entry, for the line of its count of users too.
    const uintptr_t before = shared ? 1 : 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + fetchAhead < count) {
            const auto ahead = reinterpret_cast<uintptr_t>(items[i + fetchAhead].get());
            for (uintptr_t at = (ahead - before) & ~(line - 1); at < ahead + fetched; at += line)
                __builtin_prefetch(reinterpret_cast<const void *>(at));
        }
        if (!readKeys(column, *items[i], texts.get(), rows.row(i))) {
            std::fill_n(spare.begin(), i, nullptr);
            keepSpare(spare);
            return false;
        }
        if (shared)
            spare[i] = items[i];
    }
    // A text's place is known only once every text is in.
    if (texts) {
        const std::vector<uint32_t> places = texts->places();
        for (size_t i = 0; i < count; ++i)
            *rows.row(i) = places[*rows.row(i)];
    }
    const uint64_t *positions = rows.sortedPositions(column.ascending != comparator);
    if (shared)
        entries = listInOrder(spare, count, positions);
    else
        reorder(entries, positions, spare);
    keepSpare(spare);
    return true;
}

} // namespace

void TLMSortEntries(Entries &entries, TLMAccountEntry::Comparator comparator)
{
    if (entries.size() < 2 || sortByKeys(entries, comparator))
        return;
    std::stable_sort(entries.begin(), entries.end(),
                     [comparator](const auto &a, const auto &b) { return ((*a).*comparator)(*b) < 0; });
}

/*
 * Writes entries as a binary property list from the leaves up: each helper hands its object to the
 * one builder and returns a reference, and a dictionary or array is written from the references of
 * its members. The array of entries is the root, reserved first and filled last. Keys, numbers,
 * booleans, the empty string and the names and identifiers of categories and types are remembered
 * across entries, so a repeated value costs a lookup instead of another object. The remembered
 * references belong to this writer's builder and mean nothing to another.
 */
#include "interchange/TLMEntryPayloadWriter.h"

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/entries/TLMImportIdentificationData.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <vector>

using namespace QVUIIDAdditions;

namespace {

// The number of the built-in Transfer type, which no account's list holds.
constexpr int32_t transferTypeNumber = 100;

// Creator in the high half, number in the low half: creator 1 and number 2 give 4294967298. The
// casts through uint32_t keep a negative number from spreading its sign bits over the creator.
quint64 hashKey(const QVUIID &idee)
{
    return (quint64(uint32_t(idee.creator)) << 32) | uint32_t(idee.number);
}

} // namespace

// The keys of the dictionaries, in the order of `keyNames`.
enum TLMEntryPayloadWriter::Key : int {
    dateKey,
    ideeKey,
    checkNumberKey,
    entryFlagsKey,
    typeKey,
    categoryKey,
    amountKey,
    descriptionKey,
    toFromKey,
    notesKey,
    checkAddressKey,
    linkedEntryKey,
    linkedAccountKey,
    linkedExchangedAmountKey,
    splitLineItemsKey,
    modifiedDateKey,
    userModifiedDateKey,
    createdDateKey,
    importIdentificationDataKey,
    fullNameKey,
    nameKey,
    isCheckKey,
    isDepositKey,
    exchangedAmountKey,
    keyCount
};

namespace {

// The enum value is the index, with no check. A key inserted in the enum needs its name at the
// same position here, or the later keys would be written under their neighbours' names.
const QString &keyName(int key)
{
    static const QString names[] = {
        QStringLiteral("date"),
        QStringLiteral("idee"),
        QStringLiteral("checkNumber"),
        QStringLiteral("entryFlags"),
        QStringLiteral("type"),
        QStringLiteral("category"),
        QStringLiteral("amount"),
        QStringLiteral("description"),
        QStringLiteral("toFrom"),
        QStringLiteral("notes"),
        QStringLiteral("checkAddress"),
        QStringLiteral("linkedEntry"),
        QStringLiteral("linkedAccount"),
        QStringLiteral("linkedExchangedAmount"),
        QStringLiteral("splitLineItems"),
        QStringLiteral("modifiedDate"),
        QStringLiteral("userModifiedDate"),
        QStringLiteral("createdDate"),
        QStringLiteral("importIdentificationData"),
        QStringLiteral("fullName"),
        QStringLiteral("name"),
        QStringLiteral("isCheck"),
        QStringLiteral("isDeposit"),
        QStringLiteral("exchangedAmount"),
    };
    return names[key];
}

// A dictionary's members as they are written: at most the 20 keys of an entry.
struct Members
{
    std::array<QVBinaryPropertyListBuilder::Reference, 20> keys{};
    std::array<QVBinaryPropertyListBuilder::Reference, 20> values{};
    size_t count = 0;
    void add(QVBinaryPropertyListBuilder::Reference key, QVBinaryPropertyListBuilder::Reference value)
    {
        // The bound is not tested here, so a caller must not add more than 20 members.
        keys[count] = key;
        values[count] = value;
        ++count;
    }
};

} // namespace

// Categories are indexed once, here, by raw pointer: they must outlive the writer's use, and one
// added to the document later is not found. Their names and identifiers are not written until an
// entry needs them.
TLMEntryPayloadWriter::TLMEntryPayloadWriter(TLMAccountsDocument &document) : document(document)
{
    // There are 24 keys for 32 slots; growing the enum past the arrays stops the build.
    static_assert(keyCount <= int(std::tuple_size_v<decltype(keys)>));
    for (const auto &category : document.allCategories())
        categories.insert(hashKey(category->idee()), CategoryLeaves{category.get()});
}

TLMEntryPayloadWriter::Reference TLMEntryPayloadWriter::key(Key which)
{
    // A separate flag marks a key as written, so no reference value has to mean "not yet".
    if (!keyWritten[which]) {
        keys[which] = builder.key(keyName(which));
        keyWritten[which] = true;
    }
    return keys[which];
}

TLMEntryPayloadWriter::Reference TLMEntryPayloadWriter::string(const QString &text)
{
    // Most payees, descriptions and notes of a register are empty: one object serves them all.
    if (!text.isEmpty())
        return builder.string(text);
    if (!emptyString)
        emptyString = builder.string(text);
    return *emptyString;
}

TLMEntryPayloadWriter::Reference TLMEntryPayloadWriter::identifierData(const QVUIID &idee)
{
    // As dataWithUIID writes it: creator, then number, each a little-endian 32-bit integer.
    char bytes[8];
    // Creator 1 and number 258 become the bytes 01 00 00 00 02 01 00 00 on any machine.
    qToLittleEndian<int32_t>(idee.creator, bytes);
    qToLittleEndian<int32_t>(idee.number, bytes + 4);
    return builder.data(bytes, 8);
}

// Goes through the document's creators controller, so unlike identifierData() the bytes cannot be
// made from the identifier alone.
TLMEntryPayloadWriter::Reference TLMEntryPayloadWriter::encodedIdentifierData(const QVUIID &idee)
{
    return builder.data(dataWithEncodedUIID(document.creatorsController().UIIDToEncodedUIID(idee)));
}

// Numbers repeat from entry to entry (days, flags, times, amounts): each is written once, as the
// general writer writes equal values once, so that the payload stays as small as it was.
TLMEntryPayloadWriter::Reference TLMEntryPayloadWriter::integer(qint64 value)
{
    // One lookup both finds and claims the slot; the 0 is a placeholder, replaced at once when the
    // value is new.
    const auto [found, added] = integers.try_emplace(value, 0);
    if (added)
        found->second = builder.integer(value);
    return found->second;
}

TLMEntryPayloadWriter::Reference TLMEntryPayloadWriter::real(double value)
{
    // Keyed by bits, a NaN also finds its earlier copy, which comparing doubles would never allow.
    const auto [found, added] = reals.try_emplace(std::bit_cast<quint64>(value), 0);
    if (added)
        found->second = builder.real(value);
    return found->second;
}

TLMEntryPayloadWriter::Reference TLMEntryPayloadWriter::boolean(bool value)
{
    std::optional<Reference> &written = booleans[value ? 1 : 0];
    if (!written)
        written = builder.boolean(value);
    return *written;
}

std::optional<TLMEntryPayloadWriter::Reference> TLMEntryPayloadWriter::category(const QVUIID &idee)
{
    if (QVUIIDIsNull(idee))
        return std::nullopt;
    // The iterator points into the table itself, so the references stored through it below serve
    // later calls.
    const auto found = categories.find(hashKey(idee));
    if (found == categories.end())
        return std::nullopt;
    // A category's name and identifier are written once and shared by every dictionary naming it.
    if (!found->written) {
        found->fullName = builder.string(found->category->fullName());
        found->idee = encodedIdentifierData(idee);
        found->written = true;
    }
    // Only the leaves are shared; the small dictionary around them is written for each use. Keys
    // and values pair up by position.
    const Reference keys[] = {key(fullNameKey), key(ideeKey)};
    const Reference values[] = {found->fullName, found->idee};
    return builder.dictionary(keys, values, 2);
}

// Leaves are remembered by the type object's address, so type objects must stay alive and in place
// while the writer is used. Equal types held as separate objects each get their own leaves.
TLMEntryPayloadWriter::Reference TLMEntryPayloadWriter::type(const TLMAccountEntryType &type)
{
    // A type's name and identifier are written once and shared by every entry of the type.
    auto found = typeLeaves.find(&type);
    if (found == typeLeaves.end())
        found = typeLeaves.insert(&type, {string(type.name()), encodedIdentifierData(type.idee())});
    const Reference keys[] = {key(nameKey), key(isCheckKey), key(isDepositKey), key(ideeKey),
                              key(modifiedDateKey)};
    const Reference values[] = {found->first, boolean(type.isCheck()), boolean(type.isDeposit()),
                                found->second, real(type.modifiedDate())};
    return builder.dictionary(keys, values, 5);
}

// Writes the members first and the dictionary last, since it needs their references. The recursion
// is one level deep: a mirror is written with `top` false and does not follow its own link,
// otherwise two entries linked to each other would never end.
TLMEntryPayloadWriter::Reference TLMEntryPayloadWriter::entry(const TLMAccountEntry &entry, bool top)
{
    Members members;
    const auto put = [&](Key which, Reference value) { members.add(key(which), value); };
    const std::shared_ptr<TLMAccountEntry> mirror =
        top && entry.isLinked() ? document.entry_LinkedEntry(entry) : nullptr;

    put(dateKey, integer(entry.date()));
    put(ideeKey, identifierData(entry.idee()));
    put(checkNumberKey, integer(entry.checkNumber()));
    // A copied entry whose mirror is gone goes as a plain entry.
    const int32_t flags =
        top && !mirror ? entry.entryFlags() & ~int32_t(TLMAccountEntry::LinkedFlag) : entry.entryFlags();
    put(entryFlagsKey, integer(flags));
    // A type known to the entry's account goes as a dictionary and the transfer type as bare
    // identifier data. For any other type, or an entry without an account, the transfer test still
    // applies and otherwise the key is left out.
    if (const TLMAccountEntryType *found =
            entry.account() ? entry.account()->typeWithIdee(entry.type()) : nullptr)
        put(typeKey, type(*found));
    else if (entry.type().number == transferTypeNumber)
        put(typeKey, identifierData(entry.type()));
    if (const auto value = category(entry.category()))
        put(categoryKey, *value);
    put(amountKey, real(entry.amount()));
    put(descriptionKey, string(entry.description()));
    put(toFromKey, string(entry.toFrom()));
    // Empty notes leave the key out, while an empty description or payee above is still written as
    // the shared empty string.
    if (const QString notes = entry.notes(); !notes.isEmpty())
        put(notesKey, string(notes));
    put(checkAddressKey, identifierData(entry.checkAddress()));
    if (mirror) {
        // `this->` is needed because the parameter `entry` hides the method of the same name.
        put(linkedEntryKey, this->entry(*mirror, false));
        put(linkedAccountKey, encodedIdentifierData(entry.linkedAccount()));
    } else if (!top && entry.isLinked()) {
        put(linkedEntryKey, identifierData(entry.linkedEntry()));
        put(linkedAccountKey, identifierData(entry.linkedAccount()));
    }
    put(linkedExchangedAmountKey, real(entry.linkedExchangedAmount()));
    // An entry without splits has no such key, rather than an empty array.
    if (!entry.splitLineItems().isEmpty()) {
        std::vector<Reference> lines;
        lines.reserve(size_t(entry.splitLineItems().size()));
        for (const auto &line : entry.splitLineItems()) {
            Members lineMembers;
            // A line whose category is null or unknown to the document keeps its other four
            // members and lacks only this key.
            if (const auto value = category(line->category()))
                lineMembers.add(key(categoryKey), *value);
            lineMembers.add(key(toFromKey), string(line->toFrom()));
            lineMembers.add(key(descriptionKey), string(line->description()));
            lineMembers.add(key(amountKey), real(line->amount()));
            lineMembers.add(key(exchangedAmountKey), real(line->exchangedAmount()));
            lines.push_back(
                builder.dictionary(lineMembers.keys.data(), lineMembers.values.data(), lineMembers.count));
        }
        put(splitLineItemsKey, builder.array(lines.data(), lines.size()));
    }
    put(modifiedDateKey, real(entry.modifiedDate()));
    put(userModifiedDateKey, real(entry.userModifiedDate()));
    put(createdDateKey, real(entry.createdDate()));
    if (const TLMImportIdentificationData *imported = entry.importIdentificationData())
        // Its dictionary holds only numbers and data; nothing in it can lack a property-list form.
        if (const auto value = builder.value(imported->asDictionary()))
            put(importIdentificationDataKey, *value);
    return builder.dictionary(members.keys.data(), members.values.data(), members.count);
}

// For 1,000 entries the estimate comes to 24,064 objects and 300,256 bytes. The pointers are
// dereferenced without a test, so none may be null.
QByteArray TLMEntryPayloadWriter::entriesData(const QList<TLMAccountEntry *> &entries)
{
    // About 24 objects and 300 bytes an entry.
    builder.reserveCapacity(entries.size() * 24 + 64, entries.size() * 300 + 256);
    // The root's place is taken before any entry is written; its contents can follow only when all
    // the entries' references are known.
    const Reference root = builder.reserve();
    std::vector<Reference> members;
    members.reserve(size_t(entries.size()));
    for (const TLMAccountEntry *each : entries)
        members.push_back(entry(*each, true));
    // Passing `root` fills the reserved place instead of adding another object.
    builder.array(members.data(), members.size(), root);
    return builder.dataWithRoot(root);
}

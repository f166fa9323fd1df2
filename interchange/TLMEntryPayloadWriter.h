// The copied entries' array (the clipboard's ".entrydata") written as a binary property list straight
// from the entries, without a tree of QVariants in between: a copy of thousands of entries spends its
// time on the bytes, not on building and dropping maps. Each entry's dictionary holds exactly what
// TLMEntryPasteboard::entryDictionary gives for it, so that every reader takes the one as the other.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "platform/QVBinaryPropertyListBuilder.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <array>
#include <optional>
#include <unordered_map>

class TLMAccountEntry;
class TLMAccountEntryCategory;
class TLMAccountEntryType;
class TLMAccountsDocument;

class TLMEntryPayloadWriter
{
public:
    explicit TLMEntryPayloadWriter(TLMAccountsDocument &document);

    // The array of the entries' dictionaries, in their order.
    [[nodiscard]] QByteArray entriesData(const QList<TLMAccountEntry *> &entries);

private:
    using Reference = QVBinaryPropertyListBuilder::Reference;
    enum Key : int;
    struct CategoryLeaves
    {
        const TLMAccountEntryCategory *category = nullptr;
        Reference fullName = 0;
        Reference idee = 0;
        bool written = false;
    };

    // An entry's dictionary; `top` for a copied entry, which carries its mirror, and not for the
    // mirror itself, whose link keys stay as identifier data.
    Reference entry(const TLMAccountEntry &entry, bool top);
    // {"fullName", "idee"} of a category the document knows; nothing for any other.
    std::optional<Reference> category(const QVUIID &idee);
    Reference type(const TLMAccountEntryType &type);
    Reference identifierData(const QVUIID &idee);
    Reference encodedIdentifierData(const QVUIID &idee);
    Reference key(Key key);
    Reference string(const QString &text);
    Reference integer(qint64 value);
    Reference real(double value);
    Reference boolean(bool value);

    TLMAccountsDocument &document;
    QVBinaryPropertyListBuilder builder;
    QHash<quint64, CategoryLeaves> categories;
    // Each type's name and encoded identifier.
    QHash<const TLMAccountEntryType *, std::pair<Reference, Reference>> typeLeaves;
    std::array<Reference, 32> keys{};
    std::array<bool, 32> keyWritten{};
    std::optional<Reference> emptyString;
    std::unordered_map<qint64, Reference> integers;
    // By their bits: 0.0 and -0.0 are two values.
    std::unordered_map<quint64, Reference> reals;
    std::array<std::optional<Reference>, 2> booleans;
};

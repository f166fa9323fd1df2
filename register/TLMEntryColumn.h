// The columns of a register, named by identifier, and the sort code each one sorts by. A code names
// a pair of the entry's register comparators: ascending, and its twin giving exactly the reverse
// order, tie-breaks included.
#pragma once

#include "model/entries/TLMAccountEntry.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace TLMEntryColumn {
inline const QString check = QStringLiteral("check");
inline const QString date = QStringLiteral("date");
inline const QString type = QStringLiteral("type");
inline const QString description = QStringLiteral("description");
inline const QString amount = QStringLiteral("amount");
inline const QString cleared = QStringLiteral("cleared");
inline const QString toFrom = QStringLiteral("toFrom");
inline const QString balance = QStringLiteral("balance");
inline const QString category = QStringLiteral("category");
inline const QString notes = QStringLiteral("notes");
inline const QString deposit = QStringLiteral("deposit");
inline const QString debit = QStringLiteral("debit");
inline const QString account = QStringLiteral("account");
inline const QString taxDeductible = QStringLiteral("taxDeductible");
inline const QString dateCreated = QStringLiteral("dateCreated");
inline const QString dateModified = QStringLiteral("dateModified");
inline const QString import = QStringLiteral("import");

// Whether the column shows text that may be cut (a type, a name, a note) rather than a date, a
// figure or a mark: such columns share the register's width.
[[nodiscard]] inline bool isText(const QString &identifier)
{
    return identifier == type || identifier == description || identifier == toFrom ||
           identifier == category || identifier == notes || identifier == account;
}
} // namespace TLMEntryColumn

enum TLMEntrySortCode : int32_t {
    TLMEntrySortCheck = 0,
    TLMEntrySortDate = 1,
    TLMEntrySortType = 2,
    TLMEntrySortDescription = 3,
    TLMEntrySortAmount = 4,
    TLMEntrySortCleared = 5,
    TLMEntrySortToFrom = 6,
    TLMEntrySortBalance = 7,
    TLMEntrySortCategory = 8,
    TLMEntrySortNotes = 10,
    TLMEntrySortDeposit = 11,
    TLMEntrySortDebit = 12,
    TLMEntrySortAccount = 20,
    TLMEntrySortTaxDeductible = 30,
    TLMEntrySortDateCreated = 40,
    TLMEntrySortDateModified = 50,
    TLMEntrySortImport = 100,
};

// The code a column sorts by; a column that is none of the register's sorts as "check" does.
int32_t TLMEntrySortCodeForColumn(const QString &identifier);
// The comparator of a code in one direction; nullopt for a code the entry has no comparator for
// (the import preview's code is its own).
std::optional<TLMAccountEntry::Comparator> TLMEntryComparatorForSortCode(int32_t code, bool descending);

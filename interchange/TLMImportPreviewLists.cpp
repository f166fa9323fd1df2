// The lists the preview offers while the user changes its entries: the types of an entry's kind,
// the preferred to/from and description lists extended by the preview entries already changed,
// so that a name typed into one entry is offered for the next, and the next free check number
// with the preview's checks counted before they are committed. The rules are the account's own,
// applied to the longer lists.
#include "interchange/TLMImportPreview.h"

#include "foundation/text/QVSorting.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryType.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

using List = TLMAccount::CompletionList;

} // namespace

// An entry counts as changed when its modified date differs from its created date, so imports the
// user has not touched stay out of the lists built from this. The import tick is not looked at.
TLMImportEntryList TLMImportPreview::modifiedEntries() const
{
    TLMImportEntryList modified;
    for (const auto &entry : m_entries) {
        if (entry->modifiedDate() != entry->createdDate())
            modified.append(entry);
    }
    return modified;
}

// The account's types are gathered first and the preview's m_types after them, both kept to the
// entry's side: a debit gets the types whose isDeposit() is false, any other entry those where it
// is true.
QList<std::shared_ptr<TLMAccountEntryType>>
TLMImportPreview::typesForEntry(const TLMAccountEntry &entry) const
{
    const bool deposits = !entry.isDebit();
    QList<std::shared_ptr<TLMAccountEntryType>> offered;
    for (const auto &type : m_account.types())
        if (type->isDeposit() == deposits)
            offered.append(type);
    for (const auto &type : m_types)
        if (type->isDeposit() == deposits)
            offered.append(type);
    // Names are compared by the user's locale. The sort is stable, so an account type stays ahead
    // of a preview type of equal name.
    std::stable_sort(offered.begin(), offered.end(), [](const auto &a, const auto &b) {
        return QString::localeAwareCompare(a->name(), b->name()) < 0;
    });
    return offered;
}

// `which` is a CompletionList value as an int. The account's style for descriptions or for to/from
// picks the source: 2 answers the account's own preferred list, without names from the preview; 0
// and 1 build a list from the entries, 1 with the account's count; another style gives nullopt,
// which is not the same as an empty list.
std::optional<QStringList> TLMImportPreview::preferredList(int which) const
{
    const auto list = List(which);
    const bool descriptions = list == List::debitDescriptions || list == List::depositDescriptions;
    const int32_t style = descriptions ? m_account.descriptionsStyle() : m_account.toFromStyle();
    if (style == 2) {
        switch (list) {
        case List::debitDescriptions:
            return m_account.preferredDebitDescriptions();
        case List::depositDescriptions:
            return m_account.preferredDepositDescriptions();
        case List::tos:
            return m_account.preferredTos();
        case List::froms:
            return m_account.preferredFroms();
        }
    }
    if (style != 0 && style != 1)
        return std::nullopt;
    // Changed entries are appended to a local list, so the account's own list stays as it is: 200
    // account entries and 3 changed ones give 203 to choose from.
    TLMAccountEntryList entries = m_account.allEntries();
    for (const auto &entry : modifiedEntries())
        entries.append(entry);
    const int32_t count =
        descriptions ? m_account.descriptionsSomeSelectionCount() : m_account.toFromSomeSelectionCount();
    QStringList made = style == 0 ? TLMAccount::completionList_All(list, entries)
                                  : TLMAccount::completionList_Some(list, entries, count);
    TLMAccount::sortForDisplay(made);
    return made;
}

std::optional<QStringList> TLMImportPreview::preferredTos() const
{
    return preferredList(int(List::tos));
}

std::optional<QStringList> TLMImportPreview::preferredFroms() const
{
    return preferredList(int(List::froms));
}

std::optional<QStringList> TLMImportPreview::preferredDebitDescriptions() const
{
    return preferredList(int(List::debitDescriptions));
}

std::optional<QStringList> TLMImportPreview::preferredDepositDescriptions() const
{
    return preferredList(int(List::depositDescriptions));
}

// Unlike preferredTos() and preferredFroms(), this does not consult the account's style and works
// from the entries in every case.
QStringList TLMImportPreview::toFroms_All() const
{
    TLMAccountEntryList entries = m_account.allEntries();
    for (const auto &entry : modifiedEntries())
        entries.append(entry);
    QStringList all = TLMAccount::toFroms_All(entries);
    return QVSortUniqueStringsCaseInsensitive(all);
}

QStringList TLMImportPreview::descriptions_All() const
{
    TLMAccountEntryList entries = m_account.allEntries();
    for (const auto &entry : modifiedEntries())
        entries.append(entry);
    return TLMAccount::descriptions_All(entries);
}

// The preview's pointers are borrowed from the shared pointers in m_entries, so the list must not
// outlive them. Every preview debit is taken, changed or not.
QList<TLMAccountEntry *> TLMImportPreview::debits() const
{
    QList<TLMAccountEntry *> debits;
    for (const auto &entry : m_entries)
        if (entry->isDebit())
            debits.append(entry.get());
    debits.append(m_account.debits());
    return debits;
}

namespace {

// Checks excluded from automatic numbering are passed over; the rest keep list order, and repeated
// numbers stay in.
std::vector<qint64> countedCheckNumbers(const QList<TLMAccountEntry *> &debits)
{
    std::vector<qint64> numbers;
    for (const TLMAccountEntry *entry : debits)
        if (entry->isCheck() && !entry->excludedFromAutomaticCheckNumbering() && !entry->isDeposit())
            numbers.push_back(entry->checkNumber());
    return numbers;
}

} // namespace

// The numbers are gathered anew on each call, so a check number just changed in the preview counts
// at once.
int32_t TLMImportPreview::highestCheckNumber() const
{
    return TLMAccount::highestCheckNumber(countedCheckNumbers(debits()), m_account.startingCheckNumber());
}

int32_t TLMImportPreview::nextAvailableCheckNumber() const
{
    return TLMAccount::nextAvailableCheckNumber(countedCheckNumbers(debits()),
                                                m_account.startingCheckNumber(), m_lastCheckNumber);
}

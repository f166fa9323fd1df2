// Register sort orders. Each ascending comparator compares its keys in turn and ends with the
// identifiers (creator, then number, smaller first), so that entries with equal keys still come
// in one repeatable order. Each descending twin reverses every step, tie-break included, which is
// the ascending answer negated. TLMSortEntries sorts by the same keys read once from each entry
// (model/TLMAccountEntrySort.cpp): a change of a comparator's keys goes there too.
#include "model/entries/TLMAccountEntry.h"

#include "model/accounts/TLMAccount.h"
#include "platform/QVLocalizedStandardCompare.h"

#include <algorithm>

using namespace QVLocalizedStandardCompare;

namespace {

// Values neither of which is greater than the other (NaN included) count as equal.
template <typename T> int compareValues(T a, T b)
{
    // Two comparisons and no subtraction: a difference of large integers could overflow, and a
    // difference such as 0.4 between two real values would become 0 as an int.
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

// The number decides only between identifiers of one creator: creator 1, number 9 comes before
// creator 2, number 3.
int compareIdeeAscending(const QVUIID &a, const QVUIID &b)
{
    if (const int result = compareValues(a.creator, b.creator))
        return result;
    return compareValues(a.number, b.number);
}

// Checks come first; between two checks the lower number comes first.
int compareCheckOrder(const TLMAccountEntry &a, const TLMAccountEntry &b)
{
    // A mixed pair is settled here, so below this line either both entries are checks or neither
    // is.
    if (a.isCheck() != b.isCheck())
        return a.isCheck() ? -1 : 1;
    if (a.isCheck())
        return compareValues(a.checkNumber(), b.checkNumber());
    // Two entries that are not checks tie, which leaves their order to the caller's next key.
    return 0;
}

// An entry whose flag is clear comes before one whose flag is set.
int compareFlag(const TLMAccountEntry &a, const TLMAccountEntry &b, int32_t flag)
{
    return compareValues(a.entryFlag(flag), b.entryFlag(flag));
}

// An entry without an account gets an empty name, so such entries tie with each other and fall
// through to the caller's next key.
QString accountName(const TLMAccountEntry &entry)
{
    return entry.account() ? entry.account()->name() : QStringLiteral("");
}

// An entry without import data is given a default-constructed record, so the comparators that use
// it need no null test.
TLMImportIdentificationData importData(const TLMAccountEntry &entry)
{
    const TLMImportIdentificationData *data = entry.importIdentificationData();
    return data ? *data : TLMImportIdentificationData();
}

} // namespace

// Accounts are compared by name and not by identity, so the entries of two accounts with the same
// name are mixed together by date, then by identifier.
int TLMAccountEntry::accountIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = localizedStandardCompare(accountName(*this), accountName(other)))
        return result;
    return dateIsGreaterThan(other);
}

int TLMAccountEntry::accountIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -accountIsGreaterThan(other);
}

// Entries that are not checks follow all checks, ordered among themselves by identifier alone.
int TLMAccountEntry::checkNumberIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareCheckOrder(*this, other))
        return result;
    return ideeIsGreaterThan(other);
}

// Negating also reverses the grouping: entries that are not checks come first, then the checks
// from the highest number down.
int TLMAccountEntry::checkNumberIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -checkNumberIsGreaterThan(other);
}

// Several other comparators fall back on this one, so a change of its keys changes their order
// too. TLMMergeEntriesInDateOrder sorts by the same date, creator and number in its integer rows
// and has to stay in step.
int TLMAccountEntry::dateIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareValues(m_date, other.m_date))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::dateIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -dateIsGreaterThan(other);
}

// Within one date the whole check order applies: checks 101 and 102 come first, then the other
// entries of that date by identifier.
int TLMAccountEntry::datePrimaryCheckSecondaryIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareValues(m_date, other.m_date))
        return result;
    return checkNumberIsGreaterThan(other);
}

int TLMAccountEntry::datePrimaryCheckSecondaryIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -datePrimaryCheckSecondaryIsGreaterThan(other);
}

int TLMAccountEntry::descriptionIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = localizedStandardCompare(m_description, other.m_description))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::descriptionIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -descriptionIsGreaterThan(other);
}

int TLMAccountEntry::toFromIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = localizedStandardCompare(m_toFrom, other.m_toFrom))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::toFromIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -toFromIsGreaterThan(other);
}

// The key is the type's name as text, so different types whose names compare equal form one group,
// ordered by date.
int TLMAccountEntry::typePrimaryDateSecondaryIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = localizedStandardCompare(typeName(), other.typeName()))
        return result;
    return dateIsGreaterThan(other);
}

int TLMAccountEntry::typePrimaryDateSecondaryIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -typePrimaryDateSecondaryIsGreaterThan(other);
}

// Each full name is looked up through the entry's account and document on every comparison.
// Entries with no account, document or known category yield an empty name, tie with each other and
// are then ordered by date.
int TLMAccountEntry::categoryPrimaryDateSecondaryIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = localizedStandardCompare(categoryFullName(), other.categoryFullName()))
        return result;
    return dateIsGreaterThan(other);
}

int TLMAccountEntry::categoryPrimaryDateSecondaryIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -categoryPrimaryDateSecondaryIsGreaterThan(other);
}

// The order is by signed value, not by size: -50 comes before 20.
int TLMAccountEntry::amountIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareValues(amount(), other.amount()))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::amountIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -amountIsGreaterThan(other);
}

// Reads the stored balance and does not compute it, so the order is only as current as the last
// value put in m_cachedRunningBalance.
int TLMAccountEntry::balanceIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareValues(m_cachedRunningBalance, other.m_cachedRunningBalance))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::balanceIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -balanceIsGreaterThan(other);
}

int TLMAccountEntry::ideeIsGreaterThan(const TLMAccountEntry &other) const
{
    return compareIdeeAscending(m_idee, other.m_idee);
}

// Unlike the other descending twins, this one does not negate its ascending form but takes its
// answer from QVUIIDCompare. A change to compareIdeeAscending therefore does not reach it.
int TLMAccountEntry::ideeIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return QVUIIDCompare(m_idee, other.m_idee);
}

// Clear and set flags form two groups, and inside each the identifier decides, not the date.
int TLMAccountEntry::clearedIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareFlag(*this, other, ClearedFlag))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::clearedIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -clearedIsGreaterThan(other);
}

int TLMAccountEntry::taxDeductibleIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareFlag(*this, other, TaxDeductibleFlag))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::taxDeductibleIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -taxDeductibleIsGreaterThan(other);
}

int TLMAccountEntry::notesIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = localizedStandardCompare(m_notes, other.m_notes))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::notesIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -notesIsGreaterThan(other);
}

int TLMAccountEntry::modifiedDateIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareValues(m_modifiedDate, other.m_modifiedDate))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::modifiedDateIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -modifiedDateIsGreaterThan(other);
}

// Uses a different field from modifiedDateIsGreaterThan, so the two orders can differ for the same
// entries.
int TLMAccountEntry::userModifiedDateIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareValues(m_userModifiedDate, other.m_userModifiedDate))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::userModifiedDateIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -userModifiedDateIsGreaterThan(other);
}

int TLMAccountEntry::createdDateIsGreaterThan(const TLMAccountEntry &other) const
{
    if (const int result = compareValues(m_createdDate, other.m_createdDate))
        return result;
    return ideeIsGreaterThan(other);
}

int TLMAccountEntry::createdDateIsGreaterThan_Reversed(const TLMAccountEntry &other) const
{
    return -createdDateIsGreaterThan(other);
}

// Has no tie-break: entries with equal original dates, or both without import data, give 0, and
// only a stable sort keeps their relative order.
int TLMAccountEntry::importIdentificationDataOriginalDateIsGreaterThan(const TLMAccountEntry &other) const
{
    return compareValues(importData(*this).originalDate(), importData(other).originalDate());
}

// Like the original date, this returns 0 on equal amounts without going on to the identifiers.
int TLMAccountEntry::importIdentificationDataOriginalAmountIsGreaterThan(const TLMAccountEntry &other) const
{
    return compareValues(importData(*this).originalAmount(), importData(other).originalAmount());
}

// Scores how alike two entries are, as the points gained divided by the points counted. The
// divisor uses this entry's number of split lines, so swapping the two entries can change the
// score.
float TLMAccountEntry::compareToEntry(const TLMAccountEntry &other) const
{
    int points = 0;
    const auto agree = [&points](bool equal) { points += equal ? 1 : 0; };
    // The identifier is one point among the others, so a separate entry that agrees in all else,
    // with no check number or split lines, scores 12/13, about 0.92.
    agree(QVUIIDEqual(m_idee, other.m_idee));
    agree(m_date == other.m_date);
    agree(amount() == other.amount());
    // All flags together earn one point, so one differing flag costs as much as several.
    agree(m_entryFlags == other.m_entryFlags);
    agree(QVUIIDEqual(m_category, other.m_category));
    agree(QVUIIDEqual(m_type, other.m_type));
    agree(m_description == other.m_description);
    agree(m_toFrom == other.m_toFrom);
    agree(m_notes == other.m_notes);
    agree(QVUIIDEqual(m_linkedEntry, other.m_linkedEntry));
    agree(QVUIIDEqual(m_linkedAccount, other.m_linkedAccount));
    agree(m_linkedExchangedAmount == other.m_linkedExchangedAmount);
    agree(QVUIIDEqual(m_schedule, other.m_schedule));
    // Equals the number of agree calls above; adding or removing one there means changing this
    // number and the 14 below, or full agreement no longer gives 1.
    int base = 13;
    // A check number is counted only between two checks; for a mixed pair it adds neither a point
    // nor a share of the divisor.
    if (isCheck() && other.isCheck()) {
        agree(m_checkNumber == other.m_checkNumber);
        base = 14;
    }
    const qsizetype lineCount = m_splitLineItems.size();
    // Lines are compared only when both entries have equally many. Otherwise they earn nothing but
    // still count in the divisor: 2 lines against 3, with all else equal and no checks, gives
    // 13/15, about 0.87.
    if (lineCount != 0 && lineCount == other.m_splitLineItems.size()) {
        for (const auto &line : m_splitLineItems) {
            const auto matches = [&line](const auto &candidate) {
                return QVUIIDEqual(line->category(), candidate->category()) &&
                       line->toFrom() == candidate->toFrom() &&
                       line->description() == candidate->description() &&
                       line->amount() == candidate->amount() &&
                       line->exchangedAmount() == candidate->exchangedAmount();
            };
            // Lines may match in any position, and a match does not use up the candidate, so two
            // equal lines here can both match the same line there.
            agree(std::any_of(other.m_splitLineItems.begin(), other.m_splitLineItems.end(), matches));
        }
    }
    // The divisor is at least 13, so it is never zero, and the casts avoid integer division. Two
    // checks with two matching lines each that differ only in notes give 15/16, or 0.9375.
    return float(points) / float(base + lineCount);
}

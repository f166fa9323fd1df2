/*
 * Keeps an entry's fields, flags and split lines in step with one another. Changes of date,
 * amount, void flag or lines pass through balanceInputsChangedFrom, which tells the holding
 * account from which date its balances are stale. Flags are stored through storeFlags, and list
 * changes call noteSplitLines, so that the summary in the store matches the entry. The split list
 * itself, not the split flag, decides which amount counts; the list operations make the flag
 * follow. Copies go through the dictionary form.
 */
#include "model/entries/TLMAccountEntry.h"

#include "foundation/dates/QVClock.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMEntryBalanceRevision.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// Transfers carry a type number that belongs to no type record of the account.
constexpr int32_t transferTypeNumber = 100;
} // namespace

TLMAccountEntry::TLMAccountEntry(WithoutTimes)
    : m_category(QVUIIDNull()), m_type(QVUIIDNull()), m_checkAddress(QVUIIDNull()),
      m_linkedEntry(QVUIIDNull()), m_linkedAccount(QVUIIDNull())
{
}

TLMAccountEntry::TLMAccountEntry() : TLMAccountEntry(WithoutTimes())
{
    // One reading of the clock, so that a new entry's three times are equal.
    const double now = QVTimeIntervalSinceReferenceDate();
    m_modifiedDate = now;
    m_userModifiedDate = now;
    m_createdDate = now;
}

TLMAccountEntry::TLMAccountEntry(const QVariantMap &dictionary) : TLMAccountEntry()
{
    // A subclass's override is not reached while this base is being constructed, so a subclass has
    // to read its own fields in its own constructor.
    TLMAccountEntry::initWithDictionary(dictionary);
}

void TLMAccountEntry::initWithEntry(const TLMAccountEntry &entry)
{
    initWithDictionary(entry.asDictionary());
    // The pointer is set directly rather than through setAccount, so no account is told of the
    // copy.
    m_account = entry.m_account;
}

std::shared_ptr<TLMAccountEntry> TLMAccountEntry::entryWithEntry(const TLMAccountEntry &entry)
{
    auto result = TLMAccountEntry::make();
    result->initWithEntry(entry);
    return result;
}

std::shared_ptr<TLMAccountEntry> TLMAccountEntry::copy() const
{
    return entryWithEntry(*this);
}

void TLMAccountEntry::setDate(int32_t date)
{
    if (date >= 0) {
        // Balances change from the earlier of both dates: moving an entry from 500 to 520 reports
        // 500, moving it to 480 reports 480. The old date must be read before it is overwritten.
        const int32_t from = std::min(date, m_date);
        m_date = date;
        balanceInputsChangedFrom(from);
    }
}

// An entry in no account still moves the revision.
void TLMAccountEntry::balanceInputsChangedFrom(int32_t date)
{
    if (m_account)
        m_account->noteBalancesChangedFrom(date);
    TLMEntryBalanceInputsChangedAndTold();
}

void TLMAccountEntry::setAccount(TLMAccount *account)
{
    // The old account is told while m_account still points to it; setting the same account again
    // tells nobody.
    if (m_account && m_account != account)
        m_account->noteEntryLeft(this);
    m_account = account;
}

double TLMAccountEntry::amount() const
{
    // The stored amount survives under the lines: with 50 stored and lines of 10 and 20 this gives
    // 30, and 50 again once the lines are gone.
    return m_splitLineItems.isEmpty() ? m_amount : splitTotal();
}

void TLMAccountEntry::setAmount(double amount)
{
    m_amount = QVRoundToCents(amount);
    balanceInputsChangedFrom(m_date);
}

void TLMAccountEntry::setDescription(const QString &description)
{
    if (!description.isNull())
        m_description = description;
}

void TLMAccountEntry::setToFrom(const QString &toFrom)
{
    if (!toFrom.isNull())
        m_toFrom = toFrom;
}

void TLMAccountEntry::setNotes(const QString &notes)
{
    m_notes = notes.isNull() ? QStringLiteral("") : notes;
}

void TLMAccountEntry::setLinkedExchangedAmount(double amount)
{
    m_linkedExchangedAmount = QVRoundToCents(amount);
}

void TLMAccountEntry::setCachedRunningBalance(double balance)
{
    m_cachedRunningBalance = QVRoundToCents(balance);
}

void TLMAccountEntry::setModifiedDates(double date)
{
    m_modifiedDate = date;
    m_userModifiedDate = date;
}

const TLMImportIdentificationData *TLMAccountEntry::importIdentificationData() const
{
    return m_importIdentificationData ? &*m_importIdentificationData : nullptr;
}

void TLMAccountEntry::setImportIdentificationData(const TLMImportIdentificationData *data)
{
    if (data)
        m_importIdentificationData = *data;
    else
        m_importIdentificationData.reset();
}

void TLMAccountEntry::setKind(int32_t kindFlag, bool value)
{
    if (value) {
        // Both kind bits are cleared before the new one is set, so a cleared debit, 0x101, made a
        // deposit becomes 0x102.
        storeFlags((m_entryFlags & ~(DebitFlag | DepositFlag)) | kindFlag);
    } else {
        storeFlags(m_entryFlags & ~kindFlag);
    }
}

void TLMAccountEntry::setIsLinked(bool value)
{
    setEntryFlag(LinkedFlag, value);
    // Setting the flag leaves both links alone; the caller supplies them through their own
    // setters.
    if (!value) {
        m_linkedAccount = QVUIIDNull();
        m_linkedEntry = QVUIIDNull();
    }
}

void TLMAccountEntry::setEntryFlag(int32_t mask, bool value)
{
    storeFlags(value ? m_entryFlags | mask : m_entryFlags & ~mask);
    // Of the flags, only void and split are reported as changing balances, and they are reported
    // even when the bit already had that value.
    if (mask & (VoidFlag | SplitFlag))
        balanceInputsChangedFrom(m_date);
}

void TLMAccountEntry::setSplitLineItems(const SplitLineItems &lines)
{
    m_splitLineItems.clear();
    for (const auto &line : lines) {
        // Null lines are dropped here, because splitTotal dereferences every line without a test.
        if (line)
            m_splitLineItems.append(line);
    }
    noteSplitLines();
    setSplit(!m_splitLineItems.isEmpty());
    balanceInputsChangedFrom(m_date);
}

void TLMAccountEntry::addSplitLineItemWithCategory(const QVUIID &category, const QString &description,
                                                   const QString &toFrom, double amount)
{
    addSplitLineItem(
        std::make_shared<TLMAccountEntrySplitLineItem>(category, description, toFrom, amount, amount, this));
}

void TLMAccountEntry::addSplitLineItem(const std::shared_ptr<TLMAccountEntrySplitLineItem> &line)
{
    insertSplitLineItem(line, m_splitLineItems.size());
}

void TLMAccountEntry::insertSplitLineItem(const std::shared_ptr<TLMAccountEntrySplitLineItem> &line,
                                          qsizetype index)
{
    if (!line || index < 0 || index > m_splitLineItems.size())
        return;
    // The line keeps a plain pointer to its entry, so it is pointed here before it joins the list.
    line->setEntry(this);
    m_splitLineItems.insert(index, line);
    noteSplitLines();
    setSplit(true);
    balanceInputsChangedFrom(m_date);
}

void TLMAccountEntry::removeSplitLineItemAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_splitLineItems.size())
        return;
    m_splitLineItems.removeAt(index);
    noteSplitLines();
    balanceInputsChangedFrom(m_date);
    if (m_splitLineItems.isEmpty())
        setSplit(false);
}

void TLMAccountEntry::removeSplitLineItem(const TLMAccountEntrySplitLineItem *line)
{
    if (!line)
        return;
    // Lines are matched by address, so an equal line in another object stays, while one listed
    // twice goes from both places.
    const auto removed =
        m_splitLineItems.removeIf([line](const auto &candidate) { return candidate.get() == line; });
    noteSplitLines();
    balanceInputsChangedFrom(m_date);
    // When nothing matched, the split flag is left as it was.
    if (removed > 0 && m_splitLineItems.isEmpty())
        setSplit(false);
}

void TLMAccountEntry::removeAllSplitLineItems()
{
    m_splitLineItems.clear();
    noteSplitLines();
    // Clearing the split flag also reports the balance change, through setEntryFlag, so no
    // separate call is needed.
    setSplit(false);
}

double TLMAccountEntry::splitTotal() const
{
    double total = 0;
    for (const auto &line : m_splitLineItems)
        total += line->amount();
    // Rounding the sum removes binary residue: 0.1 and 0.2 add up to slightly more than 0.3 and
    // come out as 0.3.
    return QVRoundToCents(total);
}

QString TLMAccountEntry::typeName() const
{
    // The account's own type wins, even one numbered 100. Without an account the lookup is
    // skipped, and a transfer still gets its name.
    if (const TLMAccountEntryType *found = m_account ? m_account->typeWithIdee(m_type) : nullptr)
        return found->name();
    if (m_type.number == transferTypeNumber)
        return QCoreApplication::translate("Tallomir", "Transfer");
    return QStringLiteral("");
}

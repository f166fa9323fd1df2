// Transfers between two accounts are two entries that name each other. When one half changes, the
// other is rebuilt from it here; storing both halves is the caller's work.
#include "model/entries/TLMAccountEntry.h"

#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"

namespace {

std::shared_ptr<TLMCurrency> currencyOf(const TLMAccountEntry &entry)
{
    return entry.account() ? entry.account()->currency() : nullptr;
}

} // namespace

void TLMAccountEntry::syncToEntry(TLMAccountEntry &other) const
{
    other.setIsLinked(true);
    other.setLinkedEntry(m_idee);
    other.setLinkedAccount(m_account ? m_account->idee() : QVUIIDNull());
    other.setToFrom(m_account ? m_account->name() : QStringLiteral(""));
    other.setCategory(m_category);
    other.setDescription(m_description);
    other.setDate(m_date);
    if (isDebit())
        other.setIsDeposit(true);
    else
        other.setIsDebit(true);
    other.setVoid(isVoid());

    // Within one currency both amounts of every pair are the same value; across currencies the
    // halves swap them, since each half's exchanged amount is the other half's own.
    const bool sameCurrency = currencyOf(*this) == currencyOf(other);
    if (sameCurrency) {
        other.setAmount(-amount());
        other.setLinkedExchangedAmount(-amount());
    } else {
        other.setAmount(-m_linkedExchangedAmount);
        other.setLinkedExchangedAmount(-amount());
    }
    other.removeAllSplitLineItems();
    for (const auto &line : m_splitLineItems) {
        auto mirrored = std::make_shared<TLMAccountEntrySplitLineItem>(line->asDictionary());
        other.addSplitLineItem(mirrored);
        mirrored->setAmount(-(sameCurrency ? line->amount() : line->exchangedAmount()));
        mirrored->setExchangedAmount(-(sameCurrency ? line->exchangedAmount() : line->amount()));
    }
}

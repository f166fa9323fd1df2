// The account's balances. One pass over all entries in date order caches the balance, today's
// balance and every entry's running balance, which the register then only reads; the other figures
// are single passes over the entries on each call. Running sums are carried unrounded from entry to
// entry; only the values kept are rounded to cents.
#include "model/accounts/TLMAccountRegister.h"

#include "model/accounts/TLMAccountFolder.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/entries/TLMEntryBalanceRevision.h"
#include "model/entries/TLMEntryDateOrderKey.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "model/records/TLMIntegerKeyRows.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// A 32-bit integer as a word whose unsigned order is the integer's order.
uint64_t orderedWord(int32_t value)
{
    return uint32_t(value) ^ 0x80000000u;
}

// What the walk in date order needs of an entry, taken out once in list order.
struct Line
{
    int32_t date;
    bool isVoid;
    double amount;
};

// The starting value plus the stored amounts of the entries that pass `test`, rounded once; the
// count of those entries.
template <typename Test> std::pair<double, qint64> sumOf(TLMAccount &account, double start, Test test)
{
    double sum = start;
    qint64 count = 0;
    TLMAccountRegister::forEachEntry(account, [&](const TLMAccountEntry &entry) {
        if (test(entry)) {
            sum += entry.storedAmount();
            ++count;
        }
    });
    return {QVRoundToCents(sum), count};
}

using DateKey = TLMEntryDateOrderKey;

// Beyond this many entries added since the last walk (or an eighth of the account, when that is
// more), the whole account is sorted again.
constexpr size_t maximumPlacedEntries = 64;

// The positions of `keys` (of the entries `listed`) in the order a stable sort gives, taken from
// the last walk's order (`previous`, positions in `previousListed`) with the entries taken out
// since left out and those added since placed into it; empty when that does not give the sorted
// order. The entries listed now must be the earlier ones still listed, in their earlier order,
// followed by the added ones. Only the order is trusted, never the way it was made: every
// neighbour is compared, and a permutation whose neighbours are all in order is the stable sort's.
std::vector<uint32_t> orderFromPrevious(const std::vector<DateKey> &keys, const TLMAccountEntryPointers &listed,
                                        const std::vector<uint32_t> &previous,
                                        const std::vector<const TLMAccountEntry *> &previousListed)
{
    const size_t count = keys.size();
    if (previous.empty() || previous.size() != previousListed.size())
        return {};
    // Where each earlier position is now; `gone` for an entry taken out.
    constexpr uint32_t gone = UINT32_MAX;
    std::vector<uint32_t> now(previousListed.size(), gone);
    size_t kept = 0;
    for (size_t was = 0; was < previousListed.size() && kept < count; ++was)
        if (previousListed[was] == listed[qsizetype(kept)])
            now[was] = uint32_t(kept++);
    if (count - kept > std::max(maximumPlacedEntries, count / 8))
        return {};
    const auto before = [&keys](uint32_t a, uint32_t b) {
        return keys[a] < keys[b] || (keys[a] == keys[b] && a < b);
    };
    std::vector<uint32_t> added(count - kept);
    std::iota(added.begin(), added.end(), uint32_t(kept));
    std::sort(added.begin(), added.end(), before);
    std::vector<uint32_t> order;
    order.reserve(count);
    auto next = added.cbegin();
    for (const uint32_t was : previous) {
        const uint32_t position = now[was];
        if (position == gone)
            continue;
        for (; next != added.cend() && before(*next, position); ++next)
            order.push_back(*next);
        order.push_back(position);
    }
    order.insert(order.end(), next, added.cend());
    if (order.size() != count)
        return {};
    for (size_t i = 1; i < count; ++i) {
        if (!before(order[i - 1], order[i]))
            return {};
    }
    return order;
}

bool counts(const TLMAccountEntry &entry)
{
    return !entry.isVoid();
}

bool resolvedUnreconciled(const TLMAccountEntry &entry)
{
    return !entry.isVoid() && entry.cleared() && !entry.reconciled();
}

bool resolvedUnreconciledDebit(const TLMAccountEntry &entry)
{
    return resolvedUnreconciled(entry) && entry.isDebit();
}

bool resolvedUnreconciledDeposit(const TLMAccountEntry &entry)
{
    return resolvedUnreconciled(entry) && entry.isDeposit();
}

} // namespace

TLMAccount::BalancesBasis TLMAccount::currentBalancesBasis()
{
    // The lists are read first: reading them is itself a change of the revision.
    qsizetype count = entries().size();
    for (const auto &folder : m_folders)
        count += folder->entries().size();
    return {TLMEntryBalanceRevision(), count, m_startingBalance,
            QVNSDateAdditions::dateNumber(QVCurrentDate())};
}

void TLMAccount::cacheRunningBalancesIfChanged()
{
    if (m_balancesBasis.revision != 0 && currentBalancesBasis() == m_balancesBasis)
        return;
    cacheRunningBalances();
}

void TLMAccount::cacheRunningBalances()
{
    // Taken before the walk, so that a change made meanwhile is seen by the next check.
    const BalancesBasis basis = currentBalancesBasis();
    // The date order of dateIsGreaterThan: date, then creator, then number. The keys and what the
    // walk adds up are read in list order, so the entries are visited in order and only the small
    // rows jump about; the running balances go back in list order too. A list mostly comes in that
    // order already: the first pass finds out. Otherwise the order of the last walk, with the
    // entries added since placed into it, mostly still holds (a new entry costs a few comparisons,
    // not a sort of the account); only when it does not is the list sorted (stably, so the walk is
    // the same either way).
    const TLMAccountEntryPointers all = allEntries_NoRetain();
    const auto count = size_t(all.size());
    std::vector<Line> lines(count);
    std::vector<DateKey> keys(count);
    bool inOrder = true;
    std::optional<std::pair<int32_t, int32_t>> dates;
    for (size_t i = 0; i < count; ++i) {
        const TLMAccountEntry &entry = *all[qsizetype(i)];
        lines[i] = {entry.date(), entry.isVoid(), entry.isVoid() ? 0.0 : entry.amount()};
        dates = dates
                    ? std::pair{std::min(dates->first, lines[i].date), std::max(dates->second, lines[i].date)}
                    : std::pair{lines[i].date, lines[i].date};
        keys[i] = TLMEntryDateOrderKeyOf(entry);
        inOrder = inOrder && (i == 0 || !(keys[i] < keys[i - 1]));
    }
    std::vector<uint32_t> order;
    if (inOrder) {
        order.resize(count);
        std::iota(order.begin(), order.end(), uint32_t(0));
    } else {
        order = orderFromPrevious(keys, all, m_balancesOrder, m_balancesListed);
    }
    if (order.empty() && count > 0) {
        TLMIntegerKeyRows rows(count, 3);
        for (size_t i = 0; i < count; ++i) {
            const auto [date, creator, number] = keys[i];
            uint64_t *row = rows.row(i);
            row[0] = orderedWord(date);
            row[1] = orderedWord(creator);
            row[2] = orderedWord(number);
        }
        const uint64_t *sorted = rows.sortedPositions(false);
        order.assign(sorted, sorted + count);
    }

    const int32_t today = basis.day;
    double balance = m_startingBalance;
    double todaysBalance = m_startingBalance;
    bool throughToday = true;
    std::vector<double> running(count);
    for (size_t place = 0; place < count; ++place) {
        const size_t i = order[place];
        const Line &line = lines[i];
        if (!line.isVoid) {
            if (throughToday && line.date > today) {
                todaysBalance = QVRoundToCents(balance);
                throughToday = false;
            }
            balance += line.amount;
        }
        running[i] = balance;
    }
    for (size_t i = 0; i < count; ++i)
        all[qsizetype(i)]->setCachedRunningBalance(running[i]);
    m_cachedBalance = QVRoundToCents(balance);
    m_cachedTodaysBalance = throughToday ? m_cachedBalance : todaysBalance;
    m_balancesBasis = basis;
    m_balancesEntryDates = dates;
    m_balancesOrder = std::move(order);
    m_balancesListed.assign(all.cbegin(), all.cend());
}

std::optional<std::pair<int32_t, int32_t>> TLMAccount::firstAndLastEntryDates()
{
    cacheRunningBalancesIfChanged();
    return m_balancesEntryDates;
}

double TLMAccount::resolvedBalance()
{
    return sumOf(*this, m_startingBalance, [](const TLMAccountEntry &e) { return counts(e) && e.cleared(); })
        .first;
}

double TLMAccount::unresolvedBalance()
{
    return QVRoundToCents(balance() - resolvedBalance());
}

double TLMAccount::reconciledTotal()
{
    return sumOf(*this, m_startingBalance,
                 [](const TLMAccountEntry &e) { return counts(e) && e.reconciled(); })
        .first;
}

double TLMAccount::runningBalanceBeforeDate(int32_t date)
{
    return sumOf(*this, m_startingBalance,
                 [date](const TLMAccountEntry &e) { return counts(e) && e.date() < date; })
        .first;
}

double TLMAccount::runningBalanceThroughDate(int32_t date)
{
    return sumOf(*this, m_startingBalance,
                 [date](const TLMAccountEntry &e) { return counts(e) && e.date() <= date; })
        .first;
}

double TLMAccount::debitsTotal()
{
    return sumOf(*this, 0, [](const TLMAccountEntry &e) { return counts(e) && e.isDebit(); }).first;
}

double TLMAccount::depositsTotal()
{
    return sumOf(*this, 0, [](const TLMAccountEntry &e) { return counts(e) && e.isDeposit(); }).first;
}

double TLMAccount::resolvedUnreconciledDebitsTotal()
{
    return sumOf(*this, 0, resolvedUnreconciledDebit).first;
}

double TLMAccount::resolvedUnreconciledDepositsTotal()
{
    return sumOf(*this, 0, resolvedUnreconciledDeposit).first;
}

double TLMAccount::resolvedUnreconciledTotal()
{
    return sumOf(*this, 0, resolvedUnreconciled).first;
}

qint64 TLMAccount::resolvedUnreconciledDebitsCount()
{
    return sumOf(*this, 0, resolvedUnreconciledDebit).second;
}

qint64 TLMAccount::resolvedUnreconciledDepositsCount()
{
    return sumOf(*this, 0, resolvedUnreconciledDeposit).second;
}

qint64 TLMAccount::resolvedUnreconciledCount()
{
    return sumOf(*this, 0, resolvedUnreconciled).second;
}

bool TLMAccount::setStatementBalance(double balance)
{
    // The value is bound, never printed into the text: a decimal comma would make it another
    // number or no statement at all.
    const double rounded = QVRoundToCents(balance);
    sqlite3 *database = m_accountsController ? m_accountsController->database() : nullptr;
    const bool stored =
        QVsqlite3RunWriterInSavepoint(database, "setStatementBalance", QVsqlite3ErrorScope::own, [&] {
            TLMSQLiteStatement update;
            if (!update.prepareCached(database,
                                      "UPDATE accounts SET statementBalance=? WHERE creator=? AND number=?"))
                return false;
            update.bindDouble(rounded).bindUIID(m_idee);
            return update.stepDone();
        });
    if (stored)
        m_statementBalance = rounded;
    return stored;
}

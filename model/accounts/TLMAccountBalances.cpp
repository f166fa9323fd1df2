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

// Beyond this many entries added and taken out since the last walk, the next one takes every entry.
constexpr size_t maximumToldEntries = 4096;

// An entry's address mixed so that a sum over a list changes with any entry added or taken out.
uint64_t listedMix(const TLMAccountEntry *entry)
{
    uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(entry));
    bits ^= bits >> 31;
    bits *= 0x7FB5D329728EA185ull;
    bits ^= bits >> 27;
    bits *= 0x81DADEF4BC2DD44Dull;
    return bits ^ (bits >> 33);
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

void TLMAccount::noteBalancesChangedFrom(int32_t date)
{
    m_balancesChanges.from = std::min(m_balancesChanges.from, date);
}

void TLMAccount::noteEntryAdded(const std::shared_ptr<TLMAccountEntry> &entry)
{
    noteBalancesChangedFrom(entry->date());
    if (m_balancesChanges.added.size() + m_balancesChanges.removed.size() >= maximumToldEntries)
        m_balancesChanges.anywhere = true;
    else
        m_balancesChanges.added.push_back(entry);
}

void TLMAccount::noteEntryRemoved(const TLMAccountEntry *entry)
{
    noteBalancesChangedFrom(entry->date());
    if (m_balancesChanges.added.size() + m_balancesChanges.removed.size() >= maximumToldEntries)
        m_balancesChanges.anywhere = true;
    else if (m_balancesChanges.removedSet.insert(entry))
        m_balancesChanges.removed.push_back(entry);
}

void TLMAccount::noteEntryLeft(const TLMAccountEntry *entry)
{
    // One taken out of the lists first may name any account; one still listed would no longer
    // tell this one of its changes.
    if (!m_balancesChanges.removedSet.contains(entry))
        m_balancesChanges.anywhere = true;
}

void TLMAccount::noteBalancesChangedAnywhere()
{
    m_balancesChanges.anywhere = true;
}

uint64_t TLMAccount::listedEntriesSum()
{
    // Reads the lists' pointers only, never an entry.
    uint64_t sum = 0;
    for (const auto &entry : entries())
        sum += listedMix(entry.get());
    for (const auto &folder : m_folders) {
        for (const auto &entry : folder->entries())
            sum += listedMix(entry.get());
    }
    return sum;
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
    const uint64_t untold = TLMEntryBalanceUntoldRevision();
    const BalancesBasis basis = currentBalancesBasis();
    const BalancesChanges changes = std::exchange(m_balancesChanges, {});
    if (cacheChangedRunningBalances(basis, untold, changes))
        return;
    // The date order of dateIsGreaterThan: date, then creator, then number. The keys and what the
    // walk adds up are read in list order, so the entries are visited in order and only the small
    // rows jump about; the running balances go back in list order too. A list mostly comes in that
    // order already: the first pass finds out. Otherwise the order of the last walk, with the
    // entries added since placed into it, mostly still holds (a new entry costs a few comparisons,
    // not a sort of the account); only when it does not is the list sorted (stably, so the walk is
    // the same either way).
    const TLMAccountEntryPointers all = allEntries_NoRetain();
    const auto count = size_t(all.size());
    // The lists' own holders, in the same order, for the walk to keep.
    std::vector<const std::shared_ptr<TLMAccountEntry> *> holders;
    holders.reserve(count);
    TLMAccountRegister::forEachEntryHolder(*this, [&holders](const std::shared_ptr<TLMAccountEntry> &entry) {
        holders.push_back(&entry);
    });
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
    BalancesWalk walk;
    walk.entries.resize(count);
    walk.keys.resize(count);
    walk.running.resize(count);
    walk.pastToday = count;
    walk.allOwn = true;
    for (size_t place = 0; place < count; ++place) {
        const size_t i = order[place];
        const Line &line = lines[i];
        if (!line.isVoid) {
            if (throughToday && line.date > today) {
                todaysBalance = QVRoundToCents(balance);
                throughToday = false;
                walk.pastToday = place;
            }
            balance += line.amount;
        }
        walk.running[place] = balance;
        walk.keys[place] = keys[i];
    }
    for (size_t place = 0; place < count; ++place) {
        TLMAccountEntry *entry = all[qsizetype(order[place])];
        entry->setCachedRunningBalance(walk.running[place]);
        walk.entries[place] = *holders[order[place]];
        walk.listedSum += listedMix(entry);
        walk.allOwn = walk.allOwn && entry->account() == this;
    }
    m_cachedBalance = QVRoundToCents(balance);
    m_cachedTodaysBalance = throughToday ? m_cachedBalance : todaysBalance;
    walk.todaysBalance = m_cachedTodaysBalance;
    walk.untoldRevision = untold;
    m_balancesWalk = std::move(walk);
    m_balancesBasis = basis;
    m_balancesEntryDates = dates;
    m_balancesOrder = std::move(order);
    m_balancesListed.assign(all.cbegin(), all.cend());
}

bool TLMAccount::cacheChangedRunningBalances(const BalancesBasis &basis, uint64_t untold,
                                             const BalancesChanges &changes)
{
    // Every entry before the earliest told change keeps its place and running balance: the walk
    // goes on from there, adding in the same order as a whole walk, so to the same doubles. Only
    // when every change was told: each entry walked named this account (so told it of its own
    // changes), no change went untold since, and the lists hold what the last walk held with the
    // told entries added and taken out.
    BalancesWalk &walk = m_balancesWalk;
    const size_t walked = walk.entries.size();
    if (changes.anywhere || !walk.allOwn || m_balancesBasis.revision == 0 || untold != walk.untoldRevision ||
        basis.startingBalance != m_balancesBasis.startingBalance || basis.day != m_balancesBasis.day ||
        walk.keys.size() != walked || walk.running.size() != walked)
        return false;
    uint64_t listedSum = walk.listedSum;
    for (const auto &entry : changes.added)
        listedSum += listedMix(entry.get());
    for (const TLMAccountEntry *entry : changes.removed)
        listedSum -= listedMix(entry);
    const auto count = size_t(basis.entryCount);
    if (count + changes.removed.size() != walked + changes.added.size() || listedSum != listedEntriesSum())
        return false;

    const auto first = std::lower_bound(walk.keys.cbegin(), walk.keys.cend(), changes.from,
                                        [](const DateKey &key, int32_t date) { return std::get<0>(key) < date; });
    const auto from = size_t(first - walk.keys.cbegin());
    // The entries from there on: those walked, less the ones taken out, kept in their walked
    // order in place with their keys read again, and the ones added merged in. (The walk is made
    // again whichever way this goes.)
    const QVPointerSet<TLMAccountEntry> &gone = changes.removedSet;
    size_t taken = 0;
    size_t kept = from;
    bool own = true;
    bool walkedInOrder = true;
    for (size_t i = from; i < walked; ++i) {
        const TLMAccountEntry *entry = walk.entries[i].get();
        if (gone.contains(entry)) {
            ++taken;
            continue;
        }
        own = own && entry->account() == this;
        walk.keys[kept] = TLMEntryDateOrderKeyOf(*entry);
        walkedInOrder = walkedInOrder && (kept == from || !(walk.keys[kept] < walk.keys[kept - 1]));
        if (kept != i)
            walk.entries[kept] = std::move(walk.entries[i]);
        ++kept;
    }
    walk.entries.resize(kept);
    walk.keys.resize(kept);
    for (const auto &entry : changes.added)
        own = own && entry->account() == this;
    if (!own || taken != gone.size() || taken != changes.removed.size() || kept + changes.added.size() != count) {
        m_balancesBasis.revision = 0;
        return false;
    }
    if (!changes.added.empty() || !walkedInOrder) {
        struct Placed
        {
            DateKey key;
            std::shared_ptr<TLMAccountEntry> entry;
        };
        std::vector<Placed> placed;
        placed.reserve(count - from);
        for (size_t i = from; i < kept; ++i)
            placed.push_back({walk.keys[i], std::move(walk.entries[i])});
        const auto walkedEnd = qsizetype(placed.size());
        for (const auto &entry : changes.added)
            placed.push_back({TLMEntryDateOrderKeyOf(*entry), entry});
        const auto byKey = [](const Placed &a, const Placed &b) { return a.key < b.key; };
        if (walkedInOrder) {
            std::sort(placed.begin() + walkedEnd, placed.end(), byKey);
            std::inplace_merge(placed.begin(), placed.begin() + walkedEnd, placed.end(), byKey);
        } else {
            std::sort(placed.begin(), placed.end(), byKey);
        }
        walk.entries.resize(count);
        walk.keys.resize(count);
        for (size_t i = 0; i < placed.size(); ++i) {
            walk.keys[from + i] = placed[i].key;
            walk.entries[from + i] = std::move(placed[i].entry);
        }
    }
    // Equal keys are ordered by the entries' places in the lists, which only a whole walk knows;
    // the entries before keep theirs only while they all come first.
    for (size_t i = std::max<size_t>(from, 1); i < count; ++i) {
        if (!(walk.keys[i - 1] < walk.keys[i])) {
            m_balancesBasis.revision = 0;
            return false;
        }
    }

    walk.running.resize(count);
    double balance = from > 0 ? walk.running[from - 1] : m_startingBalance;
    bool throughToday = walk.pastToday >= from;
    if (throughToday)
        walk.pastToday = count;
    double todaysBalance = walk.todaysBalance;
    for (size_t i = from; i < count; ++i) {
        TLMAccountEntry &entry = *walk.entries[i];
        if (!entry.isVoid()) {
            if (throughToday && std::get<0>(walk.keys[i]) > basis.day) {
                todaysBalance = QVRoundToCents(balance);
                throughToday = false;
                walk.pastToday = i;
            }
            balance += entry.amount();
        }
        entry.setCachedRunningBalance(balance);
        walk.running[i] = balance;
    }
    m_cachedBalance = QVRoundToCents(balance);
    m_cachedTodaysBalance = throughToday ? m_cachedBalance : todaysBalance;
    walk.todaysBalance = m_cachedTodaysBalance;
    walk.listedSum = listedSum;
    m_balancesBasis = basis;
    m_balancesEntryDates = count == 0 ? std::nullopt
                                      : std::optional(std::pair{std::get<0>(walk.keys.front()),
                                                                std::get<0>(walk.keys.back())});
    // The list-order record of the whole walk no longer matches the lists.
    m_balancesOrder.clear();
    m_balancesListed.clear();
    return true;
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

bool TLMAccount::hasResolvedUnreconciledEntries()
{
    return TLMAccountRegister::anyEntry(
        *this, [](const TLMAccountEntry &entry) { return entry.cleared() && !entry.reconciled(); });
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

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
#include "model/records/TLMAccountsDocumentServices.h"
#include "model/records/TLMIntegerKeyRows.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <algorithm>
#include <optional>
#include <tuple>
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
    // order already: the first pass finds out, and only a list out of order is sorted (stably, so
    // the walk is the same either way).
    const TLMAccountEntryPointers all = allEntries_NoRetain();
    const auto count = size_t(all.size());
    std::vector<Line> lines(count);
    using Key = std::tuple<int32_t, int32_t, int32_t>;
    const auto keyOf = [](const TLMAccountEntry &entry) {
        const QVUIID idee = entry.TLMAccountEntry::idee();
        return Key{entry.date(), idee.creator, idee.number};
    };
    bool inOrder = true;
    Key previous{};
    std::optional<std::pair<int32_t, int32_t>> dates;
    for (size_t i = 0; i < count; ++i) {
        const TLMAccountEntry &entry = *all[qsizetype(i)];
        lines[i] = {entry.date(), entry.isVoid(), entry.isVoid() ? 0.0 : entry.amount()};
        dates = dates
                    ? std::pair{std::min(dates->first, lines[i].date), std::max(dates->second, lines[i].date)}
                    : std::pair{lines[i].date, lines[i].date};
        if (inOrder) {
            const Key key = keyOf(entry);
            inOrder = i == 0 || !(key < previous);
            previous = key;
        }
    }
    std::optional<TLMIntegerKeyRows> rows;
    const uint64_t *order = nullptr;
    if (!inOrder) {
        rows.emplace(count, 3);
        for (size_t i = 0; i < count; ++i) {
            const auto [date, creator, number] = keyOf(*all[qsizetype(i)]);
            uint64_t *keys = rows->row(i);
            keys[0] = orderedWord(date);
            keys[1] = orderedWord(creator);
            keys[2] = orderedWord(number);
        }
        order = rows->sortedPositions(false);
    }

    const int32_t today = basis.day;
    double balance = m_startingBalance;
    double todaysBalance = m_startingBalance;
    bool throughToday = true;
    std::vector<double> running(count);
    for (size_t place = 0; place < count; ++place) {
        const size_t i = order ? size_t(order[place]) : place;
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

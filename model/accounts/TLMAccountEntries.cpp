// The account's entries: its own list, read from the database the first time it is needed, the
// folders' lists after it, and the lists and look-ups made from all of them. The own list keeps
// the order the rows are stored in, then the order entries were added; nothing keeps it sorted,
// registers sort their own copies.
//
// The read holds no more than the entries themselves: each row's temporary values are freed as
// soon as the entry is made, so a large register needs no batching to keep its memory bounded.
#include "model/accounts/TLMAccountRegister.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "model/entries/TLMEntryBalanceRevision.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "sqlite/QVsqlite3.h"

#include <algorithm>
#include <tuple>

namespace {

using EntryPointer = std::shared_ptr<TLMAccountEntry>;

bool sameTextIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TLMAccount::~TLMAccount()
{
    const auto letGo = [this](const TLMAccountEntryList &list) {
        for (const auto &entry : list) {
            if (entry->account() == this)
                entry->setAccount(nullptr);
        }
    };
    if (m_entries)
        letGo(*m_entries);
    for (const auto &folder : m_folders) {
        if (const auto *entries = folder->heldEntries())
            letGo(*entries);
        if (folder->account() == this)
            folder->setAccount(nullptr);
    }
    // Entries taken out of the lists but still held for the balances' next walk.
    for (const auto &entry : m_balancesWalk.entries) {
        if (entry->account() == this)
            entry->setAccount(nullptr);
    }
    for (const auto &entry : m_balancesChanges.added) {
        if (entry->account() == this)
            entry->setAccount(nullptr);
    }
}

const TLMAccountEntryList &TLMAccount::entries()
{
    // A read that fails leaves an empty list, which is not read again; its errors are in the
    // caller's scope.
    if (!m_entries)
        std::ignore = entries_Load();
    return *m_entries;
}

bool TLMAccount::entries_Load()
{
    return entries_Load(std::nullopt);
}

bool TLMAccount::entries_Load(std::optional<TLMAccountEntryList> readAhead)
{
    m_entries.emplace();
    sqlite3 *database = m_accountsController ? m_accountsController->database() : nullptr;
    if (!database) {
        static const QByteArray sql = QByteArray("SELECT ") + TLMAccountEntry::SQLite3ColumnList +
                                      " FROM entries WHERE accountCreator=? AND accountNumber=? AND "
                                      "folderCreator=" +
                                      QByteArray::number(QVUIIDNullCreator);
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToPrepareDatabaseStatement"),
            QVsqlite3_statementErrorDetails(sql, nullptr));
        return false;
    }
    // A register that is missing entries or split lines would show wrong balances and could
    // write a wrong amount back: a read that fails keeps none of what it read.
    auto read = readAhead ? std::move(readAhead)
                          : TLMAccountEntry::entriesOfAccountWithSQLite3(database, m_idee, QVUIIDNull());
    if (!read)
        return false;
    for (const auto &entry : *read)
        entry->setAccount(this);
    *m_entries = std::move(*read);
    m_entries->reserve(std::max<qsizetype>(m_entries->size(), 10000));
    cacheRunningBalances();
    invalidateCachedPreferredDepositDescriptions();
    invalidateCachedPreferredDebitDescriptions();
    invalidateCachedPreferredTos();
    invalidateCachedPreferredFroms();
    return true;
}

void TLMAccount::setEntries(const TLMAccountEntryList &entries)
{
    m_entries = entries;
    noteBalancesChangedAnywhere();
    TLMEntryBalanceInputsChangedAndTold();
}

void TLMAccount::uncacheEntries()
{
    m_entries.reset();
    noteBalancesChangedAnywhere();
    TLMEntryBalanceInputsChangedAndTold();
}

void TLMAccount::addNewEntry(const std::shared_ptr<TLMAccountEntry> &entry)
{
    if (!entry)
        return;
    std::ignore = entries();
    entry->setAccount(this);
    noteEntryAdded(entry);
    TLMEntryBalanceInputsChangedAndTold();
    if (auto *const *folder = std::get_if<TLMAccountFolder *>(&m_subAccount); folder && *folder)
        (*folder)->entries().append(entry);
    else
        m_entries->append(entry);
}

void TLMAccount::removeEntry(const TLMAccountEntry *entry)
{
    if (!entry)
        return;
    std::ignore = entries();
    TLMEntryBalanceInputsChangedAndTold();
    const auto isEntry = [entry](const EntryPointer &each) { return each.get() == entry; };
    if (const auto found = std::find_if(m_entries->begin(), m_entries->end(), isEntry);
        found != m_entries->end()) {
        noteEntryRemoved(entry);
        m_entries->erase(found);
        return;
    }
    for (const auto &folder : m_folders) {
        auto &list = folder->entries();
        if (const auto found = std::find_if(list.begin(), list.end(), isEntry); found != list.end()) {
            noteEntryRemoved(entry);
            list.erase(found);
        }
    }
}

bool TLMAccount::removeEntries(const QVPointerSet<TLMAccountEntry> &leaving)
{
    std::ignore = entries();
    const auto takeOut = [&](TLMAccountEntryList &list) {
        return list.removeIf([&](const EntryPointer &entry) {
            if (!leaving.contains(entry.get()))
                return false;
            noteEntryRemoved(entry.get());
            return true;
        }) > 0;
    };
    bool any = takeOut(*m_entries);
    for (const auto &folder : m_folders)
        if (folder->heldEntries())
            any = takeOut(folder->entries()) || any;
    if (any)
        TLMEntryBalanceInputsChangedAndTold();
    return any;
}

void TLMAccount::addEntries(const TLMAccountEntryList &joining, TLMAccountFolder *folder)
{
    if (joining.isEmpty())
        return;
    std::ignore = entries();
    for (const auto &entry : joining) {
        entry->setAccount(this);
        noteEntryAdded(entry);
    }
    TLMEntryBalanceInputsChangedAndTold();
    (folder ? folder->entries() : *m_entries).append(joining);
}

void TLMAccount::replaceEntry(const TLMAccountEntry *oldEntry,
                              const std::shared_ptr<TLMAccountEntry> &newEntry)
{
    if (!oldEntry || !newEntry)
        return;
    std::ignore = entries();
    noteBalancesChangedAnywhere();
    TLMEntryBalanceInputsChangedAndTold();
    for (auto &each : *m_entries) {
        if (each.get() == oldEntry) {
            each = newEntry;
            return;
        }
    }
}

TLMAccountEntryList TLMAccount::allEntries()
{
    TLMAccountEntryList all = entries();
    for (const auto &folder : m_folders)
        all.append(folder->entries());
    return all;
}

// The non-owning lists are sized up front and filled in all-entries order.
template <typename Test> static TLMAccountEntryPointers entriesPassing(TLMAccount &account, Test test)
{
    TLMAccountEntryPointers found;
    found.reserve(account.entries().size());
    TLMAccountRegister::forEachEntry(account, [&](TLMAccountEntry &entry) {
        if (test(entry))
            found.append(&entry);
    });
    return found;
}

TLMAccountEntryPointers TLMAccount::allEntries_NoRetain()
{
    return entriesPassing(*this, [](const TLMAccountEntry &) { return true; });
}

TLMAccountEntryPointers TLMAccount::debits()
{
    return entriesPassing(*this, [](const TLMAccountEntry &entry) { return entry.isDebit(); });
}

TLMAccountEntryPointers TLMAccount::deposits()
{
    return entriesPassing(*this, [](const TLMAccountEntry &entry) { return entry.isDeposit(); });
}

TLMAccountEntryPointers TLMAccount::resolvedUnreconciledEntries()
{
    return entriesPassing(
        *this, [](const TLMAccountEntry &entry) { return entry.cleared() && !entry.reconciled(); });
}

std::shared_ptr<TLMAccountEntry> TLMAccount::entryWithIdee(const QVUIID &idee)
{
    // Walked where the lists are, without the copy allEntries makes: the other half of every
    // transfer shown is looked up here.
    const auto firstIn = [&](const TLMAccountEntryList &list) -> EntryPointer {
        const auto found = std::find_if(list.begin(), list.end(), [&](const EntryPointer &entry) {
            return QVUIIDEqual(entry->idee(), idee);
        });
        return found == list.end() ? nullptr : *found;
    };
    if (auto found = firstIn(entries()))
        return found;
    for (const auto &folder : m_folders) {
        if (auto found = firstIn(folder->entries()))
            return found;
    }
    return nullptr;
}

// The entry that `better` prefers to every other of the list, the first met among equals; null
// for an empty list.
template <typename Better> static EntryPointer bestEntry(const TLMAccountEntryList &entries, Better better)
{
    EntryPointer best;
    for (const auto &entry : entries) {
        if (!best || better(*entry, *best))
            best = entry;
    }
    return best;
}

std::shared_ptr<TLMAccountEntry> TLMAccount::firstEntry()
{
    return bestEntry(allEntries(),
                     [](const TLMAccountEntry &a, const TLMAccountEntry &b) { return a.date() < b.date(); });
}

std::shared_ptr<TLMAccountEntry> TLMAccount::lastEntry()
{
    return bestEntry(allEntries(),
                     [](const TLMAccountEntry &a, const TLMAccountEntry &b) { return a.date() > b.date(); });
}

// The most recently modified entry among those that pass `test`: the first of the newest-first
// order, as a sort with modifiedDateIsGreaterThan_Reversed puts it.
template <typename Test> static EntryPointer lastEnteredOf(const TLMAccountEntryList &entries, Test test)
{
    EntryPointer best;
    for (const auto &entry : entries) {
        if (test(*entry) && (!best || entry->modifiedDateIsGreaterThan_Reversed(*best) < 0))
            best = entry;
    }
    return best;
}

std::shared_ptr<TLMAccountEntry> TLMAccount::lastEnteredEntry()
{
    return lastEnteredOf(allEntries(), [](const TLMAccountEntry &) { return true; });
}

std::shared_ptr<TLMAccountEntry> TLMAccount::lastEnteredEntryWithCategory(const QVUIID &category)
{
    return lastEnteredOf(
        allEntries(), [&](const TLMAccountEntry &entry) { return QVUIIDEqual(entry.category(), category); });
}

std::shared_ptr<TLMAccountEntry> TLMAccount::lastEnteredEntryWithToFrom(const QString &toFrom)
{
    if (toFrom.isEmpty())
        return nullptr;
    return lastEnteredOf(allEntries(), [&](const TLMAccountEntry &entry) {
        return sameTextIgnoringCase(entry.toFrom(), toFrom);
    });
}

std::shared_ptr<TLMAccountEntry> TLMAccount::lastEnteredEntryWithToFromAccount(const QVUIID &account)
{
    return lastEnteredOf(allEntries(), [&](const TLMAccountEntry &entry) {
        return QVUIIDEqual(entry.linkedAccount(), account);
    });
}

QVUIID TLMAccount::lastCategoryForToFrom(const QString &toFrom, const TLMAccountEntry *exceptInEntry)
{
    if (toFrom.isEmpty())
        return QVUIIDNull();
    // The category an entry gives the payee: its own when its payee matches, else that of its last
    // matching split line.
    const auto categoryOf = [&](const TLMAccountEntry &entry) -> std::optional<QVUIID> {
        if (sameTextIgnoringCase(entry.toFrom(), toFrom))
            return entry.category();
        const auto &lines = entry.splitLineItems();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (sameTextIgnoringCase((*line)->toFrom(), toFrom))
                return (*line)->category();
        }
        return std::nullopt;
    };
    // The first of the latest-change-first order (userModifiedDateIsGreaterThan_Reversed) that
    // gives a category.
    const TLMAccountEntry *best = nullptr;
    QVUIID category = QVUIIDNull();
    for (const auto &entry : allEntries()) {
        if (entry.get() == exceptInEntry ||
            (best && entry->userModifiedDateIsGreaterThan_Reversed(*best) >= 0))
            continue;
        if (const auto found = categoryOf(*entry)) {
            best = entry.get();
            category = *found;
        }
    }
    return category;
}

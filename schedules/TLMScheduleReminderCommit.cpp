// The commit of the reminder sheet's marked and skipped occurrences.
#include "schedules/TLMScheduleReminderCommit.h"

#include "foundation/dates/QVClock.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/schedules/TLMScheduleReminderDataSource.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// A schedule the commit changes, with what it takes back when the commit fails.
struct ChangedSchedule
{
    // Not owned; recordOn finds a schedule's record by comparing this pointer.
    TLMAccountSchedule *schedule;
    // The time from before the commit, for putting back.
    double modifiedDate;
    // The dates this commit added. Dates committed earlier are left out, so that taking back
    // doesn't touch them.
    std::vector<int32_t> addedDates;
};

// The number that stands for the transfer type, under the document's own creator.
constexpr int32_t kTransferTypeNumber = 100;

} // namespace

// The work goes in three stages: change everything in memory, write it, then let the guard decide.
// What a failure must put back is recorded before it changes, entries and accounts with the guard,
// schedules in changedSchedules.
TLMScheduleReminderCommitResult TLMScheduleReminderCommit(TLMAccountsDocument &document,
                                                          const TLMScheduleReminderDataSource &list,
                                                          QObject *window)
{
    TLMScheduleReminderCommitResult result;
    document.cancelSaveOrSync();
    sqlite3 *database = document.database();
    TLMEntryWriteGuard guard(document, window);
    if (!guard.isOpen()) {
        // finish is called even for a guard that didn't open; the answer is dropped because the
        // result already says nothing was stored.
        std::ignore = guard.finish(false);
        return result;
    }

    TLMAccountEntryList newEntries;
    QList<TLMAccount *> changedAccounts;
    std::unordered_map<TLMAccount *, TLMAccountEntryList> joining;
    std::vector<ChangedSchedule> changedSchedules;
    // Records an account once, ahead of its first change. Recording again at a second entry would
    // take a half-changed account for the state to return to.
    const auto changeAccount = [&](TLMAccount *account) {
        if (!changedAccounts.contains(account)) {
            guard.recordAccount(*account);
            changedAccounts.append(account);
        }
    };
    // The record takes the modification time before anything changes. A date that is committed
    // already isn't listed for taking back, though its schedule is still written and gets a new
    // time.
    const auto recordOn = [&](TLMAccountSchedule *schedule, const TLMAccountEntry &entry) {
        auto found = std::find_if(changedSchedules.begin(), changedSchedules.end(),
                                  [&](const ChangedSchedule &each) { return each.schedule == schedule; });
        if (found == changedSchedules.end())
            found = changedSchedules.insert(changedSchedules.end(), {schedule, schedule->modifiedDate(), {}});
        if (schedule->dateIsCommitted(entry.date()))
            return;
        schedule->commitEntry(&entry);
        found->addedDates.push_back(entry.date());
    };

    for (const auto &entry : list.entries()) {
        TLMAccount *account = entry->account();
        if (!list.IsEntryCommitted(entry.get()) || !account)
            continue;
        // This lookup has to come before setIdee: until then the occurrence carries its schedule's
        // identifier, and afterwards the schedule can't be found through it.
        TLMAccountSchedule *schedule = account->scheduleWithIdee(entry->idee());
        // A failed commit gives the occurrence back its schedule's identifier for the next try.
        guard.recordEntry(*entry);
        entry->setIdee(document.nextID());
        const double now = QVTimeIntervalSinceReferenceDate();
        entry->setModifiedDates(now);
        entry->setCreatedDate(entry->modifiedDate());
        changeAccount(account);
        joining[account].append(entry);
        // A linked entry with an account at the other end gets a mirror of the opposite kind: a
        // debit here is a deposit there. Without that account it goes on as a single entry.
        if (const std::shared_ptr<TLMAccount> linked =
                entry->isLinked() ? document.entry_LinkedAccount(*entry) : nullptr) {
            changeAccount(linked.get());
            auto mirror = TLMAccountEntry::make();
            if (entry->isDebit())
                mirror->setIsDeposit(true);
            else
                mirror->setIsDebit(true);
            mirror->setIdee(document.nextID());
            // The link is set before the sync below, which has to know which entry is the mirror.
            entry->setLinkedEntry(mirror->idee());
            mirror->setType(QVUIIDMake(document.ideeGenerator().creator(), kTransferTypeNumber));
            mirror->setModifiedDates(entry->modifiedDate());
            mirror->setCreatedDate(entry->createdDate());
            // The mirror is found in its account by the sync: it joins at once.
            linked->addEntries({mirror}, nullptr);
            std::ignore = document.entry_SyncToLinkedEntry(*entry);
            newEntries.append(mirror);
        }
        if (schedule)
            recordOn(schedule, *entry);
        newEntries.append(entry);
    }
    // Skipped occurrences are recorded under an identifier that no entry carries.
    QSet<const TLMAccountEntry *> listed;
    for (const auto &entry : list.entries())
        listed.insert(entry.get());
    // entriesToCommit also holds marked occurrences that are still listed. Those were handled
    // above, so what the list no longer shows is what was skipped.
    for (const auto &skipped : list.entriesToCommit()) {
        TLMAccount *account = skipped->account();
        if (!account || listed.contains(skipped.get()))
            continue;
        if (TLMAccountSchedule *schedule = account->scheduleWithIdee(skipped->idee())) {
            // A skipped occurrence leaves a date on its schedule and doesn't join newEntries or an
            // account.
            guard.recordEntry(*skipped);
            skipped->setIdee(document.nextID());
            recordOn(schedule, *skipped);
        }
    }

    // Each account takes its new entries in one go, in list order.
    for (TLMAccount *account : changedAccounts)
        if (const auto found = joining.find(account); found != joining.end())
            account->addEntries(found->second, nullptr);

    const double now = QVTimeIntervalSinceReferenceDate();
    // The next date is worked out after all dates are recorded, so that it takes them into
    // account.
    for (const ChangedSchedule &changed : changedSchedules) {
        changed.schedule->setModifiedDate(now);
        changed.schedule->recacheNextEntryDate();
    }
    document.resetAllAccountsEntries();
    // Values derived from the entries are renewed once the entries have joined. Accounts that took
    // just a mirror are in this list too.
    for (TLMAccount *account : changedAccounts) {
        account->cacheRunningBalances();
        account->invalidateCachedPreferredDebitDescriptions();
        account->invalidateCachedPreferredDepositDescriptions();
        account->invalidateCachedPreferredTos();
        account->invalidateCachedPreferredFroms();
    }

    // With skips alone there are no entries to write, which counts as written, and the schedules
    // still follow. After a first failure the && passes over the remaining writes.
    bool written = newEntries.isEmpty() || document.writeEntries(newEntries, database);
    for (const ChangedSchedule &changed : changedSchedules)
        written = written && changed.schedule->writeToSQLite3(database);
    for (const TLMAccount *account : changedAccounts)
        written = written && account->writePostEntryEditDataToSQLite3(database);

    // The guard's answer decides, not written: a finish that fails after good writes also leads to
    // the taking back below.
    if (guard.finish(written)) {
        document.updateLastModifiedDate();
        result.stored = true;
        result.changedAccounts = changedAccounts;
        return result;
    }
    // The guard has put the accounts' lists and balances back; the schedules go back here.
    for (const ChangedSchedule &changed : changedSchedules) {
        // Dates go before the recache, or the next date would still be worked out from the records
        // being withdrawn.
        for (const int32_t date : changed.addedDates)
            changed.schedule->uncommitDate(date);
        changed.schedule->setModifiedDate(changed.modifiedDate);
        changed.schedule->recacheNextEntryDate();
    }
    document.resetAllAccountsEntries();
    // The balances are computed again from the lists that the guard has put back.
    for (TLMAccount *account : changedAccounts)
        account->cacheRunningBalances();
    return result;
}

/*
 * Snapshots in-memory records before a command changes them and ties their fate to one database
 * savepoint. The constructor opens the error scopes and the savepoint; the record calls then copy
 * values into the guard's lists, and finish either releases the savepoint or rolls it back and
 * hands those copies to restore. Entries, accounts, folders and preferences are held by bare
 * pointer, so they must still exist when finish or the destructor runs. A record call has to come
 * before the change it covers, since it copies whatever the object holds at that moment.
 */
#include "store/rows/TLMEntryWriteGuard.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "store/document/TLMAccountsDocument.h"

#include <algorithm>

TLMEntryWriteGuard::TLMEntryWriteGuard(TLMAccountsDocument &owner, QObject *errorWindow,
                                       const QString &errorScope)
    : document(owner), window(errorWindow)
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // Errors left from an earlier command would show as this one's.
    errors.removeAllErrors();
    // Kept because finish ends this outer scope by its reference; the named scope opened next lies
    // inside it and its own reference is dropped.
    invisibleScope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(errorScope); // a missing description only loses the heading
    if (sqlite3 *database = document.database())
        savepoint = std::make_unique<QVsqlite3Savepoint>(database, "entryCommand");
    else
        errors.addErrorNamed(QStringLiteral("unableToExecDatabaseStatement"));
}

// After an explicit finish this does nothing, because `finished` is already set. Otherwise it
// rolls back, restores and shows the errors while the guard's members are still alive.
TLMEntryWriteGuard::~TLMEntryWriteGuard()
{
    std::ignore = finish(false); // an unfinished command is undone
}

// False as well when the document had no database: the savepoint was then never created, and
// finish(true) fails.
bool TLMEntryWriteGuard::isOpen() const
{
    return savepoint && savepoint->isOpen();
}

void TLMEntryWriteGuard::recordEntry(TLMAccountEntry &entry)
{
    // The insert answers whether the entry is new, so a second call cannot overwrite the first
    // values with ones the command has already changed.
    if (!recordedEntries.insert(&entry))
        return;
    EntryValues values;
    values.entry = &entry;
    values.account = entry.account();
    values.idee = entry.idee();
    values.category = entry.category();
    values.type = entry.type();
    values.checkAddress = entry.checkAddress();
    values.linkedEntry = entry.linkedEntry();
    values.linkedAccount = entry.linkedAccount();
    values.date = entry.date();
    values.checkNumber = entry.checkNumber();
    values.entryFlags = entry.entryFlags();
    // The stored amount is what restore passes to setAmount, so it is read here in place of
    // amount().
    values.amount = entry.storedAmount();
    values.linkedExchangedAmount = entry.linkedExchangedAmount();
    values.modifiedDate = entry.modifiedDate();
    values.userModifiedDate = entry.userModifiedDate();
    values.createdDate = entry.createdDate();
    values.description = entry.description();
    values.toFrom = entry.toFrom();
    values.notes = entry.notes();
    // The shared pointer keeps a line alive if the command drops it from the entry, and restore
    // puts back the same line objects with their old fields.
    for (const auto &line : entry.splitLineItems())
        values.lines.push_back({line, line->category(), line->toFrom(), line->description(), line->amount(),
                                line->exchangedAmount()});
    entries.push_back(std::move(values));
}

void TLMEntryWriteGuard::recordEntryFlags(TLMAccountEntry &entry)
{
    if (recordedEntries.contains(&entry) || !recordedFlags.insert(&entry))
        return;
    // An entry may be recorded whole after this. With flags 1 here, changed to 5 and then recorded
    // whole, the whole record holds 5; restore writes 5 first and then 1 from this list.
    flagEntries.push_back({&entry, entry.entryFlags(), entry.modifiedDate()});
}

void TLMEntryWriteGuard::recordAccount(TLMAccount &account)
{
    if (std::any_of(accounts.begin(), accounts.end(),
                    [&](const AccountValues &each) { return each.account == &account; }))
        return;
    AccountValues values;
    values.account = &account;
    // This copy shares ownership, so entries the command removes from the account live on until
    // they are put back.
    values.entries = account.entries();
    for (const auto &folder : account.folders())
        values.folders.emplace_back(folder.get(), folder->entries());
    values.types = account.types();
    values.lastFromAccount = account.lastFromAccount();
    values.lastToAccount = account.lastToAccount();
    values.lastEntryDate = account.lastEntryDate();
    values.lastCheckNumber = account.lastCheckNumber();
    accounts.push_back(std::move(values));
}

void TLMEntryWriteGuard::recordCategories()
{
    if (categories)
        return;
    // The top-level list shares ownership of its categories; `all` holds bare pointers that
    // restore compares to tell old categories from added ones.
    CategoryValues values;
    values.topLevel = document.categories();
    for (const auto &category : document.allCategories())
        values.all.append(category.get());
    categories = std::move(values);
}

void TLMEntryWriteGuard::recordAccountPreferences(TLMAccountPreferences &recorded)
{
    if (std::none_of(preferences.begin(), preferences.end(),
                     [&](const auto &each) { return each.first == &recorded; }))
        preferences.emplace_back(&recorded, recorded.asDictionary());
}

bool TLMEntryWriteGuard::finish(bool succeeded)
{
    if (finished)
        return false;
    // Set before any work, so that the destructor's later call returns at once.
    finished = true;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // The release is tried only for a command that succeeded with an open savepoint; a failed
    // release counts as a failed command.
    bool kept = succeeded && isOpen() && savepoint->release();
    if (!kept) {
        // With no open savepoint there is nothing to roll back, but the objects in memory are
        // still restored.
        if (isOpen())
            savepoint->rollback();
        restore();
        // A command can fail without having reported an error; a nameless one is added so that the
        // failure does not pass silently.
        if (!errors.hasActualErrors())
            errors.addErrorNamed(QString());
    }
    errors.endErrorScope(invisibleScope);
    if (!kept)
        errors.displayErrorsForParentWindow(window);
    return kept;
}

void TLMEntryWriteGuard::restore()
{
    for (const EntryValues &values : entries) {
        TLMAccountEntry &entry = *values.entry;
        // The identifier first: setting it forgets what the entry learned of rows that the
        // rollback took away.
        entry.setIdee(values.idee);
        entry.setAccount(values.account);
        // All bits are cleared first because setting a mask leaves other bits alone: with 6 now
        // and 3 recorded, setting 3 by itself would give 7.
        entry.setEntryFlag(~0, false);
        entry.setEntryFlag(values.entryFlags, true);
        entry.setCategory(values.category);
        entry.setType(values.type);
        entry.setCheckAddress(values.checkAddress);
        entry.setLinkedEntry(values.linkedEntry);
        entry.setLinkedAccount(values.linkedAccount);
        entry.setDate(values.date);
        entry.setCheckNumber(values.checkNumber);
        entry.setAmount(values.amount);
        entry.setLinkedExchangedAmount(values.linkedExchangedAmount);
        entry.setModifiedDate(values.modifiedDate);
        entry.setUserModifiedDate(values.userModifiedDate);
        entry.setCreatedDate(values.createdDate);
        entry.setDescription(values.description);
        entry.setToFrom(values.toFrom);
        entry.setNotes(values.notes);
        TLMAccountEntry::SplitLineItems lines;
        for (const LineValues &line : values.lines) {
            // The command may have detached the line or given it to another entry, so its owner is
            // set again before the list is rebuilt.
            line.line->setEntry(&entry);
            line.line->setCategory(line.category);
            line.line->setToFrom(line.toFrom);
            line.line->setDescription(line.description);
            line.line->setAmount(line.amount);
            line.line->setExchangedAmount(line.exchangedAmount);
            lines.append(line.line);
        }
        entry.setSplitLineItems(lines);
        // The split flag follows the list; the recorded flags say what it was.
        entry.setSplit(values.entryFlags & TLMAccountEntry::SplitFlag);
    }
    // After the whole records: an entry recorded by its flags first holds there the flags it had
    // before the command.
    for (const FlagValues &values : flagEntries) {
        values.entry->setEntryFlag(~0, false);
        values.entry->setEntryFlag(values.entryFlags, true);
        values.entry->setModifiedDate(values.modifiedDate);
    }
    if (categories) {
        // Categories added since are taken out of the parents they joined.
        const auto added = document.allCategories();
        // Only the topmost added category of a branch is removed from its parent. If B was added
        // under the recorded A, and C under B, B leaves A and C stays with B, whose pointer is not
        // among the recorded ones.
        for (const auto &category : added) {
            TLMAccountEntryCategory *parent = category->parent();
            if (!categories->all.contains(category.get()) && parent && categories->all.contains(parent))
                parent->removeChild(category.get());
        }
        document.categories() = categories->topLevel;
        std::ignore = document.recacheAllCategories(); // the flat list is rebuilt in place
    }
    // Accounts follow the entries because the running balances are recomputed here, and must be
    // built from amounts and dates already put back.
    for (const AccountValues &values : accounts) {
        TLMAccount &account = *values.account;
        account.setEntries(values.entries);
        for (const auto &[folder, list] : values.folders)
            folder->setEntries(list);
        account.setTypes(values.types);
        account.setLastFromAccount(values.lastFromAccount);
        account.setLastToAccount(values.lastToAccount);
        account.setLastEntryDate(values.lastEntryDate);
        account.setLastCheckNumber(values.lastCheckNumber);
        account.cacheRunningBalances();
        account.invalidateCachedPreferredDepositDescriptions();
        account.invalidateCachedPreferredDebitDescriptions();
        account.invalidateCachedPreferredTos();
        account.invalidateCachedPreferredFroms();
    }
    // Done once, after the last account has its lists back, and skipped when no account was
    // recorded.
    if (!accounts.empty())
        document.resetAllAccountsEntries();
    for (const auto &[recorded, dictionary] : preferences)
        recorded->setDictionary(dictionary);
}

/*
 * Records the result of a check print in the account's entries, its preferences and the database.
 * The account, entries and preferences are handed to a write guard before the first change. The
 * rows are then numbered in order, the touched entries are collected and written together, and the
 * running balances are recomputed. The guard gets the combined outcome last, and its answer is the
 * result.
 */
#include "checks/TLMCheckPrintWriteBack.h"

#include "foundation/dates/QVClock.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/checks/TLMCheckChooserEntry.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

namespace TLMCheckPrintWriteBack {

namespace {

// The folder whose list holds `entry`, or null for the account's own list.
TLMAccountFolder *folderHolding(TLMAccount &account, const TLMAccountEntry *entry)
{
    for (const auto &folder : account.folders())
        for (const auto &held : folder->entries())
            if (held.get() == entry)
                return folder.get();
    return nullptr;
}

// The live entry behind `entry`, as the account's lists hold it.
std::shared_ptr<TLMAccountEntry> heldEntry(TLMAccount &account, const TLMAccountEntry *entry)
{
    for (const auto &held : account.allEntries())
        if (held.get() == entry)
            return held;
    return nullptr;
}

} // namespace

bool writeBack(TLMAccountsDocument &document, QObject *window, const Rows &rows, int32_t firstNumber)
{
    if (rows.isEmpty())
        return true;
    // The first row decides the account for the whole batch, so the rows must share one. A first
    // row without an entry fails the call, while a later one is skipped.
    TLMAccount *account = rows.front()->entry() ? rows.front()->entry()->account() : nullptr;
    if (!account)
        return false;
    const std::shared_ptr<TLMAccountPreferences> preferences =
        document.accountPreferencesForAccountWithIdee(account->idee());
    TLMEntryWriteGuard guard(document, window, QStringLiteral("printingChecks"));
    guard.recordAccount(*account);
    for (const auto &row : rows)
        if (row->entry())
            guard.recordEntry(*row->entry());
    if (preferences)
        guard.recordAccountPreferences(*preferences);
    if (!guard.isOpen())
        return guard.finish(false);

    sqlite3 *database = document.database();
    const double now = QVTimeIntervalSinceReferenceDate();
    bool written = true;
    TLMAccountEntryList updated;
    // Counted in 64 bits, so stepping past a last number at the 32-bit limit does not overflow.
    int64_t number = firstNumber;
    for (const auto &row : rows) {
        TLMAccountEntry *entry = row->entry();
        if (!entry)
            continue;
        TLMAccountEntry *printed = entry;
        // Tested before the flags and number are set below, since those would change the answer.
        if (entry->isCheck() && entry->checkNumber() > 0 && entry->reconciled()) {
            // The reconciled check keeps its number for the statement it was matched against; the
            // new number goes on a reconciled copy.
            std::shared_ptr<TLMAccountEntry> copy = entry->copy();
            copy->setIdee(document.nextIdee());
            // The copy joins the list that holds the original: the same folder, or the account's
            // own list.
            account->addEntries({copy}, folderHolding(*account, entry));
            copy->setModifiedDate(now);
            // After a failed write the later ones are skipped, but the changes in memory go on
            // until the guard finishes.
            written = written && copy->writeToSQLite3(database);
            entry->setVoid(true);
            if (auto held = heldEntry(*account, entry))
                updated.append(held);
            printed = copy.get();
            updated.append(copy);
        } else if (auto held = heldEntry(*account, entry)) {
            updated.append(held);
        }
        printed->setPrinted(true);
        printed->setIsCheck(true);
        // A row without an entry uses up no number: from 101, three rows with an empty second one
        // get 101 and 102, and the next check starts at 103.
        printed->setCheckNumber(int32_t(number++));
        printed->setCheckAddress(row->checkAddress());
    }
    written = written && document.updateEntries(updated, database);
    if (preferences) {
        preferences->setCheckPrintingStartingCheckNumber(number);
        written = written && document.accountPreferences_Save(database);
    }
    account->cacheRunningBalances();
    written = written && account->writePostEntryEditDataToSQLite3(database);
    const bool stored = guard.finish(written);
    if (stored)
        document.updateLastModifiedDate();
    return stored;
}

bool isReprintStart(int64_t number, int32_t firstNumber, qsizetype printedCount)
{
    // For a first number of 101 and 3 printed checks, 101 to 103 pass; 104 is 3 away and fails.
    // With nothing printed no number passes.
    return number >= firstNumber && number - firstNumber < printedCount;
}

} // namespace TLMCheckPrintWriteBack

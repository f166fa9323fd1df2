// The account's folders and smart folders: the two lists with their stored orders, the selection
// of a sub-account, and the folders' rows. A smart folder is a filter that writes its own rows; a
// folder's row is written by its account. The full writer's other lists of records (schedules and
// summaries) are written here too, after the folders.
#include "model/accounts/TLMAccountRegister.h"

#include "model/filters/TLMFilter.h"
#include "model/records/TLMRecordOrder.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRowsRemover.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Edits to the lists happen in memory and reach the database only through the write methods.
// Adding, removing or replacing items marks the list as known, and writeOwnedRecordsToSQLite3
// stores just the known lists, each list's rows first and its order after them. The order is kept
// as one text column on the account's row, built from the list when it is written and applied back
// to a list by the apply methods. The selection in m_subAccount is a plain pointer to either a
// smart folder or a folder, so the removals also clear it when it points at what they take out.
constexpr const char *selectFolderSQL = "SELECT rowid FROM folders WHERE creator=? AND number=?";
// One bindUIID call fills two placeholders, creator then number, so the six here take four binds:
// name, folder identifier, account identifier, date.
constexpr const char *insertFolderSQL =
    "INSERT into folders (name,creator,number,accountCreator,accountNumber,"
    "modifiedDate) VALUES (?,?,?,?,?,?)";
// The placeholders run in another order than in the INSERT: the account comes second and the
// folder's identifier last, in the WHERE clause. The binds in writeFolder must follow each text
// separately.
constexpr const char *updateFolderSQL = "UPDATE folders SET name=?,accountCreator=?,accountNumber=?,"
                                        "modifiedDate=? WHERE creator=? AND number=?";
constexpr const char *deleteFolderSQL = "DELETE FROM folders WHERE creator=? AND number=?";
constexpr const char *insertTombstoneSQL =
    "INSERT into removedfolders (creator,number,removedDate) VALUES (?,?,?)";
constexpr const char *foldersOrderSQL = "UPDATE accounts SET foldersOrder=? WHERE creator=? AND number=?";
constexpr const char *smartFoldersOrderSQL =
    "UPDATE accounts SET smartFoldersOrder=? WHERE creator=? AND number=?";

// Runs the order's UPDATE in a savepoint of its own.
bool writeOrder(sqlite3 *database, const char *savepoint, const char *sql, const QString &order,
                const QVUIID &account)
{
    // SQLite completes an UPDATE that matches no row without an error, so the account's row must
    // already be in the table for the order to be kept.
    return QVsqlite3RunWriterInSavepoint(database, savepoint, QVsqlite3ErrorScope::own, [&] {
        TLMSQLiteStatement update;
        return update.prepareCached(database, sql) && update.bindText(order).bindUIID(account).stepDone();
    });
}

} // namespace

bool TLMAccount::writeSmartFoldersToSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(database, "writeSmartFoldersToSQLite3", QVsqlite3ErrorScope::callers,
                                         [&] {
                                             // Only filters still in the list are written, and the
                                             // first failure ends the loop. Deleting the row of a
                                             // filter that has left the list is the work of
                                             // removeSmartFolders.
                                             for (const auto &filter : m_smartFolders) {
                                                 if (!filter->writeToSQLite3(database))
                                                     return false;
                                             }
                                             return true;
                                         });
}

bool TLMAccount::writeSmartFoldersOrderToSQLite3(sqlite3 *database) const
{
    return writeOrder(database, "writeSmartFoldersOrderToSQLite3", smartFoldersOrderSQL,
                      TLMRecordOrderText(m_smartFolders), m_idee);
}

void TLMAccount::addSmartFolder(const std::shared_ptr<TLMFilter> &filter)
{
    // Shared pointers compare by address, so this stops the same object from being added twice,
    // not two filters with equal identifiers.
    if (!filter || m_smartFolders.contains(filter))
        return;
    m_smartFolders.append(filter);
    m_smartFoldersKnown = true;
    filter->setAccount(this);
}

void TLMAccount::removeSmartFolder(const TLMFilter *filter)
{
    const auto found = std::find_if(m_smartFolders.begin(), m_smartFolders.end(),
                                    [filter](const auto &each) { return each.get() == filter; });
    // An unknown or null filter leaves everything as it was, the known flag included, so a failed
    // removal does not cause a list that was never read to be written.
    if (!filter || found == m_smartFolders.end())
        return;
    (*found)->setAccount(nullptr);
    // The account link is cleared before this step because the list may hold the last reference,
    // and the erase would then destroy the filter. After it, only the filter's address is used.
    m_smartFolders.erase(found);
    m_smartFoldersKnown = true;
    if (smartFolder() == filter)
        m_subAccount = {};
}

void TLMAccount::removeSmartFolderAtIndex(qsizetype index)
{
    // An index out of range is ignored: with three smart folders, 0 to 2 remove one, while -1 and
    // 3 do nothing.
    if (index >= 0 && index < m_smartFolders.size())
        removeSmartFolder(m_smartFolders.at(index).get());
}

void TLMAccount::removeAllSmartFolders()
{
    m_smartFolders.clear();
    m_smartFoldersKnown = true;
    // The getter reads just the stored pointer and does not follow it, so it can be asked after
    // the list is cleared. A selected ordinary folder gives null here and stays selected.
    if (smartFolder())
        m_subAccount = {};
}

void TLMAccount::setSmartFolders(const QList<std::shared_ptr<TLMFilter>> &filters)
{
    // The list is taken as given, without the null and duplicate checks of addSmartFolder. It must
    // hold no null, since the loop below calls each filter.
    m_smartFolders = filters;
    m_smartFoldersKnown = true;
    for (const auto &filter : m_smartFolders)
        filter->setAccount(this);
}

TLMFilter *TLMAccount::smartFolder() const
{
    // The result is null both when nothing is selected and when the selection is an ordinary
    // folder, because get_if finds no pointer of this type then.
    auto *const *filter = std::get_if<TLMFilter *>(&m_subAccount);
    return filter ? *filter : nullptr;
}

TLMFilter *TLMAccount::smartFolderWithIdee(const QVUIID &idee) const
{
    // The caller gets a pointer it does not own, good only while something, such as this list,
    // keeps the filter alive.
    return TLMRecordWithIdee(m_smartFolders, idee).get();
}

bool TLMAccount::writeFoldersToSQLite3(sqlite3 *database) const
{
    // The account's rows are all deleted and then inserted anew from the list. That way a folder
    // removed in memory loses its row without being tracked, and an empty list simply leaves no
    // rows.
    return QVsqlite3RunWriterInSavepoint(database, "writeFoldersToSQLite3", QVsqlite3ErrorScope::own, [&] {
        TLMSQLiteStatement insert;
        if (!removeFoldersForAccountIdee(m_idee, database) ||
            !insert.prepareCached(database, insertFolderSQL))
            return false;
        for (const auto &folder : m_folders) {
            if (!insert.bindText(folder->name())
                     .bindUIID(folder->idee())
                     .bindUIID(m_idee)
                     .bindDouble(folder->modifiedDate())
                     .stepDone())
                return false;
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // without this the second folder would fail.
            insert.reset();
        }
        return true;
    });
}

bool TLMAccount::writeFolder(const TLMAccountFolder &folder, sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(database, "writeFoldertoSQLite3", QVsqlite3ErrorScope::own, [&] {
        // The lookup has three outcomes: a row means update, done means insert, and anything else
        // is a failed read. A failed read must not count as "no row", or a folder already stored
        // could be inserted a second time.
        const int found = TLMSQLiteFindRowWithIdee(database, "folders", folder.idee());
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
        TLMSQLiteStatement write;
        // The row is found by the folder's identifier alone and its account columns are rewritten,
        // so a folder stored under another account moves to this one.
        if (found == SQLITE_ROW) {
            return write.prepareCached(database, updateFolderSQL) && write.bindText(folder.name())
                                                                         .bindUIID(m_idee)
                                                                         .bindDouble(folder.modifiedDate())
                                                                         .bindUIID(folder.idee())
                                                                         .stepDone();
        }
        return write.prepareCached(database, insertFolderSQL) && write.bindText(folder.name())
                                                                     .bindUIID(folder.idee())
                                                                     .bindUIID(m_idee)
                                                                     .bindDouble(folder.modifiedDate())
                                                                     .stepDone();
    });
}

bool TLMAccount::removeFoldersFromSQLite3(sqlite3 *database) const
{
    return removeFoldersForAccountIdee(m_idee, database);
}

bool TLMAccount::removeFolder(const TLMAccountFolder &folder, sqlite3 *database, int32_t style) const
{
    // This overload changes the database only; the list in memory is changed by the overload
    // without a database.
    return QVsqlite3RunWriterInSavepoint(database, "removeFolderfromSQLite3trackRemovesStyle",
                                         QVsqlite3ErrorScope::own, [&] {
                                             // The style is a set of bits, and only this one is
                                             // looked at. With it set, the removal also leaves a
                                             // row in removedfolders; without it, the folder's row
                                             // is just deleted.
                                             if (style & trackRemovesRecord)
                                                 return TLMSQLiteDeleteRowAndAddTombstone(
                                                     database, "folders", "removedfolders", folder.idee());
                                             TLMSQLiteStatement remove;
                                             return remove.prepareCached(database, deleteFolderSQL) &&
                                                    remove.bindUIID(folder.idee()).stepDone();
                                         });
}

bool TLMAccount::writeFoldersOrderToSQLite3(sqlite3 *database) const
{
    return writeOrder(database, "writeFoldersOrderToSQLite3", foldersOrderSQL, TLMRecordOrderText(m_folders),
                      m_idee);
}

void TLMAccount::addFolder(const std::shared_ptr<TLMAccountFolder> &folder)
{
    if (!folder || m_folders.contains(folder))
        return;
    m_folders.append(folder);
    m_foldersKnown = true;
    folder->setAccount(this);
    // The entries carry their own link to the account, so they must be moved over together with
    // their folder.
    for (const auto &entry : folder->entries())
        entry->setAccount(this);
}

void TLMAccount::removeFolder(const TLMAccountFolder *folder)
{
    // removeIf returns how many items it took out; zero means the folder was not here, and neither
    // the flag nor the selection is touched. The removal may free the folder, so below it is only
    // compared by address.
    if (!m_folders.removeIf([folder](const auto &each) { return each.get() == folder; }))
        return;
    m_foldersKnown = true;
    // The selection is not owned: it must not outlive the folder's place in the list.
    if (this->folder() == folder)
        m_subAccount = {};
}

void TLMAccount::removeFolderAtIndex(qsizetype index)
{
    if (index >= 0 && index < m_folders.size())
        removeFolder(m_folders.at(index).get());
}

void TLMAccount::removeAllFolders()
{
    m_folders.clear();
    m_foldersKnown = true;
    if (folder())
        m_subAccount = {};
}

TLMAccountFolder *TLMAccount::folder() const
{
    auto *const *folder = std::get_if<TLMAccountFolder *>(&m_subAccount);
    return folder ? *folder : nullptr;
}

TLMAccountFolder *TLMAccount::folderWithIdee(const QVUIID &idee) const
{
    return TLMRecordWithIdee(m_folders, idee).get();
}

TLMAccountFolder *TLMAccount::folderWithEntry(const TLMAccountEntry *entry) const
{
    const auto holds = [entry](const TLMAccountEntryList *list) {
        return list && std::any_of(list->begin(), list->end(),
                                   [entry](const auto &each) { return each.get() == entry; });
    };
    // Without folders there is nothing to find: batch writers ask this of every entry they
    // store, and walking the own list each time would make them quadratic.
    if (!entry || m_folders.isEmpty() || holds(m_entries ? &*m_entries : nullptr))
        return nullptr;
    // An entry in the own list has already given null above, even if a folder held it too. A
    // folder whose held list is absent counts as not holding the entry, and the first folder that
    // does wins.
    for (const auto &folder : m_folders) {
        if (holds(folder->heldEntries()))
            return folder.get();
    }
    return nullptr;
}

QString TLMAccount::foldersOrder() const
{
    return TLMRecordOrderText(m_folders);
}

QString TLMAccount::smartFoldersOrder() const
{
    return TLMRecordOrderText(m_smartFolders);
}

void TLMAccount::applyFoldersOrder(const QString &order)
{
    // Only the list in memory is rearranged. The known flag stays as it is, so applying a stored
    // order does not by itself make the list due for writing.
    TLMApplyRecordOrder(m_folders, order);
}

void TLMAccount::applySmartFoldersOrder(const QString &order)
{
    TLMApplyRecordOrder(m_smartFolders, order);
}

QList<TLMAccount::SubAccount> TLMAccount::subAccounts() const
{
    // Smart folders come first, and subAccountAtIndex relies on this order: with two smart folders
    // and three folders, indexes 0 and 1 are smart folders and 2 to 4 are folders.
    QList<SubAccount> list;
    for (const auto &filter : m_smartFolders)
        list.append(filter.get());
    for (const auto &folder : m_folders)
        list.append(folder.get());
    return list;
}

TLMAccount::SubAccount TLMAccount::subAccountAtIndex(qsizetype index) const
{
    // QList's value() gives a default SubAccount for an index out of range, negative ones
    // included. That is the same empty value the removals assign to the selection.
    return subAccounts().value(index);
}

TLMAccount::SubAccount TLMAccount::subAccountWithIdee(const QVUIID &idee) const
{
    // Smart folders are searched first, so one would win over a folder with the same identifier.
    if (TLMFilter *filter = smartFolderWithIdee(idee))
        return filter;
    if (TLMAccountFolder *folder = folderWithIdee(idee))
        return folder;
    return {};
}

bool TLMAccount::writeOwnedRecordsToSQLite3(sqlite3 *database) const
{
    // A list never read leaves its rows (and order) as stored: an account is written whole also
    // where its lists were never read (the first write of a narrow writer). A list read or changed
    // is written even when empty, so that a removed last folder does not come back at the next load.
    if (m_smartFoldersKnown &&
        (!writeSmartFoldersToSQLite3(database) || !writeSmartFoldersOrderToSQLite3(database)))
        return false;
    if (m_foldersKnown && (!writeFoldersToSQLite3(database) || !writeFoldersOrderToSQLite3(database)))
        return false;
    // Schedules have no known flag: those in the list are written, and an empty list writes
    // nothing. The steps here share no savepoint of their own, so after a failure what earlier
    // steps stored is left to the caller.
    for (const auto &schedule : m_schedules) {
        if (!schedule->writeToSQLite3(database))
            return false;
    }
    return m_summaries.isEmpty() || writeSummariesToSQLite3(database);
}

bool TLMAccount::removeSmartFolders(const QList<QVUIID> &filters, sqlite3 *database, int32_t style)
{
    // Stops at the first filter that cannot be removed, with those before it already processed. An
    // empty list succeeds. The list in memory is not changed.
    return std::all_of(filters.begin(), filters.end(), [&](const QVUIID &filter) {
        return TLMFilter::removeFilterIdee(filter, database, style);
    });
}

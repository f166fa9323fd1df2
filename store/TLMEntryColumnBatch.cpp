/*
 * Writes chosen columns of many entries in one savepoint, rebinding one prepared UPDATE for each
 * entry. The column mask selects both the SQL text and the values bound to it, so the two must go
 * through the columns in the same order. Folder identifiers are gathered before the savepoint
 * starts, and split lines, when asked for, are replaced right after their entry's row. The first
 * failure ends the run, and the modified dates set on the entries are settled by the result of the
 * whole savepoint.
 */
#include "store/TLMEntryColumnBatch.h"

#include "foundation/dates/QVClock.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/TLMEntryModifiedDates.h"
#include "store/TLMSplitLineRowsWriting.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <cstdlib>
#include <optional>

namespace TLMEntryColumnBatch {

namespace {

// Each column's SET text, in the order the columns are bound. Only these texts reach the SQL.
struct ColumnText
{
    Column column;
    const char *set;
};
const ColumnText columnTexts[] = {
    {Account, "accountCreator=?,accountNumber=?"},
    {Date, "date=?"},
    {Amount, "amount=?"},
    {CheckNumber, "checkNumber=?"},
    {Flags, "entryFlags=?"},
    {Category, "categoryCreator=?,categoryNumber=?"},
    {Type, "typeCreator=?,typeNumber=?"},
    {Description, "description=?"},
    {ToFrom, "toFrom=?"},
    {Notes, "notes=?"},
    {LinkedEntry, "linkedEntryCreator=?,linkedEntryNumber=?"},
    {LinkedAccount, "linkedAccountCreator=?,linkedAccountNumber=?"},
    {LinkedExchangedAmount, "linkedExchangedAmount=?"},
    {Folder, "folderCreator=?,folderNumber=?"},
};

// Account and Date together give "UPDATE entries SET
// accountCreator=?,accountNumber=?,date=?,modifiedDate=? WHERE creator=? AND number=?". Since
// modifiedDate closes the list, the comma after each text is never left dangling, and a mask of
// SplitLines alone, which has no text in the table, still makes a valid statement.
QByteArray updateSQL(Columns columns)
{
    QByteArray sql("UPDATE entries SET ");
    for (const ColumnText &text : columnTexts) {
        if (columns & text.column)
            sql += QByteArray(text.set) + ',';
    }
    return sql + "modifiedDate=? WHERE creator=? AND number=?";
}

const QVUIID noRecord = QVUIIDMake(QVUIIDNullCreator, 0);

// The folders holding the entries of the batch's accounts, read once: asking each entry's account
// would walk its lists once per entry.
class FolderOfEntry
{
public:
    explicit FolderOfEntry(const QList<std::shared_ptr<TLMAccountEntry>> &entries)
    {
        QSet<const TLMAccount *> read;
        for (const auto &entry : entries) {
            const TLMAccount *account = entry->account();
            // Entries without an account add nothing here, so they get `noRecord` unless another
            // entry's account has a folder holding them.
            if (!account || read.contains(account))
                continue;
            read.insert(account);
            for (const auto &folder : account->folders()) {
                if (const auto *held = folder->heldEntries())
                    for (const auto &each : *held)
                        m_folders.insert(each.get(), folder->idee());
            }
        }
    }
    // An entry that no folder holds stores the null creator with number 0.
    QVUIID of(const TLMAccountEntry &entry) const { return m_folders.value(&entry, noRecord); }

private:
    // Keyed by the entry's address, not its identifier: an entry is found only if the folder holds
    // that very object. If two folders hold it, the one read last wins.
    QHash<const TLMAccountEntry *, QVUIID> m_folders;
};

// Values go to the placeholders in call order, so these tests must follow `columnTexts`; a swapped
// pair would store values in the wrong columns. `bindUIID` fills two placeholders, creator and
// then number.
void bindColumns(TLMSQLiteStatement &update, const TLMAccountEntry &entry, Columns columns,
                 const std::optional<FolderOfEntry> &folders)
{
    if (columns & Account) {
        const TLMAccount *account = entry.account();
        update.bindUIID(account ? account->idee() : noRecord);
    }
    if (columns & Date)
        update.bindInteger(entry.date());
    if (columns & Amount)
        update.bindDouble(entry.amount());
    if (columns & CheckNumber)
        update.bindInteger(entry.checkNumber());
    if (columns & Flags)
        update.bindInteger(entry.entryFlags());
    if (columns & Category)
        update.bindUIID(entry.category());
    if (columns & Type)
        update.bindUIID(entry.type());
    if (columns & Description)
        update.bindTextOrNull(entry.description());
    if (columns & ToFrom)
        update.bindTextOrNull(entry.toFrom());
    if (columns & Notes)
        update.bindTextOrNull(entry.notes());
    if (columns & LinkedEntry) {
        // A linked entry numbered 0 is stored with a random number, as the null identifier is.
        QVUIID linked = entry.linkedEntry();
        // Only the local copy changes: the entry keeps its 0, and each later write draws a number
        // again.
        if (linked.number == 0)
            linked.number = int32_t(::random());
        update.bindUIID(linked);
    }
    if (columns & LinkedAccount)
        update.bindUIID(entry.linkedAccount());
    if (columns & LinkedExchangedAmount)
        update.bindDouble(entry.linkedExchangedAmount());
    // The caller must have filled `folders` whenever the mask has Folder, because an empty
    // optional may not be dereferenced.
    if (columns & Folder)
        update.bindUIID(folders->of(entry));
}

bool replaceSplitLines(TLMSQLiteStatement &remove, TLMSQLiteStatement &insert, const TLMAccountEntry &entry)
{
    // The DELETE names entryNumber before entryCreator, the reverse of what `bindUIID` fills, so
    // the two halves are bound one by one.
    remove.bindInteger(entry.idee().number).bindInteger(entry.idee().creator);
    const bool removed = remove.stepDone();
    remove.reset();
    if (!removed)
        return false;
    return TLMInsertSplitLineRows(insert, entry);
}

} // namespace

bool write(const QList<std::shared_ptr<TLMAccountEntry>> &entries, Columns columns, sqlite3 *database)
{
    if (entries.isEmpty())
        return true;
    // Taken once, so that all entries of the batch carry the same modified date.
    const double now = QVTimeIntervalSinceReferenceDate();
    std::optional<FolderOfEntry> folders;
    if (columns & Folder)
        folders.emplace(entries);
    TLMEntryModifiedDates dates;
    // `keepIf` gets the outcome of the whole savepoint, not of single rows, because a failure at a
    // later entry also undoes the rows already written.
    return dates.keepIf(QVsqlite3RunInSavepoint(database, "writeEntryColumns", [&] {
        TLMSQLiteStatement update, removeLines, insertLine;
        if (!update.prepare(database, updateSQL(columns).constData()))
            return false;
        // The split line statements are prepared only when the mask asks for them, and before the
        // first row is changed.
        if ((columns & SplitLines) &&
            !(removeLines.prepare(database,
                                  "DELETE FROM splitlineitems WHERE entryNumber=? AND entryCreator=?") &&
              insertLine.prepare(database,
                                 "INSERT into splitlineitems (entryCreator,entryNumber,categoryCreator,"
                                 "categoryNumber,toFrom,description,amount,exchangedAmount) "
                                 "VALUES (?,?,?,?,?,?,?,?)")))
            return false;
        for (const auto &entry : entries) {
            dates.set(*entry, now);
            bindColumns(update, *entry, columns, folders);
            // These fill the last three placeholders, modifiedDate and the WHERE pair, so they
            // must follow `bindColumns`.
            update.bindDouble(now).bindUIID(entry->idee());
            const bool stepped = update.stepDone();
            // SQLite refuses new bindings on a stepped statement until it is reset, so this comes
            // before the next entry, and before the result is examined.
            update.reset();
            if (!stepped || ((columns & SplitLines) && !replaceSplitLines(removeLines, insertLine, *entry)))
                return false;
        }
        return true;
    }));
}

} // namespace TLMEntryColumnBatch

// The document's batch writers of entries: many new entries with their split lines, many stored
// entries rewritten whole, the flags of many entries, and one text field of many entries and
// schedules. Each batch is one savepoint whose statements are prepared once and reset between rows,
// so that thousands of entries make one transaction. A failed batch leaves the tables as they were
// and puts back the modification times it had set on the records, so that memory and the database
// keep agreeing.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMImportIdentificationData.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/rows/TLMEntryColumnBatch.h"
#include "store/rows/TLMEntryModifiedDates.h"
#include "store/rows/TLMSplitLineRowsWriting.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr const char *insertSplitLineSQL =
    "INSERT into splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
    "amount,exchangedAmount) VALUES (?,?,?,?,?,?,?,?)";
constexpr const char *deleteSplitLinesSQL =
    "DELETE FROM splitlineitems WHERE entryNumber=? AND entryCreator=?";

// The fields one-field updates may write, each with the record's accessor of it. The name goes
// into the SQL text, so only these names are ever accepted.
struct DetailField
{
    const char *name;
    const QString &(TLMAccountEntry::*value)() const;
    const char *entriesSQL;
    const char *schedulesSQL;
};
const DetailField detailFields[] = {
    {"toFrom", &TLMAccountEntry::toFrom,
     "UPDATE entries SET toFrom=?,modifiedDate=? WHERE creator=? AND number=?",
     "UPDATE schedules SET toFrom=?,modifiedDate=? WHERE creator=? AND number=?"},
    {"description", &TLMAccountEntry::description,
     "UPDATE entries SET description=?,modifiedDate=? WHERE creator=? AND number=?",
     "UPDATE schedules SET description=?,modifiedDate=? WHERE creator=? AND number=?"},
};

// Binds the entry's columns in the table's order; without the identifier pair for the UPDATE,
// whose SET list leaves it out.
void bindEntryColumns(TLMSQLiteStatement &statement, const TLMAccountEntry &entry, bool withIdee,
                      const QVUIID &linkedEntry)
{
    const TLMAccount *account = entry.account();
    statement.bindUIID(account ? account->idee() : QVUIIDMake(QVUIIDNullCreator, 0));
    if (withIdee)
        statement.bindUIID(entry.idee());
    // An entry that no folder holds stores the null creator with number 0.
    const TLMAccountFolder *folder = account ? account->folderWithEntry(&entry) : nullptr;
    const TLMImportIdentificationData *import = entry.importIdentificationData();
    const QByteArray hash = import ? import->originalDataHash() : QByteArray();
    statement.bindInteger(entry.date())
        .bindDouble(entry.amount())
        .bindInteger(entry.checkNumber())
        .bindInteger(entry.entryFlags())
        .bindUIID(entry.category())
        .bindUIID(entry.type())
        .bindTextOrNull(entry.description())
        .bindTextOrNull(entry.toFrom())
        .bindTextOrNull(entry.notes())
        .bindUIID(entry.schedule())
        .bindUIID(linkedEntry)
        .bindUIID(entry.linkedAccount())
        .bindDouble(entry.linkedExchangedAmount())
        .bindUIID(folder ? folder->idee() : QVUIIDMake(QVUIIDNullCreator, 0))
        .bindDouble(entry.modifiedDate())
        .bindDouble(entry.userModifiedDate())
        .bindUIID(entry.checkAddress())
        .bindDouble(entry.createdDate())
        .bindInteger(import ? import->version() : 0)
        .bindInteger(import ? import->importedDate() : 0)
        .bindInteger(import ? import->originalDate() : 0)
        .bindDouble(import ? QVRoundToCents(import->originalAmount()) : 0.0)
        // A null array binds NULL: no import data, or import data without a hash.
        .bindBlob(hash.isEmpty() ? QByteArray() : hash);
}

template <typename Records>
bool updateDetailOfRecords(sqlite3 *database, const char *sql, const Records &records,
                           const DetailField &field, double now, TLMEntryModifiedDates &dates)
{
    TLMSQLiteStatement update;
    if (!update.prepare(database, sql))
        return false;
    for (const auto &record : records) {
        const QString value = ((*record).*field.value)();
        dates.set(*record, now);
        update.bindText(value).bindDouble(now).bindUIID(record->idee());
        const bool stepped = update.stepDone();
        update.reset();
        if (!stepped || !record->writeSplitLineItemsToSQLite3(database))
            return false;
    }
    return true;
}

} // namespace

bool TLMAccountsDocument::writeEntries(const TLMAccountEntryList &entries, sqlite3 *database)
{
    return QVsqlite3RunInSavepoint(database, "writeEntriestoSQLite3", [&] {
        TLMSQLiteStatement insert, insertLine;
        if (!insert.prepare(database, TLMAccountEntry::SQLite3InsertSQL) ||
            !insertLine.prepare(database, insertSplitLineSQL))
            return false;
        for (const auto &entry : entries) {
            bindEntryColumns(insert, *entry, true, entry->linkedEntry());
            const bool stepped = insert.stepDone();
            insert.reset();
            if (!stepped || !TLMInsertSplitLineRows(insertLine, *entry))
                return false;
        }
        return true;
    });
}

bool TLMAccountsDocument::updateEntries(const TLMAccountEntryList &entries, sqlite3 *database)
{
    const double now = QVTimeIntervalSinceReferenceDate();
    TLMEntryModifiedDates dates;
    const bool ok = dates.keepIf(QVsqlite3RunInSavepoint(database, "updateEntriesSQLite3", [&] {
        TLMSQLiteStatement update, insertLine, deleteLines;
        if (!update.prepare(database, TLMAccountEntry::SQLite3UpdateSQL) ||
            !insertLine.prepare(database, insertSplitLineSQL) ||
            !deleteLines.prepare(database, deleteSplitLinesSQL))
            return false;
        for (const auto &entry : entries) {
            dates.set(*entry, now);
            // A linked entry numbered 0 is stored with a random number, as the null identifier is.
            QVUIID linkedEntry = entry->linkedEntry();
            if (linkedEntry.number == 0)
                linkedEntry.number = int32_t(::random());
            bindEntryColumns(update, *entry, false, linkedEntry);
            update.bindUIID(entry->idee());
            bool stepped = update.stepDone();
            update.reset();
            if (stepped) {
                deleteLines.bindInteger(entry->idee().number).bindInteger(entry->idee().creator);
                stepped = deleteLines.stepDone();
                deleteLines.reset();
            }
            if (!stepped || !TLMInsertSplitLineRows(insertLine, *entry))
                return false;
        }
        return true;
    }));
    // A rewrite this machine's record does not show would look like nothing new to a peer's merge.
    if (ok && !entries.isEmpty())
        updateLastModifiedDate();
    return ok;
}

bool TLMAccountsDocument::updateEntryFlagsInEntries(const TLMAccountEntryList &entries)
{
    // Entries mostly share a few sets of flags: the column batch writes them a run of rows per
    // statement, where a statement per row costs more to start and end than the row it changes.
    return TLMEntryColumnBatch::write(entries, TLMEntryColumnBatch::Flags, database());
}

bool TLMAccountsDocument::updateEntryDetail(const QString & /*value: the records hold it*/,
                                            const TLMAccountEntryList &entries,
                                            const QList<std::shared_ptr<TLMAccountSchedule>> &schedules,
                                            const QString &field, sqlite3 *database)
{
    const DetailField *detail = nullptr;
    for (const DetailField &candidate : detailFields) {
        if (field == QLatin1String(candidate.name))
            detail = &candidate;
    }
    if (!detail) {
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unknownEntryDetailField"), field);
        return false;
    }
    const double now = QVTimeIntervalSinceReferenceDate();
    sqlite3 *handle = database ? database : this->database();
    TLMEntryModifiedDates dates;
    const bool ok = dates.keepIf(
        QVsqlite3RunInSavepoint(handle, "updateEntryDetailEntriesSchedulesInTableFieldWithSQLite3", [&] {
            return updateDetailOfRecords(handle, detail->entriesSQL, entries, *detail, now, dates) &&
                   updateDetailOfRecords(handle, detail->schedulesSQL, schedules, *detail, now, dates);
        }));
    if (ok)
        updateLastModifiedDate();
    return ok;
}

bool TLMAccountsDocument::updateToFrom(const QString &value, const TLMAccountEntryList &entries,
                                       const QList<std::shared_ptr<TLMAccountSchedule>> &schedules,
                                       sqlite3 *database)
{
    return updateEntryDetail(value, entries, schedules, QStringLiteral("toFrom"), database);
}

bool TLMAccountsDocument::updateDescription(const QString &value, const TLMAccountEntryList &entries,
                                            const QList<std::shared_ptr<TLMAccountSchedule>> &schedules,
                                            sqlite3 *database)
{
    return updateEntryDetail(value, entries, schedules, QStringLiteral("description"), database);
}

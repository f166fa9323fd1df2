#include "store/rows/TLMEntryColumnBatch.h"

#include "foundation/dates/QVClock.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/rows/TLMEntryModifiedDates.h"
#include "store/rows/TLMSplitLineRowsWriting.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>

#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <vector>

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

// The statement for `columns` of the rows of one creator and `rows` numbers.
QByteArray updateSQL(Columns columns, int rows)
{
    QByteArray sql("UPDATE entries SET ");
    for (const ColumnText &text : columnTexts) {
        if (columns & text.column)
            sql += QByteArray(text.set) + ',';
    }
    sql += "modifiedDate=? WHERE creator=? AND number";
    if (rows == 1)
        return sql + "=?";
    return sql + " IN (" + TLMSQLiteParameterList(rows) + ')';
}

const QVUIID noRecord = QVUIIDMake(QVUIIDNullCreator, 0);

// The entries of a batch, each once.
using Rows = std::span<TLMAccountEntry *const>;

// The folders holding the entries of the batch's accounts, read once: asking each entry's account
// would walk its lists once per entry.
class FolderOfEntry
{
public:
    explicit FolderOfEntry(Rows entries)
    {
        QSet<const TLMAccount *> read;
        for (const auto &entry : entries) {
            const TLMAccount *account = entry->account();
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
    QHash<const TLMAccountEntry *, QVUIID> m_folders;
};

// Binds the values of `columns` into `update`: a statement, or the values a row is grouped by.
template <typename Binder>
void bindColumns(Binder &update, const TLMAccountEntry &entry, Columns columns,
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
        if (linked.number == 0)
            linked.number = int32_t(::random());
        update.bindUIID(linked);
    }
    if (columns & LinkedAccount)
        update.bindUIID(entry.linkedAccount());
    if (columns & LinkedExchangedAmount)
        update.bindDouble(entry.linkedExchangedAmount());
    if (columns & Folder)
        update.bindUIID(folders->of(entry));
}

// The values a row takes for the batch's columns, kept to find rows that take the same ones: each
// as the kind and value bound, a double by its bits.
class RowValues
{
public:
    RowValues &bindInteger(qint64 value)
    {
        values.append({Kind::integer, value, {}});
        return *this;
    }
    RowValues &bindDouble(double value)
    {
        values.append({Kind::real, std::bit_cast<qint64>(value), {}});
        return *this;
    }
    RowValues &bindUIID(const QVUIID &value) { return bindInteger(value.creator).bindInteger(value.number); }
    RowValues &bindTextOrNull(const QString &value)
    {
        values.append({value.isNull() ? Kind::null : Kind::text, 0, value});
        return *this;
    }
    friend bool operator==(const RowValues &, const RowValues &) = default;

private:
    enum class Kind : quint8 { integer, real, null, text };
    struct Value
    {
        Kind kind;
        qint64 number;
        QString text;
        friend bool operator==(const Value &, const Value &) = default;
    };
    QVarLengthArray<Value, 8> values;
};

// Rows that take the same values are written a run at a time, one statement finding them by their
// numbers: a statement's run costs about as much as the look-up and rewrite of the row it changes.
constexpr int rowsPerStatement = 64;
// A shorter run goes row by row: the numbers repeated to fill the statement would cost more.
constexpr qsizetype fewestRowsPerStatement = 8;
// Rows are sorted into at most this many sets of values; rows of other values go row by row.
constexpr std::size_t mostGroups = 16;

struct Group
{
    RowValues values;
    std::vector<const TLMAccountEntry *> rows;
};

// Whether the rows can be written in runs: their values for `columns` come from the entries alone
// (a linked entry numbered 0 is stored with a new random number each time, split lines are rows of
// their own), and no identifier comes twice, where the later entry's values are the ones that stay.
bool writableInRuns(Rows entries, Columns columns)
{
    if ((columns & (LinkedEntry | SplitLines)) || qsizetype(entries.size()) < fewestRowsPerStatement)
        return false;
    std::vector<quint64> identifiers;
    identifiers.reserve(std::size_t(entries.size()));
    for (const auto &entry : entries)
        identifiers.push_back((quint64(quint32(entry->idee().creator)) << 32) | quint32(entry->idee().number));
    // Callers mostly give the entries in the order of their identifiers: then none comes twice
    // when each is greater than the one before, and there is nothing to sort.
    if (std::adjacent_find(identifiers.begin(), identifiers.end(), std::greater_equal<>()) == identifiers.end())
        return true;
    std::sort(identifiers.begin(), identifiers.end());
    return std::adjacent_find(identifiers.begin(), identifiers.end()) == identifiers.end();
}

// The rows sorted by the values they take (their creator among them); rows beyond the last set
// that fits go to `single`.
std::vector<Group> groupsOf(Rows entries, Columns columns,
                            const std::optional<FolderOfEntry> &folders,
                            std::vector<const TLMAccountEntry *> &single)
{
    std::vector<Group> groups;
    std::size_t last = 0;
    for (const auto &entry : entries) {
        RowValues values;
        bindColumns(values, *entry, columns, folders);
        values.bindInteger(entry->idee().creator);
        // Mostly a row takes the values of the row before.
        if (groups.empty() || !(groups[last].values == values)) {
            const auto found = std::find_if(groups.begin(), groups.end(),
                                            [&](const Group &group) { return group.values == values; });
            if (found != groups.end()) {
                last = std::size_t(found - groups.begin());
            } else if (groups.size() < mostGroups) {
                groups.push_back({std::move(values), {}});
                last = groups.size() - 1;
            } else {
                single.push_back(entry);
                continue;
            }
        }
        groups[last].rows.push_back(entry);
    }
    return groups;
}

bool replaceSplitLines(TLMSQLiteStatement &remove, TLMSQLiteStatement &insert, const TLMAccountEntry &entry)
{
    remove.bindInteger(entry.idee().number).bindInteger(entry.idee().creator);
    const bool removed = remove.stepDone();
    remove.reset();
    if (!removed)
        return false;
    return TLMInsertSplitLineRows(insert, entry);
}

bool writeRows(Rows entries, Columns columns, sqlite3 *database)
{
    if (entries.empty())
        return true;
    const double now = QVTimeIntervalSinceReferenceDate();
    std::optional<FolderOfEntry> folders;
    if (columns & Folder)
        folders.emplace(entries);
    TLMEntryModifiedDates dates;
    return dates.keepIf(QVsqlite3RunInSavepoint(database, "writeEntryColumns", [&] {
        for (const auto &entry : entries)
            dates.set(*entry, now);
        // Each statement is prepared when first wanted.
        TLMSQLiteStatement update, run, removeLines, insertLine;
        if ((columns & SplitLines) &&
            !(removeLines.prepare(database,
                                  "DELETE FROM splitlineitems WHERE entryNumber=? AND entryCreator=?") &&
              insertLine.prepare(database,
                                 "INSERT into splitlineitems (entryCreator,entryNumber,categoryCreator,"
                                 "categoryNumber,toFrom,description,amount,exchangedAmount) "
                                 "VALUES (?,?,?,?,?,?,?,?)")))
            return false;
        // The statements of a column set are the same at every command: they come from the
        // connection's cache, where parsing a run's list of numbers again would cost about as
        // much as the rows of a small batch.
        const auto writeRow = [&](const TLMAccountEntry &entry) {
            if (!update.handle() && !update.prepareCached(database, updateSQL(columns, 1).constData()))
                return false;
            bindColumns(update, entry, columns, folders);
            update.bindDouble(now).bindUIID(entry.idee());
            const bool stepped = update.stepDone();
            update.reset();
            return stepped && (!(columns & SplitLines) || replaceSplitLines(removeLines, insertLine, entry));
        };
        if (!writableInRuns(entries, columns)) {
            for (const auto &entry : entries)
                if (!writeRow(*entry))
                    return false;
            return true;
        }
        // A run shorter than the statement repeats its last number; a row changed twice takes the
        // same values twice.
        const auto writeRun = [&](const TLMAccountEntry *const *rows, qsizetype count) {
            bindColumns(run, *rows[0], columns, folders);
            run.bindDouble(now).bindInteger(rows[0]->idee().creator);
            for (qsizetype row = 0; row < rowsPerStatement; ++row)
                run.bindInteger(rows[std::min(row, count - 1)]->idee().number);
            const bool stepped = run.stepDone();
            run.reset();
            return stepped;
        };
        std::vector<const TLMAccountEntry *> single;
        for (const Group &group : groupsOf(entries, columns, folders, single)) {
            const qsizetype count = qsizetype(group.rows.size());
            for (qsizetype first = 0; first < count; first += rowsPerStatement) {
                const qsizetype length = std::min<qsizetype>(rowsPerStatement, count - first);
                if (length < fewestRowsPerStatement) {
                    single.insert(single.end(), group.rows.begin() + first, group.rows.end());
                    break;
                }
                if (!run.handle() &&
                    !run.prepareCached(database, updateSQL(columns, rowsPerStatement).constData()))
                    return false;
                if (!writeRun(group.rows.data() + first, length))
                    return false;
            }
        }
        for (const TLMAccountEntry *entry : single)
            if (!writeRow(*entry))
                return false;
        return true;
    }));
}

} // namespace

bool write(const QList<std::shared_ptr<TLMAccountEntry>> &entries, Columns columns, sqlite3 *database)
{
    std::vector<TLMAccountEntry *> rows;
    rows.reserve(std::size_t(entries.size()));
    for (const auto &entry : entries)
        rows.push_back(entry.get());
    return writeRows(rows, columns, database);
}

bool write(const QList<TLMAccountEntry *> &entries, Columns columns, sqlite3 *database)
{
    return writeRows(Rows(entries.constData(), std::size_t(entries.size())), columns, database);
}

} // namespace TLMEntryColumnBatch

/*
 * Rewrites the attached incoming database so that records matching a receiving one under another
 * identifier take over the receiving identifier. Committed schedule entries are matched by
 * schedule and date and renamed in place; types, categories and check addresses are matched by
 * content, have their references moved, and then lose the incoming duplicate. Each function
 * prepares its statements and collects its keys or pairs first, then writes in one savepoint,
 * except that the committed entries are scanned while they are written. Categories and check
 * addresses share the matching in unifyByKey. Writes go to syncDatabase, apart from the tombstones
 * for types, which go to the receiving database.
 */
#include "sync/TLMMergeUnifications.h"

#include "foundation/diagnostics/QVLog.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "sync/TLMMergeRun.h"
#include "sync/TLMMergeStatements.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <limits>
#include <optional>
#include <vector>

namespace {

// Reads two neighbouring columns, so a SELECT must list the number directly after its creator.
// SQLite gives 0 for a NULL in either.
QVUIID columnUIID(sqlite3_stmt *statement, int column)
{
    return QVUIIDMake(sqlite3_column_int(statement, column), sqlite3_column_int(statement, column + 1));
}

// An SQL NULL becomes a null QString, which categoryPaths tells apart from an empty name.
QString columnText(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// Runs a prepared "SET …=?,…=? WHERE …=? AND …=?" UPDATE with `to` for `from`.
bool replaceReference(TLMSQLiteStatement &update, const QVUIID &to, const QVUIID &from)
{
    // `to` is bound first because the SET parameters come before those of the WHERE. With `to` 1:5
    // and `from` 2:9, every row that named 2:9 names 1:5 afterwards. No matching row is still
    // success.
    const bool done = update.bindUIID(to).bindUIID(from).stepDone();
    update.reset();
    return done;
}

bool deleteRecord(TLMSQLiteStatement &remove, const QVUIID &idee)
{
    const bool done = remove.bindUIID(idee).stepDone();
    remove.reset();
    return done;
}

// Times the statements of the occurrence unification, one slot each.
class StepTimers
{
public:
    // Runs `step`, adds its time to `slot` and hands its result back, so a timed call can stand
    // where the plain call would. `slot` must be 0 to 6, as the array is not range-checked.
    template <typename Step> auto operator()(int slot, Step step)
    {
        QElapsedTimer timer;
        timer.start();
        ++m_steps;
        auto result = step();
        m_nanoseconds[slot] += timer.nsecsElapsed();
        return result;
    }
    double seconds(int slot) const { return double(m_nanoseconds[slot]) / 1e9; }
    long steps() const { return m_steps; }

private:
    // Slot 0 is the scan, 1 the look-up, and 2 to 6 belong to the updates u1 to u5; the log line
    // numbers them 1 to 7.
    qint64 m_nanoseconds[7] = {};
    long m_steps = 0;
};

// A record of the receiving database and of the incoming one, each with the key it is matched by.
struct KeyedRecord
{
    QVUIID idee;
    QString key;
    // false for a record that is never unified, though its identifier still counts as held.
    bool unifiable = true;
};

// `a` is the receiving record that stays and `b` the incoming one it replaces; the log prints them
// in that order.
void logSubstitution(const char *duplicate, const KeyedRecord &a, const KeyedRecord &b)
{
    QVLog(QString::fromLatin1(duplicate), b.key);
    QVLog(QStringLiteral("Substituting %i:%i for %i:%i"), a.idee.creator, a.idee.number, b.idee.creator,
          b.idee.number);
}

// Incoming records whose key equals a receiving record's key ignoring case are unified onto the
// first such receiving record with another identifier; `unify` runs the UPDATEs and the delete.
bool unifyByKey(const QList<KeyedRecord> &receiving, const QList<KeyedRecord> &incoming,
                const std::function<bool(const KeyedRecord &a, const KeyedRecord &b)> &unify,
                bool keepWhereTheIdentifierIsShared)
{
    // Each folded key leads to the positions of its receiving records in list order, so the first
    // candidate tried is the first one read.
    QHash<QString, QList<qsizetype>> byKey;
    QSet<QPair<qint32, qint32>> receivingIdees;
    for (qsizetype i = 0; i < receiving.size(); ++i) {
        if (receiving.at(i).unifiable)
            byKey[receiving.at(i).key.toCaseFolded()].append(i);
        // Outside the condition above, so the identifier of a record that cannot be unified is
        // still known as held.
        receivingIdees.insert({receiving.at(i).idee.creator, receiving.at(i).idee.number});
    }
    for (const KeyedRecord &b : incoming) {
        // With the flag set, an incoming record whose identifier the receiving side already holds
        // is left alone whatever its key.
        if (!b.unifiable ||
            (keepWhereTheIdentifierIsShared && receivingIdees.contains({b.idee.creator, b.idee.number})))
            continue;
        // Incoming 2:9 "expenses:FOOD" finds receiving 1:5 "Expenses:Food", as both fold to the
        // same text. A key with no match gives an empty list and the record stays as it is.
        for (const qsizetype i : byKey.value(b.key.toCaseFolded())) {
            const KeyedRecord &a = receiving.at(i);
            // Equal identifiers need no rewriting; the search goes on to the next receiving record
            // of that key.
            if (a.idee == b.idee)
                continue;
            if (!unify(a, b))
                return false;
            // One target is enough: after `unify` the references point to `a` and the row of `b`
            // is gone.
            break;
        }
    }
    return true;
}

// Where one category row stands: the row above it (none at the top of its tree, at a gap, or where
// its parent closes a loop), how many levels below the top it is, and the names from the top down
// to its own, each followed by ":", which the paths of the rows under it start with. Rows deeper
// than the document reads keep no names.
struct CategoryAncestry
{
    enum class State { unknown, walking, known };
    State state = State::unknown;
    std::optional<std::size_t> above;
    int depth = 0;
    QString prefix;
};

// The full path of every category of one database ("Expenses:Home:Rent"), in row order, each built
// once from its parent's. A missing parent ends a path, and so does one that leads round in a loop:
// the row whose parent closes the loop stands at the top. Rows more than SQLite3ReadDepth levels
// deep, which the document never reads, are logged and kept out of the unification.
bool categoryPaths(TLMMergeRun &run, const char *schema, QList<KeyedRecord> &paths)
{
    struct Category
    {
        QVUIID idee;
        QVUIID parent;
        QString name;
    };
    // `schema` is put straight before the table name, so it must be empty for the receiving
    // database or end in a dot, as "syncDatabase." does.
    const QByteArray sql =
        QByteArray("SELECT creator,number,parentCreator,parentNumber,name FROM ") + schema + "categories";
    TLMSQLiteStatement categories;
    if (!categories.prepare(run.database(), sql.constData()))
        return false;
    std::vector<Category> rows;
    // Leads from an identifier to its index in `rows`; `ancestries` below uses the same indexes.
    QHash<QPair<qint32, qint32>, std::size_t> byIdee;
    int result;
    while ((result = categories.step()) == SQLITE_ROW) {
        rows.push_back({columnUIID(categories, 0), columnUIID(categories, 2), columnText(categories, 4)});
        // The first row of an identifier is the one a look-up finds.
        const QPair<qint32, qint32> key{rows.back().idee.creator, rows.back().idee.number};
        if (!byIdee.contains(key))
            byIdee.insert(key, rows.size() - 1);
    }
    if (result != SQLITE_DONE)
        return false;

    constexpr int readDepth = TLMAccountEntryCategory::SQLite3ReadDepth;
    std::vector<CategoryAncestry> ancestries(rows.size());
    // Gives nothing both for a null parent and for a parent without a row, so a gap is treated as
    // the top of a tree.
    const auto parentRow = [&](std::size_t row) -> std::optional<std::size_t> {
        const QVUIID &parent = rows[row].parent;
        if (QVUIIDIsNull(parent))
            return std::nullopt;
        const auto found = byIdee.constFind({parent.creator, parent.number});
        return found == byIdee.constEnd() ? std::nullopt : std::optional<std::size_t>(*found);
    };
    // Walks up from `row` to a row already known, the top, a gap or a loop, then fills in the rows
    // walked through from the top down: no recursion, and every row once.
    const auto resolve = [&](std::size_t row) {
        // For Rent under Home under Expenses, `walked` holds Rent, Home, Expenses. Filling in from
        // the back gives Expenses depth 0 and prefix "Expenses:", Home depth 1 and
        // "Expenses:Home:", Rent depth 2 and "Expenses:Home:Rent:".
        std::vector<std::size_t> walked;
        std::optional<std::size_t> above;
        for (std::optional<std::size_t> current = row; current; current = parentRow(*current)) {
            const CategoryAncestry::State state = ancestries[*current].state;
            // The rest of the way up was worked out by an earlier walk, so this row serves as the
            // parent of the last row walked.
            if (state == CategoryAncestry::State::known) {
                above = current;
                break;
            }
            // Only rows of this very walk can be in this state, since a finished walk leaves its
            // rows known. If A's parent is B and B's is A, a walk from A meets A again: B becomes
            // the top and A's path is "B:A".
            if (state == CategoryAncestry::State::walking) {
                QVLog(QStringLiteral("Category %@ leads round in a loop of parents"),
                      QVUIIDAdditions::stringFromUIID(rows[*current].idee));
                break;
            }
            // Marked before moving up, as this mark is what stops a loop.
            ancestries[*current].state = CategoryAncestry::State::walking;
            walked.push_back(*current);
        }
        // Backwards, because a row's depth and prefix are built from those of the row above, which
        // must be known first.
        for (auto index = walked.rbegin(); index != walked.rend(); ++index) {
            CategoryAncestry &ancestry = ancestries[*index];
            ancestry.state = CategoryAncestry::State::known;
            ancestry.above = above;
            ancestry.depth = above ? ancestries[*above].depth + 1 : 0;
            // Depths 0 to readDepth get a prefix; deeper rows keep an empty one, which bounds the
            // text built for a very long chain.
            if (ancestry.depth <= readDepth) {
                ancestry.prefix = above ? ancestries[*above].prefix : QString();
                // A row whose name is NULL adds neither text nor colon: a nameless row under
                // Expenses has the prefix "Expenses:", and its child Rent the path
                // "Expenses:Rent".
                if (!rows[*index].name.isNull())
                    ancestry.prefix += rows[*index].name + QLatin1Char(':');
            } else if (ancestry.depth == readDepth + 1) {
                // Logged only for the first level past the limit, so a deep branch is not reported
                // again for each row beneath it.
                QVLog(QStringLiteral("Category %@ is more than %i levels deep; it is not unified, nor "
                                     "is any category under it"),
                      QVUIIDAdditions::stringFromUIID(rows[*index].idee), readDepth);
            }
            // The row just filled in is the parent of the next one, which stands one step nearer
            // to where the walk began.
            above = *index;
        }
    };

    paths.reserve(paths.size() + qsizetype(rows.size()));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // A row met on an earlier row's walk is known by now and is not walked again.
        if (ancestries[row].state == CategoryAncestry::State::unknown)
            resolve(row);
        const CategoryAncestry &ancestry = ancestries[row];
        if (ancestry.depth > readDepth) {
            // Still listed, with an empty key and marked as not unifiable, so that unifyByKey
            // knows its identifier but matches nothing to it.
            paths.append({rows[row].idee, QString(), false});
            continue;
        }
        // The row's own name ends the path without a colon; a row at the top has its bare name as
        // path.
        paths.append({rows[row].idee,
                      (ancestry.above ? ancestries[*ancestry.above].prefix : QString()) + rows[row].name});
    }
    return true;
}

// The key of every check address with both a payee and an address, "checkTo:address".
bool checkAddressKeys(TLMMergeRun &run, const char *schema, QList<KeyedRecord> &keys)
{
    const QByteArray sql =
        QByteArray("SELECT creator,number,checkTo,address FROM ") + schema + "checkaddresses";
    TLMSQLiteStatement addresses;
    if (!addresses.prepare(run.database(), sql.constData()))
        return false;
    int result;
    while ((result = addresses.step()) == SQLITE_ROW) {
        // Only NULL leaves a row out; an empty payee or address still makes a key.
        if (sqlite3_column_type(addresses, 2) == SQLITE_NULL ||
            sqlite3_column_type(addresses, 3) == SQLITE_NULL)
            continue;
        keys.append({columnUIID(addresses, 0),
                     columnText(addresses, 2) + QLatin1Char(':') + columnText(addresses, 3)});
    }
    return result == SQLITE_DONE;
}

} // namespace

// The same schedule and date committed in both databases is one occurrence, though each may have
// made its own entry for it. The incoming entry takes the receiving identifier: with 1:20 here and
// 2:31 incoming, 2:31 becomes 1:20 in the incoming entries, the links to it, its tombstones and
// its split lines.
bool TLMMergeUnifyCommittedEntries(TLMMergeRun &run)
{
    QVLog(QStringLiteral("Began syncing schedulecommittedentries"));
    TLMSQLiteStatement scan, lookup, u1, u2, u3, u4, u5;
    if (!TLMMergePrepareAll(
            run.database(),
            {{&scan, "SELECT scheduleCreator,scheduleNumber,committedDate,entryCreator,entryNumber,"
                     "linkedEntryCreator,linkedEntryNumber FROM schedulecommittedentries"},
             {&lookup,
              "SELECT entryCreator,entryNumber,linkedEntryCreator,linkedEntryNumber FROM "
              "syncDatabase.schedulecommittedentries WHERE scheduleCreator=? AND scheduleNumber=? AND "
              "committedDate=?"},
             {&u1, "UPDATE syncDatabase.schedulecommittedentries SET entryCreator=?,entryNumber=?,"
                   "linkedEntryCreator=?,linkedEntryNumber=? WHERE entryCreator=? AND entryNumber=?"},
             {&u2, "UPDATE syncDatabase.entries SET creator=?,number=? WHERE creator=? AND number=?"},
             {&u3, "UPDATE syncDatabase.entries SET linkedEntryCreator=?,linkedEntryNumber=? WHERE "
                   "linkedEntryCreator=? AND linkedEntryNumber=?"},
             {&u4, "UPDATE syncDatabase.removedentries SET creator=?,number=? WHERE creator=? AND number=?"},
             {&u5,
              "UPDATE syncDatabase.splitlineitems SET entryCreator=?,entryNumber=? WHERE entryCreator=? AND "
              "entryNumber=?"}}))
        return false;
    StepTimers timed;
    const bool unified = run.transaction([&] {
        for (;;) {
            // The scan stays open while the updates run. It reads the receiving table and they
            // write only to syncDatabase, so its rows do not shift under it.
            const int row = timed(0, [&] { return scan.step(); });
            if (row == SQLITE_DONE)
                return true;
            if (row != SQLITE_ROW)
                return false;
            // The entry pair starts at column 3 and the linked entry's at column 5 of the scan; in
            // the look-up they start at 0 and 2.
            const QVUIID ea = columnUIID(scan, 3), la = columnUIID(scan, 5);
            lookup.bindInteger(sqlite3_column_int(scan, 0))
                .bindInteger(sqlite3_column_int(scan, 1))
                .bindInteger(sqlite3_column_int(scan, 2));
            const int found = timed(1, [&] { return lookup.step(); });
            // The incoming database never committed this occurrence, so there is nothing to
            // rename. The reset is needed before the next round binds again.
            if (found == SQLITE_DONE) {
                lookup.reset();
                continue;
            }
            if (found != SQLITE_ROW)
                return false;
            const QVUIID eb = columnUIID(lookup, 0), lb = columnUIID(lookup, 2);
            // Reset only after both pairs were copied out, and before u1 writes to the table the
            // look-up reads.
            lookup.reset();
            const bool entryDiffers = !(ea == eb), linkedDiffers = !(la == lb);
            // Only the pairs that differ are written.
            const auto update = [&](int slot, bool differs, auto step) {
                // A pair that is equal counts as done without touching its statement, so it adds
                // neither time nor a step to the log.
                return !differs || timed(slot, step);
            };
            const bool updated = update(2, entryDiffers,
                                        [&] {
                                            // Three identifiers in the order of the parameters:
                                            // the new entry and new linked entry for the SET, the
                                            // old entry for the WHERE.
                                            const bool done =
                                                u1.bindUIID(ea).bindUIID(la).bindUIID(eb).stepDone();
                                            u1.reset();
                                            return done;
                                        }) &&
                                 update(3, entryDiffers, [&] { return replaceReference(u2, ea, eb); }) &&
                                 update(3, linkedDiffers, [&] { return replaceReference(u2, la, lb); }) &&
                                 update(4, entryDiffers, [&] { return replaceReference(u3, ea, eb); }) &&
                                 update(4, linkedDiffers, [&] { return replaceReference(u3, la, lb); }) &&
                                 update(5, entryDiffers, [&] { return replaceReference(u4, ea, eb); }) &&
                                 update(5, linkedDiffers, [&] { return replaceReference(u4, la, lb); }) &&
                                 update(6, entryDiffers, [&] { return replaceReference(u5, ea, eb); }) &&
                                 update(6, linkedDiffers, [&] { return replaceReference(u5, la, lb); });
            // The chain stops at the first failed update, and returning false rolls back all
            // occurrences handled so far.
            if (!updated)
                return false;
        }
    });
    if (!unified)
        return false;
    QVLog(QStringLiteral(
              "Finished syncing schedulecommittedentries:  1:  %.4f, 2:  %.4f, 3:  %.4f, 4:  %.4f, 5:  "
              "%.4f, 6:  %.4f, 7:  %.4f"),
          timed.seconds(0), timed.seconds(1), timed.seconds(2), timed.seconds(3), timed.seconds(4),
          timed.seconds(5), timed.seconds(6));
    QVLog(QStringLiteral("Steps:  %ld"), timed.steps());
    return true;
}

// Two types are the same when account, name and deposit flag are equal but the identifiers differ.
// The receiving type stays; the incoming accounts, entries and schedules that name the other are
// pointed to it. Accounts are compared by identifier, so types match only where both databases
// know the account by the same one.
bool TLMMergeUnifyTypes(TLMMergeRun &run)
{
    TLMSQLiteStatement pairs, defaultDeposit, defaultDebit, entries, schedules, remove, tombstone;
    if (!TLMMergePrepareAll(
            run.database(),
            {{&pairs,
              "SELECT types.creator,types.number,syncTypes.creator,syncTypes.number FROM (types as types "
              "JOIN syncDatabase.types as syncTypes) WHERE types.accountCreator=syncTypes.accountCreator "
              "AND types.accountNumber=syncTypes.accountNumber AND types.name=syncTypes.name AND "
              "types.isDeposit=syncTypes.isDeposit AND ((types.creator != syncTypes.creator) OR "
              "(types.number != syncTypes.number))"},
             {&defaultDeposit, "UPDATE syncDatabase.accounts SET defaultDepositTypeCreator=?,"
                               "defaultDepositTypeNumber=? WHERE defaultDepositTypeCreator=? AND "
                               "defaultDepositTypeNumber=?"},
             {&defaultDebit,
              "UPDATE syncDatabase.accounts SET defaultDebitTypeCreator=?,defaultDebitTypeNumber=? "
              "WHERE defaultDebitTypeCreator=? AND defaultDebitTypeNumber=?"},
             {&entries, "UPDATE syncDatabase.entries SET typeCreator=?,typeNumber=? WHERE typeCreator=? AND "
                        "typeNumber=?"},
             {&schedules,
              "UPDATE syncDatabase.schedules SET typeCreator=?,typeNumber=? WHERE typeCreator=? AND "
              "typeNumber=?"},
             {&remove, "DELETE FROM syncDatabase.types WHERE creator=? AND number=?"},
             {&tombstone, "INSERT into removedtypes (creator,number,removedDate) VALUES (?,?,?)"}}))
        return false;
    // The pairs are read whole first, because the query joins syncDatabase.types, the table the
    // deletes below change.
    QList<QPair<QVUIID, QVUIID>> found;
    int result;
    while ((result = pairs.step()) == SQLITE_ROW)
        found.append({columnUIID(pairs, 0), columnUIID(pairs, 2)});
    if (result != SQLITE_DONE)
        return false;
    // Without duplicates no savepoint is opened.
    if (found.isEmpty())
        return true;
    return run.transaction([&] {
        for (const auto &[a, b] : found) {
            // References are moved for all pairs before the first duplicate is deleted; the four
            // texts share the parameter order replaceReference needs.
            for (TLMSQLiteStatement *update : {&defaultDeposit, &defaultDebit, &entries, &schedules}) {
                if (!replaceReference(*update, a, b))
                    return false;
            }
        }
        // A tombstone dated after any possible change keeps the duplicate from coming back from
        // other copies of the document.
        for (const auto &pair : found) {
            const QVUIID &b = pair.second;
            if (!deleteRecord(remove, b))
                return false;
            // The largest double as removal date compares above every other finite date.
            const bool inserted =
                tombstone.bindUIID(b).bindDouble(std::numeric_limits<double>::max()).stepDone();
            tombstone.reset();
            if (!inserted)
                return false;
        }
        return true;
    });
}

// Matches categories by their full path, so "Home:Rent" and "Office:Rent" stay apart though both
// are named Rent. Both lists of paths are built before anything is written, so moving a parent
// does not change the key its children are matched by.
bool TLMMergeUnifyCategories(TLMMergeRun &run)
{
    TLMSQLiteStatement entries, schedules, lines, scheduleLines, children, remove;
    QList<KeyedRecord> receiving, incoming;
    if (!TLMMergePrepareAll(
            run.database(),
            {{&entries,
              "UPDATE syncDatabase.entries SET categoryCreator=?,categoryNumber=? WHERE categoryCreator=? "
              "AND categoryNumber=?"},
             {&schedules, "UPDATE syncDatabase.schedules SET categoryCreator=?,categoryNumber=? WHERE "
                          "categoryCreator=? AND categoryNumber=?"},
             {&lines, "UPDATE syncDatabase.splitlineitems SET categoryCreator=?,categoryNumber=? WHERE "
                      "categoryCreator=? AND categoryNumber=?"},
             {&scheduleLines,
              "UPDATE syncDatabase.schedulesplitlineitems SET categoryCreator=?,categoryNumber=? "
              "WHERE categoryCreator=? AND categoryNumber=?"},
             {&children,
              "UPDATE syncDatabase.categories SET parentCreator=?,parentNumber=? WHERE parentCreator=? "
              "AND parentNumber=?"},
             {&remove, "DELETE FROM syncDatabase.categories WHERE creator=? AND number=?"}}) ||
        !categoryPaths(run, "", receiving) || !categoryPaths(run, "syncDatabase.", incoming))
        return false;
    // An incoming category that the receiving database holds under its own identifier is the same
    // record, even when the receiving database has a second category of its path.
    return run.transaction([&] {
        return unifyByKey(
            receiving, incoming,
            [&](const KeyedRecord &a, const KeyedRecord &b) {
                logSubstitution("Duplicate Category:  %@", a, b);
                // `children` moves the incoming subcategories under the receiving category. If
                // incoming 2:1 Expenses gives way to 1:1, its child 2:2 Rent, unknown to the
                // receiving side, keeps its identifier and gets the parent 1:1.
                for (TLMSQLiteStatement *update : {&entries, &schedules, &lines, &scheduleLines, &children}) {
                    if (!replaceReference(*update, a.idee, b.idee))
                        return false;
                }
                // Deleted last, when the rows updated above no longer name it.
                return deleteRecord(remove, b.idee);
            },
            true);
    });
}

// Matches by payee and address together, ignoring case, and moves the references in the incoming
// entries and checktos before the duplicate goes. The final false lets unifyByKey match a record
// even if the receiving side holds its identifier too. Rows without a payee or address never
// appear in the lists and stay untouched.
bool TLMMergeUnifyCheckAddresses(TLMMergeRun &run)
{
    TLMSQLiteStatement entries, checkTos, remove;
    QList<KeyedRecord> receiving, incoming;
    if (!TLMMergePrepareAll(
            run.database(),
            {{&entries, "UPDATE syncDatabase.entries SET checkAddressCreator=?,checkAddressNumber=? WHERE "
                        "checkAddressCreator=? AND checkAddressNumber=?"},
             {&checkTos,
              "UPDATE syncDatabase.checktos SET lastCheckAddressCreator=?,lastCheckAddressNumber=? WHERE "
              "lastCheckAddressCreator=? AND lastCheckAddressNumber=?"},
             {&remove, "DELETE FROM syncDatabase.checkaddresses WHERE creator=? AND number=?"}}) ||
        !checkAddressKeys(run, "", receiving) || !checkAddressKeys(run, "syncDatabase.", incoming))
        return false;
    return run.transaction([&] {
        return unifyByKey(
            receiving, incoming,
            [&](const KeyedRecord &a, const KeyedRecord &b) {
                logSubstitution("Duplicate Check Address:  %@", a, b);
                return replaceReference(entries, a.idee, b.idee) &&
                       replaceReference(checkTos, a.idee, b.idee) && deleteRecord(remove, b.idee);
            },
            false);
    });
}

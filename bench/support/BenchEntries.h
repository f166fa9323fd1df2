// A register for the benchmarks of entry rows: entries of one account with texts, dates and
// amounts, every so many of them split in a few lines.
#pragma once

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"

#include <QList>

#include <sqlite3.h>

#include <memory>

namespace BenchEntries {

// Makes register entries in memory and stores them through the plain SQLite C API. makeEntries
// ties its entries to the single account that theAccount returns, and rawInsert writes that same
// account's identifier into each entry row, followed by the rows of the entry's split lines.
// rawInsert opens no transaction: unless the caller has one open, each inserted row is committed
// on its own.
inline TLMAccount &theAccount()
{
    // A static in an inline function is one object for the whole program, so the address given to
    // the entries stays the same from call to call.
    static TLMAccount account;
    account.setIdee(QVUIIDMake(1, 1));
    return account;
}

// `count` entries numbered from 0; each `splitEvery`-th is split in `lines` lines.
inline QList<std::shared_ptr<TLMAccountEntry>> makeEntries(int count, int splitEvery, int lines)
{
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto entry = TLMAccountEntry::make();
        entry->setAccount(&theAccount());
        entry->setIdee(QVUIIDMake(1, i));
        // Plain integer arithmetic, not a calendar: the values run from 20200101 to 20201100 and
        // repeat after 1000 entries.
        entry->setDate(20200101 + i % 1000);
        entry->setDescription(QStringLiteral("Groceries %1").arg(i % 97));
        entry->setToFrom(QStringLiteral("Market %1").arg(i % 13));
        // Entry 0 is always split; with splitEvery at 10, so are 10, 20 and so on. splitEvery must
        // not be 0, as it is a divisor.
        if (i % splitEvery == 0) {
            entry->setSplit(true);
            // Three lines get the amounts -10, -11 and -12, each with a category of its own.
            for (int line = 0; line < lines; ++line)
                entry->addSplitLineItemWithCategory(QVUIIDMake(2, line), QStringLiteral("Line %1").arg(line),
                                                    QStringLiteral("Payee"), -10.0 - line);
        } else {
            // Entry 5 gets -17.5; the amounts range from -12.5 to -111.5.
            entry->setAmount(-12.5 - i % 100);
        }
        entries.append(entry);
    }
    return entries;
}

// As raw SQLite code binds a text: converted and copied by the database.
inline void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone when this
    // function returns, before the statement is stepped.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Fills two parameters, index and index + 1, so the next free one is index + 2.
inline void bindUIID(sqlite3_stmt *statement, int index, const QVUIID &idee)
{
    sqlite3_bind_int(statement, index, idee.creator);
    sqlite3_bind_int(statement, index + 1, idee.number);
}

// The rows the entry writers store, every column bound from the entry, through two statements
// prepared once: the baseline of the benchmarks that write entries.
inline void rawInsert(sqlite3 *database, const QList<std::shared_ptr<TLMAccountEntry>> &entries)
{
    sqlite3_stmt *entry = nullptr, *line = nullptr;
    // No columns are named, so the values must match the table's own column order and number: 34
    // here, and 8 for the split lines.
    sqlite3_prepare_v2(
        database,
        "INSERT INTO entries VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
        "?,?,?,?)",
        -1, &entry, nullptr);
    sqlite3_prepare_v2(database, "INSERT INTO splitlineitems VALUES (?,?,?,?,?,?,?,?)", -1, &line, nullptr);
    for (const auto &record : entries) {
        // The account comes from theAccount and not from the record, so entries of another account
        // would be stored under this one too.
        bindUIID(entry, 1, theAccount().idee());
        bindUIID(entry, 3, record->idee());
        sqlite3_bind_int(entry, 5, record->date());
        sqlite3_bind_double(entry, 6, record->amount());
        sqlite3_bind_int(entry, 7, record->checkNumber());
        sqlite3_bind_int(entry, 8, record->entryFlags());
        bindUIID(entry, 9, record->category());
        bindUIID(entry, 11, record->type());
        bindText(entry, 13, record->description());
        bindText(entry, 14, record->toFrom());
        bindText(entry, 15, record->notes());
        bindUIID(entry, 16, record->schedule());
        bindUIID(entry, 18, record->linkedEntry());
        bindUIID(entry, 20, record->linkedAccount());
        sqlite3_bind_double(entry, 22, record->linkedExchangedAmount());
        // This pair and columns 30 to 34 get fixed values; they are not read from the entry.
        bindUIID(entry, 23, QVUIIDMake(QVUIIDNullCreator, 0));
        sqlite3_bind_double(entry, 25, record->modifiedDate());
        sqlite3_bind_double(entry, 26, record->userModifiedDate());
        bindUIID(entry, 27, record->checkAddress());
        sqlite3_bind_double(entry, 29, record->createdDate());
        for (int column : {30, 31, 32})
            sqlite3_bind_int(entry, column, 0);
        sqlite3_bind_double(entry, 33, 0.0);
        sqlite3_bind_null(entry, 34);
        if (sqlite3_step(entry) != SQLITE_DONE)
            qFatal("the raw insert failed");
        // A reset readies the statement for the next row but keeps its bindings, so each parameter
        // has to be bound again for each entry, or the previous entry's value would be stored.
        sqlite3_reset(entry);
        for (const auto &split : record->splitLineItems()) {
            // The entry's identifier leads each line's row and is what links the line to its
            // entry.
            bindUIID(line, 1, record->idee());
            bindUIID(line, 3, split->category());
            bindText(line, 5, split->toFrom());
            bindText(line, 6, split->description());
            sqlite3_bind_double(line, 7, split->amount());
            sqlite3_bind_double(line, 8, split->exchangedAmount());
            if (sqlite3_step(line) != SQLITE_DONE)
                qFatal("the raw insert failed");
            sqlite3_reset(line);
        }
    }
    // Both must be finalized before the caller closes the database, as sqlite3_close refuses while
    // statements remain.
    sqlite3_finalize(entry);
    sqlite3_finalize(line);
}

} // namespace BenchEntries

// A register for the benchmarks of entry rows: entries of one account with texts, dates and
// amounts, every so many of them split in a few lines.
#pragma once

#include "model/TLMAccount.h"
#include "model/TLMAccountEntry.h"

#include <QList>

#include <sqlite3.h>

#include <memory>

namespace BenchEntries {

inline TLMAccount &theAccount()
{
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
        auto entry = std::make_shared<TLMAccountEntry>();
        entry->setAccount(&theAccount());
        entry->setIdee(QVUIIDMake(1, i));
        entry->setDate(20200101 + i % 1000);
        entry->setDescription(QStringLiteral("Groceries %1").arg(i % 97));
        entry->setToFrom(QStringLiteral("Market %1").arg(i % 13));
        if (i % splitEvery == 0) {
            entry->setSplit(true);
            for (int line = 0; line < lines; ++line)
                entry->addSplitLineItemWithCategory(QVUIIDMake(2, line), QStringLiteral("Line %1").arg(line),
                                                    QStringLiteral("Payee"), -10.0 - line);
        } else {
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
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace BenchEntries

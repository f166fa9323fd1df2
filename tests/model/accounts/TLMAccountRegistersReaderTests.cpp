#include "model/accounts/TLMAccountRegistersReader.h"

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "sqlite/QVsqlite3StatementCache.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

using namespace QVUIIDAdditions;

namespace {

constexpr int kAccounts = 5;

// Five accounts of 60 entries each, every tenth split in two lines, and one entry of the first
// account filed in a folder, which its own list leaves out.
constexpr const char *kRegisters =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<299) "
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
    "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,"
    "scheduleNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,"
    "linkedExchangedAmount,folderCreator,folderNumber,modifiedDate,userModifiedDate,checkAddressCreator,"
    "checkAddressNumber,createdDate) "
    "SELECT 0,10000+i%5,1,100000+i,20200101+i%28,-12.5-i%100,i,CASE WHEN i%10=0 THEN 512 ELSE 0 END,"
    "2147483647,0,2147483647,0,'Groceries '||i,'Market '||(i%13),NULL,2147483647,0,2147483647,0,"
    "2147483647,0,0,CASE WHEN i=7 THEN 0 ELSE 2147483647 END,CASE WHEN i=7 THEN 41 ELSE 0 END,"
    "600000000+i,600000000+i,2147483647,0,600000000+i FROM n;"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
    "description,amount,exchangedAmount) SELECT creator,number,2147483647,0,'Payee','Line one',amount/2,0 "
    "FROM entries WHERE entryFlags=512;"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
    "description,amount,exchangedAmount) SELECT creator,number,2147483647,0,'Payee','Line two',"
    "amount-amount/2,0 FROM entries WHERE entryFlags=512;";

QList<QVUIID> accounts(qsizetype count = kAccounts)
{
    QList<QVUIID> list;
    for (int each = 0; each < count; ++each)
        list.append(QVUIIDMake(0, 10000 + each));
    return list;
}

// Everything the register shows of each entry, in the list's order.
QStringList described(const TLMAccountRegistersReader::Register &entries)
{
    QStringList lines;
    for (const auto &entry : entries) {
        QString line = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                           .arg(entry->idee().number)
                           .arg(entry->date())
                           .arg(entry->amount())
                           .arg(entry->entryFlags())
                           .arg(entry->checkNumber())
                           .arg(entry->description(), entry->toFrom());
        for (const auto &split : entry->splitLineItems())
            line += QStringLiteral(" [%1 %2]").arg(split->description()).arg(split->amount());
        lines.append(line);
    }
    return lines;
}

// Each register as the loading thread ends up with it: taken from the reader, or read by the
// caller itself when the reader hands it back unread.
QList<QStringList> loaded(TLMAccountRegistersReader &reader, sqlite3 *database, const QList<QVUIID> &accounts)
{
    QList<QStringList> registers;
    for (qsizetype index = 0; index < accounts.size(); ++index) {
        auto taken = reader.take(index);
        if (!taken)
            taken = TLMAccountEntry::entriesOfAccountWithSQLite3(database, accounts[index], QVUIIDNull());
        registers.append(taken ? described(*taken) : QStringList{QStringLiteral("not read")});
    }
    return registers;
}

class AccountRegistersReader : public TestErrorScopes
{
protected:
    TestDatabase file{TestDatabase::TemplateLayout{}, kRegisters};
};

} // namespace

// Whoever reads a register, the loading thread gets the same entries in the same order as a read
// of each register on its own, and nothing is reported.
TEST_F(AccountRegistersReader, EveryRegisterIsTheOneAReadOnOneThreadGives)
{
    const bool threadsToBeHad = std::thread::hardware_concurrency() > 1;
    struct Case
    {
        const char *name;
        qsizetype accounts;
        std::function<void(TestDatabase &)> before;
        // Below this size the registers are read on the loading thread alone.
        qint64 bytesWorthThreads;
        bool readersStart;
    };
    const auto nothing = [](TestDatabase &) {};
    const Case cases[] = {
        {"more accounts than readers, each register whole", kAccounts, nothing, 0, threadsToBeHad},
        // Each register in parts, the first one with split entries and one entry in a folder.
        {"two accounts", 2, nothing, 0, threadsToBeHad},
        {"one account", 1, nothing, 0, threadsToBeHad},
        {"a database smaller than is worth the threads", kAccounts, nothing,
         TLMAccountRegistersReader::defaultBytesWorthThreads, false},
        // Another connection would not see what the open transaction changed.
        {"a transaction open on the loading connection", kAccounts,
         [](TestDatabase &database) {
             database.exec("BEGIN; UPDATE entries SET description='Changed' WHERE number=100003; "
                           "DELETE FROM splitlineitems WHERE entryNumber=100010;");
         },
         0, false},
        // Other connections cannot read at all: each register goes back to the loading thread.
        {"a database the loading connection holds locked", kAccounts,
         [](TestDatabase &database) {
             database.exec(
                 "PRAGMA locking_mode=EXCLUSIVE; UPDATE entries SET toFrom='Locked' WHERE number=100004;");
         },
         0, threadsToBeHad},
        {"one account of a database the loading connection holds locked", 1,
         [](TestDatabase &database) {
             database.exec(
                 "PRAGMA locking_mode=EXCLUSIVE; UPDATE entries SET toFrom='Locked' WHERE number=100000;");
         },
         0, threadsToBeHad},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        TestDatabase database{TestDatabase::TemplateLayout{}, kRegisters};
        each.before(database);
        QList<QStringList> alone;
        for (const QVUIID &account : accounts(each.accounts))
            alone.append(described(
                *TLMAccountEntry::entriesOfAccountWithSQLite3(database.handle(), account, QVUIIDNull())));

        TLMAccountRegistersReader reader(database.handle(), accounts(each.accounts), each.bytesWorthThreads);
        EXPECT_EQ(reader.readerCount() > 0, each.readersStart);
        if (reader.readerCount() > 1)
            EXPECT_GE(reader.partCount(), std::min<qsizetype>(reader.readerCount(), kAccounts));
        EXPECT_EQ(loaded(reader, database.handle(), accounts(each.accounts)), alone);
        EXPECT_TRUE(actual().isEmpty());
    }
}

// An entry read through another connection (as the readers' threads read) is written back through
// the loading thread's connection: its row is updated in place and its split lines replaced, not
// stored a second time.
TEST_F(AccountRegistersReader, AnEntryReadThroughAnotherConnectionIsWrittenBackInPlace)
{
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.path().toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    auto read =
        TLMAccountEntry::entriesOfAccountWithSQLite3(other, file.handle(), accounts()[0], QVUIIDNull());
    QVsqlite3FinalizeCachedStatements(other);
    sqlite3_close(other);
    ASSERT_TRUE(read);
    const qint64 rows = file.integer("SELECT count(*) FROM entries");
    const qint64 lines = file.integer("SELECT count(*) FROM splitlineitems");
    const auto split = std::find_if(read->cbegin(), read->cend(),
                                    [](const auto &entry) { return !entry->splitLineItems().isEmpty(); });
    ASSERT_NE(split, read->cend());
    TLMAccount owner;
    owner.setIdee(accounts()[0]);
    (*split)->setAccount(&owner);
    (*split)->setDescription(QStringLiteral("Written back"));
    ASSERT_TRUE((*split)->writeToSQLite3(file.handle()));

    EXPECT_EQ(file.integer("SELECT count(*) FROM entries"), rows);
    EXPECT_EQ(file.integer("SELECT count(*) FROM splitlineitems"), lines);
    const auto stored = [&](const char *column) {
        return file.text((QByteArray("SELECT ") + column +
                          " FROM entries WHERE number=" + QByteArray::number((*split)->idee().number))
                             .constData());
    };
    EXPECT_EQ(stored("description"), QStringLiteral("Written back"));
    EXPECT_EQ(stored("accountNumber").toInt(), owner.idee().number);
    (*split)->setAccount(nullptr);
}

// An Accounts database for the benchmarks that open documents: accounts, and entries spread over
// them in turn, every tenth one split in two lines, made from the program's template.
#pragma once

#include "store/opening/TLMTemplateDatabase.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace BenchPackage {

inline constexpr int accountCount = 20;

// The accounts, then the entries spread over them in turn, every tenth one split in two lines.
// Identifiers that name nothing carry the null creator.
inline QByteArray populationSQL(int entries, int accounts = accountCount)
{
    return QByteArray(
               "BEGIN;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<ACCOUNTS) "
               "INSERT INTO accounts (name,creator,number,version,currency,hidden) "
               "SELECT 'Account '||i,0,10000+i,28,'USD',0 FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<ENTRIES-1) "
               "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,"
               "entryFlags,categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,"
               "scheduleCreator,scheduleNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,"
               "linkedAccountNumber,linkedExchangedAmount,folderCreator,folderNumber,modifiedDate,"
               "userModifiedDate,checkAddressCreator,checkAddressNumber,createdDate) "
               "SELECT 0,10001+i%ACCOUNTS,1,100000+i,20200101+i%28,-12.5-i%100,CASE WHEN i%7=0 THEN i END,"
               "CASE WHEN i%10=0 THEN 512 ELSE 0 END,2147483647,0,2147483647,0,'Groceries '||(i%97),"
               "'Market '||(i%13),NULL,2147483647,0,2147483647,0,2147483647,0,0,2147483647,0,"
               "600000000+i,600000000+i,2147483647,0,600000000+i FROM n;"
               "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
               "description,amount,exchangedAmount) SELECT creator,number,2147483647,0,'Payee','Line one',"
               "amount/2,0 FROM entries WHERE entryFlags=512;"
               "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
               "description,amount,exchangedAmount) SELECT creator,number,2147483647,0,'Payee','Line two',"
               "amount-amount/2,0 FROM entries WHERE entryFlags=512;"
               "COMMIT;")
        .replace("ACCOUNTS", QByteArray::number(accounts))
        .replace("ENTRIES", QByteArray::number(entries));
}

// The database at `path` with `entries` entries, left open for the caller; ends the process when
// it cannot be made.
inline sqlite3 *makeDatabase(const QString &path, int entries, int accounts = accountCount)
{
    sqlite3 *database = nullptr;
    if (!TLMCopyTemplateDatabaseToPath(path) ||
        sqlite3_open(path.toUtf8().constData(), &database) != SQLITE_OK ||
        sqlite3_exec(database, populationSQL(entries, accounts).constData(), nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        std::fprintf(stderr, "cannot make the document: %s\n",
                     database ? sqlite3_errmsg(database) : "no database");
        std::exit(1);
    }
    return database;
}

} // namespace BenchPackage

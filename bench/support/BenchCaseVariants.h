// The payees of the case-variant benchmarks: 99% of the entries pay one of 13 markets, and every
// hundredth one pays "ACME", the spelling that "Acme" unifies. The same payee for any entry number,
// in memory and in rows.
#pragma once

#include <QString>

namespace BenchCaseVariants {

inline QString payee(int i)
{
    return i % 100 == 99 ? QStringLiteral("ACME") : QStringLiteral("Market %1").arg(i % 13);
}

// The entries' rows in Checking (0, 10001), numbered from 100000, as a SQL script whose ?1 is the
// number of entries.
constexpr const char *entriesSQL =
    "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i+1<?1) "
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "toFrom,description,modifiedDate) SELECT 0,10001,0,100000+i,20200101+i%28,-10,1,2147483647,"
    "CASE WHEN i%100=99 THEN 'ACME' ELSE 'Market '||(i%13) END,'',5 FROM n;";

} // namespace BenchCaseVariants

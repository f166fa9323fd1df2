// Retiring three removed entry types that entries and schedules use, as the account sheet's OK
// does, against the floor: the same three statements (the tombstone INSERT and the two UPDATEs)
// prepared and stepped through the SQLite C API in one transaction on the same database. The
// program's retirement may cost at most 2 times the floor, and 100,000 users at most 12 times as
// much as 10,000.
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchTemplateDatabase.h"
#include "foundation/identifiers/QVUIID.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryType.h"

#include <QByteArray>

#include <sqlite3.h>

#include <cstdlib>

namespace {

constexpr int typeCount = 3;

// `users` entries and a tenth as many schedules, spread over the three types and one kept type.
void fill(BenchTemplateDatabase &database, int users)
{
    const QByteArray sql =
        QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
        QByteArray::number(users) +
        ") INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
        "typeCreator,typeNumber) SELECT 0,10001,0,100000 + i,20260101,-1.0,1,0,30001 + i % 4 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        QByteArray::number(users / 10) +
        ") INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
        "typeCreator,typeNumber) SELECT 0,10001,0,900000 + i,20260101,-1.0,1,0,30001 + i % 4 FROM n;";
    database.exec(sql.constData());
}

TLMAccountEntryTypeList removedTypes()
{
    TLMAccountEntryTypeList types;
    for (int index = 0; index < typeCount; ++index) {
        auto type = std::make_shared<TLMAccountEntryType>();
        type->setIdee(QVUIIDMake(0, 30001 + index));
        types.append(type);
    }
    return types;
}

void rawRetire(sqlite3 *database, const TLMAccountEntryTypeList &types)
{
    const char *texts[] = {
        "INSERT into removedtypes (creator,number,removedDate) VALUES (?,?,?)",
        "UPDATE entries set typeCreator=?,typeNumber=? WHERE typeCreator=? AND typeNumber=?",
        "UPDATE schedules set typeCreator=?,typeNumber=? WHERE typeCreator=? AND typeNumber=?"};
    sqlite3_stmt *statements[3] = {};
    for (int index = 0; index < 3; ++index)
        sqlite3_prepare_v2(database, texts[index], -1, &statements[index], nullptr);
    sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto &type : types) {
        sqlite3_bind_int(statements[0], 1, type->idee().creator);
        sqlite3_bind_int(statements[0], 2, type->idee().number);
        sqlite3_bind_double(statements[0], 3, 0);
        if (sqlite3_step(statements[0]) != SQLITE_DONE)
            qFatal("the floor's insert failed");
        sqlite3_reset(statements[0]);
        for (int index = 1; index < 3; ++index) {
            sqlite3_bind_int(statements[index], 1, QVUIIDNullCreator);
            sqlite3_bind_int(statements[index], 2, int(random()));
            sqlite3_bind_int(statements[index], 3, type->idee().creator);
            sqlite3_bind_int(statements[index], 4, type->idee().number);
            if (sqlite3_step(statements[index]) != SQLITE_DONE)
                qFatal("the floor's update failed");
            sqlite3_reset(statements[index]);
        }
    }
    sqlite3_exec(database, "END", nullptr, nullptr, nullptr);
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
}

void BM_RetireTypes(benchmark::State &state)
{
    const int users = int(state.range(0));
    const TLMAccountEntryTypeList types = removedTypes();
    BenchTemplateDatabase database;
    BenchRatio::compare(
        state,
        [&] {
            database.reset();
            fill(database, users);
        },
        [&] { rawRetire(database.handle(), types); },
        [&] {
            if (!TLMAccount::retireTypesInSQLite3(types, database.handle()))
                qFatal("the retirement failed");
        });
}

} // namespace

BENCHMARK(BM_RetireTypes)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

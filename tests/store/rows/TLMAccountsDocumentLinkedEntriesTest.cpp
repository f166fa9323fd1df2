// The two halves of transfers seen from the document: the other half found through its account,
// member of All Accounts or not, and else among the members' entries; the other half rebuilt from
// an entry; and the repair of to/froms after an account is renamed, stored for the changed entries
// only, all or nothing.

#include "store/TestLoadedDocument.h"

#include "store/rows/TLMLinkedHalves.h"

namespace {

// Checking (10001), Savings (10002) and Vault (10003, excluded from All Accounts). Transfers: 20001
// with 20002 (Savings), 20003 with 20004 (Vault); 20005 and 20007 name an account that is gone, their
// other halves being 20006 (Savings) and 20008 (Vault). 20009 is no transfer. Flags: 5 a linked
// debit, 6 a linked deposit.
constexpr const char *kTransfers =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency,excludedFromAllAccounts) VALUES "
    "('Checking',0,10001,28,'USD',0),('Savings',0,10002,28,'USD',0),('Vault',0,10003,28,'USD',1);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,folderCreator,"
    "modifiedDate) "
    "VALUES "
    "(0,10001,0,20001,20240105,-100,5,'Savings',0,20002,0,10002,2147483647,5),"
    "(0,10002,0,20002,20240105,100,6,'Checking',0,20001,0,10001,2147483647,5),"
    "(0,10001,0,20003,20240106,-50,5,'Vault',0,20004,0,10003,2147483647,5),"
    "(0,10003,0,20004,20240106,50,6,'Checking',0,20003,0,10001,2147483647,5),"
    "(0,10001,0,20005,20240107,-10,5,'Savings',0,20006,0,99999,2147483647,5),"
    "(0,10002,0,20006,20240107,10,6,'Checking',0,20005,0,10001,2147483647,5),"
    "(0,10001,0,20007,20240108,-5,5,'Old',0,20008,0,99999,2147483647,5),"
    "(0,10003,0,20008,20240108,5,6,'Checking',0,20007,0,10001,2147483647,5),"
    "(0,10001,0,20009,20240109,-1,1,'Shop',0,0,2147483647,0,2147483647,5);";

// Each entry row as "number:toFrom", with "*" when its modification time is no longer the fixture's.
constexpr const char *kEntryRows =
    "SELECT group_concat(row, ' ') FROM (SELECT number||':'||toFrom||CASE WHEN modifiedDate=5 THEN '' "
    "ELSE '*' END AS row FROM entries ORDER BY number)";
const QString kRowsAsLoaded =
    QStringLiteral("20001:Savings 20002:Checking 20003:Vault 20004:Checking "
                   "20005:Savings 20006:Checking 20007:Old 20008:Checking 20009:Shop");

class LinkedEntries : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kTransfers);
    }
};

TEST_F(LinkedEntries, OtherHalfIsFoundThroughItsAccountElseAmongTheMembers)
{
    EXPECT_EQ(document.entry_LinkedAccount(*entry(20003)).get(), &account("Vault"));
    EXPECT_EQ(document.entry_LinkedAccount(*entry(20005)), nullptr);
    EXPECT_EQ(document.entry_LinkedAccount(*entry(20009)), nullptr);

    // The Vault is excluded from All Accounts, yet its half is found through the account named.
    EXPECT_EQ(document.entry_LinkedEntry(*entry(20003)), entry(20004));
    // A stale account: Savings is a member, the Vault is not.
    EXPECT_EQ(document.entry_LinkedEntry(*entry(20005)), entry(20006));
    EXPECT_EQ(document.entry_LinkedEntry(*entry(20007)), nullptr);
    EXPECT_EQ(document.entry_LinkedEntry(*entry(20009)), nullptr);

    EXPECT_EQ(document.entries_LinkedEntries(
                  {entry(20001), entry(20009), entry(20003), entry(20007), entry(20005)}),
              TLMAccountEntryList({entry(20002), entry(20004), entry(20006)}));
    EXPECT_TRUE(document.entries_LinkedEntries({}).isEmpty());
}

TEST_F(LinkedEntries, HalvesOfManyEntriesAreThoseFoundOneByOne)
{
    // Through the account named (a member or not), among the members for a stale account, none for
    // a half that is nowhere or an entry that is no transfer; asked twice, from the same index.
    TLMLinkedHalves halves(document);
    for (int round = 0; round < 2; ++round) {
        for (int32_t number = 20001; number <= 20009; ++number) {
            SCOPED_TRACE(number);
            const auto each = entry(number);
            ASSERT_NE(each, nullptr);
            EXPECT_EQ(halves.of(*each), document.entry_LinkedEntry(*each));
        }
    }
    EXPECT_EQ(halves.of(*entry(20001)), entry(20002));
    EXPECT_EQ(halves.of(*entry(20005)), entry(20006));
    EXPECT_EQ(halves.of(*entry(20007)), nullptr);
}

TEST_F(LinkedEntries, SyncRebuildsTheOtherHalfFromTheEntry)
{
    auto rent = entry(20001);
    rent->setAmount(-120);
    rent->setDescription(QStringLiteral("Rent"));
    const auto other = document.entry_SyncToLinkedEntry(*rent);
    ASSERT_EQ(other, entry(20002));
    EXPECT_EQ(other->amount(), 120.0);
    EXPECT_EQ(other->description(), QStringLiteral("Rent"));
    EXPECT_EQ(other->toFrom(), QStringLiteral("Checking"));
    EXPECT_EQ(document.entry_SyncToLinkedEntry(*entry(20009)), nullptr);
    EXPECT_EQ(document.entry_SyncToLinkedEntry(*entry(20007)), nullptr);
}

TEST_F(LinkedEntries, RenamedAccountReachesEveryLinkedEntryAndOnlyThoseAreWritten)
{
    account("Savings").setName(QStringLiteral("Reserve"));
    ASSERT_TRUE(document.accounts_SyncLinkedEntries());
    EXPECT_EQ(entry(20001)->toFrom(), QStringLiteral("Reserve"));
    EXPECT_EQ(entry(20005)->toFrom(), QStringLiteral("Reserve"));
    EXPECT_EQ(text(kEntryRows),
              QStringLiteral("20001:Reserve* 20002:Checking 20003:Vault 20004:Checking "
                             "20005:Reserve* 20006:Checking 20007:Old 20008:Checking 20009:Shop"));

    // Nothing left to repair: nothing is written.
    exec("UPDATE entries SET modifiedDate=5");
    ASSERT_TRUE(document.account_SyncLinkedEntries(account("Checking")));
    EXPECT_EQ(text("SELECT count(*) FROM entries WHERE modifiedDate<>5"), QStringLiteral("0"));
}

TEST_F(LinkedEntries, RepairThatCannotBeStoredPutsTheOldToFromsBack)
{
    exec("CREATE TEMP TRIGGER refuseUpdates BEFORE UPDATE ON entries BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END");
    account("Savings").setName(QStringLiteral("Reserve"));
    EXPECT_FALSE(document.accounts_SyncLinkedEntries());
    EXPECT_FALSE(actual().isEmpty());
    EXPECT_TRUE(sqlite3_get_autocommit(db()));
    EXPECT_EQ(entry(20001)->toFrom(), QStringLiteral("Savings"));
    EXPECT_EQ(entry(20005)->toFrom(), QStringLiteral("Savings"));
    EXPECT_EQ(entry(20001)->modifiedDate(), 5.0);
    EXPECT_EQ(text(kEntryRows), kRowsAsLoaded);

    EXPECT_FALSE(document.account_SyncLinkedEntries(account("Checking")));
    EXPECT_EQ(entry(20001)->toFrom(), QStringLiteral("Savings"));
}

} // namespace

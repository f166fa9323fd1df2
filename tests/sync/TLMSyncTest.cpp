// The records a document changed since a moment, read from a document opened as the program opens
// one: every kind lists exactly its records modified at or after the moment, in document order.

#include "sync/TLMSync.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/summaries/TLMAccountSummary.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Records of every kind at two moments: 100 (long ago) and `recent`, later than any clock of a
// test run, so that what the opening itself writes (dated now) is never counted. "Second" rows sit
// before "First" rows in their tables but are listed by each source's own order.
constexpr int32_t recent = 2000000000;
constexpr const char *records =
    "INSERT INTO accounts (name,creator,number,currency,hidden,modifiedDate) VALUES "
    "('Old',0,10001,'USD',0,100),('Checking',0,10002,'USD',0,2000000000),"
    "('Savings',0,10003,'USD',0,2000000000);"
    "INSERT INTO categories (name,creator,number,parentCreator,parentNumber,modifiedDate) VALUES "
    "('Rent',0,20001,2147483647,0,100),('Food',0,20002,2147483647,0,2000000000);"
    "INSERT INTO currencies (code,description,symbol,rate,lastUpdate,modifiedDate) VALUES "
    "('EUR','Euro','E',1,0,100),('CAD','Canadian Dollar','C',1,0,2000000000);"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
    "VALUES (0,10002,'Stale',0,30001,0,0,100),(0,10002,'Fresh',0,30002,0,1,2000000000);"
    "INSERT INTO entries "
    "(accountCreator,accountNumber,creator,number,amount,date,folderCreator,modifiedDate) "
    "VALUES (0,10002,0,40001,1,20260101,2147483647,100),(0,10002,0,40002,2,20260101,2147483647,2000000000),"
    "(0,10003,0,40003,3,20260101,2147483647,2000000000);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number,amount,date,modifiedDate) VALUES "
    "(0,10003,0,50001,1,20260101,100),(0,10003,0,50002,2,20260101,2000000000);"
    "INSERT INTO summaries (accountCreator,accountNumber,name,creator,number,modifiedDate) VALUES "
    "(0,10002,'Yearly',0,60001,100),(0,10002,'Monthly',0,60002,2000000000);";

class TLMSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVErrorController::errorControllerForCurrentThread().removeAllErrors();
        ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), records);
        document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working")));
        QVDocumentStatus status;
        ASSERT_TRUE(document.readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status));
    }
    void TearDown() override { document.close(); }

    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Household.tlaccounts"));
    TestPrompter prompter;
    TLMAccountsDocument document;
};

template <typename List, typename Name> QStringList namesOf(const List &records, Name name)
{
    QStringList names;
    for (const auto &record : records)
        names << name(*record);
    return names;
}

QString numberOf(const TLMAccountEntry &entry)
{
    return QString::number(entry.idee().number);
}

TEST_F(TLMSyncTest, EachKindListsItsRecordsModifiedAtOrAfterTheMomentInDocumentOrder)
{
    const TLMSyncModifiedRecords modified = TLMSync(&document).modifiedSinceDate(recent);

    const auto name = [](const auto &record) { return record.name(); };
    // The document's own order of accounts, whatever it is, holds for the two recent ones.
    QStringList accountOrder = namesOf(document.accounts(), name);
    accountOrder.removeAll(QStringLiteral("Old"));
    EXPECT_EQ(namesOf(modified.accounts, name), accountOrder);
    EXPECT_EQ(std::ranges::is_permutation(accountOrder, QStringList{"Checking", "Savings"}), true);
    EXPECT_EQ(namesOf(modified.categories, name), QStringList{"Food"});
    EXPECT_EQ(namesOf(modified.currencies, [](const TLMCurrency &currency) { return currency.code(); }),
              QStringList{"CAD"});
    EXPECT_EQ(namesOf(modified.types, name), QStringList{"Fresh"});
    // Each account's entries, account by account in the document's order.
    QStringList entryOrder;
    for (const QString &account : accountOrder)
        entryOrder << (account == QStringLiteral("Checking") ? QStringLiteral("40002")
                                                             : QStringLiteral("40003"));
    EXPECT_EQ(namesOf(modified.entries, numberOf), entryOrder);
    EXPECT_EQ(namesOf(modified.schedules, numberOf), QStringList{"50002"});
    EXPECT_EQ(namesOf(modified.summaries, name), QStringList{"Monthly"});
    EXPECT_FALSE(QVErrorController::errorControllerForCurrentThread().hasActualErrors());
}

TEST_F(TLMSyncTest, AMomentAfterEveryChangeOrNoDocumentListsNothing)
{
    const auto isEmpty = [](const TLMSyncModifiedRecords &modified) {
        return modified.accounts.isEmpty() && modified.categories.isEmpty() &&
               modified.currencies.isEmpty() && modified.types.isEmpty() && modified.entries.isEmpty() &&
               modified.schedules.isEmpty() && modified.summaries.isEmpty();
    };
    EXPECT_TRUE(isEmpty(TLMSync(&document).modifiedSinceDate(recent + 1)));
    TLMSync sync;
    EXPECT_TRUE(isEmpty(sync.modifiedSinceDate(0)));
    sync.setAccountsController(&document);
    EXPECT_EQ(sync.accountsController(), &document);
    EXPECT_EQ(sync.modifiedSinceDate(0).categories.size(), document.allCategories().size());
    EXPECT_FALSE(sync.sync()) << "a sync of its own does nothing";
}

} // namespace

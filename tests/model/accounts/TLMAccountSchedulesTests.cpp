/*
 * Exercises the schedules an account holds: first the list in memory, with its handling of
 * duplicates, nulls and replacements, then the rows written along with the account. The second
 * test also checks how entries are counted when some are stored under a folder and others sit in
 * the account's own list. Both tests build schedules through makeSchedule, whose numbers tell them
 * apart.
 */
#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/schedules/TLMAccountSchedule.h"

#include "support/TestAccountsDocument.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TLMAccountSchedule> makeSchedule(int32_t number)
{
    auto schedule = std::make_shared<TLMAccountSchedule>();
    schedule->setIdee(QVUIIDMake(8, number));
    return schedule;
}

class AccountSchedules : public TestErrorScopes
{
};

TEST_F(AccountSchedules, TheListHoldsEachScheduleOnce)
{
    TLMAccount account;
    const auto first = makeSchedule(1), second = makeSchedule(2), third = makeSchedule(3);
    account.addSchedule(first);
    account.addSchedule(second);
    // Neither the repeated schedule nor the null one is added, which leaves two.
    account.addSchedule(first);
    account.addSchedule(nullptr);
    ASSERT_EQ(account.schedules().size(), 2);
    EXPECT_EQ(first->account(), &account);
    EXPECT_EQ(account.scheduleWithIdee(QVUIIDMake(8, 2)), second.get());
    EXPECT_EQ(account.scheduleWithIdee(QVUIIDMake(8, 9)), nullptr);

    // The third schedule takes the place of the first at index 0. The second call names a schedule
    // that has left the list, so it changes nothing and does not add a duplicate.
    account.replaceSchedule(first.get(), third);
    account.replaceSchedule(first.get(), second);
    EXPECT_EQ(account.schedules().first(), third);
    // Unlike addSchedule, a replacement does not set the account of the new schedule.
    EXPECT_EQ(third->account(), nullptr);
    account.removeSchedule(third.get());
    EXPECT_EQ(account.schedules(), QList<std::shared_ptr<TLMAccountSchedule>>({second}));
}

// The full writer has each schedule write itself; the count of entries reads the folders' lists
// but not the own one.
TEST_F(AccountSchedules, SchedulesAreWrittenWithTheAccountAndEntriesCounted)
{
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
    account.setAccountsController(&document);
    account.setIdee(QVUIIDMake(1, 2));
    account.addSchedule(makeSchedule(1));
    account.addSchedule(makeSchedule(2));
    ASSERT_TRUE(account.writeToSQLite3(document.database()));
    // Each row reads creator-number:accountNumber, so 8-1:2 is schedule (8,1) owned by account
    // number 2.
    EXPECT_EQ(
        document.file().text("SELECT group_concat(creator||'-'||number||':'||accountNumber) FROM schedules"),
        QStringLiteral("8-1:2,8-2:2"));

    auto stored = makeRegisterEntry(1, 20200101, 1);
    stored->setAccount(&account);
    ASSERT_TRUE(stored->writeToSQLite3(document.database()));
    // Files the row under folder (3,17) behind the model's back; no object in memory has this
    // entry in a folder.
    document.file().exec("UPDATE entries SET folderCreator=3, folderNumber=17");
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setIdee(QVUIIDMake(3, 17));
    folder->setAccount(&account);
    account.addFolder(folder);
    // The folder was given no entries, so the one counted comes from the stored row.
    EXPECT_EQ(account.entryCount(), 1);
    // This entry is never written. It counts from memory and brings the total to two.
    account.setEntries({makeRegisterEntry(2, 20200101, 1)});
    EXPECT_EQ(account.entryCount(), 2);
    EXPECT_FALSE(errors().hasActualErrors());
}

} // namespace

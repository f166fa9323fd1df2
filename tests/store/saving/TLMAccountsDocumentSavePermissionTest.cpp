// The save-permission counter never goes below 0 and holds saves back while any work raised it;
// generations go stale when an edit cancels them or a newer one is made current.

#include "store/document/TLMAccountsDocument.h"
#include "support/TestErrorScopes.h"
#include "support/TestLogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using TLMAccountsDocumentSavePermission = TestErrorScopes;

// Two separate gates for saving are checked, on documents that never open a package. One is a
// counter: saves are allowed at 0 and held back above it. The other is a generation number:
// nextSaveOrSyncID hands out numbers from 1, setSaveOrSyncID makes one current, and work goes on
// only while its own number is current. cancelSaveOrSync puts the current number back to 0, which
// matches none that was handed out.
TEST_F(TLMAccountsDocumentSavePermission, CounterCountsDisallowsAndStaysAtZero)
{
    TLMAccountsDocument document;
    document.allowCanSaveOrSync();
    EXPECT_TRUE(document.canSaveOrSync()); // an allow at 0 stays 0 ...
    // Had the allow above taken the counter to -1, this call would only bring it back to 0 and
    // saves would still be allowed.
    document.preventCanSaveOrSync();
    EXPECT_FALSE(document.canSaveOrSync()); // ... so one disallow blocks again

    document.preventCanSaveOrSync();
    document.allowCanSaveOrSync();
    EXPECT_FALSE(document.canSaveOrSync()); // two disallows, one allow
    document.allowCanSaveOrSync();
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(TLMAccountsDocumentSavePermission, OnlyAnAgentIsLogged)
{
    TLMAccountsDocument document;
    TestLogCapture log;
    // The empty agent keeps this call out of the log, but it still raises the counter to 1. That
    // is why the first logged line below reports 2.
    document.setCanSaveOrSync(false, QString());
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_FALSE(document.canSaveOrSync());

    document.preventCanSaveOrSyncWithAgent(QStringLiteral("-[Sheet begin]"));
    document.allowCanSaveOrSyncWithAgent(QStringLiteral("-[Sheet end]"));
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines().at(0).startsWith(QStringLiteral("-[Sheet begin] set canSaveOrSync to NO (")));
    EXPECT_TRUE(log.lines().at(0).endsWith(QStringLiteral(").  canSaveOrSync is now NO (2).")));
    // The allow lowers the counter from 2 to 1, so the answer is still NO.
    EXPECT_TRUE(log.lines().at(1).endsWith(QStringLiteral(").  canSaveOrSync is now NO (1).")));
}

TEST_F(TLMAccountsDocumentSavePermission, CancelMakesEveryGenerationStale)
{
    TLMAccountsDocument document;
    EXPECT_EQ(document.saveOrSyncID(), 0);
    std::vector<qint64> handedOut;
    for (int i = 0; i < 3; ++i)
        handedOut.push_back(document.nextSaveOrSyncID());
    EXPECT_EQ(handedOut, (std::vector<qint64>{1, 2, 3}));

    TestLogCapture log;
    // Number 2 is made current although 3 has been handed out already: what counts is being the
    // current number, not the newest.
    document.setSaveOrSyncID(2);
    EXPECT_TRUE(log.contains(QStringLiteral("saveOrSyncID:  2")));
    EXPECT_TRUE(document.saveOrSyncShouldContinue(2));
    EXPECT_FALSE(document.saveOrSyncShouldContinue(1));

    // A newer merge made current makes the older one stale without an edit.
    document.setSaveOrSyncID(3);
    EXPECT_FALSE(document.saveOrSyncShouldContinue(2));

    document.cancelSaveOrSync();
    for (const qint64 generation : handedOut)
        EXPECT_FALSE(document.saveOrSyncShouldContinue(generation)) << generation;
    EXPECT_EQ(document.saveOrSyncID(), 0);
}

TEST_F(TLMAccountsDocumentSavePermission, GenerationsFromManyThreadsAreAllDifferent)
{
    TLMAccountsDocument document;
    constexpr int perThread = 1000;
    // Each thread fills a list of its own, so only the document is shared. The outer vector does
    // not grow while the threads hold references into it.
    std::vector<std::vector<qint64>> taken(4);
    std::vector<std::thread> threads;
    for (auto &list : taken)
        threads.emplace_back([&document, &list] {
            for (int i = 0; i < perThread; ++i)
                list.push_back(document.nextSaveOrSyncID());
        });
    for (auto &thread : threads)
        thread.join();
    // 4 lists of 1000 need the indexes 1 to 4000, hence 4001 flags with index 0 unused.
    std::vector<bool> seen(taken.size() * perThread + 1);
    for (const auto &list : taken)
        for (const qint64 generation : list) {
            // The bounds are asserted first because the number is used as an index. In range and
            // without repeats, 4000 numbers leave no gap.
            ASSERT_GE(generation, 1);
            ASSERT_LT(generation, qint64(seen.size()));
            EXPECT_FALSE(seen[generation]);
            seen[generation] = true;
        }

    document.setSavingOrSyncingInBackground(true);
    EXPECT_TRUE(document.savingOrSyncingInBackground());
}

} // namespace

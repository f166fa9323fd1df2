/*
 * Checks that the summary TLMAccountEntryStore keeps beside an entry agrees with the entry itself.
 * A shared helper looks the summary up by the entry's address and compares flags, category and the
 * presence of split lines with the entry's own getters. The tests reach that state by setters, by
 * a dictionary, by copying and by a database row. The last one makes entries on four threads at
 * once and uses the store's two block counters to show that freed blocks serve later entries.
 */
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryStore.h"

#include "support/TestAccountsDocument.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace {

using Entry = TLMAccountEntry;

// The entry's summary holds its flags and category.
void expectSummaryFollows(const Entry &entry)
{
    // The lookup takes nothing but the entry's address. A failed ASSERT_NE returns from this
    // helper alone, so the calling test carries on with its next check.
    const TLMAccountEntrySummary *summary = TLMAccountEntryStore::summaryOf(&entry);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->entryFlags, entry.entryFlags());
    EXPECT_EQ(summary->category, entry.category());
    EXPECT_EQ(summary->hasSplitLines, !entry.splitLineItems().isEmpty());
}

} // namespace

TEST(TLMAccountEntryStore, EntriesMadeByTheProgramHaveASummaryOthersNone)
{
    const auto made = Entry::make();
    expectSummaryFollows(*made);
    // Neither make_shared nor the stack goes through Entry::make, so the store has to tell these
    // addresses from its own and answer null.
    const auto elsewhere = std::make_shared<Entry>();
    const Entry onTheStack;
    EXPECT_EQ(TLMAccountEntryStore::summaryOf(elsewhere.get()), nullptr);
    EXPECT_EQ(TLMAccountEntryStore::summaryOf(&onTheStack), nullptr);
    EXPECT_EQ(TLMAccountEntryStore::summaryOf(nullptr), nullptr);
    // Every change still reads back from the entry itself where there is no summary.
    elsewhere->setIsDeposit(true);
    EXPECT_EQ(elsewhere->entryFlags(), Entry::DepositFlag);
}

// Every way the flags or the category change reaches the summary.
TEST(TLMAccountEntryStore, TheSummaryFollowsEveryChangeOfFlagsAndCategory)
{
    // The source entry dies with the lambda, so an entry made later can take its debit, cleared
    // and split state from the dictionary alone.
    const QVariantMap dictionary = [] {
        const auto source = Entry::make();
        source->setIsDebit(true);
        source->setCleared(true);
        source->setCategory(QVUIIDMake(3, 4));
        source->addSplitLineItemWithCategory(QVUIIDMake(1, 1), {}, {}, -2);
        return source->asDictionary();
    }();
    // No row states an expected value. Each change runs on a fresh entry, and the summary is then
    // held against what the entry itself reports.
    const std::vector<std::pair<const char *, std::function<void(Entry &)>>> changes = {
        {"deposit", [](Entry &e) { e.setIsDeposit(true); }},
        {"debit after deposit",
         [](Entry &e) {
             e.setIsDeposit(true);
             e.setIsDebit(true);
         }},
        {"kind taken away",
         [](Entry &e) {
             e.setIsDebit(true);
             e.setIsDebit(false);
         }},
        {"void", [](Entry &e) { e.setEntryFlag(Entry::VoidFlag, true); }},
        {"linked then not",
         [](Entry &e) {
             e.setIsLinked(true);
             e.setIsLinked(false);
         }},
        {"category", [](Entry &e) { e.setCategory(QVUIIDMake(7, 8)); }},
        {"split lines", [](Entry &e) { e.addSplitLineItemWithCategory(QVUIIDMake(1, 1), {}, {}, -2); }},
        {"split lines, then one taken away",
         [](Entry &e) {
             e.addSplitLineItemWithCategory(QVUIIDMake(1, 1), {}, {}, -2);
             e.addSplitLineItemWithCategory(QVUIIDMake(1, 2), {}, {}, -3);
             // The first line goes by index and the remaining one by pointer. Both ways of removal
             // run, and hasSplitLines must be false again at the end.
             e.removeSplitLineItemAtIndex(0);
             e.removeSplitLineItem(e.splitLineItems().first().get());
         }},
        {"split lines replaced, then all taken away",
         [](Entry &e) {
             e.setSplitLineItems({std::make_shared<TLMAccountEntrySplitLineItem>(
                 QVUIIDMake(1, 1), QString(), QString(), -2.0, -2.0, nullptr)});
             e.removeAllSplitLineItems();
         }},
        {"split flag without lines", [](Entry &e) { e.setSplit(true); }},
    };
    // In the last row the split flag is set while the list stays empty, so a summary that worked
    // out hasSplitLines from the flag would fail there.
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        const auto entry = Entry::make();
        change(*entry);
        expectSummaryFollows(*entry);
    }
    SCOPED_TRACE("made from a dictionary, and a copy");
    const auto fromDictionary = Entry::make(dictionary);
    expectSummaryFollows(*fromDictionary);
    EXPECT_EQ(fromDictionary->category(), QVUIIDMake(3, 4));
    expectSummaryFollows(*fromDictionary->copy());
}

TEST(TLMAccountEntryStore, AnEntryReadFromItsRowHasTheRowsFlagsAndCategory)
{
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    const auto entry = Entry::make();
    entry->setIdee(QVUIIDMake(0, 10000));
    entry->setIsDeposit(true);
    entry->setCategory(QVUIIDMake(3, 4));
    ASSERT_TRUE(entry->writeToSQLite3(document.database()));
    // Naming the columns through SQLite3ColumnList gives entryWithSQLite3 the order its own class
    // declares, whatever the order in the table.
    const QByteArray sql = QByteArray("SELECT ") + Entry::SQLite3ColumnList + " FROM entries";
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(document.database(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const auto read = Entry::entryWithSQLite3(statement);
    // Column values belong to the current row and are gone once the statement is finalized, so the
    // entry has to be read before this.
    sqlite3_finalize(statement);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->entryFlags(), Entry::DepositFlag);
    EXPECT_EQ(read->category(), QVUIIDMake(3, 4));
    expectSummaryFollows(*read);
}

// Blocks given back are made into entries again, from any thread, and the summaries of entries
// made side by side on several threads stay their own.
TEST(TLMAccountEntryStore, BlocksAreReusedAcrossThreads)
{
    constexpr int perThread = 5000;
    const auto round = [] {
        // Every thread keeps its entries until all have made theirs: each round needs as many
        // blocks at once as the first.
        std::latch allMade(4);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The loop counter is captured by value because it changes while the threads run. The
            // latch can go by reference, since the joins below come before the end of its scope.
            threads.emplace_back([t, &allMade] {
                std::vector<std::shared_ptr<Entry>> entries;
                for (int i = 0; i < perThread; ++i) {
                    entries.push_back(Entry::make());
                    // The pair of thread and index is different for every entry in a round, so a
                    // summary shared or swapped between threads shows up as a wrong category.
                    entries.back()->setCategory(QVUIIDMake(t, i));
                }
                int wrong = 0;
                for (int i = 0; i < perThread; ++i) {
                    const TLMAccountEntrySummary *summary = TLMAccountEntryStore::summaryOf(entries[i].get());
                    wrong += !summary || summary->category != QVUIIDMake(t, i);
                }
                EXPECT_EQ(wrong, 0);
                // The entries are released when the lambda returns, after this wait. When the last
                // thread arrives, 4 × 5000 = 20000 entries are alive together.
                allMade.arrive_and_wait();
            });
        }
        for (std::thread &thread : threads)
            thread.join();
    };
    // The count belongs to the whole store, so the test compares with this starting value rather
    // than with zero.
    const std::size_t inUse = TLMAccountEntryStore::blocksInUse();
    round();
    // Taken after the first round, when the store has grown to its peak. Five more rounds ask for
    // 100000 entries, and the count stays put only if returned blocks are used again.
    const std::size_t made = TLMAccountEntryStore::blocksMade();
    for (int again = 0; again < 5; ++again)
        round();
    EXPECT_EQ(TLMAccountEntryStore::blocksMade(), made);
    EXPECT_EQ(TLMAccountEntryStore::blocksInUse(), inUse);
}

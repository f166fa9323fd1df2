// The real window, offscreen: a selection of many scattered entries comes back whole after leaving
// the account and choosing it again, with the same current row and the same stored identifiers.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace {

// Checking: 300 entries, one a day; Savings: one entry.
constexpr const char *selectionAccountsSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,0,0),('Savings',0,10002,28,0,0);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) "
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
    "SELECT 0,10001,0,20000+i,date('2023-01-01','+'||i||' days'),-i,1,2147483647 FROM n;"
    "UPDATE entries SET date=CAST(replace(date,'-','') AS INTEGER);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
    "VALUES (0,10002,0,30001,20231201,10,2,2147483647);";

// The test selects rows by position, stores the account's preferences, goes to Savings and back,
// and compares the selection, the current row and the stored identifiers with those taken before.
// The helpers read window, so open must have succeeded first.
class TLMSwitchSelectionTest : public TLMWindowSetUpFixture
{
protected:
    TLMAccountEntryOutlineViewController &entries() { return *window->entryOutlineViewController(); }
    // Sorted, so that two selections compare equal whatever order the controller lists them in.
    QList<int32_t> selectedNumbers()
    {
        QList<int32_t> numbers;
        for (const TLMAccountEntry *entry : entries().selectedEntries())
            numbers.append(entry->idee().number);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    // Qt gives row -1 for an invalid index, that is, when there is no current row.
    int currentRow() const
    {
        return window->entryOutlineViewController()->outlineView()->selectionModel()->currentIndex().row();
    }

    CountingWindowController *window = nullptr;
};

TEST_F(TLMSwitchSelectionTest, AScatteredSelectionOfManyRowsComesBackAfterASwitch)
{
    window = open(selectionAccountsSQL);
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    TLMAccount *savings = account(QStringLiteral("Savings"));
    ASSERT_TRUE(checking && savings);
    window->selectAccount(checking, std::monostate());
    ASSERT_EQ(entries().entries().size(), 300);

    // Every seventh entry, a run of ten, and the last one.
    std::vector<qint64> positions;
    // Gives 3, 10, 17 and so on up to 297, which is 43 positions.
    for (qint64 position = 3; position < 300; position += 7)
        positions.push_back(position);
    // Positions 122 and 129 are already in the list from the loop above, so the controller is also
    // handed duplicates.
    for (qint64 position = 120; position < 130; ++position)
        positions.push_back(position);
    positions.push_back(299);
    entries().selectEntryIndexes(positions);
    const QList<int32_t> selected = selectedNumbers();
    const int current = currentRow();
    // 43 + 10 + 1 positions less the 2 duplicates make 52 rows.
    ASSERT_EQ(selected.size(), 52);
    // The first position handed over becomes the current row.
    ASSERT_EQ(current, 3);
    window->storeAccountPreferences(checking);
    const auto preferences = document->accountPreferencesForAccountWithIdee(checking->idee());
    // This is a copy, so the second store below cannot change what it is compared with.
    const auto stored = preferences->selectedIdeesForTableIdentifier(TLMAccountPreferencesKeys::entryTable);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), 52);

    window->selectAccount(savings, std::monostate());
    window->selectAccount(checking, std::monostate());
    EXPECT_EQ(selectedNumbers(), selected);
    EXPECT_EQ(currentRow(), current);
    // Storing again after the return shows that the restored selection yields the same
    // identifiers, not merely that the old ones were left in place.
    window->storeAccountPreferences(checking);
    EXPECT_EQ(preferences->selectedIdeesForTableIdentifier(TLMAccountPreferencesKeys::entryTable), stored);
}

} // namespace

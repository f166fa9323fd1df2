// After OK the shown register places the new or changed entry among its rows instead of refilling
// them; what it shows must be what a refill shows: the same rows in the same order, the same
// running balances, the same expanded entries and the same selection.

#include "TLMEntrySheetFixture.h"

#include "register/TLMEntryColumn.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"

#include <QSignalSpy>

namespace {

using namespace entrysheettest;

// What a register shows, row by row.
struct Shown
{
    QList<const TLMAccountEntry *> rows;
    QStringList balances;
    QList<bool> expanded;
    std::vector<qint64> selectedRows;
    bool operator==(const Shown &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Shown &shown)
{
    out << shown.rows.size() << " rows; balances " << shown.balances.join(u' ').toStdString() << "; selected";
    for (const qint64 row : shown.selectedRows)
        out << ' ' << row;
    return out;
}

enum class Kind { deposit, transfer, change, split };
struct Case
{
    const char *name;
    Kind kind;
    QDate date;
    bool descending = false;
    // A quick filter on the payee "Gr": only Grocer's entries show.
    bool filtered = false;
    // Whether the register is expected to place the entry without being reset.
    bool placed = true;
    // The column the register is sorted by; the date's when none.
    const char *sortColumn = nullptr;
};

void PrintTo(const Case &test, std::ostream *out)
{
    *out << test.name;
}

class TLMEntrySheetRegisterRefreshTest : public TLMEntrySheetTest, public ::testing::WithParamInterface<Case>
{
protected:
    // More entries, a split one among them, so that a new one has places to go.
    const char *additionalSQL() const override
    {
        return "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
               "folderCreator,toFrom) VALUES "
               "(0,10001,0,20004,20231205,-5,1,2147483647,'Grocer'),"
               "(0,10001,0,20005,20231210,40,2,2147483647,'Employer'),"
               "(0,10001,0,20006,20231220,-7,1,2147483647,'Garage'),"
               "(0,10002,0,20007,20231207,15,2,2147483647,'Employer');";
    }
    void TearDown() override
    {
        TLMPreferences::sharedPreferences()->setExpandEntriesAfterSplitting(false);
        TLMPreferences::sharedPreferences()->setSaveFilterSettings(savedFilterSettings);
        TLMEntrySheetTest::TearDown();
    }
    const bool savedFilterSettings = TLMPreferences::sharedPreferences()->saveFilterSettings();
    Shown shown()
    {
        Shown state;
        const int balance = entries().columnWithIdentifier(TLMEntryColumn::balance);
        for (int row = 0; row < entries().rowCount(); ++row) {
            const QModelIndex index = entries().index(row, 0);
            state.rows << entries().entries().at(row).get();
            state.balances << entries().index(row, balance).data().toString();
            state.expanded << outline().isExpanded(index);
        }
        state.selectedRows = outline().selectedRowIndexes();
        return state;
    }
    // The register refilled from the account's filter as before, and the entry selected.
    Shown refilled(TLMAccount *account, const TLMAccountEntry *entry)
    {
        entries().setEntries(account->entryFilteredEntries());
        entries().selectEntry(entry);
        return shown();
    }
};

TEST_P(TLMEntrySheetRegisterRefreshTest, OKPlacesTheEntryWhereARefillShowsIt)
{
    const Case &test = GetParam();
    if (test.filtered) {
        checking->setEntryFilterType(11);
        checking->setEntryFilterData(QStringLiteral("Gr"));
    }
    TLMPreferences::sharedPreferences()->setExpandEntriesAfterSplitting(true);
    // Kept through the account's selection below.
    TLMPreferences::sharedPreferences()->setSaveFilterSettings(true);
    const QString table = TLMAccountPreferencesKeys::entryTable;
    entries().accountPreferences()->setSortDescending(test.descending, table);
    if (test.sortColumn)
        entries().accountPreferences()->setSelectedColumnIdentifier(QLatin1String(test.sortColumn), table);
    window->selectAccount(checking, {});
    ASSERT_GE(entries().rowCount(), test.filtered ? 2 : 6);
    QSignalSpy resets(&entries(), &QAbstractItemModel::modelReset);

    TLMEntrySheet *sheet = nullptr;
    TLMAccountEntry *entry = nullptr;
    if (test.kind == Kind::change) {
        entry = entryNumbered(20002).get();
        entries().selectRow(entries().rowForItemTest(entry));
        window->Entry_Edit();
        sheet = debitSheet();
        if (test.filtered)
            type(sheet->Payee_Box(), QStringLiteral("Bakery"));
    } else {
        if (test.kind == Kind::transfer)
            window->Entry_Debit(true);
        else
            window->Entry_Deposit(false);
        sheet = test.kind == Kind::transfer ? debitSheet() : depositSheet();
        entry = sheet->editState().editEntry;
        type(sheet->Amount_Field(), QStringLiteral("12.00"));
        if (test.kind == Kind::transfer)
            choose(sheet->Account_Accounts_Button(), QStringLiteral("Savings"));
        else
            type(sheet->Payee_Box(), QStringLiteral("Employer"));
        if (test.kind == Kind::split) {
            for (const double amount : {5.0, 7.0})
                sheet->Split_Model()->appendLine({{QStringLiteral("category"), QString("")},
                                                  {QStringLiteral("amount"), amount},
                                                  {QStringLiteral("exchangedAmount"), amount}});
            sheet->Split_SyncUI();
            QCoreApplication::processEvents();
        }
    }
    ASSERT_TRUE(sheet && sheet->isOpen());
    sheet->DatePicker()->setDateValue(QDateTime(test.date, QTime(12, 0)));
    QTest::mouseClick(sheet->OK_Button(), Qt::LeftButton);
    ASSERT_FALSE(sheet->isOpen());

    const Shown placed = shown();
    EXPECT_EQ(resets.count() == 0, test.placed);
    EXPECT_EQ(placed.rows.contains(entry), !test.filtered);
    if (test.kind == Kind::split && placed.rows.contains(entry))
        EXPECT_TRUE(placed.expanded.at(placed.rows.indexOf(entry)));
    EXPECT_EQ(placed, refilled(checking, entry));
}

const Case cases[] = {
    {"new first in date order", Kind::deposit, QDate(2023, 11, 15)},
    {"new in the middle", Kind::deposit, QDate(2023, 12, 4)},
    {"new last", Kind::deposit, QDate(2024, 1, 5)},
    {"new on a date shared with others", Kind::deposit, QDate(2023, 12, 5)},
    {"a changed entry moving down", Kind::change, QDate(2023, 12, 15)},
    {"new, hidden by the filter", Kind::deposit, QDate(2023, 12, 4), false, true},
    {"a changed entry the filter now hides", Kind::change, QDate(2023, 12, 15), false, true},
    {"new, sorted descending", Kind::deposit, QDate(2023, 12, 4), true},
    {"a changed entry, sorted descending", Kind::change, QDate(2023, 11, 1), true},
    {"new split entry, expanded", Kind::split, QDate(2023, 12, 4)},
    {"new transfer, its mirror in another register", Kind::transfer, QDate(2023, 12, 4)},
    {"new, sorted by payee", Kind::deposit, QDate(2023, 12, 4), false, false, true, "toFrom"},
    // The running balances that order the rows change with the entry: the rows are refilled.
    {"new, sorted by running balance", Kind::deposit, QDate(2023, 12, 4), false, false, false, "balance"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TLMEntrySheetRegisterRefreshTest, ::testing::ValuesIn(cases));

} // namespace

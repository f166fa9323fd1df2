// The computation checked against SQL over the same document: a real database in the template
// layout whose one account's entries are loaded as records, and GROUP BY queries over its rows.
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/filters/TLMFilter.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryData.h"
#include "model/summaries/TLMAccountSummarySubtotalLookups.h"

#include "foundation/numbers/QVNumeric.h"
#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"
#include "support/TestClock.h"

#include <QDate>
#include <QMap>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Entries = QList<std::shared_ptr<TLMAccountEntry>>;
using Sums = QMap<QString, double>;

// "name=sum" lines, for messages that show which name differs.
QStringList lines(const QMap<QString, double> &sums)
{
    // A QMap runs in key order, so equal sums give equal lists. Two decimals hide differences far
    // below a cent that come from adding doubles.
    QStringList result;
    for (auto found = sums.cbegin(); found != sums.cend(); ++found)
        result.append(found.key() + QLatin1Char('=') + QString::number(found.value(), 'f', 2));
    return result;
}

// 16:00 UTC is midday in New York in summer time.
const QDateTime kComputationNow(QDate(2024, 5, 2), QTime(16, 0), Qt::UTC);

// Categories on three levels; 99 is an identifier no category has.
enum SummaryCategory {
    // These numbers are also written as literals in the SQL below: 3, 5 and 99 in the split lines
    // and 99 in categoryNumberSums(). Renumbering here means changing them there.
    None = 0,
    Home = 1,
    Repairs = 2,
    Plumbing = 3,
    Food = 4,
    Groceries = 5,
    Auto = 6,
    Unknown = 99
};
// Types by number.
const QStringList kTypes{QStringLiteral("Card"), QStringLiteral("Cash"), QStringLiteral("Online")};
// The empty text tests entries without a name, and the accented one the way through UTF-8 to the
// database and back.
const QStringList kDescriptions{QStringLiteral("Rent"), QStringLiteral("groceries"),
                                QStringLiteral("Fuel"), QStringLiteral("Salary"),
                                QStringLiteral(""),     QString::fromUtf8("Café")};
const QStringList kToFroms{QStringLiteral("Landlord"), QStringLiteral("Market"), QStringLiteral("Station"),
                           QStringLiteral("Employer"), QStringLiteral("")};
// The eight categories are dealt out by i % 8 and the five payees by i % 5, so every pairing comes
// up within 40 entries.
const int kCategories[] = {None, Home, Repairs, Plumbing, Food, Groceries, Auto, Unknown};

// One SELECT whose rows are a name and a sum, bound ?1 and ?2 to the first and last day.
Sums sums(sqlite3 *database, const QString &sql, int32_t first, int32_t last)
{
    Sums result;
    sqlite3_stmt *statement = nullptr;
    // ASSERT_EQ cannot be used in a function that returns a value, so a bad query is reported and
    // the code runs on. The statement is then null, sqlite3_step() yields no row and the result is
    // empty.
    EXPECT_EQ(sqlite3_prepare_v2(database, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(database);
    sqlite3_bind_int(statement, 1, first);
    sqlite3_bind_int(statement, 2, last);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // A NULL name is read as the empty string. The text belongs to SQLite and lasts until the
        // next step, so it is copied at once.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        // A later row of the same name would replace the earlier one, so queries must group by
        // name. Rounding removes the noise of SQLite's floating-point sum.
        result.insert(QString::fromUtf8(text ? text : ""),
                      QVRoundToCents(sqlite3_column_double(statement, 1)));
    }
    sqlite3_finalize(statement);
    return result;
}

Sums subtotalSums(const TLMSummarySubtotalItemList &items)
{
    // As in sums(), a repeated name overwrites, so the comparison relies on each name standing
    // once in the list.
    Sums result;
    for (const auto &item : items)
        result.insert(item->name(), item->amount());
    return result;
}

// Flattens the tree to paths such as Home:Repairs:Plumbing, the form fullName() gives for the
// expected side. Each node adds its own amount under its path and hands that path to its children.
void collectPaths(const TLMSummaryCategorySubtotalList &nodes, const QString &parent, Sums &into)
{
    for (const auto &node : nodes) {
        // A null parent marks the top level. An empty parent name is not null, so a child below it
        // would still get a colon.
        const QString path = parent.isNull() ? node->name() : parent + QLatin1Char(':') + node->name();
        into.insert(path, node->amount());
        collectPaths(node->children(), path, into);
    }
}

Sums categorySums(const TLMSummaryCategorySubtotalList &nodes)
{
    Sums result;
    collectPaths(nodes, QString(), result);
    return result;
}

// Sets up one document, account and summary per test. The same rows are seen twice: as records
// through the account, and directly through the query helpers, which give the expected values.
class SummaryAgainstSQL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.categories() = {
            std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(
                QStringLiteral("Home"), Home,
                {TestCategoryDictionary(QStringLiteral("Repairs"), Repairs,
                                        {TestCategoryDictionary(QStringLiteral("Plumbing"), Plumbing)})})),
            std::make_shared<TLMAccountEntryCategory>(
                TestCategoryDictionary(QStringLiteral("Food"), Food,
                                       {TestCategoryDictionary(QStringLiteral("Groceries"), Groceries)})),
            std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(QStringLiteral("Auto"), Auto)),
        };
        // The controller and the identifier are set before account.entries() is asked for. The
        // identifier 1, 2 is the accountCreator and accountNumber that the inserts and queries
        // spell out.
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
        account.setStartingBalance(250);
        TLMAccountEntryTypeList types;
        // Each type exists both as a record and as a row, with creator 7 and numbers 1 to 3.
        // Number 0 is left without a type for entries that have none.
        for (int number = 0; number < kTypes.size(); ++number) {
            auto type = std::make_shared<TLMAccountEntryType>();
            type->setName(kTypes.at(number));
            type->setIdee(QVUIIDMake(7, number + 1));
            types.append(type);
            document.file().exec(
                QStringLiteral("INSERT INTO types (accountCreator,accountNumber,name,creator,number) "
                               "VALUES (1,2,'%1',7,%2)")
                    .arg(kTypes.at(number))
                    .arg(number + 1)
                    .toUtf8()
                    .constData());
        }
        account.setTypes(types);
        // The rows have to be in the database before the next line takes the account's entries for
        // the summary.
        insertEntries();
        summary.setEntries(account.entries());
        summary.setAccounts({&account});
        summary.setDateRangeStyle(TLMAccountSummary::CustomRange);
        // The range ends with March while the entries run through April, so the summary must leave
        // the April entries out.
        summary.setStartDate(20240101);
        summary.setEndDate(20240331);
        summary.setSubtotalPeriodStyle(TLMAccountSummary::SubtotalByMonth);
        summary.setShowStyle(TLMAccountSummary::ShowEntries);
        summary.setGroupEntriesStyle(TLMAccountSummary::GroupByCategory);
        // With subcategories included, a parent's amount would hold its children's too and would
        // not match the SQL, which sums each category by itself.
        summary.setParentCategorySubtotalsIncludeSubcategorySubtotals(false);
    }

    // About two hundred entries from January to April 2024: deposits and debits, some void,
    // cleared, tax-deductible or checks, over every category, type, description and payee, and one
    // split debit whose lines have categories and descriptions of their own.
    void insertEntries()
    {
        const QDate first(2024, 1, 1);
        for (int i = 0; i < 200; ++i) {
            // Spreads 200 entries over the 121 days of these four months in a leap year: i = 0 is
            // 1 January, i = 150 is 31 March and i = 199 is 30 April.
            const QDate day = first.addDays((i * 121) / 200);
            const bool deposit = i % 4 == 0;
            int flags = deposit ? TLMAccountEntry::DepositFlag : TLMAccountEntry::DebitFlag;
            // The flags follow cycles of 13, 3, 5 and 7, which share no factor, so they fall
            // together in varying combinations.
            if (i % 13 == 5)
                flags |= TLMAccountEntry::VoidFlag;
            if (i % 3 == 0)
                flags |= TLMAccountEntry::ClearedFlag;
            if (i % 5 == 1)
                flags |= TLMAccountEntry::TaxDeductibleFlag;
            if (i % 7 == 2)
                flags |= TLMAccountEntry::CheckFlag;
            // For i = 7 this is -(10 + 259 + 0.07) = -269.07, a debit. Amounts have whole cents,
            // so writing them with two decimals loses nothing.
            const double amount = (deposit ? 1 : -1) * (10 + (i * 37) % 500 + (i % 100) / 100.0);
            // Types follow i % 4, the same cycle as deposits: deposits get type 0, which has no
            // row, and debits get types 1 to 3.
            insertEntry(i + 1, day.year() * 10000 + day.month() * 100 + day.day(), amount, flags,
                        kCategories[i % 8], i % 4, kDescriptions.at(i % kDescriptions.size()),
                        kToFroms.at(i % kToFroms.size()));
        }
        // Number 500 lies clear of the 1 to 200 used above, and the tests find the entry by it.
        // The date puts it in the second period.
        insertEntry(500, 20240214, -100, TLMAccountEntry::DebitFlag | TLMAccountEntry::SplitFlag, Food, 1,
                    QStringLiteral("Weekend"), QStringLiteral("Mall"));
        // The lines add up to the entry's -100. Empty texts fall back on the entry: the second
        // line counts as Weekend, the other two as paid to Mall. Category 99 does not exist, so
        // the third line counts for the entry's own category, Food.
        document.file().exec(
            "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,"
            "toFrom,description,amount,exchangedAmount) VALUES "
            "(3,500,0,3,'','Pipes',-60,0),(3,500,0,5,'Market','',-25.5,0),"
            "(3,500,0,99,'','Snacks',-14.5,0)");
    }

    void insertEntry(int number, int32_t date, double amount, int flags, int category, int type,
                     const QString &description, const QString &toFrom)
    {
        // The texts are placed between single quotes as they are, so they must not contain one.
        // Both go into a single arg() call, so a percent sign with a digit in the description is
        // not taken for the next placeholder.
        const QString sql =
            QStringLiteral(
                "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,"
                "entryFlags,categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,"
                "notes,folderCreator,folderNumber,modifiedDate,createdDate) VALUES "
                "(1,2,3,%1,%2,%3,%4,%5,0,%6,7,%7,'%8','%9','',2147483647,0,1,1)")
                .arg(number)
                .arg(date)
                .arg(amount, 0, 'f', 2)
                .arg(flags & TLMAccountEntry::CheckFlag ? 1000 + number : -1)
                .arg(flags)
                .arg(category)
                .arg(type)
                .arg(description, toFrom);
        document.file().exec(sql.toUtf8().constData());
    }

    sqlite3 *db() { return document.database(); }

    // The rows that count: the account's, not void, in the range.
    static constexpr const char *counted = "accountCreator=1 AND accountNumber=2 AND date BETWEEN ?1 AND ?2 "
                                           "AND (entryFlags & 128)=0";

    // The condition is put in parentheses, so it may contain an OR without loosening the account,
    // date and void tests. COALESCE turns the NULL sum of no rows into 0.
    double total(const char *condition, int32_t first, int32_t last)
    {
        const QString sql =
            QStringLiteral("SELECT 'x', COALESCE(SUM(amount),0) FROM entries WHERE %1 AND (%2)")
                .arg(QLatin1String(counted), QLatin1String(condition));
        return sums(db(), sql, first, last).value(QStringLiteral("x"));
    }

    // Non-split rows with their own names, and the split entry's lines with theirs or the entry's.
    Sums namedSums(const char *column, int32_t first, int32_t last)
    {
        // Split entries are left out of the first half because their lines stand for them in the
        // second; counting both would double them. For entry 500 the descriptions give Pipes -60,
        // Weekend -25.5 and Snacks -14.5, and the payees give Mall -74.5 and Market -25.5.
        const QString sql =
            QStringLiteral("SELECT name, SUM(amount) FROM ("
                           "SELECT %1 AS name, amount FROM entries WHERE %2 AND (entryFlags & 512)=0 "
                           "UNION ALL SELECT CASE WHEN s.%1='' THEN e.%1 ELSE s.%1 END, s.amount "
                           "FROM entries e JOIN splitlineitems s ON s.entryCreator=e.creator AND "
                           "s.entryNumber=e.number WHERE e.accountCreator=1 AND e.date BETWEEN ?1 AND ?2 "
                           "AND (e.entryFlags & 128)=0) GROUP BY name")
                .arg(QLatin1String(column), QLatin1String(counted));
        return sums(db(), sql, first, last);
    }

    Sums typeSums(int32_t first, int32_t last)
    {
        // A type belongs to the whole entry, so a split one counts once with its full amount, -100
        // under Card for entry 500. The left join keeps entries whose type has no row, under the
        // empty name. The columns get the prefix e. because types has account columns too.
        const QString sql =
            QStringLiteral("SELECT COALESCE(t.name,''), SUM(e.amount) FROM entries e LEFT JOIN "
                           "types t ON t.creator=e.typeCreator AND t.number=e.typeNumber WHERE %1 "
                           "GROUP BY 1")
                .arg(QString::fromLatin1(counted)
                         .replace(QLatin1String("account"), QLatin1String("e.account"))
                         .replace(QLatin1String("date"), QLatin1String("e.date"))
                         .replace(QLatin1String("entryFlags"), QLatin1String("e.entryFlags")));
        return sums(db(), sql, first, last);
    }

    // Each category's own rows and lines, by category number; a line of an unknown category
    // counts for the entry's.
    Sums categoryNumberSums(int32_t first, int32_t last)
    {
        // Entry 500 gives -60 for category 3, -25.5 for 5 and -14.5 for 4, the entry's own, in
        // place of 99. Entries that are not split keep 99 here and are resolved by
        // pathOfCategory().
        const QString sql =
            QStringLiteral(
                "SELECT category, SUM(amount) FROM ("
                "SELECT categoryNumber AS category, amount FROM entries WHERE %1 AND (entryFlags & 512)=0 "
                "UNION ALL SELECT CASE WHEN s.categoryNumber=99 THEN e.categoryNumber ELSE "
                "s.categoryNumber END, s.amount FROM entries e JOIN splitlineitems s ON "
                "s.entryCreator=e.creator AND s.entryNumber=e.number WHERE e.date BETWEEN ?1 AND ?2 "
                "AND (e.entryFlags & 128)=0) GROUP BY category")
                .arg(QLatin1String(counted));
        return sums(db(), sql, first, last);
    }

    QString pathOfCategory(int number)
    {
        // Categories are looked up with creator 0, as they are stored in the rows. Neither 0 nor
        // 99 is found, so both give the empty path.
        const auto category = document.categoryWithIdee(QVUIIDMake(0, number));
        return category ? category->fullName() : QStringLiteral("");
    }

    // The order matters: members are destroyed from the last to the first, so the summary goes
    // before the account it points to, and the account before its document.
    TestClock clock{kComputationNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
    TLMAccountSummary summary;
};

TEST_F(SummaryAgainstSQL, EveryPeriodAndTheWholeRangeAgreeWithTheRows)
{
    const auto data = summary.summary();
    ASSERT_EQ(data->subtotalPeriods().size(), 3);
    // The whole range is itself a subtotal period, so it is added to a copy of the list and goes
    // through the same checks as the months.
    QList<std::shared_ptr<TLMAccountSummarySubtotalPeriod>> checked = data->subtotalPeriods();
    checked.append(data);
    for (const auto &period : checked) {
        const int32_t first = period->startDate(), last = period->endDate();
        // The last day names the period in failure messages; March and the whole range both show
        // 20240331.
        SCOPED_TRACE(last);
        struct Total
        {
            const char *name;
            double value;
            const char *condition;
        };
        // The first six conditions form three pairs, and each pair divides the rows without
        // overlap. A row with both of the lowest bits would count as a deposit. The condition 1
        // adds no limit.
        const Total totals[] = {
            {"debits", period->debitsTotal(), "(entryFlags & 1)!=0 AND (entryFlags & 2)=0"},
            {"deposits", period->depositsTotal(), "(entryFlags & 2)!=0"},
            {"resolved", period->resolvedTotal(), "(entryFlags & 256)!=0"},
            {"unresolved", period->unresolvedTotal(), "(entryFlags & 256)=0"},
            {"tax-deductible", period->taxDeductibleTotal(), "(entryFlags & 64)!=0"},
            {"taxable", period->taxableTotal(), "(entryFlags & 64)=0"},
            {"total", period->total(), "1"},
        };
        for (const Total &expected : totals)
            EXPECT_DOUBLE_EQ(expected.value, total(expected.condition, first, last)) << expected.name;

        // The balance carries over from before the period, so the rows have no lower date limit
        // and start from the 250 of the account. ?1 > 0 holds for every day used here and filters
        // nothing.
        const QString balance = QStringLiteral("SELECT 'x', 250 + COALESCE(SUM(amount),0) FROM entries WHERE "
                                               "date <= ?2 AND ?1 > 0 AND (entryFlags & 128)=0");
        EXPECT_DOUBLE_EQ(period->endingBalance(),
                         sums(db(), balance, first, last).value(QStringLiteral("x")));

        EXPECT_EQ(lines(subtotalSums(period->descriptionsSubtotals())),
                  lines(namedSums("description", first, last)));
        EXPECT_EQ(lines(subtotalSums(period->toFromsSubtotals())), lines(namedSums("toFrom", first, last)));
        EXPECT_EQ(lines(subtotalSums(period->typesSubtotals())), lines(typeSums(first, last)));

        Sums expectedCategories;
        const Sums byNumber = categoryNumberSums(first, last);
        // Added up and not just assigned, because no category and the unknown category 99 share
        // the empty path.
        for (auto found = byNumber.cbegin(); found != byNumber.cend(); ++found)
            expectedCategories[pathOfCategory(found.key().toInt())] += found.value();
        Sums computed = categorySums(period->categoriesSubtotals());
        // Ancestors made on the way hold nothing of their own.
        for (const QString &path : computed.keys()) {
            // A zero is dropped only when the SQL has no such path, so a category whose rows
            // cancel out is still compared. keys() returns a separate list, which lets the loop
            // remove from the map.
            if (computed.value(path) == 0 && !expectedCategories.contains(path))
                computed.remove(path);
        }
        EXPECT_EQ(lines(computed), lines(expectedCategories));
    }
}

TEST_F(SummaryAgainstSQL, TheWholeRangeIsTheSumOfItsPeriods)
{
    const auto data = summary.summary();
    // These are added as plain doubles, so the sums are rounded to cents before they are compared
    // with the rounded totals of the range.
    double total = 0, debits = 0, deposits = 0;
    for (const auto &period : data->subtotalPeriods()) {
        total += period->total();
        debits += period->debitsTotal();
        deposits += period->depositsTotal();
    }
    EXPECT_DOUBLE_EQ(data->total(), QVRoundToCents(total));
    EXPECT_DOUBLE_EQ(data->debitsTotal(), QVRoundToCents(debits));
    EXPECT_DOUBLE_EQ(data->depositsTotal(), QVRoundToCents(deposits));
    // No entry is dated before 1 January, so the range starts from the account's own starting
    // balance.
    EXPECT_DOUBLE_EQ(data->startingBalance(), 250);
}

// Grouped by category, the split entry stands once per category of its lines, each part holding
// its own lines, and counts once among the period's entries.
TEST_F(SummaryAgainstSQL, ASplitEntryStandsInTheGroupOfEachOfItsLines)
{
    const auto data = summary.summary();
    // The periods run in date order from January, so index 1 is February, the month of the split
    // entry.
    const auto &february = data->subtotalPeriods().at(1);
    const auto plumbing = february->entryGroupWithName(QStringLiteral("home:repairs:plumbing"));
    ASSERT_TRUE(plumbing);
    // A part keeps the identifier of the entry it comes from, so it can be found by number 500.
    const auto part = std::find_if(plumbing->entries().cbegin(), plumbing->entries().cend(),
                                   [](const auto &entry) { return entry->idee().number == 500; });
    ASSERT_NE(part, plumbing->entries().cend());
    ASSERT_EQ((*part)->splitLineItems().size(), 1);
    // The part's split total covers its one line, -60, while amount() below still gives the full
    // -100 of the entry. Code that sums a group has to pick the right one.
    EXPECT_DOUBLE_EQ((*part)->splitTotal(), -60);
    const auto *groupEntry =
        dynamic_cast<const TLMAccountSummarySubtotalPeriodEntryGroupEntry *>(part->get());
    ASSERT_TRUE(groupEntry);
    EXPECT_DOUBLE_EQ(groupEntry->amount(), -100);

    // Each comparison adds 1 or 0, so this counts how often entry 500 stands in the period's list.
    qsizetype parts = 0;
    for (const auto &entry : february->entries())
        parts += entry->idee().number == 500;
    EXPECT_EQ(parts, 3); // Plumbing, Groceries, and the unknown category's line under the entry's key
    // This count has no void condition: void entries are left out of the sums but are still
    // entries of the period. The split entry is one row here, although it stands three times in
    // entries().
    const qsizetype rows =
        sums(db(), QStringLiteral("SELECT 'x', COUNT(*) FROM entries WHERE date BETWEEN ?1 AND ?2"),
             february->startDate(), february->endDate())
            .value(QStringLiteral("x"));
    EXPECT_EQ(february->numberOfEntries(), rows);
}

} // namespace

// An account summary computed and laid out as report rows, on 10k and 100k entries, against the
// least SQL that gives the same figures: SQLite's GROUP BY queries over the same database, one per
// month for each of descriptions, to/froms, types and categories (split entries counted by their
// lines), and one per month with the seven totals as SUM(CASE …). The summary may take at most 3×
// that at both sizes, and 100k entries at most 12× the time of 10k (read both off one run).
//
// The entries span two years in two accounts, with 40 descriptions, 60 payees, 12 types and 30
// categories on two levels; about one in ten is split in two lines of categories and descriptions
// of their own. The summary lists the entries grouped by category, with every subtotal on, monthly
// periods and subcategories counted in their parents.
#include "bench/support/BenchDocument.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchSQL.h"
#include "bench/support/BenchTemplateDatabase.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryReport.h"

#include <QDate>
#include <QLocale>

#include <vector>

namespace {

// The rows and the objects have to agree on these counts: writeRows() numbers accounts, types and
// categories from 1 up to them, and the fixture and the document build objects under the same
// numbers.
constexpr int kAccounts = 2;
constexpr int kDescriptions = 40;
constexpr int kPayees = 60;
constexpr int kTypes = 12;
constexpr int kParentCategories = 10;
constexpr int kChildrenPerParent = 2;
const QDate kFirstDay(2022, 1, 1);
// The days of 2022 and 2023, neither a leap year, so the range ends on 31 December 2023 and
// floor() walks 24 whole months. A count that ended inside a month would let the floor's last
// month reach past the summary's end date.
constexpr int kDays = 730;

// Packs a day so that numeric order is date order, which the BETWEEN in the floor's SQL relies on:
// 5 March 2022 gives 2022 * 10000 + 3 * 100 + 5 = 20220305.
int32_t dateNumberOf(const QDate &day)
{
    return day.year() * 10000 + day.month() * 100 + day.day();
}

// The document's side of the summary: its database and its thirty categories.
class SummaryDocument : public BenchDocument
{
public:
    SummaryDocument()
    {
        for (int parent = 1; parent <= kParentCategories; ++parent) {
            QVariantList children;
            for (int child = 0; child < kChildrenPerParent; ++child) {
                // Parents hold 1 to 10 and the children go on from 11 to 30 without a gap, so
                // every category number that writeRows() makes exists here. The second child of
                // parent 3 gets 10 + 2 * 2 + 1 + 1 = 16.
                const int number = kParentCategories + (parent - 1) * kChildrenPerParent + child + 1;
                children.append(dictionary(QStringLiteral("Sub %1").arg(number), number, {}));
            }
            m_top.append(std::make_shared<TLMAccountEntryCategory>(
                dictionary(QStringLiteral("Category %1").arg(parent), parent, children)));
        }
        // Flattened with each parent right before its children: 1, 11, 12, 2, 13, 14 and so on.
        for (const auto &category : m_top) {
            m_all.append(category);
            m_all.append(category->children());
        }
    }

    // A linear search, short enough at thirty categories; an identity that none of them has gives
    // null.
    std::shared_ptr<TLMAccountEntryCategory> categoryWithIdee(const QVUIID &idee) override
    {
        for (const auto &category : m_all) {
            if (category->idee() == idee)
                return category;
        }
        return nullptr;
    }
    TLMAccountEntryCategoryList allCategories() override { return m_all; }
    std::shared_ptr<TLMCurrency> currency() override { return m_currency; }

private:
    // The identity's first half is 0 because writeRows() stores 0 as categoryCreator; with another
    // value no row would match its category. An empty `children` ends the tree at the second
    // level.
    static QVariantMap dictionary(const QString &name, int number, const QVariantList &children)
    {
        return {{QStringLiteral("name"), name},
                {QStringLiteral("idee"), QVUIIDAdditions::dataWithUIID(QVUIIDMake(0, number))},
                {QStringLiteral("modifiedDate"), 1.0},
                {QStringLiteral("children"), children}};
    }

    TLMAccountEntryCategoryList m_top;
    TLMAccountEntryCategoryList m_all;
    std::shared_ptr<TLMCurrency> m_currency = std::make_shared<TLMCurrency>();
};

// Ends the process when the SQL does not compile, so callers use the statement unchecked. The
// caller owns it and has to finalize it.
void prepareOrDie(sqlite3 *database, const char *sql, sqlite3_stmt **statement)
{
    if (sqlite3_prepare_v2(database, sql, -1, statement, nullptr) != SQLITE_OK)
        qFatal("cannot prepare %s", sqlite3_errmsg(database));
}

// The entries and lines written as rows of the template database, then loaded as the accounts'
// registers.
class SummaryFixture
{
public:
    // The order counts: the document gets the database handle and the rows are written before an
    // account is asked for its entries. Document, accounts and summary are tied together by plain
    // addresses, so a fixture has to stay where it was built.
    explicit SummaryFixture(int count)
    {
        // Sets the default locale of the whole process, so that text formatted with it does not
        // depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        database.reset();
        document.handle = database.handle();
        writeRows(count);
        QList<std::shared_ptr<TLMAccountEntry>> entries;
        QList<TLMAccount *> accountList;
        for (int a = 0; a < kAccounts; ++a) {
            auto account = std::make_shared<TLMAccount>();
            // The identities repeat what the rows hold: accountCreator 1 with accountNumber 1 or 2
            // here, typeCreator 7 with typeNumber 1 to 12 below.
            account->setIdee(QVUIIDMake(1, a + 1));
            account->setName(QStringLiteral("Account %1").arg(a + 1));
            account->setAccountsController(&document);
            account->setStartingBalance(1000);
            TLMAccountEntryTypeList types;
            for (int t = 0; t < kTypes; ++t) {
                auto type = std::make_shared<TLMAccountEntryType>();
                type->setName(QStringLiteral("Type %1").arg(t));
                type->setIdee(QVUIIDMake(7, t + 1));
                types.append(type);
            }
            account->setTypes(types);
            entries.append(account->entries());
            accountList.append(account.get());
            // The summary receives plain pointers to the accounts; this list keeps them alive as
            // long as the fixture.
            accounts.push_back(account);
        }
        // `count` covers both accounts together. Entries lost in loading would leave the summary
        // less work than the floor and flatter the ratio.
        if (entries.size() != count)
            qFatal("the registers were not loaded whole");
        summary.setEntries(entries);
        summary.setAccounts(accountList);
        summary.setDateRangeStyle(TLMAccountSummary::CustomRange);
        summary.setStartDate(dateNumberOf(kFirstDay));
        summary.setEndDate(dateNumberOf(kFirstDay.addDays(kDays - 1)));
        summary.setShowStyle(TLMAccountSummary::ShowEntries);
        summary.setGroupEntriesStyle(TLMAccountSummary::GroupByCategory);
        summary.setSubtotalPeriodStyle(TLMAccountSummary::SubtotalByMonth);
        summary.setParentCategorySubtotalsIncludeSubcategorySubtotals(true);
        report.setSummary(&summary);
        report.setDocument(&document);
        prepareFloor();
    }

    // Runs before the members are destroyed, and so before `database`, which goes last because it
    // is declared first: SQLite cannot fully close a connection that still has statements.
    ~SummaryFixture()
    {
        for (sqlite3_stmt *statement : floorStatements)
            sqlite3_finalize(statement);
    }

    // Every month's figures from SQL.
    double floor()
    {
        // Five statements for each of 24 months make 120 runs, each stepped through all its
        // groups. The sum means nothing by itself; it gives the caller a result to hold on to, so
        // that the reads cannot be optimized away.
        double sum = 0;
        for (QDate month = kFirstDay; month < kFirstDay.addDays(kDays); month = month.addMonths(1)) {
            // Both ends belong to the month: the first round binds 20220101 and 20220131.
            const int32_t first = dateNumberOf(month), last = dateNumberOf(month.addMonths(1).addDays(-1));
            for (sqlite3_stmt *statement : floorStatements) {
                sqlite3_bind_int(statement, 1, first);
                sqlite3_bind_int(statement, 2, last);
                while (sqlite3_step(statement) == SQLITE_ROW)
                    sum += sqlite3_column_double(statement, 1);
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                sqlite3_reset(statement);
            }
        }
        return sum;
    }

    BenchTemplateDatabase database;
    SummaryDocument document;
    std::vector<std::shared_ptr<TLMAccount>> accounts;
    TLMAccountSummary summary;
    TLMAccountSummaryReport report;
    std::vector<sqlite3_stmt *> floorStatements;

private:
    // Each value is worked out from the row's index, so two runs with the same count write the
    // same rows.
    void writeRows(int count)
    {
        // One transaction for all the rows; otherwise SQLite would commit after each insert, which
        // is far slower.
        BenchExecOrDie(database.handle(), "BEGIN");
        sqlite3_stmt *entry = nullptr, *line = nullptr;
        prepareOrDie(
            database.handle(),
            "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,"
            "entryFlags,categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,"
            "folderCreator,folderNumber,modifiedDate,createdDate) "
            "VALUES (1,?1,3,?2,?3,?4,?5,?6,0,?7,7,?8,?9,?10,'',2147483647,0,1,1)",
            &entry);
        prepareOrDie(
            database.handle(),
            "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
            "description,amount,exchangedAmount) VALUES (3,?1,0,?2,'',?3,?4,0)",
            &line);
        const int categories = kParentCategories * (1 + kChildrenPerParent);
        for (int i = 0; i < count; ++i) {
            // Row 3 is no deposit but a split: its amount is -(5 + 111 + 0.03) = -116.03, its
            // category 33 % 30 + 1 = 4 and its payee "Payee 21". Deposits have even indexes and
            // splits odd ones, so a split is always a debit.
            const bool deposit = i % 4 == 0, split = i % 10 == 3;
            int flags = deposit ? TLMAccountEntry::DepositFlag : TLMAccountEntry::DebitFlag;
            // The void rows end in 7 and the split rows in 3, so no entry is both.
            flags |= (i % 3 == 0 ? TLMAccountEntry::ClearedFlag : 0) |
                     (i % 5 == 1 ? TLMAccountEntry::TaxDeductibleFlag : 0) |
                     (i % 50 == 7 ? TLMAccountEntry::VoidFlag : 0) |
                     (i % 7 == 2 ? TLMAccountEntry::CheckFlag : 0) | (split ? TLMAccountEntry::SplitFlag : 0);
            const double amount = (deposit ? 1 : -1) * (5 + (i * 37) % 400 + (i % 100) / 100.0);
            const QByteArray description = QByteArray("Description ") + QByteArray::number(i % kDescriptions);
            const QByteArray payee = QByteArray("Payee ") + QByteArray::number((i * 7) % kPayees);
            sqlite3_bind_int(entry, 1, i % kAccounts + 1);
            sqlite3_bind_int(entry, 2, i + 1);
            // Spreads the rows evenly and in date order. Of 10,000 rows, row 5,000 falls on day
            // 365, which is 1 January 2023, and the last on day 729, as the division rounds down.
            sqlite3_bind_int(entry, 3, dateNumberOf(kFirstDay.addDays(qint64(i) * kDays / count)));
            sqlite3_bind_double(entry, 4, amount);
            sqlite3_bind_int(entry, 5, flags & TLMAccountEntry::CheckFlag ? 100 + i : -1);
            sqlite3_bind_int(entry, 6, flags);
            sqlite3_bind_int(entry, 7, (i * 11) % categories + 1);
            sqlite3_bind_int(entry, 8, i % kTypes + 1);
            // SQLite has to copy the text: the statement keeps its bindings after the reset, when
            // these byte arrays are gone.
            sqlite3_bind_text(entry, 9, description.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(entry, 10, payee.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(entry) != SQLITE_DONE)
                qFatal("cannot write an entry: %s", sqlite3_errmsg(database.handle()));
            sqlite3_reset(entry);
            if (!split)
                continue;
            // Two lines of the entry's amount: one of a category and description of its own, one
            // of another category that takes the entry's description.
            const double parts[] = {amount * 0.75, amount - amount * 0.75};
            for (int part = 0; part < 2; ++part) {
                // An empty QByteArray still points to an empty string, so the second line stores
                // '' and not NULL; the floor's SQL treats both alike.
                const QByteArray own =
                    part == 0 ? QByteArray("Line ") + QByteArray::number(i % 9) : QByteArray();
                sqlite3_bind_int(line, 1, i + 1);
                // The two categories lie 5 apart modulo 30 and so always differ: row 3 gives 10
                // and 15.
                sqlite3_bind_int(line, 2, (i * 13 + part * 5) % categories + 1);
                sqlite3_bind_text(line, 3, own.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(line, 4, parts[part]);
                if (sqlite3_step(line) != SQLITE_DONE)
                    qFatal("cannot write a line: %s", sqlite3_errmsg(database.handle()));
                sqlite3_reset(line);
            }
        }
        sqlite3_finalize(entry);
        sqlite3_finalize(line);
        BenchExecOrDie(database.handle(), "COMMIT");
    }

    void prepareFloor()
    {
        // The first half takes entries without bit 512 whole. The second takes the lines, each
        // under its own key or, when that is NULL or empty, its entry's; as writeRows() leaves
        // toFrom empty on lines, they count under the entry's payee. UNION ALL matters: UNION
        // would drop equal pairs of key and amount, and the sums would fall short.
        static const char *const named =
            "SELECT k, SUM(a) FROM ("
            "SELECT %1 AS k, amount AS a FROM entries WHERE date BETWEEN ?1 AND ?2 AND (entryFlags & 128)=0 "
            "AND (entryFlags & 512)=0 UNION ALL "
            "SELECT CASE WHEN s.%2 IS NULL OR s.%2='' THEN e.%1 ELSE s.%2 END, s.amount FROM entries e JOIN "
            "splitlineitems s ON s.entryCreator=e.creator AND s.entryNumber=e.number "
            "WHERE e.date BETWEEN ?1 AND ?2 AND (e.entryFlags & 128)=0) GROUP BY k";
        // Each query puts its key in column 0 and a sum in column 1, the one floor() reads; the
        // totals have no key, so a constant 0 holds the place. Types and totals need no lines,
        // since lines carry no type and add up to their entry's amount.
        const QByteArray queries[] = {
            QString::fromLatin1(named)
                .arg(QLatin1String("description"), QLatin1String("description"))
                .toUtf8(),
            QString::fromLatin1(named).arg(QLatin1String("toFrom"), QLatin1String("toFrom")).toUtf8(),
            QString::fromLatin1(named)
                .arg(QLatin1String("categoryNumber"), QLatin1String("categoryNumber"))
                .toUtf8(),
            "SELECT typeNumber, SUM(amount) FROM entries WHERE date BETWEEN ?1 AND ?2 AND (entryFlags & "
            "128)=0 "
            "GROUP BY typeNumber",
            "SELECT 0, SUM(CASE WHEN entryFlags & 2 THEN amount END), SUM(CASE WHEN entryFlags & 1 THEN "
            "amount END),"
            " SUM(CASE WHEN entryFlags & 256 THEN amount END), SUM(CASE WHEN entryFlags & 256 THEN 0 ELSE "
            "amount END),"
            " SUM(CASE WHEN entryFlags & 64 THEN amount END), SUM(CASE WHEN entryFlags & 64 THEN 0 ELSE "
            "amount END),"
            " SUM(amount) FROM entries WHERE date BETWEEN ?1 AND ?2 AND (entryFlags & 128)=0",
        };
        // Prepared once and kept for all rounds, so the floor's time holds no SQL compiling.
        for (const QByteArray &sql : queries) {
            sqlite3_stmt *statement = nullptr;
            prepareOrDie(database.handle(), sql.constData(), &statement);
            floorStatements.push_back(statement);
        }
    }
};

// The fixture is built outside the compared callbacks, so neither side pays for writing or loading
// the rows. Both then work on the same data, round after round.
void BM_SummaryReport(benchmark::State &state)
{
    SummaryFixture fixture(int(state.range(0)));
    BenchRatio::compare(
        state, [] {}, [&] { benchmark::DoNotOptimize(fixture.floor()); },
        [&] {
            fixture.report.refresh();
            benchmark::DoNotOptimize(fixture.report.summaryData().size());
        });
    state.counters["rows"] = double(fixture.report.summaryData().size());
}

} // namespace

BENCHMARK(BM_SummaryReport)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

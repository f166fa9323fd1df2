// The reminder sheet with 10,000 and 100,000 due occurrences of 100 daily schedules, against what
// the same work costs done plainly in the same run:
//   - Populate: the due list worked out, the list filled and its rows painted. Floor: a plain
//     QTableView over a std::vector model of as many rows, reset and painted.
//   - OK committing every occurrence: the entries made, the occurrences recorded on their
//     schedules, everything written in one savepoint, the sheet closed and the register refreshed.
//     Floor: the same entry rows and committed rows inserted with prepared SQLite statements in one
//     transaction, in a copy of the document's database.
// Goals: at most 3× each floor, and 100,000 at most 12× the time of 10,000.
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchOpenWindow.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMPreferences.h"
#include "schedules/TLMScheduleReminderSheet.h"
#include "store/document/TLMAccountsDocument.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// The seeded schedules, the start date and the floor's numbering are all worked out from this, so
// a count should be a multiple of it: 10,000 gives 100 days of 100 schedules, 100,000 gives 1,000
// days.
constexpr int scheduleCount = 100;

// The floor's table: dated amounts and payees in the list's eight columns.
struct PlainReminderRow
{
    // The day as a yyyymmdd integer, for example 20260115.
    int32_t date;
    double amount;
};

class PlainReminderModel : public QAbstractTableModel
{
public:
    std::vector<PlainReminderRow> rows;
    // Takes the rows by value so that the caller can move its vector in. The swap has to stay
    // between the begin and end calls: that is how an attached view learns that its old indexes no
    // longer hold.
    void reset(std::vector<PlainReminderRow> replacement)
    {
        beginResetModel();
        rows = std::move(replacement);
        endResetModel();
    }
    // A valid parent gets no rows because the table is flat; Qt's models expect this of cells
    // without children.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 8; }
    // Builds each cell when the view asks for it, and formats the amount anew each time, so -3
    // becomes "-3.00". The row is not range-checked: indexes must come from this model as it
    // stands now.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const PlainReminderRow &row = rows[size_t(index.row())];
        switch (index.column()) {
        case 1:
            return row.date;
        case 3:
            return QStringLiteral("Payee");
        case 7:
            return QString::number(row.amount, 'f', 2);
        default:
            return QString();
        }
    }
};

// Renders at the viewport's own size, so the cost follows the rows in view and not the length of
// the list. The fill comes first because a new QImage holds uninitialised pixels.
QImage paint(QWidget *viewport)
{
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    viewport->render(&image);
    return image;
}

// Packs a date into decimal digits, so 7 March 2026 becomes 20260307. Such numbers sort in
// calendar order, but subtracting them does not give days; day arithmetic must be done on the
// QDate beforehand.
int32_t number(const QDate &date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// A document whose account holds 100 daily schedules with `count` occurrences due up to today
// among them, opened with its window on that account.
struct ReminderDocument
{
    // Declared first so that it is destroyed last: the package and the working database lie in
    // this folder, and the document is released before they are removed.
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    // Borrowed from the document and not deleted here. It stays null when any step of the
    // constructor fails, which is what callers test.
    TLMAccountsDocumentController *window = nullptr;

    // Builds the package, seeds its database through SQLite directly, and only then opens it as a
    // document. A failure returns early with `window` still null.
    explicit ReminderDocument(int count)
    {
        TLMPreferences::sharedPreferences()->setScheduleLookAheadType(3);
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
        // Set before the document is opened, as the cast to this controller class further down
        // depends on it.
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &name) { return std::make_unique<TLMAccountsDocumentController>(name); });
        const QString package = folder.filePath(QStringLiteral("Bench.tlaccounts"));
        if (!TLMAccountsDocument::createAccountsPackageAtPath(package))
            return;
        sqlite3 *database = nullptr;
        sqlite3_open(QFile::encodeName(QDir(package).filePath(QStringLiteral("Accounts.db"))).constData(),
                     &database);
        // Today counts as a due day, hence the minus one. For 10,000 occurrences the start is 99
        // days back, giving 100 days for each of 100 schedules; for 100,000 it is 999 days back.
        const int32_t start = number(QDate::currentDate().addDays(-(count / scheduleCount - 1)));
        // The recursive query counts i from 1 to 100, so the schedules are numbered 300001 to
        // 300100, the numbers the floor of BM_ReminderOK refers to. Amounts run from -1 to -9: i =
        // 1 gives -2 and i = 9 gives -1.
        const QByteArray sql =
            QStringLiteral(
                "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,"
                "checkNumber,entryFlags,categoryCreator,categoryNumber,typeCreator,typeNumber,toFrom,"
                "linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,modifiedDate,"
                "userModifiedDate,repeatIntervalType,repeatInterval,customIntervalType,"
                "customIntervalQualifier,customIntervalData,repeatUntilType,repeatUntil,"
                "alternateDayStyle) SELECT 0,10001,0,300000 + i,%2,-(i % 9) - 1,0,1,0,0,0,0,"
                "'Payee ' || i,2147483647,0,0,0,0,1,1,10,1,1,1,1,0 FROM n;")
                .arg(scheduleCount)
                .arg(start)
                .toUtf8();
        sqlite3_exec(database, sql.constData(), nullptr, nullptr, nullptr);
        // Closed before the package is read, so this connection holds nothing while the document
        // opens.
        sqlite3_close(database);
        document =
            BenchReadPackageWithWindow(package, folder.filePath(QStringLiteral("Bench.working.db")), 60000);
        if (!document)
            return;
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        if (!window)
            return;
        window->selectAccount(document->accounts().first().get(), {});
        // No reminder comes by itself while the benchmark runs.
        window->reminderAccountPreferences()->setScheduleReminderIntervalStyle(100);
        window->reminderDidClose();
    }
    // Null both when the window did not open and when its reminder is not of this class.
    TLMScheduleReminderSheet *sheet() const
    {
        return window ? dynamic_cast<TLMScheduleReminderSheet *>(window->scheduleReminder()) : nullptr;
    }
    // Looks the list up by object name and uses the sheet unchecked, so call it only once sheet()
    // has returned non-null.
    QTableView *list() const
    {
        return sheet()->findChild<QTableView *>(QStringLiteral("scheduleReminderList"));
    }
};

void BM_ReminderPopulate(benchmark::State &state)
{
    const int count = int(state.range(0));
    ReminderDocument reminder(count);
    if (!reminder.sheet()) {
        state.SkipWithError("the document did not open");
        return;
    }
    // Sized and shown before the plain view copies the list's size below, so that both sides paint
    // the same area.
    reminder.sheet()->resize(760, 420);
    reminder.sheet()->show();
    QTableView plainView;
    PlainReminderModel plainModel;
    plainView.setModel(&plainModel);
    plainView.resize(reminder.list()->size());
    plainView.show();
    BenchRatio::compare(
        state, [] {},
        [&] {
            std::vector<PlainReminderRow> rows(static_cast<size_t>(count));
            // The day stays within 1 to 28, from 20260101 to 20260128, and the amounts within -1
            // to -9 like the seeded ones.
            for (int i = 0; i < count; ++i)
                rows[size_t(i)] = {20260101 + i % 28, -double(i % 9) - 1};
            plainModel.reset(std::move(rows));
            benchmark::DoNotOptimize(paint(plainView.viewport()));
        },
        [&] {
            // The same sheet is filled again in each round, so one document serves the whole run
            // and the setup step is empty.
            reminder.sheet()->ScheduleReminderSheet_Populate();
            benchmark::DoNotOptimize(paint(reminder.list()->viewport()));
        });
    // Should equal the benchmark's argument; another number means that the two sides handled
    // different amounts of work.
    state.counters["rows"] = double(reminder.sheet()->reminderList().entries().size());
    reminder.sheet()->hide();
}

void BM_ReminderOK(benchmark::State &state)
{
    const int count = int(state.range(0));
    std::unique_ptr<ReminderDocument> reminder;
    std::unique_ptr<bench::PlainDatabase> plain;
    int32_t round = 0;
    // Committing uses up the due occurrences, so each round needs a new document. The old copy is
    // dropped first: if the new document does not open, `plain` stays null and the floor returns
    // at once.
    const auto prepare = [&] {
        plain.reset();
        reminder = std::make_unique<ReminderDocument>(count);
        if (reminder->window) {
            // Taken before OK runs, so the floor's inserts start from the seeded rows and not from
            // a document already committed.
            plain = std::make_unique<bench::PlainDatabase>(reminder->document->database());
            reminder->window->Schedule_ScheduledEntries();
        }
        ++round;
    };
    const auto plainInserts = [&] {
        if (!plain)
            return;
        std::vector<int> rows(static_cast<size_t>(count));
        std::iota(rows.begin(), rows.end(), 0);
        // One transaction spans both inserts; outside one, SQLite would commit after each single
        // row and the floor would be far too slow to compare with.
        plain->inTransaction([&] {
            plain->eachStep(
                "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
                "toFrom,folderCreator,folderNumber,modifiedDate,userModifiedDate,createdDate) VALUES "
                "(0,10001,0,?,?,?,33,?,2147483647,0,?,?,?)",
                rows, [](sqlite3_stmt *statement, int i) {
                    sqlite3_bind_int(statement, 1, 500000 + i);
                    // A plain integer that goes up by one per hundred rows: i = 250 gives
                    // 20260103.
                    sqlite3_bind_int(statement, 2, 20260101 + i / scheduleCount);
                    sqlite3_bind_double(statement, 3, -double(i % 9) - 1);
                    // The literal outlives the statement, so SQLite need not copy it.
                    sqlite3_bind_text(statement, 4, "Payee", -1, SQLITE_STATIC);
                    for (int column = 5; column <= 7; ++column)
                        sqlite3_bind_double(statement, column, 1e8);
                });
            // Without a column list the values must follow the table's own column order. Row 250
            // ties schedule 300051 to entry 500250 on 20260103, the number and date its entry was
            // given above.
            plain->eachStep("INSERT INTO schedulecommittedentries VALUES (0,?,0,?,2147483647,0,?)", rows,
                            [](sqlite3_stmt *statement, int i) {
                                sqlite3_bind_int(statement, 1, 300001 + i % scheduleCount);
                                sqlite3_bind_int(statement, 2, 500000 + i);
                                sqlite3_bind_int(statement, 3, 20260101 + i / scheduleCount);
                            });
        });
    };
    BenchRatio::compareElapsed(state, prepare, plainInserts, [&] {
        if (reminder && reminder->sheet())
            reminder->sheet()->ScheduleReminderSheet_OK();
    });
    // Read from the last round's document, since each earlier one was replaced in `prepare`.
    if (reminder && reminder->window)
        state.counters["entries"] = double(reminder->document->accounts().first()->entries().size());
    benchmark::DoNotOptimize(round);
    reminder.reset();
    plain.reset();
}

} // namespace

BENCHMARK(BM_ReminderPopulate)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The iterations are fixed and few because each one builds and opens a whole document.
BENCHMARK(BM_ReminderOK)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}

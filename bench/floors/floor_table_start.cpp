// The floor of the whole start: a plain Qt program that reads every entry of a package's database
// through the SQLite C API into plain structs, in date order with running balances, and shows them
// in a QTableView in a window. Once the table has painted rows it writes "rows painted" to its
// standard error, the line the start benchmark waits for, and goes on until it is ended.
//
// Usage: floor_table_start <Accounts.db>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QTableView>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Loads the whole entries table into memory before a window exists, then lets Qt's view pull cell
// texts from it on demand. readEntries closes the database before it returns, and its vector is
// moved into EntriesModel, so painting never touches SQLite. Table reports the first paint that
// had rows to show, and main connects the pieces and runs the event loop.
struct Entry
{
    // Year, month and day packed into one integer as yyyymmdd, so sorting by number sorts by day.
    int date = 0;
    long long checkNumber = 0;
    std::string toFrom;
    std::string description;
    double amount = 0;
    double balance = 0;
};

std::vector<Entry> readEntries(const char *path)
{
    std::vector<Entry> entries;
    sqlite3 *database = nullptr;
    if (sqlite3_open_v2(path, &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::exit(1);
    }
    sqlite3_stmt *statement = nullptr;
    // The rowid settles the order of entries that share a date, so the running balances do not
    // depend on how SQLite happens to visit them.
    sqlite3_prepare_v2(database,
                       "SELECT date,checkNumber,toFrom,description,amount FROM entries ORDER BY date,rowid",
                       -1, &statement, nullptr);
    double balance = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Entry entry;
        entry.date = sqlite3_column_int(statement, 0);
        entry.checkNumber = sqlite3_column_int64(statement, 1);
        // A NULL column comes back as a null pointer, which std::string must not be built from, so
        // the text then stays empty. The copy is needed because SQLite's pointer does not outlive
        // the next step.
        if (const auto *text = sqlite3_column_text(statement, 2))
            entry.toFrom = reinterpret_cast<const char *>(text);
        if (const auto *text = sqlite3_column_text(statement, 3))
            entry.description = reinterpret_cast<const char *>(text);
        entry.amount = sqlite3_column_double(statement, 4);
        // Amounts of 100 and then -30 give balances of 100 and 70; a NULL amount reads as 0 and
        // leaves the balance unchanged.
        balance += entry.amount;
        entry.balance = balance;
        entries.push_back(std::move(entry));
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return entries;
}

class EntriesModel : public QAbstractTableModel
{
public:
    explicit EntriesModel(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    int rowCount(const QModelIndex &parent) const override
    {
        // A valid parent is a cell, and the cells of a flat table have no children.
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 6; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const Entry &entry = m_entries[size_t(index.row())];
        switch (index.column()) {
        case 0:
            // 20200315 gives 3 for the month, 15 for the day and 2020 for the year, shown as
            // 3/15/2020.
            return QStringLiteral("%1/%2/%3")
                .arg(entry.date / 100 % 100)
                .arg(entry.date % 100)
                .arg(entry.date / 10000);
        case 1:
            return entry.checkNumber ? QString::number(entry.checkNumber) : QString();
        case 2:
            return QString::fromStdString(entry.toFrom);
        case 3:
            return QString::fromStdString(entry.description);
        case 4:
            return QString::number(entry.amount, 'f', 2);
        default:
            return QString::number(entry.balance, 'f', 2);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The titles follow the column order of data(), and their number must match columnCount,
        // as the section is used as an index unchecked.
        static const char *const titles[] = {"Date", "Number", "To/From", "Description", "Amount", "Balance"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return QString::fromLatin1(titles[section]);
    }

private:
    std::vector<Entry> m_entries;
};

class Table : public QTableView
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        // Checked after the base class has painted, so the line is not written ahead of the rows;
        // a table without entries never writes it.
        if (!m_told && model() && model()->rowCount() > 0) {
            m_told = true;
            std::fputs("rows painted\n", stderr);
            std::fflush(stderr);
        }
    }

private:
    bool m_told = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // QApplication has by now taken Qt's own options out of argc and argv, so the path is the
    // first argument left.
    if (argc < 2) {
        std::fputs("usage: floor_table_start <Accounts.db>\n", stderr);
        return 2;
    }
    EntriesModel model(readEntries(argv[1]));
    // Declared after the model, so it is destroyed first; setModel does not take ownership.
    Table table;
    table.verticalHeader()->setDefaultSectionSize(18);
    // Fixed heights spare the header from measuring rows; at 18 pixels each, fewer than 39 fit in
    // the window.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->hide();
    table.setModel(&model);
    table.resize(1000, 700);
    table.show();
    return application.exec();
}

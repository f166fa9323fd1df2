// The To box of the import preview's open debit sheet over an account of 10,000 and 100,000 entries
// with as many distinct payees, on the offscreen platform; the counter "ratio" is the sheet's time
// over the floor's, both timed in the same run:
// - one keystroke that matches (the list filtered and completed, its visible rows repainted),
//   against a QCompleter over a QStringListModel of the same names fed the same key (goal: at
//   most 2);
// - the confirmed replace of one spelling held by 1,000 of the entries (the account's rows written
//   in one write guard, the preview and the sheet respelt), against raw SQLite UPDATEs of the same
//   rows in one transaction on a copy of the same database (goal: at most 3).
// Each should take at most 12 times as long at 100,000 entries as at 10,000.
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "entries/TLMEntryCompletionServices.h"
#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "importpreview/TLMImportEntrySheet.h"
#include "importpreview/TLMImportPreviewController.h"
#include "interchange/TLMImport.h"
#include "model/accounts/TLMAccount.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/comboboxes/TLMEntryDetailComboBox.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QRandomGenerator>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Every thousandth part of the account pays ACME, the spelling the replace rounds flip.
constexpr int variantRows = 1000;

// The generator has a fixed seed, so each call draws the same sequence and the shorter list equals
// the start of the longer one. The index at the end keeps the names distinct even when the random
// parts repeat, as in "Baranlin Market 0" and "Baranlin Market 730".
QStringList payeeNames(int count)
{
    static const char *const starts[] = {"Ba", "Co", "De", "Fa", "Ga", "Ha", "Jo", "Ka", "Lu",  "Ma",
                                         "Ne", "Po", "Ri", "Sa", "Te", "Vi", "Wa", "Ze", "Bro", "Cla"};
    static const char *const middles[] = {"ran", "lin", "mor", "ves", "tal",
                                          "dor", "ber", "kin", "son", "wel"};
    static const char *const kinds[] = {"Market",   "Bakery", "Garage", "Pharmacy",  "Books",
                                        "Hardware", "Cafe",   "Dental", "Insurance", "Florist"};
    QRandomGenerator random(7);
    QStringList names;
    names.reserve(count);
    for (int index = 0; index < count; ++index)
        names.append(
            QStringLiteral("%1%2%3 %4 %5")
                .arg(QLatin1String(starts[random.bounded(20)]), QLatin1String(middles[random.bounded(10)]),
                     QLatin1String(middles[random.bounded(10)]), QLatin1String(kinds[random.bounded(10)]))
                .arg(index));
    return names;
}

// The step grows with the account, so both sizes hold exactly 1,000 variant rows: 10,000 / 1,000
// marks each tenth row and 100,000 / 1,000 each hundredth. The count must be at least 1,000, or
// the step is 0 and the remainder divides by zero.
bool isVariantRow(int i, int count)
{
    return i % (count / variantRows) == 0;
}

// The preview's reader: two debits to import.
struct SheetImport : TLMImport
{
    // Nothing needs parsing here: the records from twoDebits() go straight to Import_Init.
    QVariantMap parse() override { return {}; }
    QString sourceName() const override { return QStringLiteral("bench.qif"); }
    void setSourceName(const QString &) override {}
    int32_t importAccount() const override { return -1; }
    QVariantList categories() const override { return {}; }
    bool findDuplicates() const override { return false; }
    void setFindDuplicates(bool) override {}
    int32_t findDuplicatesStyle() const override { return 0; }
    void setFindDuplicatesStyle(int32_t) override {}
    int32_t findDuplicatesCompareTo() const override { return 0; }
    void setFindDuplicatesCompareTo(int32_t) override {}
};

// Both records are negative and not deposits (-10 on 20240101, -11 on 20240102), so whichever
// entry the preview lists first opens the debit sheet.
QVariantMap twoDebits()
{
    QVariantList records;
    for (int i = 0; i < 2; ++i)
        records.append(QVariantMap{{TLMImportDateKey, int32_t(20240101 + i)},
                                   {TLMImportAmountKey, -10.0 - i},
                                   {TLMImportIsDepositKey, false},
                                   {TLMImportToFromKey, QStringLiteral("Opening %1").arg(i)}});
    return {{TLMImportEntriesKey, records}, {TLMImportAccountsKey, QVariantList()}};
}

// A document whose account holds `count` entries of distinct payees (1,000 of them ACME), a copy of
// its database for the floor, and the preview with its debit sheet open.
struct OpenSheet
{
    // Members are destroyed in reverse order, so the folder, declared near the top, outlives the
    // document whose database file lies in it.
    QStringList names;
    QTemporaryDir folder;
    sqlite3 *plain = nullptr;
    TLMAccountsDocument document;
    SheetImport reader;
    std::unique_ptr<TLMImportPreviewController> controller;
    TLMImportEntrySheet *sheet = nullptr;
    // Entry numbers of the ACME rows, gathered while filling, so that the floor can update exactly
    // those rows by key.
    std::vector<int> variantNumbers;
    QWidget floorWindow;
    QLineEdit *floorField = nullptr;
    QStringListModel floorModel;
    QCompleter floorCompleter;

    // The order matters: fill the database and close it, copy it for the floor, and only then load
    // the document, so both sides start from the same rows.
    explicit OpenSheet(int count) : names(payeeNames(count)), floorField(new QLineEdit(&floorWindow))
    {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("Accounts.db"));
        sqlite3 *raw = nullptr;
        if (!TLMCopyTemplateDatabaseToPath(path) ||
            QVsqlite3_open_v2(path, &raw, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot make the benchmark's database");
        // The transaction opened here stays open until the COMMIT after the loop. Without it each
        // insert would commit by itself, which is far slower at 100,000 rows. Creator 0 and number
        // 10001 are what the entries below refer to.
        sqlite3_exec(
            raw, "BEGIN;INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);",
            nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                           "entryFlags,folderCreator,toFrom,description,modifiedDate) VALUES "
                           "(0,10001,0,?,20200101,-10,1,2147483647,?,'',5)",
                           -1, &insert, nullptr);
        for (int i = 0; i < count; ++i) {
            const QByteArray payee = isVariantRow(i, count) ? QByteArray("ACME") : names.at(i).toUtf8();
            sqlite3_bind_int(insert, 1, 100000 + i);
            // SQLite takes its own copy of the text, because the binding outlasts the payee's
            // bytes, which go at the end of each pass.
            sqlite3_bind_text(insert, 2, payee.constData(), int(payee.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                qFatal("cannot fill the benchmark's database");
            // A statement that has been stepped must be reset before new values can be bound for
            // the next row.
            sqlite3_reset(insert);
            if (isVariantRow(i, count))
                variantNumbers.push_back(100000 + i);
        }
        // Finalized before the close below, since SQLite refuses to close a connection that still
        // has statements.
        sqlite3_finalize(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        std::ignore = QVsqlite3_close(raw);
        const QString plainPath = QDir(folder.path()).filePath(QStringLiteral("Plain.db"));
        // Copied only after the commit and the close, so the file holds all the rows. QFile::copy
        // does not overwrite, which is no hindrance in a fresh temporary folder.
        if (!QFile::copy(path, plainPath) ||
            QVsqlite3_open_v2(plainPath, &plain, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot copy the benchmark's database");

        document.setWorkingDatabasePath(path);
        document.setAuthenticated(true);
        if (!document.loadAccountsData() || document.accounts().isEmpty())
            qFatal("cannot load the benchmark's document");
        TLMAccount &account = *document.accounts().first();
        // The To box lists every payee of the account.
        account.setToFromStyle(0);
        controller = std::make_unique<TLMImportPreviewController>(reader, document, account);
        controller->preview().Import_Init(twoDebits());
        controller->import_Window()->resize(900, 520);
        controller->import_Window()->show();
        controller->showEntries();
        // The change command works on the selected entry, so the selection comes first; the sheet
        // it opens is then fetched from the controller.
        controller->importEntries_OutlineViewController()->selectEntry(
            controller->preview().entries().first().get());
        controller->ImportEntry_Change();
        sheet = controller->debitSheet();
        // Qt gives keyboard focus only within the active window, so the sheet is activated
        // explicitly and the pending events are handled before anything is typed.
        QApplication::setActiveWindow(sheet);
        QCoreApplication::processEvents();

        floorModel.setStringList(names);
        floorCompleter.setModel(&floorModel);
        floorCompleter.setCaseSensitivity(Qt::CaseInsensitive);
        // The names are in random order. Declaring them sorted would let the completer search by
        // halves and miss matches.
        floorCompleter.setModelSorting(QCompleter::UnsortedModel);
        floorCompleter.setCompletionMode(QCompleter::PopupCompletion);
        floorField->setCompleter(&floorCompleter);
        floorWindow.resize(400, 300);
        floorWindow.show();
    }
    // The controller was built on references to the reader, the document and its account, so it
    // goes first, while they still exist. The floor's connection is closed before the folder
    // removes its file.
    ~OpenSheet()
    {
        controller.reset();
        std::ignore = QVsqlite3_close(plain);
    }
};

// Sheets are kept per entry count, so both benchmarks share one costly setup for each size. What
// one leaves behind, such as an open pop-up or a changed spelling, the next one finds.
std::map<int, std::unique_ptr<OpenSheet>> madeSheets;

OpenSheet &openSheet(int count)
{
    auto &made = madeSheets[count];
    if (!made)
        made = std::make_unique<OpenSheet>(count);
    return *made;
}

// Keys go where the window system sends them: to an open pop-up first.
void typeInto(QWidget *field, const QString &text)
{
    // The pop-up is looked up again for each character, since a key may open or close one.
    for (const QChar character : text) {
        QWidget *popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : field, character.toLatin1());
    }
}

void closePopups()
{
    // Hiding a pop-up takes it off Qt's stack, so the next pass finds the one beneath it, until
    // none is left.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->hide();
    QCoreApplication::processEvents();
}

// Five characters are typed untimed and only the sixth is timed. For "baranlin market 5000" these
// are "baran" and "l".
void BM_MatchingKeystroke(benchmark::State &state)
{
    OpenSheet &s = openSheet(int(state.range(0)));
    const QString name = s.names.at(s.names.size() / 2).toLower();
    const QString before = name.left(5);
    const QString key = name.mid(5, 1);
    QVComboBox *box = s.sheet->Payee_Box();
    QListView *list = box->cell()->tableView();
    auto round = std::make_shared<int>(0);
    BenchRatio::compare(
        state,
        [&, round] {
            closePopups();
            // Even rounds prepare the floor's field and odd rounds the sheet's box, because only
            // one window can be active at a time. This relies on the setup running before each
            // timed side, the floor's first. The counter sits behind a shared pointer so that
            // copies of the lambda share it.
            if ((*round)++ % 2 == 0) {
                QApplication::setActiveWindow(&s.floorWindow);
                s.floorField->setText(QString());
                s.floorField->setFocus();
                typeInto(s.floorField, before);
            } else {
                QApplication::setActiveWindow(s.sheet);
                box->setText(QString());
                box->setFocus();
                typeInto(box, before);
            }
        },
        [&] {
            typeInto(s.floorField, key);
            // repaint() draws at once instead of leaving it to the event loop, so the painting
            // falls within the timed part.
            s.floorCompleter.popup()->viewport()->repaint();
        },
        [&] {
            typeInto(box, key);
            list->viewport()->repaint();
        });
    closePopups();
}

void BM_ConfirmedReplace(benchmark::State &state)
{
    OpenSheet &s = openSheet(int(state.range(0)));
    // The runner answers each alert with 0 at once, so no round waits for a user.
    TLMEntryDetailCaseVariants::setAlertRunner([](QVAlert &) -> qint64 { return 0; });
    auto *box = static_cast<TLMEntryDetailComboBox *>(s.sheet->Payee_Box());
    int round = 0;
    // Round 0 writes "Acme" over the stored "ACME", round 1 writes "ACME" again, and so on, so
    // each round really changes the text.
    const auto spelling = [&] { return round % 2 ? QStringLiteral("ACME") : QStringLiteral("Acme"); };
    BenchRatio::compare(
        state, [] { closePopups(); },
        [&] {
            const QByteArray text = spelling().toUtf8();
            sqlite3_exec(s.plain, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt *update = nullptr;
            sqlite3_prepare_v2(s.plain,
                               "UPDATE entries SET toFrom=?,modifiedDate=? WHERE creator=? AND number=?", -1,
                               &update, nullptr);
            for (int number : s.variantNumbers) {
                sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                // The date moves with the round too: 1000 in round 0, 1001 in round 1.
                sqlite3_bind_double(update, 2, 1000.0 + round);
                sqlite3_bind_int(update, 3, 0);
                sqlite3_bind_int(update, 4, number);
                if (sqlite3_step(update) != SQLITE_DONE)
                    qFatal("the plain update failed");
                sqlite3_reset(update);
            }
            sqlite3_finalize(update);
            sqlite3_exec(s.plain, "COMMIT", nullptr, nullptr, nullptr);
        },
        [&] {
            // The box gets the new spelling first, then the sheet is told of the replacement by a
            // direct call, with no typing in the measured time.
            box->setText(spelling());
            s.sheet->entryDetailComboBoxCellDidReplaceWithString(box->entryDetailCell(), spelling());
            // Advanced only here, after the sheet's side, so the floor before it wrote the same
            // spelling.
            ++round;
        });
    // The runner is static and would otherwise stay in force after this benchmark.
    TLMEntryDetailCaseVariants::setAlertRunner(nullptr);
}

} // namespace

// The argument is the number of entries (and payees) in the account.
BENCHMARK(BM_MatchingKeystroke)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// The iteration count is fixed, so the library does not choose its own. With manual time it
// reports the times handed to it, not the whole loop, which would mix floor and sheet.
BENCHMARK(BM_ConfirmedReplace)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The callback destroys the sheets explicitly. Left to static destruction, their widgets would
    // go only after main returns, too late for Qt, whose widgets need a living QApplication.
    return BenchRunOffscreen(argc, argv, {}, [] { madeSheets.clear(); });
}

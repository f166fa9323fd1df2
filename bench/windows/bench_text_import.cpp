// Reading a comma-separated bank file and opening the options window on it, over generated files of
// eight columns (date, check number, description, payee, amount, category, split-group identifier,
// notes) in which one row in ten belongs to a split group of three. The counter "ratio" is the
// program's time over its floor's, measured in the same run; goals:
// - reading (decode, refuse a NUL, split, records with their digests and split groups): at most 3×
//   a minimal splitter of the same bytes into plain structs with the SHA-1 of each row;
// - opening the options window (the reader of the file, its pop-ups and rows, the first paint): at
//   most 3× a plain QTableView over a std::vector model of the same rows, shown and painted;
// - both at 100,000 rows at most 12× their time at 10,000.
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "importpreview/TLMTextImportController.h"
#include "interchange/TLMImportFile.h"
#include "interchange/text/TLMTextImport.h"
#include "model/accounts/TLMAccount.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractTableModel>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>

#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const QList<int> layout{20, 10, 30, 60, 0, 100, -20, 110};

QByteArray makeFile(qsizetype rows)
{
    QByteArray file = "Date,Number,Description,Payee,Amount,Category,Group,Notes\n";
    file.reserve(rows * 80);
    for (qsizetype row = 0; row < rows; ++row) {
        // Rows 0 to 2 of every thirty make one group: one row in ten is part of a split.
        const bool grouped = row % 30 < 3;
        file += QByteArray::number(row % 12 + 1) + '/' + QByteArray::number(row % 28 + 1) + "/2024,";
        file += QByteArray::number(1000 + row) + ',';
        file += "\"Purchase, item " + QByteArray::number(row % 97) + "\",";
        file += "Payee " + QByteArray::number(row % 311) + ',';
        file += '-' + QByteArray::number(row % 500) + '.' + QByteArray::number(10 + row % 90) + ',';
        file += "Food:Groceries,";
        file += grouped ? QByteArray::number(row / 30) : QByteArray();
        file += ",note " + QByteArray::number(row) + '\n';
    }
    return file;
}

// The floor's row: its fields and the digest of its text.
struct PlainRow
{
    std::vector<std::string> fields;
    QByteArray digest;
};

// The least any reader does with the bytes: split at commas and line ends, honouring quotes, and
// digest each row.
std::vector<PlainRow> plainRead(const QByteArray &file)
{
    std::vector<PlainRow> rows;
    PlainRow row;
    std::string field;
    bool quoted = false;
    qsizetype rowStart = 0;
    const char *bytes = file.constData();
    for (qsizetype i = 0; i < file.size(); ++i) {
        const char c = bytes[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            row.fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' && !quoted) {
            row.fields.push_back(std::move(field));
            field.clear();
            row.digest = QCryptographicHash::hash(QByteArrayView(bytes + rowStart, i - rowStart),
                                                  QCryptographicHash::Sha1);
            rows.push_back(std::move(row));
            row = {};
            rowStart = i + 1;
        } else {
            field += c;
        }
    }
    return rows;
}

QVariantList importRead(const QByteArray &file)
{
    QString text;
    if (!QVStringEncoding::decode(file, QVUTF8StringEncoding, &text))
        return {};
    TLMImportFileRefusal refusal;
    const std::optional<QString> checked =
        TLMCheckImportText(std::move(text), QStringLiteral("bench.csv"), &refusal);
    TLMTextImport reader;
    reader.setDataLayout(layout);
    reader.setSkipFirstRows(1);
    reader.initWithString(*checked);
    return reader.parse().value(TLMImportEntriesKey).toList();
}

void BM_ReadText(benchmark::State &state)
{
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    const qsizetype rows = state.range(0);
    const QByteArray file = makeFile(rows);
    // Both must read every row: the program's groups hold the rows of three.
    qsizetype read = 0;
    for (const QVariant &entry : importRead(file))
        read += 1 + entry.toMap().value(TLMImportSplitsKey).toList().size();
    if (read != rows || qsizetype(plainRead(file).size()) != rows + 1) {
        state.SkipWithError("the reader and the floor read different rows");
        return;
    }
    BenchRatio::compare(
        state, [] {}, [&] { benchmark::DoNotOptimize(plainRead(file)); },
        [&] { benchmark::DoNotOptimize(importRead(file)); });
}

QImage paint(QWidget &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    return image;
}

// The floor's model: the split rows in a vector, each cell looked up on demand.
class PlainModel : public QAbstractTableModel
{
public:
    std::vector<QStringList> rows;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 9; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (index.column() == 0)
            return QString::number(index.row() + 1);
        return rows[size_t(index.row())].value(index.column() - 1);
    }
};

std::unique_ptr<TLMTextImportController> controller;
std::unique_ptr<TLMAccount> account;

void BM_OpenOptionsWindow(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(makeFile(state.range(0))) < 0) {
            state.SkipWithError("the file cannot be written");
            return;
        }
    }
    if (!controller) {
        controller = std::make_unique<TLMTextImportController>();
        account = std::make_unique<TLMAccount>();
        controller->setAccount(account.get());
    }
    std::unique_ptr<QTableView> table;
    std::unique_ptr<PlainModel> model;
    BenchRatio::compareElapsed(
        state,
        [&] {
            controller->importOptions_Window()->hide();
            table.reset();
            model.reset();
        },
        [&] {
            // The floor reads the same file into plain rows, then shows and paints them.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            QString text;
            std::ignore = QVStringEncoding::decode(file.readAll(), QVUTF8StringEncoding, &text);
            model = std::make_unique<PlainModel>();
            for (QStringView line : QStringView(text).split(u'\n'))
                model->rows.push_back(line.toString().split(u','));
            table = std::make_unique<QTableView>();
            table->setModel(model.get());
            table->resize(600, 300);
            table->show();
            benchmark::DoNotOptimize(paint(*table));
        },
        [&] {
            if (!controller->ImportOptions_InitWithFile(path, TLMTextImport::CommaSeparated,
                                                        QVUTF8StringEncoding))
                return;
            ZARNWindow *window = controller->importOptions_Window();
            window->show();
            benchmark::DoNotOptimize(paint(*window));
        });
}

} // namespace

BENCHMARK(BM_ReadText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity();
BENCHMARK(BM_OpenOptionsWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv, {}, [] {
        controller.reset();
        account.reset();
    });
}

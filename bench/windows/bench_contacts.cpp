// The contacts picker with 10,000 and 100,000 cards of one address each, against what the same work
// costs done plainly in the same run:
//   - Building the list, reading the card file included, and showing it. Floor: the same file read
//     line by line with QFile, each line split at ":" and ";", and the sort strings sorted with
//     std::sort and a case-insensitive QString::compare.
//   - One keystroke that narrows the search ("sm" to "smi"), the table's reload included. Floor: a
//     loop of case-insensitive QString::contains over the same names and addresses.
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"
#include "contacts/QVContactsController.h"
#include "platform/QVUserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const char *const lastNames[] = {"Smith",  "Jones",  "Brown",  "Smithers",
                                 "Taylor", "Miller", "Wilson", "Moore"};
const char *const streets[] = {"Main St", "Oak Ave", "Elm St", "Pine Rd", "Cedar Ln"};

struct Cards
{
    QTemporaryDir folder;
    QString path;
    std::vector<QString> names;
    std::vector<QString> addresses;
};

std::unique_ptr<Cards> writeCards(int count)
{
    auto cards = std::make_unique<Cards>();
    cards->path = cards->folder.filePath(QStringLiteral("people.vcf"));
    QFile file(cards->path);
    file.open(QIODevice::WriteOnly);
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const QString last = QStringLiteral("%1%2").arg(QLatin1String(lastNames[i % 8])).arg(i / 8);
        const QString first = QStringLiteral("Pat%1").arg(i % 97);
        const QString street = QStringLiteral("%1 %2").arg(i % 900 + 1).arg(QLatin1String(streets[i % 5]));
        const QString city = QStringLiteral("Springfield IL %1").arg(60000 + i % 1000);
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last.toUtf8() + ";" + first.toUtf8() + ";;;\r\nADR:;;" +
                 street.toUtf8() + ";Springfield;IL;" + QByteArray::number(60000 + i % 1000) +
                 ";\r\nEND:VCARD\r\n";
        cards->names.push_back(last + u' ' + first);
        cards->addresses.push_back(street + u'\n' + city);
    }
    file.write(bytes);
    return cards;
}

std::vector<QString> plainSortStrings(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    std::vector<QString> sortStrings;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList parts = line.split(u':');
        if (parts.size() < 2)
            continue;
        const QStringList values = parts[1].split(u';');
        if (parts[0] == QLatin1String("N"))
            sortStrings.push_back(values.value(0) + u' ' + values.value(1));
    }
    std::sort(sortStrings.begin(), sortStrings.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return sortStrings;
}

void BM_BuildList(benchmark::State &state)
{
    const std::unique_ptr<Cards> cards = writeCards(int(state.range(0)));
    QVUserDefaults::setObject(QVContactsController::vCardFolderKey, cards->folder.path());
    QVContactsController controller;
    controller.preShowPrep();
    BenchRatio::compare(
        state, [] {}, [&] { benchmark::DoNotOptimize(plainSortStrings(cards->path)); },
        [&] {
            controller.buildContactsList();
            controller.searchFieldUpdated(nullptr);
        });
}

void BM_NarrowingKeystroke(benchmark::State &state)
{
    const std::unique_ptr<Cards> cards = writeCards(int(state.range(0)));
    QVUserDefaults::setObject(QVContactsController::vCardFolderKey, cards->folder.path());
    QVContactsController controller;
    controller.preShowPrep();
    const QString sm = QStringLiteral("sm");
    const QString smi = QStringLiteral("smi");
    BenchRatio::compare(
        state, [&] { controller.searchFieldUpdated(&sm); },
        [&] {
            qint64 matches = 0;
            for (size_t i = 0; i < cards->names.size(); ++i)
                if (cards->names[i].contains(smi, Qt::CaseInsensitive) ||
                    cards->addresses[i].contains(smi, Qt::CaseInsensitive))
                    ++matches;
            benchmark::DoNotOptimize(matches);
        },
        [&] { controller.searchFieldUpdated(&smi); });
}

BENCHMARK(BM_BuildList)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowingKeystroke)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}

// The completing combo box over 10,000 and 100,000 payee names in list order, on the offscreen
// platform, against Qt's own completion fed the same keys in the same run; the counter "ratio" is
// the box's time over the baseline's:
// - one keystroke that matches (completion, the list scrolled to the match, its visible rows
//   repainted), against a QCompleter over a QStringListModel of the same names (case-insensitive,
//   unsorted model, pop-up completion) (goal: at most 2);
// - opening the list, widening included, against QComboBox::showPopup of an editable combo box
//   holding the same names and adjusting to its contents (at most 2): as both open again with the
//   same items, and as both open with items they have not measured yet;
// - a 12-letter text that matches no name, typed key by key, against the completer (at most 3).
// Each should take at most 12 times as long at 100,000 names as at 10,000.
// The box's data source answers as the program's payee lists do: completion and lookup through an
// index of the names in letter order, the items in list order.

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "widgets/application/ZARNApplication.h"
#include "widgets/comboboxes/QVComboBox.h"

#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QHash>
#include <QListView>
#include <QRandomGenerator>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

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

class PayeeSource : public QVComboBoxCellDataSource
{
public:
    explicit PayeeSource(const QStringList &names) : names(names)
    {
        sorted.reserve(size_t(names.size()));
        for (qsizetype index = 0; index < names.size(); ++index) {
            const QString folded = names[index].toCaseFolded();
            sorted.emplace_back(folded, index);
            byText.insert(folded, index);
        }
        std::sort(sorted.begin(), sorted.end());
    }
    std::optional<qint64> numberOfItemsInComboBoxCell(QVComboBoxCell *) override { return names.size(); }
    std::optional<QVariant> comboBoxCellObjectValueForItemAtIndex(QVComboBoxCell *, qint64 index) override
    {
        return names.at(index);
    }
    std::optional<QString> comboBoxCellCompletedString(QVComboBoxCell *, const QString &typed) override
    {
        const QString folded = typed.toCaseFolded();
        const auto found =
            std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(folded, qsizetype(-1)));
        if (found == sorted.end() || !found->first.startsWith(folded))
            return QString();
        return names.at(found->second);
    }
    std::optional<qint64> comboBoxCellIndexOfItemWithStringValue(QVComboBoxCell *,
                                                                 const QString &text) override
    {
        return byText.value(text.toCaseFolded(), -1);
    }

private:
    QStringList names;
    std::vector<std::pair<QString, qsizetype>> sorted;
    QHash<QString, qsizetype> byText;
};

// The box and its baselines over one list of names, shown.
struct Boxes
{
    QStringList names;
    PayeeSource source;
    QWidget window;
    QVComboBox *box;
    QLineEdit *completerField;
    QStringListModel completerModel;
    QCompleter completer;
    QComboBox *comboBox;

    explicit Boxes(int count)
        : names(payeeNames(count)), source(names), box(new QVComboBox(&window)),
          completerField(new QLineEdit(&window)), completerModel(names), comboBox(new QComboBox(&window))
    {
        window.resize(600, 400);
        box->setGeometry(10, 10, 200, 24);
        box->cell()->setDataSource(&source);
        box->cell()->setUsesDataSource(true);
        box->cell()->setAutomaticallyPopsUp(true);
        completerField->setGeometry(10, 50, 200, 24);
        completer.setModel(&completerModel);
        completer.setCaseSensitivity(Qt::CaseInsensitive);
        completer.setModelSorting(QCompleter::UnsortedModel);
        completer.setCompletionMode(QCompleter::PopupCompletion);
        completerField->setCompleter(&completer);
        comboBox->setEditable(true);
        comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        comboBox->addItems(names);
        comboBox->setGeometry(10, 90, 200, 24);
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        // Both lists measure their items the first time they open.
        comboBox->showPopup();
        comboBox->hidePopup();
        box->cell()->popUp();
        box->cell()->setListShowing(false);
        QCoreApplication::processEvents();
    }
};

std::map<int, std::unique_ptr<Boxes>> madeBoxes;

Boxes &boxes(int count)
{
    auto &entry = madeBoxes[count];
    if (!entry)
        entry = std::make_unique<Boxes>(count);
    return *entry;
}

// Keys go where the window system sends them: to an open pop-up first.
void typeInto(QWidget *field, const QString &text)
{
    for (const QChar character : text) {
        QWidget *popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : field, character.toLatin1());
    }
}

// Closes the lists and lets the event loop finish what it has pending (delayed layouts, repaints), so
// that no round pays for the one before.
void closePopups()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->hide();
    QCoreApplication::processEvents();
}

// A name from the middle of the list and how much of it is typed before the measured key.
struct Keystroke
{
    QString before;
    QString key;
};

Keystroke matchingKeystroke(const Boxes &b)
{
    const QString name = b.names.at(b.names.size() / 2).toLower();
    return {name.left(5), name.mid(5, 1)};
}

// The rounds alternate: BenchRatio prepares before the baseline and again before the work, and each
// gets its own field focused with its list open, since the two lists cannot be open at once.
std::function<void()> alternatingPreparation(const std::function<void()> &forBaseline,
                                             const std::function<void()> &forWork)
{
    auto round = std::make_shared<int>(0);
    return [=] {
        closePopups();
        ((*round)++ % 2 == 0 ? forBaseline : forWork)();
    };
}

void BM_MatchingKeystroke(benchmark::State &state)
{
    Boxes &b = boxes(int(state.range(0)));
    const Keystroke keystroke = matchingKeystroke(b);
    QListView *list = b.box->cell()->tableView();
    BenchRatio::compare(
        state,
        alternatingPreparation(
            [&] {
                b.completerField->setText(QString());
                b.completerField->setFocus();
                typeInto(b.completerField, keystroke.before);
            },
            [&] {
                b.box->setText(QString());
                b.box->setFocus();
                typeInto(b.box, keystroke.before);
            }),
        [&] {
            typeInto(b.completerField, keystroke.key);
            b.completer.popup()->viewport()->repaint();
        },
        [&] {
            typeInto(b.box, keystroke.key);
            list->viewport()->repaint();
        });
    closePopups();
}

void BM_OpeningTheList(benchmark::State &state)
{
    Boxes &b = boxes(int(state.range(0)));
    QListView *list = b.box->cell()->tableView();
    BenchRatio::compare(
        state,
        [&] {
            closePopups();
            b.box->setText(QString());
            b.comboBox->hidePopup();
        },
        [&] {
            b.comboBox->showPopup();
            b.comboBox->view()->viewport()->repaint();
        },
        [&] {
            b.box->cell()->popUp();
            list->viewport()->repaint();
        });
    closePopups();
}

// The list as the entry sheets open it: their delegate reloads the items first, so every item is
// measured again; the combo box's items are put in again, so that it measures them again too.
void BM_OpeningTheListAfterReload(benchmark::State &state)
{
    Boxes &b = boxes(int(state.range(0)));
    QListView *list = b.box->cell()->tableView();
    BenchRatio::compare(
        state,
        [&] {
            closePopups();
            b.box->setText(QString());
            b.box->cell()->reloadData();
            b.comboBox->hidePopup();
            b.comboBox->clear();
            b.comboBox->addItems(b.names);
            QCoreApplication::processEvents();
        },
        [&] {
            b.comboBox->showPopup();
            b.comboBox->view()->viewport()->repaint();
        },
        [&] {
            b.box->cell()->popUp();
            list->viewport()->repaint();
        });
    closePopups();
}

void BM_TwelveLettersMatchingNothing(benchmark::State &state)
{
    Boxes &b = boxes(int(state.range(0)));
    const QString text = QStringLiteral("qxzjvqxzjvqx");
    BenchRatio::compare(
        state,
        alternatingPreparation(
            [&] {
                b.completerField->setText(QString());
                b.completerField->setFocus();
            },
            [&] {
                b.box->setText(QString());
                b.box->setFocus();
            }),
        [&] { typeInto(b.completerField, text); }, [&] { typeInto(b.box, text); });
    closePopups();
}

} // namespace

BENCHMARK(BM_MatchingKeystroke)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpeningTheList)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpeningTheListAfterReload)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwelveLettersMatchingNothing)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv, {}, [] { madeBoxes.clear(); });
}

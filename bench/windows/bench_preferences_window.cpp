// Opening the Preferences window and cancelling it, on the offscreen platform, against a plain dialog
// that does the same amount of filling and showing: two combo boxes filled with the installed font
// families and as many check boxes as the window has, shown and hidden. Goal: at most 2×.

#include "app/ZARNPreferencesSheet.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/application/ZARNApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

struct PlainDialog
{
    QDialog dialog;
    QComboBox *first = new QComboBox(&dialog);
    QComboBox *second = new QComboBox(&dialog);

    explicit PlainDialog(int checkBoxes)
    {
        auto *column = new QVBoxLayout(&dialog);
        column->addWidget(first);
        column->addWidget(second);
        for (int i = 0; i < checkBoxes; ++i)
            column->addWidget(new QCheckBox(QStringLiteral("Check box %1").arg(i), &dialog));
    }
    // What the window does at each opening: the families read and sorted, both lists filled anew.
    void openAndClose()
    {
        QStringList families = QFontDatabase::families();
        std::sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        for (QComboBox *box : {first, second}) {
            box->clear();
            box->addItem(QStringLiteral("Default"));
            box->insertSeparator(1);
            box->addItems(families);
        }
        dialog.show();
        QCoreApplication::processEvents();
        dialog.hide();
        first->clear();
        second->clear();
    }
};

void BM_OpenAndCancelPreferences(benchmark::State &state)
{
    TLMPreferences preferences;
    ZARNPreferencesSheet sheet(preferences, {});
    PlainDialog plain(int(sheet.findChildren<QCheckBox *>().size()));
    // One round of each first, so that neither pays for first use (fonts, styles) in the timing.
    plain.openAndClose();
    const auto openAndCancel = [&sheet] {
        QTimer::singleShot(0, &sheet, [&sheet] { sheet.PreferencesSheet_Cancel(); });
        sheet.PreferencesSheet_Open();
    };
    openAndCancel();
    BenchRatio::compare(
        state, [] {}, [&] { plain.openAndClose(); }, openAndCancel);
    state.counters["check_boxes"] = double(sheet.findChildren<QCheckBox *>().size());
}

} // namespace

// The argument is the number of windows opened per round (the ratio helper reads one).
BENCHMARK(BM_OpenAndCancelPreferences)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}

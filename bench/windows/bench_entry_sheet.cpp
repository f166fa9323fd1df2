// Opening the deposit sheet by its action and cancelling it, in an account of 10,000 and of
// 100,000 entries, on the offscreen platform, against a plain dialog made from the same layout,
// filled with the same values by hand, shown and hidden. Goals: at most 2× the baseline, and the
// larger account at most 12× the smaller (the sheet reads the entry and the account, never the
// account's entries).
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchOpenWindow.h"
#include "bench/support/BenchRatio.h"
#include "entries/TLMEntrySheetServices.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/text/QVTextView.h"

#include "ui_DepositSheet.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {

using bench::OpenDocument;

// The same layout in a plain dialog, filled by hand with what Populate puts in.
struct PlainSheet
{
    QDialog dialog;
    Ui::DepositSheet form;

    PlainSheet() { form.setupUi(&dialog); }
    void openAndClose()
    {
        form.depositSheet_DatePicker->setDateValue(QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
        form.depositSheet_Type_Button->clear();
        form.depositSheet_Type_Button->insertSeparator(0);
        form.depositSheet_Type_Button->addItem(QStringLiteral("None"));
        form.depositSheet_Type_Button->setCurrentIndex(1);
        form.depositSheet_Amount_Field->setText(QStringLiteral("0.00"));
        while (form.depositSheet_FromAccount_Accounts_Button->count() > 0)
            form.depositSheet_FromAccount_Accounts_Button->removeItem(0);
        form.depositSheet_FromAccount_Accounts_Button->addItem(QStringLiteral("Account"));
        form.depositSheet_FromAccount_Accounts_Button->addItem(QStringLiteral("Savings"));
        form.depositSheet_FromAccount_Accounts_Button->setCurrentIndex(1);
        form.depositSheet_From_Box->setText(QString());
        form.depositSheet_Description_Box->setText(QString());
        form.depositSheet_Category_Box->setText(QString());
        form.depositSheet_Cleared_Button->setChecked(false);
        form.depositSheet_TaxDeductible_Button->setChecked(false);
        form.depositSheet_Notes_TextView->setPlainText(QString());
        dialog.show();
        QCoreApplication::processEvents();
        dialog.hide();
        form.depositSheet_Amount_Field->clear();
    }
};

void BM_OpenAndCancelDepositSheet(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    PlainSheet plain;
    TLMAccountsDocumentController &window = *open.window;
    const auto openAndCancel = [&window] {
        window.Entry_Deposit(false);
        QCoreApplication::processEvents();
        window.depositSheet()->Cancel();
    };
    // One round of each first, so that neither pays for first use in the timing.
    plain.openAndClose();
    openAndCancel();
    BenchRatio::compare(
        state, [] {}, [&] { plain.openAndClose(); }, openAndCancel);
    state.counters["entries"] = double(open.document->accounts().first()->entries().size());
}

} // namespace

// The argument is the number of entries in the account.
BENCHMARK(BM_OpenAndCancelDepositSheet)->Apply(bench::inRegisterSizes);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}

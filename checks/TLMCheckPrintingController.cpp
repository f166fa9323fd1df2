/*
 * Takes account entries through choosing, printing and confirming, then hands the confirmed checks
 * to the write-back. Both public ways in load the shared chooser and meet in run, which ends with
 * nothing stored on an empty choice, an amount that has no words or a cancelled print. When the
 * user asks for a reprint, run splits the rows at the first bad number, stores those before it and
 * queues the rest as a new explicit run on the event loop. The three modal steps go through
 * runners shared by the whole program, which stand in for the real windows when set.
 */
#include "checks/TLMCheckPrintingController.h"

#include "checks/TLMCheckChooserController.h"
#include "checks/TLMCheckPrintWriteBack.h"
#include "checks/TLMCheckPrintingAccessoryViewController.h"
#include "checks/TLMCheckPrintingTryAgainController.h"
#include "checks/TLMCheckPrintingView.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "model/accounts/TLMAccount.h"
#include "model/checks/TLMAmountInWords.h"
#include "model/checks/TLMCheckChooserEntry.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "platform/QVPrintInfo.h"
#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/printing/ZARNPrintOperation.h"
#include "widgets/printing/ZARNPrintPanel.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <limits>

namespace {

const QString agent = QStringLiteral("printChecks");

// The runner is a local static, made on the first call and empty until set. An empty one tests
// false, and run then opens the real window. The two functions after this work the same way.
TLMCheckPrintingController::ChooserRunner &chooserRunner()
{
    static TLMCheckPrintingController::ChooserRunner runner;
    return runner;
}
TLMCheckPrintingController::PrintRunner &printRunner()
{
    static TLMCheckPrintingController::PrintRunner runner;
    return runner;
}
TLMCheckPrintingController::TryAgainRunner &tryAgainRunner()
{
    static TLMCheckPrintingController::TryAgainRunner runner;
    return runner;
}

int32_t startingNumberOf(TLMAccountsDocument &document, TLMAccount &account)
{
    // Kept in 64 bits until the range is tested: 2147483648 gives 1 here, where a cast made first
    // would not keep its value. 1001 passes unchanged.
    const qint64 stored =
        document.accountPreferencesForAccountWithIdee(account.idee())->checkPrintingStartingCheckNumber();
    // A stored number no check can carry starts again from the first.
    return stored >= 1 && stored <= std::numeric_limits<int32_t>::max() ? int32_t(stored) : 1;
}

} // namespace

// Null when the entry has no account, or when the account's controller is not a
// TLMAccountsDocument. The public runs use this as their test of whether printing is possible.
TLMAccountsDocument *TLMCheckPrintingDocumentOf(const TLMAccountEntry &entry)
{
    return entry.account() ? dynamic_cast<TLMAccountsDocument *>(entry.account()->accountsController())
                           : nullptr;
}

TLMCheckPrintingController &TLMCheckPrintingController::sharedCheckPrintingController()
{
    // The QPointer turns null when the object is deleted, so a later call makes a new one instead
    // of returning a dangling reference. Deleting at aboutToQuit ends the controller while the
    // application object still exists.
    static QPointer<TLMCheckPrintingController> shared;
    if (!shared) {
        shared = new TLMCheckPrintingController;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

void TLMCheckPrintingController::setChooserRunner(ChooserRunner runner)
{
    chooserRunner() = std::move(runner);
}

void TLMCheckPrintingController::setPrintRunner(PrintRunner runner)
{
    printRunner() = std::move(runner);
}

void TLMCheckPrintingController::setTryAgainRunner(TryAgainRunner runner)
{
    tryAgainRunner() = std::move(runner);
}

TLMCheckPrintingAccessoryViewController &TLMCheckPrintingController::accessory() const
{
    return m_accessory
               ? *m_accessory
               : TLMCheckPrintingAccessoryViewController::sharedCheckPrintingAccessoryViewController();
}

void TLMCheckPrintingController::runWithEntries(const Entries &entries)
{
    // This test lets run use the front entry, its account and its document without checking them
    // again. Only the first entry is looked at, so the list must belong to one account.
    if (entries.isEmpty() || !TLMCheckPrintingDocumentOf(*entries.front()))
        return;
    TLMCheckChooserController &chooser = TLMCheckChooserController::sharedCheckChooserController();
    chooser.setEntries(entries);
    run(entries);
}

void TLMCheckPrintingController::runWithSelectedEntries(const Entries &entries)
{
    TLMAccountsDocument *document =
        entries.isEmpty() ? nullptr : TLMCheckPrintingDocumentOf(*entries.front());
    if (!document)
        return;
    // The hold begins before the chooser is filled and is given back after run returns, whichever
    // of its early exits was taken.
    document->preventCanSaveOrSyncWithAgent(agent);
    TLMCheckChooserController::sharedCheckChooserController().setExplicitCheckEntries(entries);
    run(entries);
    document->allowCanSaveOrSyncWithAgent(agent);
}

void TLMCheckPrintingController::run(const Entries &entries)
{
    TLMAccountsDocument *document = TLMCheckPrintingDocumentOf(*entries.front());
    TLMAccount *account = entries.front()->account();
    TLMCheckChooserController &chooser = TLMCheckChooserController::sharedCheckChooserController();
    chooser.setStartingCheckNumber(startingNumberOf(*document, *account));
    const Rows rows = chooserRunner() ? chooserRunner()(chooser) : chooser.run();
    if (rows.isEmpty())
        return;
    // Read again after the chooser has run, because the number set above is only its starting
    // value. Printing, the reprint range and the write-back all count from this one.
    const int32_t first = chooser.startingCheckNumber();

    // A check must never carry a guess in words: such a check stops the print before it starts.
    for (const auto &row : rows) {
        // The null text means the amount has no wording. drawAmount leaves the field empty for a
        // null text, so the rows are all tested before the view is built.
        if (TLMAmountInWords(row->amount()).isNull()) {
            QVShowOKAlert(tr("The check to “%1” cannot be printed.").arg(row->toFrom()),
                          tr("Its amount cannot be written in words. Nothing was printed."));
            return;
        }
    }

    // Declared before the operation and the panel, which are therefore destroyed first: the
    // operation keeps working on this view by pointer.
    TLMCheckPrintingView view;
    view.setCheckEntries(rows);
    auto operation = ZARNPrintOperation::printOperationWithView(&view, {{QVPrintInfo::orientationKey, 0}});
    ZARNPrintPanel panel(operation.get());
    panel.setOptions(ZARNPrintPanel::showsPreview);
    TLMCheckPrintingAccessoryViewController &checks = accessory();
    panel.addAccessoryController(&checks);
    // The accessory outlives this call but the operation does not, so the pointer is lent here and
    // taken back below. Operation and account are both set before populate runs.
    checks.setPrintOperation(operation.get());
    checks.setAccount(rows.front()->account());
    checks.populate();
    QVUserDefaults::setBool(QStringLiteral("PMPrintingExpandedStateForPrint2"), true);
    // Any result of the operation other than printed counts as cancelled, and then no number is
    // stored.
    const PrintResult printed =
        printRunner()
            ? printRunner()(*operation, panel)
            : (operation->runOperation() == ZARNPrintOperation::Result::printed ? PrintResult::printed
                                                                                : PrintResult::cancelled);
    checks.setPrintOperation(nullptr);
    // The template chosen is kept whether or not the checks printed, and the one accessory leaves
    // the panel before the panel goes.
    checks.runCleanup();
    if (printed != PrintResult::printed)
        return;

    // Starts as all rows, which is what an OK stores; a reprint cuts it down and fills the second
    // list.
    Rows written = rows;
    Entries again;
    for (;;) {
        QVPrompt question;
        question.statement = tr("How's it look?");
        question.message =
            tr("If everything came out great, click the OK button to save the new check numbers.  "
               "If some checks didn't print properly, click the Try Again... button.");
        question.buttonTitles = {tr("OK"), tr("Try Again...")};
        question.returnButton = 0;
        question.parentWindow = m_window;
        // The answer is the index into buttonTitles. Anything but 1 leaves the loop with all rows
        // still to be stored.
        if (QVPromptUser(question) != 1)
            break;
        TLMCheckPrintingTryAgainController tryAgain;
        tryAgain.setPrintedRange(first, rows.size());
        const std::optional<int64_t> bad = tryAgainRunner() ? tryAgainRunner()(tryAgain) : tryAgain.run();
        if (!bad || !TLMCheckPrintWriteBack::isReprintStart(*bad, first, rows.size()))
            continue; // Closed without a number: the question comes back.
        // With first 1001, five rows and 1003 named as bad, kept is 2: rows 0 and 1 are stored as
        // 1001 and 1002, and rows 2 to 4 go round again.
        const qsizetype kept = qsizetype(*bad - first);
        written = rows.mid(0, kept);
        // A row gives a plain pointer, while a new run needs shared ownership, so the matching
        // shared entry is looked up in its account. Rows without an entry, or whose entry the
        // account does not list, are left out.
        for (qsizetype i = kept; i < rows.size(); ++i)
            if (TLMAccountEntry *entry = rows.at(i)->entry())
                for (const auto &held : entry->account()->allEntries())
                    if (held.get() == entry)
                        again.append(held);
        break;
    }
    const bool stored = TLMCheckPrintWriteBack::writeBack(*document, m_window, written, first);
    if (!written.isEmpty() && entriesChanged)
        entriesChanged();
    // When storing fails the remaining checks are not offered again, since their numbers would
    // follow on from ones that were not saved.
    if (!stored || again.isEmpty())
        return;
    // The checks left are offered again once this run has ended; saving stays held until then.
    document->preventCanSaveOrSyncWithAgent(agent);
    // The timer lets this run's view, panel and operation go before the next chooser opens. The
    // lambda's copy of the list keeps the entries alive, and `this` as context drops the call if
    // the controller is gone.
    QTimer::singleShot(1, this, [this, again, document] {
        runWithSelectedEntries(again);
        document->allowCanSaveOrSyncWithAgent(agent);
    });
}

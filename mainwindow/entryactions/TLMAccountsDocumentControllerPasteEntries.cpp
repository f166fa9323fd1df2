// Paste in the registers: the clipboard's copied entries become new entries of an account. Nothing
// changes before the whole payload has passed its check and the user has answered the questions;
// the entries, their categories, types and other halves are then written all or nothing, and the
// window shows them.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "interchange/TLMEntryPaste.h"
#include "interchange/TLMEntryPasteQuestions.h"
#include "interchange/TLMEntryPasteboard.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/buttons/QVSegmentedControl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>

#include <memory>

namespace {

// The answer of a modal alert without a title; the first button's when the alert cannot be made.
qint64 ask(const QString &statement, const QString &message, const QStringList &buttons,
           const QKeySequence &firstButtonKey = {})
{
    const std::unique_ptr<QVAlert> alert(
        QVAlert::alertWithTitle(QString(), statement, message, QPixmap(), buttons));
    if (!alert)
        return 0;
    if (!firstButtonKey.isEmpty() && alert->buttonAtIndex(0))
        alert->buttonAtIndex(0)->setShortcut(firstButtonKey);
    return alert->runModal();
}

} // namespace

bool TLMAccountsDocumentController::pasteEntries()
{
    return pasteFromPasteboard(QGuiApplication::clipboard()->mimeData(), nullptr, nullptr);
}

bool TLMAccountsDocumentController::pasteFromPasteboard(const QMimeData *pasteboard, TLMAccount *account,
                                                        TLMAccountFolder *folder)
{
    const double startTime = QVTimeIntervalSinceReferenceDate();
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !pasteboard)
        return false;
    const std::optional<TLMEntryPasteboard::EntryPayload> payload =
        TLMEntryPasteboard::entryPayload(*pasteboard);
    if (!payload)
        return false;
    if (!account) {
        account = currentAccount_;
        folder = account ? account->folder() : nullptr;
    }
    if (!account)
        return false;

    const QString agent = entryAgent("pasteFromPasteboard:toAccount:folder:");
    document->cancelSaveOrSync();
    document->setCanSaveOrSync(false, agent);
    // Every way out below lowers the counter again.
    const std::shared_ptr<void> lower(nullptr, [&](void *) { document->setCanSaveOrSync(true, agent); });

    // The questions, before anything changes.
    TLMEntryPaste::Request request;
    request.entries = payload->entries;
    request.sameDocument = payload->documentID == document->documentID();
    request.startTime = startTime;
    const qsizetype count = request.entries.size();
    for (const TLMEntryPasteQuestions::Question question : TLMEntryPasteQuestions::questions(
             request.entries, account->idee(), document->creatorsController())) {
        if (question == TLMEntryPasteQuestions::Question::Transfer) {
            if (ask(TLMEntryPasteQuestions::transferStatement(count),
                    TLMEntryPasteQuestions::transferMessage(count, account->name()),
                    TLMEntryPasteQuestions::transferButtons()) != 0)
                return false;
        } else {
            const qint64 answer = ask(TLMEntryPasteQuestions::statusStatement(count, account->name()),
                                      TLMEntryPasteQuestions::statusMessage(count),
                                      TLMEntryPasteQuestions::statusButtons(), QKeySequence(Qt::Key_Escape));
            if (answer != TLMEntryPasteQuestions::StatusAddAndClear &&
                answer != TLMEntryPasteQuestions::StatusAddAndPreserve)
                return false;
            request.clearStatus = answer == TLMEntryPasteQuestions::StatusAddAndClear;
        }
    }

    const auto pasted = TLMEntryPaste::pasteEntries(request, *document, *account, folder, mainWindow);
    if (!pasted)
        return false;
    document->updateLastModifiedDate();

    // The register of the target shows the new entries, selected.
    if (account == currentAccount_ && folder == currentAccount_->folder()) {
        const int segment = accountModeControl_ ? accountModeControl_->selectedSegment() : 0;
        TLMAccountEntryOutlineViewController *list = segment == 0   ? entryRegister
                                                     : segment == 1 ? reconcileRegister
                                                                    : nullptr;
        // Clearing the search text or the quick filter, as the preferences ask, refilters the list.
        const bool refiltered = (segment == 0 || segment == 1) && clearQuickFilterAfterChangingEntries();
        if (segment == 0) {
            if (list && !refiltered)
                list->setEntries(account->entryFilteredEntries());
            Entry_SyncInterface();
        } else if (segment == 1) {
            if (list && !refiltered)
                list->setEntries(account->reconcileFilteredEntries());
            Reconcile_SyncInterface();
        }
        entryMenu_Categories_Menu_Populate();
        entryMenu_Types_Menu_Populate();
        if (list) {
            QList<const TLMAccountEntry *> selection;
            selection.reserve(pasted->size());
            for (const auto &entry : *pasted)
                selection.append(entry.get());
            list->selectEntries(selection);
            if (list->outlineView())
                list->outlineView()->setFocus(Qt::OtherFocusReason);
        }
    }
    AccountBalance_Field_Update();
    Reconcile_UpdateBalances();
    AccountsList_Redraw();
    return true;
}

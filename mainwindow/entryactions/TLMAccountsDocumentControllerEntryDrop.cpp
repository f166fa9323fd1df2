// Drops on the window: entries dragged out of a register onto an account or folder of the accounts
// list or onto a register, and statement files dropped on a register. Entries dragged in this very
// run from this very document move, keeping their identifiers; anything else is pasted, so that a
// payload that cannot prove where it came from never touches the entries it names.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "interchange/documents/TLMForeignDocumentKinds.h"
#include "interchange/TLMEntryMove.h"
#include "interchange/TLMEntryMoveQuestions.h"
#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMModelPreferences.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

// The index of the button the user chose in a modal alert without a title; without anyone to
// ask, no button, which every caller takes as Cancel.
qint64 ask(const QString &statement, const QString &message, const QStringList &buttons,
           int escapeButton = -1)
{
    QVPrompt prompt;
    prompt.statement = statement;
    prompt.message = message;
    prompt.buttonTitles = buttons;
    // The default of -1 names no button, so a prompt has an escape answer only when its caller
    // passes one, as the status question does with StatusCancel.
    prompt.escapeButton = escapeButton;
    return QVPromptUser(prompt);
}

// Counts only an application-modal widget. A window-modal one blocks just its own window, so the
// callers test windowHasAttachedSheet() beside this.
bool applicationHasModalWindow()
{
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->windowModality() == Qt::ApplicationModal;
}

// A drag of this run from this document: both identifiers present and equal. Anything else, a
// payload naming neither included, is someone else's copy.
bool isOwnDrag(const TLMEntryPasteboard::EntryPayload &payload, const TLMAccountsDocument &document)
{
    // The empty checks matter because two missing identifiers would compare equal, and a payload
    // without any identifiers would then pass as this run's own drag.
    const QString run = TLMApplicationShellServices::processIdentifier();
    return !payload.sessionID.isEmpty() && !run.isEmpty() && payload.sessionID == run &&
           !payload.documentID.isEmpty() && payload.documentID == document.documentID();
}

// The account the dragged entries come from: the one the payload names, else the one that holds
// the first of them.
TLMAccount *sourceAccount(const TLMEntryPasteboard::EntryPayload &payload, TLMAccountsDocument &document)
{
    QVUIIDCreatorsController &creators = document.creatorsController();
    // A payload that names an account is taken at its word: if the document doesn't find that
    // account, the result is null and the search below is not tried.
    if (payload.account)
        return document.accountWithIdee(creators.encodedUIIDToUIID(*payload.account)).get();
    // Looking up only the first dragged entry is enough to pick the account. constFirst() needs a
    // list that isn't empty, which the caller checks before it gets here.
    for (const auto &account : document.accounts())
        if (!TLMEntryMove::draggedEntries({payload.draggedEntries.constFirst()}, *account, creators)
                 .isEmpty())
            return account.get();
    return nullptr;
}

// A reader's last answer, kept with the data of the types it was given: the same data reads the
// same, and a drag asks on entering, on every move and at the drop.
class LastRead
{
public:
    // The reader runs only when the bytes differ from the last call. An empty list of types stands
    // for every format on the pasteboard. The key is the data itself, not the QMimeData pointer,
    // since a new drag may reuse an address.
    template <typename Read>
    std::optional<TLMEntryPasteboard::EntryPayload> read(const QMimeData &pasteboard,
                                                         const QStringList &types, Read reader)
    {
        QList<std::pair<QString, QByteArray>> data;
        for (const QString &format : pasteboard.formats())
            if (types.isEmpty() || types.contains(format))
                data.append({format, pasteboard.data(format)});
        // A reader that found no payload is remembered too: the outer optional then holds an empty
        // inner one, so data that can't be read isn't parsed again on every mouse move.
        if (!payload || data != readData) {
            payload = reader(pasteboard);
            readData = std::move(data);
        }
        // Removes the outer optional only, which is filled by now; the inner one may still be
        // empty and goes to the caller as a copy.
        return *payload;
    }

private:
    QList<std::pair<QString, QByteArray>> readData;
    // The outer optional is empty until the first read; the inner one is the reader's answer,
    // empty when it found no payload.
    std::optional<std::optional<TLMEntryPasteboard::EntryPayload>> payload;
};

// The payload of a drag. A drag of this run from this document moves its entries by their
// identifiers alone, so only what a move reads is checked (the identifiers themselves are found
// again in the document). Anything else is pasted and has the whole check, which reads every entry.
std::optional<TLMEntryPasteboard::EntryPayload> dragPayload(const QMimeData &pasteboard,
                                                            const TLMAccountsDocument &document)
{
    // These live as long as the process and serve every document, so what they keep must depend on
    // the pasteboard alone. Whether the drag is the document's own is therefore tested below,
    // outside the cache. Two caches keep the two readers, with their different sets of types, from
    // pushing each other's answer out.
    static LastRead moved, pasted;
    // Only a change in these types makes the first reader run again. If draggedEntriesPayload()
    // comes to read another type, add it here, or a stale answer could be returned for changed
    // data.
    static const QStringList movedTypes = {
        TLMPasteboardTypes::entryData(),      TLMPasteboardTypes::versionData(),
        TLMPasteboardTypes::documentIDData(), TLMPasteboardTypes::sessionIDData(),
        TLMPasteboardTypes::accountIDData(),  TLMPasteboardTypes::draggedEntryData()};
    const auto own = moved.read(pasteboard, movedTypes, [](const QMimeData &data) {
        return TLMEntryPasteboard::draggedEntriesPayload(data);
    });
    if (own && isOwnDrag(*own, document))
        return own;
    // With no types listed, a change in any format leads to a new check.
    return pasted.read(pasteboard, {},
                       [](const QMimeData &data) { return TLMEntryPasteboard::entryPayload(data); });
}

enum class ImportCommand { None, QIF, OFX, Text, QEM, Quicken };

// Goes by the file name alone and never opens the file. Only the part after the last dot counts,
// in lower case: "May.2023.QFX" gives "qfx" and so OFX.
ImportCommand importCommandForPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("qif") || suffix == QLatin1String("qmtf"))
        return ImportCommand::QIF;
    if (suffix == QLatin1String("ofx") || suffix == QLatin1String("qfx"))
        return ImportCommand::OFX;
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv") || suffix == QLatin1String("tsv"))
        return ImportCommand::Text;
    // The two lists of document extensions are asked in this order, so an extension found in both
    // would count as QEM.
    if (TLMQEMDocumentExtensions().contains(suffix))
        return ImportCommand::QEM;
    if (TLMQuickenDocumentExtensions().contains(suffix))
        return ImportCommand::Quicken;
    return ImportCommand::None;
}

// The Import menu's tag of the command.
int importMenuTag(ImportCommand command)
{
    // The tags don't follow the order of the enum: OFX is declared before Text, yet has tag 3
    // where Text has 2. Casting the enum value would therefore pick the wrong command. Leaving out
    // a default lets the compiler warn when a new command has no tag.
    switch (command) {
    case ImportCommand::QIF:
        return 1;
    case ImportCommand::Text:
        return 2;
    case ImportCommand::OFX:
        return 3;
    case ImportCommand::QEM:
        return 4;
    case ImportCommand::Quicken:
        return 5;
    case ImportCommand::None:
        break;
    }
    return 0;
}

// The one local file a drag offers; empty for none or several.
QString droppedFile(const QMimeData *pasteboard)
{
    if (!pasteboard || !pasteboard->hasUrls())
        return {};
    // Two files give an empty path rather than the first of them, and so does a single web
    // address, because isLocalFile() is false for it.
    const QList<QUrl> urls = pasteboard->urls();
    return urls.size() == 1 && urls.constFirst().isLocalFile() ? urls.constFirst().toLocalFile() : QString();
}

} // namespace

// Does the drop for both the accounts list and the register. The checks and questions come first,
// so a refusal or a Cancel returns false before any entry has moved; then the move runs, and last
// the window is brought up to date.
bool TLMAccountsDocumentController::acceptDropInAccount(const QMimeData *pasteboard, TLMAccount *account,
                                                        TLMAccountFolder *folder)
{
    const double startTime = QVTimeIntervalSinceReferenceDate();
    TLMAccountsDocument *document = accountsDocument();
    // A folder must belong to the account it is passed with, as the move takes the two together as
    // its target.
    if (!document || !pasteboard || !account || !account->authenticated() ||
        (folder && folder->account() != account))
        return false;
    const std::optional<TLMEntryPasteboard::EntryPayload> payload = dragPayload(*pasteboard, *document);
    if (!payload)
        return false;
    // Entries that aren't this document's own leave here, before the dragged identifiers are
    // looked at; the paste works from the pasteboard itself.
    if (!isOwnDrag(*payload, *document))
        return pasteFromPasteboard(pasteboard, account, folder);
    if (payload->draggedEntries.isEmpty())
        return false;
    TLMAccount *source = sourceAccount(*payload, *document);
    if (!source)
        return false;
    TLMEntryMove::Request request;
    // The payload holds only identifiers, so the entries are looked up again in the source
    // account. If none is found there, the drop is refused.
    request.entries =
        TLMEntryMove::draggedEntries(payload->draggedEntries, *source, document->creatorsController());
    request.source = source;
    request.startTime = startTime;
    if (request.entries.isEmpty())
        return false;

    // The shown register's selection before the move, by position among its entries.
    TLMAccountEntryOutlineViewController *list = currentListController();
    // Stays -1 when nothing is selected or the selected entry isn't among the rows; the clamp
    // further down turns that into row 0.
    qint64 firstSelected = -1;
    bool selectionMoves = false;
    if (list) {
        // Compares by address, which works because the register and the request refer to the same
        // entry objects of this document.
        QSet<const TLMAccountEntry *> moved;
        for (const auto &entry : std::as_const(request.entries))
            moved.insert(entry.get());
        const QList<TLMAccountEntry *> selected = list->selectedEntries();
        selectionMoves = std::any_of(selected.cbegin(), selected.cend(),
                                     [&](const TLMAccountEntry *entry) { return moved.contains(entry); });
        if (!selected.isEmpty()) {
            // The position has to be taken now: once the moved rows are gone, the selected entry
            // can no longer be found in the list.
            const auto &rows = list->entries();
            const auto found = std::find_if(rows.cbegin(), rows.cend(), [&](const auto &row) {
                return row.get() == selected.constFirst();
            });
            firstSelected = found == rows.cend() ? -1 : found - rows.cbegin();
        }
    }

    // The questions, before anything changes.
    if (source != account) {
        // Moves within one account, such as from one folder to another, skip the questions
        // altogether.
        const qsizetype count = request.entries.size();
        for (const TLMEntryMoveQuestions::Question question :
             TLMEntryMoveQuestions::questions(request.entries, *account)) {
            if (question == TLMEntryMoveQuestions::Question::Transfer) {
                // Only the first button goes on. No escape button is passed, and any other answer,
                // including none, stops the whole drop.
                if (ask(TLMEntryMoveQuestions::transferStatement(count),
                        TLMEntryMoveQuestions::transferMessage(count, account->name()),
                        TLMEntryMoveQuestions::transferButtons()) != 0)
                    return false;
            } else {
                const qint64 answer =
                    ask(TLMEntryMoveQuestions::statusStatement(count, source->name(), account->name()),
                        TLMEntryMoveQuestions::statusMessage(count), TLMEntryMoveQuestions::statusButtons(),
                        TLMEntryMoveQuestions::StatusCancel);
                // Tests for the two answers that go on rather than for Cancel, so that a prompt
                // closed without a button also leaves everything in place.
                if (answer != TLMEntryMoveQuestions::StatusMoveAndClear &&
                    answer != TLMEntryMoveQuestions::StatusMoveAndPreserve)
                    return false;
                request.clearStatus = answer == TLMEntryMoveQuestions::StatusMoveAndClear;
            }
        }
    }

    // The drag holds saving off already; a save under way must not copy half a move.
    document->cancelSaveOrSync();
    if (!TLMEntryMove::moveEntries(request, *document, *account, folder, mainWindow))
        return false;

    // The window follows.
    const auto stillShown = [this](const TLMAccountEntry &entry) {
        // Called after the move, so account() and folderWithEntry() already give the entry's new
        // place.
        if (entry.account() != currentAccount_)
            return false;
        if (auto *const *shownFolder = std::get_if<TLMAccountFolder *>(&currentSubAccount_))
            return currentAccount_->folderWithEntry(&entry) == *shownFolder;
        // With a filter shown, being in the account is enough: the filter isn't evaluated here,
        // and selecting the account again rebuilds the view.
        if (std::holds_alternative<TLMFilter *>(currentSubAccount_))
            return true;
        // With neither a folder nor a filter chosen, an entry counts as shown only while it lies
        // in no folder.
        return currentAccount_->folderWithEntry(&entry) == nullptr;
    };
    // Without a current account the register isn't tied to one, so the selection of all accounts
    // is made again with the same sub-account.
    if (!currentAccount_) {
        selectAllAccountsWithSubAccount(currentSubAccount_);
    } else if (!list || list == allAccountsRegister ||
               std::any_of(request.entries.cbegin(), request.entries.cend(),
                           [&](const auto &entry) { return stillShown(*entry); })) {
        selectAccount(currentAccount_, currentSubAccount_);
    } else {
        // Reached when none of the moved entries belongs in the shown register any more, for
        // example after a drag from the shown account to another one. Taking out the rows is then
        // enough.
        list->removeEntries(request.entries);
        if (selectionMoves) {
            const qint64 count = list->entries().size();
            if (count > 0) {
                // Selects the row that now stands where the first selected one was. With five rows
                // and the last selected, position 4 is moved away, four rows remain, and the clamp
                // to 0 through 3 selects row 3. An empty list must be ruled out first, as its
                // upper bound would be -1.
                const qint64 position = std::clamp<qint64>(firstSelected, 0, count - 1);
                list->selectEntryIndex(position);
                list->scrollToEntry(list->entries().at(position).get());
            }
            accountPreferencesChanged = true;
        } else {
            selectAccount(currentAccount_, currentSubAccount_);
        }
    }
    // The balances and the accounts list are refreshed last, when both the entries and the
    // selection have settled.
    document->updateLastModifiedDate();
    AccountBalance_Field_Update();
    Reconcile_UpdateBalances();
    AccountsList_Redraw();
    return true;
}

bool TLMAccountsDocumentController::validateFilenamesPasteboardData(const QMimeData *pasteboard) const
{
    // A null pasteboard, several files or an unknown suffix all end as None here and are refused.
    // A known kind must also be one that the import commands say they take.
    const ImportCommand command = importCommandForPath(droppedFile(pasteboard));
    return importCommands_ && command != ImportCommand::None && importCommands_->importsKind(importMenuTag(command));
}

bool TLMAccountsDocumentController::acceptFileDrop(const QStringList &paths)
{
    QVLog(QStringLiteral("%s:  isMainThread:  %@"), "acceptFileDrop:",
          QThread::currentThread() == qApp->thread() ? QStringLiteral("YES") : QStringLiteral("NO"));
    // Sheets and modal windows are tested again although the drop was validated, because this runs
    // from a timer and one may have opened in the meantime.
    if (windowHasAttachedSheet() || applicationHasModalWindow() || paths.size() != 1 || !importCommands_)
        return false;
    const QString &path = paths.constFirst();
    if (!importCommands_->importsKind(importMenuTag(importCommandForPath(path))))
        return false;
    // True means that an import was started, not that it worked: the import methods return
    // nothing.
    switch (importCommandForPath(path)) {
    case ImportCommand::QIF:
        QIFImport(path);
        return true;
    case ImportCommand::OFX:
        OFXImport(path);
        return true;
    case ImportCommand::Text:
        TextImport(path);
        return true;
    case ImportCommand::QEM:
        QEMImport(path);
        return true;
    case ImportCommand::Quicken:
        QuickenImport(path);
        return true;
    case ImportCommand::None:
        break;
    }
    return false;
}

// This and the four import methods after it only pass the path on, and do nothing when there are
// no import commands.
void TLMAccountsDocumentController::QIFImport(const QString &path)
{
    if (importCommands_)
        importCommands_->QIFImport(path);
}

void TLMAccountsDocumentController::OFXImport(const QString &path)
{
    if (importCommands_)
        importCommands_->OFXImport(path);
}

void TLMAccountsDocumentController::TextImport(const QString &path)
{
    if (importCommands_)
        importCommands_->TextImport(path);
}

void TLMAccountsDocumentController::QEMImport(const QString &path)
{
    if (importCommands_)
        importCommands_->QEMImport(path);
}

void TLMAccountsDocumentController::QuickenImport(const QString &path)
{
    if (importCommands_)
        importCommands_->QuickenImport(path);
}

// Brings the window up to date after an import. The caller must take entryCountBefore from the
// current account before importing, since the difference from the present count is the only sign
// here that entries were added.
void TLMAccountsDocumentController::Import_Refresh(qsizetype entryCountBefore)
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = currentAccount_;
    if (!document || !account)
        return;
    entryMenu_Categories_Menu_Populate();
    // The balances and the cached descriptions and names are renewed even when the count is
    // unchanged, and before the register is selected again, so that it doesn't show old values.
    account->cacheRunningBalances();
    account->invalidateCachedPreferredDepositDescriptions();
    account->invalidateCachedPreferredDebitDescriptions();
    account->invalidateCachedPreferredTos();
    account->invalidateCachedPreferredFroms();
    if (account->entryCount() != entryCountBefore) {
        // Skipped when the counts match: with 120 entries before and after, neither modification
        // date changes and the register keeps its selection. Otherwise a save under way is stopped
        // before the dates are written.
        document->cancelSaveOrSync();
        // The entry is already in the database; a time that could not be stored is written with
        // the account's next change, and the error is in the import's scope.
        std::ignore = account->updateModifiedDateWithSQLite3(document->database());
        document->updateLastModifiedDate();
        selectAccount(currentAccount_, currentSubAccount_);
    }
    // Only the tab on screen is refreshed, as work for a hidden one wouldn't be seen.
    const QString tab = mainTabViewSelectedIdentifier();
    if (tab == QLatin1String("reconcile"))
        Reconcile_UpdateBalances();
    else if (tab == QLatin1String("summary"))
        AccountSummaryTab_Enter();
    AccountsList_Redraw();
    if (reconcilePane_)
        reconcilePane_->reconcile_Statement_Info_Update();
}

// Changes nothing in the document, and may be called on each mouse move of a drag; the remembered
// reads in dragPayload() keep that cheap.
bool TLMAccountsDocumentController::registerValidateDrop(const QMimeData *pasteboard) const
{
    const TLMAccountsDocument *document = accountsDocument();
    if (!currentAccount_ || !document || windowHasAttachedSheet() || applicationHasModalWindow())
        return false;
    // The file test looks only at the name, so it goes first and spares reading a payload for a
    // file drag.
    return validateFilenamesPasteboardData(pasteboard) ||
           (pasteboard && dragPayload(*pasteboard, *document).has_value());
}

bool TLMAccountsDocumentController::registerAcceptDrop(const QMimeData *pasteboard)
{
    // Validates again at the drop, which also guarantees that currentAccount_ and the document are
    // there for the lines below.
    if (!registerValidateDrop(pasteboard))
        return false;
    // Files win over entries, in the same order as in validation.
    if (validateFilenamesPasteboardData(pasteboard)) {
        // The import waits until the drag has ended.
        const QStringList paths{droppedFile(pasteboard)};
        // The path is captured by value because the mime data belongs to the drag and may be gone
        // when the timer fires. With this object as the timer's context, the call is dropped if
        // the controller is destroyed first. The result is ignored since the drop has already been
        // answered.
        QTimer::singleShot(fileDropDelayMilliseconds, this,
                           [this, paths] { std::ignore = acceptFileDrop(paths); });
        return true;
    }
    return acceptDropInAccount(pasteboard, currentAccount_, currentAccount_->folder());
}

bool TLMAccountsDocumentController::accountsListValidateEntryDrop(const TLMAccountsListItem &item,
                                                                  const QMimeData *pasteboard)
{
    TLMAccountsDocument *document = accountsDocument();
    // An item that is a folder supplies its own account; only other items are asked for an account
    // directly.
    TLMAccountFolder *folder = TLMAccountsListItems::folder(item);
    TLMAccount *account = folder ? folder->account() : TLMAccountsListItems::account(item);
    if (!document || !pasteboard || !account || !account->authenticated() || windowHasAttachedSheet() ||
        applicationHasModalWindow())
        return false;
    const std::optional<TLMEntryPasteboard::EntryPayload> payload = dragPayload(*pasteboard, *document);
    if (!payload || payload->draggedEntries.isEmpty())
        return false;
    // A copy from elsewhere may land on any account or folder that passed the checks above, since
    // pasting has no earlier place to compare with.
    if (!isOwnDrag(*payload, *document))
        return true;
    // Not onto the list that holds the first dragged entry already.
    const QVUIID first =
        document->creatorsController().encodedUIIDToUIID(payload->draggedEntries.constFirst());
    const auto &own = folder ? folder->entries() : account->entries();
    // Only the first dragged entry is compared, so a drag whose first entry lies elsewhere is
    // accepted even if later ones are in this list already.
    return std::none_of(own.cbegin(), own.cend(), [&](const auto &entry) { return entry->idee() == first; });
}

bool TLMAccountsDocumentController::accountsListAcceptEntryDrop(const TLMAccountsListItem &item,
                                                                const QMimeData *pasteboard)
{
    // The folder is tried first, as in validation, so that the drop lands where the highlight
    // showed it would.
    if (TLMAccountFolder *folder = TLMAccountsListItems::folder(item))
        return acceptDropInAccount(pasteboard, folder->account(), folder);
    if (TLMAccount *account = TLMAccountsListItems::account(item))
        return acceptDropInAccount(pasteboard, account, nullptr);
    return false;
}

void TLMAccountsDocumentController::setUpRegisterDragAndDrop(TLMAccountEntryOutlineView *outline,
                                                             TLMAccountEntryOutlineViewController *controller)
{
    if (!outline || !controller)
        return;
    // The writer keeps a plain pointer to the outline, which must therefore live for as long as
    // the controller can call it. The document is asked for at each drag instead of being
    // captured, so the writer follows the controller's present one.
    controller->setDraggedEntriesWriter(
        [this, outline](const QList<TLMAccountEntry *> &entries, QMimeData &data) {
            TLMAccountsDocument *document = accountsDocument();
            const TLMModelPreferences *preferences = TLMModelPreferences::sharedPreferences();
            if (!document)
                return;
            // The process identifier written here is the one isOwnDrag() later compares; without
            // it a drag back into the same document would be pasted as a copy instead of moved.
            const TLMEntryPasteboard::CopyOptions options{TLMApplicationShellServices::processIdentifier(),
                                                          preferences ? preferences->dateFormat() : 0,
                                                          outline->copyWithBaseCurrencyConversion()};
            TLMEntryPasteboard::addDraggedEntries(entries, *document, options, data);
        });
    outline->setDragEnabled(true);
    // The register is both source and target, and the handlers below decide what it takes. Move is
    // the default action, in line with what a drag inside one document does.
    outline->setDragDropMode(QAbstractItemView::DragDrop);
    outline->setDefaultDropAction(Qt::MoveAction);
    outline->setDropHandlers([this](const QMimeData *data) { return registerValidateDrop(data); },
                             [this](const QMimeData *data) { return registerAcceptDrop(data); });
}

void TLMAccountsDocumentController::setUpAccountsListEntryDrop()
{
    if (!accountsList)
        return;
    // Validation and acceptance are set as a pair, like the register's, but also receive the item
    // under the pointer, which decides the target account and folder.
    accountsList->setEntryDropHandlers(
        [this](const TLMAccountsListItem &item, const QMimeData *data) {
            return accountsListValidateEntryDrop(item, data);
        },
        [this](const TLMAccountsListItem &item, const QMimeData *data) {
            return accountsListAcceptEntryDrop(item, data);
        });
}

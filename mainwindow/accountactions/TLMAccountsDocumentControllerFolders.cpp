// Adding, renaming and removing folders and smart folders. A new or edited smart folder is edited
// in its sheet as a copy, which replaces the original only at OK; a folder's sheet edits only its
// name, taken from the field at OK. Their rows are written all or nothing: a failed write puts the
// lists and names back and shows the errors. A removal asks first, then goes through the document
// store, which removes a folder together with its entries.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "accountslist/TLMAccountsListModel.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "mainwindow/services/TLMFilterEditorServices.h"
#include "mainwindow/accountactions/TLMFolderEditSheet.h"
#include "mainwindow/accountactions/TLMSmartFolderEditSheet.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMSubAccountRemoval.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The agent named in the log of the save permission, when the log asks for it.
QString agent(const char *operation)
{
    // The name is built only at logging level 2. At other levels a null string goes along, so
    // callers can pass the result on unconditionally.
    return TLMLoggingLevel == 2
               ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(operation))
               : QString();
}

// One runner serves every controller in the process. It is built empty on first use, and while it
// is empty subAccount_Remove puts its question in a real alert.
TLMAccountsDocumentController::SubAccountRemoveAlertRunner &alertRunner()
{
    static TLMAccountsDocumentController::SubAccountRemoveAlertRunner runner;
    return runner;
}

// The new smart folder's condition: the entries dated today.
constexpr int32_t dateCategory = 1;
constexpr int32_t keepMatches = 1;
constexpr int32_t equalTo = 1;
// Finds an object by its address, not by name or identifier, so a copy of a listed item is not
// found. The result is -1 when nothing matches, which is also how a null pointer from a caller
// ends as "not in the list".
template <typename T> qsizetype indexOfObject(const QList<std::shared_ptr<T>> &list, const T *object)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].get() == object)
            return i;
    return -1;
}

template <typename T> QStringList namesOf(const QList<std::shared_ptr<T>> &list)
{
    QStringList names;
    for (const auto &each : list)
        names << each->name();
    return names;
}

} // namespace

// Gives the word itself when it is free, otherwise the word with the lowest free number. Names are
// compared ignoring case: with "folder" and "Folder 2" taken, "Folder" gives "Folder 3".
QString TLMAccountsDocumentController::freeSubAccountName(const QStringList &names, const QString &word)
{
    const auto taken = [&names](const QString &candidate) {
        for (const QString &name : names)
            if (name.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!taken(word))
        return word;
    // The bare word counts as the first, so numbering starts at 2. Gaps are filled: "Folder" and
    // "Folder 3" give "Folder 2". The loop ends because a finite list can't hold every number.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 %2").arg(word).arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

// Null until a smart folder has been populated for the first time; the same sheet is then kept for
// later edits.
TLMSmartFolderEditSheet *TLMAccountsDocumentController::smartFolderEditSheet() const
{
    return smartFolderEditSheet_;
}

TLMFolderEditSheet *TLMAccountsDocumentController::folderEditSheet() const
{
    return folderEditSheet_;
}

// Replaces the runner for all controllers at once. Passing an empty one brings the real alert
// back.
void TLMAccountsDocumentController::setSubAccountRemoveAlertRunner(SubAccountRemoveAlertRunner runner)
{
    alertRunner() = std::move(runner);
}

// Passes three layers in order: background, the folder or smart folder picture, foreground. Taking
// value(0) gives an empty image instead of an out-of-range access when a name yields no images.
QImage TLMAccountsDocumentController::subAccountRemovalIcon(bool smartFolder)
{
    return TLMImageFromImageArray(
        {ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_removebackground")).value(0),
         ZARNNSImageAdditions::imageNamed(smartFolder ? QStringLiteral("smartfolder64")
                                                      : QStringLiteral("folder64"))
             .value(0),
         ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_removeforeground")).value(0)});
}

void TLMAccountsDocumentController::beginFolderSheet(ZARNWindow *sheet, QWidget *focus)
{
    // 5: speech stops; the sheet comes down on the window.
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    // Must come before the sheet is shown and takes the keyboard; endFolderSheet gives the focus
    // back from what is remembered here.
    RememberFirstResponder();
    // A sheet needs both the application object and a main window. If either is absent, it is
    // shown as a window of its own, and endFolderSheet copes with that case too.
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && mainWindow)
        application->beginSheet(sheet, mainWindow);
    else
        sheet->show();
    sheet->activateWindow();
    if (focus)
        focus->setFocus();
}

void TLMAccountsDocumentController::endFolderSheet(ZARNWindow *sheet)
{
    // folderEditSheet_Close passes its pointer on unchecked, so a sheet that has not been created
    // yet is accepted here and nothing happens.
    if (!sheet)
        return;
    // Only a sheet that was really begun as one is ended through the application. One put up with
    // show() skips this step and is just hidden below.
    if (ZARNApplication *application = ZARNApplication::sharedApplication();
        application && sheet->QVisSheet())
        application->endSheet(sheet);
    sheet->hide();
    RestoreFirstResponder();
}

// Smart folders.

void TLMAccountsDocumentController::smartFolder_Add()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // 1.
    auto smartFolder = std::make_shared<TLMFilter>();
    // Saving and syncing stay off while the sheet is up, beyond the end of this method. The OK and
    // Cancel handlers turn them on again, so a new way of closing the sheet must do so as well.
    document->setCanSaveOrSync(false, agent("smartFolder_Add"));
    // 2: the list it will join decides which names are taken.
    smartFolder->setName(freeSubAccountName(
        namesOf(currentAccount_ ? currentAccount_->smartFolders() : document->smartFolders()),
        tr("Smart Folder")));
    // 3.
    smartFolder->setAccount(currentAccount_);
    // 4: the entries dated today; the smart folder's own identifier comes at OK.
    auto group = std::make_shared<TLMFilterConditionGroup>();
    group->setIdee(document->nextIdee());
    // Today's date goes into the condition as a number in text form, worked out once at this
    // moment.
    std::ignore = group->addConditionWithCategory(
        dateCategory, keepMatches, equalTo, QString::number(QVNSDateAdditions::dateNumber(QVCurrentDate())));
    smartFolder->addConditionGroup(group);
    // The sheet's buttons are handled later, so the work in progress is kept in members. The smart
    // folder is in no list yet; the flag tells OK to add it rather than replace an existing one.
    editSmartFolder_ = smartFolder;
    editSmartFolderIsNew_ = true;
    // 5.
    smartFolderEditSheet_Populate();
    smartFolderEditSheet_Open();
}

void TLMAccountsDocumentController::smartFolder_Edit()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // The selection is a variant: get_if gives null when it holds another kind of item, and the
    // pointer inside may itself be null. Both are checked before saving is turned off, so these
    // returns have nothing to undo.
    const auto *shown = std::get_if<TLMFilter *>(&currentSubAccount_);
    if (!shown || !*shown)
        return;
    document->setCanSaveOrSync(false, agent("smartFolder_Edit"));
    editSmartFolder_ = TLMFilter::filterWithFilter(*shown);
    // Without a copy no sheet opens, so neither OK nor Cancel would come to turn saving on again;
    // it is done here.
    if (!editSmartFolder_) {
        document->setCanSaveOrSync(true, agent("smartFolder_Edit"));
        return;
    }
    editSmartFolder_->setAccount(currentAccount_);
    editSmartFolderIsNew_ = false;
    smartFolderEditSheet_Populate();
    smartFolderEditSheet_Open();
}

void TLMAccountsDocumentController::smartFolderEditSheet_Populate()
{
    if (!editSmartFolder_)
        return;
    // The sheet is built once and reused. The buttons are connected inside this block because
    // connecting on every call would make one click run OK or Cancel several times.
    if (!smartFolderEditSheet_) {
        smartFolderEditSheet_ = new TLMSmartFolderEditSheet();
        connect(smartFolderEditSheet_->smartFolderEditSheet_OK_Button(), &QPushButton::clicked, this,
                [this] { smartFolderEditSheet_OK(); });
        connect(smartFolderEditSheet_->smartFolderEditSheet_Cancel_Button(), &QPushButton::clicked, this,
                [this] { smartFolderEditSheet_Cancel(); });
    }
    // 3, 4: a new editor of the smart folder, the sheet fitted to it.
    TLMFilterEditorView *editor = smartFolderEditSheet_->setFilter(*editSmartFolder_);
    // Each call gets a new editor, so the resize callback has to be set every time, unlike the
    // button connections above.
    if (editor)
        editor->setWillResize([this](const QSize &size) { smartFolderEditSheet_FilterViewWillResize(size); });
}

void TLMAccountsDocumentController::smartFolderEditSheet_ResizeToFitFilterView()
{
    if (smartFolderEditSheet_)
        smartFolderEditSheet_->resizeToFitFilterView();
}

void TLMAccountsDocumentController::smartFolderEditSheet_FilterViewWillResize(const QSize &newSize)
{
    if (smartFolderEditSheet_)
        smartFolderEditSheet_->filterViewWillResize(newSize);
}

void TLMAccountsDocumentController::smartFolderEditSheet_Open()
{
    if (!smartFolderEditSheet_)
        return;
    TLMFilterEditorView *editor = smartFolderEditSheet_->filterView();
    // The keyboard goes to the editor's first control. Without an editor the focus is left as it
    // is.
    beginFolderSheet(smartFolderEditSheet_, editor ? editor->initialFirstResponder() : nullptr);
}

void TLMAccountsDocumentController::smartFolderEditSheet_Close()
{
    if (!smartFolderEditSheet_)
        return;
    // 6: the editor goes first; it edits a smart folder that is about to be let go.
    smartFolderEditSheet_->removeFilterView();
    endFolderSheet(smartFolderEditSheet_);
}

void TLMAccountsDocumentController::smartFolderEditSheet_Cancel()
{
    TLMAccountsDocument *document = accountsDocument();
    // Close comes before the reset because the editor was given a reference to this smart folder.
    // Dropping it is all the undoing needed: a new one joined no list, and an edit was made on a
    // copy.
    smartFolderEditSheet_Close();
    editSmartFolder_.reset();
    if (document)
        document->setCanSaveOrSync(true, agent("smartFolderEditSheet_Cancel"));
}

void TLMAccountsDocumentController::smartFolderEditSheet_OK()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !editSmartFolder_)
        return;
    // 2.
    document->cancelSaveOrSync();
    // The values are taken while the editor is still there, since Close removes it, and before the
    // reset below empties the member they go to.
    smartFolderEditSheet_SaveValuesToEditSmartFolder();
    smartFolderEditSheet_Close();
    // The local pointer keeps the smart folder alive once the member is cleared. From here on the
    // method works on locals and no edit is pending.
    const std::shared_ptr<TLMFilter> smartFolder = editSmartFolder_;
    editSmartFolder_.reset();
    const bool isNew = editSmartFolderIsNew_;
    smartFolder->setModifiedDate(QVTimeIntervalSinceReferenceDate());
    TLMAccount *account = currentAccount_;
    // The original is whatever smart folder the window shows. If something else is shown this
    // stays null, the search below gives -1 and the list is left alone.
    TLMFilter *replaced = nullptr;
    if (const auto *shown = std::get_if<TLMFilter *>(&currentSubAccount_))
        replaced = *shown;
    // The list the smart folder joins or changes in, as it was: a failed write gets it back.
    const QList<std::shared_ptr<TLMFilter>> before =
        account ? account->smartFolders() : document->smartFolders();
    // Stays false when the edited original is no longer in the list. Nothing is written then, and
    // the step counts as written so that it isn't reported as a failure.
    bool changed = false;
    if (isNew) {
        smartFolder->setIdee(document->nextIdee());
        if (account)
            account->addSmartFolder(smartFolder);
        else
            document->addSmartFolder(smartFolder);
        changed = true;
    } else if (const qsizetype index = indexOfObject(before, static_cast<const TLMFilter *>(replaced));
               index >= 0) {
        // Replacing in place keeps the order: editing B in A, B, C gives A, the new B, C. The list
        // saved in "before" is untouched by this and still owns the original, to which the
        // selection holds a plain pointer until it is changed below.
        QList<std::shared_ptr<TLMFilter>> edited = before;
        edited[index] = smartFolder;
        if (account)
            account->setSmartFolders(edited);
        else
            document->smartFolders() = edited;
        changed = true;
    }
    sqlite3 *database = document->database();
    // The rows and their order are written in one savepoint, so that they stand or fall together.
    // The second write of an account is not tried when the first fails.
    const bool written = !changed || QVsqlite3RunInSavepoint(database, "smartFolderEditSheetOK", [&] {
        return account ? account->writeSmartFoldersToSQLite3(database) &&
                             account->writeSmartFoldersOrderToSQLite3(database)
                       : document->writePostSmartFolderEditDataToSQLite3(database);
    });
    // The selection has not been changed yet, so after the old list is back it points to an item
    // that is in the list again. The sheet is already down at this point.
    if (!written) {
        if (account)
            account->setSmartFolders(before);
        else
            document->smartFolders() = before;
        displayFailureErrors();
        document->setCanSaveOrSync(true, agent("smartFolderEditSheet_OK"));
        return;
    }
    // 3, 4: the owner's row shows the smart folder, which the window shows.
    if (changed) {
        // Selecting the new object also moves the selection off the replaced original, whose last
        // listed owner may go when this method ends.
        if (account)
            selectAccount(account, smartFolder.get());
        else
            selectAllAccountsWithSubAccount(smartFolder.get());
    }
    AccountsList_Redraw();
    centerAccountsSelectionInVisibleArea();
    // 5.
    document->updateLastModifiedDate();
    windowMenuStateDidChange();
    // Saving is allowed last, once lists, rows, selection and modification date agree.
    document->setCanSaveOrSync(true, agent("smartFolderEditSheet_OK"));
}

// Folders.

void TLMAccountsDocumentController::folder_Add()
{
    TLMAccountsDocument *document = accountsDocument();
    // A folder needs an account to belong to, unlike a smart folder, which may belong to the
    // document itself.
    if (!document || !currentAccount_)
        return;
    // 9.
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setEntries({});
    document->setCanSaveOrSync(false, agent("folder_Add"));
    folder->setName(freeSubAccountName(namesOf(currentAccount_->folders()), tr("Folder")));
    // The folder is held here alone until OK adds it to the account, so Cancel has no list to put
    // right.
    editFolder_ = folder;
    editFolderIsNew_ = true;
    folderEditSheet_Populate();
    folderEditSheet_Open();
}

void TLMAccountsDocumentController::folder_Edit()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !currentAccount_)
        return;
    const auto *shown = std::get_if<TLMAccountFolder *>(&currentSubAccount_);
    if (!shown || !*shown)
        return;
    // 10: the folder itself, which only OK renames.
    const qsizetype index =
        indexOfObject(currentAccount_->folders(), static_cast<const TLMAccountFolder *>(*shown));
    // The position is looked up to get the owning pointer from the list, since the selection has
    // just a plain one. Saving is turned off after this check, so that leaving here needs no
    // undoing.
    if (index < 0)
        return;
    document->setCanSaveOrSync(false, agent("folder_Edit"));
    editFolder_ = currentAccount_->folders().at(index);
    editFolderIsNew_ = false;
    folderEditSheet_Populate();
    folderEditSheet_Open();
}

void TLMAccountsDocumentController::folderEditSheet_Populate()
{
    if (!editFolder_)
        return;
    if (!folderEditSheet_) {
        folderEditSheet_ = new TLMFolderEditSheet();
        connect(folderEditSheet_->folderEditSheet_OK_Button(), &QPushButton::clicked, this,
                [this] { folderEditSheet_OK(); });
        connect(folderEditSheet_->folderEditSheet_Cancel_Button(), &QPushButton::clicked, this,
                [this] { folderEditSheet_Cancel(); });
    }
    folderEditSheet_->folderEditSheet_Name_Field()->setText(editFolder_->name());
    // With the whole name selected, the first key typed replaces it.
    folderEditSheet_->folderEditSheet_Name_Field()->selectAll();
}

void TLMAccountsDocumentController::folderEditSheet_Open()
{
    if (folderEditSheet_)
        beginFolderSheet(folderEditSheet_, folderEditSheet_->folderEditSheet_Name_Field());
}

void TLMAccountsDocumentController::folderEditSheet_Close()
{
    endFolderSheet(folderEditSheet_);
}

// For an existing folder this changes the very object in the account's list, so a caller that may
// have to go back must note the old name and date first. It does nothing once editFolder_ is
// cleared.
void TLMAccountsDocumentController::folderEditSheet_SaveValuesToEditFolder()
{
    if (!editFolder_ || !folderEditSheet_)
        return;
    editFolder_->setName(folderEditSheet_->folderEditSheet_Name_Field()->text());
    editFolder_->setModifiedDate(QVTimeIntervalSinceReferenceDate());
}

void TLMAccountsDocumentController::folderEditSheet_Cancel()
{
    TLMAccountsDocument *document = accountsDocument();
    folderEditSheet_Close();
    // An existing folder needs no restoring: typing changes just the field, and the folder gets
    // its name at OK.
    editFolder_.reset();
    if (document)
        document->setCanSaveOrSync(true, agent("folderEditSheet_Cancel"));
}

void TLMAccountsDocumentController::folderEditSheet_OK()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !editFolder_ || !folderEditSheet_)
        return;
    // 12.1.
    document->cancelSaveOrSync();
    // 12.2: an empty name keeps the sheet up, the keyboard in the field.
    QLineEdit *name = folderEditSheet_->folderEditSheet_Name_Field();
    // Checked before anything is changed. The sheet and the pending folder stay as they are and
    // saving remains off, so OK can be pressed again.
    if (name->text().isEmpty()) {
        name->setFocus();
        return;
    }
    // 12.3.
    const std::shared_ptr<TLMAccountFolder> folder = editFolder_;
    // Taken before the field's text is stored, because an edited folder is the live object and has
    // no copy to fall back on.
    const QString oldName = folder->name();
    const double oldModifiedDate = folder->modifiedDate();
    folderEditSheet_SaveValuesToEditFolder();
    folderEditSheet_Close();
    editFolder_.reset();
    TLMAccount *account = currentAccount_;
    if (account) {
        const bool isNew = editFolderIsNew_;
        if (isNew) {
            // A new folder gets its identifier and its place in the account before the write,
            // since the order of the folders is written along with its row.
            folder->setIdee(document->nextIdee());
            account->addFolder(folder);
        }
        sqlite3 *database = document->database();
        const bool written = QVsqlite3RunInSavepoint(database, "folderEditSheetOK", [&] {
            return account->writeFolder(*folder, database) && account->writeFoldersOrderToSQLite3(database);
        });
        if (!written) {
            // Memory is brought back in line with the database: a new folder leaves the account,
            // while a renamed one stays and gets its old name and date. The list is redrawn after
            // that, so it shows the restored state.
            if (isNew)
                account->removeFolder(folder.get());
            folder->setName(oldName);
            folder->setModifiedDate(oldModifiedDate);
            AccountsList_Redraw();
            displayFailureErrors();
            document->setCanSaveOrSync(true, agent("folderEditSheet_OK"));
            return;
        }
        selectAccount(account, folder.get());
        AccountsList_Redraw();
    }
    // 12.4.
    centerAccountsSelectionInVisibleArea();
    document->updateLastModifiedDate();
    windowMenuStateDidChange();
    document->setCanSaveOrSync(true, agent("folderEditSheet_OK"));
}

// Removal.

void TLMAccountsDocumentController::subAccount_Remove()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    TLMFilter *smartFolder = nullptr;
    TLMAccountFolder *folder = nullptr;
    // At most one of the two pointers is set, and the rest of the method tells the cases apart by
    // which one is not null.
    if (const auto *shown = std::get_if<TLMFilter *>(&currentSubAccount_))
        smartFolder = *shown;
    else if (const auto *shownFolder = std::get_if<TLMAccountFolder *>(&currentSubAccount_))
        folder = *shownFolder;
    if (!smartFolder && !folder)
        return;
    const QString removing = agent("subAccount_Remove");
    // 1.
    document->cancelSaveOrSync();
    document->setCanSaveOrSync(false, removing);
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    // 2.
    const std::unique_ptr<QVAlert> question(QVAlert::alertWithTitle(
        QString(),
        folder ? tr("Are you sure you want to permanently remove the selected Folder?")
               : tr("Are you sure you want to permanently remove the selected Smart Folder?"),
        tr("You can't undo this action."), QPixmap::fromImage(subAccountRemovalIcon(smartFolder != nullptr)),
        {tr("OK"), tr("Cancel")}));
    if (!question) {
        document->setCanSaveOrSync(true, removing);
        return;
    }
    // Button 1 is Cancel, second in the list above, so Escape declines the removal. OK is button
    // 0.
    question->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
    qint64 answer = 0;
    // An installed runner answers in place of the user. Otherwise the question is a sheet on a
    // visible main window, or a modal alert when there is no window to attach it to.
    if (alertRunner())
        answer = alertRunner()(*question);
    else
        answer = mainWindow && mainWindow->isVisible() ? question->runAsSheetForWindow(mainWindow)
                                                       : question->runModal();
    // 3: the question turned the event loop; what it asked about may have gone meanwhile.
    const bool stillShown = smartFolder ? currentSubAccount_ == TLMAccount::SubAccount(smartFolder)
                                        : currentSubAccount_ == TLMAccount::SubAccount(folder);
    // Any answer but 0, the OK button, leaves everything as it was. The check of the selection
    // compares kind and address without reading the item, so it works even if the item no longer
    // exists.
    if (answer != 0 || !stillShown) {
        document->setCanSaveOrSync(true, removing);
        return;
    }
    // 4: the row chosen afterwards: the one below unless it is an account's, else the one above.
    TLMAccountsListItem next;
    // Worked out before the removal, while the item still has a row. With the item in row 4, a
    // folder in row 5 is chosen; if row 5 belongs to an account or doesn't exist, row 3 is.
    // Without a list, "next" stays empty and the last branches below decide.
    if (accountsList && accountsListData) {
        const QModelIndex removedRow = accountsListData->indexForItem(
            smartFolder ? TLMAccountsListItem(smartFolder) : TLMAccountsListItem(folder));
        const qint64 row = accountsList->rowForItem(removedRow);
        const QModelIndex below = accountsList->itemAtRow(row + 1);
        const bool belowFits =
            below.isValid() && !TLMAccountsListItems::account(accountsListData->itemForIndex(below));
        next = accountsListData->itemForIndex(belowFits ? below : accountsList->itemAtRow(row - 1));
    }
    // The account may be null for a smart folder, which then belongs to the document. A folder
    // needs one and must still be in its list, or the removal counts as failed.
    TLMAccount *account = currentAccount_;
    const bool removed = [&] {
        if (folder)
            return account &&
                   indexOfObject(account->folders(), static_cast<const TLMAccountFolder *>(folder)) >= 0 &&
                   TLMSubAccountRemoval::removeFolder(*document, *account, *folder, mainWindow);
        return TLMSubAccountRemoval::removeSmartFolder(*document, account, *smartFolder, mainWindow);
    }();
    // The selection has not been touched yet, so after a failed removal the window goes on showing
    // the same item.
    if (!removed) {
        document->setCanSaveOrSync(true, removing);
        return;
    }
    // 5: the removed item is never shown again; the chosen row's item is shown in its place.
    currentSubAccount_ = std::monostate();
    // The controller and the account each keep a selection. Both are cleared before the next row
    // is selected, so that neither leads back to the removed item.
    if (account)
        account->setSubAccount(std::monostate());
    // The kind of the chosen row decides. A smart folder without an account is shown under all
    // accounts, and a folder brings its own account. If no row fits, the removed item's account is
    // shown, or all accounts when it had none.
    if (TLMAccount *nextAccount = TLMAccountsListItems::account(next))
        selectAccount(nextAccount, std::monostate());
    else if (TLMFilter *nextSmartFolder = TLMAccountsListItems::smartFolder(next))
        nextSmartFolder->account() ? selectAccount(nextSmartFolder->account(), nextSmartFolder)
                                   : selectAllAccountsWithSubAccount(nextSmartFolder);
    else if (TLMAccountFolder *nextFolder = TLMAccountsListItems::folder(next);
             nextFolder && nextFolder->account())
        selectAccount(nextFolder->account(), nextFolder);
    else if (TLMAccountsListItems::isAllAccounts(next) || !account)
        selectAllAccountsWithSubAccount(std::monostate());
    else
        selectAccount(account, std::monostate());
    AccountsList_Redraw();
    centerAccountsSelectionInVisibleArea();
    document->updateLastModifiedDate();
    windowMenuStateDidChange();
    // Every return after saving was turned off also turns it on again; a new early return must do
    // the same.
    document->setCanSaveOrSync(true, removing);
}

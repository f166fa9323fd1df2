// Adding, editing and removing accounts: the buttons under the accounts list, the Account menu's
// items, the new account's free name, and the removal with its confirmation. The removal writes
// the account's rows away together with the other halves of its transfers, which become plain
// entries, so that a reopened document never points at an account that is gone.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QKeySequence>
#include <QPushButton>

namespace {

// The agent named in the log of the save permission, when the log asks for it.
QString agent(const char *operation)
{
    return TLMLoggingLevel == 2
               ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(operation))
               : QString();
}

// A mirror entry as it was before the removal made it a plain entry.
struct MirrorBefore
{
    std::shared_ptr<TLMAccountEntry> entry;
    QVUIID linkedAccount;
    QVUIID linkedEntry;
    bool linked;
};

} // namespace

QString TLMAccountsDocumentController::freeAccountName(const QStringList &names, const QString &word)
{
    for (qsizetype n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 %2").arg(word).arg(names.size() + n);
        if (!names.contains(candidate, Qt::CaseSensitive))
            return candidate;
    }
}

qsizetype TLMAccountsDocumentController::indexOfAccount(const QList<std::shared_ptr<TLMAccount>> &list,
                                                        const TLMAccount *account)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].get() == account)
            return i;
    return -1;
}

void TLMAccountsDocumentController::account_Add_Button()
{
    Account_Add();
}

void TLMAccountsDocumentController::account_Edit_Button()
{
    // What the accounts list has selected is what the window shows.
    if (std::get_if<TLMFilter *>(&currentSubAccount_))
        smartFolder_Edit();
    else if (std::get_if<TLMAccountFolder *>(&currentSubAccount_))
        folder_Edit();
    else if (currentAccount_)
        Account_Edit();
    else
        allAccountsOptions_Edit();
}

void TLMAccountsDocumentController::account_Remove_Button()
{
    // A smart folder of All Accounts may go; All Accounts itself never does.
    if (!std::holds_alternative<std::monostate>(currentSubAccount_))
        subAccount_Remove();
    else if (currentAccount_)
        Account_Remove();
}

void TLMAccountsDocumentController::Account_Add()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    // 1: saving waits until the sheet ends.
    document->setCanSaveOrSync(false, agent("Account_Add"));
    // 2, 3.
    auto account = std::make_shared<TLMAccount>();
    account->setAccountsController(document);
    QStringList names;
    for (const auto &existing : document->accounts())
        names << existing->name();
    // 4.
    account->setName(freeAccountName(names, tr("Account")));
    account->setStartingBalance(0.0);
    account->setCurrency(document->currency());
    // The sheet's Cancel takes the identifier back.
    document->ideeGenerator().saveCounter();
    account->setIdee(document->nextIdee());
    account->setTypes(document->defaultTypes());
    account->setSummaries(document->defaultSummaries());
    for (const auto &smartFolder : document->defaultSmartFolders())
        account->addSmartFolder(smartFolder);
    account->authenticate(QString());
    // 5.
    newEditAccount = account;
    editAccount_ = account.get();
    editAccountIsNew_ = true;
    AccountEditSheet_Populate();
    AccountEditSheet_Open();
}

void TLMAccountsDocumentController::Account_Edit()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    document->setCanSaveOrSync(false, agent("Account_Edit"));
    if (!currentAccount_) {
        document->setCanSaveOrSync(true, agent("Account_Edit"));
        return;
    }
    newEditAccount = nullptr;
    editAccount_ = currentAccount_;
    editAccountIsNew_ = false;
    document->ideeGenerator().saveCounter();
    AccountEditSheet_Populate();
    AccountEditSheet_Open();
}

qint64 TLMAccountsDocumentController::runAccountAlert(QVAlert *alert)
{
    accountAlert = alert;
    const qint64 answer =
        mainWindow && mainWindow->isVisible() ? alert->runAsSheetForWindow(mainWindow) : alert->runModal();
    accountAlert = nullptr;
    return answer;
}

void TLMAccountsDocumentController::Account_Remove()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    const QString removing = agent("Account_Remove");
    // 1.
    document->setCanSaveOrSync(false, removing);
    const std::shared_ptr<TLMAccount> account =
        currentAccount_ ? document->accountWithIdee(currentAccount_->idee()) : nullptr;
    if (!account) {
        document->setCanSaveOrSync(true, removing);
        return;
    }
    const QPixmap alertIcon =
        QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon"))
                               .value(0, QVAlert::defaultIcon({64, 64}).toImage()));
    // 2: the last account stays.
    if (document->accounts().size() == 1) {
        const std::unique_ptr<QVAlert> refusal(QVAlert::alertWithTitle(
            QString(), QVFormat(tr("Unable to remove the Account \"%@\"."), account->name()),
            tr("The last Account in a document can't be removed.  To remove it create a new Account first."),
            alertIcon, {tr("OK")}));
        if (refusal) {
            refusal->buttonAtIndex(0)->setShortcut(QKeySequence(Qt::Key_Return));
            std::ignore = runAccountAlert(refusal.get()); // one button: nothing to decide
        }
        document->setCanSaveOrSync(true, removing);
        return;
    }
    // 3: the question, its icon the account's large icon between the two removal layers.
    const QImage icon = ZARNNSImageAdditions::imageByCompositingImages(
        {ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_removebackground")),
         ZARNNSImageAdditions::imageWithImageRep(
             TLMAccountIconAdditions::imageWithIconData(account->highResolutionIcon())),
         ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_removeforeground"))});
    const std::unique_ptr<QVAlert> question(QVAlert::alertWithTitle(
        QString(),
        QVFormat(tr("Are you sure you want to permanently remove the Account \"%@\"?"), account->name()),
        tr("You can't undo this action."), QPixmap::fromImage(icon), {tr("OK"), tr("Cancel")}));
    if (!question) {
        document->setCanSaveOrSync(true, removing);
        return;
    }
    question->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
    question->buttonAtIndex(0)->setShortcut(QKeySequence(Qt::Key_Return));
    question->buttonAtIndex(0)->countdownForSeconds(5);
    // 4.
    if (runAccountAlert(question.get()) != 0) {
        document->setCanSaveOrSync(true, removing);
        return;
    }
    // 5.1.
    document->cancelSaveOrSync();
    // 5.3: the other halves of the account's transfers become plain entries.
    QList<MirrorBefore> mirrors;
    TLMAccountEntryList changed;
    for (const auto &entry : account->allEntries()) {
        if (!entry->isLinked())
            continue;
        const std::shared_ptr<TLMAccount> other = document->entry_LinkedAccount(*entry);
        const std::shared_ptr<TLMAccountEntry> mirror = other ? document->entry_LinkedEntry(*entry) : nullptr;
        if (!mirror || other == account)
            continue;
        mirrors.append({mirror, mirror->linkedAccount(), mirror->linkedEntry(), mirror->isLinked()});
        mirror->setLinkedAccount(QVUIIDNull());
        mirror->setLinkedEntry(QVUIIDNull());
        mirror->setIsLinked(false);
        changed.append(mirror);
    }
    // 5.5: the account's rows and the plain entries go in one change.
    sqlite3 *database = document->database();
    const bool removed = QVsqlite3RunInSavepoint(database, "removeAccount", [&] {
        return account->removeFromSQLite3(database) &&
               (changed.isEmpty() || document->updateEntries(changed, database));
    });
    if (!removed) {
        for (const MirrorBefore &before : std::as_const(mirrors)) {
            before.entry->setLinkedAccount(before.linkedAccount);
            before.entry->setLinkedEntry(before.linkedEntry);
            before.entry->setIsLinked(before.linked);
        }
        displayFailureErrors();
        document->setCanSaveOrSync(true, removing);
        return;
    }
    // 5.2, 5.4: the account leaves the window and its view settings go.
    Account_Deselect();
    document->removeAccountPreferencesForAccountWithIdee(account->idee());
    // 5.6.
    QList<std::shared_ptr<TLMAccount>> &list =
        account->hidden() ? document->accounts_Hidden() : document->accounts_Visible();
    const qsizetype index = indexOfAccount(list, account.get());
    const qsizetype last = index >= 0 && index == list.size() - 1 ? 1 : 0;
    if (index >= 0)
        list.removeAt(index);
    document->accounts().removeAt(indexOfAccount(document->accounts(), account.get()));
    // 5.7.
    AccountsList_Redraw();
    document->resetAllAccountsEntries();
    // 5.8: the account that moved into its place, or the one before it.
    const qsizetype next = index - last;
    selectAccount(next >= 0 && index >= 0 ? list.value(next).get() : nullptr, std::monostate());
    centerAccountsSelectionInVisibleArea();
    // 5.9.
    document->updateLastModifiedDate();
    document->setCanSaveOrSync(true, removing);
}

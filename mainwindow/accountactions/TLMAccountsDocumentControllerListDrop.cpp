// Rows of the accounts list dragged within it: accounts change their order and move between the
// visible and the hidden accounts, smart folders change their order or move between All Accounts
// and accounts, folders change their order within their account. The drag carries the rows' kinds
// and identifiers, and only a view of this window may drop them. Every drop that writes is all or
// nothing: its rows go in one savepoint, and on a failure the database rolls back, the lists in
// memory are put back as they were and the errors are shown.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/TLMLogging.h"
#include "interchange/TLMDraggedRowsPayload.h"
#include "interchange/TLMPasteboardTypes.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "accountslist/TLMAccountsListModel.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMimeData>

using namespace TLMAccountsListItems;

namespace {

using Payload = TLMDraggedRowsPayload::Row;

// The empty item has two meanings here: as a drop target it stands for the top level of the list,
// and as the result of firstDraggedItem it says that nothing was found.
bool isRoot(const TLMAccountsListItem &item)
{
    return std::holds_alternative<std::monostate>(item);
}

// Records are matched by address, not by identifier. A record the list does not hold gives -1,
// which the callers use to tell a foreign list from the row's own.
template <typename Record>
qsizetype indexOfRecord(const QList<std::shared_ptr<Record>> &list, const Record *record)
{
    for (qsizetype index = 0; index < list.size(); ++index)
        if (list[index].get() == record)
            return index;
    return -1;
}

// The lists a drop may change, kept to be put back when its write fails.
class ListsSnapshot
{
public:
    // Must be made before the first change. The copied lists hold shared pointers, so a record
    // that a drop takes out of its owner stays alive, and restore() can put the very same object
    // back.
    explicit ListsSnapshot(TLMAccountsDocument &owner) : document(owner)
    {
        accounts = document.accounts();
        visible = document.accounts_Visible();
        hidden = document.accounts_Hidden();
        smartFolders = document.smartFolders();
        for (const auto &account : std::as_const(accounts))
            accountValues.push_back({account.get(), account->smartFolders(), account->folders(),
                                     account->subAccount(), account->hidden(), account->modifiedDate()});
    }

    void restore()
    {
        document.accounts() = accounts;
        document.accounts_Visible() = visible;
        document.accounts_Hidden() = hidden;
        document.smartFolders() = smartFolders;
        // The document's own smart folders have no owning account. This undoes the setAccount() of
        // a drop that had already handed one of them to an account when its write failed.
        for (const auto &filter : std::as_const(smartFolders))
            filter->setAccount(nullptr);
        for (const AccountValues &values : accountValues) {
            TLMAccount &account = *values.account;
            account.setSmartFolders(values.smartFolders);
            account.removeAllFolders();
            for (const auto &folder : values.folders)
                account.addFolder(folder);
            account.setSubAccount(values.subAccount);
            account.setHidden(values.hidden);
            // The date comes last, so that it wins over anything the setters above may do to it.
            account.setModifiedDate(values.modifiedDate);
        }
    }

private:
    struct AccountValues
    {
        // A plain pointer is enough, because the snapshot's accounts list shares ownership of the
        // same accounts.
        TLMAccount *account;
        QList<std::shared_ptr<TLMFilter>> smartFolders;
        QList<std::shared_ptr<TLMAccountFolder>> folders;
        TLMAccount::SubAccount subAccount;
        bool hidden;
        double modifiedDate;
    };
    TLMAccountsDocument &document;
    QList<std::shared_ptr<TLMAccount>> accounts, visible, hidden;
    QList<std::shared_ptr<TLMFilter>> smartFolders;
    std::vector<AccountValues> accountValues;
};

// Puts the account's folders in the order of the list, keeping what it shows.
void setFoldersInOrder(TLMAccount &account, const QList<std::shared_ptr<TLMAccountFolder>> &folders)
{
    // Remembered before the folders go and set again once they are back, so that whatever emptying
    // the account does to the shown sub account does not last.
    const TLMAccount::SubAccount shown = account.subAccount();
    account.removeAllFolders();
    for (const auto &folder : folders)
        account.addFolder(folder);
    account.setSubAccount(shown);
}

} // namespace

// The list's questions go to the window.
class TLMAccountsListRowDropper : public TLMAccountsListRowDropping
{
public:
    explicit TLMAccountsListRowDropper(TLMAccountsDocumentController &owner)
        : TLMAccountsListRowDropping(&owner), controller(owner)
    {
    }
    bool writeRows(const QList<TLMAccountsListItem> &items, QMimeData &pasteboard) override
    {
        return controller.AccountsList_WriteRows(items, pasteboard);
    }
    std::optional<TLMAccountsListDropTarget>
    validateRowDrop(const QMimeData &pasteboard, const QObject *source,
                    const TLMAccountsListDropTarget &proposed) override
    {
        return controller.AccountsList_ValidateRowDrop(pasteboard, source, proposed);
    }
    bool acceptRowDrop(const QMimeData &pasteboard, const QObject *source,
                       const TLMAccountsListDropTarget &proposed) override
    {
        return controller.AccountsList_AcceptRowDrop(pasteboard, source, proposed);
    }

private:
    TLMAccountsDocumentController &controller;
};

void TLMAccountsDocumentController::AccountsList_SetUpRowDragging()
{
    if (!accountsList)
        return;
    accountsList->setRowDropping(new TLMAccountsListRowDropper(*this));
    accountsList->setDragEnabled(true);
    accountsList->setAcceptDrops(true);
    // Qt's InternalMove would take drags from this one view alone. DragDrop leaves the choice to
    // AccountsList_ValidateRowDrop, which accepts other views too if they are in the same window.
    accountsList->setDragDropMode(QAbstractItemView::DragDrop);
}

bool TLMAccountsDocumentController::AccountsList_WriteRows(const QList<TLMAccountsListItem> &items,
                                                           QMimeData &pasteboard)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || items.isEmpty())
        return false;
    const QString agent = TLMLoggingLevel >= 2 ? QStringLiteral("-[TLMAccountsDocumentController "
                                                                "outlineView:writeItems:toPasteboard:]")
                                               : QString();
    // Saving and syncing are off while the rows are gathered. The work sits in a lambda so that
    // its early returns still reach the call that turns them on again; a return straight from the
    // method would leave the document unable to save.
    document->setCanSaveOrSync(false, agent);
    const bool written = [&] {
        if (QApplication::activeModalWidget() || windowHasAttachedSheet())
            return false;
        QList<Payload> rows;
        for (const TLMAccountsListItem &item : items) {
            QVUIID idee;
            QString kind;
            if (const TLMAccount *dragged = account(item)) {
                idee = dragged->idee();
                kind = TLMDraggedRowsPayload::accountKind;
            } else if (const TLMFilter *dragged = smartFolder(item)) {
                idee = dragged->idee();
                kind = TLMDraggedRowsPayload::smartFolderKind;
            } else if (const TLMAccountFolder *dragged = folder(item)) {
                idee = dragged->idee();
                kind = TLMDraggedRowsPayload::folderKind;
            } else {
                // One such row refuses the whole drag. The pasteboard has not been touched yet, so
                // a selection of an account together with All Accounts carries nothing at all.
                return false; // All Accounts and the show/hide row stay where they are
            }
            rows.append({kind, document->creatorsController().UIIDToEncodedUIID(idee)});
        }
        pasteboard.clear();
        TLMDraggedRowsPayload::write(pasteboard, TLMPasteboardTypes::draggedAccountData(), rows);
        return true;
    }();
    document->setCanSaveOrSync(true, agent);
    return written;
}

namespace {

// The first dragged row's item, looked up again by its identifier; nothing when the payload does
// not parse, is empty or names a row that is gone.
TLMAccountsListItem firstDraggedItem(TLMAccountsDocument &document, const QMimeData &pasteboard)
{
    const std::optional<QList<Payload>> rows =
        TLMDraggedRowsPayload::read(pasteboard, TLMPasteboardTypes::draggedAccountData());
    if (!rows || rows->isEmpty())
        return {};
    const Payload &first = rows->first();
    const QVUIID idee = document.creatorsController().encodedUIIDToUIID(first.idee);
    if (QVUIIDIsNull(idee))
        return {};
    if (first.kind == TLMDraggedRowsPayload::accountKind) {
        if (const std::shared_ptr<TLMAccount> found = document.accountWithIdee(idee))
            return found.get();
    } else if (first.kind == TLMDraggedRowsPayload::smartFolderKind) {
        // The kind does not say who owns the smart folder, so the document's own list, the one of
        // All Accounts, is searched first and the accounts' lists after it.
        if (TLMFilter *found = document.smartFolderWithIdee(idee))
            return found;
        for (const auto &owner : std::as_const(document.accounts()))
            if (TLMFilter *found = owner->smartFolderWithIdee(idee))
                return found;
    } else if (first.kind == TLMDraggedRowsPayload::folderKind) {
        for (const auto &owner : std::as_const(document.accounts()))
            if (TLMAccountFolder *found = owner->folderWithIdee(idee))
                return found;
    }
    return {};
}

} // namespace

// Answers with the place the row shall really go to, or with nothing to refuse the drop. The row
// goes in front of the item's child at childIndex, and -1 means onto the item itself.
// AccountsList_AcceptRowDrop runs the same check and relies on it for its index arithmetic.
std::optional<TLMAccountsListDropTarget> TLMAccountsDocumentController::AccountsList_ValidateRowDrop(
    const QMimeData &pasteboard, const QObject *source, const TLMAccountsListDropTarget &proposed)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !accountsList || QApplication::activeModalWidget() || windowHasAttachedSheet())
        return std::nullopt;
    // Rows come only from a view of this window: another window's, or another program's, would
    // name rows of another document.
    const auto *sourceView = qobject_cast<const QAbstractItemView *>(source);
    // A drag from another program has no source object in Qt, so the cast gives null and the drop
    // ends here.
    if (!sourceView || sourceView->window() != accountsList->window())
        return std::nullopt;
    const TLMAccountsListItem dragged = firstDraggedItem(*document, pasteboard);
    if (isRoot(dragged))
        return std::nullopt;
    const TLMAccountsListItem &item = proposed.item;
    const int c = proposed.childIndex;
    // A locked account's row takes no drop of any kind. The top level holds no account, so an
    // account can still be dropped between locked ones.
    if (const TLMAccount *target = account(item); target && !target->authenticated())
        return std::nullopt;
    if (isRoot(item) && c == 0)
        return std::nullopt; // above All Accounts

    if (account(dragged)) {
        // This list holds the accounts and the show/hide row but not All Accounts, which is row 0
        // of the top level. Entry d therefore stands at row d + 1.
        const QList<TLMAccountsListItem> list = accounts_DragAndDrop();
        const qsizetype d = list.indexOf(dragged);
        if (d < 0)
            return std::nullopt;
        if (isAllAccounts(item))
            return TLMAccountsListDropTarget{std::monostate(), 1};
        if (!isRoot(item)) {
            // Onto or into a row: just after the account (or show/hide row) that holds it.
            TLMAccountsListItem anchor = item;
            if (const TLMFilter *onto = smartFolder(item)) {
                const std::shared_ptr<TLMAccount> owner = document->accounts_AccountWithFilter(onto);
                anchor = owner ? TLMAccountsListItem(owner.get()) : TLMAccountsListItem();
            } else if (const TLMAccountFolder *onto = folder(item)) {
                const std::shared_ptr<TLMAccount> owner = document->accounts_AccountWithFolder(onto);
                anchor = owner ? TLMAccountsListItem(owner.get()) : TLMAccountsListItem();
            }
            // If no owner was found, the anchor is empty, p is -1 and the drop is refused. p == d
            // is a drop onto the account itself or one of its own rows, and p + 1 == d finds it
            // already behind the anchor. With A, B, show/hide, C, dropping C (d = 3) onto A (p =
            // 0) gives row 2, just after A at row 1.
            const qsizetype p = list.indexOf(anchor);
            if (p < 0 || p == d || p + 1 == d)
                return std::nullopt;
            return TLMAccountsListDropTarget{std::monostate(), int(p + 2)};
        }
        // Row d + 1 is the gap above the dragged account and d + 2 the one below it: for d = 1,
        // rows 2 and 3 change nothing.
        if (c == -1 || c == d + 1 || c == d + 2)
            return std::nullopt; // its own place
        return proposed;
    }
    if (const TLMFilter *dragging = smartFolder(dragged)) {
        const QList<std::shared_ptr<TLMFilter>> *list = nullptr;
        if (const TLMAccount *target = account(item))
            list = &target->smartFolders();
        else if (isAllAccounts(item))
            list = &document->smartFolders();
        if (!list)
            return std::nullopt;
        // i is -1 when the target is not the present owner, and then a drop onto the row (c == -1)
        // is fine too and appends. Within its own list, -1, i and i + 1 would leave the smart
        // folder where it is.
        const qsizetype i = indexOfRecord(*list, dragging);
        if (i >= 0 && (c == -1 || c == i || c == i + 1))
            return std::nullopt;
        // An account's children are its smart folders followed by its folders. With 3 smart
        // folders, index 3 is still their end, while 4 already lies among the folders.
        if (c > list->size())
            return std::nullopt; // smart folders stay in front of folders
        return proposed;
    }
    if (const TLMAccountFolder *dragging = folder(dragged)) {
        const TLMAccount *target = account(item);
        const qsizetype f = target ? indexOfRecord(target->folders(), dragging) : -1;
        if (f < 0)
            return std::nullopt; // folders never change account
        // Folder f is child s + f of its account. With 2 smart folders and f = 0 the folder is
        // child 2, so 2 and 3 leave it there, 0 and 1 lie among the smart folders, and 4 puts it
        // behind the next folder.
        const qsizetype s = target->smartFolders().size();
        if (c == -1 || c == s + f || c == s + f + 1 || c < s)
            return std::nullopt;
        return proposed;
    }
    return proposed;
}

bool TLMAccountsDocumentController::AccountsList_AcceptRowDrop(const QMimeData &pasteboard,
                                                               const QObject *source,
                                                               const TLMAccountsListDropTarget &proposed)
{
    // Checked again at the drop, since the lists may have changed since the last hover. From here
    // on the corrected target counts, not the proposed one, and the code below does not test again
    // for positions that move nothing.
    const std::optional<TLMAccountsListDropTarget> validated =
        AccountsList_ValidateRowDrop(pasteboard, source, proposed);
    TLMAccountsDocument *document = accountsDocument();
    if (!validated || !document)
        return false;
    // A drag of several rows moves its first one.
    const TLMAccountsListItem dragged = firstDraggedItem(*document, pasteboard);
    const TLMAccountsListItem &item = validated->item;
    const int c = validated->childIndex;
    // A save in flight was made from the database before this change.
    document->cancelSaveOrSync();

    ListsSnapshot snapshot(*document);
    TLMEntryWriteGuard guard(*document, mainWindow, QStringLiteral("movingAccountsListRows"));
    sqlite3 *database = document->database();
    // What the window shows once a smart folder has changed owner.
    std::optional<std::pair<TLMAccount *, TLMFilter *>> showMoved;
    // Set during the write but acted on after it has succeeded, like showMoved: the window must
    // not follow a change that is then rolled back.
    bool toggleHidden = false;

    const auto write = [&]() -> bool {
        if (!guard.isOpen())
            return false;
        if (TLMFilter *moving = smartFolder(dragged)) {
            TLMAccount *targetAccount = account(item);
            // Without a target account the target is All Accounts, as the check lets no other item
            // through for a smart folder. The list is a copy, changed here and then put in place
            // as a whole by setTargetList.
            QList<std::shared_ptr<TLMFilter>> list =
                targetAccount ? targetAccount->smartFolders() : document->smartFolders();
            const qsizetype i = indexOfRecord(list, moving);
            const auto setTargetList = [&] {
                if (targetAccount)
                    targetAccount->setSmartFolders(list);
                else
                    document->smartFolders() = list;
            };
            if (i >= 0) {
                const std::shared_ptr<TLMFilter> shared = list.takeAt(i);
                // c was counted with the row still in its place, so positions behind it are one
                // lower after takeAt. In A, B, C, dropping A (i = 0) at 3 inserts it at 2 and
                // gives B, C, A. The check refused -1, i and i + 1, so the index cannot be
                // negative.
                list.insert(i <= c ? c - 1 : c, shared);
                setTargetList();
            } else {
                const std::shared_ptr<TLMAccount> oldOwner = document->accounts_AccountWithFilter(moving);
                const QList<std::shared_ptr<TLMFilter>> &oldList =
                    oldOwner ? oldOwner->smartFolders() : document->smartFolders();
                const qsizetype old = indexOfRecord(oldList, moving);
                if (old < 0)
                    return false;
                // This share is taken before the removal, which could otherwise free the very
                // filter that moving points to.
                const std::shared_ptr<TLMFilter> shared = oldList.at(old);
                if (oldOwner)
                    oldOwner->removeSmartFolder(moving);
                else
                    document->removeSmartFolder(moving);
                list.insert(c < 0 ? list.size() : c, shared);
                setTargetList();
                moving->setAccount(targetAccount);
                // Its rows name their owner: they go and come again, without a tombstone.
                if (!moving->removeFromSQLite3(database, 0) || !moving->writeToSQLite3(database))
                    return false;
                // Both orders are written: here that of the owner that lost the smart folder, and
                // at the end of the branch that of the one that gained it.
                const bool oldOrder = oldOwner ? oldOwner->writeSmartFoldersOrderToSQLite3(database)
                                               : document->writeSmartFoldersOrderToSQLite3(database);
                if (!oldOrder)
                    return false;
                // The moved smart folder is the one on display, so the window has to select it
                // again under its new owner. A null account in the pair stands for All Accounts.
                if (std::get_if<TLMFilter *>(&currentSubAccount_) &&
                    std::get<TLMFilter *>(currentSubAccount_) == moving)
                    showMoved = std::make_pair(targetAccount, moving);
            }
            return targetAccount ? targetAccount->writeSmartFoldersOrderToSQLite3(database)
                                 : document->writeSmartFoldersOrderToSQLite3(database);
        }
        if (const TLMAccountFolder *moving = folder(dragged)) {
            TLMAccount *target = account(item);
            if (!target)
                return false;
            QList<std::shared_ptr<TLMAccountFolder>> folders = target->folders();
            const qsizetype f = indexOfRecord(folders, moving);
            // Turns the child index into a place among the folders. With 2 smart folders and the
            // folders X, Y, Z, dropping X at child 5 gives 3, and X goes in at 2 for Y, Z, X. f is
            // not -1, because the check passes only the account that holds the folder.
            const qsizetype at = c - target->smartFolders().size();
            const std::shared_ptr<TLMAccountFolder> shared = folders.takeAt(f);
            folders.insert(f <= at ? at - 1 : at, shared);
            setFoldersInOrder(*target, folders);
            return target->writeFoldersOrderToSQLite3(database);
        }
        if (TLMAccount *moving = account(dragged)) {
            QList<TLMAccountsListItem> order = accounts_DragAndDrop();
            const qsizetype d = order.indexOf(dragged);
            order.removeAt(d);
            // One is taken off for All Accounts at row 0, and another when the account stood
            // before the gap and has just been removed. With A, B, show/hide, C, dropping A onto
            // the show/hide row arrives as row 4 and inserts at 2: B, show/hide, A, C.
            order.insert(d < c ? c - 2 : c - 1, dragged);
            // The document's lists follow the list in one pass; an account the list does not
            // hold keeps its place at the end.
            QList<std::shared_ptr<TLMAccount>> all = document->accounts(), accounts, visible, hidden;
            bool afterShowHide = false;
            for (const TLMAccountsListItem &each : std::as_const(order)) {
                if (isShowHideItem(each)) {
                    // The show/hide row is the border: accounts after it go to the hidden list.
                    // Dragging an account across it is therefore what hides or shows it.
                    afterShowHide = true;
                    continue;
                }
                const qsizetype index = indexOfRecord(all, account(each));
                if (index < 0)
                    continue;
                accounts.append(all.takeAt(index));
                (afterShowHide ? hidden : visible).append(accounts.constLast());
            }
            accounts.append(all);
            document->accounts() = accounts;
            document->accounts_Visible() = visible;
            document->accounts_Hidden() = hidden;
            const bool nowHidden = indexOfRecord(hidden, moving) >= 0;
            // The flag and the modified date are written only when the account has crossed the
            // show/hide row; a move on one side of it writes just the order.
            if (nowHidden != moving->hidden()) {
                moving->setHidden(nowHidden);
                if (!moving->writeHiddenExcludedDisabledToSQLite3(database) ||
                    !moving->updateModifiedDateWithSQLite3(database))
                    return false;
            }
            // If the selected account is now hidden while hidden accounts are not shown, its row
            // would vanish from the list, so they are to be shown.
            toggleHidden =
                currentAccount_ && !showHiddenAccounts_ && indexOfRecord(hidden, currentAccount_) >= 0;
            return document->writeAccountsOrderToSQLite3(database);
        }
        return true; // nothing else moves
    };
    // write() runs first, and its result tells finish() whether to keep the rows. A guard that did
    // not open comes here as well. The lists are restored before the redraw, so that it shows the
    // old order.
    if (!guard.finish(write())) {
        snapshot.restore();
        AccountsList_Redraw();
        return false;
    }
    if (toggleHidden)
        toggleHiddenAccounts();
    if (showMoved) {
        if (showMoved->first)
            selectAccount(showMoved->first, showMoved->second);
        else
            selectAllAccountsWithSubAccount(showMoved->second);
    }
    document->updateLastModifiedDate();
    AccountsList_Redraw();
    Account_Menu_Show_Menu_Populate();
    windowMenuStateDidChange();
    return true;
}

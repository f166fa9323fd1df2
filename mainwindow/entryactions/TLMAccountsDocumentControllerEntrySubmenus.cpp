// The Entry menu's Types and Categories submenus: rebuilt from the model, checked to match the
// selection, and giving the selection a type or a category without a sheet. The submenus are the
// application's and shared by every window: their items reach the front window's controller.
// Setting a type or category is all or nothing, other halves of transfers included.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "register/TLMSelectedEntries.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include <QAction>
#include <QMenu>
#include <QSet>

#include <algorithm>

namespace {

QMenu *typesMenu()
{
    // Null when there are no shell services; the callers then leave without touching anything.
    TLMApplicationShellServices *shell = TLMApplicationShellServices::shared();
    return shell ? shell->entryMenu_Types_Menu() : nullptr;
}

QMenu *categoriesMenu()
{
    TLMApplicationShellServices *shell = TLMApplicationShellServices::shared();
    return shell ? shell->entryMenu_Categories_Menu() : nullptr;
}

void removeItems(QMenu *menu)
{
    // The list is a copy, so taking actions out of the menu does not disturb the loop. An action
    // with another parent is taken out but not deleted, since its parent owns it.
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        menu->removeAction(item);
        if (item->parent() == menu)
            delete item;
    }
}

// Compares each entry with the first. An empty list gives true without reading front(), so callers
// test for an empty selection themselves.
bool oneKind(const TLMAccountEntryList &entries)
{
    return std::all_of(entries.begin(), entries.end(), [&entries](const auto &entry) {
        return entry->isDeposit() == entries.front()->isDeposit();
    });
}

// The items carry no target of their own: the window in front acts on its selection.
template <void (TLMAccountsDocumentController::*action)(QAction *)> void sendToFrontWindow(QAction *item)
{
    // The front window is looked up when the item is chosen, not when the menu is filled, so a
    // menu filled by one window acts on whichever is in front by then. With the item as context,
    // the connection ends when the item is deleted.
    QObject::connect(item, &QAction::triggered, item, [item] {
        if (TLMAccountsDocumentController *front = TLMAccountsDocumentController::frontmostController())
            (front->*action)(item);
    });
}

// Redrawing resets the register's rows; the user's selection is put back.
void redrawKeepingSelection(TLMAccountEntryOutlineViewController &list)
{
    const QList<TLMAccountEntryOutlineViewController::Item> selection = list.selection();
    list.redraw();
    list.selectItems(selection);
}

} // namespace

void TLMAccountsDocumentController::entryMenu_Types_Menu_Populate()
{
    QMenu *menu = typesMenu();
    if (!menu)
        return;
    // Emptied before the selection is tested, so that no selection or a mixed one leaves an empty
    // menu instead of the previous items.
    removeItems(menu);
    TLMAccountEntryOutlineViewController *list = currentListController();
    const TLMAccountEntryList selected = list ? TLMSelectedEntries(*list) : TLMAccountEntryList{};
    // A deposit's types are not a debit's: a mixed selection gets none.
    if (selected.isEmpty() || !oneKind(selected))
        return;
    // The check mark follows the first selected entry alone: with types A and B selected in that
    // order, A is checked. Giving the menu as parent lets removeItems delete these items at the
    // next filling.
    for (QAction *item : TypeMenuItemsForEntry(selected.front().get(), menu)) {
        menu->addAction(item);
        if (!item->isSeparator())
            sendToFrontWindow<&TLMAccountsDocumentController::entryMenu_Types_Action>(item);
    }
}

void TLMAccountsDocumentController::entryMenu_Types_Action(QAction *item)
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccountEntryOutlineViewController *list = currentListController();
    if (!document || !list || !item)
        return;
    const TLMAccountEntryList selected = TLMSelectedEntries(*list);
    // Tested again because the selection may have changed since the menu was filled.
    if (selected.isEmpty() || !oneKind(selected))
        return;
    document->cancelSaveOrSync();
    // The None item holds no type, so the pointer comes back null and the entries get the null
    // identifier.
    const auto type = item->data().value<std::shared_ptr<TLMAccountEntryType>>();
    const QVUIID idee = type ? type->idee() : QVUIIDNull();
    // The other halves of transfers keep their own types.
    const bool stored = [&] {
        TLMEntryWriteGuard guard(*document, mainWindow);
        // Recorded before setType runs, while the entries still hold their old types.
        for (const auto &entry : selected)
            guard.recordEntry(*entry);
        if (!guard.isOpen())
            return guard.finish(false);
        for (const auto &entry : selected)
            entry->setType(idee);
        return guard.finish(document->updateEntries(selected, document->database()));
    }();
    // Done after a failure as well, so the rows show what the entries hold in either case; the
    // modification date moves on success alone.
    redrawKeepingSelection(*list);
    if (stored)
        document->updateLastModifiedDate();
    entryMenu_Types_Menu_Populate();
}

void TLMAccountsDocumentController::entryMenu_Categories_Menu_Populate()
{
    QMenu *menu = categoriesMenu();
    TLMAccountsDocument *document = accountsDocument();
    if (!menu || !document)
        return;
    removeItems(menu);
    const TLMAccountEntryCategoryList categories = document->allCategories();
    for (const auto &category : categories) {
        auto *item = new QAction(category->fullName(), menu);
        item->setCheckable(true);
        item->setData(QVariant::fromValue(category));
        menu->addAction(item);
        sendToFrontWindow<&TLMAccountsDocumentController::entryMenu_Categories_Action>(item);
    }
    if (!categories.isEmpty())
        menu->addSeparator();
    // None carries no data; Sync and the action both read that as no category.
    auto *none = new QAction(tr("None"), menu);
    none->setCheckable(true);
    menu->addAction(none);
    sendToFrontWindow<&TLMAccountsDocumentController::entryMenu_Categories_Action>(none);
    entryMenu_Categories_Menu_Sync();
}

void TLMAccountsDocumentController::entryMenu_Categories_Menu_Sync()
{
    QMenu *menu = categoriesMenu();
    TLMAccountsDocument *document = accountsDocument();
    if (!menu || !document)
        return;
    TLMAccountEntryOutlineViewController *list = currentListController();
    // Categories are matched by address: an item is checked when categoryWithIdee returns the very
    // object that the item holds.
    QSet<const TLMAccountEntryCategory *> found;
    bool some = false;
    bool without = false;
    if (list)
        for (const TLMAccountEntryOutlineViewController::Item &row : list->selection()) {
            if (!row.entry)
                continue;
            some = true;
            // A split line's row counts with its own category, not its entry's. A selected entry
            // in A plus a selected line without a category checks both A and None. An identifier
            // the document does not know also counts as None.
            const QVUIID idee = row.line ? row.line->category() : row.entry->category();
            if (const auto category = QVUIIDIsNull(idee) ? nullptr : document->categoryWithIdee(idee))
                found.insert(category.get());
            else
                without = true;
        }
    for (QAction *item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const auto category = item->data().value<std::shared_ptr<TLMAccountEntryCategory>>();
        // Without a row that has an entry, nothing is checked, not even None.
        item->setChecked(some && (category ? found.contains(category.get()) : without));
    }
}

void TLMAccountsDocumentController::entryMenu_Categories_Action(QAction *item)
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccountEntryOutlineViewController *list = currentListController();
    if (!document || !list || !item)
        return;
    // Rows are taken instead of entries because a selected split line must be told apart from its
    // entry.
    const QList<TLMAccountEntryOutlineViewController::Item> rows = list->selection();
    if (rows.isEmpty())
        return;
    document->cancelSaveOrSync();
    const auto category = item->data().value<std::shared_ptr<TLMAccountEntryCategory>>();
    const QVUIID idee = category ? category->idee() : QVUIIDNull();
    // The entries written: those of the selected rows (a split line is written through its
    // entry), then the other halves of transfers, which take the category with the rest.
    TLMAccountEntryList changed;
    QSet<const TLMAccountEntry *> listed;
    const auto add = [&](const std::shared_ptr<TLMAccountEntry> &entry) {
        if (entry && !listed.contains(entry.get())) {
            listed.insert(entry.get());
            changed.append(entry);
        }
    };
    // The rows point to entries, while the write needs the shared pointers, so these are found in
    // the register's list. This also puts the entries in register order, and an entry with three
    // selected lines is added once.
    for (const auto &entry : list->entries())
        for (const TLMAccountEntryOutlineViewController::Item &row : rows)
            if (row.entry == entry.get()) {
                add(entry);
                break;
            }
    // Gathered apart, so that the list being walked does not grow. A half that is itself selected
    // is already listed and is left out here.
    QList<std::shared_ptr<TLMAccountEntry>> mirrors;
    for (qsizetype index = changed.size() - 1; index >= 0; --index)
        if (changed[index]->isLinked())
            if (auto other = document->entry_LinkedEntry(*changed[index]);
                other && !listed.contains(other.get()))
                mirrors.append(other);
    // Marks where the selected entries end. Three selected entries, one of them a transfer with
    // its other half unselected, give a count of 3 in a list of 4.
    const qsizetype selectedCount = changed.size();
    for (const auto &other : mirrors)
        add(other);
    const bool stored = [&] {
        TLMEntryWriteGuard guard(*document, mainWindow);
        for (const auto &entry : changed)
            guard.recordEntry(*entry);
        if (!guard.isOpen())
            return guard.finish(false);
        // A line's row changes that line and leaves the category of its entry alone.
        for (const TLMAccountEntryOutlineViewController::Item &row : rows) {
            if (row.line)
                row.line->setCategory(idee);
            else if (row.entry)
                row.entry->setCategory(idee);
        }
        // Runs after all rows have the new category, so that the syncs work from it. The added
        // halves past selectedCount are not synced back. When both halves are selected, the one
        // earlier in the register syncs last.
        for (qsizetype index = selectedCount - 1; index >= 0; --index)
            if (changed[index]->isLinked())
                if (auto other = document->entry_LinkedEntry(*changed[index]))
                    changed[index]->syncToEntry(*other);
        // Both halves go into one update, so a single result decides for all of them.
        return guard.finish(document->updateEntries(changed, document->database()));
    }();
    redrawKeepingSelection(*list);
    if (stored)
        document->updateLastModifiedDate();
    // Choosing a category adds or removes none, so the check marks are set again without
    // rebuilding the items.
    entryMenu_Categories_Menu_Sync();
}

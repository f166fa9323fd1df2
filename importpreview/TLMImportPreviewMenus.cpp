// The preview's own menus. The window runs modal, so the main window's menus cannot reach it: it
// has a menu bar with the entries menu (its Mark and Types submenus) and the Categories menu, and
// the entries menu is also the list's context menu. Items are enabled and titled for the selection
// each time a menu opens; the Types submenu follows the selected entry and the Categories menu's
// check marks the selected entries and split lines.
#include "importpreview/TLMImportPreviewController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/identifiers/QVUIID.h"
#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "widgets/windows/ZARNWindow.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>

#include <unordered_set>

namespace {

// Fills the preview's menus and keeps them current along two paths. Opening a menu emits
// aboutToShow, which has validateMenus enable and title its items by tag; a change of selection
// refills the Types submenu and moves the category check marks without waiting for a menu to open.
// Type and category items carry an index into typeChoices or categoryChoices, so a menu and its
// list must be refilled together. The type and category actions write to the selection, redraw the
// list and then refresh their own menu.
constexpr const char *tagProperty = "menuTag";

// An item without a tag answers -1, because toInt on the missing property would give 0, which is
// the tag of the None items.
int tagOf(const QAction &item)
{
    const QVariant tag = item.property(tagProperty);
    return tag.isValid() ? tag.toInt() : -1;
}

} // namespace

// The tag is what validateMenuItem switches on, and it also ends the object name: tag 7 gives
// importEntries_Item7. A null action leaves the item unconnected, for a caller that connects it
// itself.
QAction *TLMImportPreviewController::addEntriesItem(QMenu *menu, const QString &title, int tag,
                                                    void (TLMImportPreviewController::*action)())
{
    QAction *item = menu->addAction(title);
    item->setProperty(tagProperty, tag);
    item->setObjectName(QStringLiteral("importEntries_Item%1").arg(tag));
    if (action)
        connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
    return item;
}

// The window needs its layout before this runs, and the selection handlers need the menus made
// here. The Types and Categories menus are left empty for their populate methods.
void TLMImportPreviewController::buildMenus()
{
    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("import_MenuBar"));
    menuBar->setAccessibleName(tr("Import Preview menus"));
    window->layout()->setMenuBar(menuBar);

    entriesMenu = menuBar->addMenu(tr("Entries"));
    entriesMenu->setObjectName(QStringLiteral("importEntries_Menu"));
    addEntriesItem(entriesMenu, tr("Import Entry"), importTag,
                   &TLMImportPreviewController::ImportEntry_Import);
    addEntriesItem(entriesMenu, tr("Import All"), importAllTag,
                   &TLMImportPreviewController::ImportEntry_ImportAll);
    QAction *change = addEntriesItem(entriesMenu, tr("Change Entry"), changeTag, nullptr);
    connect(change, &QAction::triggered, this, [this] { ImportEntry_Change(); });
    addEntriesItem(entriesMenu, tr("Remove Entry"), removeTag,
                   &TLMImportPreviewController::EntryRemoveConfirm);
    entriesMenu->addSeparator();
    markMenu = new QMenu(tr("Mark"), entriesMenu);
    markMenu->setObjectName(QStringLiteral("importEntries_Mark_Menu"));
    QAction *mark = entriesMenu->addMenu(markMenu);
    mark->setProperty(tagProperty, int(markTag));
    addEntriesItem(markMenu, tr("As Resolved"), resolveTag, &TLMImportPreviewController::ImportEntry_Resolve);
    addEntriesItem(markMenu, tr("As Tax-Deductible"), taxDeductibleTag,
                   &TLMImportPreviewController::ImportEntry_MarkAsTaxDeductible);
    typesMenu = new QMenu(tr("Type"), entriesMenu);
    typesMenu->setObjectName(QStringLiteral("importEntries_Types_Submenu"));
    typesItem = entriesMenu->addMenu(typesMenu);
    typesItem->setObjectName(QStringLiteral("importEntries_Types_Menu"));
    typesItem->setProperty(tagProperty, int(typesTag));
    entriesMenu->addSeparator();
    addEntriesItem(entriesMenu, tr("Speak Entry"), speakTag, &TLMImportPreviewController::SpeakEntry);

    categoriesMenu = menuBar->addMenu(tr("Categories"));
    categoriesMenu->setObjectName(QStringLiteral("importEntries_Categories_Menu"));
    // Submenus are connected too, because validateMenus looks only at a menu's own items and does
    // not go down into its submenus. The lambda copies the menu pointer, as the loop variable is
    // gone when the signal comes.
    for (QMenu *menu : {entriesMenu, markMenu, typesMenu, categoriesMenu})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenus(menu); });
}

void TLMImportPreviewController::validateMenus(QMenu *menu)
{
    for (QAction *item : menu->actions())
        if (!item->isSeparator())
            item->setEnabled(validateMenuItem(*item));
}

// Answers whether the item can be used and, on the way, sets its title for the selection, so a
// caller that only wants the answer still changes the menu.
bool TLMImportPreviewController::validateMenuItem(QAction &item) const
{
    // An item made by addAction is a child of its menu. Qt makes a submenu's own item a child of
    // the submenu itself, so the Type item is answered here as part of typesMenu and never reaches
    // the switch.
    const QWidget *menu = item.parentWidget();
    if (menu != entriesMenu && menu != markMenu) {
        if (menu == typesMenu || menu == categoriesMenu)
            return isKeyWindow();
        return true;
    }
    if (!isKeyWindow())
        return false;
    const TLMImportEntryList selected = selectedImportEntries();
    const qsizetype count = selected.size();
    // Over an empty selection this is true, so the cases that use it test count first; otherwise
    // the import item would read "Do Not Import Entries" with nothing selected. With no selection
    // those items keep their last title.
    const auto all = [&](auto test) { return std::all_of(selected.cbegin(), selected.cend(), test); };
    switch (tagOf(item)) {
    case importTag:
        if (count > 0) {
            // One unticked entry among three is enough for "Import Entries"; the title turns to
            // "Do Not" once all of them are ticked.
            const bool allTicked = all([](const auto &entry) { return entry->import(); });
            item.setText(allTicked ? (count == 1 ? tr("Do Not Import Entry") : tr("Do Not Import Entries"))
                                   : (count == 1 ? tr("Import Entry") : tr("Import Entries")));
        }
        return count > 0;
    case changeTag:
        item.setText(count < 2 ? tr("Change Entry") : tr("Change Entries"));
        // Changing works on exactly one entry, so the plural title is seen only on a disabled
        // item.
        return count == 1;
    case removeTag:
        item.setText(count < 2 ? tr("Remove Entry") : tr("Remove Entries"));
        return count > 0;
    case importAllTag:
        return count > 0;
    case speakTag:
        item.setText(count < 2 ? tr("Speak Entry") : tr("Speak Entries"));
        return count > 0;
    case resolveTag:
        if (count > 0)
            item.setText(all([](const auto &entry) { return entry->cleared(); }) ? tr("As Unresolved")
                                                                                 : tr("As Resolved"));
        return count > 0;
    case taxDeductibleTag:
        if (count > 0)
            item.setText(all([](const auto &entry) { return entry->isTaxDeductible(); })
                             ? tr("As Taxable")
                             : tr("As Tax-Deductible"));
        return count > 0;
    // The Mark submenu's own item ends here, as its tag has no case: the submenu opens even with
    // nothing selected, while the two items in it are disabled.
    default:
        return true;
    }
}

// Menu and choices are emptied together, so that no item is left with an index into a list that
// has changed.
void TLMImportPreviewController::importEntries_Types_Menu_Clear()
{
    typesMenu->clear();
    typeChoices.clear();
}

// The choices come from the one entry that selectedEntry gives, even when several are selected.
// With an empty list or no such entry the menu stays empty, without a None item.
void TLMImportPreviewController::importEntries_Types_Menu_Populate()
{
    importEntries_Types_Menu_Clear();
    if (list->entries().isEmpty())
        return;
    typesItem->setEnabled(true);
    TLMAccountEntry *entry = list->selectedEntry();
    if (!entry)
        return;
    typeChoices = state->typesForEntry(*entry);
    // A type number below 1 means no type: None is checked, and no listed type is, even if its
    // idee compares equal.
    const bool noType = entry->type().number < 1;
    for (qsizetype index = 0; index < typeChoices.size(); ++index) {
        QAction *item = typesMenu->addAction(typeChoices.at(index)->name());
        // The action reads this index back. None is given no data, and that is how it comes to
        // mean a null type.
        item->setData(int(index));
        item->setCheckable(true);
        item->setChecked(!noType && typeChoices.at(index)->idee() == entry->type());
        connect(item, &QAction::triggered, this, [this, item] { importEntries_Types_Action(item); });
    }
    if (!typeChoices.isEmpty())
        typesMenu->addSeparator();
    QAction *none = typesMenu->addAction(tr("None"));
    none->setProperty(tagProperty, 0);
    none->setCheckable(true);
    none->setChecked(noType);
    connect(none, &QAction::triggered, this, [this, none] { importEntries_Types_Action(none); });
}

// Sets the type on all selected entries, not only on the one whose types were listed. A null item
// counts as None.
void TLMImportPreviewController::importEntries_Types_Action(QAction *item)
{
    const QVariant index = item ? item->data() : QVariant();
    const std::shared_ptr<TLMAccountEntryType> type =
        index.isValid() && index.toInt() < typeChoices.size() ? typeChoices.at(index.toInt()) : nullptr;
    // Taken once before the loop, so all entries changed by one choice carry the same time.
    const double now = QVTimeIntervalSinceReferenceDate();
    for (const auto &entry : selectedImportEntries()) {
        entry->setActualType(type);
        entry->setModifiedDates(now);
    }
    list->redraw();
    // Refilling clears the menu and deletes the item that was triggered, so item must not be used
    // after this line.
    importEntries_Types_Menu_Populate();
}

// The categories offered do not depend on the selection, so a new selection needs only the sync,
// not a refill.
void TLMImportPreviewController::importEntries_Categories_Menu_Populate()
{
    categoriesMenu->clear();
    categoryChoices = state->allCategories();
    for (qsizetype index = 0; index < categoryChoices.size(); ++index) {
        QAction *item = categoriesMenu->addAction(categoryChoices.at(index)->fullName());
        item->setData(int(index));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { importEntries_Categories_Action(item); });
    }
    QAction *none = categoriesMenu->addAction(tr("None"));
    // The sync finds None by this tag, since the item has no index.
    none->setProperty(tagProperty, 0);
    none->setCheckable(true);
    connect(none, &QAction::triggered, this, [this, none] { importEntries_Categories_Action(none); });
    importEntries_Categories_Menu_Sync();
}

void TLMImportPreviewController::importEntries_Categories_Action(QAction *item)
{
    const QVariant index = item ? item->data() : QVariant();
    const std::shared_ptr<TLMAccountEntryCategory> category =
        index.isValid() && index.toInt() < categoryChoices.size() ? categoryChoices.at(index.toInt())
                                                                  : nullptr;
    const double now = QVTimeIntervalSinceReferenceDate();
    for (const auto &selected : list->selection()) {
        // The line is tested first: when a split row is selected, the category goes to that line
        // and not to its entry. A line stores the category's idee, with the null one for None,
        // while an entry is handed the category itself.
        if (selected.line) {
            selected.line->setCategory(category ? category->idee() : QVUIIDNull());
        } else if (auto *entry = dynamic_cast<TLMImportEntry *>(selected.entry)) {
            entry->setActualCategory(category);
            entry->setModifiedDates(now);
        }
    }
    list->redraw();
    // Qt has already flipped the check mark of the item clicked. Choosing the category that was
    // checked would leave it unchecked, so the marks are set again from the entries and lines.
    importEntries_Categories_Menu_Sync();
}

// Several marks can be on at once: a selection with two categories and one entry without any
// checks both and None. An empty selection clears them all. A selected row without a line must
// have an entry.
void TLMImportPreviewController::importEntries_Categories_Menu_Sync()
{
    std::unordered_set<const TLMAccountEntryCategory *> found;
    bool someNone = false;
    for (const auto &selected : list->selection()) {
        const QVUIID idee = selected.line ? selected.line->category() : selected.entry->category();
        if (const auto category = state->categoryWithIdee(idee))
            found.insert(category.get());
        else
            someNone = true;
    }
    for (QAction *item : categoriesMenu->actions()) {
        const QVariant index = item->data();
        // Categories are matched by address, so a mark appears only if categoryWithIdee gives the
        // same object that allCategories gave when the menu was filled.
        if (index.isValid() && index.toInt() < categoryChoices.size())
            item->setChecked(found.count(categoryChoices.at(index.toInt()).get()) > 0);
        else if (tagOf(*item) == 0)
            item->setChecked(someNone);
    }
}

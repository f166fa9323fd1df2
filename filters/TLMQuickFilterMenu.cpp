/*
 * Builds the quick filter menu and keeps its check marks in step with a list's settings. An item's
 * tag, stored as its action data, is the only link between menu and settings: addItems writes it,
 * syncChecks compares it with the five setting codes, and copyChecks uses it to pair the items of
 * two menus. The clear item is found by its object name and takes no part in the check marks.
 */
#include "filters/TLMQuickFilterMenu.h"

#include "model/filters/TLMQuickFilter.h"
#include "widgets/drawing/ZARNMenuItemMixedState.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace TLMQuickFilterMenu {

namespace {

struct Item
{
    int tag;
    const char *title;
};

QString localized(const char *text)
{
    return QCoreApplication::translate("TLMQuickFilterMenu", text);
}

QAction *add(QMenu *menu, const Item &item)
{
    QAction *action = menu->addAction(localized(item.title));
    action->setData(item.tag);
    action->setCheckable(true);
    return action;
}

void addAll(QMenu *menu, std::initializer_list<Item> items)
{
    for (const Item &item : items)
        add(menu, item);
}

// Returns the submenu of the tag, ready to be filled. One that exists is emptied first, so filling
// it again does not double its items; removeAction only detaches the action, so the submenu
// survives the move.
QMenu *submenu(QMenu *menu, int tag, const char *title)
{
    for (QAction *action : menu->actions())
        if (action->menu() && tagOf(action) == tag) {
            // Moved to the end, where it belongs among the items added so far.
            menu->removeAction(action);
            menu->addAction(action);
            action->menu()->clear();
            return action->menu();
        }
    QMenu *child = menu->addMenu(localized(title));
    child->menuAction()->setData(tag);
    return child;
}

// One tag can be compared with all five settings because their code ranges do not overlap: 0 to 16
// and 71 to 72 for the field, 20 to 61 for dates, then 80 to 82, 90 to 92 and 100 to 102. A new
// code must stay clear of the others.
bool isSetting(int tag, const TLMQuickFilterSettings &settings)
{
    return tag == settings.filterType || tag == settings.dateFilterType ||
           tag == settings.resolvedFilterType || tag == settings.taxDeductibleFilterType ||
           tag == settings.reconciledFilterType;
}

QAction *itemWithTag(const QMenu *menu, int tag)
{
    // A separator carries no data, so tagOf gives 0 for it, which is also the tag of "General".
    // Skipping separators keeps the two apart.
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && tagOf(action) == tag)
            return action;
    return nullptr;
}

} // namespace

int tagOf(const QAction *item)
{
    bool ok = false;
    // A null item, or one whose data is not a number, yields 0.
    const int tag = item ? item->data().toInt(&ok) : 0;
    return ok ? tag : 0;
}

void addItems(QMenu *menu, bool allAccounts)
{
    if (!menu)
        return;
    addAll(menu, {{0, "General"},
                  {10, "Description"},
                  {11, "To/From"},
                  {12, "Type"},
                  {13, "Notes"},
                  {14, "Amount"},
                  {15, "Check Number"},
                  {16, "Category"}});
    if (allAccounts)
        addAll(menu, {{71, "Split Description"}, {72, "Split Category"}});
    menu->addSeparator();
    addAll(menu, {{60, "All Dates"}, {20, "Through Today"}, {21, "Today"}, {22, "Yesterday"}});
    QMenu *thisPeriod = submenu(menu, thisPeriodTag, "This");
    addAll(thisPeriod, {{30, "Week"}, {31, "Month"}, {32, "Quarter"}, {33, "Year"}});
    thisPeriod->addSeparator();
    addAll(thisPeriod,
           {{50, "Week To Date"}, {51, "Month To Date"}, {52, "Quarter To Date"}, {53, "Year To Date"}});
    QMenu *lastPeriod = submenu(menu, lastPeriodTag, "Last");
    addAll(lastPeriod, {{40, "Week"}, {41, "Month"}, {42, "Quarter"}, {43, "Year"}});
    add(menu, {61, "Custom Range..."});
    menu->addSeparator();
    addAll(menu, {{82, "Resolved and Unresolved"}, {80, "Resolved"}, {81, "Unresolved"}});
    menu->addSeparator();
    addAll(menu, {{92, "Tax-Deductible and Taxable"}, {90, "Tax-Deductible"}, {91, "Taxable"}});
    menu->addSeparator();
    addAll(menu, {{102, "Reconciled and Unreconciled"}, {100, "Reconciled"}, {101, "Unreconciled"}});
    menu->addSeparator();
    QAction *cancel = menu->addAction(localized("Clear Quick Filter"));
    cancel->setData(cancelTag);
    // cancelItem looks the action up by this name among the menu's direct children, so the two
    // strings must stay the same.
    cancel->setObjectName(QStringLiteral("filter_Cancel_MenuItem"));
}

QAction *cancelItem(const QMenu *menu)
{
    return menu ? menu->findChild<QAction *>(QStringLiteral("filter_Cancel_MenuItem"),
                                             Qt::FindDirectChildrenOnly)
                : nullptr;
}

void syncChecks(QMenu *menu, const TLMQuickFilterSettings &settings)
{
    if (!menu)
        return;
    for (QAction *item : menu->actions()) {
        // Separators would read as tag 0 and be checked along with "General"; the clear item
        // stands for no setting.
        if (item->isSeparator() || item == cancelItem(menu))
            continue;
        if (QMenu *sub = item->menu()) {
            bool anyOn = false;
            for (QAction *subItem : sub->actions()) {
                if (subItem->isSeparator())
                    continue;
                // With a date type of 51, "Month To Date" is checked, the "This" item above it
                // becomes mixed and the "Last" item is off.
                const bool on = isSetting(tagOf(subItem), settings);
                anyOn = anyOn || on;
                ZARNMenuItemSetState(subItem, on ? ZARNMenuItemState::on : ZARNMenuItemState::off);
            }
            ZARNMenuItemSetState(item, anyOn ? ZARNMenuItemState::mixed : ZARNMenuItemState::off);
            continue;
        }
        ZARNMenuItemSetState(item, isSetting(tagOf(item), settings) ? ZARNMenuItemState::on
                                                                    : ZARNMenuItemState::off);
    }
}

void copyChecks(const QMenu &from, QMenu *to)
{
    if (!to)
        return;
    for (QAction *item : to->actions()) {
        if (item->isSeparator())
            continue;
        // The visibility is set on each call, so an item hidden for one list returns for the next.
        // The split fields 71 and 72, for instance, are hidden when the source menu was built
        // without them.
        const QAction *source = itemWithTag(&from, tagOf(item));
        item->setVisible(source != nullptr);
        // The clear item is shown or hidden like the others but receives no state.
        if (!source || item == cancelItem(to))
            continue;
        ZARNMenuItemSetState(item, ZARNMenuItemStateOf(source));
        // The items of a submenu are matched only with those of the submenu of the same tag.
        if (item->menu() && source->menu())
            copyChecks(*source->menu(), item->menu());
    }
}

} // namespace TLMQuickFilterMenu

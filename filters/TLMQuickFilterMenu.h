// The menu of a quick filter: which field the search text is looked for in, the period, the
// resolved, tax-deductible and reconciled states, and an item that clears the whole quick filter.
// Each item carries its setting's code as its data (its tag); the this-period and last-period
// choices sit in two submenus tagged -2 and -3. The search fields' menus and the View menu's
// search options are filled here alike, and their check marks follow the list's settings.
#pragma once

#include <cstdint>

class QAction;
class QMenu;
struct TLMQuickFilterSettings;

namespace TLMQuickFilterMenu {

constexpr int thisPeriodTag = -2;
constexpr int lastPeriodTag = -3;
// The code of the item that clears the whole quick filter: one that sets nothing.
constexpr int cancelTag = 110;

// Adds the items to `menu`; the split line fields only for All Accounts. A submenu of `menu`
// tagged -2 or -3 already is filled and moved into its place instead of a new one.
void addItems(QMenu *menu, bool allAccounts);
// The item that clears the whole quick filter; null when the menu has none.
QAction *cancelItem(const QMenu *menu);
int tagOf(const QAction *item);
// Checks the items whose codes are among the settings' (the filter type, the date type and the
// three states) and unchecks the others; the item that opens a submenu holding a checked item
// shows the mixed state.
void syncChecks(QMenu *menu, const TLMQuickFilterSettings &settings);
// Gives each item of `to` the state of the item of `from` with the same tag, submenus too; an item
// of `to` whose tag `from` lacks is hidden, the others shown.
void copyChecks(const QMenu &from, QMenu *to);

} // namespace TLMQuickFilterMenu

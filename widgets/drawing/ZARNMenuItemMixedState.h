// The third state of a menu item's check mark. A menu item of Qt is checked or not; a menu whose
// submenu holds the checked choice shows a dash on the item that opens the submenu. The dash is the
// item's icon, drawn here, and the state is kept on the item so that it can be read back.
#pragma once

class QAction;

enum class ZARNMenuItemState { off, on, mixed };

// Sets the item's check mark: on and off check and uncheck it (it becomes checkable), mixed
// unchecks it and shows the dash.
void ZARNMenuItemSetState(QAction *item, ZARNMenuItemState state);
ZARNMenuItemState ZARNMenuItemStateOf(const QAction *item);

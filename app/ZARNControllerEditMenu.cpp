// The Edit menu's Copy, Paste and Select All. They belong to whatever holds the keyboard focus: a
// register answers by its own rules (whole entries, rows, the clipboard's entries), the kit's
// tables by theirs, a text field by its text; anything else leaves them off.

#include "app/ZARNController.h"

#include "app/ZARNMainMenu.h"
#include "mainwindow/TLMAccountEntryOutlineView.h"
#include "platform/QVMenuItem.h"
#include "widgets/ZARNTableView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

bool canPerform(QWidget *target, const QAction &item)
{
    const QString action = item.objectName();
    // Entries are pasted once a paste can be written all or nothing; until then the register's
    // Paste stays off, whatever its clipboard holds.
    if (auto *entries = qobject_cast<TLMAccountEntryOutlineView *>(target))
        return action != ZARNMainMenu::pasteAction && entries->validateMenuItem(item);
    if (auto *table = qobject_cast<ZARNTableView *>(target))
        return table->validateMenuItem(QVMenuItem{action});
    if (auto *field = qobject_cast<QLineEdit *>(target)) {
        if (action == ZARNMainMenu::copyAction)
            return field->hasSelectedText() && field->echoMode() == QLineEdit::Normal;
        if (action == ZARNMainMenu::pasteAction) {
            const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
            return !field->isReadOnly() && clipboard && clipboard->hasText();
        }
        if (action == ZARNMainMenu::selectAllAction)
            return !field->text().isEmpty();
    }
    return false;
}

void perform(QWidget *target, const QString &action)
{
    if (auto *entries = qobject_cast<TLMAccountEntryOutlineView *>(target)) {
        // Entries are pasted once a paste can be written all or nothing; until then Paste stays off.
        if (action == ZARNMainMenu::copyAction)
            entries->copy();
        else if (action == ZARNMainMenu::selectAllAction)
            entries->selectAllByUser();
    } else if (auto *table = qobject_cast<ZARNTableView *>(target)) {
        if (action == ZARNMainMenu::copyAction)
            table->copy();
        else if (action == ZARNMainMenu::pasteAction)
            table->paste();
        else if (action == ZARNMainMenu::selectAllAction)
            table->selectAllByUser();
    } else if (auto *field = qobject_cast<QLineEdit *>(target)) {
        if (action == ZARNMainMenu::copyAction)
            field->copy();
        else if (action == ZARNMainMenu::pasteAction)
            field->paste();
        else if (action == ZARNMainMenu::selectAllAction)
            field->selectAll();
    }
}

} // namespace

void ZARNController::editMenuNeedsUpdate()
{
    // The menu takes the keyboard while it is open: the widget is the one that had it before.
    editMenuTarget = QApplication::focusWidget();
    for (QAction *item : menus->edit_Menu()->actions())
        if (!item->isSeparator())
            item->setEnabled(canPerform(editMenuTarget, *item));
}

void ZARNController::edit_MenuItem(QAction *sender)
{
    QWidget *target = editMenuTarget ? editMenuTarget.data() : QApplication::focusWidget();
    if (sender && canPerform(target, *sender))
        perform(target, sender->objectName());
}

// The Edit menu's Copy, Paste and Select All. They belong to whatever holds the keyboard focus: a
// register answers by its own rules (whole entries, rows, the clipboard's entries), the kit's
// tables by theirs, a text field by its text; anything else leaves them off.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "app/ZARNMainMenu.h"
#include "mainwindow/TLMAccountEntryOutlineView.h"
#include "mainwindow/TLMAccountsDocumentController.h"
#include "mainwindow/TLMAccountsDocumentWindow.h"
#include "platform/QVMenuItem.h"
#include "store/TLMAccountsDocument.h"
#include "widgets/ZARNTableView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

// The controller of the document window that holds the widget: the front window's, else that of
// an open document's window.
TLMAccountsDocumentController *windowControllerOf(const QWidget *widget)
{
    const auto holds = [widget](TLMAccountsDocumentController *controller) {
        return controller && controller->window() && controller->window()->isAncestorOf(widget);
    };
    if (TLMAccountsDocumentController *front = TLMAccountsDocumentController::frontmostController();
        holds(front))
        return front;
    for (TLMAccountsDocument *document : TLMDocumentController::sharedDocumentController().documents()) {
        auto *window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        if (holds(window))
            return window;
    }
    return nullptr;
}

bool canPerform(QWidget *target, const QAction &item)
{
    const QString action = item.objectName();
    if (auto *entries = qobject_cast<TLMAccountEntryOutlineView *>(target))
        return entries->validateMenuItem(item);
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
        if (action == ZARNMainMenu::copyAction) {
            entries->copy();
        } else if (action == ZARNMainMenu::pasteAction) {
            // The register's window pastes into what the register shows.
            if (TLMAccountsDocumentController *window = windowControllerOf(entries))
                std::ignore = window->pasteEntries(); // a refused or cancelled paste has said so
        } else if (action == ZARNMainMenu::selectAllAction)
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

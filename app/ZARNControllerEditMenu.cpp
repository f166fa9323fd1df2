// The Edit menu's Undo, Redo, Cut, Copy, Paste, Delete and Select All. They belong to whatever
// holds the keyboard focus: a register answers Copy, Paste and Select All by its own rules (whole
// entries, rows, the clipboard's entries), the kit's tables by theirs, a text field or text view
// all of them by its text; anything else leaves them off.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "app/ZARNMainMenu.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "platform/QVMenuItem.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/tables/ZARNTableView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTextEdit>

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

// The text field a widget edits in: itself, or an editable combo box's field.
QLineEdit *textFieldOf(QWidget *target)
{
    if (auto *field = qobject_cast<QLineEdit *>(target))
        return field;
    if (auto *box = qobject_cast<QComboBox *>(target))
        return box->lineEdit();
    return nullptr;
}

bool clipboardHasText()
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    return clipboard && clipboard->hasText();
}

// The register and the kit's tables take Copy, Paste and Select All only.
bool isTableAction(const QString &action)
{
    return action == ZARNMainMenu::copyAction || action == ZARNMainMenu::pasteAction ||
           action == ZARNMainMenu::selectAllAction;
}

bool canPerformInField(const QLineEdit &field, const QString &action)
{
    const bool editable = !field.isReadOnly();
    // A password's text never leaves its field.
    const bool readable = field.echoMode() == QLineEdit::Normal;
    if (action == ZARNMainMenu::undoAction)
        return editable && field.isUndoAvailable();
    if (action == ZARNMainMenu::redoAction)
        return editable && field.isRedoAvailable();
    if (action == ZARNMainMenu::cutAction)
        return editable && readable && field.hasSelectedText();
    if (action == ZARNMainMenu::copyAction)
        return readable && field.hasSelectedText();
    if (action == ZARNMainMenu::pasteAction)
        return editable && clipboardHasText();
    if (action == ZARNMainMenu::deleteAction)
        return editable && field.hasSelectedText();
    if (action == ZARNMainMenu::selectAllAction)
        return !field.text().isEmpty();
    return false;
}

bool canPerformInText(const QTextEdit &text, const QString &action)
{
    const bool editable = !text.isReadOnly();
    const bool selected = text.textCursor().hasSelection();
    if (action == ZARNMainMenu::undoAction)
        return editable && text.document()->isUndoAvailable();
    if (action == ZARNMainMenu::redoAction)
        return editable && text.document()->isRedoAvailable();
    if (action == ZARNMainMenu::cutAction || action == ZARNMainMenu::deleteAction)
        return editable && selected;
    if (action == ZARNMainMenu::copyAction)
        return selected;
    if (action == ZARNMainMenu::pasteAction)
        return editable && clipboardHasText();
    if (action == ZARNMainMenu::selectAllAction)
        return !text.document()->isEmpty();
    return false;
}

bool canPerform(QWidget *target, const QAction &item)
{
    const QString action = item.objectName();
    if (auto *entries = qobject_cast<TLMAccountEntryOutlineView *>(target))
        return isTableAction(action) && entries->validateMenuItem(item);
    if (auto *table = qobject_cast<ZARNTableView *>(target))
        return isTableAction(action) && table->validateMenuItem(QVMenuItem{action});
    if (const QLineEdit *field = textFieldOf(target))
        return canPerformInField(*field, action);
    if (const auto *text = qobject_cast<QTextEdit *>(target))
        return canPerformInText(*text, action);
    return false;
}

void performInField(QLineEdit &field, const QString &action)
{
    if (action == ZARNMainMenu::undoAction)
        field.undo();
    else if (action == ZARNMainMenu::redoAction)
        field.redo();
    else if (action == ZARNMainMenu::cutAction)
        field.cut();
    else if (action == ZARNMainMenu::copyAction)
        field.copy();
    else if (action == ZARNMainMenu::pasteAction)
        field.paste();
    else if (action == ZARNMainMenu::deleteAction)
        field.del();
    else if (action == ZARNMainMenu::selectAllAction)
        field.selectAll();
}

void performInText(QTextEdit &text, const QString &action)
{
    if (action == ZARNMainMenu::undoAction)
        text.undo();
    else if (action == ZARNMainMenu::redoAction)
        text.redo();
    else if (action == ZARNMainMenu::cutAction)
        text.cut();
    else if (action == ZARNMainMenu::copyAction)
        text.copy();
    else if (action == ZARNMainMenu::pasteAction)
        text.paste();
    else if (action == ZARNMainMenu::deleteAction)
        text.textCursor().removeSelectedText();
    else if (action == ZARNMainMenu::selectAllAction)
        text.selectAll();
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
    } else if (QLineEdit *field = textFieldOf(target)) {
        performInField(*field, action);
    } else if (auto *text = qobject_cast<QTextEdit *>(target)) {
        performInText(*text, action);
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

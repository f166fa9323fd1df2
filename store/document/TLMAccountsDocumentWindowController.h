// What the document store asks of the document's window controller: the window layer's main
// controller implements it, and tests answer it with a fake. The document reaches its controller
// only through the platform's list of window controllers, which owns it.
#pragma once

#include "platform/QVDocumentWindowController.h"
#include "platform/QVMenuItem.h"

#include <QString>

#include <functional>
#include <memory>

class TLMAccountsDocumentWindowController : public QVDocumentWindowController
{
public:
    // Sets the main window's title from the document; the document's display name follows it.
    virtual void updateMainWindowTitle() = 0;
    // Whether a sheet is attached to the main window.
    virtual bool windowHasAttachedSheet() const = 0;

    // Selects the current account, fills the lists, marks the document open (opening state 1) and
    // stores the last-document location.
    virtual void postLoad() = 0;
    // Marks the document not authenticated and asks for its password again.
    virtual void lock() = 0;
    // The Backup... command: asks for a place, saves and copies the package there; reports its
    // own errors.
    virtual void backup() = 0;
    // A floating "Saving Document" panel over the main window.
    virtual void showSavingDocument() = 0;
    virtual void hideSavingDocument() = 0;
    // Writes the account preferences that changed; false on a database failure.
    [[nodiscard]] virtual bool accountPreferences_SaveIfNecessary() = 0;
    // Reloads the document in place from a merged working database.
    virtual void syncReopenDocumentInline() = 0;

    // Closing and location troubles; the defaults suit a window without fields or a move command.
    // Makes the main window its own first responder, which ends any field's editing; false when
    // the field refuses.
    virtual bool makeWindowFirstResponder() { return true; }
    // Starts the move command, whose panel is attached to the main window while it runs.
    virtual void moveDocument() {}
    // Whether the move command's panel is attached to the main window.
    virtual bool windowHasMovePanelAttached() const { return false; }
    // The move panel, attached to the main window: a place chosen in it goes to the document's
    // moveToURL. Returns at once; without a window nothing is offered.
    virtual void runMovePanel() {}
    // The rename command: the document's renameDocument.
    virtual void renameDocument() {}
    // Asks the new name in a sheet on the main window and moves the package within its folder
    // (the document's moveToURL); returns once the sheet is gone. Without a window nothing is asked.
    virtual void runRenameSheet() {}
    // What the document controller asks of the front document's window controller: closing the
    // window (which closes the document), bringing it to the front, and the menu commands it
    // forwards by action name.
    virtual void closeWindow() {}
    virtual void showWindow() {}
    virtual bool respondsToMenuAction(const QString &) const { return false; }
    virtual bool validateMenuItem(const QVMenuItem &) const { return false; }
    virtual void performMenuAction(const QVMenuItem &) {}
};

// Makes the document's window controller from the named window layout. The window layer installs
// one at start-up; without one a document has no window (as in headless use).
using TLMAccountsDocumentWindowControllerFactory =
    std::function<std::unique_ptr<TLMAccountsDocumentWindowController>(const QString &windowNibName)>;

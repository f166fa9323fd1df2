// What the document's windows ask of the application shell: the one main menu that every window's
// menu bar shows, the badge, the launch window once the last document has closed. The windows
// include this interface, never the shell; the shell's delegate installs itself as the
// implementation while it lives. With none installed (a window tested on its own) there is no
// shell to ask: `shared()` answers null and callers go on without it.
#pragma once

#include <QString>

class QMenu;
class QMenuBar;
class QUrl;

class TLMApplicationShellServices
{
public:
    virtual ~TLMApplicationShellServices() = default;

    static TLMApplicationShellServices *shared();
    // Installs `services` (null takes the installed one away).
    static void install(TLMApplicationShellServices *services);

    // Puts the main menu's menus into a window's own menu bar.
    virtual void installMainMenuInMenuBar(QMenuBar *menuBar) = 0;
    // The main menu's submenus that a document fills with its own items.
    virtual QMenu *entryMenu_Categories_Menu() = 0;
    virtual QMenu *entryMenu_Types_Menu() = 0;
    virtual QMenu *account_Menu_Show_Menu() = 0;
    // The View menu's accounts-list and columns submenus; null where the shell has none.
    virtual QMenu *view_AccountsList_Menu() { return nullptr; }
    virtual QMenu *view_Columns_Menu() { return nullptr; }
    // Redraws the launcher's badge (the count of pending scheduled entries).
    virtual void updateDockTile() = 0;
    // Shows the launch window, when the program goes on without a document.
    virtual void launchWindowOpen() = 0;
    // A document has loaded: it goes to the front of the recent documents.
    virtual void noteNewRecentDocumentURL(const QUrl &) {}
    // The identifier of this run that the clipboard's and drags' data carry; empty where the shell
    // has none.
    virtual QString uniqueProcessIdentifier() { return {}; }

    // The shell's process identifier; with no shell (a window tested alone), the application
    // object's, so that data a window writes always names its run.
    static QString processIdentifier();
};
